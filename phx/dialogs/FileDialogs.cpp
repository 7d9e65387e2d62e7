// The open and save dialogs and the parts-library dialogs.
#include "phx/dialogs/FileDialogs.h"

#include <cstring>
#include <exception>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/imaging/PhxParts.h"
#include "platform/classlib/TSystem.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// The name field may be an edit control or a combo box, depending on the template. The code looks
// for the first id and falls back to the second.
constexpr int kFileNameField = 1152;
constexpr int kFileNameCombo = 1148;
constexpr int kFileList = 1120;
constexpr int kFolderList = 1121;
constexpr int kTypeBox = 1136;
constexpr int kDriveBox = 1137;
constexpr int kHelpButton = 9;
constexpr DWORD kPartsOpenHelp = 1004;
constexpr DWORD kPartsSaveHelp = 9000;
constexpr int kTitleChars = 60;

// The system hands out the number at run time, so these notices are compared with if and cannot be
// case labels. The static asks for it once.
UINT SelChangedNotice() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_LBSelChangedNotify");
  return message;
}
UINT FileNameOkNotice() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_FileNameOK");
  return message;
}

TWindow* MainWindowObject() {
  HWND main = GetMainWindowHandle();
  return main ? TWindow::GetWindowPtr(main) : nullptr;
}

// The strings of a zero-separated filter list, in order.
std::vector<std::string> FilterStrings(const char* list) {
  std::vector<std::string> out;
  // An empty string ends the list. "Pictures\0*.bmp;*.jpg\0\0" gives two strings, the description
  // and its patterns.
  for (const char* p = list; p && *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

bool IsFilterExtension(const std::string& extension, const char* filterList) {
  const std::vector<std::string> strings = FilterStrings(filterList);
  // Descriptions stand at even places and patterns at odd ones, so the walk starts at 1 and goes
  // in twos.
  for (size_t i = 1; i < strings.size(); i += 2) {
    size_t start = 0;
    const std::string& patterns = strings[i];
    while (start <= patterns.size()) {
      size_t end = patterns.find(';', start);
      // The last pattern has no semicolon behind it and runs to the end. start then becomes size +
      // 1, which ends the loop.
      if (end == std::string::npos) end = patterns.size();
      const std::string e = FilterExtension(patterns.substr(start, end - start).c_str());
      // Patterns such as "*.*" come back empty from FilterExtension and are skipped, so a
      // catch-all entry does not make every extension a known one.
      if (!e.empty() && sjis::EqualsNoCase(e.c_str(), extension.c_str())) return true;
      start = end + 1;
    }
  }
  return false;
}


}  // namespace

std::string FilterExtension(const char* pattern) {
  if (!pattern) return {};
  const std::string ext = sjis::ExtensionOf(pattern);
  // "*.bmp" gives ".bmp". "*.*", a lone dot and a pattern without an extension give an empty text,
  // which callers read as no definite extension.
  return ext.size() > 1 && ext.find('*') == std::string::npos ? ext : std::string();
}

std::string CompleteFileName(const std::string& name, const std::string& extension, const char* filterList) {
  const std::string own = sjis::ExtensionOf(name);
  // A trailing dot is dropped before the extension goes on, so with ".bmp" both "a" and "a."
  // become "a.bmp".
  if (own.empty() || own == ".") return name.substr(0, name.size() - own.size()) + extension;
  if (IsFilterExtension(own, filterList)) return name;
  // An extension the filter does not know counts as part of the name: "v1.2" becomes "v1.2.bmp",
  // while "a.jpg" stays if the filter lists "*.jpg".
  return name + extension;
}

// ---- FileDialogHooks -----------------------------------------------------------------------------

FileDialogHooks::FileDialogHooks(TOpenSaveDialog& dialog, RecentPathList* recent, DWORD helpTopic, bool explorer)
    : help(helpTopic, nullptr), dialog_(dialog), recent_(recent), explorer_(explorer) {
  if (!explorer) {
    (void)SelChangedNotice();
    (void)FileNameOkNotice();
  }
}

HWND FileDialogHooks::Window() const {
  // In the Explorer style the program's template is a child of the common dialog, and the standard
  // controls belong to that outer window. In the old style both are the same window.
  return explorer_ ? dialog_.GetCommonDialogHandle() : dialog_.GetHandle();
}

std::string FileDialogHooks::CurrentFolder() const {
  char folder[MAX_PATH] = {};
  LRESULT n = 0;
  if (explorer_)
    n = ::SendMessageA(Window(), CDM_GETFOLDERPATH, sizeof folder, (LPARAM)folder);
  else
    n = ::GetCurrentDirectoryA(sizeof folder, folder);
  // Zero and negative results are failures. A result above 259 is the size that would have been
  // needed, and the buffer then holds no usable path.
  if (n < 1 || n > 259) return {};
  std::string path = folder;
  if (!EndsWithBackslash(path.c_str())) path += '\\';
  return path;
}

std::string FileDialogHooks::FileNameText() const {
  HWND field = ::GetDlgItem(Window(), kFileNameField);
  if (!field) field = ::GetDlgItem(Window(), kFileNameCombo);
  char text[MAX_PATH * 2] = {};
  if (field) ::GetWindowTextA(field, text, sizeof text);
  return text;
}

void FileDialogHooks::SetFileNameText(const char* text) {
  HWND field = ::GetDlgItem(Window(), kFileNameField);
  if (!field) field = ::GetDlgItem(Window(), kFileNameCombo);
  if (field) ::SetWindowTextA(field, text);
}

int FileDialogHooks::SelectedType() const {
  HWND box = ::GetDlgItem(Window(), kTypeBox);
  // -1 stands both for a missing box and for no selection, since CB_ERR is -1 too.
  return box ? (int)::SendMessageA(box, CB_GETCURSEL, 0, 0) : -1;
}

std::string FileDialogHooks::TypePattern(int index) const {
  const std::vector<std::string> strings = FilterStrings(dialog_.GetData().Filter);
  // Type 0 has its patterns at string 1 and type 1 at string 3, behind their descriptions.
  const size_t at = 2 * (size_t)index + 1;
  return index >= 0 && at < strings.size() ? strings[at] : std::string();
}

void FileDialogHooks::FillRecentFolders() {
  HWND box = dialog_.GetDlgItem(IDC_RECENT_FOLDERS);
  if (!explorer_ || !box || !recent_) return;
  ::SendMessageA(box, CB_RESETCONTENT, 0, 0);
  // Entries go in by the list's order without skipping any, because OnRecentFolderPicked uses the
  // box's index directly as an index into recent_.
  for (int i = 0; i < recent_->Count(); ++i) {
    char shown[MAX_PATH] = {};
    std::strncpy(shown, recent_->At(i), MAX_PATH - 1);
    NormalizeFolderPath(shown);
    ::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)shown);
  }
}

