// RTX's image open and save dialogs: the platform's Explorer-style file dialogs with the
// program's child templates (5001 open, 5011 save). The open dialog shows a preview of the
// selected file once the selection has rested 0.7 s, with the file's title, size, colour
// kind and resolution, a list of recently used folders and the album-folder button; the
// save dialog carries the picture's title, keeps the name's extension in step with the
// chosen type and refuses names without an extension. Systems without the Explorer-style
// dialogs get the old-style open dialog (full template 5000), whose folder button pops up
// the recent folders.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Scoped.h"
#include "platform/classlib/TCommonDialog.h"
#include "rtx/files/ImageFileCore.h"
#include "rtx/controls/RControl.h"
#include "rtxcom3/rtxcom3.h"

class RecentListBase;

constexpr int IDD_RTX_OPEN_IMAGE_OLD = 5000;
constexpr int IDD_RTX_OPEN_IMAGE = 5001;
constexpr int IDD_RTX_SAVE_IMAGE = 5011;
constexpr int IDC_IMGDLG_PREVIEW = 256;
constexpr int IDC_IMGDLG_PREVIEW_CHECK = 257;
constexpr int IDC_IMGDLG_TITLE = 258;
constexpr int IDC_IMGDLG_SIZE = 260;
constexpr int IDC_IMGDLG_COLOURS = 261;
constexpr int IDC_IMGDLG_RESOLUTION = 262;
constexpr int IDC_IMGDLG_HISTORY_LABEL = 263;
constexpr int IDC_IMGDLG_HISTORY = 264;
constexpr int IDC_IMGDLG_FOLDER_BUTTON = 265;
constexpr int IDC_IMGDLG_TITLE_EDIT = 272;
constexpr int IDC_IMGDLG_TITLE_LABEL = 277;
constexpr int IDC_IMGDLG_ALBUM_FOLDER = 278;
constexpr int IDS_RTX_BAD_SAVE_NAME = 6144;
constexpr int IDB_RTX_FOLDER_BUTTON = 1000;

// Whether the platform has the Explorer-style file dialogs (the three-dimensional user
// interface); tests force the answer (1 or 0; -1 asks the platform again).
bool ExplorerDialogsAvailable();
void ForceExplorerDialogs(int available);

// The clock of the preview's deferred load (milliseconds); tests set their own.
using PreviewClock = uint32_t (*)();
void SetPreviewClock(PreviewClock clock);

// The preview pane (a static control of the template): loads the file's preview when the
// selection has rested, reduced to fit, centred, inside a sunken two-pixel border.
class Thumbnail : public RControl {
 public:
  Thumbnail(TWindow* parent, int resourceId, bool enabled);
  ~Thumbnail() override;
  void Enable();
  void Disable();
  void SetFile(const char* path);
  void SetupWindow() override;
  void CleanupWindow() override;
  void EvPaint();
  void EvTimer(UINT id);

  bool IsEnabled() const { return enabled_; }
  bool HasPreview() const { return image_.pixels != nullptr; }
  const Colorpctldef& Image() const { return image_; }
  int32_t ImageX() const { return imageX_; }
  int32_t ImageY() const { return imageY_; }
  int LoadCount() const { return loads_; }

 private:
  void Load();
  void FreeImage();

  bool enabled_;
  PreviewSchedule schedule_;
  Colorpctldef image_{};
  PalletDef palette_[256]{};
  int32_t imageX_ = 0;
  int32_t imageY_ = 0;
  UINT_PTR timerId_ = 0;
  int loads_ = 0;

  DECLARE_RESPONSE_TABLE(Thumbnail);
};

// The folder button of the old-style dialogs: an owner-drawn push button showing picture
// 1000 in a raised frame, pressed while held, greyed while disabled.
class FolderBtn : public TButton {
 public:
  FolderBtn(TWindow* parent, int resourceId);
  ~FolderBtn() override;
  void SetupWindow() override;
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override;
  void ODASelect(DRAWITEMSTRUCT& dis) override;
  HBITMAP Picture() const { return picture_.Get(); }

 private:
  void Paint(const DRAWITEMSTRUCT& dis);
  ScopedGdiObject<HBITMAP> picture_;
  bool isDefault_ = false;
};

// Pops the recent folders up under the button (right-aligned at its bottom-right corner),
// owned by the button's dialog; nothing when the list is empty. The dialog receives the
// chosen entry as the list's menu command (RecentListBase::IndexFromCommand).
void ShowRecentFolderMenu(TWindow* button, RecentListBase* recentFolders);

// A command of the recent-folder menu in an old-style dialog: when its folder is not the
// one shown (the current directory), the dialog goes there through its name field and OK;
// keepName puts the typed name back afterwards, else the field is emptied. False when the
// command is none of the list's.
bool OldDialogRecentFolderCommand(HWND dialog, RecentListBase* recentFolders, UINT id,
                                  bool keepName);

