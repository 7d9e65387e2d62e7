// The options sheet driven through its messages: what OK writes at each field's offset,
// that Cancel writes nothing, the remembered tab, and the pages' dependent controls.
#include "rtx/controls/PrefsSheet.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "rtx/controls/PrefsSheetIds.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/PluginFolders.h"
#include "platform/testing/SuiteTest.h"
#include <vector>
#include "rtx/core/RtxSettings.h"
#include "rtx/controls/ToolTables.h"
#include "framework/FrameworkHost.h"

namespace {

// Runs the sheet modally with steps done once it is set up.
struct DrivenSheet : quor_prefs_sheet {
  // The steps are kept here until SetupWindow runs them, so whatever they need, such as global
  // flags or stored settings, may still be changed between building the sheet and calling Execute.
  // The two lists are passed on as plain pointers and must outlive the sheet.
  explicit DrivenSheet(std::function<void(DrivenSheet&)> steps, AutoBackupList* backups = nullptr,
                       RecentListBase* recent = nullptr)
      : quor_prefs_sheet(nullptr, backups, recent), steps_(std::move(steps)) {}
  // The base runs first because it creates the pages and loads their values; the steps then work
  // on finished controls. They run before the sheet's modal loop handles messages, so they close
  // the sheet with a posted IDOK or IDCANCEL, which waits in the queue until the set-up is done.
  void SetupWindow() override {
    quor_prefs_sheet::SetupWindow();
    steps_(*this);
  }
  // Page gives null for an index outside the sheet's pages and the result is used at once, so i
  // must name an existing page. The tests use 0 to 5.
  HWND PageWindow(int i) const { return Page(i)->GetHandle(); }
  std::function<void(DrivenSheet&)> steps_;
};

// A sent BN_CLICKED does not change the button's check mark, so the mark is flipped first and the
// page then finds the new state when it handles the command. Two clicks on the same switch bring
// it back to where it was, with the page told both times.
void Click(HWND page, int id) {
  ::CheckDlgButton(page, id, ::IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(page, id));
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
// sent by hand. Without it the controls that depend on the choice, such as the move size box,
// would not follow.
void Select(HWND page, int id, int item) {
  ::SendDlgItemMessageA(page, id, CB_SETCURSEL, item, 0);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)::GetDlgItem(page, id));
}

// TCM_SETCURSEL moves the tab but sends no TCN_SELCHANGE. The notification is therefore built here
// and sent to the sheet, which swaps the pages in answer to it.
void SelectTab(HWND sheet, int i) {
  HWND tab = ::GetDlgItem(sheet, IDC_PREFS_TAB);
  ::SendMessageA(tab, TCM_SETCURSEL, i, 0);
  // The fields are the sending window, its id and the notification code, in that order.
  NMHDR n{tab, (UINT_PTR)IDC_PREFS_TAB, (UINT)TCN_SELCHANGE};
  ::SendMessageA(sheet, WM_NOTIFY, IDC_PREFS_TAB, (LPARAM)&n);
}

// Shown as a page of the sheet: visible style and enabled (the sheet itself shows later).
bool Shown(HWND page) {
  // The page's own style bit is read because IsWindowVisible also asks whether the parents are
  // visible, and would be false for each page while the steps run.
  return (::GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE) != 0 && ::IsWindowEnabled(page);
}

template <typename T>
T At(const uint8_t* block, int offset) {
  // Copied byte by byte since fields of the settings blocks may lie at any offset: the 32-bit word
  // at 705, for instance, is not aligned for a direct read.
  T v;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

class PrefsSheet : public ::testing::Test {
 protected:
  // The settings blocks and the remembered tab are globals that outlive a test. Both are put back
  // here, so a test starts from the factory values with the first tab selected, whatever ran
  // before it.
  void SetUp() override {
    ResetSettingsToFactory();
    RememberedPrefsTab() = 0;
  }
};

TEST_F(PrefsSheet, PagesLoadTheStoredValuesAndTabsCarryCaptions) {
  MmxFlags.Set(0x80);  // no MMX: the switch is off and disabled
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND h = s.GetHandle();
    HWND tab = ::GetDlgItem(h, IDC_PREFS_TAB);
    ASSERT_EQ(6, (int)::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    char text[64] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tab, TCM_GETITEMA, 1, (LPARAM)&item);
    // The caption is read through the ANSI message, so this literal has to be compiled to the same
    // bytes as the caption's code page.
    EXPECT_STREQ("入力編集", text);
    HWND appl = s.PageWindow(0), edit = s.PageWindow(1);
    EXPECT_TRUE(Shown(appl));
    EXPECT_FALSE(Shown(edit));
    EXPECT_EQ(4, (int)::GetDlgItemInt(appl, IDC_APPL_UNDO, nullptr, FALSE));
    EXPECT_EQ(1000, (int)::GetDlgItemInt(appl, IDC_APPL_PARTS_LIMIT, nullptr, FALSE));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(appl, IDC_APPL_MMX)));
    EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(appl, IDC_APPL_MMX));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(appl, IDC_APPL_BLACK));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(appl, IDC_APPL_KEEP_ON_SCREEN));
    EXPECT_EQ(15, (int)::GetDlgItemInt(edit, IDC_EDIT_ROTATION, nullptr, FALSE));
    EXPECT_EQ(128, (int)::GetDlgItemInt(edit, IDC_EDIT_THRESHOLD, nullptr, FALSE));
    // The up-down controls get their range and position at load.
    const struct {
      HWND page;
      // The columns are the control's id, the lower and upper end of its range, and the position
      // expected from the factory value. The undo control, for example, runs from 2 to 99 and
      // stands at 4.
      int spin, low, high, position;
    } spins[] = {{appl, IDC_APPL_UNDO_SPIN, 2, 99, 4},
                 {appl, IDC_APPL_PARTS_SPIN, 100, 9999, 1000},
                 {edit, IDC_EDIT_ROTATION_SPIN, 0, 359, 15}};
    for (const auto& c : spins) {
      // Both start at -1, which is no end of a range in the table, so a control that does not fill
      // them in is noticed.
      int low = -1, high = -1;
      ::SendDlgItemMessageA(c.page, c.spin, UDM_GETRANGE32, (WPARAM)&low, (LPARAM)&high);
      EXPECT_EQ(c.low, low) << c.spin;
      EXPECT_EQ(c.high, high) << c.spin;
      EXPECT_EQ(c.position, (int)::SendDlgItemMessageA(c.page, c.spin, UDM_GETPOS32, 0, 0)) << c.spin;
    }
    EXPECT_EQ(1, (int)::SendDlgItemMessageA(edit, IDC_EDIT_RESAMPLE, CB_GETCURSEL, 0, 0));
    // The factory move mode is the normal one, item 0, and the move size is greyed out with it.
    // Choosing item 2 enables the box, as ChangeEverything checks.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(edit, IDC_EDIT_MOVE_SIZE)));
    // The frame is smaller than the operation page: the tab control grew with it.
    RECT tabRect{}, page{};
    ::GetWindowRect(tab, &tabRect);
    ::GetWindowRect(appl, &page);
    // Both rectangles are in screen coordinates, so the edges of the tab control and of the page
    // compare directly though they have different parents.
    EXPECT_GE(tabRect.bottom, page.bottom);
    EXPECT_GE(tabRect.right, page.right);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  // Taken after the sheet is built but before Execute, which is when the pages load and later
  // store. Any byte that OK alters without a user's change shows up in the comparison below.
  uint8_t program[kProgramSettingsSize], draw[kDrawSettingsSize];
  std::memcpy(program, ProgramSettings, sizeof program);
  std::memcpy(draw, DrawSettings, sizeof draw);
  EXPECT_EQ(IDOK, sheet.Execute());
  // Pages written back as loaded change nothing; bit 7 of the MMX byte stays without bit 0.
  EXPECT_EQ(0, std::memcmp(program, ProgramSettings, sizeof program));
  EXPECT_EQ(0, std::memcmp(draw, DrawSettings, sizeof draw));
}