void FileDialogHooks::RefillRecentFolders() {
  HWND box = dialog_.GetDlgItem(IDC_RECENT_FOLDERS);
  if (!explorer_ || !box || !recent_) return;
  char shown[MAX_PATH] = {};
  const LRESULT before = ::SendMessageA(box, CB_GETCURSEL, 0, 0);
  // CB_GETLBTEXT takes no buffer size, so the length is asked for first. A text of MAX_PATH
  // characters or more would not fit with its terminator.
  if (before != CB_ERR && ::SendMessageA(box, CB_GETLBTEXTLEN, (WPARAM)before, 0) < MAX_PATH)
    ::SendMessageA(box, CB_GETLBTEXT, (WPARAM)before, (LPARAM)shown);
  FillRecentFolders();
  int match = -1;
  const int count = (int)::SendMessageA(box, CB_GETCOUNT, 0, 0);
  // The selection is found again by its text, because the folder may have moved to another index.
  // With nothing selected before, shown is empty, the loop does not run and -1 clears the
  // selection.
  for (int i = 0; i < count && match < 0 && shown[0]; ++i) {
    char entry[MAX_PATH] = {};
    if (::SendMessageA(box, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= MAX_PATH) continue;
    ::SendMessageA(box, CB_GETLBTEXT, (WPARAM)i, (LPARAM)entry);
    if (sjis::EqualsNoCase(entry, shown)) match = i;
  }
  ::SendMessageA(box, CB_SETCURSEL, (WPARAM)match, 0);
}

void FileDialogHooks::SelectCurrentRecentFolder() {
  HWND box = dialog_.GetDlgItem(IDC_RECENT_FOLDERS);
  if (!explorer_ || !box || !recent_) return;
  const std::string current = CurrentFolder();
  int match = -1;
  // Both sides end in a backslash before they are compared, so "C:\A" in the list matches the
  // current "C:\A\". An unknown current folder leaves the box without a selection.
  for (int i = 0; i < recent_->Count() && match < 0 && !current.empty(); ++i) {
    std::string folder = recent_->At(i);
    if (!EndsWithBackslash(folder.c_str())) folder += '\\';
    if (sjis::EqualsNoCase(folder.c_str(), current.c_str())) match = i;
  }
  ::SendMessageA(box, CB_SETCURSEL, (WPARAM)match, 0);
}

void FileDialogHooks::OnRecentFolderPicked() {
  HWND box = dialog_.GetDlgItem(IDC_RECENT_FOLDERS);
  if (!explorer_ || !box || !recent_) return;
  const int index = (int)::SendMessageA(box, CB_GETCURSEL, 0, 0);
  // Covers CB_ERR as well as a box that holds more entries than the list has now.
  if (index < 0 || index >= recent_->Count()) return;
  std::string target = recent_->At(index);
  if (!EndsWithBackslash(target.c_str())) target += '\\';
  if (!sjis::EqualsNoCase(target.c_str(), CurrentFolder().c_str())) {
    // The common dialog changes folders when OK finds a folder in the name field.
    HWND field = ::GetDlgItem(Window(), kFileNameField);
    if (!field) field = ::GetDlgItem(Window(), kFileNameCombo);
    ::SetFocus(field);
    // The name field is borrowed for the folder change, so what the user typed is kept aside and
    // put back afterwards.
    const std::string saved = FileNameText();
    SetFileNameText(target.c_str());
    ::SendMessageA(Window(), WM_COMMAND, IDOK, 0);
    // SendMessage returns after the dialog has handled OK, so the folder has been read from the
    // field before the old text replaces it.
    SetFileNameText(saved.c_str());
  }
  ::SetFocus(box);
}

void FileDialogHooks::FollowType() {
  const int index = SelectedType();
  if (index < 0) return;
  const std::string extension = FilterExtension(TypePattern(index).c_str());
  // A type such as "*.*" names no extension, and the typed name stays as it is.
  if (extension.empty()) return;
  std::string name = FileNameText();
  if (name.empty()) return;
  const std::string own = sjis::ExtensionOf(name);
  // Replaces the extension instead of adding one: "photo.bmp" becomes "photo.jpg" when the type
  // changes to "*.jpg". A name without an extension simply gains it.
  name = name.substr(0, name.size() - own.size()) + extension;
  SetFileNameText(name.c_str());
}

void FileDialogHooks::AddCurrentFolder() {
  const std::string folder = CurrentFolder();
  // An empty folder means it could not be determined, and it is not recorded.
  if (recent_ && !folder.empty()) recent_->Add(folder.c_str());
}

void FileDialogHooks::Quit() { help.Quit(dialog_.GetHandle()); }

// Runs after the base class has seen the message. True means the message is dealt with, and the
// callers then skip the old-style notices.
bool FileDialogHooks::Handle(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) {
  (void)result;
  if (msg == WM_HELP) {
    help.OnHelp(reinterpret_cast<const HELPINFO*>(lp));
    return true;
  }
  if (msg == WM_CONTEXTMENU) {
    help.OnContextMenu((HWND)wp);
    return true;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kHelpButton) {
    help.ShowTopic(dialog_.GetHandle());
    return true;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDC_RECENT_FOLDERS && HIWORD(wp) == CBN_SELCHANGE) {
    OnRecentFolderPicked();
    return true;
  }
  return false;
}

// ---- the two bases --------------------------------------------------------------------------------

namespace {

// The old style's notices, driving the five operations of either base.
template <class Dialog>
bool OldStyleNotice(Dialog& d, FileDialogHooks& hooks, UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) {
  if (hooks.Explorer()) return false;
  if (msg == WM_INITDIALOG) {
    d.FillRecentFolders();
    // The box is filled, but the message is not claimed, so the result of the base class's own
    // initialisation stands.
    return false;
  }
  if (msg == FileNameOkNotice()) {
    // A nonzero answer keeps the common dialog open. It is stored in the window's message result
    // as well as in the return value, because a dialog procedure passes its answer on through that
    // slot.
    const bool refuse = !d.OnFileOk();
    ::SetWindowLongPtrA(d.GetHandle(), DWLP_MSGRESULT, refuse ? 1 : 0);
    result = refuse ? TRUE : FALSE;
    return true;
  }
  if (msg == SelChangedNotice()) {
    // The high word tells the kind of change; 0 is a plain new selection, and the other kinds are
    // left alone.
    if (HIWORD(lp) != 0) return false;
    if (wp == kFileList) {
      d.OnSelectionChange();
    } else if (wp == kFolderList || wp == kDriveBox) {
      // A new folder also changes which file is selected, so the selection handler follows, after
      // the folder has been dealt with.
      d.OnFolderChange();
      d.OnSelectionChange();
    } else if (wp == kTypeBox) {
      d.OnTypeChange();
    }
    return true;
  }
  return false;
}

}  // namespace

// One test of OFN_EXPLORER picks the template, the help topic and the hooks' mode, so the three
// always agree. TWindow is a virtual base: a further derived class initialises it itself, and the
// initialiser here is then not used.
PhxFileOpenDialog::PhxFileOpenDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, TResId explorerTemplate,
                                     TResId oldTemplate, DWORD explorerHelp, DWORD oldHelp, const char* title,
                                     TWindow* parent)
    : TWindow(parent ? parent : MainWindowObject(), nullptr, nullptr),
      TFileOpenDialog(parent ? parent : MainWindowObject(), data,
                      (data.Flags & OFN_EXPLORER) ? explorerTemplate : oldTemplate, title),
      hooks_(*this, recent, (data.Flags & OFN_EXPLORER) ? explorerHelp : oldHelp, (data.Flags & OFN_EXPLORER) != 0) {}

