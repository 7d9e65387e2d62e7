// The dialogs of the parts libraries: the part chooser in its four forms, the same-name
// question, the folder list with library creation, the parts-file chooser, the pen-tip
// and tile registration, and the stamp-roller manager.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TListBox.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/TransformDialogs.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/TargetPixels.h"
#include "rtx/controls/RButton.h"
#include "rtx/core/base/FepControl.h"
#include "rtx/files/AlbumFolders.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"

namespace {

// ---- small helpers ----

std::string DlgItemText(HWND dialog, int id, int size = 260) {
  // The buffer starts zeroed, so a failed read of the field gives an empty string and the result
  // is terminated in any case.
  std::vector<char> text(size + 1);
  ::GetDlgItemTextA(dialog, id, text.data(), size);
  return text.data();
}

// A directory counts as missing, because callers go on to open the path as a library file.
bool DlgFileExists(const char* path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A path whose attributes cannot be read counts as not read-only, so this test alone does not tell
// that the file exists.
bool DlgIsReadOnlyFile(const char* path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// Without a window or a module of its own, the resources come from the program's executable.
HINSTANCE ResourceModule(TWindow* w) {
  return w && w->GetModule() ? w->GetModule()->GetHandle() : GetModuleHandleA(nullptr);
}

// A caller's window as the class library's parent (an alias when the library does not own
// it); null stays null.
struct ParentWindow {
  // A window the class library already knows is used as it is. Only an unknown one gets an alias,
  // which is destroyed with this struct, so the struct must outlive a dialog built on window.
  explicit ParentWindow(HWND h) {
    if (!h) return;
    window = TWindow::GetWindowPtr(h);
    if (!window) {
      alias.reset(new TWindow(h));
      window = alias.get();
    }
  }
  TWindow* window = nullptr;
  std::unique_ptr<TWindow> alias;
};

// The kind icon of a library: 1 own, 2 silhouette, 3 graphics-family parts.
int KindImage(const LibraryAccess* library) {
  // No library gives 0, which DrawKindIcon leaves as an empty field.
  if (!library) return 0;
  // The family is tested first, since the line below gives 2 for whatever other nonzero kind is
  // left.
  if (library->head.kind == kLibKindFamily) return 3;
  return library->head.kind != 0 ? 2 : 1;
}

// The field is cleared first, so changing to a library without an icon leaves nothing of the old
// one behind.
void DrawKindIcon(const DRAWITEMSTRUCT& d, HINSTANCE module, int image) {
  ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (image > 0)
    ImageList_Draw(AlbumKindIcons(module), image, d.hDC, d.rcItem.left, d.rcItem.top, ILD_TRANSPARENT);
}

}  // namespace

// A part fitted into a square cell of c dots at (x, y) with a margin of 3, or centred on
// (x & 0x7FFFFFFF, y) when bit 31 of x is set; never enlarged.
void DrawLibraryIcon(HDC dc, const Colorpctldef* picture, int c, int x, int y, const PalletDef* palette) {
  if (!picture || !picture->pixels || !picture->width || !picture->height) return;
  int w = (int)picture->width, h = (int)picture->height;
  if (w > c || h > c) {
    // The longer side becomes c and the other follows in proportion, rounded to nearest. The
    // shorter side must be worked out before the longer one is overwritten: 200x100 in a cell of
    // 64 gives h = (100 * 64 + 100) / 200 = 32, then w = 64.
    if (w >= h) h = (h * c + w / 2) / w, w = c;
    else w = (w * c + h / 2) / h, h = c;
    // A very flat or narrow part would round to nothing: 1000x1 in a cell of 64 gives a height of
    // 564 / 1000 = 0, raised here to 1.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
  }
  // Bit 31 is a flag and not a sign here. It is masked off before half the drawn width is taken
  // away, so a centre of 50 with a width of 64 starts at 18.
  if (x & 0x80000000) {
    x = (x & 0x7FFFFFFF) - w / 2;
    y -= h / 2;
  } else {
    // The leftover of the cell is split evenly before the margin is added: a 64x32 picture in a
    // cell of 64 lands 3 dots right and 19 dots down from (x, y).
    x += (c - w) / 2 + 3;
    y += (c - h) / 2 + 3;
  }
  // Only the header is copied, so the pixels are still the caller's and nothing is freed here.
  Colorpctldef shown = *picture;
  // Both flags must be set together, hence the comparison with the full combination and not a test
  // for nonzero.
  if ((picture->flags & (CPF_MASK | CPF_MASK8)) == (CPF_MASK | CPF_MASK8) && picture->mask)
    Fill_OutsideMask(&shown, 0);
  DrawPictureStretched(dc, x, y, w, h, &shown, palette);
}

void DrawLibraryIconFitted(HDC dc, const Colorpctldef* picture, int width, int height, int margin, int cx, int cy,
                           const PalletDef* palette) {
  // A zero width or height is refused here, before the proportions are compared.
  if (!picture || !picture->width || !picture->height) return;
  // The comparison finds the side of the field that limits the picture, in 64 bits so that large
  // sizes cannot overflow. In a field of 100x60 a 50x200 picture gives 3000 < 20000 and takes the
  // height, 60; a 200x50 picture gives 12000 against 5000 and takes the width, 100.
  const int c = (int64_t)height * picture->width < (int64_t)width * picture->height ? height : width;
  // Setting bit 31 of the x value asks DrawLibraryIcon for its centred form, so cx and cy are the
  // middle of the field. The margin is taken once from the whole cell, about half of it on either
  // side.
  DrawLibraryIcon(dc, picture, c - margin, (int)(0x80000000u | (unsigned)cx), cy, palette);
}

// ---- the icon grid of a library ----

void IconsShow::SetupWindow() {
  LatticeList::SetupWindow();
  // A cell is the icon plus the 3 dots that DrawLibraryIcon leaves on both sides, so icons of 64
  // need cells of 70.
  SetGeometry(size_ + 6, size_ + 6, columns_, rows_);
}

void IconsShow::DrawCell(int x, int y, int i) {
  // A library set on the grid itself goes before the one of the shared selection.
  LibraryAccess* shown = library ? library : PartsSelection().library;
  if (dc_) {
    RECT r{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
    ::FillRect(dc_, &r, GetSysColorBrush(COLOR_WINDOW));
  }
  // With drawing off, or past the last part, the cell keeps its background and frame and nothing
  // is loaded. The owning dialogs switch drawing off while the parts-file chooser is open.
  if (dc_ && shown && drawing && i < grid_.count) {
    // Indexed parts are shown in the colours of the current picture, so its palette is put into
    // the library before the part is loaded and drawn.
    if (gCurrentPicture) std::memcpy(shown->palette, gCurrentPicture->palette, sizeof shown->palette);
    // The part is loaded into the library's one held picture and drawn from there, so painting the
    // grid changes what library->picture holds.
    if (shown->LoadSmall(i)) DrawLibraryIcon(dc_, &shown->picture, size_, x, y, shown->palette);
  }
  DrawCellFrame(x, y);
}

void IconsShow::ScrollTo(int item) {
  if (item < 0 || grid_.columns <= 0) return;
  // The item's row becomes the top row: item 17 in 5 columns gives row 3. Near the end the row is
  // held at ScrollMax, so the item then appears lower down.
  int top = item / grid_.columns;
  if (top > grid_.ScrollMax()) top = grid_.ScrollMax();
  grid_.top = top;
  SyncScroll();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void IconsShow::Select(int item) {
  // This moves the mark only. A caller that also wants the name, size and buttons to follow must
  // call SelectionChanged, as SelectEntry does.
  grid_.selected = item;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// ---- the same-name question ----

namespace {

class LibSameNameMessage : public RDialog {
 public:
  // The dialog's result carries the answer: IDC_PARTS_REPLACE asks for the old part to be
  // replaced, IDCANCEL stops the registration, and another result keeps both parts under the same
  // name.
  explicit LibSameNameMessage(TWindow* parent) : RDialog(parent, IDD_PARTS_SAME_NAME) {}
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_PARTS_REPLACE) {
      CloseWindow(IDC_PARTS_REPLACE);
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }
};

}  // namespace

// ---- the part chooser ----

class LibSelectDlg : public RDialog {
 public:
  // The template is picked from the mode and the view flags before the members exist, which is why
  // TemplateFor is static. In PartsViewFlags bit 0 means sorted and bit 1 the icon view.
  LibSelectDlg(TWindow* parent, uint32_t mode, Colorpctldef* picture, const char* name)
      : RDialog(parent, TemplateFor(mode)), mode_(mode), picture_(picture), proposed_(name ? name : "") {
    // grid_ exists only in the icon view, and the other methods test it to tell the grid from the
    // list box.
    if (IconView()) grid_ = new IconsShow(this, IDC_PARTS_GRID, 5, 3, 64);
    // The view switch shows the picture of the other view.
    if (Choosing()) {
      const int view = IconView() ? IDC_PARTS_VIEW_LIST : IDC_PARTS_VIEW_ICONS;
      new BmpButton(view, this, view);
    }
    // The size rules are edited on this copy and stored by CmOk, so Cancel leaves the stored ones
    // alone.
    size_ = ReadCorvPartSize();
  }
  ~LibSelectDlg() override {
    LibraryAccess* library = PartsSelection().library;
    // ShowRegisterInfo may have lent the preview's pixels to the library. The library's header is
    // cleared before the preview is freed, or the library would be left holding a freed pointer.
    if (!Choosing() && library && library->picture.pixels == previewPixels_) {
      std::memset(&library->picture, 0, sizeof library->picture);
    }
    FreePictureBits(&preview_);
  }

  static int TemplateFor(uint32_t mode) {
    // Choosing is tested first, so it wins over the rename bit if both are set, just as in
    // Choosing and Renaming.
    if (mode & kPartsChoose) return (PartsViewFlags.Get() & 2) ? IDD_PARTS_CHOOSE_ICONS : IDD_PARTS_CHOOSE;
    return (mode & kPartsRename) ? IDD_PARTS_RENAME : IDD_PARTS_REGISTER;
  }

  // The order matters here: the grid gets its size before the other controls are laid out around
  // it, and the list is filled before it is scrolled and an entry selected in it.
  void SetupWindow() override {
    RDialog::SetupWindow();
    PartsSelectionState& s = PartsSelection();
    // 0x80000000 stands for no remembered position and leaves the dialog where it opened.
    // SwitchView stores a real one for the dialog that follows.
    if (s.dialogX != (int32_t)0x80000000)
      ::SetWindowPos(HWindow, nullptr, s.dialogX, s.dialogY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (grid_) {
      grid_->FitWindowSize();
      LayOutIconView();
    }
    FillPartList(false);
    ::CheckDlgButton(HWindow, IDC_PARTS_SORT, (PartsViewFlags.Get() & 1) ? BST_CHECKED : BST_UNCHECKED);
    ShowTitle();
    if (grid_) grid_->ScrollTo(s.firstVisible);
    else ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_SETTOPINDEX, s.firstVisible > 0 ? s.firstVisible : 0, 0);
    // The remembered selection is set aside and cleared, so that SelectionChanged handles it as a
    // first selection. The range check is needed because the index may have been remembered from a
    // library with more parts.
    const int selected = s.selected;
    s.selected = -1;
    if (selected >= 0 && s.library && selected < s.library->listed) SelectEntry(selected);
    EnableItem(IDOK, s.selected >= 0 && Choosing());
    if (Renaming()) EnableItem(IDC_PARTS_NAME_EDIT, false);
    if (Registering()) {
      ::SendDlgItemMessageA(HWindow, IDC_PARTS_NAME_EDIT, EM_LIMITTEXT, 24, 0);
      ::SetDlgItemTextA(HWindow, IDC_PARTS_NAME_EDIT, proposed_.c_str());
      // Setting the text from the program may come before or after a user's typing, so the
      // button's state is also set here outright: no proposed name, no OK.
      EnableItem(IDOK, !proposed_.empty());
      ShowRegisterInfo();
    }
    if (Renaming()) ::SendDlgItemMessageA(HWindow, IDC_PARTS_NAME_EDIT, EM_LIMITTEXT, 24, 0);
    // Names are typed in the input mode last used for them.
    if (HWND field = Choosing() ? nullptr : ::GetDlgItem(HWindow, IDC_PARTS_NAME_EDIT)) {
      fep_.reset(new FepControl(field));
      if (PartNameInputMode.Get()) fep_->Open(PartNameInputMode.Get());
    }
    UpdateButtons();
  }

  void CleanupWindow() override {
    // The mode is read before the input method object is released, and both steps come before the
    // base class cleans up the window.
    if (fep_) PartNameInputMode.Set(uint8_t(fep_->GetInputMode()));
    fep_.reset();
    RDialog::CleanupWindow();
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PARTS_FILE: if (code == BN_CLICKED) ChangeLibrary(); return 0;
      case IDC_PARTS_DELETE: if (code == BN_CLICKED) DeletePart(); return 0;
      case IDC_PARTS_SORT: if (code == BN_CLICKED) ToggleSort(); return 0;
      case IDC_PARTS_CORV: if (code == BN_CLICKED) EditCorvSettings(); return 0;
      case IDC_PARTS_VIEW_LIST:
      case IDC_PARTS_VIEW_ICONS:
        if (code == BN_CLICKED) SwitchView();
        return 0;
      case IDC_PARTS_LIST:
        if (code == LBN_SELCHANGE) SelectionChanged((int)::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_GETCURSEL, 0, 0));
        // A double click stands for OK only when choosing. In the rename and register forms it
        // does no more than select.
        if (code == LBN_DBLCLK && Choosing() && PartsSelection().library) CmOk();
        return 0;
      case IDC_PARTS_GRID:
        if (code == kLatticeClicked && grid_) SelectionChanged(grid_->GetSelection());
        if (code == kLatticeDoubleClicked && Choosing() && PartsSelection().library) CmOk();
        return 0;
      case IDC_PARTS_NAME_EDIT:
        // Registering needs a name, so OK follows the length of the field. Renaming does not use
        // this path: there OK depends on pending_.
        if (code == EN_CHANGE && Registering())
          EnableItem(IDOK, ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_PARTS_NAME_EDIT)) > 0);
        return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    // The kind icon and the sample are owner-drawn. TRUE tells Windows that the item is painted,
    // and other items go on to the base class.
    if (msg == WM_DRAWITEM) {
      const DRAWITEMSTRUCT& d = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (d.CtlID == IDC_PARTS_KIND_ICON) {
        DrawKindIcon(d, ResourceModule(this), KindImage(PartsSelection().library));
        return TRUE;
      }
      if (d.CtlID == IDC_PARTS_SAMPLE) {
        PaintSample(d);
        return TRUE;
      }
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }

  void CmOk() override {
    // The scroll position is read from the list or grid, so this must happen while the controls
    // still exist.
    RememberPositions();
    if (Choosing()) {
      StoreCorvPartSize(size_);
      // A negative key state means the key is down. With Shift held, OK also lays out the parts
      // from the selected one on in the current picture.
      if (::GetKeyState(VK_SHIFT) < 0) LayOutAllParts(PartsSelection().library, PartsSelection().selected);
    } else if (Renaming()) {
      if (pending_) CommitRenames();
    } else if (!RegisterPart()) {
      // A refused or failed registration keeps the dialog open with the typed name, so the user
      // can change it or pick another library.
      return;
    }
    RDialog::CmOk();
  }
  void CmCancel() override {
    RememberPositions();
    RDialog::CmCancel();
  }

 private:
  // The three forms exclude each other: the choose bit goes first, then the rename bit, and
  // registering is what remains.
  bool Choosing() const { return (mode_ & kPartsChoose) != 0; }
  bool Renaming() const { return !Choosing() && (mode_ & kPartsRename); }
  bool Registering() const { return !Choosing() && !Renaming(); }
  // This reads the stored view flag each time. SelectLibraryPart flips the flag only after the
  // dialog has closed, so the answer agrees with the template while the dialog is open.
  bool IconView() const { return Choosing() && (PartsViewFlags.Get() & 2); }

  // The grid is sized to whole cells: the buttons and texts move beside and below it.
  void LayOutIconView() {
    RECT g;
    ::GetWindowRect(grid_->HWindow, &g);
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&g), 2);
    int buttonsRight = g.right;
    for (int id : {IDOK, IDCANCEL, IDC_PARTS_DELETE, IDC_PARTS_FILE, IDC_PARTS_SORT, IDC_PARTS_VIEW_LIST, IDC_PARTS_CORV, 9}) {
      HWND c = ::GetDlgItem(HWindow, id);
      RECT r;
      ::GetWindowRect(c, &r);
      ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
      ::SetWindowPos(c, nullptr, g.right + 10, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // The buttons all get the same left edge, so the last one in the list decides the right edge
      // of the dialog.
      buttonsRight = g.right + 10 + (r.right - r.left);
    }
    int textLeft = g.left;
    for (int id : {IDC_PARTS_NAME_TEXT, IDC_PARTS_SIZE, IDC_PARTS_COLOURS}) {
      HWND c = ::GetDlgItem(HWindow, id);
      RECT r;
      ::GetWindowRect(c, &r);
      ::SetWindowPos(c, nullptr, textLeft, g.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // Each text starts 6 dots after the end of the one before, so the three stand in one row
      // below the grid.
      textLeft += (r.right - r.left) + 6;
    }
    RECT w, client;
    ::GetWindowRect(HWindow, &w);
    ::GetClientRect(HWindow, &client);
    // The difference between window and client size is the frame. Adding it makes the client area
    // end 8 dots right of the buttons and 28 below the grid: with a window of 400 and a client
    // width of 394 the frame adds 6.
    const int frameW = (w.right - w.left) - client.right, frameH = (w.bottom - w.top) - client.bottom;
    ::SetWindowPos(HWindow, nullptr, 0, 0, buttonsRight + 8 + frameW, g.bottom + 28 + frameH,
                 SWP_NOMOVE | SWP_NOZORDER);
  }

  // The list is rebuilt from the library, then sorted if bit 0 is set. After this a list position
  // no longer equals a record number, so code that must survive a sort keeps the record and
  // converts with RecordAt and GetRelativeIndex.
  void FillPartList(bool repaint) {
    LibraryAccess* library = PartsSelection().library;
    // Without a library the count is 0, so the loop below never touches the null pointer.
    int n = library ? library->MakeNameList() : 0;
    if (library && (PartsViewFlags.Get() & 1)) library->SortIndex();
    if (grid_) {
      grid_->SetCount(n);
    } else {
      HWND list = ::GetDlgItem(HWindow, IDC_PARTS_LIST);
      ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
      for (int i = 0; i < n; ++i) {
        const int r = library->RecordAt(i);
        // Renames are not written until they are committed, so a pending name is shown in place of
        // the library's own.
        const char* name = (Renaming() && r >= 0 && pendingNames_[r][0]) ? pendingNames_[r] : library->PartsName(i);
        ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)(name ? name : ""));
      }
      if (repaint) ::InvalidateRect(list, nullptr, TRUE);
    }
  }

