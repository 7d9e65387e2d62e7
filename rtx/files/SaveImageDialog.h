// Save As of the retouch program: the image save dialog prepared with the formats the
// converters can write, the picture's path and its title.
#pragma once

#include "rtx/controls/ImageFileDialogs.h"

class TWindow;

// path: MAX_PATH bytes, the current path on entry and the chosen one on OK; title: 64
// bytes, the picture's title on entry and the edited one on OK. 1 on OK, -1 when the dialog
// was cancelled or failed (path and title then unchanged). After OK the chosen folder goes
// to the front of the recent-folder list.
int ShowSaveImageDialog(TWindow* parent, char* path, char* title, ImageFolderState& folders);

// The dialog's starting values for a path: the folder (the default folder when the path
// has none), the default extension ("QRP" unless a converter writes the path's own) and the
// file name.
struct SaveDialogStart {
  std::string folder;
  std::string extension;
  std::string fileName;
};
SaveDialogStart SaveDialogStartFor(const char* path, const std::string& defaultFolder);
