#include "phx/windows/PaneMenu.h"

#include "phx/core/base/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"

namespace {

constexpr UINT kCmDelete = 24325;
constexpr UINT kCmRename = 10044;
constexpr UINT kCmBatchRenameFirst = 10541;
constexpr UINT kCmDeleteWithFiles = 10018;

void RemoveItem(HMENU menu, UINT id) {
  const int at = FindMenuItemPos(menu, id);
  if (at >= 0) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

// Removes the item at `at` and, when asked, the one that then takes its place.
void RemoveAt(HMENU menu, int at, bool andNext) {
  if (at < 0) return;
  DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
  if (andNext && at < GetMenuItemCount(menu)) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

}  // namespace

void TrimPaneContextMenu(HMENU popup, int albumKind, uint32_t capabilities) {
  const bool canRemove = (capabilities & kCanRemoveEntries) != 0;
  const bool canRename = (capabilities & kCanRenamePictures) != 0;
  if (!canRemove) RemoveItem(popup, kCmDelete);
  if (!canRename) RemoveItem(popup, kCmRename);
  if (albumKind != kFolderAlbum) RemoveAt(popup, FindSubMenuPos(popup, kCmBatchRenameFirst), !canRename);
  if (albumKind != kReferenceAlbum) RemoveAt(popup, FindMenuItemPos(popup, kCmDeleteWithFiles), !canRemove);
}