// Used with OK and with Cancel, so the Cancel test shows that the very same edits are dropped. The
// clicks flip whatever was loaded, so the outcome depends on the values in force before. Callers
// set MmxFlags to 1 first, since with 0x80 the MMX switch is disabled, and start with the first
// page shown.
void ChangeEverything(DrivenSheet& s) {
  HWND appl = s.PageWindow(0), edit = s.PageWindow(1);
  ::SetDlgItemTextA(appl, IDC_APPL_UNDO, "150");  // clamped to 99
  ::SetDlgItemTextA(appl, IDC_APPL_PARTS_LIMIT, "2500");
  Click(appl, IDC_APPL_SUPPRESS);
  Click(appl, IDC_APPL_MMX);
  ::CheckRadioButton(appl, IDC_APPL_PENCIL, IDC_APPL_CROSS, IDC_APPL_CROSS);
  Click(appl, IDC_APPL_PALETTE_PICK);
  Click(appl, IDC_APPL_CLEAR_CLIP);
  Click(appl, IDC_APPL_PEN_TIP);
  Click(appl, IDC_APPL_KEEP_ON_SCREEN);
  Click(appl, IDC_APPL_CENTRE);
  ::CheckRadioButton(appl, IDC_APPL_BLACK, IDC_APPL_SYSTEM, IDC_APPL_GREY);
  // The first page is hidden from here on and keeps its edits in its controls. OK stores them from
  // there, so a page need not be the shown one to be written back.
  SelectTab(s.GetHandle(), 1);
  EXPECT_TRUE(Shown(edit));
  EXPECT_FALSE(Shown(appl));
  ::SetDlgItemTextA(edit, IDC_EDIT_ROTATION, "45");
  ::SetDlgItemTextA(edit, IDC_EDIT_THRESHOLD, "200");
  Select(edit, IDC_EDIT_RESAMPLE, 2);
  Select(edit, IDC_EDIT_ANTIALIAS, 1);
  Select(edit, IDC_EDIT_MOVE_MODE, 2);
  // The size box is usable once the move mode is no longer the normal one, so the mode is chosen
  // before the size.
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(edit, IDC_EDIT_MOVE_SIZE)));
  Select(edit, IDC_EDIT_MOVE_SIZE, 3);
  Select(edit, IDC_EDIT_COLOUR_MODEL, 1);
  Click(edit, IDC_EDIT_EDIT_AFTER);
  Click(edit, IDC_EDIT_TRAIL);
  Click(edit, IDC_EDIT_REDUCE);
}

// The expected blocks are made by editing copies of the current ones and are then compared over
// their full length. That catches a wrong value as well as a write to a byte that should have
// stayed alone.
TEST_F(PrefsSheet, OkStoresEachFieldAtItsOffset) {
  // Set before the copies are taken, so the expected image starts with this value too. With bit 0
  // set and bit 7 clear the switch loads as checked.
  MmxFlags.Set(0x01);
  uint8_t program[kProgramSettingsSize], draw[kDrawSettingsSize];
  std::memcpy(program, ProgramSettings, sizeof program);
  std::memcpy(draw, DrawSettings, sizeof draw);
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      ChangeEverything(s);
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  // Expected images: the factory blocks with exactly these bytes changed.
  program[4] = (uint8_t)((program[4] & ~0x0E) | 0x02 | 0x08);
  program[119] = 0;
  // The edit box takes whole degrees while the block keeps sixteenths of a degree: 45 typed is
  // stored as 45 * 16 = 720.
  const int32_t angle = 45 * 16;
  std::memcpy(program + 182, &angle, 4);
  // The 150 typed exceeds the control's upper limit of 99, so the limit is stored, in 16 bits.
  const uint16_t undo = 99;
  std::memcpy(program + 196, &undo, 2);
  program[204] = 1;
  program[210] = 4;
  program[212] = 2;
  program[215] = 200;
  program[221] = 0;
  program[229] = (uint8_t)((program[229] & ~0x03) ^ 0x00);  // cross pointer, no pen tip
  program[232] = 1;
  // Switching MMX off sets bit 7 and leaves bit 0 in place, so 0x01 becomes 0x81 and not 0x80.
  program[688] = 0x81;
  // Item 3 of the size box stands for 600. In the other direction a stored 450 is shown as item 2,
  // as NormalMoveKeepsTheMoveSize checks.
  const int32_t moveSize = 600;
  std::memcpy(program + 701, &moveSize, 4);
  // Just bit 0x40 of this 32-bit word is cleared; the other bits belong to settings the steps did
  // not touch and must come through unchanged.
  const uint32_t panel = At<uint32_t>(program, 705) & ~0x40u;
  std::memcpy(program + 705, &panel, 4);
  // The exclusive or turns over bits 1 and 2 relative to the loaded value, as the clicks do, and
  // leaves the other six bits alone.
  draw[15] = (uint8_t)(draw[15] ^ 0x06);
  draw[16] = 1;
  draw[17] = 1;
  const int32_t parts = 2500;
  std::memcpy(draw + 87, &parts, 4);
  // A loop takes the place of one memcmp so that a failure names the offset that differs.
  for (int i = 0; i < kProgramSettingsSize; ++i) EXPECT_EQ(program[i], ProgramSettings[i]) << "868-block offset " << i;
  for (int i = 0; i < kDrawSettingsSize; ++i) EXPECT_EQ(draw[i], DrawSettings[i]) << "247-block offset " << i;
  // ChangeEverything left the sheet on its second tab, and closing with OK is what makes the sheet
  // remember it.
  EXPECT_EQ(1u, RememberedPrefsTab());
}

