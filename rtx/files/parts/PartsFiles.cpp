// Choosing and creating parts-library files: the folder list, the create dialog, the
// name-and-title question and the parts-file chooser with its folder, album and history
// pages.
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TApplication.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Messages.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/controls/FolderChooser.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/controls/PrefsSheetIds.h"
#include "rtx/controls/RButton.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

// Reads at most size bytes of a control's text. The extra byte holds the terminator, so size 63
// reads through a 64-byte buffer, and longer text is cut. The buffer starts zeroed, so a failed
// read gives an empty string.
std::string FilesItemText(HWND dialog, int id, int size) {
  std::vector<char> text(size + 1);
  ::GetDlgItemTextA(dialog, id, text.data(), size + 1);
  return text.data();
}

// The position of the last backslash of s[0, end) (-1 without one).
int LastSeparator(const std::string& s, size_t end) {
  // Cutting at end first lets a caller leave a trailing backslash out of the search. The search
  // goes through sjis because the second byte of a Shift-JIS character can have the backslash's
  // value.
  const size_t last = sjis::LastIndexOf(s.substr(0, end).c_str(), '\\');
  return last == sjis::kNone ? -1 : (int)last;
}

bool EndsWithSeparator(const std::string& s) { return sjis::EndsWith(s.c_str(), '\\'); }

// Sort rank in the list: parts files of kind 2 first, the other parts files next, folders (kind 1)
// last.
int OrderClass(uint8_t kind) { return kind == 2 ? 1 : (kind == 1 ? 3 : 2); }

// Without a window or a module of its own, the icons are loaded with the handle of the running
// program.
HINSTANCE ModuleOf(TWindow* w) {
  return w && w->GetModule() ? w->GetModule()->GetHandle() : GetModuleHandleA(nullptr);
}

}  // namespace

// ---- the folder list ----

void ComLibSelect::Load(const char* path) {
  // Stays empty when no path is given, and then no row is selected below.
  std::string file;
  if (path && path[0]) {
    folder_ = sjis::FolderOf(path);
    file = sjis::FileNameOf(path);
    if (!EndsWithSeparator(folder_)) folder_ += '\\';
    if (file == "QUORBEL.LIB") Navigate("..");
  } else {
    folder_ = PartsFolderPath();
  }
  // Must come before the selection: it rebuilds entries_ and the rows, which would drop a
  // selection made earlier.
  Refresh();
  // The index in entries_ serves as the row number, which holds because Refresh adds the rows in
  // entry order. The name is compared with case, and a file that is not listed leaves nothing
  // selected.
  if (!file.empty())
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].kind >= 2 && entries_[i].name == file) {
        ::SendDlgItemMessageA(dialog_, listId_, LB_SETCURSEL, i, 0);
        break;
      }
  ::SendDlgItemMessageA(dialog_, listId_, LB_SETITEMHEIGHT, 0, 19);
}

// Rebuilds entries_ from the disk for folder_. It may change folder_ itself when the folder can't
// be read, so callers must read folder_ again afterwards.
void ComLibSelect::Scan() {
  entries_.clear();
  // Refresh enables or disables the up button from this flag after the scan.
  hasParent_ = false;
  bool retried = false;
  for (;;) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle h(FindFirstFileA((folder_ + "*.*").c_str(), &found));
    if (h.Get() == INVALID_HANDLE_VALUE) {
      // A network folder goes back to where the user came from, once; a local one to its
      // drive's root, once.
      if (retried) return;
      // Set before the second attempt, so a fallback folder that can't be read either ends the
      // loop with an empty list instead of repeating forever.
      retried = true;
      // Two leading backslashes mark a network path. GoUp is what fills previous_, so before the
      // first step up there is nowhere to go back to and the list stays empty.
      if (folder_.compare(0, 2, "\\\\") == 0) {
        if (previous_.empty()) return;
        folder_ = previous_;
      } else {
        // Three characters are already a root such as "D:\", so there is nothing shorter to try.
        // "D:\gone\sub\" is cut to "D:\" and searched again.
        if (folder_.size() <= 3) return;
        folder_ = folder_.substr(0, 3);
      }
      continue;
    }
    do {
      // Folders and files together stop at 500 entries; what the search would return after that is
      // left out, whatever its sort rank.
      if (entries_.size() >= 500) break;
      const char* n = found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (n[0] == '.' && n[1] == 0) continue;
        if (n[0] == '.' || (n[0] && n[1] == '.')) {
          if (n[0] && n[1] == '.') hasParent_ = true;
          continue;
        }
        entries_.push_back({1, n, {}});
        continue;
      }
      const int type = PartsExtnameChk(n);
      // Filter 1 lists type 2 and filter 2 lists type 7, both regardless of ownOnly_. Filter 0
      // lists type 2, and with ownOnly_ off every other nonzero type too. Type 0 is not listed
      // under these filters.
      const bool listed = (filter_ == 1 && type == 2) || (filter_ == 2 && type == 7) ||
                          (filter_ == 0 && type == 2) || (filter_ == 0 && !ownOnly_ && type != 0);
      if (listed) entries_.push_back({(uint8_t)type, n, {}});
    } while (FindNextFileA(h.Get(), &found));
    break;
  }
  // Titles are read in a second pass, after the search handle is closed. A file whose title can't
  // be read keeps an empty one and is drawn by its name alone.
  for (Entry& e : entries_) {
    if (e.kind == 1) continue;
    char title[128] = {};
    if (GetLibraryTitle(e.kind, (folder_ + e.name).c_str(), title)) e.title = title;
  }
}

