/*
 * Lets the user choose a folder and returns 1 for a choice, 0 for a folder refused with a message
 * and -1 for no answer. BrowseForFolder uses the shell's browser, or an open dialog whose current
 * directory is the answer when the old style is forced or the new shell is missing. The path
 * buffer is both start folder and result and must hold MAX_PATH bytes, since it is copied whole.
 * Only the shell way follows shortcuts and checks that the folder can be searched.
 */
#include "rtx/controls/FolderChooser.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/ShellFolders.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/TSystem.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/ToolWindowState.h"

namespace {

bool gOldStyle = false;
constexpr const char* kDefaultTitle = "ﾌｫﾙﾀﾞを選択して下さい。";
// The common dialog gives an old-style template its own "open" caption unless told.
constexpr const char* kOldStyleTitle = "ﾌｫﾙﾀﾞの選択";

// Registering the same string gives the number the common dialog itself uses; it is looked up once
// and kept.
UINT SelChangedMessage() {
  static const UINT message = ::RegisterWindowMessageA("commdlg_LBSelChangedNotify");
  return message;
}

// Leaves folder as it was when the call fails or the directory does not fit, so the last good one
// stays.
void CurrentDirectoryInto(char* folder) {
  char here[MAX_PATH] = {};
  const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, here);
  if (n > 0 && n < MAX_PATH) std::memcpy(folder, here, MAX_PATH);
}

// The old-style open dialog as a folder chooser: the folder the dialog shows (its current
// directory) is the answer; pressing OK without leaving the start folder chooses nothing.
class SelectFolderDilg : public TFileOpenDialog {
 public:
  SelectFolderDilg(TWindow* parent, TOpenSaveDialog::TData& data, bool hasStart)
      : TWindow(parent, nullptr, nullptr), TFileOpenDialog(parent, data, IDD_RTX_SELECT_FOLDER, kOldStyleTitle),
        hasStart_(hasStart) {
    (void)SelChangedMessage();
  }
  // OK and Cancel of an old-style template belong to the common dialog.
  void CmOk() override { DefaultProcessing(); }
  void CmCancel() override { DefaultProcessing(); }
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    const INT_PTR result = TFileOpenDialog::DialogFunction(msg, wp, lp);
    if (msg == WM_INITDIALOG) {
      CurrentDirectoryInto(current_);
      // Without a start folder start_ stays empty, so whichever folder is shown on OK counts as a
      // choice.
      if (hasStart_) std::memcpy(start_, current_, MAX_PATH);
      HFONT font = DialogFont();
      for (HWND c = ::GetWindow(GetHandle(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ::SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
      return 1;
    }
    if (msg == SelChangedMessage() && (wp == 1136 || wp == 1121) && HIWORD(lp) == 0) {
      CurrentDirectoryInto(current_);
      return 1;
    }
    // Not every common dialog reports a change of folder by the notice above (a folder
    // opened by double click goes unreported on some systems): the folder shown when OK is
    // pressed is the one chosen.
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) CurrentDirectoryInto(current_);
    return result;
  }
  const char* Start() const { return start_; }
  const char* Current() const { return current_; }

 private:
  bool hasStart_;
  char start_[MAX_PATH] = {};
  char current_[MAX_PATH] = {};
};

// Finds the window object for a handle. Only an object created here, for a handle the class
// library does not know, is owned and deleted; it must outlive the dialog it is parent of.
struct OwnerWindow {
  explicit OwnerWindow(HWND h) {
    if (!h) {
      TApplication* app = TApplication::Current();
      window = app ? app->GetMainWindow() : nullptr;
      return;
    }
    window = TWindow::GetWindowPtr(h);
    if (!window) alias.reset(window = new TWindow(h));
  }
  TWindow* window = nullptr;
  std::unique_ptr<TWindow> alias;
};

int OldStyleChooser(HWND owner, char* path) {
  const bool hasStart = path[0] != 0;
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, nullptr, nullptr, hasStart ? path : nullptr,
                              nullptr, MAX_PATH);
  // An open dialog does not close on OK while its file name is empty; only the directory is used
  // afterwards.
  std::strcpy(data.FileName, "dummy");
  OwnerWindow parent(owner);
  SelectFolderDilg dialog(parent.window, data, hasStart);
  // Switched back below on each way out, also after a TXOwl, which is caught and shown.
  SetToolWindowsModalState(false);
  int result = -1;
  try {
    if (dialog.Execute() == IDOK && std::strcmp(dialog.Current(), dialog.Start()) != 0) {
      std::memcpy(path, dialog.Current(), MAX_PATH);
      result = 1;
    }
  } catch (const TXOwl& e) {
    ShowMessageText(e.what());
  }
  SetToolWindowsModalState(true);
  return result;
}