// The registered messages by which the platform's old-style file dialogs tell their hook of
// a selection in their lists and of a chosen name (registered once per run).
UINT FileDialogSelChangedMessage();
UINT FileDialogNameOkMessage();

// The file information of the open dialogs: title, pixel size, colour kind and
// resolution, shown for one file at a time and hidden while none is shown.
class OpenFileInfo {
 public:
  // Takes the size and resolution formats from the template's texts and hides the values.
  void Setup(HWND dialog);
  void Hide();
  // Reads and shows the file's information and gives the preview the file; a file that
  // cannot be read shows nothing (and the preview no file). False then.
  bool Show(const char* path, Thumbnail* preview);

 private:
  HWND dialog_ = nullptr;
  char sizeFormat_[256] = {};
  char resolutionFormat_[256] = {};
};

// What the dialogs share with the program: its default folder and recent-folder list.
struct ImageFolderState {
  std::string defaultFolder;
  RecentListBase* recentFolders = nullptr;
};

// Runs an image file dialog: its answer, or -1 after showing why it could not be shown.
int ExecuteImageFileDialog(TCommonDialog& dialog);

class GetOpenImageFileNew : public TFileOpenDialog {
 public:
  GetOpenImageFileNew(TWindow* parent, TData& data, const char* title,
                      RecentListBase* recentFolders);
  ~GetOpenImageFileNew() override;
  int DoExecute() override;
  void SetupWindow() override;
  void InitDone() override;
  void SelChanged() override;
  void FolderChanged() override;
  void TypeChanged(int filterIndex) override;
  void PreviewClicked();
  void HistoryChosen();
  // The album program's registered folders: the dialog changes to the one chosen.
  void AlbumFolderClicked();
  void HelpClicked();
  void EvHelp(HELPINFO& info);
  void EvDestroy();

  Thumbnail* Preview() const { return preview_; }
  const std::string& ShownPath() const { return shownPath_; }

 private:
  void SelectionToInfo();
  void GoToFolder(const std::string& folder);
  void SetFileNameText(const char* text);

  Thumbnail* preview_;
  RecentListBase* recentFolders_;
  std::string shownPath_;
  OpenFileInfo info_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(GetOpenImageFileNew);
};

// The open dialog of systems without the Explorer-style dialogs: the full template 5000
// with the platform's old-style controls, the preview, the file information and the folder
// button with the recent folders.
class GetOpenImageFileOld : public TFileOpenDialog {
 public:
  GetOpenImageFileOld(TWindow* parent, TData& data, const char* title,
                      RecentListBase* recentFolders);
  ~GetOpenImageFileOld() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void SetupWindow() override;
  void EvDestroy();
  void PreviewClicked();
  void FolderButtonClicked();
  void HelpClicked() {}  // the platform's help button does nothing here
  void EvHelp(HELPINFO& info);
  void FileNameUpdated();
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  // OK, Cancel and closing belong to the platform's dialog, which checks the name.
  void CmOk() override { DefaultProcessing(); }
  void CmCancel() override { DefaultProcessing(); }
  void EvClose() { DefaultProcessing(); }

  Thumbnail* Preview() const { return preview_; }
  const std::string& ShownPath() const { return shownPath_; }

 private:
  void FileNameToInfo();

  Thumbnail* preview_;
  FolderBtn* folderButton_;
  RecentListBase* recentFolders_;
  std::string shownPath_;
  OpenFileInfo info_;

  DECLARE_RESPONSE_TABLE(GetOpenImageFileOld);
};

class GetSaveImageFileNew : public TFileSaveDialog {
 public:
  // title: in and out (at most 60 characters), may be null.
  GetSaveImageFileNew(TWindow* parent, TData& data, char* title, RecentListBase* recentFolders);
  ~GetSaveImageFileNew() override;
  int DoExecute() override;
  void SetupWindow() override;
  void InitDone() override;
  void FolderChanged() override;
  void TypeChanged(int filterIndex) override;
  bool FileOk() override;
  void EvDestroy();
  void HelpClicked();
  void EvHelp(HELPINFO& info);
  void HistoryChosen();
  void AlbumFolderClicked();
  // The folder the dialog shows, with a trailing backslash; empty when it cannot be asked.
  std::string GetFolder() const;
  // Moves the dialog to the folder; the typed file name stays.
  void GoToFolder(const std::string& folder);

 private:
  void EnableTitle(const char* name);

  char* title_;
  RecentListBase* recentFolders_;

  DECLARE_RESPONSE_TABLE(GetSaveImageFileNew);
};

// Asks for an image file to open: 1 with its full path copied to path (MAX_PATH bytes),
// -1 otherwise. After OK the default folder becomes the file's folder and goes to the front
// of the recent-folder list; the chosen file type is remembered for the run.
int BrowseOpenImageFile(TWindow* parent, char* path, const char* title, ImageFolderState& folders);