// The pointer buttons have their pictures beside them: the pencil and the diagonal cross,
// black dots on the page (white leaves the page's colour); a press on a picture tells the
// page as a button click would.
TEST_F(PrefsSheet, ThePointerButtonsShowTheirPictures) {
  // These are static because the timer callback and the window procedure below are plain function
  // pointers and cannot capture anything. They keep their values after the test, so the counters
  // are set to zero just before Execute.
  static HWND sheetWindow, page;
  static int dark[2];
  static LRESULT pressed;
  DrivenSheet sheet([](DrivenSheet& s) {
    sheetWindow = s.GetHandle();
    page = s.PageWindow(0);
    // Once the sheet is on the screen, the pictures are read back from it.
    ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      // Both pictures are examined in one timer call, after the modal loop has had 300 ms to bring
      // the sheet up. Pixels cannot be read back during the steps themselves, when the sheet is
      // not on the screen yet.
      const int pictures[2] = {IDC_APPL_PENCIL_PICTURE, IDC_APPL_CROSS_PICTURE};
      for (int k = 0; k < 2; ++k) {
        HWND picture = ::GetDlgItem(page, pictures[k]);
        char name[32] = "";
        ::GetClassNameA(picture, name, sizeof name);
        EXPECT_STREQ("BmpIcon", name);
        ::RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = ::GetDC(picture);
        // Each black pixel of the 16 by 16 area adds one to the picture's count. The total is
        // compared after Execute has returned.
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) dark[k] += ::GetPixel(dc, x, y) == RGB(0, 0, 0);
        ::ReleaseDC(picture, dc);
      }
      // The page hears the press as a command of the picture's id.
      HWND cross = ::GetDlgItem(page, IDC_APPL_CROSS_PICTURE);
      static WNDPROC pageProc;
      // The page's window procedure is replaced for the length of one press. The new one counts
      // the picture's command and hands each message on to the old one, so the page behaves as
      // usual. The leading plus turns the lambda into a plain function pointer, which the cast
      // needs. The old procedure is put back before the sheet is told to close.
      pageProc = (WNDPROC)::SetWindowLongPtrA(page, GWLP_WNDPROC, (LONG_PTR) + [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND && LOWORD(wp) == IDC_APPL_CROSS_PICTURE && HIWORD(wp) == BN_CLICKED) ++pressed;
        return ::CallWindowProcA(pageProc, w, m, wp, lp);
      });
      ::SendMessageA(cross, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
      ::SendMessageA(cross, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
      ::SetWindowLongPtrA(page, GWLP_WNDPROC, (LONG_PTR)pageProc);
      ::PostMessageA(sheetWindow, WM_COMMAND, IDCANCEL, 0);
    });
  });
  dark[0] = dark[1] = 0;
  pressed = 0;
  EXPECT_EQ(IDCANCEL, sheet.Execute());
  EXPECT_EQ(27, dark[0]);  // the pencil's dots
  EXPECT_EQ(25, dark[1]);  // two diagonals of 13 crossing in one dot
  // One press and release gives exactly one command, not one for each of the two mouse messages.
  EXPECT_EQ(1, pressed);
}

TEST_F(PrefsSheet, CancelLeavesEveryBlockAndTheRememberedTab) {
  MmxFlags.Set(0x01);
  RememberedPrefsTab() = 1;
  uint8_t program[kProgramSettingsSize], draw[kDrawSettingsSize];
  std::memcpy(program, ProgramSettings, sizeof program);
  std::memcpy(draw, DrawSettings, sizeof draw);
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      // The sheet opens on the remembered tab. It is taken back to the first one here because
      // ChangeEverything starts there and checks that its own tab change swaps the two pages.
      EXPECT_EQ(1, s.ShownPage());
      SelectTab(s.GetHandle(), 0);
      EXPECT_EQ(0, s.ShownPage());
      ChangeEverything(s);
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, sheet.Execute());
  }
  EXPECT_EQ(1u, RememberedPrefsTab());
  EXPECT_EQ(0, std::memcmp(program, ProgramSettings, sizeof program));
  EXPECT_EQ(0, std::memcmp(draw, DrawSettings, sizeof draw));
}

// The size is changed to item 0 and then the move mode is set to normal. OK has to store the mode
// but leave the size at 450, since the size box is disabled in that mode and its content no longer
// counts.
TEST_F(PrefsSheet, NormalMoveKeepsTheMoveSize) {
  SelectionMoveMode.Set(2);
  SelectionMoveSize.Set(450);
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND edit = s.PageWindow(1);
    EXPECT_EQ(2, (int)::SendDlgItemMessageA(edit, IDC_EDIT_MOVE_SIZE, CB_GETCURSEL, 0, 0));
    Select(edit, IDC_EDIT_MOVE_SIZE, 0);
    Select(edit, IDC_EDIT_MOVE_MODE, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(edit, IDC_EDIT_MOVE_SIZE)));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, sheet.Execute());
  EXPECT_EQ(0, SelectionMoveMode.Get());
  EXPECT_EQ(450, SelectionMoveSize.Get());
}

// A host that places a dialog at the pointer as the program does when the pointer is low on
// the screen: pushed up until its bottom edge meets the work area's.
struct LowPointerHost : FrameworkHost {
  // Just a request carrying this one special x is answered with a new position; other coordinates
  // stay as the caller passed them. With a work area ending at 1040 and a height of 400, y becomes
  // 640. A sheet that grew by 50 afterwards without moving would then end at 1090, below the work
  // area.
  void PlaceWindow(int& x, int& y, int width, int height) override {
    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    if (x == 0x20000000) {
      x = area.left + 20;
      y = area.bottom - height;
    }
    (void)width;
  }
};

// The sheet grows to its largest page after the dialog base placed it: placed at the template's
// size, a sheet opened low on the screen had its buttons below the screen's edge.
TEST_F(PrefsSheet, OpenedLowOnTheScreenItStaysWhole) {
  LowPointerHost host;
  // The host lives on this test's stack and is installed by address, so it must be taken out again
  // before the test returns.
  SetFrameworkHost(&host);
  RECT area{};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT placed{}, ok{};
  // The rectangles are taken in the steps, after the base set-up has fitted the sheet to its
  // pages. Capturing by reference works because Execute returns while they are still in scope.
  DrivenSheet sheet([&](DrivenSheet& s) {
    ::GetWindowRect(s.GetHandle(), &placed);
    ::GetWindowRect(::GetDlgItem(s.GetHandle(), IDOK), &ok);
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, sheet.Execute());
  SetFrameworkHost(nullptr);
  EXPECT_LE(placed.bottom, area.bottom);
  EXPECT_LE(ok.bottom, area.bottom) << "OK at " << ok.left << "," << ok.top;
  // Moving the sheet up to save its lower edge must not push its title above the work area
  // instead.
  EXPECT_GE(placed.top, area.top);
}

// A recent list that is never written back to the program's INI file.
struct QuietRecentList : RecentListBase {
  // Fill writes the entries and the count directly, bypassing the list's own way of adding files.
  // The caller picks an n that fits into entries_.
  QuietRecentList() : RecentListBase("PrefsTest") {}
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      entries_[i] = "C:\\PIC" + std::to_string(i) + ".BMP";
    }
    count_ = n;
  }
};

// IsWindowEnabled looks at the control's own state and not at its parent's, so this also answers
// for controls on a page that is hidden and disabled.
bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }

TEST_F(PrefsSheet, FilePageFollowsItsSwitchesAndStoresOnOk) {
  AutoBackupList backups;
  // The list's own values, switched on with an interval of 3, are what the page must show, not the
  // defaults it would use without a list.
  backups.SetEnabled(true);
  backups.SetInterval(3);
  QuietRecentList recent;
  recent.Fill(2);
  {
    DrivenSheet sheet(
        [](DrivenSheet& s) {
          HWND file = s.PageWindow(2);
          EXPECT_EQ(3, (int)::GetDlgItemInt(file, IDC_FILE_INTERVAL, nullptr, FALSE));
          EXPECT_EQ(30, (int)::GetDlgItemInt(file, IDC_FILE_QUIET, nullptr, FALSE));
          EXPECT_EQ(5, (int)::GetDlgItemInt(file, IDC_FILE_RECENT_COUNT, nullptr, FALSE));
          EXPECT_TRUE(Enabled(file, IDC_FILE_INTERVAL));
          EXPECT_TRUE(Enabled(file, IDC_FILE_CLEAR_RECENT));
          // The first click switches automatic backup off and the controls that depend on it go
          // grey; the second switches it on again. The switch thus ends as it was loaded, and
          // enabled is expected to be 1 after OK.
          Click(file, IDC_FILE_AUTO_BACKUP);
          for (int id : {6074, 6075, 6080, 6081, 6082, 6076, 6083, 6084, 6085}) EXPECT_FALSE(Enabled(file, id)) << id;
          Click(file, IDC_FILE_AUTO_BACKUP);
          for (int id : {6074, 6075, 6080, 6081, 6082, 6076, 6083, 6084, 6085}) EXPECT_TRUE(Enabled(file, id)) << id;
          Click(file, IDC_FILE_SHOW_RECENT);
          for (int id : {6078, 6086, 6087, 6088}) EXPECT_FALSE(Enabled(file, id)) << id;
          Click(file, IDC_FILE_SHOW_RECENT);
          Click(file, IDC_FILE_ASK_BACKUP);
          Click(file, IDC_FILE_KEEP_OLD);
          Click(file, IDC_FILE_EDITABLE);
          ::SetDlgItemTextA(file, IDC_FILE_INTERVAL, "10");
          ::SetDlgItemTextA(file, IDC_FILE_QUIET, "200");  // clamped to 120
          ::SetDlgItemTextA(file, IDC_FILE_RECENT_COUNT, "7");
          ::SendMessageA(file, WM_COMMAND, MAKEWPARAM(IDC_FILE_CLEAR_RECENT, BN_CLICKED),
                         (LPARAM)::GetDlgItem(file, IDC_FILE_CLEAR_RECENT));
          // Pressing the button greys it out at once, but the list itself is emptied only when OK
          // stores the page. The next test closes with Cancel after the same press and finds all
          // its entries still there.
          EXPECT_FALSE(Enabled(file, IDC_FILE_CLEAR_RECENT));
          ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
        },
        &backups, &recent);
    EXPECT_EQ(2, recent.Count());  // nothing before OK
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  EXPECT_EQ(0, recent.Count());
  EXPECT_EQ(1, backups.Settings().enabled);
  EXPECT_EQ(1, backups.Settings().askFirst);
  EXPECT_EQ(10, backups.Settings().interval);
  EXPECT_EQ(120, backups.Settings().quietTime);
  EXPECT_EQ(7, ProgramSettings[234]);
  // Bits 0 and 1 are both set in the factory value, 3. Switching the editable option off clears
  // bit 1 and leaves 1.
  EXPECT_EQ(0x01, ProgramSettings[233] & 0x03);  // factory 3, editable switched off
  EXPECT_EQ(0, ProgramSettings[218]);
}

TEST_F(PrefsSheet, ClearingTheRecentListThenCancelKeepsIt) {
  AutoBackupList backups;
  // A copy taken before the sheet opens. The whole structure is compared after Cancel, so a change
  // to any setting counts, not just one to the interval typed below.
  const BackupSettings before = backups.Settings();
  QuietRecentList recent;
  recent.Fill(3);
  {
    DrivenSheet sheet(
        [](DrivenSheet& s) {
          HWND file = s.PageWindow(2);
          ::SendMessageA(file, WM_COMMAND, MAKEWPARAM(IDC_FILE_CLEAR_RECENT, BN_CLICKED),
                         (LPARAM)::GetDlgItem(file, IDC_FILE_CLEAR_RECENT));
          ::SetDlgItemTextA(file, IDC_FILE_INTERVAL, "60");
          ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
        },
        &backups, &recent);
    EXPECT_EQ(IDCANCEL, sheet.Execute());
  }
  EXPECT_EQ(3, recent.Count());
  EXPECT_EQ(0, std::memcmp(&before, &backups.Settings(), sizeof before));
}

// ---- the filter plug-in page ----

int gRescans = 0;
// The page's hooks and the timer callback are plain function pointers without a context, so what
// they report and what they are to answer goes through globals.
std::vector<std::string> gMessages;
// The answer of the replaced folder chooser; null makes it act as if the user had cancelled. SetUp
// does not reset it, so a test that sets it puts it back to null.
const char* gChosenFolder = nullptr;

// Closes each message box as it comes up and keeps its text.
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  // A local class with a static member gives EnumThreadWindows the plain callback it wants without
  // adding another name to the file.
  struct Find {
    static BOOL CALLBACK Each(HWND w, LPARAM) {
      // The text of a system message box is the child with id 0xFFFF. A window of this thread that
      // has no such child, or is hidden, is passed over, so the sheet itself is not closed by
      // mistake.
      HWND text = ::GetDlgItem(w, 0xFFFF);
      if (!text || !::IsWindowVisible(w)) return TRUE;
      char buffer[256] = "";
      ::GetWindowTextA(text, buffer, sizeof buffer);
      gMessages.push_back(buffer);
      ::PostMessageA(w, WM_COMMAND, IDOK, 0);
      // Ends the search after one box. A further box would be handled at a later tick of the
      // timer.
      return FALSE;
    }
  };
  ::EnumThreadWindows(::GetCurrentThreadId(), Find::Each, 0);
}

class PluginPage : public PrefsSheet {
 protected:
  void SetUp() override {
    PrefsSheet::SetUp();
    // Makes a temporary folder the program's folder, so the INI file these tests write and read is
    // there and not beside the test program. The folder names held in memory are dropped after
    // this, so that they are read for the new place.
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ForgetFilterPluginFolders();
    gRescans = 0;
    gMessages.clear();
    SetPluginRescanHook([] { ++gRescans; });
    // Follows the chooser's contract: false with result untouched for a cancelled choice,
    // otherwise true with the path copied. The path has to fit into MAX_PATH bytes with its
    // terminator.
    SetPluginFolderChooser([](HWND, const char*, char* result) {
      if (!gChosenFolder) return false;
      std::strcpy(result, gChosenFolder);
      return true;
    });
  }
  // The hooks are global and would stay in force for tests that use other fixtures. The folder
  // names in memory belong to this test's temporary folder, so they are dropped as well.
  void TearDown() override {
    SetPluginRescanHook(nullptr);
    SetPluginFolderChooser(nullptr);
    ForgetFilterPluginFolders();
  }
  suitetest::TempFolder dir{"prefsplug"};
};

// For push buttons, which have no check mark: it sends the same command as Click but changes no
// state first. The call returns once the page has dealt with the press, including any message box
// it shows.
void Press(HWND page, int id) { ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(page, id)); }