// Brings entries_, the list rows, the path text and the up button into step. The selection is lost
// with the old rows, so a caller that needs one must set it again.
void ComLibSelect::Refresh() {
  HWND list = ::GetDlgItem(dialog_, listId_);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // Runs before the path text is set, since a fallback in the scan can change folder_.
  Scan();
  // Rank decides first and the name only within a rank, so a folder "A" still comes after a
  // library "Z".
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (OrderClass(a.kind) != OrderClass(b.kind)) return OrderClass(a.kind) < OrderClass(b.kind);
    return stringcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  // One row per entry in the same order: Selected and DrawItem use the row number as an index into
  // entries_.
  for (size_t i = 0; i < entries_.size(); ++i) ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "");
  ::SetDlgItemTextA(dialog_, IDC_PARTS_PATH_TEXT, folder_.c_str());
  ::EnableWindow(::GetDlgItem(dialog_, IDC_PARTS_UP), hasParent_);
}

bool ComLibSelect::Navigate(const char* name) {
  if (std::strcmp(name, "..") == 0) {
    // The trailing backslash is left out of the search so that the one before it is found. For
    // "C:\a\b\" the search covers "C:\a\b" and finds position 4, which leaves "C:\a\".
    const int cut = LastSeparator(folder_, folder_.size() - (EndsWithSeparator(folder_) ? 1 : 0));
    // At "C:\" the search covers just "C:" and gives -1, so the root stays as it is. The limit of
    // 2 likewise keeps the two leading backslashes of a network path from being taken as a place
    // to cut.
    if (cut >= 2) folder_ = folder_.substr(0, (size_t)cut + 1);
    if (folder_.size() < 3) folder_ = folder_.substr(0, 3);
    return true;
  }
  // The name is appended directly, so folder_ must already end with a backslash.
  std::string next = folder_ + name;
  // 258 bytes plus the backslash and a terminator make 260, the size of MAX_PATH.
  if (next.size() > 258) next.resize(258);
  folder_ = next + "\\";
  return false;
}

// Does not record previous_; GoUp does that, so going down leaves the network fallback at the
// folder from which the user last went up.
void ComLibSelect::EnterFolder(const char* name) {
  Navigate(name);
  Refresh();
  ::InvalidateRect(::GetDlgItem(dialog_, listId_), nullptr, TRUE);
}

int ComLibSelect::Selected() const {
  const int i = (int)::SendDlgItemMessageA(dialog_, listId_, LB_GETCURSEL, 0, 0);
  // LB_ERR is negative and becomes -1 here. The upper bound protects the callers, which index
  // entries_ with the result unchecked.
  return i >= 0 && i < (int)entries_.size() ? i : -1;
}

bool ComLibSelect::OpenSelection() {
  const int i = Selected();
  if (i < 0) return false;
  if (entries_[i].kind != 1) return true;
  // Copied because EnterFolder rescans and clears entries_, which owns the original string.
  const std::string name = entries_[i].name;
  EnterFolder(name.c_str());
  return false;
}

void ComLibSelect::GoUp() {
  // Saved before the move so that Scan can return to it. Going up from "\\srv\share\" gives
  // "\\srv\", which a file search can't list, and the list then shows "\\srv\share\" again.
  previous_ = folder_;
  EnterFolder("..");
}

void ComLibSelect::ChooseFolder() {
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s", folder_.c_str());
  const size_t n = std::strlen(path);
  // The folder chooser gets the path without its trailing backslash, except for a root such as
  // "C:\", where it belongs to the path.
  if (n > 3 && EndsWithSeparator(path)) path[n - 1] = 0;
  // Any answer but 1 leaves the folder and the list untouched.
  if (BrowseForFolder(dialog_, path, nullptr) != 1) return;
  folder_ = path;
  // Scan and Navigate append straight to folder_, so the backslash has to be put back.
  if (!EndsWithSeparator(folder_)) folder_ += '\\';
  Refresh();
  ::InvalidateRect(::GetDlgItem(dialog_, listId_), nullptr, TRUE);
}

