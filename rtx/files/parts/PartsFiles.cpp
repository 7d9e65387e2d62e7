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
#include "rtx/core/base/Messages.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/controls/FolderChooser.h"
#include "rtx/controls/RButton.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

std::string FilesItemText(HWND dialog, int id, int size) {
  std::vector<char> text(size + 1);
  ::GetDlgItemTextA(dialog, id, text.data(), size + 1);
  return text.data();
}

// The position of the last backslash of s[0, end) (-1 without one).
int LastSeparator(const std::string& s, size_t end) {
  const size_t last = sjis::LastIndexOf(s.substr(0, end).c_str(), '\\');
  return last == sjis::kNone ? -1 : (int)last;
}

bool EndsWithSeparator(const std::string& s) { return sjis::EndsWith(s.c_str(), '\\'); }

int OrderClass(uint8_t kind) { return kind == 2 ? 1 : (kind == 1 ? 3 : 2); }

HINSTANCE ModuleOf(TWindow* w) {
  return w && w->GetModule() ? w->GetModule()->GetHandle() : GetModuleHandleA(nullptr);
}

}  // namespace

// ---- the folder list ----

void LibFolderList::Load(const char* path) {
  std::string file;
  if (path && path[0]) {
    SplitDirAndName(path, &folder_, &file);
    if (!EndsWithSeparator(folder_)) folder_ += '\\';
    if (file == "QUORBEL.LIB") Navigate("..");
  } else {
    folder_ = PartsFolderPath();
  }
  Refresh();
  if (!file.empty())
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].kind >= 2 && entries_[i].name == file) {
        ::SendDlgItemMessageA(dialog_, listId_, LB_SETCURSEL, i, 0);
        break;
      }
  ::SendDlgItemMessageA(dialog_, listId_, LB_SETITEMHEIGHT, 0, 19);
}

void LibFolderList::Scan() {
  entries_.clear();
  hasParent_ = false;
  bool retried = false;
  for (;;) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle h(FindFirstFileA((folder_ + "*.*").c_str(), &found));
    if (h.Get() == INVALID_HANDLE_VALUE) {
      // A network folder goes back to where the user came from, once; a local one to its
      // drive's root, once.
      if (retried) return;
      retried = true;
      if (folder_.compare(0, 2, "\\\\") == 0) {
        if (previous_.empty()) return;
        folder_ = previous_;
      } else {
        if (folder_.size() <= 3) return;
        folder_ = folder_.substr(0, 3);
      }
      continue;
    }
    do {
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
      const bool listed = (filter_ == 1 && type == 2) || (filter_ == 2 && type == 7) ||
                          (filter_ == 0 && type == 2) || (filter_ == 0 && !ownOnly_ && type != 0);
      if (listed) entries_.push_back({(uint8_t)type, n, {}});
    } while (FindNextFileA(h.Get(), &found));
    break;
  }
  for (Entry& e : entries_) {
    if (e.kind == 1) continue;
    char title[128] = {};
    if (GetLibraryTitle(e.kind, (folder_ + e.name).c_str(), title)) e.title = title;
  }
}

void LibFolderList::Refresh() {
  HWND list = ::GetDlgItem(dialog_, listId_);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  Scan();
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (OrderClass(a.kind) != OrderClass(b.kind)) return OrderClass(a.kind) < OrderClass(b.kind);
    return stringcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (size_t i = 0; i < entries_.size(); ++i) ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "");
  ::SetDlgItemTextA(dialog_, IDC_PARTS_PATH_TEXT, folder_.c_str());
  ::EnableWindow(::GetDlgItem(dialog_, IDC_PARTS_UP), hasParent_);
}

bool LibFolderList::Navigate(const char* name) {
  if (std::strcmp(name, "..") == 0) {
    const int cut = LastSeparator(folder_, folder_.size() - (EndsWithSeparator(folder_) ? 1 : 0));
    if (cut >= 2) folder_ = folder_.substr(0, (size_t)cut + 1);
    if (folder_.size() < 3) folder_ = folder_.substr(0, 3);
    return true;
  }
  std::string next = folder_ + name;
  if (next.size() > 258) next.resize(258);
  folder_ = next + "\\";
  return false;
}

