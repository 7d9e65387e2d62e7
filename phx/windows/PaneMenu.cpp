#include "phx/windows/PaneMenu.h"

#include "phx/core/base/PhxIds.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"

namespace {

void RemoveMenuItemById(HMENU menu, UINT id) {
  const int at = FindMenuItemPos(menu, id);
  if (at >= 0) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

// Removes the item at `at` and, when asked, the one that then takes its place.
void RemoveMenuItemAt(HMENU menu, int at, bool andNext) {
  if (at < 0) return;
  DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
  if (andNext && at < GetMenuItemCount(menu)) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

}  // namespace

void TrimPaneContextMenu(HMENU popup, int albumKind, uint32_t capabilities) {
  const bool canRemove = (capabilities & kCanRemoveEntries) != 0;
  const bool canRename = (capabilities & kCanRenamePictures) != 0;
  if (!canRemove) RemoveMenuItemById(popup, CM_DELETE_ENTRIES);
  if (!canRename) RemoveMenuItemById(popup, CM_RENAME_ENTRY);
  if (albumKind != kFolderAlbum) RemoveMenuItemAt(popup, FindSubMenuPos(popup, CM_RENAME_TITLE), !canRename);
  if (albumKind != kReferenceAlbum) RemoveMenuItemAt(popup, FindMenuItemPos(popup, CM_DELETE_WITH_FILES), !canRemove);
}