int CALLBACK SelectStartFolder(HWND browser, UINT msg, LPARAM param, LPARAM data) {
  // data is BrowseForFolder's start buffer, which lives until the browser has closed.
  if (msg == BFFM_INITIALIZED) SelectStartFolderUntilShown(browser, reinterpret_cast<const char*>(data));
  if (msg == BFFM_SELCHANGED) StartFolderShown(browser, reinterpret_cast<LPCITEMIDLIST>(param));
  return 0;
}

bool FolderCanBeSearched(const char* path) {
  std::string pattern = path;
  // The second byte of a double-byte character can equal a backslash, so the last byte alone
  // proves nothing. "C:\work" becomes "C:\work\*.*" and "C:\" becomes "C:\*.*".
  if (!sjis::EndsWith(pattern.c_str(), '\\')) pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  ScopedFindHandle h(::FindFirstFileA(pattern.c_str(), &found));
  return h.Get() != INVALID_HANDLE_VALUE;
}

}  // namespace

void UseOldStyleFolderChooser(bool on) { gOldStyle = on; }

bool IsDriveOrNetworkPath(const char* path, bool showMessage, HWND window) {
  (void)window;
  // Each test guards the next, so a short string is not read past its end. "C:\x" and "\\server"
  // pass; "C:", an empty string and null do not.
  if (path && path[0] && ((path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\'))) return true;
  if (showMessage) ShowMessageId(IDS_RTX_FOLDER_REFUSED);
  return false;
}

bool ResolveFolderShortcut(LPCITEMIDLIST item, char* path) { return FolderShortcutTarget(item, path); }

int BrowseForFolder(HWND owner, char* path, const char* title) {
  if (gOldStyle || !TSystem::HasNewShell()) return OldStyleChooser(owner, path);
  IMalloc* allocator = nullptr;
  if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return -1;
  char start[MAX_PATH] = {};
  // Copied first because the browser writes its display name into path; the copy also restores
  // path when there is no answer.
  std::memcpy(start, path, MAX_PATH);
  start[MAX_PATH - 1] = 0;
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = path;
  info.lpszTitle = title ? title : kDefaultTitle;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = SelectStartFolder;
  info.lParam = (LPARAM)start;
  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
  int result = -1;
  if (chosen) {
    char target[MAX_PATH] = {};
    if (ShellVersionAtLeast5() && ResolveFolderShortcut(chosen, target)) {
      std::memcpy(path, target, MAX_PATH);
      result = IsDriveOrNetworkPath(path, true, owner) ? 1 : 0;
    } else if (::SHGetPathFromIDListA(chosen, path)) {
      result = 1;
    }
    // The browser's item list belongs to the caller and has to go back to the shell's allocator.
    allocator->Free(chosen);
  }
  allocator->Release();
  // The display name the browser wrote is no folder: without an answer the path stays.
  if (result == -1) std::memcpy(path, start, MAX_PATH);
  // Also covers shortcut targets. After this refusal path keeps the refused folder, not the start
  // folder.
  if (result == 1 && !FolderCanBeSearched(path)) {
    ShowMessageId(IDS_RTX_FOLDER_MISSING);
    result = 0;
  }
  return result;
}