INT_PTR PhxFileOpenDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  // The base class goes first, and the hooks or notices may then overwrite its result.
  INT_PTR result = TFileOpenDialog::DialogFunction(msg, wp, lp);
  if (!hooks_.Handle(msg, wp, lp, result)) OldStyleNotice(*this, hooks_, msg, wp, lp, result);
  return result;
}

void PhxFileOpenDialog::CleanupWindow() {
  // Help is closed while the dialog's handle still exists; the base class's cleanup comes after
  // it.
  hooks_.Quit();
  TFileOpenDialog::CleanupWindow();
}

// OK and Cancel of an old-style template belong to the common dialog.
void PhxFileOpenDialog::CmOk() { DefaultProcessing(); }
void PhxFileOpenDialog::CmCancel() { DefaultProcessing(); }

bool PhxFileOpenDialog::OnFileOk() {
  // The folder is remembered when a file is accepted, so browsing and then cancelling leaves the
  // recent list unchanged.
  hooks_.AddCurrentFolder();
  return true;
}

std::string PhxFileOpenDialog::GetFilePath() const {
  if (hooks_.Explorer()) {
    char path[MAX_PATH] = {};
    // The count includes the terminator, and failures are negative. Anything outside 1 to 259 is
    // given back as an empty path.
    const LRESULT n = ::SendMessageA(hooks_.Window(), CDM_GETFILEPATH, sizeof path, (LPARAM)path);
    return n >= 1 && n <= 259 ? std::string(path) : std::string();
  }
  const std::string typed = hooks_.FileNameText();
  if (typed.empty()) return {};
  char full[MAX_PATH] = {};
  char* part = nullptr;
  // A name typed without a folder is completed from the current directory, which the old-style box
  // keeps on the folder shown.
  const DWORD n = ::GetFullPathNameA(typed.c_str(), sizeof full, full, &part);
  return n >= 1 && n <= 259 ? std::string(full) : std::string();
}

