/*
 * Runs Save As for a picture: a path becomes starting values, the Explorer-style or the old-style
 * dialog runs on them, and the choice goes back to the caller only on OK. The title travels
 * through a local buffer that the dialog edits, so cancelling leaves the caller's text alone. In
 * the old-style dialog the chosen type gives the name its extension, and the converter for that
 * name decides whether the title can be edited. The title is read back while the window is being
 * destroyed, before the dialog call returns.
 */
#include "rtx/files/SaveImageDialog.h"

#include <cstring>

#include "rtx/files/ImageFileCore.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/files/FormatHost.h"

// When no converter writes the path's format, the name is changed to QRP: "a.xyz" loses the four
// characters from its dot on and becomes "a.QRP". A writable path keeps its name and extension. A
// null or empty path gives the default folder, "QRP" and an empty name.
SaveDialogStart SaveDialogStartFor(const char* path, const std::string& defaultFolder) {
  SaveDialogStart start;
  const char* p = path ? path : "";
  const bool writable = *p && HasWriterConverter(p);
  start.folder = sjis::FolderOf(p);
  if (start.folder.empty()) start.folder = defaultFolder;
  const char* extension = sjis::ExtensionDot(p);
  start.extension = writable ? (extension ? extension + 1 : "") : "QRP";
  std::string name = sjis::FileNameOf(p);
  if (!writable && !name.empty()) {
    if (const char* dot = sjis::ExtensionDot(p)) name.resize(name.size() - std::strlen(dot));
    name += "." + start.extension;
  }
  start.fileName = name;
  return start;
}

int ShowSaveImageDialog(TWindow* parent, char* path, char* title, ImageFolderState& folders) {
  const SaveDialogStart start = SaveDialogStartFor(path, folders.defaultFolder);
  const std::string filter = SaveDialogFilter();
  // Zeroed and filled with at most 60 characters, so the copy is terminated even when the title is
  // longer.
  char kept[64] = {};
  if (title) std::strncpy(kept, title, 60);
  // Asked once, so that the flags, the dialog class and the lower-casing of the result all follow
  // the same style.
  const bool explorer = ExplorerDialogsAvailable();
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                  OFN_NOTESTFILECREATE | (explorer ? 0 : OFN_SHOWHELP),
                              filter.c_str(), nullptr,
                              start.folder.empty() ? nullptr : start.folder.c_str(),
                              start.extension.c_str(), MAX_PATH, 0);
  std::strncpy(data.FileName, start.fileName.c_str(), MAX_PATH - 1);
  int result;
  if (explorer) {
    GetSaveImageFileNew dialog(parent, data, kept, folders.recentFolders);
    result = ExecuteImageFileDialog(dialog);
  } else {
    GetSaveImageFileOld dialog(parent, data, kept, folders.recentFolders);
    result = ExecuteImageFileDialog(dialog);
  }
  if (result != IDOK) return -1;
  const std::string chosen = explorer ? LowerCaseExtension(data.FileName) : std::string(data.FileName);
  std::strncpy(path, chosen.c_str(), MAX_PATH - 1);
  path[MAX_PATH - 1] = 0;
  if (title) std::memcpy(title, kept, sizeof kept);
  if (folders.recentFolders) folders.recentFolders->Add(sjis::FolderOf(path).c_str());
  return 1;
}

// ---- the old-style save dialog ----------------------------------------------------------

namespace {
constexpr int kNameField = 1152;  // edt1 of the platform's old-style dialogs
constexpr int kTypeList = 1136;   // cmb1
constexpr int kHelpButton = 1038;
}  // namespace

DEFINE_RESPONSE_TABLE1(GetSaveImageFileOld, TFileSaveDialog)
  EV_WM_CLOSE,
  EV_WM_DESTROY,
  EV_COMMAND(IDC_IMGDLG_FOLDER_BUTTON, FolderButtonClicked),
  EV_COMMAND(kHelpButton, HelpClicked),
END_RESPONSE_TABLE;

GetSaveImageFileOld::GetSaveImageFileOld(TWindow* parent, TData& data, char* title,
                                         RecentListBase* recentFolders)
    : TWindow(parent, nullptr, nullptr),
      TFileSaveDialog(parent, data, TResId(IDD_RTX_SAVE_IMAGE_OLD), "名前を付けて保存"),
      title_(title),
      recentFolders_(recentFolders),
      folderButton_(new FolderBtn(this, IDC_IMGDLG_FOLDER_BUTTON)) {
  FileDialogSelChangedMessage();
  FileDialogNameOkMessage();
  Data.Flags &= ~DWORD(OFN_EXPLORER);  // the full template of the old style
  if (Data.Filter && Data.DefExt) {
    // Filter indexes in the dialog data count from 1. When the extension is not in the filter, the
    // index already in the data stays.
    const int index = FindFilterIndex(Data.Filter, Data.DefExt);
    if (index > 0) Data.FilterIndex = index;
  }
  SetToolWindowsModalState(false);
}