bool ComLibSelect::GetSelectedPath(std::string* path) const {
  const int i = Selected();
  // A folder or an empty selection gives false and leaves *path as it was.
  if (i < 0 || entries_[i].kind < 2) return false;
  *path = sjis::JoinPath(folder_.c_str(), entries_[i].name.c_str());
  return true;
}

void ComLibSelect::DrawItem(const DRAWITEMSTRUCT& d, HINSTANCE module) const {
  // Windows sends item -1 when an empty list box has the focus, and that has no entry to draw.
  if ((int)d.itemID < 0 || d.itemID >= entries_.size()) return;
  // The whole row is repainted whatever action was asked for, so selection and focus changes need
  // no separate handling.
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::SetBkMode(d.hDC, TRANSPARENT);
  const Entry& e = entries_[d.itemID];
  // Image 0 is for folders, 1 for kind 2, 2 for kind 3 and 3 for the remaining kinds.
  // PFhistory_page::DrawRow takes its images from the same list.
  const int image = e.kind == 1 ? 0 : e.kind == 2 ? 1 : e.kind == 3 ? 2 : 3;
  ImageList_Draw(AlbumKindIcons(module), image, d.hDC, d.rcItem.left, d.rcItem.top, ILD_TRANSPARENT);
  std::string text = e.name;
  if (e.kind >= 2 && !e.title.empty()) text += " " + e.title;
  // Name and title together are cut to 100 bytes before drawing.
  if (text.size() > 100) text.resize(100);
  ::TextOutA(d.hDC, d.rcItem.left + 19, d.rcItem.top + 1, text.c_str(), (int)text.size());
  // DrawFocusRect inverts pixels, so it has to come after the background fill; drawn over an old
  // rectangle it would erase it.
  if (d.itemState & ODS_FOCUS) ::DrawFocusRect(d.hDC, &d.rcItem);
}

// ---- creating a library ----

namespace {

// Asks for a folder, file name and title and creates the library on OK. The list runs with filter
// 1, so it shows existing type 2 files beside the folders; the file name comes from the edit field
// and not from the list.
class CreateLibrary : public RDialog {
 public:
  CreateLibrary(TWindow* parent, const char* start)
      : RDialog(parent, IDD_PARTS_CREATE), list_(IDC_PARTS_CREATE_LIST, false, 1), start_(start) {
    new BmpButton(IDB_PARTS_UP, this, IDC_PARTS_UP);
  }
  void SetupWindow() override {
    RDialog::SetupWindow();
    // Load sends its messages through the dialog handle, so Attach must come first.
    list_.Attach(HWindow);
    list_.Load(start_.c_str());
    ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIB_TITLE, EM_LIMITTEXT, 63, 0);
    // The name field starts without text; its EN_CHANGE turns OK on and off from here on.
    EnableItem(IDOK, false);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PARTS_CREATE_LIST:
        // Double-clicking enters a folder. On a file the result is ignored and nothing happens.
        if (code == LBN_DBLCLK) list_.OpenSelection();
        return 0;
      case IDC_PARTS_UP: if (code == BN_CLICKED) list_.GoUp(); return 0;
      case IDC_PARTS_CHOOSE_FOLDER: if (code == BN_CLICKED) list_.ChooseFolder(); return 0;
      case IDC_PARTS_FILE_NAME:
        if (code == EN_CHANGE) EnableItem(IDOK, ::GetWindowTextLengthA(control) > 0);
        return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_CREATE_LIST) {
      list_.DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp), ModuleOf(this));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM && wp == IDC_PARTS_CREATE_LIST) {
      // The same height as Load sets. Windows can ask for it while the control is being created,
      // before SetupWindow runs, so the answer must not depend on list_.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 19;
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }
  void CmOk() override {
    const std::string name = FilesItemText(HWindow, IDC_PARTS_FILE_NAME, 257);
    const std::string title = FilesItemText(HWindow, IDC_PARTS_LIB_TITLE, 63);
    // When creation fails the dialog stays open with the typed text, so the user can change it and
    // try again.
    if (!CreatePartsLibraryFile(list_.Folder().c_str(), name.c_str(), title.c_str(), nullptr)) return;
    list_.Refresh();
    RDialog::CmOk();
  }

 private:
  ComLibSelect list_;
  std::string start_;
};

