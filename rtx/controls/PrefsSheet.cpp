// The options sheet and its pages. Pages are modeless child dialogs placed over the page
// frame; their captions label the tabs.
#include "rtx/controls/PrefsSheet.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/BmpIcon.h"
#include "rtx/controls/PrefsSheetIds.h"
#include "rtx/controls/ToolBarLayout.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/controls/FolderChooser.h"
#include "rtx/core/PluginFolders.h"
#include "rtx/controls/ToolImages.h"
#include "rtx/controls/ToolTables.h"

// ---- base_prefs_sheet ----

DEFINE_RESPONSE_TABLE1(base_prefs_sheet, SzDialog)
  EV_NOTIFY(IDC_PREFS_TAB, TCN_SELCHANGE, EvTabChange),
  EV_COMMAND(IDHELP, CmSheetHelp),
END_RESPONSE_TABLE;

base_prefs_sheet::base_prefs_sheet(TWindow* parent, TResId resId, bool withStatusBar)
    : SzDialog(resId, parent, withStatusBar) {}

// Each page's window is destroyed before its object is deleted. The slot is then cleared, so no
// pointer to a deleted page remains in pages_.
base_prefs_sheet::~base_prefs_sheet() {
  for (int i = pageCount_ - 1; i >= 0; --i) {
    if (!pages_[i]) continue;
    if (pages_[i]->GetHandle()) pages_[i]->Destroy(IDCANCEL);
    delete pages_[i];
    pages_[i] = nullptr;
  }
}

// A hidden page is also disabled, so the keyboard cannot reach its controls. shownPage_ changes
// only when a page is shown; hiding one leaves it as it was, and a page without a window is passed
// over.
void base_prefs_sheet::ShowPage(int i, bool show) {
  HWND page = pages_[i] ? pages_[i]->GetHandle() : nullptr;
  if (!page) return;
  ::EnableWindow(page, show);
  ::ShowWindow(page, show ? SW_SHOW : SW_HIDE);
  if (show) shownPage_ = i;
}