// Undoes the constructor's call, so the tool windows stay in the changed state for as long as the
// dialog object lives.
GetSaveImageFileOld::~GetSaveImageFileOld() { SetToolWindowsModalState(true); }

void GetSaveImageFileOld::SetupWindow() {
  TFileSaveDialog::SetupWindow();
  ::SendDlgItemMessageA(HWindow, IDC_IMGDLG_TITLE_EDIT, EM_LIMITTEXT, 60, 0);
  ::SetDlgItemTextA(HWindow, IDC_IMGDLG_TITLE_EDIT, title_ ? title_ : "");
  EnableTitle();
}

// Enables the title box and its label together when the converter capabilities for the name in the
// field include 0x10000. It runs at setup and after a change of type.
void GetSaveImageFileOld::EnableTitle() {
  char name[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(HWindow, kNameField, name, sizeof name);
  const bool titled = (ConverterCapabilities(name) & 0x10000) != 0;
  for (int id : {IDC_IMGDLG_TITLE_LABEL, IDC_IMGDLG_TITLE_EDIT})
    if (HWND item = ::GetDlgItem(HWindow, id)) ::EnableWindow(item, titled);
}

std::string GetSaveImageFileOld::SelectedTypeExtension() const {
  // The list counts from 0 and answers -1 when nothing is selected, which gives an empty
  // extension.
  const LRESULT i = ::SendDlgItemMessageA(HWindow, kTypeList, CB_GETCURSEL, 0, 0);
  if (i < 0 || !Data.Filter) return std::string();
  return FilterExtension(Data.Filter, int(i));
}

INT_PTR GetSaveImageFileOld::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  // A new file type (a plain selection in the type list): the name takes its extension.
  if (msg == FileDialogSelChangedMessage() && msg != 0) {
    // wp holds the control's id and the high word of lp is 0 for a plain selection. Messages that
    // arrive before the window is fully created are answered but change nothing.
    if (wp == WPARAM(kTypeList) && HIWORD(lp) == 0 && IsFlagSet(wfFullyCreated)) {
      char name[MAX_PATH + 1] = {};
      ::GetDlgItemTextA(HWindow, kNameField, name, sizeof name);
      const std::string renamed = NameWithTypeExtension(name, SelectedTypeExtension().c_str());
      ::SetDlgItemTextA(HWindow, kNameField, renamed.c_str());
      EnableTitle();
    }
    return TRUE;
  }
  return TFileSaveDialog::DialogFunction(msg, wp, lp);
}

LRESULT GetSaveImageFileOld::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // A command without a control window comes from a menu, not from a button or field, so it may be
  // a pick from the recent-folder menu.
  if (!control && IsFlagSet(wfFullyCreated) &&
      OldDialogRecentFolderCommand(HWindow, recentFolders_, id, true))
    return 0;
  return TFileSaveDialog::EvCommand(id, control, notifyCode);
}

void GetSaveImageFileOld::CmOk() {
  // A name without extension gets the chosen type's; a folder stays as it is.
  char name[MAX_PATH + 1] = {};
  ::GetDlgItemTextA(HWindow, kNameField, name, sizeof name);
  const DWORD attributes = ::GetFileAttributesA(name);
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // Names with * or ? are left alone, because the platform takes them as a pattern for the file
  // list. The field has to be changed before DefaultProcessing, which lets the platform act on it.
  if (name[0] && !folder && !NameHasExtension(name) && !std::strpbrk(name, "*?")) {
    const std::string extension = SelectedTypeExtension();
    if (!extension.empty()) {
      const std::string named = NameWithTypeExtension(name, extension.c_str());
      ::SetDlgItemTextA(HWindow, kNameField, named.c_str());
    }
  }
  DefaultProcessing();
}

void GetSaveImageFileOld::FolderButtonClicked() { ShowRecentFolderMenu(folderButton_, recentFolders_); }

void GetSaveImageFileOld::EvDestroy() {
  CloseHelp(HWindow);
  // The child controls still exist while the parent handles its destroy message, so the text can
  // be read here. The limit of 61 is 60 characters and the terminator; title_ must point to 64
  // bytes.
  if (title_) {
    char text[64] = {};
    ::GetDlgItemTextA(HWindow, IDC_IMGDLG_TITLE_EDIT, text, 61);
    std::memcpy(title_, text, sizeof text);
  }
  TFileSaveDialog::EvDestroy();
}
