// Save As of the retouch program: the image save dialog prepared with the formats the
// converters can write, the picture's path and its title.
#pragma once

#include "rtx/files/ImageFileDialogs.h"

class TWindow;

constexpr int IDD_RTX_SAVE_IMAGE_OLD = 5010;

// The save dialog of systems without the Explorer-style dialogs: the full template 5010
// with the platform's old-style controls, the title box and the folder button with the
// recent folders. A name typed without extension gets the chosen type's.
class GetSaveImageFileOld : public TFileSaveDialog {
 public:
  // title: in and out (at most 60 characters), may be null.
  GetSaveImageFileOld(TWindow* parent, TData& data, char* title, RecentListBase* recentFolders);
  ~GetSaveImageFileOld() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void SetupWindow() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void CmOk() override;
  void CmCancel() override { DefaultProcessing(); }
  void EvClose() { DefaultProcessing(); }
  void EvDestroy();
  void FolderButtonClicked();
  void HelpClicked() {}  // the platform's help button does nothing here

 private:
  void EnableTitle();
  std::string SelectedTypeExtension() const;

  char* title_;
  RecentListBase* recentFolders_;
  FolderBtn* folderButton_;

  DECLARE_RESPONSE_TABLE(GetSaveImageFileOld);
};

// path: MAX_PATH bytes, the current path on entry and the chosen one on OK; title: 64
// bytes, the picture's title on entry and the edited one on OK. 1 on OK, -1 when the dialog
// was cancelled or failed (path and title then unchanged). After OK the chosen folder goes
// to the front of the recent-folder list. The Explorer-style dialog gives the name with its
// extension in lower case, the old-style one as typed.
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
