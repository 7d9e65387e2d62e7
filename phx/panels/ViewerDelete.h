// Deleting the photo a viewer shows, by what deleting means for the album's kind: a folder
// album's file goes to the recycle bin, a reference album loses its entry (undoable), a
// parts album's part leaves its library after a question.
#pragma once
#include <windows.h>

#include <string>

class PhxCategory;
class PhxItemInfo;
class PhxWind;

// True when the photo was deleted or removed; the caller then closes its viewer.
bool DeletePhotoFromViewer(PhxCategory* album, PhxItemInfo* entry, HWND owner);
// The per-entry callback of an album's rescan: a null entry reloads the pane, another
// redraws the entry's cell when it is visible.
void RefreshPaneEntry(void* pane, PhxItemInfo* entry);
// The album window among the catalog's document windows that shows the album.
PhxWind* FindCatalogAlbumWindow(PhxCategory* album);