PhxFileSaveDialog::PhxFileSaveDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, TResId explorerTemplate,
                                     TResId oldTemplate, DWORD explorerHelp, DWORD oldHelp, const char* title,
                                     bool addExtension)
    : TWindow(MainWindowObject(), nullptr, nullptr),
      TFileSaveDialog(MainWindowObject(), data, (data.Flags & OFN_EXPLORER) ? explorerTemplate : oldTemplate, title),
      hooks_(*this, recent, (data.Flags & OFN_EXPLORER) ? explorerHelp : oldHelp, (data.Flags & OFN_EXPLORER) != 0),
      addExtension_(addExtension ? 1 : 0) {}

INT_PTR PhxFileSaveDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  INT_PTR result = TFileSaveDialog::DialogFunction(msg, wp, lp);
  if (!hooks_.Handle(msg, wp, lp, result)) OldStyleNotice(*this, hooks_, msg, wp, lp, result);
  return result;
}

void PhxFileSaveDialog::CleanupWindow() {
  // Same order as in the open dialog: help needs the handle, so it closes first.
  hooks_.Quit();
  TFileSaveDialog::CleanupWindow();
}

void PhxFileSaveDialog::CmOk() { DefaultProcessing(); }
void PhxFileSaveDialog::CmCancel() { DefaultProcessing(); }