// The buffer starts empty, so an item without text gives an empty string.
std::string ItemText(HWND page, int id) {
  char text[MAX_PATH] = "";
  ::GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

TEST_F(PluginPage, MaskEffectAloneDoesNotRescan) {
  SetFilterPluginFolder(1, "C:\\Plug\\One");
  SetFilterPluginFolder(3, "C:\\Plug\\Three");
  // Bit n - 1 stands for folder n, so 0x05 is 1 + 4: folders 1 and 3 are in use and 2 is not. The
  // control ids run in step: 6090 + n is the folder's edit box, 6095 + n its browse button and
  // 6100 + n its switch.
  PluginFolderEnable.Set(0x05);
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      HWND plug = s.PageWindow(5);
      EXPECT_EQ("C:\\Plug\\One", ItemText(plug, 6091));
      EXPECT_EQ("C:\\Plug\\Three", ItemText(plug, 6093));
      EXPECT_TRUE(Enabled(plug, 6091));
      EXPECT_TRUE(Enabled(plug, 6096));
      EXPECT_FALSE(Enabled(plug, 6092));
      EXPECT_FALSE(Enabled(plug, 6097));
      EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(plug, 6103));
      Click(plug, IDC_PLUG_MASK_EFFECT);
      // A case change alone is no change of folder.
      ::SetDlgItemTextA(plug, 6091, "c:\\plug\\one");
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  // Neither the mask switch nor a path that differs in case alone counts as a change of folders,
  // so the hook is not called. The old spelling of the folder stays stored too.
  EXPECT_EQ(0, gRescans);
  EXPECT_EQ(1, PluginMaskEffect.Get());
  EXPECT_EQ(0x05, PluginFolderEnable.Get());
  EXPECT_STREQ("C:\\Plug\\One", FilterPluginFolder(1));
}

TEST_F(PluginPage, BrowsedDuplicateIsRefusedAndNewFolderStoredWithRescan) {
  SetFilterPluginFolder(1, "C:\\Plug\\One");
  PluginFolderEnable.Set(0x01);
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      HWND plug = s.PageWindow(5);
      Click(plug, 6102);  // slot 2 in use
      EXPECT_TRUE(Enabled(plug, 6092));
      EXPECT_TRUE(Enabled(plug, 6097));
      // The folder of slot 1 in another case. The comparison for duplicates ignores case, so slot
      // 2 refuses it.
      gChosenFolder = "c:\\PLUG\\one";
      // Started before the press because Press does not return while the message box is open. The
      // box runs its own message loop, which delivers the timer and so lets the callback close it.
      // Without a window the timer gets a new id, which is needed to stop it.
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CloseMessageBox);
      Press(plug, 6097);
      ::KillTimer(nullptr, timer);
      EXPECT_EQ("", ItemText(plug, 6092));
      gChosenFolder = "C:\\Plug\\Two";
      Press(plug, 6097);
      EXPECT_EQ("C:\\Plug\\Two", ItemText(plug, 6092));
      gChosenFolder = nullptr;
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  // One message for two choices: the duplicate was refused and the new folder was taken silently.
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ("同じフォルダが登録されています。", gMessages[0]);
  EXPECT_EQ(1, gRescans);
  // Folder 1 was in use and folder 2 was switched on: 0x01 + 0x02 = 0x03.
  EXPECT_EQ(0x03, PluginFolderEnable.Get());
  // Drops the names held in memory, so the next call has to fetch folder 2 from the INI file and
  // thereby shows that OK wrote it there.
  ForgetFilterPluginFolders();
  EXPECT_STREQ("C:\\Plug\\Two", FilterPluginFolder(2));
  char stored[MAX_PATH] = "";
  ::GetPrivateProfileStringA("Filter Plugins", "Folder2", "", stored, sizeof stored, ProgramIniPath().c_str());
  EXPECT_STREQ("C:\\Plug\\Two", stored);
}

TEST_F(PluginPage, CancelStoresNoFolder) {
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      HWND plug = s.PageWindow(5);
      Click(plug, 6101);
      ::SetDlgItemTextA(plug, 6091, "C:\\Elsewhere");
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, sheet.Execute());
  }
  EXPECT_EQ(0, gRescans);
  EXPECT_EQ(0, PluginFolderEnable.Get());
  EXPECT_STREQ("", FilterPluginFolder(1));
}

TEST_F(PrefsSheet, MaskColourFromTheChooserIsStoredOnOkOnly) {
  // Static since the chooser is a plain function pointer and cannot capture. It is cleared before
  // each press so that a value from the earlier round cannot pass for a new one.
  static HWND asked;
  SetMaskColourChooser([](HWND, uint32_t start, const char* title, int help, HWND anchor) -> int64_t {
    EXPECT_STREQ("ﾏｽｸ表示色", title);
    EXPECT_EQ(7094, help);
    asked = anchor;
    // The new colour is handed out only if the sheet offered the stored colour, 0x0000FF, as the
    // start. A wrong start therefore makes the check after OK fail.
    return start == 0x0000FF ? 0x123456 : -2;
  });
  // The order matters. Cancel goes first and must leave 0x0000FF stored, which the OK round then
  // needs as its start colour. After the OK round 0x123456 is stored, and the cancelled choice
  // further down begins from that.
  for (int result : {IDCANCEL, IDOK}) {
    {
      DrivenSheet sheet([result](DrivenSheet& s) {
        HWND appl = s.PageWindow(0);
        asked = nullptr;
        Press(appl, IDC_APPL_MASK_COLOUR);
        EXPECT_EQ(::GetDlgItem(appl, IDC_APPL_MASK_COLOUR), asked) << "anchored at the well";
        ::PostMessageA(s.GetHandle(), WM_COMMAND, result, 0);
      });
      EXPECT_EQ(result, sheet.Execute());
    }
    EXPECT_EQ(result == IDOK ? 0x123456u : 0x0000FFu, MaskDisplayColor.Get());
  }
  // A cancelled choice leaves the sample as it was.
  SetMaskColourChooser([](HWND, uint32_t, const char*, int, HWND) -> int64_t { return -1; });
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      Press(s.PageWindow(0), IDC_APPL_MASK_COLOUR);
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    sheet.Execute();
  }
  EXPECT_EQ(0x123456u, MaskDisplayColor.Get());
  SetMaskColourChooser(nullptr);
}

// ---- the tool-bar page ----

int gRebuilds = 0;

// Counts the calls of the rebuild hook from zero in each test. The hook is global, so TearDown
// removes it.
class ToolBarPage : public PrefsSheet {
 protected:
  void SetUp() override {
    PrefsSheet::SetUp();
    gRebuilds = 0;
    SetToolBarRebuildHook([] { ++gRebuilds; });
  }
  void TearDown() override { SetToolBarRebuildHook(nullptr); }
};

int Items(HWND list) { return (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }

// The row goes in the message's wParam and the column in the structure, so iItem need not be set.
std::string ItemName(HWND list, int i) {
  char text[128] = "";
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, i, (LPARAM)&item);
  return text;
}