  void ShowTitle() {
    LibraryAccess* library = PartsSelection().library;
    ::SetDlgItemTextA(HWindow, IDC_PARTS_TITLE, "");
    ::SetDlgItemTextA(HWindow, IDC_PARTS_TITLE, DisplayLibraryTitle(library).c_str());
    // The file attribute is read when a library comes into view and kept for UpdateButtons, which
    // greys the delete button for a read-only file.
    readOnly_ = library && DlgIsReadOnlyFile(library->path);
    ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_KIND_ICON), nullptr, TRUE);
  }

  void SelectEntry(int i) {
    if (grid_) grid_->Select(i);
    else ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_SETCURSEL, i, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE to the dialog, so the change is reported by hand.
    SelectionChanged(i);
  }

  void NameShown(const char* name) {
    ::SetDlgItemTextA(HWindow, Choosing() ? IDC_PARTS_NAME_TEXT : IDC_PARTS_NAME_EDIT, name ? name : "");
  }

  // Takes a list position. When registering, a click has no effect, because there the name field
  // and the sample belong to the new part.
  void SelectionChanged(int a) {
    PartsSelectionState& s = PartsSelection();
    LibraryAccess* library = s.library;
    if (!library || Registering() || a < 0) return;
    if (Renaming()) {
      if (s.selected < 0) {
        EnableItem(IDC_PARTS_NAME_EDIT, true);
      } else if (s.selected != a) {
        // The text typed for the old entry must be taken before NameShown overwrites the field
        // with the name of the new one.
        KeepTypedName(s.selected);
      }
      const int r = library->RecordAt(a);
      // A name already typed for this record comes back when the user returns to it.
      NameShown(r >= 0 && pendingNames_[r][0] ? pendingNames_[r] : library->PartsName(a));
    } else {
      NameShown(library->PartsName(a));
    }
    // The part is loaded before ShowPartInfo, which reads its size and depth from the library.
    library->LoadSmall(a);
    s.selected = a;
    // When renaming, OK waits for at least one kept rename. A typed name is kept when the
    // selection moves to another entry.
    EnableItem(IDOK, Choosing() || pending_);
    UpdateButtons();
    ShowPartInfo();
  }

  // The name typed for entry i (if changed) becomes its pending rename.
  void KeepTypedName(int i) {
    LibraryAccess* library = PartsSelection().library;
    std::string text = DlgItemText(HWindow, IDC_PARTS_NAME_EDIT, 24);
    TrimTrailingSpaces(text);
    const char* old = library->PartsName(i);
    const int r = library->RecordAt(i);
    // Nothing is kept for an empty text, an entry without a record, or a name equal to the stored
    // or already pending one.
    if (text.empty() || r < 0 || (old && text == old) || text == pendingNames_[r]) return;
    // An equal name elsewhere in the library only brings up a notice. The rename is kept all the
    // same.
    if (library->CheckSameName(text.c_str())) ShowMessageId(IDS_PARTS_SAME_NAME);
    std::snprintf(pendingNames_[r], sizeof pendingNames_[r], "%s", text.c_str());
    // A list box cannot change the text of a row, so the row is deleted and inserted again.
    // LB_INSERTSTRING puts it at the given index, which keeps the rows in step with the library's
    // own list.
    HWND list = ::GetDlgItem(HWindow, IDC_PARTS_LIST);
    ::SendMessageA(list, LB_DELETESTRING, i, 0);
    ::SendMessageA(list, LB_INSERTSTRING, i, (LPARAM)pendingNames_[r]);
    ::SendMessageA(list, LB_SETCURSEL, i, 0);
    pending_ = true;
  }

  void UpdateButtons() {
    if (!Choosing()) return;
    LibraryAccess* library = PartsSelection().library;
    const bool selected = PartsSelection().selected >= 0;
    // Only a part of an own library, kind 0, in a writable file can be deleted. The size settings
    // below apply to the graphics family alone.
    EnableItem(IDC_PARTS_DELETE, library && !readOnly_ && library->head.kind == 0 && selected);
    EnableItem(IDC_PARTS_CORV, library && library->head.kind == kLibKindFamily && selected);
  }

  void ShowPartInfo() {
    LibraryAccess* library = PartsSelection().library;
    if (!library || PartsSelection().selected < 0) {
      ::SetDlgItemTextA(HWindow, IDC_PARTS_SIZE, "");
      ::SetDlgItemTextA(HWindow, IDC_PARTS_COLOURS, "");
      return;
    }
    int w = library->fullWidth, h = library->fullHeight;
    // Parts of the graphics family have no fixed size of their own to show. The library's size
    // goes in and the size the current rules would give comes out.
    if (library->head.kind == kLibKindFamily) ComputeCorvPartSize(size_, &w, &h);
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", w, h);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_SIZE, text);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_COLOURS, ColourText(library->picture.bits, true));
    // In the icon view the grid shows the parts, so the sample field is repainted in the list view
    // only.
    if (!grid_) ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_SAMPLE), nullptr, TRUE);
  }

  static const char* ColourText(int bits, bool sixteen) {
    // The 16-colour text is given only when the caller asks for it, as ShowPartInfo does. Depths
    // not named here get the last text.
    if (bits == 4 && sixteen) return "16色";
    if (bits == 8) return "256色";
    if (bits == 24) return "ﾌﾙｶﾗｰ";
    return "ﾓﾉｸﾛ";
  }

  void ShowRegisterInfo() {
    if (!picture_) return;
    char text[48];
    std::snprintf(text, sizeof text, "%ux%u", picture_->width, picture_->height);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_SIZE, text);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_COLOURS, ColourText(picture_->bits, false));
    LibraryAccess* library = PartsSelection().library;
    // If the library holds no picture, it is lent a copy of the one to be registered, so that the
    // sample can be painted from it. The library's header then shares its pixels with preview_,
    // and previewPixels_ lets the destructor recognise the loan.
    if (library && !library->picture.pixels && CopyPicture(&preview_, picture_)) {
      previewPixels_ = preview_.pixels;
      library->picture = preview_;
    }
    // The memory shown is the picture plane plus its mask, summed as a double so that a large mask
    // cannot overflow. For example, 1536 bytes appear as 1.50 K and 2097152 as 2.00 M.
    double b = (double)picture_->planeSize;
    if (picture_->mask) b += (double)picture_->maskRowBytes * picture_->height;
    if (b < 1024) std::snprintf(text, sizeof text, "ﾒﾓﾘ   ：%d", (int)b);
    else if (b > 1048575) std::snprintf(text, sizeof text, "ﾒﾓﾘ   ：%.2f M", b / 1048576);
    else std::snprintf(text, sizeof text, "ﾒﾓﾘ   ：%.2f K", b / 1024);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_MEMORY, text);
    ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_SAMPLE), nullptr, TRUE);
  }

  void PaintSample(const DRAWITEMSTRUCT& d) {
    ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_WINDOW));
    LibraryAccess* library = PartsSelection().library;
    // The library's held picture is painted first. When registering, the caller's picture stands
    // in for it if the library holds none.
    const Colorpctldef* p = library && library->picture.pixels ? &library->picture : nullptr;
    if (!p && Registering()) p = picture_;
    if (!p || !p->width || !p->height) return;
    const int W = d.rcItem.right - d.rcItem.left, H = d.rcItem.bottom - d.rcItem.top;
    DrawLibraryIconFitted(d.hDC, p, W, H, 2, W / 2, H / 2, library ? library->palette : nullptr);
  }

  void ToggleSort() {
    LibraryAccess* library = PartsSelection().library;
    // The record number is taken before the list is rebuilt, because the same part may stand at
    // another position afterwards.
    const int record = library ? library->RecordAt(PartsSelection().selected) : -1;
    // Only bit 0 is flipped, so the choice between list and icons is left alone.
    PartsViewFlags.Set((uint8_t)(PartsViewFlags.Get() ^ 1));
    ::CheckDlgButton(HWindow, IDC_PARTS_SORT, (PartsViewFlags.Get() & 1) ? BST_CHECKED : BST_UNCHECKED);
    FillPartList(false);
    if (record >= 0) {
      const int i = library->GetRelativeIndex(record);
      PartsSelection().selected = -1;
      if (grid_) grid_->Select(i);
      else ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_SETCURSEL, i, 0);
      // The selection is set directly and not through SelectionChanged: it is still the same part,
      // so its name and size need no refresh.
      PartsSelection().selected = i;
    }
    if (grid_) ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
  }

  // The graphics family's size rules, on the dialog's copy until OK.
  void EditCorvSettings() {
    PartsPlacementSize size{size_.flags, size_.width, size_.height, size_.percent};
    const vdatadef* p = gCurrentPicture;
    // Without a current picture the dialog works from a size of 0x0 at 72 dpi.
    TransformPicture picture{p ? p->width : 0, p ? p->height : 0, p ? p->xDpi : 72, p ? p->yDpi : 72};
    if (!RunPartsPlacementSizeDialog(this, size, picture, p ? p->bits : 24, p && (p->flags & kPictGrey)))
      return;
    // This point is reached only after the size dialog was accepted, so cancelling it leaves size_
    // as it was.
    size_.flags = (int16_t)size.mode;
    size_.width = (int16_t)size.width;
    size_.height = (int16_t)size.height;
    size_.percent = size.percentage;
    LibraryAccess* library = PartsSelection().library;
    if (!library || library->head.kind != kLibKindFamily) return;
    // The library is given the new rules and recalculates the selected part, because ShowPartInfo
    // starts from the library's size.
    library->SetCnvSize(PartsSizeLimit.Get(), size_.percent);
    library->ReCalcImageSize(PartsSelection().selected);
    ShowPartInfo();
  }

  // The view needs another template, so the dialog closes with kSwitchView and SelectLibraryPart
  // opens a new one. The position and the first visible part are saved so that the new dialog
  // takes up at the same place.
  void SwitchView() {
    RECT r;
    ::GetWindowRect(HWindow, &r);
    PartsSelection().dialogX = r.left;
    PartsSelection().dialogY = r.top;
    RememberPositions();
    CloseWindow(kSwitchView);
  }

  void DeletePart() {
    PartsSelectionState& s = PartsSelection();
    LibraryAccess* library = s.library;
    if (!library || s.selected < 0) return;
    // An entry the library already reports as deleted is passed over without asking.
    if (library->isDelete(s.selected) || !AskId(0, IDS_PARTS_ASK_DELETE)) return;
    const int i = s.selected;
    // The selection is dropped before the delete, since the position may stand for another part or
    // none afterwards.
    s.selected = -1;
    library->free_smallview();
    if (!library->Delete(i)) {
      if (library->status == kLibFull) {
        // In this case the library is closed, so the local pointer must not be used below.
        // FillPartList and ClearSelection fetch the selection's library anew.
        ClosePartsSelectionLibrary();
      } else if (library->status == kLibAccessDenied) {
        ShowMessageId(IDS_PARTS_ACCESS_DENIED);
      } else {
        // A record the library refuses to take out (its head does not fit the file) or a
        // delete that could not be written: the part stays listed, and the user is told.
        ShowMessageId(IDS_PARTS_WRITE_FAILED);
      }
    }
    FillPartList(false);
    ClearSelection();
  }

  void ClearSelection() {
    PartsSelection().selected = -1;
    if (grid_) grid_->Select(-1);
    else ::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
    NameShown("");
    // With nothing selected, OK still depends on work not yet finished: a typed name when
    // registering, kept renames when renaming. A chooser has no pending renames, so its OK goes
    // grey.
    EnableItem(IDOK, Registering() ? ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_PARTS_NAME_EDIT)) > 0 : pending_);
    UpdateButtons();
    ShowPartInfo();
    if (grid_) ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
  }

  void ChangeLibrary() {
    // Pending names are tied to the records of this library, so they are written before it is
    // left. If the user declines, the library is not changed.
    if (Renaming() && pending_) {
      if (!AskId(0, IDS_PARTS_ASK_SWITCH)) return;
      CommitRenames();
      pending_ = false;
    }
    LibraryAccess* library = PartsSelection().library;
    char path[MAX_PATH] = {};
    if (library) std::snprintf(path, sizeof path, "%s", library->path);
    // The state of OK is saved and put back, so a cancelled file choice leaves the dialog as it
    // was.
    const BOOL okEnabled = ::IsWindowEnabled(::GetDlgItem(HWindow, IDOK));
    // While the chooser is open, the grid paints empty cells and loads nothing from the library.
    if (grid_) grid_->drawing = false;
    const bool chosen = ChoosePartsFile(HWindow, Registering() ? 1 : 0, path, 0);
    EnableItem(IDOK, okEnabled != FALSE);
    if (grid_) grid_->drawing = true;
    // The comparison ignores case, as Windows file names do. Choosing the file that is already
    // open changes nothing.
    if (!chosen || (library && lstrcmpiA(path, library->path) == 0)) return;
    if (!Choosing() && !CheckWritableLibrary(path, Renaming())) return;
    if (!DlgFileExists(path)) {
      ShowMessageIdFormat(IDS_PARTS_FILE_MISSING, path);
      return;
    }
    OpenOtherLibrary(path);
  }

  // The new library is opened and tested before the current one is closed, so after a refusal the
  // dialog goes on with the library it had.
  void OpenOtherLibrary(const char* path) {
    LibraryAccess* next = OpenPartsLibrary(path, Choosing() ? 0 : 1);
    if (!next) {
      ShowMessageId(IDS_PARTS_CANNOT_OPEN);
      return;
    }
    if (!Choosing()) {
      // The tests follow the form: renaming needs at least one part, registering needs room in an
      // own library that is not a tool library. isRecord gives 0 when a part can be recorded.
      UINT refusal = 0;
      const int s = next->isRecord();
      if (Renaming() && (next->head.maximum == 0 || next->head.count == 0)) refusal = IDS_PARTS_EMPTY;
      else if (s != 0 && Registering()) refusal = s == kRecordNone ? IDS_PARTS_NOT_OWN : IDS_PARTS_FULL;
      else if (s == kRecordNone && Renaming()) refusal = IDS_PARTS_NO_RENAME_FOREIGN;
      else if (s == 0 && next->isTexturePen() && Registering()) refusal = IDS_PARTS_TOOL_ONLY;
      if (refusal) {
        ShowMessageId(refusal);
        // The refused library has not been handed to the selection yet, so it is deleted here.
        delete next;
        return;
      }
    }
    ClosePartsSelectionLibrary();
    // Pending names are indexed by record number and would otherwise be applied to unrelated parts
    // of the new library.
    std::memset(pendingNames_, 0, sizeof pendingNames_);
    PartsSelection().library = next;
    SetLibraryTarget(next);
    FillPartList(true);
    PartsSelection().firstVisible = 0;
    if (grid_) grid_->ScrollTo(0);
    ClearSelection();
    if (Registering()) ::SetDlgItemTextA(HWindow, IDC_PARTS_NAME_EDIT, "");
    ShowTitle();
    if (PartsSelection().history) PartsSelection().history->Add(next);
    if (Registering()) {
      // A picture below 24 bits has its colours in the palette, so the new library takes over the
      // current one before the preview is shown.
      if (picture_ && picture_->bits < 24 && gCurrentPicture)
        std::memcpy(next->palette, gCurrentPicture->palette, sizeof next->palette);
      ShowRegisterInfo();
    }
  }

  void RememberPositions() {
    PartsSelectionState& s = PartsSelection();
    // The grid has 5 columns, so its top row is turned into a part index: row 4 gives 20. ScrollTo
    // divides again, and the list box uses the same index, so the value fits both views.
    if (grid_) s.firstVisible = grid_->TopRow() * 5;
    else s.firstVisible = (int)::SendDlgItemMessageA(HWindow, IDC_PARTS_LIST, LB_GETTOPINDEX, 0, 0);
  }

  bool RegisterPart() {
    LibraryAccess* library = PartsSelection().library;
    if (!library || !picture_) return false;
    // The check is repeated at OK, so that nothing is added to a library that cannot take a part.
    const int s = library->isRecord();
    if (s != 0) {
      ShowMessageId(s == kRecordFull ? IDS_PARTS_FULL : IDS_PARTS_NOT_OWN);
      return false;
    }
    std::string name = DlgItemText(HWindow, IDC_PARTS_NAME_EDIT, 24);
    TrimTrailingSpaces(name);
    int replaced = -1;  // the record of the same-named part the new one replaces
    // CheckSameName gives the list position plus one, with 0 for no match: a result of 3 means the
    // entry at position 2.
    if (const int same = library->CheckSameName(name.c_str())) {
      LibSameNameMessage ask(this);
      const int answer = ask.Execute();
      if (answer == IDCANCEL) {
        ::InvalidateRect(HWindow, nullptr, TRUE);
        return false;
      }
      // The record number is kept and not the position, because adding the new part may move the
      // old one in the list.
      if (answer == IDC_PARTS_REPLACE) replaced = library->RecordAt(same - 1);
    }
    // The library's held picture is the preview; the part added is the caller's. The old
    // part goes only once the new one is in the library.
    const Colorpctldef held = library->picture;
    std::memset(&library->picture, 0, sizeof library->picture);
    const bool added = AddPartReporting(library, name.c_str(), picture_);
    // The held header goes back whether or not the part was added, so the preview and its cleanup
    // in the destructor work as before.
    library->picture = held;
    if (added && replaced >= 0) {
      // The list is rebuilt with the new part in it, and only then is the position of the old
      // record looked up for the delete.
      library->MakeNameList();
      const int i = library->GetRelativeIndex(replaced);
      if (i < 0 || !library->Delete(i)) ShowMessageId(IDS_PARTS_WRITE_FAILED);
    }
    // After a plain success the dialog closes, so the list needs no refresh. After a failure it
    // stays open and must show what the library holds now.
    if (!added || replaced >= 0) FillPartList(true);
    return added;
  }

  void CommitRenames() {
    LibraryAccess* library = PartsSelection().library;
    if (!library) return;
    // The text in the field for the selected entry has not been kept yet, since that happens on a
    // change of selection.
    if (PartsSelection().selected >= 0) KeepTypedName(PartsSelection().selected);
    library->MakeNameList();
    bool failed = false;
    // The loop goes by record number and looks up each position anew. One failed rename does not
    // stop the others, and the user gets a single message at the end.
    for (int r = 0; r < kLibMaxRecords; ++r) {
      if (!pendingNames_[r][0]) continue;
      const int i = library->GetRelativeIndex(r);
      if (i < 0 || !library->Rename(i, pendingNames_[r])) failed = true;
    }
    if (failed) ShowMessageId(IDS_PARTS_WRITE_FAILED);
    std::memset(pendingNames_, 0, sizeof pendingNames_);
  }

  uint32_t mode_;
  // The caller's picture: the part to register, or the target that SelectLibraryPart fills after a
  // choice. The dialog does not free it.
  Colorpctldef* picture_;
  std::string proposed_;
  IconsShow* grid_ = nullptr;
  // A working copy of the graphics family's size rules, stored on OK.
  CorvPartSize size_;
  bool readOnly_ = false;
  bool pending_ = false;
  // Indexed by record number, so the names stay with their parts when the list is sorted. An empty
  // string means no rename; the 25 bytes hold 24 characters and the terminator.
  char pendingNames_[kLibMaxRecords][25] = {};
  // The dialog's own copy of the picture to register, freed in the destructor even while a library
  // header still points to its pixels.
  Colorpctldef preview_{};
  unsigned char* previewPixels_ = nullptr;
  std::unique_ptr<FepControl> fep_;  // the name field's input method
};

