// Copying parts between two own libraries side by side.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TApplication.h"
#include "rtx/core/base/Messages.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

// The selected parts of one side, one at a time: the scroll bar steps through them.
class ConfirmView : public RDialog {
 public:
  // The library is borrowed and must outlive the view. The parts are positions in its name list,
  // as the list box rows are.
  ConfirmView(TWindow* parent, LibraryAccess* library, std::vector<int> parts)
      : RDialog(parent, IDD_PARTS_CONFIRM), library_(library), parts_(std::move(parts)) {}

  void SetupWindow() override {
    RDialog::SetupWindow();
    HWND bar = ::GetDlgItem(HWindow, IDC_CONFIRM_SCROLL);
    // With no part or one part there is nothing to step through. Otherwise the range ends at the
    // last index, so a thumb position can be passed to Show as it is.
    if (parts_.size() < 2) {
      ::EnableWindow(bar, FALSE);
    } else {
      ::SetScrollRange(bar, SB_CTL, 0, int(parts_.size()) - 1, FALSE);
      ::SetScrollPos(bar, SB_CTL, 0, TRUE);
    }
    Show(0);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
      switch (LOWORD(wp)) {
        // Line and page steps both move by one part; Show holds the result to the ends, so no
        // check is needed here.
        case SB_LINEUP: case SB_PAGEUP: Show(shown_ - 1); break;
        case SB_LINEDOWN: case SB_PAGEDOWN: Show(shown_ + 1); break;
        case SB_THUMBPOSITION: case SB_THUMBTRACK: Show(int(HIWORD(wp))); break;
      }
      return TRUE;
    }
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(HWindow, &ps);
      PaintPart(dc);
      ::EndPaint(HWindow, &ps);
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }

 private:
  static constexpr int kCell = 192;

  // Part n (held to the ends) by name and picture.
  void Show(int n) {
    // Holding n to the ends would give -1 for an empty list, so that case leaves first.
    if (parts_.empty()) return;
    if (n < 0) n = 0;
    if (n >= int(parts_.size())) n = int(parts_.size()) - 1;
    // The index is stored before the area is invalidated, because PaintPart reads it when the
    // paint message arrives.
    shown_ = n;
    ::SetScrollPos(::GetDlgItem(HWindow, IDC_CONFIRM_SCROLL), SB_CTL, n, TRUE);
    const char* name = library_->PartsName(parts_[n]);
    ::SetDlgItemTextA(HWindow, IDC_CONFIRM_NAME, name ? name : "");
    RECT client{};
    ::GetClientRect(HWindow, &client);
    // The strip from 8 to 208 covers the 192-dot picture drawn at height 8, over the full width
    // because the picture is centred.
    RECT area{0, 8, client.right, 8 + 200};
    ::InvalidateRect(HWindow, &area, TRUE);
  }

  void PaintPart(HDC dc) {
    // LoadSmall fills the library's own picture and palette, which are drawn and then released
    // with free_smallview, so no picture is held between paints.
    if (parts_.empty() || !library_->LoadSmall(parts_[shown_])) return;
    RECT client{};
    ::GetClientRect(HWindow, &client);
    // In a client area 400 wide the left edge is (400 - 192) / 2 - 3 = 101.
    DrawLibraryIcon(dc, &library_->picture, kCell, (client.right - kCell) / 2 - 3, 8, library_->palette);
    library_->free_smallview();
  }

  LibraryAccess* library_;
  std::vector<int> parts_;
  int shown_ = 0;
};

// Two sides each hold a library and its list box, and a selection is kept on one side at a time.
// That side is active_: delete and confirm work on it, and copy goes from it to the other. Most
// handlers end by refreshing the buttons and captions from this state.
class LibCopys : public RDialog {
 public:
  explicit LibCopys(TWindow* parent) : RDialog(parent, IDD_PARTS_COPY) {}
  ~LibCopys() override {
    // The shared chooser state points at a member of this dialog, so the pointer is cleared before
    // that member is destroyed.
    PartsSelection().history = nullptr;
  }