// The name and title of a new library (the chooser's "新規作成(&S)..." button).
class GetNewLibName : public RDialog {
 public:
  // The two strings belong to the caller and must outlive Execute. They are written on an accepted
  // OK and stay as they were after a cancel.
  GetNewLibName(TWindow* parent, std::string* name, std::string* title)
      : RDialog(parent, IDD_PARTS_NEW_NAME), name_(name), title_(title) {}
  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SendDlgItemMessageA(HWindow, IDC_PARTS_NEW_FILE_NAME, EM_LIMITTEXT, 255, 0);
    ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIB_TITLE, EM_LIMITTEXT, 63, 0);
    EnableItem(IDOK, false);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_PARTS_NEW_FILE_NAME) {
      if (code == EN_CHANGE) EnableItem(IDOK, ::GetWindowTextLengthA(control) > 0);
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }
  void CmOk() override {
    std::string name = FilesItemText(HWindow, IDC_PARTS_NEW_FILE_NAME, 255);
    // Trimmed before the check, so the name that is tested is the one handed back.
    TrimTrailingSpaces(name);
    // A refused name shows a message and keeps the dialog open with the caller's strings
    // untouched.
    if (!IsValidFileName(name.c_str(), true)) {
      ShowMessageId(IDS_PARTS_BAD_NAME);
      return;
    }
    *name_ = name;
    *title_ = FilesItemText(HWindow, IDC_PARTS_LIB_TITLE, 63);
    RDialog::CmOk();
  }

 private:
  std::string* name_;
  std::string* title_;
};

// ---- the parts-file chooser ----

// What the chooser's pages share: the caller's choice while the sheet runs.
struct PartsFileRequest {
  // Each page applies this in its own terms: the folder page hands it to its list, the album page
  // accepts icon 1 and the history page lists type 0.
  bool ownOnly = false;
  // Must not be null: the pages test its first byte and write up to MAX_PATH bytes into it.
  char* path = nullptr;  // 260 bytes
  // Used by the folder page alone; the album and history pages don't look at it.
  int filter = 0;
};

// Window size of the sheet, stored when it closes. If width or height is zero, SetupWindow keeps
// the size the sheet opened with.
constexpr SettingsField<uint16_t> PartsFileSheetWidth{ProgramSettings, 717};
constexpr SettingsField<uint16_t> PartsFileSheetHeight{ProgramSettings, 719};
// These are positions in the sheet's pages_ array and also the values compared with ShownPage, so
// both uses must keep the same numbering.
constexpr int kFolderPage = 0, kAlbumPage = 1, kHistoryPage = 2;

// The tab shown at the last OK, for the rest of the run.
uint32_t gPartsFileTab = kFolderPage;
// The history page shows file names only until its box asks for paths (for the run).
bool gHistoryNamesOnly = true;

// Overwrites the one buffer that all pages share, so the latest choice replaces an earlier one
// from any page. A longer path is cut to 259 bytes.
void SetRequestPath(PartsFileRequest& request, const std::string& path) {
  std::snprintf(request.path, MAX_PATH, "%s", path.c_str());
}

// A page of the chooser knows the sheet it is on and whether it is the page shown.
class PartsFilePage : public prefs_page {
 public:
  PartsFilePage(base_prefs_sheet* sheet, TResId resId, PartsFileRequest& request, int index)
      : prefs_page(sheet, resId), sheet_(sheet), request_(request), index_(index) {}
  // Nothing to store here: a choice goes into request_ from CanClose or when a selection changes.
  void StoreSettings() override {}
  // dx and dy are the change in size, not the new size, so each call adds to the earlier ones.
  virtual void OnSheetResized(int dx, int dy) = 0;
  void MovePageControl(int id, int dx, int dy, int dWidth, int dHeight) {
    DialogSizing::MoveControl(HWindow, id, dx, dy, dWidth, dHeight);
  }

 protected:
  // CanClose tests this so that a selection left on a hidden page can't replace the choice of the
  // page in view.
  bool Shown() const { return sheet_->ShownPage() == index_; }
  base_prefs_sheet* sheet_;
  PartsFileRequest& request_;
  int index_;
};

// The libraries and folders of one folder.
class PFfolder_page : public PartsFilePage {
 public:
  // The list copies ownOnly and filter here, so both must be set in the request before the sheet
  // is built.
  PFfolder_page(base_prefs_sheet* sheet, PartsFileRequest& request)
      : PartsFilePage(sheet, IDD_PARTS_FOLDER_PAGE, request, kFolderPage),
        list_(IDC_PARTS_FOLDER_LIST, request.ownOnly, request.filter) {
    new BmpButton(IDB_PARTS_UP, this, IDC_PARTS_UP);
  }