int RunLibSelectDialog(HWND parent, uint32_t mode, Colorpctldef* picture, const char* name) {
  // The parent is declared before the dialog and so is destroyed after it; the dialog may be using
  // the alias it owns.
  ParentWindow p(parent);
  LibSelectDlg dialog(p.window, mode, picture, name);
  return dialog.Execute();
}

// ---- a sheet of all parts ----

// Every part from list position from on (0 without a selection), drawn into the current
// picture left to right in rows, each with a dot at its four corners: what a library holds
// at a glance. A part that would reach beyond the picture's bottom ends the run, in the
// first row as in any other, so that no dot lands outside the picture.
void LayOutAllParts(LibraryAccess* library, int from) {
  vdatadef* target = gCurrentPicture;
  if (!library || !target) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const int width = (int)target->width, height = (int)target->height;
  // A 24-bit picture takes a colour value for the dots, other depths the pixel value 2.
  const uint32_t dot = target->bits == 24 ? 0xFF0000u : 2u;
  int x = 0, y = 0, rowHeight = 0, failures = 0;
  for (int i = from < 0 ? 0 : from; i < library->listed; ++i) {
    if (!library->LoadImageA(i)) {
      ShowMessageId(IDS_PARTS_CANNOT_LOAD);
      // Failed loads are counted over the whole run and not in a row: the sixth ends it, so a
      // damaged library does not bring up a message for each part.
      if (++failures > 5) break;
      continue;
    }
    library->picture.dispKind = 50;
    const int w = (int)library->picture.width, h = (int)library->picture.height;
    // A part takes its size plus 5 in both directions: a dot, a gap, the part, a gap and a dot. A
    // part 100 wide at x = 0 covers 2 to 101, has its dots at 0 and 103, and the next one starts
    // at 105.
    if (x + w + 5 > width) {
      y += rowHeight;
      rowHeight = 0;
      x = 0;
    }
    // The width is tested again after the new row has begun: a part wider than the whole picture
    // still does not fit and ends the run too.
    if (x + w + 5 > width || y + h + 5 > height) break;
    rowHeight = std::max(rowHeight, h + 5);
    // The part is loaded into a picture of its own and freed after stamping. If that load fails,
    // the place is still taken up and marked with its dots.
    Colorpctldef part{};
    if (LoadLibraryRecordInto(1, library, &part)) {
      part.dispKind = part.mask ? 55 : 50;
      StampImage(&part, x + 2, y + 2);
      FreePictureBits(&part);
    }
    // SetTargetPixel is not told which picture to draw in, so the current plane is pointed at the
    // target before the dots are set.
    gCurrentPlane = target->pixels;
    SetTargetPixel(x, y, dot);
    SetTargetPixel(x, y + h + 3, dot);
    SetTargetPixel(x + w + 3, y, dot);
    SetTargetPixel(x + w + 3, y + h + 3, dot);
    x += w + 5;
  }
  ::SetCursor(previous);
  // One repaint covers the whole picture, also after a run that ended early.
  RepaintPictArea(0, 0, width - 1, height - 1);
}

