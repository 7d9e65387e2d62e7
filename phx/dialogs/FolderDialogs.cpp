// Folder pickers, the new-folder dialog and the locator of moved files.
#include "phx/dialogs/FolderDialogs.h"

#include <commdlg.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "phx/core/base/HelpContext.h"
#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"
#include "platform/classlib/ShellFolders.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TSystem.h"

namespace {

// Can only force the old style; when false, the platform's answer counts.
bool gShellHidden = false;

// The class-library object of a window, none when it has none.
TWindow* WindowOf(HWND window) { return window ? TWindow::GetWindowPtr(window) : nullptr; }

constexpr const char* kSelectFolderCaption = "ﾌｫﾙﾀﾞの選択";
constexpr const char* kFolderPickerCaption = "ﾌｫﾙﾀﾞの参照";
constexpr const char* kNewFolderPlaceTitle = "新しくﾌｫﾙﾀﾞを作る場所を選択してください。";
constexpr DWORD kSelectFolderHelpTopic = 1052;


// "C:\Pics\" becomes "C:\Pics", but "C:\" stays whole, because "C:" alone means the current
// directory of that drive.
std::string WithoutOneBackslash(const char* path) {
  std::string copy = path;
  if (EndsWithBackslash(copy.c_str()) && !IsDriveRoot(copy.c_str())) copy.resize(copy.size() - 1);
  return copy;
}

// The shell passes BROWSEINFO's lParam back as data: here the start folder's text, or null when
// there is none. The start folder is requested once the window exists, and each later selection is
// reported to StartFolderShown.
int CALLBACK FolderBrowseCallback(HWND browser, UINT message, LPARAM param, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SelectStartFolderUntilShown(browser, reinterpret_cast<const char*>(data));
    PlaceWindowAtCursor(browser);
  }
  if (message == BFFM_SELCHANGED) StartFolderShown(browser, reinterpret_cast<LPCITEMIDLIST>(param));
  return 0;
}

// Adds the picture count to the plain callback and then hands every message on to it. The status
// line exists only with BIF_STATUSTEXT, so BrowseForFolder sets the flag and this callback
// together.
int CALLBACK FolderBrowseCountCallback(HWND browser, UINT message, LPARAM param, LPARAM data) {
  if (message == BFFM_SELCHANGED) {
    const std::string text = PictureCountText(CountPicturesInShellFolder(reinterpret_cast<LPCITEMIDLIST>(param)));
    ::SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, (LPARAM)text.c_str());
  }
  return FolderBrowseCallback(browser, message, param, data);
}

int CALLBACK FolderBrowseCaptionCallback(HWND browser, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED) ::SetWindowTextA(browser, kSelectFolderCaption);
  return 0;
}

// The system assigns the number at run time, the same for everyone who registers this text. It is
// no constant and cannot be a switch case, so the dialog function compares it in an if chain.
UINT SelChangedMessage() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_LBSelChangedNotify");
  return message;
}

// The old-style folder picker in place of the shell's browser.
bool RunSelectFolderDialogNT(HWND owner, char* result) {
  // Without OFN_EXPLORER the common dialog runs in its old style, with a directory list.
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE, nullptr, nullptr, nullptr, nullptr, MAX_PATH);
  // The old dialog does not close on OK with an empty file name, so it starts with one. The name
  // need not exist, as OFN_FILEMUSTEXIST is not set, and it is not read afterwards: the answer is
  // the folder the dialog kept.
  std::strcpy(data.FileName, "dummy");
  SelectFolderDialogNT dialog(WindowOf(owner), data);
  if (dialog.Execute() != IDOK) return false;
  std::strcpy(result, dialog.ChosenFolder());
  return true;
}

}  // namespace

bool HasShell3d() { return !gShellHidden && TSystem::Has3dUI(); }
void HideShell3dForTesting(bool hidden) { gShellHidden = hidden; }

std::string PictureCountText(int count) {
  char text[64];
  std::snprintf(text, sizeof text, "ﾌｫﾙﾀﾞ内の画像数: %d 個", count);
  return text;
}

// ---- the shell ------------------------------------------------------------------------------

bool GetShellItemParsingPath(LPCITEMIDLIST item, char* path) { return FolderShortcutTarget(item, path); }