// Drags item `from` of list source and lets go over item `onto` of list target (or below
// its last item for -1), through the messages a drag sends.
void Drag(HWND page, int sourceId, int from, int targetId, int onto) {
  HWND source = ::GetDlgItem(page, sourceId), target = ::GetDlgItem(page, targetId);
  NMLISTVIEW begin{};
  // The notification a list view sends when the user starts to pull an entry. From then on the
  // page gets the mouse messages itself, which is why the move and the release are sent to the
  // page and not to a list.
  begin.hdr = {source, (UINT_PTR)sourceId, (UINT)LVN_BEGINDRAG};
  begin.iItem = from;
  ::SendMessageA(page, WM_NOTIFY, sourceId, (LPARAM)&begin);
  RECT r{};
  if (onto >= 0) {
    // LVM_GETITEMRECT reads from the left field which part of the item is wanted and then
    // overwrites the whole rectangle.
    r.left = LVIR_BOUNDS;
    ::SendMessageA(target, LVM_GETITEMRECT, onto, (LPARAM)&r);
  } else {
    ::GetClientRect(target, &r);
    // Aims near the lower edge of the list and not at an item, for a drop behind the last one.
    // This needs a list with empty room at its end or one that is full anyway.
    r.top = r.bottom - 4;
  }
  // The page moves the drop point 10 pixels down: aim 10 pixels above the wanted item's middle.
  POINT pt{r.left + 5, onto >= 0 ? std::max<LONG>(1, (r.top + r.bottom) / 2 - 10) : r.top};
  ::MapWindowPoints(target, page, &pt, 1);
  ::SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

TEST_F(ToolBarPage, LoadsTheLayoutAndOkUnchangedDoesNotRebuild) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR), available = ::GetDlgItem(page, IDC_TB_AVAILABLE);
    // 27 of these are commands, so the other 9 are separators, which may occur on the bar more
    // than once.
    EXPECT_EQ(36, Items(bar));
    EXPECT_EQ("新規作成", ItemName(bar, 0));
    EXPECT_EQ("-- 区切り --", ItemName(bar, 3));
    EXPECT_EQ("ヘルプ", ItemName(bar, 35));
    // 40 commands, 27 of them on the bar, and the separator first.
    EXPECT_EQ(1 + 40 - 27, Items(available));
    EXPECT_EQ("-- 区切り --", ItemName(available, 0));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  uint8_t program[kProgramSettingsSize];
  std::memcpy(program, ProgramSettings, sizeof program);
  EXPECT_EQ(IDOK, sheet.Execute());
  // The hook runs only when OK finds a layout that differs from the stored one; storing the same
  // layout again is no reason to rebuild the bar.
  EXPECT_EQ(0, gRebuilds);
  EXPECT_EQ(0, std::memcmp(program, ProgramSettings, sizeof program));
}

// Over an entry of either list the pointer is the program's open hand (cursor 51), the
// entry can be dragged; over a list without entries it is the arrow.
bool PointerAt(POINT at) {
  ::SetCursorPos(at.x, at.y);
  POINT now{};
  // The pointer has to be found at the wanted place three times in a row. A miss sets the count
  // back to zero and moves the pointer again, and after 200 rounds the function gives up with
  // false. Waiting messages are dispatched in between so that windows can react to the move.
  for (int i = 0, steady = 0; i < 200; ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    steady = ::GetCursorPos(&now) && now.x == at.x && now.y == at.y ? steady + 1 : 0;
    if (steady >= 3) return true;
    if (!steady) ::SetCursorPos(at.x, at.y);
  }
  return false;
}

TEST_F(ToolBarPage, TheListsShowTheHandOverTheirEntries) {
  static HCURSOR overEntry = nullptr, overNothing = nullptr, overCommand = nullptr;
  static bool placed = true;
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR), available = ::GetDlgItem(page, IDC_TB_AVAILABLE);
    // Finds a point inside the item, 8 pixels from its left edge at half height, and puts the
    // pointer there. WM_SETCURSOR is then sent by hand because the sheet is not on the screen yet,
    // and the cursor it chose is read back at once.
    const auto pointerOver = [](HWND list, int item) {
      RECT r{};
      r.left = LVIR_BOUNDS;
      ::SendMessageA(list, LVM_GETITEMRECT, item, (LPARAM)&r);
      POINT at{r.left + 8, (r.top + r.bottom) / 2};
      ::ClientToScreen(list, &at);
      // PointerAt stands first so that it runs even after an earlier failure. One failure keeps
      // placed false to the end.
      placed = PointerAt(at) && placed;
      ::SendMessageA(list, WM_SETCURSOR, (WPARAM)list, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      return ::GetCursor();
    };
    overEntry = pointerOver(bar, 1);
    overCommand = pointerOver(available, 2);
    Press(page, IDC_TB_REMOVE_ALL);
    overNothing = pointerOver(bar, 0);  // no entry there now
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  sheet.Execute();
  ASSERT_TRUE(placed) << "the display took the pointer";
  // LoadCursor returns a shared cursor, the same handle for the same resource on each call, so
  // comparing handles is enough to tell the cursors apart.
  HCURSOR hand = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(51));
  ASSERT_NE(nullptr, hand);
  EXPECT_EQ(hand, overEntry);
  EXPECT_EQ(hand, overCommand);
  EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), overNothing);
}

TEST_F(ToolBarPage, AddAllStoresFortyEntriesAndRebuilds) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    Press(page, IDC_TB_ADD_ALL);
    // The 40 commands are on the bar without the separators it had before, and the command list
    // keeps only its one separator entry.
    EXPECT_EQ(40, Items(::GetDlgItem(page, IDC_TB_BAR)));
    EXPECT_EQ(1, Items(::GetDlgItem(page, IDC_TB_AVAILABLE)));
    Select(page, IDC_TB_POSITION, 2);
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, sheet.Execute());
  EXPECT_EQ(1, gRebuilds);
  EXPECT_EQ(40, ProgramSettings[230]);
  EXPECT_EQ(2, ProgramSettings[231]);
  // The entries are stored as command numbers, one byte each from offset 237, in the order of the
  // bar. Adding all gives 0 to 39 in sequence.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(i, ProgramSettings[237 + i]) << i;
}