// ---- the chooser ----

int SelectLibraryPart(HWND parent, Colorpctldef* picture, uint32_t mode, char** name,
                      int32_t* index, char* libraryPath, int useGivenPath) {
  // The return value is 1 only when a part was chosen and loaded into picture. Registering and
  // renaming return 0 even when they succeed, so a caller cannot read success from it there.
  const bool choose = (mode & kPartsChoose) != 0;
  const bool rename = !choose && (mode & kPartsRename);
  const bool registering = !choose && !rename;
  if (registering && !picture) return 0;
  // Only a plain registration, with no mode bits at all, asks before taking a picture of more than
  // 3100 dots in either direction.
  if (mode == 0 && picture && (picture->width > 3100 || picture->height > 3100) &&
      !AskId(0, IDS_PARTS_ASK_LARGE))
    return 0;
  const bool patternKind = (mode & (kPartsKindPattern | kPartsKindPattern2)) != 0;
  const char* key = LibraryKindKey(mode);
  char path[MAX_PATH] = {};
  // The path comes from the caller if given, else from the last library stored for this kind, else
  // from the default.
  if (useGivenPath == 1 && libraryPath && libraryPath[0]) std::snprintf(path, 256, "%s", libraryPath);
  else ReadIniString("Lib", key, path, 256);
  if (!path[0]) std::snprintf(path, sizeof path, "%s", DefaultLibraryPath(mode).c_str());

  PartsSelectionState& s = PartsSelection();
  LibraryHistory history;
  // The shared selection points to a local object from here on, so the pointer must be cleared
  // before this function returns. The Cleanup object below does that on every return path.
  s.history = &history;
  ClosePartsSelectionLibrary();
  // Declared after history and therefore destroyed before it: the library is closed and the
  // pointer cleared while the history still exists.
  struct Cleanup {
    ~Cleanup() {
      ClosePartsSelectionLibrary();
      PartsSelection().history = nullptr;
    }
  } cleanup;

  bool opened = false;
  // Three libraries can be tried: the starting one and two picked by the user. Each pass opens and
  // tests one, and a refused one is closed before the chooser asks for the next.
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    bool ok = !choose ? CheckWritableLibrary(path, rename) : true;
    if (ok) {
      s.library = OpenPartsLibrary(path, choose ? 0 : 1);
      ok = s.library != nullptr;
    }
    if (ok) {
      SetLibraryTarget(s.library);
      // There is nothing to choose in an empty library, so the user is asked for another one.
      if (choose && (s.library->head.maximum == 0 || s.library->head.count == 0)) {
        ShowMessageId(IDS_PARTS_EMPTY);
        ok = false;
      }
    }
    if (ok && !choose) {
      const int st = s.library->isRecord();
      if (registering && st != 0) {
        // Declining the question ends the whole call; accepting it leads to the file chooser
        // further down.
        if (!AskId(0, st == kRecordNone ? IDS_PARTS_NOT_OWN : IDS_PARTS_FULL)) return 0;
        ok = false;
      } else if (rename && st == 0 && (s.library->head.maximum == 0 || s.library->head.count == 0)) {
        if (!AskId(0, IDS_PARTS_EMPTY)) return 0;
        ok = false;
      }
      if (ok && gCurrentPicture) std::memcpy(s.library->palette, gCurrentPicture->palette, 1024);
      if (ok && registering && s.library->isTexturePen()) {
        ShowMessageId(IDS_PARTS_TOOL_ONLY);
        ok = false;
      }
    }
    if (ok) {
      opened = true;
      break;
    }
    ClosePartsSelectionLibrary();
    if (attempt == 2 || !ChoosePartsFile(nullptr, registering ? 1 : 0, path, 0)) return 0;
  }
  history.Add(s.library);

  // With a path given by the caller, the caller's index is the starting point. The remembered
  // pattern position is neither read here nor written at the end.
  if (patternKind && useGivenPath) {
    s.firstVisible = 0;
    s.selected = index ? *index : 0;
  } else if (mode & kPartsKindPattern) {
    s.firstVisible = PatternFirstVisible.Get();
    s.selected = PatternSelected.Get();
  } else if (mode & kPartsKindPattern2) {
    s.firstVisible = Pattern2FirstVisible.Get();
    s.selected = Pattern2Selected.Get();
  } else if (mode & kPartsKindStamp) {
    s.firstVisible = StampFirstVisible.Get();
    s.selected = StampSelected.Get();
  } else {
    s.firstVisible = PartsFirstVisible.Get();
    // Only the choose form starts with a remembered part; registering and renaming begin with none
    // selected.
    s.selected = choose ? PartsSelected.Get() : -1;
  }
  s.dialogX = (int32_t)0x80000000;

  int result;
  // Each switch between list and icons ends one dialog and starts another on the same library.
  // Flipping bit 1 between the two makes the next one take the other template.
  for (;;) {
    result = RunLibSelectDialog(parent, mode, picture, name && *name ? *name : nullptr);
    if (!(choose && result == kSwitchView)) break;
    PartsViewFlags.Set((uint8_t)(PartsViewFlags.Get() ^ 2));
  }
  if (result != IDOK || !s.library) return 0;
  LibraryAccess* library = s.library;
  // The part was already added by the dialog's OK. What remains is to remember the library and the
  // scroll position for the next time.
  if (registering) {
    PartsFirstVisible.Set((uint8_t)s.firstVisible);
    WriteIniString("Lib", key, library->path);
    return 0;
  }
  if (!choose) return 0;

  HCURSOR before = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int selected = s.selected;
  CorvPartSize size = ReadCorvPartSize();
  const bool fullColour = gCurrentPicture && (gCurrentPicture->bits == 24);
  bool antiAlias = false;
  if (library->head.kind == kLibKindFamily) {
    library->ReCalcImageSize(selected);
    int w = library->fullWidth, h = library->fullHeight;
    // With flag 2 set the library's own size is used; without it the size rules decide.
    if (!(size.flags & 2)) ComputeCorvPartSize(size, &w, &h);
    // Anti-aliasing is used only in a 24-bit picture, because blended edges need colours a palette
    // may not have.
    antiAlias = (size.flags & 0x10) && fullColour;
    // The size must be set before LoadImageA below, so that the part is read at the size worked
    // out here.
    library->SetReadSize(w, h, antiAlias, (size.flags & 0x20) != 0);
  }
  if (selected < 0 || !library->LoadImageA(selected)) {
    ::SetCursor(before);
    ShowMessageId(IDS_PARTS_CANNOT_LOAD);
    return 0;
  }
  if (!LoadLibraryRecordInto(1, library, picture)) {
    ::SetCursor(before);
    return 0;
  }
  if (!(patternKind && useGivenPath)) {
    const uint8_t first = (uint8_t)s.firstVisible, sel = (uint8_t)selected;
    if (mode & kPartsKindPattern) PatternFirstVisible.Set(first), PatternSelected.Set(sel);
    else if (mode & kPartsKindPattern2) Pattern2FirstVisible.Set(first), Pattern2Selected.Set(sel);
    else if (mode & kPartsKindStamp) StampFirstVisible.Set(first), StampSelected.Set(sel);
    else PartsFirstVisible.Set(first), PartsSelected.Set(sel);
  }
  // The library is remembered only after a part was loaded from it, so a failed choice keeps the
  // earlier setting.
  WriteIniString("Lib", key, library->path);
  if (name) {
    // The caller receives a new block for the name and takes it over. It is one byte longer than
    // the name and zeroed, which supplies the terminator.
    const char* partName = library->PartsName(selected);
    const size_t n = std::strlen(partName ? partName : "");
    *name = static_cast<char*>(AllocZeroed((uint32_t)n + 1));
    if (*name) std::memcpy(*name, partName ? partName : "", n);
  }
  // The caller gets the record number and not the list position, which would change with the sort
  // setting.
  if (index) *index = library->RecordAt(selected);
  // The caller's buffer must hold 256 bytes.
  if (libraryPath) std::snprintf(libraryPath, 256, "%s", library->path);
  ::SetCursor(before);
  return 1;
}