  // Also called again by OnPageShown to move the list to another folder, so it must bear being
  // repeated.
  void LoadSettings() override {
    list_.Attach(HWindow);
    list_.Load(request_.path);
    if (!request_.ownOnly) {
      // Creating is offered only when own libraries are asked for. The button is disabled as well
      // as hidden, since a hidden button can still answer its access key.
      HWND create = ::GetDlgItem(HWindow, IDC_PARTS_NEW_LIBRARY);
      ::ShowWindow(create, SW_HIDE);
      ::EnableWindow(create, FALSE);
    }
    // Runs after Load, so without a path the list first opens in the parts folder. The remembered
    // library then becomes the current choice, and OnPageShown moves the list to its folder if
    // that differs.
    if (!request_.path[0]) ReadIniString("Lib", "lib", request_.path, MAX_PATH);
    ShowInfo();
  }

  // Shown again: the list follows a library chosen on another page.
  void OnPageShown() override {
    if (!request_.path[0]) return;
    std::string folder = sjis::FolderOf(request_.path);
    // Folder() ends with a backslash, so without this equal folders would compare as different.
    if (!EndsWithSeparator(folder)) folder += '\\';
    // Case is ignored, as in Windows paths. When the folder is the same, the list keeps its rows
    // and selection.
    if (::lstrcmpiA(folder.c_str(), list_.Folder().c_str()) != 0) LoadSettings();
  }

  // OK on this page: refused while a folder is selected; a selected library is the choice.
  bool CanClose() override {
    if (!Shown()) return true;
    const ComLibSelect::Entry* e = list_.SelectedEntry();
    if (e && e->kind == 1) return false;
    std::string chosen;
    // With nothing selected the request keeps the path it had, and OK returns that one.
    if (list_.GetSelectedPath(&chosen)) SetRequestPath(request_, chosen);
    return true;
  }

  // The list grows both ways, the controls below it move down, the path and info texts widen, and
  // the up button keeps its distance from the right edge.
  void OnSheetResized(int dx, int dy) override {
    MovePageControl(IDC_PARTS_CHOOSE_FOLDER, 0, dy, 0, 0);
    MovePageControl(IDC_PARTS_NEW_LIBRARY, 0, dy, 0, 0);
    MovePageControl(IDC_PARTS_FOLDER_LIST, 0, 0, dx, dy);
    MovePageControl(IDC_PARTS_LIB_INFO, 0, dy, dx, 0);
    MovePageControl(IDC_PARTS_PATH_TEXT, 0, 0, dx, 0);
    MovePageControl(IDC_PARTS_UP, dx, 0, 0, 0);
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PARTS_FOLDER_LIST:
        if (code == LBN_SELCHANGE) ShowInfo();
        if (code == LBN_DBLCLK) {
          // Closing with IDOK leads to CanClose, which takes the selected path. A folder was
          // entered instead, so its new list has no selection and the info line must be renewed.
          if (list_.OpenSelection()) sheet_->CloseWindow(IDOK);
          else ShowInfo();
        }
        return 0;
      case IDC_PARTS_UP:
        if (code == BN_CLICKED) {
          list_.GoUp();
          // Rebuilding the list by program sends no LBN_SELCHANGE, so the info line has to be
          // updated by hand.
          ShowInfo();
        }
        return 0;
      case IDC_PARTS_CHOOSE_FOLDER:
        if (code == BN_CLICKED) {
          list_.ChooseFolder();
          ShowInfo();
        }
        return 0;
      case IDC_PARTS_NEW_LIBRARY:
        if (code == BN_CLICKED) NewLibrary();
        return 0;
    }
    return prefs_page::EvCommand(id, control, code);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_FOLDER_LIST) {
      list_.DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp), ModuleOf(this));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM && wp == IDC_PARTS_FOLDER_LIST) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 19;
      return TRUE;
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

 private:
  // The number of parts and the title of the selected library.
  void ShowInfo() {
    char text[120] = "";
    const ComLibSelect::Entry* e = list_.SelectedEntry();
    std::string path;
    // Folders and an empty selection are turned away before any library is opened.
    if (e && e->kind >= 2 && list_.GetSelectedPath(&path)) {
      char title[80] = "";
      int count = 0;
      // The count comes before the title: 12 parts in a library titled Bolts give "12 Bolts".
      if (GetLibraryInfo(e->kind, path.c_str(), title, &count)) std::snprintf(text, sizeof text, "%d %s", count, title);
    }
    ::SetDlgItemTextA(HWindow, IDC_PARTS_LIB_INFO, text);
  }

  // A new library in the listed folder; the sheet stays open with the file in the list.
  void NewLibrary() {
    std::string name, title;
    GetNewLibName ask(this, &name, &title);
    if (ask.Execute() != IDOK) return;
    if (CreatePartsLibraryFile(list_.Folder().c_str(), name.c_str(), title.c_str(), nullptr)) {
      // Rescans so that the new file appears in its sorted place. It is not selected; the user
      // still has to pick it.
      list_.Refresh();
      ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST), nullptr, TRUE);
    }
  }

  ComLibSelect list_;
};