TEST_F(ToolBarPage, DragsMoveAddAndRemoveEntries) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR), available = ::GetDlgItem(page, IDC_TB_AVAILABLE);
    Press(page, IDC_TB_REMOVE_ALL);
    EXPECT_EQ(0, Items(bar));
    // The 40 commands plus the separator. Item 0 is the separator, so command k stands at index k
    // + 1 while none is missing.
    EXPECT_EQ(41, Items(available));
    Drag(page, IDC_TB_AVAILABLE, 2, IDC_TB_BAR, -1);  // "開く"
    Drag(page, IDC_TB_AVAILABLE, 0, IDC_TB_BAR, -1);  // a separator: it stays available
    Drag(page, IDC_TB_AVAILABLE, 1, IDC_TB_BAR, -1);  // "新規作成"
    EXPECT_EQ(3, Items(bar));
    // Two commands left the list and the separator stayed: 41 - 2 = 39.
    EXPECT_EQ(39, Items(available));
    EXPECT_EQ("-- 区切り --", ItemName(available, 0));
    EXPECT_EQ("開く", ItemName(bar, 0));
    EXPECT_EQ("-- 区切り --", ItemName(bar, 1));
    EXPECT_EQ("新規作成", ItemName(bar, 2));
    // "新規作成" moved onto the first entry goes before it.
    Drag(page, IDC_TB_BAR, 2, IDC_TB_BAR, 0);
    EXPECT_EQ("新規作成", ItemName(bar, 0));
    EXPECT_EQ("開く", ItemName(bar, 1));
    // A bar separator dropped on the command list leaves it with one separator entry.
    Drag(page, IDC_TB_BAR, 2, IDC_TB_AVAILABLE, 0);
    EXPECT_EQ(2, Items(bar));
    EXPECT_EQ(39, Items(available));
    // Dropped outside both lists: nothing.
    NMLISTVIEW begin{};
    // The drag is started by hand because Drag would lead the pointer over a list. Releasing at
    // (1, 1) ends it with both lists as they were.
    begin.hdr = {bar, (UINT_PTR)IDC_TB_BAR, (UINT)LVN_BEGINDRAG};
    begin.iItem = 0;
    ::SendMessageA(page, WM_NOTIFY, IDC_TB_BAR, (LPARAM)&begin);
    ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(2, Items(bar));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, sheet.Execute());
  EXPECT_EQ(2, ProgramSettings[230]);
  EXPECT_EQ(0, ProgramSettings[237]);
  EXPECT_EQ(1, ProgramSettings[238]);
}

TEST_F(ToolBarPage, AFullBarTakesNoMoreAndStoredJunkIsSkipped) {
  // 200 entries claimed, with values that are neither a command nor the separator: only the
  // 74 bytes of room are read and the bad ones skipped.
  ProgramSettings[230] = 200;
  // 255 is the stored form of a separator, so these bytes load as entries. One of them is replaced
  // by 77, which is skipped, and 74 - 1 = 73 entries are left.
  for (int i = 0; i < 74; ++i) ProgramSettings[237 + i] = 255;
  ProgramSettings[237 + 1] = 77;
  // The byte just behind the 74 entries. It is compared after OK to show that a full bar is stored
  // without running over its room.
  const uint8_t after = ProgramSettings[237 + 74];
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR);
    EXPECT_EQ(73, Items(bar));
    Drag(page, IDC_TB_AVAILABLE, 0, IDC_TB_BAR, -1);
    EXPECT_EQ(74, Items(bar));
    Drag(page, IDC_TB_AVAILABLE, 0, IDC_TB_BAR, -1);  // refused: the bar is full
    Drag(page, IDC_TB_AVAILABLE, 1, IDC_TB_BAR, 0);
    EXPECT_EQ(74, Items(bar));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, sheet.Execute());
  EXPECT_EQ(74, ProgramSettings[230]);
  EXPECT_EQ(after, ProgramSettings[237 + 74]);  // the next field is untouched
}


TEST_F(ToolBarPage, ListsShowEachEntrysPictureAndThePageItsIcon) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR), available = ::GetDlgItem(page, IDC_TB_AVAILABLE);
    // Both lists have to use one image list so that an entry has the same picture index on either
    // side.
    HIMAGELIST images = (HIMAGELIST)::SendMessageA(bar, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
    ASSERT_NE(nullptr, images);
    EXPECT_EQ(images, (HIMAGELIST)::SendMessageA(available, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_EQ(41, ImageList_GetImageCount(images));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
    // The image index names the entry: 0 the separator, k command k - 1.
    auto imageOf = [](HWND list, int i) {
      LVITEMA item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      ::SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
      return item.iImage;
    };
    EXPECT_EQ(1, imageOf(bar, 0));
    EXPECT_EQ(0, imageOf(bar, 3));
    // Command 28 has picture 28 + 1 = 29, as picture 0 is taken by the separator.
    EXPECT_EQ(29, imageOf(bar, 35));  // "ヘルプ", command 28
    EXPECT_EQ(0, imageOf(available, 0));
    // A picture is drawn for an entry: its cell is not all transparent.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made to suit the screen and not the new memory DC, which would give a monochrome bitmap
    // because a fresh memory DC holds one.
    HBITMAP target = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, target);
    // The separator, the first command and the last one: the two ends of the image list and the
    // first index after the separator.
    for (int k : {0, 1, 40}) {
      RECT all{0, 0, 16, 16};
      ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
      // Drawn with transparency onto white, so pixels the picture leaves out stay white. More than
      // 10 others must be painted, while the lower left corner must still be white, which a
      // picture drawn with a solid background would fail.
      ImageList_Draw(images, k, dc, 0, 0, ILD_TRANSPARENT);
      int painted = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) painted += ::GetPixel(dc, x, y) != RGB(255, 255, 255);
      EXPECT_GT(painted, 10) << k;
      EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 0, 15)) << k;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    EXPECT_NE(nullptr, (HICON)::SendDlgItemMessageA(page, IDC_TB_PICTURE, STM_GETICON, 0, 0));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, sheet.Execute());
}

// Starts a drag and leaves it running, unlike Drag. The caller ends it by releasing the button or
// by closing the sheet.
void BeginDrag(HWND page, int sourceId, int from) {
  NMLISTVIEW begin{};
  begin.hdr = {::GetDlgItem(page, sourceId), (UINT_PTR)sourceId, (UINT)LVN_BEGINDRAG};
  begin.iItem = from;
  ::SendMessageA(page, WM_NOTIFY, sourceId, (LPARAM)&begin);
}

// A point of the page's client area dy pixels above a list's client area (dy < 0) or dy
// pixels below the first row under it.
POINT NearList(HWND page, int listId, int dy) {
  HWND list = ::GetDlgItem(page, listId);
  RECT r{};
  ::GetClientRect(list, &r);
  // r.bottom is already the first row outside the list. For a list 200 pixels high, dy = 10 gives
  // row 210, the eleventh below it, and dy = -11 gives the eleventh above it, so the two limits
  // tested later are the same distance.
  POINT p{r.right / 2, dy < 0 ? r.top + dy : r.bottom + dy};
  ::MapWindowPoints(list, page, &p, 1);
  return p;
}

void MoveTo(HWND page, POINT p) { ::SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }

TEST_F(ToolBarPage, ADragCarriesAnImageAndTheMouseUntilItEnds) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    SelectTab(s.GetHandle(), 3);
    // Returns null when no drag image is active, so it serves as the test for a running drag.
    HIMAGELIST none = ImageList_GetDragImage(nullptr, nullptr);
    EXPECT_EQ(nullptr, none);
    BeginDrag(page, IDC_TB_BAR, 0);
    EXPECT_NE(nullptr, ImageList_GetDragImage(nullptr, nullptr));
    EXPECT_EQ(page, ::GetCapture());
    // Over the command list a bar entry may be dropped; over the buttons it may not.
    MoveTo(page, NearList(page, IDC_TB_AVAILABLE, -30));
    ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    // Releasing the button has to end both things the drag began, the drag image and the mouse
    // capture. If either stayed, the rest of the program would go on seeing a drag.
    EXPECT_EQ(nullptr, ImageList_GetDragImage(nullptr, nullptr));
    EXPECT_NE(page, ::GetCapture());
    // A drag still running when the sheet closes is ended with the page.
    BeginDrag(page, IDC_TB_AVAILABLE, 1);
    EXPECT_NE(nullptr, ImageList_GetDragImage(nullptr, nullptr));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, sheet.Execute());
  // Cancel closed the sheet without a button release, so the page itself must have ended the drag
  // while it was being closed.
  EXPECT_EQ(nullptr, ImageList_GetDragImage(nullptr, nullptr));
  EXPECT_EQ(nullptr, ::GetCapture());
}