namespace {
// Both hooks are null until they are set, and the guard below then does nothing.
bool (*gCloseStampPanel)() = nullptr;
void (*gReopenOptionPanel)() = nullptr;
}  // namespace

void SetStampPanelHooks(bool (*close)(), void (*reopen)()) {
  gCloseStampPanel = close;
  gReopenOptionPanel = reopen;
}

// closed_ is true only if the hook reports that it really closed the panel, so a panel that was
// not open is not opened afterwards.
StampPanelClosed::StampPanelClosed() : closed_(gCloseStampPanel && gCloseStampPanel()) {}

StampPanelClosed::~StampPanelClosed() {
  if (closed_ && gReopenOptionPanel) gReopenOptionPanel();
}

void ManagePartsLibrary() {
  // The guard lives until the function returns, so the panel comes back after the dialog has ended
  // and its library is closed.
  StampPanelClosed closed;
  SelectLibraryPart(nullptr, nullptr, kPartsRename, nullptr, nullptr, nullptr, 0);
}

// ---- registering a pen tip or a tile ----

namespace {

class GrayPenRecord : public RDialog {
 public:
  // The name buffer also selects the form: null gives the pen tip without a name field, anything
  // else the tile with one.
  GrayPenRecord(TWindow* parent, char* name)
      : RDialog(parent, name ? IDD_PARTS_TILE_RECORD : IDD_PARTS_PEN_RECORD), name_(name) {
    PartsSelection().selected = 0;
  }
  void SetupWindow() override {
    RDialog::SetupWindow();
    if (name_) ::SendDlgItemMessageA(HWindow, IDC_PARTS_TILE_NAME, EM_LIMITTEXT, 24, 0);
  }
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    // For WM_DRAWITEM wp is the control's id, so one test covers the sample field of both
    // templates.
    if (msg == WM_DRAWITEM && (wp == IDC_PARTS_PEN_SAMPLE || wp == IDC_PARTS_TILE_SAMPLE)) {
      const DRAWITEMSTRUCT& d = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      ::FillRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_WINDOW));
      LibraryAccess* library = PartsSelection().library;
      // The sample is the held picture of the selection's library, so the caller must have loaded
      // it before the dialog runs. Without one the field stays empty.
      if (library && library->picture.pixels) {
        const int W = d.rcItem.right - d.rcItem.left, H = d.rcItem.bottom - d.rcItem.top;
        DrawLibraryIconFitted(d.hDC, &library->picture, W, H, 2, W / 2, H / 2, library->palette);
      }
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }
  void CmOk() override {
    if (name_) {
      std::string text = DlgItemText(HWindow, IDC_PARTS_TILE_NAME, 24);
      // The name is written on OK only, so Cancel leaves the caller's text unchanged. The buffer
      // must have room for 25 bytes.
      std::snprintf(name_, 25, "%s", text.c_str());
    }
    RDialog::CmOk();
  }

 private:
  char* name_;
};

}  // namespace