bool PhxFileSaveDialog::OnFileOk() {
  hooks_.AddCurrentFolder();
  const int type = hooks_.SelectedType();
  const std::string extension = type >= 0 ? FilterExtension(hooks_.TypePattern(type).c_str()) : std::string();
  if (!extension.empty()) {
    // Kept for Execute, which runs on after the window has closed and can no longer ask the type
    // box.
    rememberedExtension_ = extension;
    const std::string name = hooks_.FileNameText();
    // Shows the completed name in the field. Execute completes Data.FileName separately, and a
    // name already completed passes through CompleteFileName unchanged.
    if (!name.empty()) hooks_.SetFileNameText(CompleteFileName(name, extension, Data.Filter).c_str());
  }
  return true;
}

int PhxFileSaveDialog::Execute() {
  // Emptied first, so that a second run of the same object does not use the extension of the run
  // before.
  rememberedExtension_.clear();
  const int result = TFileSaveDialog::Execute();
  if (result != IDOK || !addExtension_ || rememberedExtension_.empty()) return result;
  const std::string completed = CompleteFileName(Data.FileName, rememberedExtension_, Data.Filter);
  // Either limit must leave room for the terminator: with MAX_PATH at 260 a name of 259 characters
  // fits and one of 260 is refused.
  if (completed.size() >= MAX_PATH || (int)completed.size() >= Data.MaxPath) {
    ShowMessage(LoadMessageText(IDS_FILE_NAME_TOO_LONG).c_str());
    // Reported as a cancel, so callers do not go on to use the name without its extension.
    return IDCANCEL;
  }
  std::strcpy(Data.FileName, completed.c_str());
  return result;
}

// ---- the parts dialogs ---------------------------------------------------------------------------

PhxPartsOpenDialog::PhxPartsOpenDialog(TOpenSaveDialog::TData& data, RecentPathList* recent)
    : TWindow(MainWindowObject(), nullptr, nullptr),
      PhxFileOpenDialog(data, recent, IDD_PARTS_OPEN, IDD_PARTS_OPEN_OLD, kPartsOpenHelp, kPartsOpenHelp,
                        "部品ﾌｧｲﾙの登録", MainWindowObject()) {}

// The base class handles the change first, so the heading is worked out from the updated controls.
void PhxPartsOpenDialog::OnFolderChange() {
  PhxFileOpenDialog::OnFolderChange();
  UpdateHeading();
}
void PhxPartsOpenDialog::OnSelectionChange() {
  PhxFileOpenDialog::OnSelectionChange();
  UpdateHeading();
}
void PhxPartsOpenDialog::OnTypeChange() {
  PhxFileOpenDialog::OnTypeChange();
  UpdateHeading();
}

std::string PhxPartsOpenDialog::Heading() const {
  char text[256] = {};
  ::GetDlgItemTextA(GetHandle(), IDC_PARTS_HEADING, text, sizeof text);
  return text;
}

void PhxPartsOpenDialog::UpdateHeading() {
  // Notices can arrive while the window is still being built, before the heading can be relied on.
  if (!IsFlagSet(wfFullyCreated)) return;
  const std::string path = GetFilePath();
  // Several notices may report the same file, and this saves reading its title each time. An empty
  // path is not caught here, so losing the selection still clears the heading.
  if (!path.empty() && sjis::EqualsNoCase(path.c_str(), lastPath_.c_str())) return;
  lastPath_ = path;
  std::string heading;
  if (!path.empty() && FileExists(path.c_str()) && IsPartsFileName(path.c_str())) {
    char title[512] = {};
    PartsLibraryTitle(path.c_str(), title);
    heading = title;
  } else {
    // A path that gave no title is forgotten, so the same path is looked at afresh next time, for
    // instance after the file has been created.
    lastPath_.clear();
  }
  ::SetDlgItemTextA(GetHandle(), IDC_PARTS_HEADING, heading.c_str());
}