// Accepts "C:\x" and "\\server\share"; refuses "C:x", "\x", an empty text and null. The tests go
// from left to right and stop at the first mismatch, so a short text is not read past its end. The
// message appears only if the caller asks for it.
bool IsAbsolutePath(const char* path, bool complain, HWND owner) {
  if (path && ((path[0] && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\'))) return true;
  if (complain) ShowMessage(LoadMessageText(IDS_FOLDER_NOT_ALLOWED).c_str(), owner);
  return false;
}

int CountPicturesInFolder(const char* folder) {
  // Without the format list, set through SetDialogFormats, no file can be judged and the count is
  // 0.
  const XTDList* formats = DialogFormats();
  if (!formats || !folder || !*folder) return 0;
  std::string pattern = folder;
  // Both "C:\Pics" and "C:\" must give a pattern with a single backslash: "C:\Pics\*.*" and
  // "C:\*.*".
  if (!EndsWithBackslash(pattern.c_str())) pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA(pattern.c_str(), &found));
  if (find.Get() == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // Subfolders are neither counted nor entered, and hidden and system files are left out.
    // CanRead gets the bare name without its folder.
    if (!(found.dwFileAttributes & skip) && formats->CanRead(found.cFileName)) ++count;
  } while (::FindNextFileA(find.Get(), &found));
  return count;
}

int CountPicturesInShellFolder(LPCITEMIDLIST item) {
  if (!item) return 0;
  char path[MAX_PATH] = {};
  // The shortcut's target is tried first and taken only if absolute; otherwise the shell's own
  // path is used. No message is shown here, since this runs on every selection change. An item
  // without a file system path counts 0 pictures.
  if (!(GetShellItemParsingPath(item, path) && IsAbsolutePath(path, false, nullptr))) {
    path[0] = 0;
    if (!::SHGetPathFromIDListA(item, path)) return 0;
  }
  return CountPicturesInFolder(path);
}

// ---- folder pickers ---------------------------------------------------------------------------

bool BrowseForFolder(char* result, const char* title, HWND owner, const char* startFolder, bool countPictures) {
  // Needs an owner for both styles and for the message about a folder that is not allowed, so the
  // main window steps in.
  if (!owner) owner = GetMainWindowHandle();
  try {
    // The old style takes just the owner and the result buffer; title, start folder and picture
    // count have no effect there.
    if (!HasShell3d()) return RunSelectFolderDialogNT(owner, result);
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
    const bool hasStart = startFolder && *startFolder;
    // The callback gets a bare pointer to this text, so the copy must live until the shell's
    // browser has returned.
    const std::string start = hasStart ? WithoutOneBackslash(startFolder) : std::string();
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    // The shell writes the display name here, so the buffer needs MAX_PATH characters and may be
    // changed even when the answer is false. On success the path replaces that text.
    info.pszDisplayName = result;
    info.lpszTitle = title ? title : "";
    info.ulFlags = BIF_RETURNONLYFSDIRS | (countPictures ? BIF_STATUSTEXT : 0);
    info.lpfn = countPictures ? FolderBrowseCountCallback : FolderBrowseCallback;
    info.lParam = hasStart ? (LPARAM)start.c_str() : 0;
    bool ok = false;
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
    if (chosen) {
      char path[MAX_PATH] = {};
      if (GetShellItemParsingPath(chosen, path)) {
        // A target that is not absolute is refused with a message. The shell's own conversion is
        // used only when no target path could be had.
        ok = IsAbsolutePath(path, true, owner);
        if (ok) std::strcpy(result, path);
      } else {
        ok = ::SHGetPathFromIDListA(chosen, result) != 0;
      }
      // The item list belongs to the caller and must go back to the shell's allocator.
      allocator->Free(chosen);
    }
    allocator->Release();
    return ok;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}

// After a choice, work holds the full path and result a copy shortened with 255 as the limit,
// which may end in an ellipsis and then no longer names the folder. On cancel result stays
// untouched, though work may have changed.
bool BrowseFolderInto(char* result, char* work, HWND owner, const char* startFolder, const char* title) {
  bool chosen;
  {
    // The inner block ends the lock as soon as the picker has closed, before the text is copied.
    PhxMonitoringLock monitoring;
    chosen = BrowseForFolder(work, title, owner, startFolder, false);
  }
  if (chosen) {
    const std::string name = TruncateWithEllipsis(work, 255);
    std::memcpy(result, name.c_str(), name.size() + 1);
  }
  return chosen;
}

// Unlike BrowseForFolder it holds the monitoring lock for the whole call, sets its own caption and
// gives the shell a separate display buffer, so in the shell's style cancelling leaves result
// alone.
bool BrowseForFolderSimple(const char* wanted, char* result) {
  PhxMonitoringLock lock;
  HWND owner = GetMainWindowHandle();
  try {
    if (!HasShell3d()) return RunSelectFolderDialogNT(owner, result);
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
    char display[MAX_PATH] = {};
    // Copies one character less than the buffer holds; the zeroed last one keeps the text
    // terminated.
    if (wanted) std::strncpy(display, wanted, MAX_PATH - 1);
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = "";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = FolderBrowseCaptionCallback;
    bool ok = false;
    LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
    if (chosen) {
      ok = ::SHGetPathFromIDListA(chosen, result) != 0;
      allocator->Free(chosen);
    }
    allocator->Release();
    return ok;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}

// ---- SelectFolderDialogNT ---------------------------------------------------------------------

SelectFolderDialogNT::SelectFolderDialogNT(TWindow* parent, TOpenSaveDialog::TData& data)
    : TWindow(parent, nullptr, nullptr), TFileOpenDialog(parent, data, IDD_SELECT_FOLDER_NT, kFolderPickerCaption) {
  (void)SelChangedMessage();
}

// The old common dialog changes the process's current directory as the user moves about, and that
// is how the folder is learned. The call answers 0 on failure and the needed size when the buffer
// is too small; both cases keep the last folder.
void SelectFolderDialogNT::TakeCurrentDirectory() {
  char folder[MAX_PATH] = {};
  const DWORD n = ::GetCurrentDirectoryA(sizeof folder, folder);
  if (n > 0 && n < sizeof folder) std::strcpy(chosen_, folder);
}

INT_PTR SelectFolderDialogNT::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  static const HelpContext help(kSelectFolderHelpTopic, nullptr);
  // The base class goes first, so the common dialog has already dealt with the message when the
  // current directory is read below. Its answer is returned whatever the branches do.
  const INT_PTR result = TFileOpenDialog::DialogFunction(msg, wp, lp);
  if (msg == WM_INITDIALOG) {
    PlaceWindowAtCursor(GetHandle());
    TakeCurrentDirectory();
  } else if (msg == SelChangedMessage() && (wp == 1121 || wp == 1137) && HIWORD(lp) == 0) {
    TakeCurrentDirectory();
  } else if (msg == WM_HELP) {
    help.OnHelp(reinterpret_cast<const HELPINFO*>(lp));
  } else if (msg == WM_CONTEXTMENU) {
    help.OnContextMenu((HWND)wp);
  } else if (msg == WM_COMMAND && LOWORD(wp) == 9) {
    help.ShowTopic(GetHandle());
  } else if (msg == WM_DESTROY) {
    help.Quit(GetHandle());
  } else if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    // The directory list may have moved since the last notice: the folder shown counts.
    TakeCurrentDirectory();
  }
  return result;
}

// ---- the new-folder dialog --------------------------------------------------------------------

bool FileNameValidator::IsValid(const char* text) { return !HasBadFileNameChar(text ? text : ""); }
// A forbidden character is wrong in a half-typed name too, so partial input gets the same test.
bool FileNameValidator::IsValidInput(char* text, bool) { return !HasBadFileNameChar(text ? text : ""); }

DEFINE_RESPONSE_TABLE1(GetNewFolderDialog, PhxDialogBase)
  EV_CHILD_NOTIFY(IDC_NF_NAME, EN_UPDATE, OnNameChanged),
  EV_COMMAND(IDC_NF_BROWSE, OnBrowse),
  EV_COMMAND(IDC_NF_MIRROR, OnMirrorFolder),
END_RESPONSE_TABLE;

GetNewFolderDialog::GetNewFolderDialog(TWindow* parent, const char* location)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(IDD_NEW_FOLDER, parent), nameEdit_(new TEdit(this, IDC_NF_NAME, 257)) {
  nameEdit_->SetValidator(new FileNameValidator);
  // A start location that is null, empty or no longer there is replaced by the document folder.
  const std::string start = (location && *location && PathExists(location)) ? std::string(location) : GetDocFolder();
  std::strncpy(location_, start.c_str(), MAX_PATH - 1);
  NormalizeFolderPath(location_);
}

void GetNewFolderDialog::SetupWindow() {
  // The base class must run first: the edit control's window is needed for the lines below.
  PhxDialogBase::SetupWindow();
  ::SetWindowTextA(nameEdit_->GetHandle(), name_);
  ShowLocation();
  ::EnableWindow(GetDlgItem(IDOK), name_[0] != 0);
}

// Nothing ties the label to location_, so every change of the field has to be followed by this
// call.
void GetNewFolderDialog::ShowLocation() { ::SetWindowTextA(GetDlgItem(IDC_NF_LOCATION), location_); }

void GetNewFolderDialog::OnNameChanged() {
  ::GetWindowTextA(nameEdit_->GetHandle(), name_, MAX_PATH);
  ::EnableWindow(GetDlgItem(IDOK), name_[0] != 0);
}

void GetNewFolderDialog::OnBrowse() {
  char chosen[MAX_PATH] = {};
  // The picker may write to its buffer even on cancel; the local one keeps location_ intact in
  // that case.
  if (!BrowseForFolder(chosen, kNewFolderPlaceTitle, GetHandle(), location_, false)) return;
  NormalizeFolderPath(chosen);
  std::strcpy(location_, chosen);
  ShowLocation();
}

// The output is written only on success. A path of MAX_PATH or more is treated like a missing one,
// so the copy in OnMirrorFolder fits its buffer.
bool ChooseMirrorFolder(std::string& out, HWND owner) {
  std::string mirror;
  if (GetMirrorFolderPath(mirror) && !mirror.empty() && mirror.size() < MAX_PATH) {
    out = mirror;
    return true;
  }
  ShowMessage(LoadMessageText(IDS_NO_MIRROR_FOLDER).c_str(), owner);
  return false;
}

void GetNewFolderDialog::OnMirrorFolder() {
  std::string mirror;
  if (ChooseMirrorFolder(mirror, GetHandle())) {
    std::strcpy(location_, mirror.c_str());
    NormalizeFolderPath(location_);
    ShowLocation();
  }
  ::SetFocus(nameEdit_->GetHandle());
}

// "C:\Pics" and "Trip" give "C:\Pics\Trip"; the root "C:\" already ends in a backslash and gets no
// second one.
std::string GetNewFolderDialog::GetNewPath() const {
  std::string path = location_;
  if (!EndsWithBackslash(path.c_str())) path += '\\';
  return path + name_;
}

// Checks the name but does not create the folder. Length comes first: 259 characters pass and 260
// are refused, which lets AskNewFolderName copy the path into a MAX_PATH buffer. Next an existing
// folder and an existing file get separate messages. A refusal returns without the base class's
// CmOk, so the dialog stays open for another try.
void GetNewFolderDialog::CmOk() {
  ::GetWindowTextA(nameEdit_->GetHandle(), name_, MAX_PATH);
  const std::string path = GetNewPath();
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  unsigned refusal = 0;
  if (path.size() >= MAX_PATH)
    refusal = IDS_FOLDER_NAME_TOO_LONG;
  else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    refusal = IDS_FOLDER_EXISTS;
  else if (attributes != INVALID_FILE_ATTRIBUTES)
    refusal = IDS_FILE_EXISTS;
  if (refusal) {
    ShowMessage(LoadMessageText(refusal).c_str(), GetHandle());
    return;
  }
  PhxDialogBase::CmOk();
}

// On OK newPath gets the full path and location the folder it lies in, ready for the next call;
// otherwise both stay as they were. Each needs room for MAX_PATH characters.
bool AskNewFolderName(char* newPath, char* location, HWND owner) {
  GetNewFolderDialog* dialog = nullptr;
  bool ok = false;
  try {
    dialog = new GetNewFolderDialog(WindowOf(owner), location);
    if (dialog->Execute() == IDOK) {
      const std::string path = dialog->GetNewPath();
      std::strcpy(newPath, path.c_str());
      std::strcpy(location, dialog->Location());
      ok = true;
    }
  } catch (...) {
    ShowCaughtException();
  }
  // Declared outside the try block so that it is freed after an exception too; if the constructor
  // threw, the pointer is still null and delete does nothing.
  delete dialog;
  return ok;
}

// ---- the locator of moved files ---------------------------------------------------------------

std::string MovedFileFilter(const char* path, bool partsFile) {
  if (partsFile) {
    const char* dot = sjis::FindLast(path, '.');
    // A backslash after the last dot means that the dot belongs to a folder, as in "C:\a.b\photo",
    // so there is no extension to filter by. A name ending in a dot also gives an empty filter.
    if (!dot || !dot[1] || sjis::Find(dot, '\\')) return {};
    const std::string ext = dot + 1;
    return GetFileTypeName(path) + " (*." + ext + ")|*." + ext + "|";
  }
  const XTDList* formats = DialogFormats();
  if (!formats) return {};
  // The entry for the lost file's own format stands first, ahead of those for all formats.
  return formats->FilterEntry(formats->IndexOfFile(path)) + formats->AllFormatsFilter();
}

// The explorer style runs without a template of its own; the old style uses the program's.
ChangeFilePathDialog::ChangeFilePathDialog(TWindow* parent, TOpenSaveDialog::TData& data, bool explorer)
    : TWindow(parent, nullptr, nullptr),
      TFileOpenDialog(parent, data, explorer ? TResId() : TResId(IDD_CHANGE_FILE_PATH)),
      explorer_(explorer) {}

INT_PTR ChangeFilePathDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  static const HelpContext help(0, nullptr);
  const INT_PTR result = TFileOpenDialog::DialogFunction(msg, wp, lp);
  if (msg == WM_INITDIALOG && !explorer_)
    PlaceWindowAtCursor(GetHandle());
  else if (msg == WM_HELP)
    help.OnHelp(reinterpret_cast<const HELPINFO*>(lp));
  else if (msg == WM_CONTEXTMENU)
    help.OnContextMenu((HWND)wp);
  else if (msg == WM_DESTROY)
    help.Quit(GetHandle());
  return result;
}

bool LocateMovedFile(const char* oldPath, char* newPath) {
  PhxMonitoringLock lock;
  try {
    const bool parts = IsPartsFileName(oldPath);
    const bool explorer = HasShell3d();
    const std::string filter = MovedFileFilter(oldPath, parts);
    const std::string folder = GetFolderOf(oldPath);
    // TData receives pointers into the local filter and folder texts, which therefore stay in
    // scope until the dialog has closed. An empty filter is passed as null.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE | (explorer ? OFN_EXPLORER : 0),
                                filter.empty() ? nullptr : filter.c_str(), nullptr, folder.c_str(), nullptr, MAX_PATH);
    std::strncpy(data.FileName, GetFileNameOf(oldPath).c_str(), MAX_PATH - 1);
    ChangeFilePathDialog dialog(WindowOf(GetMainWindowHandle()), data, explorer);
    if (dialog.Execute() != IDOK) return false;
    const char* chosen = data.FileName;
    if (parts) {
      // A parts library may be replaced only by one with the same extension: for "a.DLB", "b.dlb"
      // is taken and "b.sqv" refused, without a message. Searching by bytes works here because a
      // dot cannot be the second byte of a Shift-JIS character.
      const char* oldDot = std::strrchr(oldPath, '.');
      const char* newDot = std::strrchr(chosen, '.');
      if (!oldDot || !newDot || !sjis::EqualsNoCase(oldDot, newDot)) return false;
    } else {
      const XTDList* formats = DialogFormats();
      // A picture may change its format as long as the program can read the new one; without a
      // format list each choice is refused.
      if (!formats || !formats->CanRead(chosen)) {
        ShowMessage(LoadMessageText(kMsgNotThisFormat).c_str());
        return false;
      }
    }
    std::strcpy(newPath, chosen);
    return true;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}

namespace {

// The path comes in as the lost place and goes out as the new one; it is left alone when the user
// cancels or the choice is refused.
bool ChooseMovedPlace(bool isFolder, std::string& path) {
  char chosen[MAX_PATH] = {};
  const bool ok = isFolder ? BrowseForFolderSimple(path.c_str(), chosen) : LocateMovedFile(path.c_str(), chosen);
  if (ok) path = chosen;
  return ok;
}

}  // namespace

void InstallLocateChooser() { SetLocateChooser(ChooseMovedPlace); }

namespace {
// Borrowed, not owned: the list must outlive its use by the dialogs. While it is null, picture
// counts are 0 and LocateMovedFile accepts no picture.
const XTDList* gDialogFormats = nullptr;
}

void SetDialogFormats(const XTDList* formats) { gDialogFormats = formats; }
const XTDList* DialogFormats() { return gDialogFormats; }