bool RunToolRecordDialog(bool askName, char* name) {
  TApplication* app = TApplication::Current();
  // Without askName the name is not passed on, so the buffer stays untouched and the pen form is
  // used.
  GrayPenRecord dialog(app ? app->GetMainWindow() : nullptr, askName ? name : nullptr);
  return dialog.Execute() == IDOK;
}

// ---- the stamp-roller manager ----

namespace {

class MngRollerDlg : public RDialog {
 public:
  MngRollerDlg(TWindow* parent, const char* startSet)
      : RDialog(parent, IDD_ROLLER_MANAGER), start_(startSet ? startSet : "") {
    grid_ = new IconsShow(this, IDC_ROLLER_GRID, 5, 3, 36);
  }
  ~MngRollerDlg() override {
    // The sets belong to the dialog. They were saved in CanClose, so only the memory goes here.
    for (SRollerSet* s : sets_) delete s;
    // The library itself stays open and is closed by ManageStampRollers after the dialog is
    // destroyed.
    if (LibraryAccess* library = PartsSelection().library) library->free_smallview();
  }

  void SetupWindow() override {
    RDialog::SetupWindow();
    grid_->SetMultiple(true);
    FillGrid();
    ::CheckDlgButton(HWindow, IDC_PARTS_SORT, (PartsViewFlags.Get() & 1) ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_TITLE, DisplayLibraryTitle(PartsSelection().library).c_str());
    grid_->FitWindowSize();
    DisableRegister();
    // Stored sets are numbered from 0 without gaps, so the first number that is missing ends the
    // loading. Each set goes to the front: after loading 0, 1 and 2 the vector holds 2, 1, 0.
    for (int n = 0; n < 999; ++n) {
      SRollerSet* set = LoadStampRollerSet(n);
      if (!set) break;
      sets_.insert(sets_.begin(), set);
      ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_ADDSTRING, 0, (LPARAM)set->name);
    }
    // The number of stored sets is kept so that WriteBack can tell how many surplus numbers to
    // remove.
    loaded_ = (int)sets_.size();
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_NAME, EM_LIMITTEXT, 24, 0);
    fep_.reset(new FepControl(::GetDlgItem(HWindow, IDC_ROLLER_NAME)));
    EnableItem(IDC_PARTS_DELETE, false);
    ShowCount();
    if (!start_.empty()) ShowSet(start_.c_str());
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_ROLLER_GRID: if (code == kLatticeClicked) GridClicked(); return 0;
      case IDC_ROLLER_SETS:
        if (code == LBN_SELCHANGE) SetListSelection();
        return 0;
      case IDC_ROLLER_REGISTER: if (code == BN_CLICKED) Register(); return 0;
      case IDC_ROLLER_CLEAR: if (code == BN_CLICKED) DeselectAll(); return 0;
      case IDC_PARTS_DELETE: if (code == BN_CLICKED) DeleteSet(); return 0;
      case IDC_PARTS_FILE: if (code == BN_CLICKED) FileButton(); return 0;
      case IDC_PARTS_SORT: if (code == BN_CLICKED) ToggleSort(); return 0;
      case IDC_ROLLER_NAME:
        if (code == EN_CHANGE) {
          // Setting the text from the program sends EN_CHANGE as well. The flag keeps that from
          // counting as typing, which would drop the list selection just made in ShowSet.
          if (programChange_) {
            UpdateRegister();
          } else {
            UpdateRegister();
            ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_SETCURSEL, (WPARAM)-1, 0);
            // A name typed by hand no longer stands for the set selected in the list, so there is
            // nothing for the delete button to act on.
            EnableItem(IDC_PARTS_DELETE, false);
            nameEdited_ = true;
          }
        }
        return 0;
      case IDOK:
        if (code == BN_CLICKED && CanClose()) CloseWindow(IDOK);
        return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }
  void CmCancel() override {
    // Cancel goes through CanClose like OK, so registered and deleted sets are written back either
    // way.
    if (CanClose()) CloseWindow(IDCANCEL);
  }
  // The set name's input method goes with the dialog.
  void CleanupWindow() override {
    fep_.reset();
    RDialog::CleanupWindow();
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_DRAWITEM && wp == IDC_PARTS_KIND_ICON) {
      DrawKindIcon(*reinterpret_cast<DRAWITEMSTRUCT*>(lp), ResourceModule(this), KindImage(PartsSelection().library));
      return TRUE;
    }
    return RDialog::DialogFunction(msg, wp, lp);
  }

  bool CanClose() override {
    // The question comes up when a typed name or a changed choice of at least two parts has not
    // been registered. Declining it keeps the dialog open and nothing is written.
    if (nameEdited_ || (selectionChanged_ && parts_.size() >= 2))
      if (!AskId(0, IDS_PARTS_TOO_MANY)) return false;
    WriteBack();
    if (!lastRegistered_.empty()) {
      char name[25] = {};
      std::snprintf(name, sizeof name, "%s", lastRegistered_.c_str());
      // The settings hold a fixed field of 25 bytes. It is copied from a zeroed buffer, so no rest
      // of a longer earlier name is left behind the terminator.
      std::memcpy(ProgramSettings + kRollerSetNameOffset, name, 25);
    }
    return true;
  }

 private:
  // Rebuilding the list can change every position, so the callers set or clear the grid's
  // selection afterwards.
  void FillGrid() {
    LibraryAccess* library = PartsSelection().library;
    int n = library ? library->MakeNameList() : 0;
    if (library && (PartsViewFlags.Get() & 1)) library->SortIndex();
    grid_->SetCount(n);
  }

  void ShowCount() {
    char text[32];
    std::snprintf(text, sizeof text, "選択数：%d", (int)parts_.size());
    ::SetDlgItemTextA(HWindow, IDC_ROLLER_COUNT, text);
    EnableItem(IDC_ROLLER_CLEAR, !parts_.empty());
  }

  void UpdateRegister() {
    const bool named = ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_ROLLER_NAME)) > 0;
    // A roller set needs a name and at least two parts. The button is switched only when this
    // state changes, while the hint is renewed each time.
    const bool on = named && parts_.size() >= 2;
    if (on != registerEnabled_) EnableItem(IDC_ROLLER_REGISTER, on);
    registerEnabled_ = on;
    ShowRegisterHint(on);
  }

  void DisableRegister() {
    EnableItem(IDC_ROLLER_REGISTER, false);
    registerEnabled_ = false;
    ShowRegisterHint(false);
  }

  // A greyed 登録 says what it waits for: two parts at least, and the set's name.
  void ShowRegisterHint(bool enabled) {
    // Missing parts are named first; the missing name is mentioned only once two parts are chosen.
    const char* hint = enabled ? "" : parts_.size() < 2 ? "部品を2つ以上選ぶと登録できます。" : "ｾｯﾄ名を入れると登録できます。";
    ::SetDlgItemTextA(HWindow, IDC_ROLLER_HINT, hint);
  }

  void ShowPartInfo(int item) {
    LibraryAccess* library = PartsSelection().library;
    // A part that is no longer selected gives the bare labels, which is also how callers clear the
    // fields by passing -1.
    if (!library || item < 0 || !grid_->IsSelected(item)) {
      ::SetDlgItemTextA(HWindow, IDC_PARTS_NAME_TEXT, "部品名：");
      ::SetDlgItemTextA(HWindow, IDC_PARTS_COLOURS, "色数：");
      ::SetDlgItemTextA(HWindow, IDC_PARTS_SIZE, "ｻｲｽﾞ：");
      return;
    }
    // The part's own size: the loaded picture is its small icon.
    char text[64];
    std::snprintf(text, sizeof text, "ｻｲｽﾞ：%dx%d", (int)library->fullWidth, (int)library->fullHeight);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_SIZE, text);
    const int bits = library->picture.bits;
    std::snprintf(text, sizeof text, "色数：%s",
                  bits == 4 ? "16色" : bits == 8 ? "256色" : bits == 24 ? "ﾌﾙｶﾗｰ" : "ﾓﾉｸﾛ");
    ::SetDlgItemTextA(HWindow, IDC_PARTS_COLOURS, text);
    const char* name = library->PartsName(item);
    std::snprintf(text, sizeof text, "部品名：%s", name ? name : "");
    ::SetDlgItemTextA(HWindow, IDC_PARTS_NAME_TEXT, text);
  }

  // The grid has already toggled the item when this is called. A part that is refused must
  // therefore be deselected again, and it never enters parts_.
  void GridClicked() {
    LibraryAccess* library = PartsSelection().library;
    const int item = grid_->Grid().lastToggled;
    if (!library || item < 0) return;
    const int record = library->RecordAt(item);
    if (grid_->IsSelected(item)) {
      // The count includes the part just clicked, so 50 are allowed and the 51st is refused.
      if (grid_->SelectedCount() > 50) {
        ShowMessageId(IDS_PARTS_FULL);
        Deselect(item);
        return;
      }
      // The part must be loaded before its size can be shown and compared with the limit of 500
      // dots a side.
      library->LoadSmall(item);
      ShowPartInfo(item);
      if (library->fullWidth > 500 || library->fullHeight > 500) {
        ShowMessageId(IDS_PARTS_TOO_BIG);
        Deselect(item);
        return;
      }
      // Parts are added in the order they are clicked, and Register puts them into the set in that
      // order.
      if (std::find(parts_.begin(), parts_.end(), record) == parts_.end()) parts_.push_back(record);
    } else {
      parts_.erase(std::remove(parts_.begin(), parts_.end(), record), parts_.end());
      ShowPartInfo(-1);
    }
    ShowCount();
    UpdateRegister();
    selectionChanged_ = true;
  }

  void Deselect(int item) {
    const uint16_t i = (uint16_t)item;
    grid_->SelectItems(&i, 1, false);
    ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
  }

  void Register() {
    LibraryAccess* library = PartsSelection().library;
    if (!library) return;
    const std::string name = DlgItemText(HWindow, IDC_ROLLER_NAME, 24);
    // Names are compared exactly, including case. A match means the new set replaces the old one,
    // after a question.
    auto same = std::find_if(sets_.begin(), sets_.end(), [&](SRollerSet* s) { return name == s->name; });
    if (same != sets_.end() && !AskId(0, 6140)) return;
    SRollerSet* set = nullptr;
    // The new set is built before the old one is touched, so running out of memory leaves all sets
    // as they were.
    try {
      set = new SRollerSet((int)parts_.size(), library->path, name.c_str());
    } catch (const std::bad_alloc&) {
      ShowMessageId(10201);
      return;
    }
    // A part is stored with its record number and its name; the name has to be looked up through
    // the current list position.
    for (size_t i = 0; i < parts_.size(); ++i)
      set->SetPart((int)i, parts_[i], library->PartsName(library->GetRelativeIndex(parts_[i])));
    if (same != sets_.end()) {
      // The new set takes the replaced one's place (and number), with the default roller
      // parameters of a new set.
      const int at = FindCaseExactListString(::GetDlgItem(HWindow, IDC_ROLLER_SETS), (*same)->name);
      if (at >= 0) ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_DELETESTRING, at, 0);
      delete *same;
      *same = set;
    } else {
      // A new set goes to the front, and WriteBack gives the front the highest number, so the
      // numbers of the other sets do not move.
      sets_.insert(sets_.begin(), set);
    }
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_ADDSTRING, 0, (LPARAM)set->name);
    lastRegistered_ = set->name;
    nameEdited_ = selectionChanged_ = false;
  }

  void ShowSet(const char* name) {
    nameEdited_ = selectionChanged_ = false;
    // SetDlgItemText sends EN_CHANGE before it returns, so the flag needs to be up only around
    // this call.
    programChange_ = true;
    ::SetDlgItemTextA(HWindow, IDC_ROLLER_NAME, name);
    programChange_ = false;
    grid_->ClearMultiSelection();
    parts_.clear();
    DisableRegister();
    auto it = std::find_if(sets_.begin(), sets_.end(), [&](SRollerSet* s) { return std::strcmp(s->name, name) == 0; });
    if (it == sets_.end()) return;
    SRollerSet* set = *it;
    LibraryAccess* library = PartsSelection().library;
    // A set can belong to another library than the one shown. That one is opened first, because
    // record numbers have a meaning only in their own library.
    if (library && std::strcmp(set->LibraryPath(), library->path) != 0) {
      if (!DlgFileExists(set->LibraryPath())) ShowMessageIdFormat(IDS_PARTS_FILE_MISSING, set->LibraryPath());
      else OpenLibrary(set->LibraryPath());
      // OpenLibrary closes the old library, so the local pointer must be fetched again.
      library = PartsSelection().library;
    }
    if (library) {
      std::vector<uint16_t> items;
      for (int i = 0; i < set->count; ++i) {
        int record = 0;
        set->GetPart(i, &record);
        const int at = library->GetRelativeIndex(record);
        // A record the library no longer lists is left out, so the selection may be smaller than
        // the stored set.
        if (at < 0) continue;
        parts_.push_back(record);
        items.push_back((uint16_t)at);
      }
      grid_->SelectItems(items.data(), (int)items.size(), true);
      if (!items.empty()) grid_->SetMarked(items[0]);
    }
    ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
    ShowCount();
    const int at = FindCaseExactListString(::GetDlgItem(HWindow, IDC_ROLLER_SETS), name);
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_SETCURSEL, at, 0);
    EnableItem(IDC_PARTS_DELETE, at >= 0);
  }

  void SetListSelection() {
    // If the user does not want to drop the typed name, the list's new selection is taken back and
    // the fields stay as they are.
    if (nameEdited_ && parts_.size() >= 2 && !AskId(0, IDS_PARTS_TOO_MANY)) {
      ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_SETCURSEL, (WPARAM)-1, 0);
      return;
    }
    const int at = (int)::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    char name[64] = {};
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_GETTEXT, at, (LPARAM)name);
    ShowSet(name);
  }

  void DeleteSet() {
    const int at = (int)::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    char name[64] = {};
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_GETTEXT, at, (LPARAM)name);
    if (!AskId(0, IDS_PARTS_ASK_DELETE)) return;
    auto it = std::find_if(sets_.begin(), sets_.end(), [&](SRollerSet* s) { return std::strcmp(s->name, name) == 0; });
    // The set goes from memory here. Its stored copy is dealt with by WriteBack when the dialog
    // closes.
    if (it != sets_.end()) {
      delete *it;
      sets_.erase(it);
    }
    ::SendDlgItemMessageA(HWindow, IDC_ROLLER_SETS, LB_DELETESTRING, at, 0);
    programChange_ = true;
    ::SetDlgItemTextA(HWindow, IDC_ROLLER_NAME, "");
    programChange_ = false;
    // The parts shown belonged to the deleted set, so they are deselected with it.
    DeselectAll();
    EnableItem(IDC_PARTS_DELETE, false);
    nameEdited_ = selectionChanged_ = false;
  }

  // Clears the grid's marks and the record list together, as the two must describe the same parts.
  void DeselectAll() {
    grid_->ClearMultiSelection();
    parts_.clear();
    ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
    EnableItem(IDC_ROLLER_CLEAR, false);
    DisableRegister();
    ShowCount();
    ShowPartInfo(-1);
  }

  void ToggleSort() {
    if (!PartsSelection().library) return;
    PartsViewFlags.Set((uint8_t)(PartsViewFlags.Get() ^ 1));
    ::CheckDlgButton(HWindow, IDC_PARTS_SORT, (PartsViewFlags.Get() & 1) ? BST_CHECKED : BST_UNCHECKED);
    FillGrid();
    LibraryAccess* library = PartsSelection().library;
    std::vector<uint16_t> items;
    // parts_ holds record numbers and is unaffected by the sort. Only the grid's positions are
    // worked out anew, in the same order as before.
    for (int record : parts_) items.push_back((uint16_t)library->GetRelativeIndex(record));
    grid_->SelectItems(items.data(), (int)items.size(), true);
    if (!items.empty()) grid_->SetMarked(items[0]);
    ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
  }

  void OpenLibrary(const char* path) {
    // The current library is closed before the new one is opened, so a failure leaves the dialog
    // without a library. The path must not be the closed library's own buffer, which is why
    // FileButton works on a copy.
    ClosePartsSelectionLibrary();
    LibraryAccess* library = OpenPartsLibrary(path, 0);
    if (!library) {
      ShowMessageId(IDS_PARTS_CANNOT_OPEN);
      ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
      return;
    }
    PartsSelection().library = library;
    SetLibraryTarget(library);
    selectionChanged_ = false;
    FillGrid();
    // The chosen records belong to the old library. ShowSet fills them in again after this
    // returns.
    parts_.clear();
    grid_->ClearMultiSelection();
    DisableRegister();
    ShowPartInfo(-1);
    if (PartsSelection().history) PartsSelection().history->Add(library);
    ::SetDlgItemTextA(HWindow, IDC_PARTS_TITLE, DisplayLibraryTitle(library).c_str());
    ::InvalidateRect(::GetDlgItem(HWindow, IDC_PARTS_KIND_ICON), nullptr, TRUE);
    ShowCount();
  }

  void FileButton() {
    if (nameEdited_ && parts_.size() >= 2 && !AskId(0, IDS_PARTS_TOO_MANY)) return;
    char path[MAX_PATH] = {};
    if (PartsSelection().library) std::snprintf(path, sizeof path, "%s", PartsSelection().library->path);
    grid_->drawing = false;
    // A cancelled chooser puts back the path of the current library, which is then opened again
    // with no parts chosen.
    if (!ChoosePartsFile(HWindow, 0, path, 0) && PartsSelection().library)
      std::snprintf(path, sizeof path, "%s", PartsSelection().library->path);
    grid_->drawing = true;
    if (DlgFileExists(path)) {
      OpenLibrary(path);
    } else {
      ShowMessageIdFormat(IDS_PARTS_FILE_MISSING, path);
      ::InvalidateRect(grid_->HWindow, nullptr, TRUE);
    }
  }

  // The list was built with each loaded set in front: saving from the front as L-1 .. 0
  // gives unchanged sets their numbers back, and the numbers stay without gaps.
  void WriteBack() {
    const int L = (int)sets_.size();
    // Surplus numbers are cleared first, from the top. With 5 sets loaded and 3 left, numbers 4
    // and 3 go, and the loop below stores the three as 2, 1 and 0.
    for (int n = loaded_ - 1; n >= L; --n) SaveStampRollerSet(n, nullptr);
    for (int i = 0; i < L; ++i) SaveStampRollerSet(L - 1 - i, sets_[i]);
  }

  std::string start_;
  IconsShow* grid_;
  // Owned here, with the highest number in front. The list box has its own order, so the two are
  // matched by name and not by index.
  std::vector<SRollerSet*> sets_;
  int loaded_ = 0;
  // Record numbers of the chosen parts, in the order in which they go into the set.
  std::vector<int> parts_;
  // The first two mark work not yet registered, which CanClose asks about; programChange_ is up
  // only while the program itself sets the name field.
  bool nameEdited_ = false, selectionChanged_ = false, programChange_ = false;
  bool registerEnabled_ = true;
  // The set registered last, kept for the program settings. It stays empty, and the settings
  // unchanged, if nothing was registered.
  std::string lastRegistered_;
  std::unique_ptr<FepControl> fep_;
};

}  // namespace