// The parts libraries registered in the album program, as a tree grouped like the albums.
class PFphx_page : public PartsFilePage {
 public:
  PFphx_page(base_prefs_sheet* sheet, PartsFileRequest& request)
      : PartsFilePage(sheet, IDD_ALBUM_PARTS_PAGE, request, kAlbumPage) {}

  // The tree is built when the page is first shown.
  void LoadSettings() override {}

  void OnPageShown() override {
    HWND tree = ::GetDlgItem(HWindow, IDC_ALBUM_TREE);
    // Null until the page is first shown. The table is then kept for the life of the sheet, so
    // returning to the tab doesn't read the albums again.
    if (!albums_) {
      BeginWaitCursor();
      albums_ = std::make_unique<PhxRecTable>(0);
      EndWaitCursor();
      ::CheckDlgButton(HWindow, IDC_ALBUM_SHOW_PATHS, AlbumShowPaths() ? BST_CHECKED : BST_UNCHECKED);
      const bool any = albums_->AlbumCount() > 0;
      if (any) FillAlbumTree(tree, *albums_, "部品");
      ::EnableWindow(tree, any);
      ::EnableWindow(::GetDlgItem(HWindow, IDC_ALBUM_SHOW_PATHS), any);
    }
    // Done at each showing, because the path may have been changed on another page in between.
    if (albums_->AlbumCount() > 0) EnsureAlbumPathVisible(tree, *albums_, request_.path);
  }

  bool CanClose() override {
    std::string chosen;
    // A selected item without a usable path leaves the request unchanged, and the sheet still
    // closes.
    if (Shown() && AlbumPath(&chosen)) SetRequestPath(request_, chosen);
    return true;
  }

  void OnSheetResized(int dx, int dy) override { MovePageControl(IDC_ALBUM_TREE, 0, 0, dx, dy); }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_ALBUM_SHOW_PATHS && code == BN_CLICKED) {
      AlbumShowPaths() = ::IsDlgButtonChecked(HWindow, IDC_ALBUM_SHOW_PATHS) == BST_CHECKED;
      // A repaint is enough, since the tree asks for its display data through TVN_GETDISPINFO.
      if (albums_ && albums_->AlbumCount() > 0) ::InvalidateRect(::GetDlgItem(HWindow, IDC_ALBUM_TREE), nullptr, TRUE);
      return 0;
    }
    return prefs_page::EvCommand(id, control, code);
  }

  LRESULT EvNotify(UINT id, NMHDR& info) override {
    if (id == IDC_ALBUM_TREE && albums_) {
      switch (info.code) {
        case TVN_GETDISPINFOA:
          AlbumTreeDisplayInfo(*albums_, reinterpret_cast<NMTVDISPINFOA&>(info));
          return 0;
        case TVN_SELCHANGEDA: {
          std::string chosen;
          // Stored at once rather than at OK, so the folder page can follow when the user changes
          // tabs.
          if (AlbumPath(&chosen)) SetRequestPath(request_, chosen);
          return 0;
        }
        case NM_DBLCLK:
          // The null argument only tests whether the item has a usable path. Double-clicking one
          // that has none does not close the sheet.
          if (AlbumPath(nullptr)) sheet_->CloseWindow(IDOK);
          return 0;
      }
    }
    return prefs_page::EvNotify(id, info);
  }

 private:
  bool AlbumPath(std::string* out) {
    HWND tree = ::GetDlgItem(HWindow, IDC_ALBUM_TREE);
    HTREEITEM item = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    PhxAlbumRec* album = item && albums_ ? albums_->FindAlbumByItem(item) : nullptr;
    if (!album || album->path.empty()) return false;
    // Icon 1 is the image index that the other lists use for own libraries.
    if (request_.ownOnly && album->icon != 1) return false;
    if (out) *out = album->path;
    return true;
  }

  std::unique_ptr<PhxRecTable> albums_;
};

// The libraries used last (the chooser's history).
class PFhistory_page : public PartsFilePage {
 public:
  static constexpr int kRowHeight = 19;
  static constexpr int kRowPitch = 20;
  PFhistory_page(base_prefs_sheet* sheet, PartsFileRequest& request)
      : PartsFilePage(sheet, IDD_PARTS_HISTORY_PAGE, request, kHistoryPage) {}