  void SetupWindow() override {
    RDialog::SetupWindow();
    PartsSelection().history = &history_;
    EnableItem(IDC_COPY_ALL, false);
    EnableSelectionButtons(false);
    // The left side tries the stored start path; if it cannot be opened the side stays empty
    // without a message.
    if (OpenSide(0, LibraryCopyStartPath().c_str())) EnableItem(IDC_COPY_ALL, true);
    EnableItem(IDC_COPY_COPY, false);
    ::SetDlgItemTextA(HWindow, IDC_COPY_COPY, "ｺﾋﾟｰ >>(&C)");
    UpdateSelectAll();
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_COPY_BROWSE1: if (code == BN_CLICKED) BrowseSide(0); return 0;
      case IDC_COPY_BROWSE2: if (code == BN_CLICKED) BrowseSide(1); return 0;
      case IDC_COPY_LIST1: if (code == LBN_SELCHANGE) SideSelectionChanged(0); return 0;
      case IDC_COPY_LIST2: if (code == LBN_SELCHANGE) SideSelectionChanged(1); return 0;
      case IDC_COPY_ALL: if (code == BN_CLICKED) ToggleSelectAll(); return 0;
      case IDC_COPY_DELETE: if (code == BN_CLICKED) DeleteSelected(); return 0;
      case IDC_COPY_CONFIRM: if (code == BN_CLICKED) ConfirmSelected(); return 0;
      case IDC_COPY_COPY: if (code == BN_CLICKED) CopySelected(); return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

 private:
  static int ListId(int side) { return side == 0 ? IDC_COPY_LIST1 : IDC_COPY_LIST2; }
  HWND List(int side) const { return ::GetDlgItem(HWindow, ListId(side)); }
  std::vector<int> Selected(int side) const {
    // The message gives a negative value on error, which becomes an empty vector.
    const int n = (int)::SendMessageA(List(side), LB_GETSELCOUNT, 0, 0);
    std::vector<int> items(n > 0 ? n : 0);
    if (n > 0) ::SendMessageA(List(side), LB_GETSELITEMS, n, (LPARAM)items.data());
    return items;
  }

  bool OpenSide(int side, const char* path) {
    ::SendMessageA(List(side), LB_RESETCONTENT, 0, 0);
    // The side's old library is closed first, so after a failed open the side is empty rather than
    // back on its former library.
    libs_[side].reset();
    LibraryAccess* library = OpenPartsLibrary(path, 1);
    // Only kind 0 libraries that do not answer kRecordNone are taken. The pointer is not yet owned
    // by libs_, so a refused library is deleted here.
    if (!library || library->head.kind != 0 || library->isRecord() == kRecordNone) {
      delete library;
      return false;
    }
    libs_[side].reset(library);
    // Fill reads libs_[side], so it has to come after the library is stored.
    Fill(side);
    ::SetDlgItemTextA(HWindow, side == 0 ? IDC_COPY_TITLE1 : IDC_COPY_TITLE2, DisplayLibraryTitle(library).c_str());
    return true;
  }

  void Fill(int side) {
    ::SendMessageA(List(side), LB_RESETCONTENT, 0, 0);
    LibraryAccess* library = libs_[side].get();
    if (!library) return;
    // MakeNameList sets up the positions that PartsName takes, so list row i is part i. The other
    // methods pass row numbers straight to the library on that basis.
    const int n = library->MakeNameList();
    for (int i = 0; i < n; ++i) {
      // A part without a name still gets an empty row, which keeps later rows in step with their
      // parts.
      const char* name = library->PartsName(i);
      ::SendMessageA(List(side), LB_ADDSTRING, 0, (LPARAM)(name ? name : ""));
    }
  }

  void BrowseSide(int side) {
    char path[MAX_PATH] = {};
    const bool had = libs_[side] != nullptr;
    // The path is copied out before the reset below destroys the library that holds it.
    if (had) std::snprintf(path, sizeof path, "%s", libs_[side]->path);
    else std::snprintf(path, sizeof path, "%s", LibraryCopyStartPath().c_str());
    libs_[side].reset();
    if (!ChoosePartsFile(HWindow, 1, path, 0)) {
      // The side was closed before the chooser ran, so a cancelled choice reopens the former
      // library from the copied path.
      if (had && !OpenSide(side, path)) ShowMessageId(IDS_PARTS_CANNOT_OPEN);
    } else if (libs_[1 - side] && lstrcmpiA(path, libs_[1 - side]->path) == 0) {
      // The same file may not be open on both sides; the paths are compared without regard to
      // case.
      ShowMessageId(IDS_PARTS_SAME_OPEN);
      ::SendMessageA(List(side), LB_RESETCONTENT, 0, 0);
    } else if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES &&
               (GetFileAttributesA(path) & FILE_ATTRIBUTE_READONLY)) {
      ShowMessageId(IDS_PARTS_READ_ONLY);
      ::SendMessageA(List(side), LB_RESETCONTENT, 0, 0);
    } else if (!OpenSide(side, path)) {
      ShowMessageId(GetLastError_Libfile() == 65 ? IDS_PARTS_ACCESS_DENIED : IDS_PARTS_CANNOT_OPEN);
    }
    const int title = side == 0 ? IDC_COPY_TITLE1 : IDC_COPY_TITLE2;
    ::SetDlgItemTextA(HWindow, title, "");
    // The title is set again from what is now open, so every refusal above ends with an empty
    // title and list.
    if (libs_[side]) ::SetDlgItemTextA(HWindow, title, DisplayLibraryTitle(libs_[side].get()).c_str());
    else ::SendMessageA(List(side), LB_RESETCONTENT, 0, 0);
    ::InvalidateRect(List(side), nullptr, TRUE);
    // The refilled list has no selection, so this side can no longer be the active one.
    if (active_ == side) active_ = -1;
    EnableItem(IDC_COPY_ALL, libs_[0] || libs_[1]);
    if (Selected(0).empty() && Selected(1).empty()) {
      EnableSelectionButtons(false);
    }
    UpdateCopy();
  }