void ManageStampRollers(const char* setName) {
  std::string start = DefaultStampLibraryPath();
  const char* shown = nullptr;
  if (setName) {
    if (std::unique_ptr<SRollerSet> set{FindStampRollerSet(setName)}) {
      // The path is copied, because the set is freed at the end of this block.
      start = std::string(set->LibraryPath()).substr(0, 256);
      // An unknown set name leaves shown null, so the manager opens on the default library without
      // a set.
      shown = setName;
    }
  }
  PartsSelectionState& s = PartsSelection();
  LibraryHistory history;
  s.history = &history;
  ClosePartsSelectionLibrary();
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s", start.c_str());
  bool ok = false;
  // Two libraries can be tried: the starting one and one picked by the user. A library without
  // parts counts as a failure, since no roller can be built from it.
  for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
    s.library = OpenPartsLibrary(path, 0);
    if (s.library) {
      SetLibraryTarget(s.library);
      if (s.library->head.maximum == 0 || s.library->head.count == 0) ShowMessageId(IDS_PARTS_EMPTY);
      else ok = true;
    }
    if (ok) break;
    ClosePartsSelectionLibrary();
    if (attempt == 1 || !ChoosePartsFile(nullptr, 0, path, 0)) break;
  }
  if (ok) {
    history.Add(s.library);
    TApplication* app = TApplication::Current();
    // The dialog is local to this block because its destructor still uses the selection's library,
    // which is closed after the block.
    MngRollerDlg dialog(app ? app->GetMainWindow() : nullptr, shown);
    dialog.Execute();
  }
  ClosePartsSelectionLibrary();
  // history is a local object, so the shared pointer to it is cleared before the function returns.
  s.history = nullptr;
}