  void LoadSettings() override {
    ::CheckDlgButton(HWindow, IDC_PARTS_HISTORY_PATHS, gHistoryNamesOnly ? BST_UNCHECKED : BST_CHECKED);
    HWND list = ::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST);
    ::SendMessageA(list, LB_SETITEMHEIGHT, 0, kRowHeight);
    // Filled before the sizing below, which needs the number of rows.
    const int rows = Fill();
    ::EnableWindow(list, rows > 0);
    ::EnableWindow(::GetDlgItem(HWindow, IDC_PARTS_HISTORY_PATHS), rows > 0);
    // A row's pitch for every row, within what the screen holds under a caption and frame.
    const int room = ::GetSystemMetrics(SM_CYSCREEN) - ::GetSystemMetrics(SM_CYCAPTION) -
                     2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    int height = rows * kRowPitch;
    // Rounded down to whole rows: with 1027 pixels of room, 1027 / 20 is 51 rows, so the height
    // becomes 1020.
    if (height > room) height = room / kRowPitch * kRowPitch;
    RECT r{};
    ::GetWindowRect(list, &r);
    ::SetWindowPos(list, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool CanClose() override {
    if (Shown()) TakeSelection();
    return true;
  }

  // Only the width follows the sheet; the height was set from the number of rows in LoadSettings.
  void OnSheetResized(int dx, int) override { MovePageControl(IDC_PARTS_FOLDER_LIST, 0, 0, dx, 0); }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_PARTS_HISTORY_PATHS && code == BN_CLICKED) {
      gHistoryNamesOnly = ::IsDlgButtonChecked(HWindow, IDC_PARTS_HISTORY_PATHS) != BST_CHECKED;
      // The row texts are fixed when added, so switching between names and paths needs a refill.
      // That clears the selection, but a path already taken stays in the request.
      Fill();
      ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST), nullptr, TRUE);
      return 0;
    }
    if (id == IDC_PARTS_FOLDER_LIST) {
      if (code == LBN_SELCHANGE) TakeSelection();
      if (code == LBN_DBLCLK && TakeSelection()) sheet_->CloseWindow(IDOK);
      return 0;
    }
    return prefs_page::EvCommand(id, control, code);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_FOLDER_LIST) {
      DrawRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM && wp == IDC_PARTS_FOLDER_LIST) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = kRowHeight;
      return TRUE;
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

 private:
  const LibraryHistory* History() const { return PartsSelection().history; }

  // The used entries (own libraries only when asked) as rows: the path or the file name,
  // and for other kinds a blank and the title. The number of rows.
  int Fill() {
    HWND list = ::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const LibraryHistory* history = History();
    // Without a history the page has no rows, and LoadSettings disables its controls.
    if (!history) return 0;
    int rows = 0;
    for (int i = 0; i < LibraryHistory::kEntries; ++i) {
      const LibraryHistory::Entry& e = history->At(i);
      if (!e.used || (request_.ownOnly && e.type != 0)) continue;
      std::string text = e.path;
      if (gHistoryNamesOnly) {
        text = sjis::FileNameOf(e.path);
      }
      if (e.type != 0) text += std::string(" ") + e.title;
      // The row number comes from the list box, so the item data is attached to the right row even
      // if the box sorts. The data holds the type above bit 16 and the history index below it:
      // type 2, entry 5 gives 0x20005.
      const int at = (int)::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text.c_str());
      ::SendMessageA(list, LB_SETITEMDATA, at, (LPARAM)((e.type << 16) | i));
      ++rows;
    }
    return rows;
  }

  bool TakeSelection() {
    HWND list = ::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST);
    const int row = (int)::SendMessageA(list, LB_GETCURSEL, 0, 0);
    const LibraryHistory* history = History();
    if (row < 0 || !history) return false;
    // Unused and filtered entries are skipped in Fill, so a row number is not a history index; the
    // low 16 bits of the item data give that index.
    const int entry = (int)::SendMessageA(list, LB_GETITEMDATA, row, 0) & 0xFFFF;
    // Keeps a bad value from indexing the history; an LB_ERR answer, for one, is masked to 65535.
    if (entry >= LibraryHistory::kEntries) return false;
    SetRequestPath(request_, history->At(entry).path);
    return true;
  }

  void DrawRow(const DRAWITEMSTRUCT& d) {
    if ((int)d.itemID < 0) return;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(d.hDC, TRANSPARENT);
    const int type = (int)(d.itemData >> 16);
    // History types are numbered differently from the folder list's kinds: an own library is type
    // 0 here and kind 2 there, and both get image 1.
    const int image = type == 1 ? 3 : type == 2 ? 2 : 1;
    ImageList_Draw(AlbumKindIcons(ModuleOf(this)), image, d.hDC, d.rcItem.left, d.rcItem.top, ILD_TRANSPARENT);
    char text[300] = {};
    ::SendMessageA(d.hwndItem, LB_GETTEXT, d.itemID, (LPARAM)text);
    ::TextOutA(d.hDC, d.rcItem.left + 19, d.rcItem.top + 1, text, (int)std::strlen(text));
    if (d.itemState & ODS_FOCUS) ::DrawFocusRect(d.hDC, &d.rcItem);
  }
};