int TopIndex(HWND list) { return (int)::SendMessageA(list, LVM_GETTOPINDEX, 0, 0); }

TEST_F(ToolBarPage, HoldingADragNearAListScrollsItALineATime) {
  DrivenSheet sheet([](DrivenSheet& s) {
    HWND page = s.PageWindow(3);
    SelectTab(s.GetHandle(), 3);
    Press(page, IDC_TB_ADD_ALL);
    HWND bar = ::GetDlgItem(page, IDC_TB_BAR);
    const int perPage = (int)::SendMessageA(bar, LVM_GETCOUNTPERPAGE, 0, 0);
    // Without more items than fit on one page there would be nothing to scroll and the ticks below
    // would prove nothing.
    ASSERT_LT(perPage, 40);
    BeginDrag(page, IDC_TB_BAR, 0);
    // Timers 20-23: bar up, bar down, commands up, commands down; a timer that runs is
    // found by stopping it.
    auto running = [page](UINT id) { return ::KillTimer(page, id) != FALSE; };
    MoveTo(page, NearList(page, IDC_TB_BAR, 10));
    EXPECT_TRUE(running(21));
    EXPECT_FALSE(running(20));
    MoveTo(page, NearList(page, IDC_TB_BAR, 11));  // too far below
    EXPECT_FALSE(running(21));
    MoveTo(page, NearList(page, IDC_TB_BAR, -11));
    EXPECT_TRUE(running(20));
    MoveTo(page, NearList(page, IDC_TB_BAR, -12));
    EXPECT_FALSE(running(20));
    // The timer is started again and deliberately not asked about here, since asking would stop
    // it. The check after the next move then shows that the page stopped it.
    MoveTo(page, NearList(page, IDC_TB_BAR, 10));
    MoveTo(page, NearList(page, IDC_TB_BAR, -40));  // over the list itself: stopped
    EXPECT_FALSE(running(21));
    // Each tick scrolls one line down until the last item shows, then stops.
    for (int step = 1; step <= 40 - perPage; ++step) {
      ::SendMessageA(page, WM_TIMER, 21, 0);
      // One tick moves the list by one line. With 15 lines to a page, 25 ticks bring the last of
      // the 40 items into view.
      EXPECT_EQ(step, TopIndex(bar));
    }
    ::SetTimer(page, 21, 300, nullptr);
    ::SendMessageA(page, WM_TIMER, 21, 0);
    // A tick at the end of the list moves nothing and stops the timer.
    EXPECT_EQ(40 - perPage, TopIndex(bar));
    EXPECT_FALSE(running(21));
    ::SendMessageA(page, WM_TIMER, 20, 0);
    EXPECT_EQ(40 - perPage - 1, TopIndex(bar));
    // The command list shows all its items (only the separator): its timer just stops.
    HWND available = ::GetDlgItem(page, IDC_TB_AVAILABLE);
    ::SetTimer(page, 23, 300, nullptr);
    ::SendMessageA(page, WM_TIMER, 23, 0);
    EXPECT_FALSE(running(23));
    EXPECT_EQ(0, TopIndex(available));
    ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, sheet.Execute());
}

// ---- the tool-palette page ----

int gPaletteRebuilds = 0;

// The position counts along rows of two cells, each 25 wide and 21 high, from the corner (374,
// 10). Position 3 is column 1 of row 1: x = 374 + 25 + 12 = 411 and y = 10 + 21 + 10 = 41.
POINT CellCentre(int position) {
  return POINT{374 + (position % 2) * 25 + 12, 10 + (position / 2) * 21 + 10};
}

// Goes through the halfway point so that the page sees a real movement before the pointer reaches
// its target. With from and to the same, it amounts to a press and release in one cell.
void DragCell(HWND page, POINT from, POINT to) {
  ::SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
  ::SendMessageA(page, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(PrefsSheet, ToolPaletteDragsSwapTwoButtonsAndOkStoresTheArrangement) {
  gPaletteRebuilds = 0;
  SetCommandToolRebuild([] { ++gPaletteRebuilds; });
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      HWND page = s.PageWindow(4);
      SelectTab(s.GetHandle(), 4);
      EXPECT_NE(nullptr, (HICON)::SendDlgItemMessageA(page, IDC_TB_PICTURE, STM_GETICON, 0, 0));
      // A drag shows the program's closed hand, and the arrow again once it ends.
      HCURSOR hand = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(16));
      ASSERT_NE(nullptr, hand);
      // A press alone is enough to show the hand. Released in the cell where it began, it leaves
      // the arrangement as it was.
      const POINT first = CellCentre(0);
      ::SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
      EXPECT_EQ(hand, ::GetCursor());
      ::SendMessageA(page, WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
      EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), ::GetCursor());
      DragCell(page, CellCentre(0), CellCentre(3));
      EXPECT_EQ(nullptr, ::GetCapture());
      DragCell(page, CellCentre(5), CellCentre(5));                // own cell: nothing
      // The two columns cover x from 374 to 423, so 424 is the first pixel to the right of them. A
      // drop there changes nothing.
      DragCell(page, CellCentre(7), POINT{374 + 50, 30});          // right of the grid
      // 26 buttons in rows of two make 13 rows, which end at y = 10 + 13 * 21 - 1 = 282. This
      // point is one pixel lower and hits no cell.
      DragCell(page, CellCentre(24), POINT{374 + 5, 10 + 13 * 21}); // below the last row
      DragCell(page, CellCentre(25), CellCentre(24));
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  // Points into the live settings block and is no copy, so the checks after the second sheet read
  // the values of that moment.
  const uint8_t* order = ProgramSettings + 802;
  for (int i = 0; i < 26; ++i) {
    // Two swaps took effect, 0 with 3 and 24 with 25. The other positions still hold their own
    // number.
    const int expected = i == 0 ? 3 : i == 3 ? 0 : i == 24 ? 25 : i == 25 ? 24 : i;
    EXPECT_EQ(expected, order[i]) << i;
  }
  // Both swaps are stored by one OK and lead to one rebuild, not one for each swap.
  EXPECT_EQ(1, gPaletteRebuilds);
  // Cancel after a swap stores nothing and rebuilds nothing.
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      DragCell(s.PageWindow(4), CellCentre(1), CellCentre(2));
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, sheet.Execute());
  }
  EXPECT_EQ(1, order[1]);
  EXPECT_EQ(1, gPaletteRebuilds);
  // The rebuild hook is global and this test uses the plain fixture, whose teardown knows nothing
  // of it, so it is removed here.
  SetCommandToolRebuild(nullptr);
}

}  // namespace