// Creates every page at once, adds a tab from its caption, and then resizes the sheet to the
// largest page. With a frame of 300 x 200 and a largest page of 340 x 230, the tab control and the
// sheet grow by 40 x 30 and the buttons move by the same amounts.
void base_prefs_sheet::SetupWindow() {
  SzDialog::SetupWindow();
  HWND sheet = GetHandle();
  HWND tab = ::GetDlgItem(sheet, IDC_PREFS_TAB);
  RECT frame{};
  ::GetWindowRect(::GetDlgItem(sheet, IDC_PREFS_FRAME), &frame);
  ::MapWindowPoints(nullptr, sheet, (POINT*)&frame, 2);
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  int maxWidth = 0, maxHeight = 0;
  for (int i = 0; i < pageCount_; ++i) {
    prefs_page* page = pages_[i];
    // Creating the page runs its SetupWindow and so its LoadSettings. Every page therefore has
    // filled controls even if its tab is never opened, which CloseWindow relies on when it stores
    // them all.
    page->Create();
    HWND h = page->GetHandle();
    char caption[256] = "";
    ::GetWindowTextA(h, caption, sizeof caption);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    ::SendMessageA(tab, TCM_INSERTITEMA, i, (LPARAM)&item);
    RECT r{};
    ::GetWindowRect(h, &r);
    if (r.right - r.left > maxWidth) maxWidth = r.right - r.left;
    if (r.bottom - r.top > maxHeight) maxHeight = r.bottom - r.top;
    ::SetWindowPos(h, HWND_TOP, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowPage(i, (uint32_t)i == selectedPage_);
  }
  ::SendMessageA(tab, TCM_SETCURSEL, selectedPage_, 0);
  // Either difference may be negative, in which case the sheet shrinks to its pages.
  const int dx = maxWidth - frameWidth, dy = maxHeight - frameHeight;
  auto grow = [](HWND w, int ddx, int ddy) {
    RECT r{};
    ::GetWindowRect(w, &r);
    ::SetWindowPos(w, nullptr, 0, 0, r.right - r.left + ddx, r.bottom - r.top + ddy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  grow(tab, dx, dy);
  if (moveButtons_) {
    // The buttons keep their size and move with the lower right corner; one that the template
    // lacks is skipped.
    for (int id : {IDOK, IDCANCEL, 9}) {
      HWND b = ::GetDlgItem(sheet, id);
      if (!b) continue;
      RECT r{};
      ::GetWindowRect(b, &r);
      ::MapWindowPoints(nullptr, sheet, (POINT*)&r, 2);
      ::SetWindowPos(b, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  grow(sheet, dx, dy);
  // The dialog base placed the sheet at its template's size: placed again at the size of
  // its largest page, it stays whole on the screen.
  PlaceByRule();
}

LRESULT base_prefs_sheet::EvTabChange(NMHDR&) {
  OnTabChanged();
  return 0;
}

// The old page is hidden first, while shownPage_ still names it; showing the new one then
// overwrites shownPage_. No selection (-1) and a click on the tab already shown change nothing.
// The focus goes to the tab control, since the control that had it may now be hidden.
void base_prefs_sheet::OnTabChanged() {
  HWND tab = ::GetDlgItem(GetHandle(), IDC_PREFS_TAB);
  const int selected = (int)::SendMessageA(tab, TCM_GETCURSEL, 0, 0);
  if (selected < 0 || selected >= pageCount_ || selected == shownPage_) return;
  ShowPage(shownPage_, false);
  ShowPage(selected, true);
  ::SetFocus(tab);
}

void base_prefs_sheet::CmSheetHelp() {
  const prefs_page* page = Page(shownPage_);
  if (!page) return;
  // The page's dialog resource number is what selects its help.
  if (ShowProgramHelp(GetHandle(), (int)page->GetResourceId().GetInt(), 2)) helpShown_ = 1;
}

// OK stores every page, opened or not, and takes the current tab into selectedPage_. Any other
// result leaves the settings and selectedPage_ alone. This happens before the base class closes
// the dialog, because the pages read their values from live controls.
void base_prefs_sheet::CloseWindow(int result) {
  if (result == IDOK) {
    for (int i = 0; i < pageCount_; ++i)
      if (pages_[i]) pages_[i]->StoreSettings();
    const int selected = (int)::SendDlgItemMessageA(GetHandle(), IDC_PREFS_TAB, TCM_GETCURSEL, 0, 0);
    if (selected >= 0) selectedPage_ = (uint32_t)selected;
  }
  TDialog::CloseWindow(result);
}

// ---- prefs_page ----

void prefs_page::SetupWindow() {
  RDialog::SetupWindow();
  LoadSettings();
}

// UDM_SETRANGE takes the upper bound in the low word and the lower bound in the high word, which
// is why the arguments change places. Bounds and position are 16-bit values; the largest used here
// is 9999.
void SetUpDownRange(HWND upDown, int lower, int upper, int position) {
  ::SendMessageA(upDown, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
  ::SendMessageA(upDown, UDM_SETPOS, 0, MAKELPARAM(position, 0));
}

namespace {
constexpr int32_t kClosedHandCursor = 16;  // the program's cursor of a drag

bool Checked(HWND page, int id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { ::CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Text that does not start with a number, or an empty field, counts as 0 and is then clamped. For
// the undo field (2 to 99) an empty text gives 2 and "150" gives 99.
int ClampedNumber(HWND page, int id, int low, int high) {
  char text[16] = "";
  ::GetDlgItemTextA(page, id, text, sizeof text);
  int v = std::atoi(text);
  return v < low ? low : v > high ? high : v;
}

void SetSpin(HWND page, int spin, int low, int high, int value) {
  SetUpDownRange(::GetDlgItem(page, spin), low, high, value);
}

void SetNumber(HWND page, int id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  ::SetDlgItemTextA(page, id, text);
}

// Colour set around the picture: bit 3 grey wins over bit 2 black; neither, the system's.
constexpr uint8_t kSurroundBlack = 0x04, kSurroundGrey = 0x08;

// Converts between the setting's byte order and COLORREF: 0x112233 becomes 0x332211. Applying it
// twice gives the same 24-bit colour back; the top byte is dropped.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0x00FF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16); }

// The program installs its colour chooser; until then the well does nothing.
MaskColourChooser gMaskColourChooser = nullptr;
// The option value the colour wells open the chooser with.
constexpr int kColourWellHelp = 7094;

// Page of general program options. The controls hold the pending values until OK, except for the
// mask colour: its well is drawn by the page, so the pending colour lives in maskColour_.
class appl_prefs_page : public prefs_page {
 public:
  explicit appl_prefs_page(TWindow* parent) : prefs_page(parent, IDD_RTX_PREFS_APPL) {
    RegisterBmpIconClass(::GetModuleHandleA(nullptr));
    new BmpIcon(this, IDC_APPL_PENCIL_PICTURE, IDC_APPL_PENCIL_PICTURE, 0);
    new BmpIcon(this, IDC_APPL_CROSS_PICTURE, IDC_APPL_CROSS_PICTURE, 0);
  }

  void LoadSettings() override {
    HWND h = GetHandle();
    ::SendDlgItemMessageA(h, IDC_APPL_UNDO, EM_LIMITTEXT, 3, 0);
    ::SendDlgItemMessageA(h, IDC_APPL_PARTS_LIMIT, EM_LIMITTEXT, 4, 0);
    // A stored count outside 2 to 99 is shown clamped, and OK then stores the clamped value: 0
    // appears as 2 and is saved as 2.
    const int undo = UndoCount.Get();
    SetSpin(h, IDC_APPL_UNDO_SPIN, 2, 99, undo < 2 ? 2 : undo > 99 ? 99 : undo);
    SetNumber(h, IDC_APPL_UNDO, undo < 2 ? 2 : undo > 99 ? 99 : undo);
    const int limit = PartsSizeLimit.Get();
    const int clampedLimit = limit < 100 ? 100 : limit > 9999 ? 9999 : limit;
    SetSpin(h, IDC_APPL_PARTS_SPIN, 100, 9999, clampedLimit);
    SetNumber(h, IDC_APPL_PARTS_LIMIT, clampedLimit);
    Check(h, IDC_APPL_SUPPRESS, SuppressMessages.Get() != 0);
    const uint8_t mmx = MmxFlags.Get();
    // Bit 0x01 decides whether the box can be used at all, bit 0x80 holds its state. The tick
    // needs both; with 0x01 clear the box is disabled and StoreSettings leaves the flags
    // untouched.
    Check(h, IDC_APPL_MMX, (mmx & 0x01) && (mmx & 0x80));
    ::EnableWindow(::GetDlgItem(h, IDC_APPL_MMX), (mmx & 0x01) != 0);
    maskColour_ = MaskDisplayColor.Get() & 0xFFFFFF;
    const uint8_t pointer = PointerFlags.Get();
    // One bit stands for the pair of buttons: 0x01 set means the pencil, clear means the cross.
    // Bit 0x02 is independent of it.
    Check(h, (pointer & 0x01) ? IDC_APPL_PENCIL : IDC_APPL_CROSS, true);
    Check(h, IDC_APPL_PEN_TIP, (pointer & 0x02) != 0);
    Check(h, IDC_APPL_PALETTE_PICK, (PanelFlags.Get() & 0x40) != 0);
    Check(h, IDC_APPL_CLEAR_CLIP, ClearClipboardAtExit.Get() != 0);
    Check(h, IDC_APPL_KEEP_ON_SCREEN, !PalettesOffScreen.Get());
    Check(h, IDC_APPL_CENTRE, CenterPictureByte.Get() != 0);
    const uint8_t surround = ProgramSettings[4];
    Check(h, (surround & kSurroundGrey) ? IDC_APPL_GREY : (surround & kSurroundBlack) ? IDC_APPL_BLACK : IDC_APPL_SYSTEM, true);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    // The well is owner-drawn. BF_ADJUST shrinks r to the inside of the edge and one more pixel is
    // left free before the colour is filled in; the focus rectangle uses the untouched item
    // rectangle.
    if (msg == WM_DRAWITEM && wp == IDC_APPL_MASK_COLOUR) {
      const DRAWITEMSTRUCT& item = *(const DRAWITEMSTRUCT*)lp;
      RECT r = item.rcItem;
      ::DrawEdge(item.hDC, &r, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
      const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(SwapRedBlue(maskColour_)));
      ::InflateRect(&r, -1, -1);
      ::FillRect(item.hDC, &r, brush.Get());
      if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
      return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDC_APPL_MASK_COLOUR && HIWORD(wp) == BN_CLICKED) {
      // Only the sample changes here; the setting follows on OK.
      HWND well = ::GetDlgItem(GetHandle(), IDC_APPL_MASK_COLOUR);
      // The 64-bit answer keeps "nothing chosen" (-1) apart from any 32-bit colour value. Without
      // an installed chooser the answer is also -1 and the sample stays.
      const int64_t chosen =
          gMaskColourChooser ? gMaskColourChooser(GetHandle(), maskColour_, "ﾏｽｸ表示色", kColourWellHelp, well) : -1;
      if (chosen >= 0) {
        maskColour_ = (uint32_t)chosen & 0xFFFFFF;
        ::InvalidateRect(::GetDlgItem(GetHandle(), IDC_APPL_MASK_COLOUR), nullptr, TRUE);
      }
      return TRUE;
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

  void StoreSettings() override {
    HWND h = GetHandle();
    PartsSizeLimit.Set(ClampedNumber(h, IDC_APPL_PARTS_LIMIT, 100, 9999));
    UndoCount.Set((uint16_t)ClampedNumber(h, IDC_APPL_UNDO, 2, 99));
    MaskDisplayColor.Set(maskColour_);
    // The views show the mask in its colour again.
    if (gCurrentPicture) gCurrentPicture->flags |= kPictRefreshViews;
    SuppressMessages.Set(Checked(h, IDC_APPL_SUPPRESS) ? 1 : 0);
    ClearClipboardAtExit.Set(Checked(h, IDC_APPL_CLEAR_CLIP) ? 1 : 0);
    // Only bit 0x40 belongs to this page; the others are written back as they were read. The
    // pointer and surround flags below are treated the same way, with their own bits cleared first
    // and then set from the buttons.
    const uint32_t panel = PanelFlags.Get();
    PanelFlags.Set(Checked(h, IDC_APPL_PALETTE_PICK) ? panel | 0x40 : panel & ~0x40u);
    uint8_t pointer = PointerFlags.Get() & ~0x03;
    if (!Checked(h, IDC_APPL_CROSS)) pointer |= 0x01;
    if (Checked(h, IDC_APPL_PEN_TIP)) pointer |= 0x02;
    PointerFlags.Set(pointer);
    const uint8_t mmx = MmxFlags.Get();
    if (mmx & 0x01) MmxFlags.Set(Checked(h, IDC_APPL_MMX) ? mmx | 0x80 : mmx & 0x7F);
    PalettesOffScreen.Set(!Checked(h, IDC_APPL_KEEP_ON_SCREEN));
    // Both bits are cleared first, so choosing the system colour is stored as neither bit set.
    uint8_t surround = ProgramSettings[4] & ~(kSurroundBlack | kSurroundGrey);
    if (Checked(h, IDC_APPL_BLACK)) surround |= kSurroundBlack;
    if (Checked(h, IDC_APPL_GREY)) surround |= kSurroundGrey;
    ProgramSettings[4] = surround;
    CenterPictureByte.Set(Checked(h, IDC_APPL_CENTRE) ? 1 : 0);
  }

 private:
  uint32_t maskColour_ = 0;
};

constexpr const char* kResampleNames[] = {"しない", "線形", "３次（強調）"};
constexpr const char* kAntiAliasNames[] = {"弱く（３）", "強く（５）"};
constexpr const char* kMoveModeNames[] = {"通常", "輪郭付き", "一部分のみ"};
constexpr const char* kMoveSizeNames[] = {"150", "300", "450", "600"};
constexpr const char* kColourModelNames[] = {"HSV", "CMY"};

// Page of editing options. Its lists store either the item's index (resampling, anti-aliasing,
// colour model) or a value derived from the item (move mode and move size), so the order of the
// name tables above is part of the stored format.
class edit_prefs_page : public prefs_page {
 public:
  explicit edit_prefs_page(TWindow* parent) : prefs_page(parent, IDD_RTX_PREFS_EDIT) {}

  void LoadSettings() override {
    HWND h = GetHandle();
    ::SendDlgItemMessageA(h, IDC_EDIT_ROTATION, EM_LIMITTEXT, 3, 0);
    ::SendDlgItemMessageA(h, IDC_EDIT_THRESHOLD, EM_LIMITTEXT, 3, 0);
    // The angle is stored in sixteenths of a degree: 1440 / 16 shows 90, and OK stores 90 * 16 =
    // 1440 again. The field takes whole degrees from 0 to 359.
    int degrees = FixedRotationAngle.Get() / 16;
    degrees = degrees < 0 ? 0 : degrees > 359 ? 359 : degrees;
    SetSpin(h, IDC_EDIT_ROTATION_SPIN, 0, 359, degrees);
    SetNumber(h, IDC_EDIT_ROTATION, degrees);
    SetSpin(h, IDC_EDIT_THRESHOLD_SPIN, 0, 255, MaskThreshold.Get());
    SetNumber(h, IDC_EDIT_THRESHOLD, MaskThreshold.Get());
    Fill(IDC_EDIT_RESAMPLE, kResampleNames, 3, ResampleQuality.Get());
    Fill(IDC_EDIT_ANTIALIAS, kAntiAliasNames, 2, AntiAliasQuality.Get());
    const uint8_t mode = SelectionMoveMode.Get();
    // The mode is a bit value, not an index: 0x02 selects item 1, 0x04 item 2, neither item 0.
    // StoreSettings reverses this by doubling the index, so items 0, 1 and 2 give 0, 2 and 4.
    Fill(IDC_EDIT_MOVE_MODE, kMoveModeNames, 3, (mode & 0x02) ? 1 : (mode & 0x04) ? 2 : 0);
    // A stored size that matches none of the four names selects the first, 150.
    int sizeItem = 0;
    for (int i = 0; i < 4; ++i)
      if (std::atoi(kMoveSizeNames[i]) == SelectionMoveSize.Get()) sizeItem = i;
    Fill(IDC_EDIT_MOVE_SIZE, kMoveSizeNames, 4, sizeItem);
    ::EnableWindow(::GetDlgItem(h, IDC_EDIT_MOVE_SIZE), mode != 0);
    Fill(IDC_EDIT_COLOUR_MODEL, kColourModelNames, 2, ColourModel.Get());
    Check(h, IDC_EDIT_EDIT_AFTER, NoEditAfterDrawing.Get() == 0);
    Check(h, IDC_EDIT_TRAIL, (DrawFlags.Get() & 0x04) != 0);
    Check(h, IDC_EDIT_REDUCE, (DrawFlags.Get() & 0x02) != 0);
    FitComboLists();
  }

  // The size applies to the two special move modes, so its list is enabled for items 1 and 2 and
  // disabled for item 0 or no selection.
  void MoveModeChanged() {
    const int item = (int)::SendDlgItemMessageA(GetHandle(), IDC_EDIT_MOVE_MODE, CB_GETCURSEL, 0, 0);
    ::EnableWindow(::GetDlgItem(GetHandle(), IDC_EDIT_MOVE_SIZE), item > 0);
  }

  void StoreSettings() override {
    HWND h = GetHandle();
    FixedRotationAngle.Set(ClampedNumber(h, IDC_EDIT_ROTATION, 0, 359) * 16);
    MaskThreshold.Set((uint8_t)ClampedNumber(h, IDC_EDIT_THRESHOLD, 0, 255));
    ResampleQuality.Set((uint8_t)Selected(IDC_EDIT_RESAMPLE));
    AntiAliasQuality.Set((uint8_t)Selected(IDC_EDIT_ANTIALIAS));
    const int model = Selected(IDC_EDIT_COLOUR_MODEL);
    if (model != ColourModel.Get()) ColourModel.Set((uint8_t)model);
    const int mode = Selected(IDC_EDIT_MOVE_MODE);
    SelectionMoveMode.Set((uint8_t)(mode * 2));
    // The size is read from the list's text, so "450" is stored as 450. In the normal mode the
    // list is disabled and the stored size is kept for the next time.
    if (mode != 0) {
      char text[9] = "";
      ::GetDlgItemTextA(h, IDC_EDIT_MOVE_SIZE, text, sizeof text);
      SelectionMoveSize.Set(std::atoi(text));
    }
    NoEditAfterDrawing.Set(Checked(h, IDC_EDIT_EDIT_AFTER) ? 0 : 1);
    uint8_t flags = DrawFlags.Get() & ~0x06;
    if (Checked(h, IDC_EDIT_TRAIL)) flags |= 0x04;
    if (Checked(h, IDC_EDIT_REDUCE)) flags |= 0x02;
    DrawFlags.Set(flags);
  }

 private:
  // Appends the names in table order, so that item indexes equal table indexes. A stored value
  // outside the table selects item 0; it must run once per list, since it does not empty the list
  // first.
  void Fill(int id, const char* const* names, int count, int selected) {
    for (int i = 0; i < count; ++i) ::SendDlgItemMessageA(GetHandle(), id, CB_ADDSTRING, 0, (LPARAM)names[i]);
    ::SendDlgItemMessageA(GetHandle(), id, CB_SETCURSEL, selected >= 0 && selected < count ? selected : 0, 0);
  }
  int Selected(int id) const {
    const int item = (int)::SendDlgItemMessageA(GetHandle(), id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers -1 when nothing is selected; that counts as the first item.
    return item < 0 ? 0 : item;
  }

  DECLARE_RESPONSE_TABLE(edit_prefs_page);
};

DEFINE_RESPONSE_TABLE1(edit_prefs_page, prefs_page)
  EV_CHILD_NOTIFY(IDC_EDIT_MOVE_MODE, CBN_SELCHANGE, MoveModeChanged),
END_RESPONSE_TABLE;

// Page of file options: backups, old versions and the recent-files list. It borrows both list
// objects and does not delete them. Either may be null: the page then shows default backup
// settings or disables the clear button, and StoreSettings skips that object.
class file_prefs_page : public prefs_page {
 public:
  file_prefs_page(TWindow* parent, AutoBackupList* backups, RecentListBase* recent)
      : prefs_page(parent, IDD_RTX_PREFS_FILE), backups_(backups), recent_(recent) {}

  void LoadSettings() override {
    HWND h = GetHandle();
    for (int id : {IDC_FILE_INTERVAL, IDC_FILE_QUIET, IDC_FILE_RECENT_COUNT})
      ::SendDlgItemMessageA(h, id, EM_LIMITTEXT, 3, 0);
    const BackupSettings backup = backups_ ? backups_->Settings() : BackupSettings{};
    Check(h, IDC_FILE_KEEP_OLD, KeepOldVersions.Get() != 0);
    Check(h, IDC_FILE_AUTO_BACKUP, backup.enabled != 0);
    Check(h, IDC_FILE_ASK_BACKUP, backup.askFirst != 0);
    SetSpin(h, IDC_FILE_INTERVAL_SPIN, 0, 120, backup.interval);
    SetNumber(h, IDC_FILE_INTERVAL, backup.interval);
    SetSpin(h, IDC_FILE_QUIET_SPIN, 3, 120, backup.quietTime);
    SetNumber(h, IDC_FILE_QUIET, backup.quietTime);
    const uint8_t open = FileOpenFlags.Get();
    Check(h, IDC_FILE_SHOW_RECENT, (open & 0x01) != 0);
    Check(h, IDC_FILE_EDITABLE, (open & 0x02) != 0);
    SetSpin(h, IDC_FILE_COUNT_SPIN, 1, 9, RecentFilesShown.Get());
    SetNumber(h, IDC_FILE_RECENT_COUNT, RecentFilesShown.Get());
    ::EnableWindow(::GetDlgItem(h, IDC_FILE_CLEAR_RECENT), recent_ && recent_->Count() > 0);
    // Called by hand because setting the ticks above sends no BN_CLICKED. They read the ticks, so
    // they must come after them.
    AutoBackupClicked();
    ShowRecentClicked();
  }

  // Enables the backup fields according to the tick. Disabling leaves their contents, and
  // StoreSettings still saves them, so the interval survives while backups are off.
  void AutoBackupClicked() {
    const bool on = Checked(GetHandle(), IDC_FILE_AUTO_BACKUP);
    for (int id : {IDC_FILE_ASK_BACKUP, IDC_FILE_INTERVAL, IDC_FILE_INTERVAL_LABEL, IDC_FILE_INTERVAL_UNIT,
                   IDC_FILE_INTERVAL_SPIN, IDC_FILE_QUIET, IDC_FILE_QUIET_LABEL, IDC_FILE_QUIET_UNIT, IDC_FILE_QUIET_SPIN})
      ::EnableWindow(::GetDlgItem(GetHandle(), id), on);
  }

  void ShowRecentClicked() {
    const bool on = Checked(GetHandle(), IDC_FILE_SHOW_RECENT);
    for (int id : {IDC_FILE_RECENT_COUNT, IDC_FILE_COUNT_LABEL, IDC_FILE_COUNT_RANGE, IDC_FILE_COUNT_SPIN})
      ::EnableWindow(::GetDlgItem(GetHandle(), id), on);
  }

  // The list is emptied only by OK.
  void ClearRecentClicked() {
    // Just a note for StoreSettings; Cancel discards it together with the page. The button is
    // disabled as a sign that the request was taken.
    clearRecent_ = true;
    ::EnableWindow(::GetDlgItem(GetHandle(), IDC_FILE_CLEAR_RECENT), FALSE);
  }

  void StoreSettings() override {
    HWND h = GetHandle();
    RecentFilesShown.Set((uint8_t)ClampedNumber(h, IDC_FILE_RECENT_COUNT, 1, 9));
    // Clears the page's two bits and keeps the rest of the flags.
    uint8_t open = FileOpenFlags.Get() & ~0x03;
    if (Checked(h, IDC_FILE_SHOW_RECENT)) open |= 0x01;
    if (Checked(h, IDC_FILE_EDITABLE)) open |= 0x02;
    FileOpenFlags.Set(open);
    KeepOldVersions.Set(Checked(h, IDC_FILE_KEEP_OLD) ? 1 : 0);
    if (backups_) {
      backups_->SetEnabled(Checked(h, IDC_FILE_AUTO_BACKUP));
      backups_->SetAskFirst(Checked(h, IDC_FILE_ASK_BACKUP));
      backups_->SetInterval(ClampedNumber(h, IDC_FILE_INTERVAL, 0, 120));
      backups_->SetQuietTime(ClampedNumber(h, IDC_FILE_QUIET, 3, 120));
    }
    if (recent_) {
      // Emptied before the menu is rebuilt, so the new menu no longer shows the old entries.
      if (clearRecent_) recent_->Clear();
      recent_->RebuildFileMenu();
    }
  }

 private:
  AutoBackupList* backups_;
  RecentListBase* recent_;
  bool clearRecent_ = false;

  DECLARE_RESPONSE_TABLE(file_prefs_page);
};

DEFINE_RESPONSE_TABLE1(file_prefs_page, prefs_page)
  EV_CHILD_NOTIFY(IDC_FILE_AUTO_BACKUP, BN_CLICKED, AutoBackupClicked),
  EV_CHILD_NOTIFY(IDC_FILE_SHOW_RECENT, BN_CLICKED, ShowRecentClicked),
  EV_CHILD_NOTIFY(IDC_FILE_CLEAR_RECENT, BN_CLICKED, ClearRecentClicked),
END_RESPONSE_TABLE;

PluginRescanHook gPluginRescan = nullptr;

// The program's folder chooser, starting at the slot's folder.
bool ShellFolderChooser(HWND owner, const char* start, char* result) {
  // The result buffer must hold MAX_PATH bytes. It goes in carrying the start folder and comes
  // back with the chosen one; any answer other than 1 counts as no choice.
  std::snprintf(result, MAX_PATH, "%s", start ? start : "");
  return BrowseForFolder(owner, result, nullptr) == 1;
}

PluginFolderChooser gFolderChooser = ShellFolderChooser;

// Page of the plug-in folders. Slots count from 1 and slot n uses bit n - 1 of enabled_ and the
// control ids base + n, so slot 3 has bit 0x04. enabled_ is a working copy that reaches the
// setting on OK.
class plug_prefs_page : public prefs_page {
 public:
  explicit plug_prefs_page(TWindow* parent) : prefs_page(parent, IDD_RTX_PREFS_PLUGIN) {}

  void LoadSettings() override {
    HWND h = GetHandle();
    enabled_ = PluginFolderEnable.Get();
    for (int n = 1; n <= kPluginFolderSlots; ++n) {
      ::SendDlgItemMessageA(h, IDC_PLUG_EDIT_BASE + n, EM_LIMITTEXT, MAX_PATH - 1, 0);
      ::SetDlgItemTextA(h, IDC_PLUG_EDIT_BASE + n, FilterPluginFolder(n));
      ShowSlot(n);
    }
    Check(h, IDC_PLUG_MASK_EFFECT, PluginMaskEffect.Get() != 0);
  }

  void StoreSettings() override {
    HWND h = GetHandle();
    bool changed = false;
    for (int n = 1; n <= kPluginFolderSlots; ++n) {
      char text[MAX_PATH] = "";
      ::GetDlgItemTextA(h, IDC_PLUG_EDIT_BASE + n, text, sizeof text);
      // The comparison ignores case, so retyping a folder in other capitals is no change and
      // causes no rescan.
      if (::lstrcmpiA(text, FilterPluginFolder(n)) != 0) {
        SetFilterPluginFolder(n, text);
        changed = true;
      }
    }
    // The enable bits are set after the folders and before the hook runs, so the rescan sees the
    // complete new state. It runs once however many slots changed, and not at all if none did.
    if (changed || enabled_ != PluginFolderEnable.Get()) {
      PluginFolderEnable.Set(enabled_);
      if (gPluginRescan) gPluginRescan();
    }
    PluginMaskEffect.Set(Checked(h, IDC_PLUG_MASK_EFFECT) ? 1 : 0);
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      const int id = LOWORD(wp);
      // The slots start at 1, so the base id itself is outside the range and the last slot's id is
      // inside.
      if (id > IDC_PLUG_CHECK_BASE && id <= IDC_PLUG_CHECK_BASE + kPluginFolderSlots) {
        const int n = id - IDC_PLUG_CHECK_BASE;
        const uint8_t bit = (uint8_t)(1u << (n - 1));
        // Sets or clears just this slot's bit: with enabled_ 0x05, ticking slot 2 gives 0x07 and
        // unticking slot 1 gives 0x04.
        enabled_ = Checked(GetHandle(), id) ? enabled_ | bit : enabled_ & ~bit;
        ShowSlot(n);
        return TRUE;
      }
      if (id > IDC_PLUG_BROWSE_BASE && id <= IDC_PLUG_BROWSE_BASE + kPluginFolderSlots) {
        Browse(id - IDC_PLUG_BROWSE_BASE);
        return TRUE;
      }
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

 private:
  // Brings the tick, the field and the browse button into line with the slot's bit. A disabled
  // slot keeps its text.
  void ShowSlot(int n) {
    HWND h = GetHandle();
    const bool on = (enabled_ >> (n - 1)) & 1;
    Check(h, IDC_PLUG_CHECK_BASE + n, on);
    ::EnableWindow(::GetDlgItem(h, IDC_PLUG_EDIT_BASE + n), on);
    ::EnableWindow(::GetDlgItem(h, IDC_PLUG_BROWSE_BASE + n), on);
  }

  void Browse(int n) {
    HWND h = GetHandle();
    char start[MAX_PATH] = "", chosen[MAX_PATH] = "";
    ::GetDlgItemTextA(h, IDC_PLUG_EDIT_BASE + n, start, sizeof start);
    if (!gFolderChooser(h, start, chosen)) return;
    // A folder that another slot already holds, in any capitals and whether that slot is enabled
    // or not, is refused with a message. Choosing the slot's own present folder again is accepted,
    // since the slot is not compared with itself.
    for (int other = 1; other <= kPluginFolderSlots; ++other) {
      if (other == n) continue;
      char text[MAX_PATH] = "";
      ::GetDlgItemTextA(h, IDC_PLUG_EDIT_BASE + other, text, sizeof text);
      if (::lstrcmpiA(text, chosen) == 0) {
        ShowMessageId(IDS_RTX_DUPLICATE_FOLDER);
        return;
      }
    }
    ::SetDlgItemTextA(h, IDC_PLUG_EDIT_BASE + n, chosen);
  }

  uint8_t enabled_ = 0;
};

ToolBarRebuildHook gToolBarRebuild = nullptr;
constexpr const char* kSeparatorName = "-- 区切り --";
constexpr const char* kPositionNames[] = {"上", "下", "左", "右"};
constexpr const char* kButtonSizeNames[] = {"大", "小"};
constexpr COLORREF kPictureMask = RGB(0xC0, 0xC0, 0xC0);

// The small picture of the options pages: an icon made from a 16-colour bitmap.
HICON MakePagePicture(HINSTANCE module) {
  const int id = IDB_RTX_PAGE_PICTURE;
  const ScopedImageList list(LoadMaskedImageList(module, &id, 1, 26, 21, kPictureMask, false));
  if (!list) return nullptr;
  // The icon is a separate object that outlives the temporary image list. The caller owns it; the
  // pages keep it in a ScopedIcon.
  return ImageList_GetIcon(list.Get(), 0, ILD_NORMAL);
}

HINSTANCE ResourceModule(TWindow& w) {
  return w.GetModule() ? w.GetModule()->GetHandle() : ::GetModuleHandleA(nullptr);
}

// The tool-bar page. Each list item carries its entry as its image index (and item data):
// 0 the separator, k (1..40) command k - 1.
// The tool-bar page's two lists show the open hand (program cursor 51) over their entries,
// which can be dragged, and the arrow elsewhere; a move asks for the cursor again at once.
constexpr int32_t kListEntryCursor = 51;
LRESULT CALLBACK QuorListWindowProc(HWND list, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (message == WM_SETCURSOR && LOWORD(lp) == HTCLIENT) {
    LVHITTESTINFO hit{};
    ::GetCursorPos(&hit.pt);
    ::ScreenToClient(list, &hit.pt);
    // Both conditions are needed: an entry must be hit, and the pointer must be on its icon, label
    // or state image.
    const bool onEntry = ::SendMessageA(list, LVM_HITTEST, 0, (LPARAM)&hit) >= 0 && (hit.flags & LVHT_ONITEM);
    HCURSOR hand = onEntry ? LoadCursorByCode(kListEntryCursor) : nullptr;
    ::SetCursor(hand ? hand : ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
  }
  const LRESULT result = ::DefSubclassProc(list, message, wp, lp);
  // This comes back to the first branch of this same procedure, after the list has handled the
  // move itself.
  if (message == WM_MOUSEMOVE) ::SendMessageA(list, WM_SETCURSOR, (WPARAM)list, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // The last message of the window: the subclass is removed once the list has processed it.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(list, QuorListWindowProc, 0);
  return result;
}

// Page that arranges the tool bar with two lists: the bar's entries and the commands not in it.
// Dragging moves entries between them. A drag starts in BeginDrag, which captures the mouse for
// the page; DialogFunction then passes moves to DragMove and the release to DragEnd, which calls
// Drop. The lists themselves are the working state, and the settings are written from the bar list
// on OK.
class ToolBarCustomPP2 : public prefs_page {
 public:
  // Scroll timers while a drag waits above or below a list: bar up, bar down, commands up,
  // commands down.
  static constexpr UINT kScrollTimerFirst = 20;
  // Milliseconds between two scroll steps.
  static constexpr UINT kScrollPeriod = 300;
  // Height in pixels of the strip above and below a list in which a drag scrolls it.
  static constexpr int kScrollZone = 11;

  explicit ToolBarCustomPP2(TWindow* parent) : prefs_page(parent, IDD_RTX_PREFS_TOOLBAR) {}
  ~ToolBarCustomPP2() override {
    EndDrag();
  }

  void LoadSettings() override {
    HWND h = GetHandle();
    HINSTANCE module = ResourceModule(*this);
    bar_ = ::GetDlgItem(h, IDC_TB_BAR);
    available_ = ::GetDlgItem(h, IDC_TB_AVAILABLE);
    names_[0] = kSeparatorName;
    // Pictures and names are indexed by entry number: 0 is the separator and k is command k - 1.
    // The image list must be built in this order, because EntryOf reads the entry back from the
    // item's image index.
    int pictures[kToolBarCommandCount + 1] = {kToolBarSeparatorPicture};
    for (int k = 1; k <= kToolBarCommandCount; ++k) {
      char name[80] = "";
      ::LoadStringA(module, IDS_RTX_TOOLBAR_NAME_FIRST + k - 1, name, sizeof name);
      names_[k] = name;
      pictures[k] = MainToolBarTips[k - 1].smallPicture;
    }
    images_.Reset(LoadMaskedImageList(module, pictures, kToolBarCommandCount + 1, 16, 16, kPictureMask, false));
    for (HWND list : {bar_, available_}) {
      ::SetWindowSubclass(list, QuorListWindowProc, 0, 0);
      ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      RECT r{};
      ::GetClientRect(list, &r);
      LVCOLUMNA column{};
      column.mask = LVCF_WIDTH | LVCF_TEXT;
      column.pszText = const_cast<char*>("");
      // The column starts as wide as the list and is then narrowed by a scroll bar's width, so
      // that a vertical bar does not bring up a horizontal one.
      column.cx = r.right;
      ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
      ::SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, r.right - ::GetSystemMetrics(SM_CXHSCROLL));
      // Both lists share the one image list, which the page frees.
      if (images_) ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images_.Get());
    }
    FillBar(ReadToolBarEntries(ProgramSettings + kToolBarButtonsOffset, ToolBarButtonCount.Get()));
    picture_.Reset(MakePagePicture(module));
    if (picture_) ::SendDlgItemMessageA(h, IDC_TB_PICTURE, STM_SETICON, (WPARAM)picture_.Get(), 0);
    HWND position = ::GetDlgItem(h, IDC_TB_POSITION), size = ::GetDlgItem(h, IDC_TB_SIZE);
    for (const char* n : kPositionNames) ::SendMessageA(position, CB_ADDSTRING, 0, (LPARAM)n);
    for (const char* n : kButtonSizeNames) ::SendMessageA(size, CB_ADDSTRING, 0, (LPARAM)n);
    ::SendMessageA(position, CB_SETCURSEL, ToolBarPosition.Get(), 0);
    ::SendMessageA(size, CB_SETCURSEL, SmallToolButtons.Get(), 0);
    FitComboLists();
  }

  void StoreSettings() override {
    HWND h = GetHandle();
    bool changed = false;
    const int position = (int)::SendDlgItemMessageA(h, IDC_TB_POSITION, CB_GETCURSEL, 0, 0);
    if (position >= 0 && position != ToolBarPosition.Get()) {
      ToolBarPosition.Set((uint8_t)position);
      changed = true;
    }
    const int size = (int)::SendDlgItemMessageA(h, IDC_TB_SIZE, CB_GETCURSEL, 0, 0);
    if (size >= 0 && size != SmallToolButtons.Get()) {
      SmallToolButtons.Set((uint8_t)size);
      changed = true;
    }
    // The bar never holds more than the stored room (drops onto a full bar are refused).
    std::vector<uint8_t> entries;
    const int n = Count(bar_);
    for (int i = 0; i < n; ++i) {
      const int k = EntryOf(bar_, i);
      // Turns entry numbers back into stored bytes: entry 0 becomes the separator code and entry 5
      // becomes command 4. FillBar does the reverse.
      entries.push_back(k == 0 ? kToolBarSeparator : (uint8_t)(k - 1));
    }
    uint8_t* stored = ProgramSettings + kToolBarButtonsOffset;
    const size_t count = std::min(entries.size(), kToolBarRoom);
    if (count != ToolBarButtonCount.Get()) {
      ToolBarButtonCount.Set((uint8_t)count);
      changed = true;
    }
    // Bytes are compared one by one, so pressing OK on an unchanged layout leaves changed false
    // and the tool bar is not rebuilt.
    for (size_t i = 0; i < count; ++i)
      if (stored[i] != entries[i]) {
        stored[i] = entries[i];
        changed = true;
      }
    if (changed && gToolBarRebuild) gToolBarRebuild();
  }

  // These three refill both lists and touch no setting; Cancel still undoes them.
  void RemoveAll() { FillBar({}); }
  void AddAll() { FillBar(AllToolBarCommands()); }
  void Reset() { FillBar(DefaultToolBarEntries()); }

  LRESULT BeginDrag(NMHDR& n) {
    const NMLISTVIEW& lv = (const NMLISTVIEW&)n;
    // A second drag cannot start while one runs, and a drag that began on no item has index -1.
    if (dragSource_ || lv.iItem < 0) return 0;
    POINT itemPoint{};
    ScopedImageList image((HIMAGELIST)::SendMessageA(n.hwndFrom, LVM_CREATEDRAGIMAGE, lv.iItem, (LPARAM)&itemPoint));
    if (!image) return 0;  // no picture to drag: no drag
    if (!ImageList_BeginDrag(image.Get(), 0, 8, 8)) return 0;
    // The page takes over the image, and EndDrag frees it. Until this point a failure frees it
    // through the local variable and leaves no drag state behind.
    dragImage_ = std::move(image);
    ::ClientToScreen(n.hwndFrom, &itemPoint);
    // With a null window the drag image works in screen coordinates, which is why the item's point
    // is converted first and DragMove converts again. The capture taken below sends the mouse
    // messages to the page even outside its window.
    ImageList_DragEnter(nullptr, itemPoint.x, itemPoint.y);
    dragSource_ = n.hwndFrom;
    dragIndex_ = lv.iItem;
    dropIndex_ = -1;
    target_ = n.hwndFrom;
    ::SetCapture(GetHandle());
    return 0;
  }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_MOUSEMOVE:
        // The casts to short keep the sign: with the mouse captured, a point 5 pixels left of the
        // page arrives as 0xFFFB and must be read as -5.
        if (dragSource_) DragMove(POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
        break;
      case WM_LBUTTONUP:
        if (dragSource_) DragEnd(POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
        break;
      case WM_TIMER:
        if (wp >= kScrollTimerFirst && wp < kScrollTimerFirst + 4) {
          ScrollStep((UINT)wp);
          return TRUE;
        }
        break;
      case WM_CAPTURECHANGED:
        // Someone else took the mouse: the drag ends without a drop.
        if (dragSource_ && (HWND)lp != GetHandle()) EndDrag();
        break;
      case WM_DESTROY:
        EndDrag();
        break;
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

  bool Dragging() const { return dragSource_ != nullptr; }

 private:
  static int Count(HWND list) { return (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }
  // Answers the entry number, which Insert stores as the image index.
  static int EntryOf(HWND list, int i) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    ::SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
    return item.iImage;
  }
  void Insert(HWND list, int at, int k) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<char*>(names_[k].c_str());
    item.iImage = k;
    item.lParam = k;
    ::SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
  }

  // Rebuilds both lists from stored bytes. Bytes 0 and 2 put entries 1 and 3 into the bar, and the
  // other list then gets 0, 2, 4 and so on. The separator is never marked as used, so it stays the
  // first available item however often the bar has it.
  void FillBar(const std::vector<uint8_t>& entries) {
    ::SendMessageA(bar_, LVM_DELETEALLITEMS, 0, 0);
    bool inBar[kToolBarCommandCount + 1] = {};
    int i = 0;
    for (uint8_t e : entries) {
      const int k = e == kToolBarSeparator ? 0 : e + 1;
      if (k > 0) inBar[k] = true;
      Insert(bar_, i++, k);
    }
    ::SendMessageA(available_, LVM_DELETEALLITEMS, 0, 0);
    i = 0;
    for (int k = 0; k <= kToolBarCommandCount; ++k)
      if (!inBar[k]) Insert(available_, i++, k);
  }

  // The window under a point of the page's client area: one of the page's controls, or
  // whatever lies under it on the screen outside the page.
  HWND WindowAt(POINT pt) {
    RECT client{};
    ::GetClientRect(GetHandle(), &client);
    if (::PtInRect(&client, pt)) return ::ChildWindowFromPointEx(GetHandle(), pt, CWP_ALL);
    ::ClientToScreen(GetHandle(), &pt);
    return ::WindowFromPoint(pt);
  }

  // The bar takes entries from both lists, including its own for reordering. The list of commands
  // takes them only from the bar, so it cannot be reordered.
  bool Accepted(HWND target) const {
    return target == bar_ || (dragSource_ == bar_ && target == available_);
  }

  void StopScrollTimers() {
    for (UINT id = kScrollTimerFirst; id < kScrollTimerFirst + 4; ++id) ::KillTimer(GetHandle(), id);
  }

  // Moves the drag image, finds the window under the pointer, sets the cursor to show whether a
  // drop is possible, and starts or stops scrolling. The image is hidden during the search and
  // shown again afterwards.
  void DragMove(POINT pt) {
    POINT screen = pt;
    ::ClientToScreen(GetHandle(), &screen);
    ImageList_DragMove(screen.x, screen.y);
    ImageList_DragShowNolock(FALSE);
    target_ = WindowAt(pt);
    dropPoint_ = pt;
    if (target_) ::MapWindowPoints(GetHandle(), target_, &dropPoint_, 1);
    ImageList_DragShowNolock(TRUE);
    ::SetCursor(::LoadCursor(nullptr, Accepted(target_) ? IDC_ARROW : IDC_NO));
    if (target_ == bar_ || target_ == available_) {
      StopScrollTimers();
      return;
    }
    // Held just above or below a list: that list scrolls towards the pointer.
    const HWND lists[2] = {bar_, available_};
    // List i uses timers 20 + 2i for up and 21 + 2i for down, so the lower strip of the commands
    // list starts timer 23. With a strip of 11, up covers y from -11 to -1 in the list's
    // coordinates. Setting a running timer again restarts its period.
    for (int i = 0; i < 2; ++i) {
      RECT r{};
      ::GetClientRect(lists[i], &r);
      POINT p = pt;
      ::MapWindowPoints(GetHandle(), lists[i], &p, 1);
      if (p.x < r.left || p.x >= r.right) continue;
      if (p.y < r.top && p.y >= r.top - kScrollZone) {
        ::SetTimer(GetHandle(), kScrollTimerFirst + 2 * i, kScrollPeriod, nullptr);
        return;
      }
      if (p.y >= r.bottom && p.y < r.bottom + kScrollZone) {
        ::SetTimer(GetHandle(), kScrollTimerFirst + 2 * i + 1, kScrollPeriod, nullptr);
        return;
      }
    }
    StopScrollTimers();
  }

  void ScrollStep(UINT id) {
    // Reverses the numbering in DragMove: 20 and 21 belong to the bar, 22 and 23 to the commands,
    // and even numbers scroll up.
    HWND list = id < kScrollTimerFirst + 2 ? bar_ : available_;
    const bool up = (id - kScrollTimerFirst) % 2 == 0;
    const int count = Count(list);
    const int top = (int)::SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    const int perPage = (int)::SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
    // The timer ends itself when there is nothing more to scroll: with 40 entries and 10 per page,
    // scrolling down stops at top index 30.
    if (count <= perPage || (up && top == 0) || (!up && top + perPage >= count)) {
      ::KillTimer(GetHandle(), id);
      return;
    }
    ::SendMessageA(list, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
    ::SendMessageA(list, LVM_REDRAWITEMS, 0, count - 1);
    ::UpdateWindow(list);
  }

  // Ends a running drag: the capture goes back and the drag image is removed and freed.
  void EndDrag() {
    // The destructor also calls this, possibly after the window has gone. The timers are stopped
    // even when no drag is running.
    if (GetHandle()) StopScrollTimers();
    if (!dragSource_) return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the page
    // at once, and with dragSource_ null that message does not end the drag a second time.
    dragSource_ = nullptr;
    if (dragImage_) {
      ImageList_DragLeave(nullptr);
      ImageList_EndDrag();
      dragImage_.Reset();
    }
    if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  }

  void DragEnd(POINT pt) {
    // Copied because EndDrag clears dragSource_. dragIndex_ survives EndDrag and can be used
    // below. The drag image is gone before the lists change and repaint.
    HWND source = dragSource_;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    EndDrag();
    HWND target = WindowAt(pt);
    POINT at = pt;
    if (target) ::MapWindowPoints(GetHandle(), target, &at, 1);
    Drop(source, dragIndex_, target, at);
  }

  // Where an item dropped at pt (the target's client coordinates) goes: the item under a
  // point a little lower, or after the last visible item.
  static int DropIndex(HWND list, POINT pt) {
    LVHITTESTINFO hit{};
    hit.pt = {pt.x, pt.y + 10};
    const int index = (int)::SendMessageA(list, LVM_HITTEST, 0, (LPARAM)&hit);
    if (index >= 0) return index;
    // Nothing was hit: with 5 entries and room for 12 the sum is 12, and the count limits it to 5,
    // which appends the item.
    const int last = (int)::SendMessageA(list, LVM_GETTOPINDEX, 0, 0) + (int)::SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
    return std::min(last, Count(list));
  }

  // Handles the three accepted pairs of source and target; any other target leaves both lists as
  // they were. An index that no longer exists in the source is ignored.
  void Drop(HWND source, int dragIndex, HWND target, POINT pt) {
    if (dragIndex < 0 || dragIndex >= Count(source)) return;
    const int k = EntryOf(source, dragIndex);
    if (source == bar_ && target == bar_) {
      const int at = DropIndex(bar_, pt);
      dropIndex_ = at;
      if (at == dragIndex) return;
      // The copy goes in first, so the old item may have shifted. Moving 5 to 2 pushes the old one
      // to 6, which is deleted. Moving 2 to 5 leaves it at 2, and after the deletion the moved
      // entry stands at 4.
      Insert(bar_, at, k);
      ::SendMessageA(bar_, LVM_DELETEITEM, at < dragIndex ? dragIndex + 1 : dragIndex, 0);
    } else if (source == bar_ && target == available_) {
      int at = DropIndex(available_, pt);
      if (at == 0) at = 1;  // the separator entry stays first
      dropIndex_ = at;
      // The commands list already has its one separator, so a separator dragged off the bar is
      // only deleted there.
      if (k != 0) {
        Insert(available_, at, k);
        ::SendMessageA(available_, LVM_ENSUREVISIBLE, at, FALSE);
      }
      ::SendMessageA(bar_, LVM_DELETEITEM, dragIndex, 0);
      ::SetFocus(available_);
    } else if (source == available_ && target == bar_) {
      // The stored layout has room for a fixed number of entries: a full bar takes no more.
      if (!ToolBarHasRoom((size_t)Count(bar_))) return;
      const int at = DropIndex(bar_, pt);
      dropIndex_ = at;
      Insert(bar_, at, k);
      // A command can be in the bar once and leaves this list; the separator stays, so that it can
      // be used again.
      if (k != 0) ::SendMessageA(available_, LVM_DELETEITEM, dragIndex, 0);
      ::SendMessageA(bar_, LVM_ENSUREVISIBLE, at, FALSE);
      ::SetFocus(bar_);
    }
  }

  HWND bar_ = nullptr, available_ = nullptr;
  // Shared by both lists; the image index of an item is its entry number.
  ScopedImageList images_;
  ScopedIcon picture_;
  ScopedImageList dragImage_;
  // A non-null dragSource_ is the mark of a running drag.
  HWND dragSource_ = nullptr, target_ = nullptr;
  int dragIndex_ = -1, dropIndex_ = -1;
  POINT dropPoint_{};
  std::string names_[kToolBarCommandCount + 1];

  DECLARE_RESPONSE_TABLE(ToolBarCustomPP2);
};

DEFINE_RESPONSE_TABLE1(ToolBarCustomPP2, prefs_page)
  EV_CHILD_NOTIFY(IDC_TB_REMOVE_ALL, BN_CLICKED, RemoveAll),
  EV_CHILD_NOTIFY(IDC_TB_ADD_ALL, BN_CLICKED, AddAll),
  EV_CHILD_NOTIFY(IDC_TB_RESET, BN_CLICKED, Reset),
  EV_NOTIFY(IDC_TB_BAR, LVN_BEGINDRAG, BeginDrag),
  EV_NOTIFY(IDC_TB_AVAILABLE, LVN_BEGINDRAG, BeginDrag),
END_RESPONSE_TABLE;

// The tool-palette page: the full palette's 26 buttons in a grid of two columns, rearranged
// by dragging one button onto another (the two swap).
class CommandPalletPP : public prefs_page {
 public:
  static constexpr int kGridLeft = 374;
  static constexpr int kGridTop = 10;
  static constexpr int kColumns = 2;
  static constexpr int kRows = 13;

  explicit CommandPalletPP(TWindow* parent) : prefs_page(parent, IDD_RTX_PREFS_PALETTE) {
    // Works on a copy: dragging changes order_, and the settings are written on OK.
    // order_[position] is the index of a button in FullPaletteItems.
    std::memcpy(order_, ProgramSettings + kToolPaletteOrderOffset, sizeof order_);
    // An arrangement the settings file would not keep starts from the table's order.
    if (!IsPaletteOrder(order_))
      for (int i = 0; i < kFullPaletteCount; ++i) order_[i] = (uint8_t)i;
  }
  ~CommandPalletPP() override {
    EndDrag();
  }

  void LoadSettings() override {
    HINSTANCE module = ResourceModule(*this);
    int ids[kFullPaletteCount];
    // Images stand in table order, not palette order, so PaintCell goes through order_ and a swap
    // needs no new images.
    for (int i = 0; i < kFullPaletteCount; ++i) ids[i] = (int)FullPaletteItems[i].bitmap;
    images_.Reset(LoadMaskedImageList(module, ids, kFullPaletteCount, kPaletteButtonWidth, kPaletteButtonHeight,
                                  kPictureMask, false));
    picture_.Reset(MakePagePicture(module));
    if (picture_) ::SendDlgItemMessageA(GetHandle(), IDC_TB_PICTURE, STM_SETICON, (WPARAM)picture_.Get(), 0);
  }

  void StoreSettings() override {
    std::memcpy(ProgramSettings + kToolPaletteOrderOffset, order_, sizeof order_);
    UpdateCommandTool();
  }

  // The position (0..25) under a point of the page's client area, -1 for none.
  static int HitTest(POINT p) {
    const int w = kPaletteButtonWidth, h = kPaletteButtonHeight;
    if (p.x < kGridLeft || p.x >= kGridLeft + kColumns * w || p.y <= kGridTop || p.y >= kGridTop + kRows * h)
      return -1;
    // Rows of two, counted from left to right: the point (374 + w, 10 + h) lies in row 1, column 1
    // and gives 1 * 2 + 1 = 3. Cell(3) gives the rectangle with that point as its upper left
    // corner.
    const int position = (p.y - kGridTop) / h * kColumns + (p.x - kGridLeft) / w;
    return position < kFullPaletteCount ? position : -1;
  }
  static RECT Cell(int position) {
    const int x = kGridLeft + position % kColumns * kPaletteButtonWidth;
    const int y = kGridTop + position / kColumns * kPaletteButtonHeight;
    return RECT{x, y, x + kPaletteButtonWidth, y + kPaletteButtonHeight};
  }
  const uint8_t* Order() const { return order_; }
  bool Dragging() const { return dragFrom_ >= 0; }

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    // Meaningful for the mouse messages only. The signed casts keep points left of or above the
    // page negative while the mouse is captured.
    const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(GetHandle(), &ps);
        for (int i = 0; i < kFullPaletteCount; ++i) PaintCell(dc, i, false);
        ::EndPaint(GetHandle(), &ps);
        return TRUE;
      }
      case WM_LBUTTONDOWN: {
        const int at = HitTest(p);
        if (at < 0 || dragFrom_ >= 0) break;
        dragFrom_ = at;
        dragPoint_ = p;
        {
          const ScopedGetDC dc(GetHandle());
          // The pressed cell is painted before the drag image, which is XORed over it. In the
          // other order the cell would cover the image, and the next XOR would draw it instead of
          // erasing it.
          PaintCell(dc.Get(), at, true);
          DrawDragImage(dc.Get(), p);
        }
        ::SetCapture(GetHandle());
        HCURSOR hand = LoadCursorByCode(kClosedHandCursor);
        ::SetCursor(hand ? hand : ::LoadCursor(nullptr, IDC_SIZEALL));
        return TRUE;
      }
      case WM_MOUSEMOVE:
        // A move to the same point is skipped, as nothing would change on the screen.
        if (dragFrom_ >= 0 && (p.x != dragPoint_.x || p.y != dragPoint_.y)) {
          {
            const ScopedGetDC dc(GetHandle());
            DrawDragImage(dc.Get(), dragPoint_);  // XOR: erases the last one
            DrawDragImage(dc.Get(), p);
          }
          dragPoint_ = p;
          return TRUE;
        }
        break;
      case WM_LBUTTONUP:
        if (dragFrom_ >= 0) {
          const int from = dragFrom_;
          // Erased before EndDrag, because DrawDragImage draws nothing once dragFrom_ is -1. The
          // start position is kept in a local variable for the same reason.
          DrawDragImage(ScopedGetDC(GetHandle()).Get(), dragPoint_);
          EndDrag();
          const int to = HitTest(p);
          if (to >= 0 && to != from) {
            // The two buttons change places and the others stay: dropping position 0 on 3
            // exchanges order_[0] and order_[3]. A drop outside the grid or on the start cell just
            // paints that cell raised again.
            std::swap(order_[from], order_[to]);
            RECT grid{kGridLeft, kGridTop, kGridLeft + kColumns * kPaletteButtonWidth,
                      kGridTop + kRows * kPaletteButtonHeight};
            ::InvalidateRect(GetHandle(), &grid, TRUE);
          } else {
            PaintCell(ScopedGetDC(GetHandle()).Get(), from, false);
          }
          return TRUE;
        }
        break;
      case WM_CAPTURECHANGED:
        // Another window took the mouse: no swap is made, and the whole page is repainted, which
        // also removes the XORed image.
        if (dragFrom_ >= 0 && (HWND)lp != GetHandle()) {
          EndDrag();
          ::InvalidateRect(GetHandle(), nullptr, TRUE);
        }
        break;
      case WM_DESTROY:
        EndDrag();
        break;
    }
    return prefs_page::DialogFunction(msg, wp, lp);
  }

 private:
  // Fills the cell, then draws the button's image and edge. A pressed button has its image one
  // pixel further right and down and a sunken edge.
  void PaintCell(HDC dc, int position, bool pressed) {
    const RECT r = Cell(position);
    HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    ::FillRect(dc, &r, face);
    if (images_)
      ImageList_Draw(images_.Get(), order_[position], dc, r.left + (pressed ? 1 : 0), r.top + (pressed ? 1 : 0), ILD_TRANSPARENT);
    RECT edge = r;
    ::DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }

  // The image is drawn on black and XORed onto the page. Black is zero and leaves the page's
  // pixels unchanged, and a second call with the same point restores what was there, so calls must
  // come in pairs.
  void DrawDragImage(HDC dc, POINT centre) {
    if (dragFrom_ < 0 || !images_) return;
    const ScopedCreateDC memory(::CreateCompatibleDC(dc));
    const ScopedGdiObject<HBITMAP> picture(::CreateCompatibleBitmap(dc, kPaletteButtonWidth, kPaletteButtonHeight));
    const ScopedSelectObject selected(memory.Get(), picture.Get());
    RECT all{0, 0, kPaletteButtonWidth, kPaletteButtonHeight};
    ::FillRect(memory.Get(), &all, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ImageList_Draw(images_.Get(), order_[dragFrom_], memory.Get(), 0, 0, ILD_TRANSPARENT);
    ::BitBlt(dc, centre.x - kPaletteButtonWidth / 2, centre.y - kPaletteButtonHeight / 2, kPaletteButtonWidth,
             kPaletteButtonHeight, memory.Get(), 0, 0, SRCINVERT);
  }

  void EndDrag() {
    if (dragFrom_ < 0) return;
    // Reset before the capture is released, so the WM_CAPTURECHANGED that follows finds no running
    // drag. The check above makes further calls, from WM_DESTROY and the destructor, do nothing.
    dragFrom_ = -1;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (GetHandle() && ::GetCapture() == GetHandle()) ::ReleaseCapture();
  }

  uint8_t order_[kFullPaletteCount];
  ScopedImageList images_;
  ScopedIcon picture_;
  int dragFrom_ = -1;
  // Where the drag image was last drawn; the next move or the release must erase it at exactly
  // this point.
  POINT dragPoint_{};
};
}  // namespace

void SetToolBarRebuildHook(ToolBarRebuildHook hook) { gToolBarRebuild = hook; }

void SetMaskColourChooser(MaskColourChooser chooser) {
  gMaskColourChooser = chooser;
}
void SetPluginRescanHook(PluginRescanHook hook) { gPluginRescan = hook; }
// Null brings back the standard chooser, so Browse can call the pointer without a test.
void SetPluginFolderChooser(PluginFolderChooser chooser) { gFolderChooser = chooser ? chooser : ShellFolderChooser; }

// ---- quor_prefs_sheet ----

uint32_t& RememberedPrefsTab() {
  // Lasts as long as the program runs, so the sheet reopens on the tab last confirmed.
  static uint32_t tab = 0;
  return tab;
}

quor_prefs_sheet::quor_prefs_sheet(TWindow* parent, AutoBackupList* backups, RecentListBase* recent)
    : base_prefs_sheet(parent, IDD_RTX_OPTIONS, false) {
  // The page templates name these common controls.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&classes);
  // The pages' order is the order of the tabs and the meaning of the remembered number. If one
  // constructor throws, the pages already built are deleted here, because this class's own
  // destructor does not run for an unfinished object.
  try {
    pages_[0] = new appl_prefs_page(this);
    pages_[1] = new edit_prefs_page(this);
    pages_[2] = new file_prefs_page(this, backups, recent);
    pages_[3] = new ToolBarCustomPP2(this);
    pages_[4] = new CommandPalletPP(this);
    pages_[5] = new plug_prefs_page(this);
  } catch (...) {
    for (prefs_page*& page : pages_) {
      delete page;
      page = nullptr;
    }
    throw;
  }
  pageCount_ = 6;
  // A remembered number beyond the last page falls back to the first tab.
  selectedPage_ = RememberedPrefsTab() < (uint32_t)pageCount_ ? RememberedPrefsTab() : 0;
  moveButtons_ = true;
}

// CloseWindow changes selectedPage_ only on OK, so after Cancel this writes back the tab the sheet
// was opened with.
quor_prefs_sheet::~quor_prefs_sheet() { RememberedPrefsTab() = selectedPage_; }

// Answers 1 for OK and 2 for anything else, including a failure of the class library, whose
// message is shown. Other exceptions are passed on after the sheet is deleted. If the constructor
// itself throws, sheet is still null and the delete does nothing.
int RunOptionsSheet(TWindow* parent, AutoBackupList* backups, RecentListBase* recent) {
  quor_prefs_sheet* sheet = nullptr;
  try {
    sheet = new quor_prefs_sheet(parent, backups, recent);
    const int result = sheet->Execute() == IDOK ? 1 : 2;
    delete sheet;
    return result;
  } catch (const xmsg& e) {
    delete sheet;
    ShowMessageText(e.why().c_str());
    return 2;
  } catch (...) {
    delete sheet;
    throw;
  }
}