// The sheet: the folder page, the album program's libraries and the history, resizable; the
// choice is that of the page shown at OK.
class partfileselect : public base_prefs_sheet {
 public:
  partfileselect(TWindow* parent, PartsFileRequest& request)
      : base_prefs_sheet(parent, IDD_PARTS_FILE_SHEET, true) {
    // Each page goes to the position that its constructor passes as its index; Shown would fail if
    // the two differed. The pages keep a reference to the request, so it must outlive the sheet.
    pages_[kFolderPage] = folder_ = new PFfolder_page(this, request);
    pages_[kAlbumPage] = new PFphx_page(this, request);
    pages_[kHistoryPage] = new PFhistory_page(this, request);
    pageCount_ = 3;
    selectedPage_ = gPartsFileTab;
    // OnResized below moves the buttons itself.
    moveButtons_ = false;
  }
  ~partfileselect() override { gPartsFileTab = selectedPage_; }

  void SetupWindow() override {
    base_prefs_sheet::SetupWindow();
    const int w = PartsFileSheetWidth.Get(), h = PartsFileSheetHeight.Get();
    if (w && h) ::SetWindowPos(HWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The first page gets no tab change, so it is told here that it is shown. The album page
    // depends on this to build its tree when it is the opening tab.
    if (prefs_page* page = Page(ShownPage())) page->OnPageShown();
  }

  void CleanupWindow() override {
    RECT r;
    // Read before the base class cleans up, while the window still exists.
    if (::GetWindowRect(HWindow, &r)) {
      PartsFileSheetWidth.Set(uint16_t(r.right - r.left));
      PartsFileSheetHeight.Set(uint16_t(r.bottom - r.top));
    }
    base_prefs_sheet::CleanupWindow();
  }

  void OnTabChanged() override {
    base_prefs_sheet::OnTabChanged();
    if (prefs_page* page = Page(ShownPage())) page->OnPageShown();
  }

  void OnResized(int dx, int dy) override {
    for (int id : {IDOK, IDCANCEL, 9}) MoveControl(id, dx, 0, 0, 0);
    MoveControl(IDC_PREFS_TAB, 0, 0, dx, dy);
    MoveControl(IDC_PREFS_FRAME, 0, 0, dx, dy);
    for (int i = 0; i < pageCount_; ++i) {
      // The cast relies on the constructor putting nothing but PartsFilePage objects into pages_.
      auto* page = static_cast<PartsFilePage*>(pages_[i]);
      // A page that has no window yet has nothing to move and is passed over.
      if (!page || !page->GetHandle()) continue;
      page->OnSheetResized(dx, dy);
      RECT r{};
      ::GetWindowRect(page->GetHandle(), &r);
      ::SetWindowPos(page->GetHandle(), nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

 private:
  PFfolder_page* folder_;
};

// Finds the TWindow for a plain window handle. When the handle has none, a temporary one is made
// and owned by alias, so this object must live until the dialog has closed. A null handle leaves
// window null.
struct Parent {
  explicit Parent(HWND h) {
    if (!h) return;
    window = TWindow::GetWindowPtr(h);
    if (!window) alias.reset(window = new TWindow(h));
  }
  TWindow* window = nullptr;
  std::unique_ptr<TWindow> alias;
};

}  // namespace

void ShowCreateLibraryDialog() {
  // The folder of the library remembered in the settings is where the list starts; if this is
  // empty, Load takes the parts folder.
  char start[256] = {};
  ReadIniString("Lib", "lib", start, sizeof start);
  TApplication* app = TApplication::Current();
  CreateLibrary dialog(app ? app->GetMainWindow() : nullptr, start);
  dialog.Execute();
}

bool ChoosePartsFile(HWND parent, int ownOnly, char* path, int filter) {
  Parent p(parent);
  // Without a parent handle the sheet belongs to the main window, if the application has one.
  if (!p.window) {
    TApplication* app = TApplication::Current();
    p.window = app ? app->GetMainWindow() : nullptr;
  }
  // The pages write their choice into a copy: a cancelled sheet leaves the caller's path.
  char chosen[MAX_PATH] = {};
  std::snprintf(chosen, sizeof chosen, "%s", path ? path : "");
  PartsFileRequest request;
  request.ownOnly = ownOnly != 0;
  request.path = chosen;
  request.filter = filter;
  bool ok = false;
  {
    // The inner block destroys the sheet before the result is copied out, so its destructor has
    // already stored the tab.
    partfileselect sheet(p.window, request);
    ok = sheet.Execute() == IDOK;
  }
  // The caller's buffer must hold MAX_PATH bytes. A null path is allowed: the sheet runs, and only
  // the answer is returned.
  if (ok && path) std::snprintf(path, MAX_PATH, "%s", chosen);
  return ok;
}