PhxPartsSaveDialog::PhxPartsSaveDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, char* title)
    : TWindow(MainWindowObject(), nullptr, nullptr),
      PhxFileSaveDialog(data, recent, IDD_PARTS_SAVE, IDD_PARTS_SAVE_OLD, kPartsSaveHelp, 0, "部品ﾌｧｲﾙの新規作成", true),
      title_(title) {}

// Called when the box is set up, so it also prepares the title field. The base class fills the
// folder list first.
void PhxPartsSaveDialog::FillRecentFolders() {
  PhxFileSaveDialog::FillRecentFolders();
  ::SendDlgItemMessageA(GetHandle(), IDC_PARTS_TITLE, EM_LIMITTEXT, kTitleChars, 0);
  if (title_) ::SetDlgItemTextA(GetHandle(), IDC_PARTS_TITLE, title_);
}

bool PhxPartsSaveDialog::OnFileOk() {
  // If the base class refuses, the caller's title stays untouched.
  if (!PhxFileSaveDialog::OnFileOk()) return false;
  if (title_) {
    char text[kTitleChars] = {};
    ::GetDlgItemTextA(GetHandle(), IDC_PARTS_TITLE, text, sizeof text);
    // Copies the whole 60-byte buffer including the zeros behind the text, so the caller's title
    // buffer must hold at least 60 bytes.
    std::memcpy(title_, text, sizeof text);
  }
  return true;
}

std::string PartsFileOpenFilter() {
  std::string all = "全種類|", entries;
  for (int i = 0, n = PartsFileTypeCount(); i < n; ++i) {
    LIBFILETYPEINFO info{};
    PartsFileTypeInfo(i, &info);
    // The semicolon goes before each type but the first. Types A with "x" and B with "y" give
    // "全種類|*.x;*.y|A (*.x)|*.x|B (*.y)|*.y|".
    if (i) all += ";";
    all += std::string("*.") + info.extension;
    entries += std::string(info.description) + " (*." + info.extension + ")|*." + info.extension + "|";
  }
  return all + "|" + entries;
}

std::string PartsFileSaveFilter() {
  std::string filter;
  for (int i = 0, n = PartsFileTypeCount(); i < n; ++i) {
    LIBFILETYPEINFO info{};
    PartsFileTypeInfo(i, &info);
    // Saving offers fewer types than opening: those that IsDlbFileType rejects are left out.
    if (!IsDlbFileType(info)) continue;
    char lower[256] = {};
    // The pattern is lower-cased because its extension is what gets added to a typed name. The
    // description keeps the type's own spelling.
    std::strncpy(lower, info.extension, sizeof lower - 1);
    sjis::ToLower(lower);
    filter += std::string(info.description) + " (*." + info.extension + ")|*." + lower + "|";
  }
  return filter;
}

bool OpenPartsFileDialog(char* result, RecentPathList* recent) {
  // Looked up at the first call and kept for the program's run, so a parts folder changed later
  // does not move the starting point.
  static const std::string start = GetPartsFolder();
  try {
    const std::string filter = PartsFileOpenFilter();
    // HasShell3d chooses the dialog style here, and the dialog's constructor derives the matching
    // template from the flag.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | (HasShell3d() ? OFN_EXPLORER : 0),
                                filter.c_str(), nullptr, start.c_str(), nullptr, MAX_PATH);
    PhxPartsOpenDialog dialog(data, recent);
    if (dialog.Execute() != IDOK) return false;
    // result must have room for MAX_PATH bytes. It is written after OK alone, so a cancel or an
    // exception leaves it as it was.
    std::strcpy(result, data.FileName);
    return true;
  } catch (...) {
    // Errors are shown here and turned into false, so the caller sees them as a cancelled dialog.
    ShowCaughtException();
    return false;
  }
}

bool SavePartsFileDialog(char* result, char* title, RecentPathList* recent) {
  static const std::string start = GetPartsFolder();
  try {
    const std::string filter = PartsFileSaveFilter();
    TOpenSaveDialog::TData data(
        OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE | (HasShell3d() ? OFN_EXPLORER : 0),
        filter.c_str(), nullptr, start.c_str(), nullptr, MAX_PATH);
    PhxPartsSaveDialog dialog(data, recent, title);
    // Execute has already added the extension when it returns IDOK, so FileName is copied below as
    // it stands.
    if (dialog.Execute() != IDOK) return false;
    std::strcpy(result, data.FileName);
    return true;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}
