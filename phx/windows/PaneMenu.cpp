/*
 * Adapts a pane's popup menu to the album's kind and capabilities. Items are looked up by command
 * just before each deletion, because every removal shifts the positions after it. The delete entry
 * is named last, when it is settled whether it stays.
 */
#include "phx/windows/PaneMenu.h"

#include "phx/core/base/PhxIds.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"

#include <cstring>

namespace {

void RemoveMenuItemById(HMENU menu, UINT id) {
  const int at = FindMenuItemPos(menu, id);
  if (at >= 0) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

// Removes the item at `at` and, when asked, the one that then takes its place.
void RemoveMenuItemAt(HMENU menu, int at, bool andNext) {
  if (at < 0) return;
  DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
  // The following item has moved up to the same index; the count check covers a removed item that
  // was the last one.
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
  SetDeleteMenuTextFor(popup, albumKind);
}

void SetDeleteMenuTextFor(HMENU menu, int albumKind) {
  // GetMenuState returns 0xFFFFFFFF for a missing item, as after the trimming of an album without
  // removable entries.
  if (!menu || GetMenuState(menu, CM_DELETE_ENTRIES, MF_BYCOMMAND) == 0xFFFFFFFF) return;
  const char* text = albumKind == kReferenceAlbum ? "アルバム抹消(&D)\tDel" : "画像削除(&D)\tDel";
  char current[128] = {};
  GetMenuStringA(menu, CM_DELETE_ENTRIES, current, sizeof current, MF_BYCOMMAND);
  if (std::strcmp(current, text) == 0) return;
  // ModifyMenuA replaces the item's flags along with its text, so the grayed, disabled and checked
  // bits are read first and passed back in.
  const UINT state = GetMenuState(menu, CM_DELETE_ENTRIES, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  ModifyMenuA(menu, CM_DELETE_ENTRIES, MF_BYCOMMAND | MF_STRING | state, CM_DELETE_ENTRIES, text);
}
