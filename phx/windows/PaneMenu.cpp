#include "phx/windows/PaneMenu.h"

#include "phx/core/base/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"

namespace {

constexpr UINT kMenuDelete = 24325;
constexpr UINT kMenuRename = 10044;
constexpr UINT kMenuBatchRenameFirst = 10541;
constexpr UINT kMenuDeleteWithFiles = 10018;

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
  if (!canRemove) RemoveMenuItemById(popup, kMenuDelete);
  if (!canRename) RemoveMenuItemById(popup, kMenuRename);
  if (albumKind != kFolderAlbum) RemoveMenuItemAt(popup, FindSubMenuPos(popup, kMenuBatchRenameFirst), !canRename);
  if (albumKind != kReferenceAlbum) RemoveMenuItemAt(popup, FindMenuItemPos(popup, kMenuDeleteWithFiles), !canRemove);
}