  // Keeps the rule of one selected side. Losing the last item on the active side leaves no side
  // active, while selecting on the other side clears the old list and moves active_ there.
  void SideSelectionChanged(int side) {
    touched_ = side;
    const bool any = !Selected(side).empty();
    if (active_ >= 0) {
      if (!any && active_ == side) {
        EnableSelectionButtons(false);
        active_ = -1;
      } else if (any && active_ != side) {
        ::SendMessageA(List(active_), LB_SETSEL, FALSE, -1);
        // The delete and confirm buttons are already on, since another side was active. Clearing
        // by LB_SETSEL sends no LBN_SELCHANGE, so this handler is not entered again.
        active_ = side;
      }
    } else if (any) {
      active_ = side;
      EnableSelectionButtons(true);
    }
    UpdateCopy();
    UpdateSelectAll();
  }

  void UpdateCopy() {
    // Copying needs a library on both sides and a side to copy from.
    EnableItem(IDC_COPY_COPY, libs_[0] && libs_[1] && active_ >= 0);
    // The arrow points from the active side to the other. With no active side the last caption
    // stays.
    if (active_ >= 0) ::SetDlgItemTextA(HWindow, IDC_COPY_COPY, active_ == 0 ? "ｺﾋﾟｰ >>(&C)" : "<< ｺﾋﾟｰ(&C)");
  }

  void UpdateSelectAll() {
    const int n = (int)::SendMessageA(List(touched_), LB_GETCOUNT, 0, 0);
    // An empty list does not count as all selected, so its button offers to select.
    const bool all = n > 0 && (int)Selected(touched_).size() == n;
    if (all != allSelected_) ::SetDlgItemTextA(HWindow, IDC_COPY_ALL, all ? "全解除(&Z)" : "全選択(&Z)");
    allSelected_ = all;
    EnableItem(IDC_COPY_ALL, libs_[0] || libs_[1]);
  }

  void ToggleSelectAll() {
    const bool select = !allSelected_;
    // Selecting all on one side first clears the other, which keeps the selection on a single
    // side.
    if (select && active_ >= 0 && active_ != touched_) ::SendMessageA(List(active_), LB_SETSEL, FALSE, -1);
    ::SendMessageA(List(touched_), LB_SETSEL, select, -1);
    active_ = select ? touched_ : -1;
    EnableSelectionButtons(select);
    UpdateCopy();
    UpdateSelectAll();
  }