void LibFolderList::EnterFolder(const char* name) {
  Navigate(name);
  Refresh();
  ::InvalidateRect(::GetDlgItem(dialog_, listId_), nullptr, TRUE);
}

int LibFolderList::Selected() const {
  const int i = (int)::SendDlgItemMessageA(dialog_, listId_, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < (int)entries_.size() ? i : -1;
}

bool LibFolderList::OpenSelection() {
  const int i = Selected();
  if (i < 0) return false;
  if (entries_[i].kind != 1) return true;
  const std::string name = entries_[i].name;
  EnterFolder(name.c_str());
  return false;
}

void LibFolderList::GoUp() {
  previous_ = folder_;
  EnterFolder("..");
}

void LibFolderList::ChooseFolder() {
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s", folder_.c_str());
  const size_t n = std::strlen(path);
  if (n > 3 && EndsWithSeparator(path)) path[n - 1] = 0;
  if (BrowseForFolder(dialog_, path, nullptr) != 1) return;
  folder_ = path;
  if (!EndsWithSeparator(folder_)) folder_ += '\\';
  Refresh();
  ::InvalidateRect(::GetDlgItem(dialog_, listId_), nullptr, TRUE);
}

bool LibFolderList::GetSelectedPath(std::string* path) const {
  const int i = Selected();
  if (i < 0 || entries_[i].kind < 2) return false;
  *path = rtx::JoinPath(folder_.c_str(), entries_[i].name.c_str());
  return true;
}

void LibFolderList::DrawItem(const DRAWITEMSTRUCT& d, HINSTANCE module) const {
  if ((int)d.itemID < 0 || d.itemID >= entries_.size()) return;
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::SetBkMode(d.hDC, TRANSPARENT);
  const Entry& e = entries_[d.itemID];
  const int image = e.kind == 1 ? 0 : e.kind == 2 ? 1 : e.kind == 3 ? 2 : 3;
  ImageList_Draw(AlbumKindIcons(module), image, d.hDC, d.rcItem.left, d.rcItem.top, ILD_TRANSPARENT);
  std::string text = e.name;
  if (e.kind >= 2 && !e.title.empty()) text += " " + e.title;
  if (text.size() > 100) text.resize(100);
  ::TextOutA(d.hDC, d.rcItem.left + 19, d.rcItem.top + 1, text.c_str(), (int)text.size());
  if (d.itemState & ODS_FOCUS) ::DrawFocusRect(d.hDC, &d.rcItem);
}

// ---- creating a library ----

namespace {

class CreateLibrary : public RDialog {
 public:
  CreateLibrary(TWindow* parent, const char* start)
      : RDialog(parent, IDD_PARTS_CREATE), list_(IDC_PARTS_CREATE_LIST, false, 1), start_(start) {
    new BmpButton(IDB_PARTS_UP, this, IDC_PARTS_UP);
  }
  void SetupWindow() override {
    RDialog::SetupWindow();
    list_.Attach(HWindow);
    list_.Load(start_.c_str());
    ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIB_TITLE, EM_LIMITTEXT, 63, 0);
    EnableItem(IDOK, false);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PARTS_CREATE_LIST:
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
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 19;
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }
  void CmOk() override {
    const std::string name = FilesItemText(HWindow, IDC_PARTS_FILE_NAME, 257);
    const std::string title = FilesItemText(HWindow, IDC_PARTS_LIB_TITLE, 63);
    if (!CreatePartsLibraryFile(list_.Folder().c_str(), name.c_str(), title.c_str(), nullptr)) return;
    list_.Refresh();
    RDialog::CmOk();
  }

 private:
  LibFolderList list_;
  std::string start_;
};

// The name and title of a new library (the chooser's "新規作成(&S)..." button).
class GetNewLibName : public RDialog {
 public:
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
    TrimTrailingSpaces(name);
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

// The parts-file chooser: folder page, the album program's libraries, the history.
class PartsFileSheet : public RDialog {
 public:
  PartsFileSheet(TWindow* parent, bool ownOnly, char* path, int filter)
      : RDialog(parent, IDD_PARTS_FILE_SHEET), list_(IDC_PARTS_FOLDER_LIST, ownOnly, filter),
        ownOnly_(ownOnly), path_(path), albums_(0) {
    new BmpButton(IDB_PARTS_UP, this, IDC_PARTS_UP);
  }
  ~PartsFileSheet() override { delete ownHistory_; }

  void SetupWindow() override {
    RDialog::SetupWindow();
    HWND tabs = ::GetDlgItem(HWindow, kTabs);
    const char* names[] = {"ﾌｫﾙﾀﾞ", "登録部品", "履歴"};
    for (int i = 0; i < 3; ++i) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(names[i]);
      ::SendMessageA(tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
    }
    list_.Attach(HWindow);
    list_.Load(path_);
    HWND tree = ::GetDlgItem(HWindow, kTree);
    FillAlbumTree(tree, albums_, "登録部品");
    history_ = PartsSelection().history;
    if (!history_) history_ = ownHistory_ = new LibraryHistory;
    HWND hist = ::GetDlgItem(HWindow, IDC_PARTS_HISTORY_LIST);
    ::SendMessageA(hist, LB_SETITEMHEIGHT, 0, 19);
    for (int i = 0; i < history_->Count(); ++i) {
      const LibraryHistory::Entry& e = history_->At(i);
      if (ownOnly_ && e.type != 0) continue;
      std::string text = e.path;
      if (e.title[0]) text += std::string(" ") + e.title;
      const int at = (int)::SendMessageA(hist, LB_ADDSTRING, 0, (LPARAM)text.c_str());
      ::SendMessageA(hist, LB_SETITEMDATA, at, (LPARAM)((e.type << 16) | i));
    }
    ShowPage(0);
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PARTS_FOLDER_LIST:
        if (code == LBN_DBLCLK && list_.OpenSelection()) CmOk();
        return 0;
      case IDC_PARTS_HISTORY_LIST:
        if (code == LBN_DBLCLK) CmOk();
        return 0;
      case IDC_PARTS_UP: if (code == BN_CLICKED) list_.GoUp(); return 0;
      case IDC_PARTS_CHOOSE_FOLDER: if (code == BN_CLICKED) list_.ChooseFolder(); return 0;
      case IDC_PARTS_NEW_LIBRARY: if (code == BN_CLICKED) NewLibrary(); return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  LRESULT EvNotify(UINT id, NMHDR& info) override {
    if (id == kTabs && info.code == TCN_SELCHANGE) {
      ShowPage((int)::SendDlgItemMessageA(HWindow, kTabs, TCM_GETCURSEL, 0, 0));
      return 0;
    }
    if (id == kTree && info.code == TVN_GETDISPINFOA) {
      AlbumTreeDisplayInfo(albums_, reinterpret_cast<NMTVDISPINFOA&>(info));
      return 0;
    }
    if (id == kTree && info.code == NM_DBLCLK) {
      if (AlbumPath(nullptr)) CmOk();
      return 0;
    }
    return RDialog::EvNotify(id, info);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_FOLDER_LIST) {
      list_.DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp), ModuleOf(this));
      return TRUE;
    }
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_HISTORY_LIST) {
      DrawHistoryItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM && (wp == IDC_PARTS_FOLDER_LIST || wp == IDC_PARTS_HISTORY_LIST)) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 19;
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }

  void CmOk() override {
    std::string chosen;
    if (page_ == 0 && !list_.GetSelectedPath(&chosen)) {
      list_.OpenSelection();
      return;
    }
    if (page_ == 1 && !AlbumPath(&chosen)) return;
    if (page_ == 2) {
      const int i = (int)::SendDlgItemMessageA(HWindow, IDC_PARTS_HISTORY_LIST, LB_GETCURSEL, 0, 0);
      if (i < 0) return;
      const int n = (int)::SendDlgItemMessageA(HWindow, IDC_PARTS_HISTORY_LIST, LB_GETITEMDATA, i, 0) & 0xFFFF;
      chosen = history_->At(n).path;
    }
    std::snprintf(path_, MAX_PATH, "%s", chosen.c_str());
    RDialog::CmOk();
  }

 private:
  static constexpr int kTabs = 6041, kTree = 5940;

  void ShowPage(int page) {
    page_ = page;
    for (int id : {IDC_PARTS_PATH_TEXT, IDC_PARTS_UP, IDC_PARTS_FOLDER_LIST, IDC_PARTS_CHOOSE_FOLDER, IDC_PARTS_NEW_LIBRARY})
      ::ShowWindow(::GetDlgItem(HWindow, id), page == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(HWindow, kTree), page == 1 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(HWindow, IDC_PARTS_HISTORY_LIST), page == 2 ? SW_SHOW : SW_HIDE);
    ::SendDlgItemMessageA(HWindow, kTabs, TCM_SETCURSEL, page, 0);
  }

  bool AlbumPath(std::string* out) {
    HWND tree = ::GetDlgItem(HWindow, kTree);
    HTREEITEM item = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    PhxAlbumRec* album = item ? albums_.FindAlbumByItem(item) : nullptr;
    if (!album || album->path.empty()) return false;
    if (ownOnly_ && album->icon != 1) return false;
    if (out) *out = album->path;
    return true;
  }

  void DrawHistoryItem(const DRAWITEMSTRUCT& d) {
    if ((int)d.itemID < 0) return;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(d.hDC, TRANSPARENT);
    const int type = (int)(d.itemData >> 16);
    const int image = type == 1 ? 3 : type == 2 ? 2 : 1;
    ImageList_Draw(AlbumKindIcons(ModuleOf(this)), image, d.hDC, d.rcItem.left, d.rcItem.top, ILD_TRANSPARENT);
    char text[300] = {};
    ::SendMessageA(d.hwndItem, LB_GETTEXT, d.itemID, (LPARAM)text);
    ::TextOutA(d.hDC, d.rcItem.left + 19, d.rcItem.top + 1, text, (int)std::strlen(text));
    if (d.itemState & ODS_FOCUS) ::DrawFocusRect(d.hDC, &d.rcItem);
  }

  // A new library in the listed folder; the sheet stays open with the file in the list.
  void NewLibrary() {
    std::string name, title;
    GetNewLibName ask(this, &name, &title);
    if (ask.Execute() != IDOK) return;
    if (CreatePartsLibraryFile(list_.Folder().c_str(), name.c_str(), title.c_str(), nullptr)) {
      list_.Refresh();
      ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_FOLDER_LIST), nullptr, TRUE);
    }
  }

  LibFolderList list_;
  bool ownOnly_;
  char* path_;
  PhxRecTable albums_;
  LibraryHistory* history_ = nullptr;
  LibraryHistory* ownHistory_ = nullptr;
  int page_ = 0;
};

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
  char start[256] = {};
  ReadIniString("Lib", "lib", start, sizeof start);
  TApplication* app = TApplication::Current();
  CreateLibrary dialog(app ? app->GetMainWindow() : nullptr, start);
  dialog.Execute();
}

bool ChoosePartsFile(HWND parent, int ownOnly, char* path, int filter) {
  Parent p(parent);
  if (!p.window) {
    TApplication* app = TApplication::Current();
    p.window = app ? app->GetMainWindow() : nullptr;
  }
  PartsFileSheet sheet(p.window, ownOnly != 0, path, filter);
  return sheet.Execute() == IDOK;
}