  void DeleteSelected() {
    if (active_ < 0 || !libs_[active_]) return;
    if (!AskId(0, IDS_PARTS_ASK_DELETE)) return;
    const std::vector<int> items = Selected(active_);
    LibraryAccess* library = libs_[active_].get();
    bool failed = false;
    // Rows are deleted from the highest down. With rows 2 and 5 selected, deleting 2 first would
    // turn 5 into 4; this way the remaining numbers stay right.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      // A row leaves the list box only when the library has deleted its part, so a failure leaves
      // that row visible.
      if (library->Delete(*it)) ::SendMessageA(List(active_), LB_DELETESTRING, *it, 0);
      else failed = true;
    }
    if (failed) ShowMessageId(IDS_PARTS_WRITE_FAILED);
    ::SetFocus(List(active_));
    // The name list is rebuilt so that its positions match the rows that are left.
    library->MakeNameList();
    ::SendMessageA(List(active_), LB_SETSEL, FALSE, -1);
    SideSelectionChanged(touched_);
  }

  void ConfirmSelected() {
    if (active_ < 0 || !libs_[active_]) return;
    // The view borrows the library and gets its own copy of the selected positions.
    ConfirmView view(this, libs_[active_].get(), Selected(active_));
    view.Execute();
  }

  // Delete and confirm act on the active side's selection.
  void EnableSelectionButtons(bool on) {
    EnableItem(IDC_COPY_DELETE, on);
    EnableItem(IDC_COPY_CONFIRM, on);
  }

  void CopySelected() {
    if (active_ < 0 || !libs_[0] || !libs_[1]) return;
    LibraryAccess* from = libs_[active_].get();
    LibraryAccess* to = libs_[1 - active_].get();
    // Texture-pen libraries and other libraries do not exchange parts in either direction.
    if (from->isTexturePen() != to->isTexturePen()) {
      ShowMessageId(IDS_PARTS_COPY_TOOL_MIX);
      return;
    }
    if (to->head.kind != 0) {
      ShowMessageId(IDS_PARTS_NOT_OWN);
      return;
    }
    HCURSOR before = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    bool ranToEnd = true;
    int copied = 0;
    for (int p : Selected(active_)) {
      // A part that cannot be loaded is passed over without a message and the run goes on.
      if (!from->LoadImageA(p)) continue;
      // LoadImageA has left the part in the source's picture and palette, and these are handed to
      // the destination.
      if (to->AddImage(from->PartsName(p), &from->picture, from->palette, nullptr)) {
        ++copied;
        continue;
      }
      // A full library or a failed write ends the run; after another refusal the next part is
      // tried.
      if (to->status == kLibFull || to->status == kLibWriteFailed) {
        ShowMessageId(to->status == kLibFull ? IDS_PARTS_FULL : IDS_PARTS_WRITE_FAILED);
        ranToEnd = false;
        break;
      }
    }
    if (ranToEnd && copied > 0) {
      // Filling the destination again rebuilds its name list, so the new parts get rows and
      // positions.
      Fill(1 - active_);
      ::SendMessageA(List(0), LB_SETSEL, FALSE, -1);
      ::SendMessageA(List(1), LB_SETSEL, FALSE, -1);
      // Kept before active_ is cleared, because the focus goes to this list at the end.
      const int destination = 1 - active_;
      active_ = -1;
      EnableSelectionButtons(false);
      SideSelectionChanged(touched_);
      ::SetFocus(List(destination));
    }
    ::SetCursor(before);
  }

  LibraryHistory history_;
  // Each side owns its library; a null pointer means nothing is open there.
  std::unique_ptr<LibraryAccess> libs_[2];
  // The side whose selection the buttons act on, or -1 when nothing is selected.
  int active_ = -1;
  // The side whose list was last used. Select-all works on it even when no side is active.
  int touched_ = 0;
  // Starts true so that the first UpdateSelectAll, finding nothing selected, sees a change and
  // writes the caption.
  bool allSelected_ = true;
};

}  // namespace

void ShowLibraryCopyDialog() {
  // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
  StampPanelClosed closed;
  TApplication* app = TApplication::Current();
  LibCopys dialog(app ? app->GetMainWindow() : nullptr);
  dialog.Execute();
}
