// The auto-browse grid driven through its messages: the timer at each speed, the hit test
// with its margins, the keys, the wheel and the names switch.
#include "phx/panels/ExhibitPane.h"

#include <gtest/gtest.h>

#include "phx/panels/ExhibitTestSupport.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

using PhxExhibit::ExhibitData;
using PhxExhibit::ExhibitGeometry;
using PhxExhibit::ExhibitPane;

namespace {

TEST(ExhibitGeometry, SpeedTable) {
  const int want[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 1};
  for (int speed = 0; speed <= 10; ++speed) EXPECT_EQ(PhxExhibit::TicksPerStep(speed), want[speed]) << speed;
  // One step every 0.12 s at the fastest speed, 1.92 s at the slowest.
  EXPECT_EQ(PhxExhibit::TicksPerStep(1) * PhxExhibit::kScrollTickMs, 120u);
  EXPECT_EQ(PhxExhibit::TicksPerStep(9) * PhxExhibit::kScrollTickMs, 1920u);
}

TEST(ExhibitGeometry, CellsColumnsRowsAndHitTestWithMargins) {
  // 358 = 3 x 116 + 10: a margin of 5 each side; 240 high: a partly visible third row.
  const ExhibitGeometry g = ExhibitGeometry::For(358, 240, false, 12);
  EXPECT_EQ(g.columns, 3);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.leftMargin, 5);
  const ExhibitGeometry named = ExhibitGeometry::For(358, 240, true, 12);
  EXPECT_EQ(named.cellHeight, 128);
  EXPECT_EQ(named.rows, 2);
  const struct {
    int x, y, cell;
  } cases[] = {
      {0, 0, 0},      // the left margin counts as the first column
      {4, 120, 3},
      {5, 0, 0},
      {121, 0, 1},
      {120, 0, 0},
      {352, 0, 2},
      {353, 0, -1},  // the right margin is right of the last column
      {121, 239, 7},
      {121, 348, -1},  // below the last row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.HitTest(c.x, c.y), c.cell) << c.x << "," << c.y;
  }
  const RECT r = g.CellRect(4);
  EXPECT_EQ(r.left, 121);
  EXPECT_EQ(r.top, 116);
}

class ExhibitPaneTest : public ::testing::Test, public exhibittest::Albums {
 protected:
  void Open(int albums, int photos, bool loop = true) {
    for (int i = 0; i < albums; ++i) Album(std::string(1, static_cast<char>('a' + i)).c_str(), photos);
    model.SetGroup(top);
    model.SetLoop(loop);
    model.SetScrollState(1);
    client = new TWindow((TWindow*)nullptr, (const char*)nullptr);
    client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    frame = new TFrameWindow(nullptr, "枠", client);
    frame->Attr.W = 500;
    frame->Attr.H = 400;
    pane = new ExhibitPane(client, &model, RECT{0, 0, 358, 240});
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
  }
  ~ExhibitPaneTest() override { delete frame; }

  LRESULT Send(UINT msg, WPARAM wp, LPARAM lp = 0) { return SendMessageA(pane->HWindow, msg, wp, lp); }
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }

  TApplication app{"試験"};
  ExhibitData model;
  TFrameWindow* frame = nullptr;
  TWindow* client = nullptr;
  ExhibitPane* pane = nullptr;
};

TEST_F(ExhibitPaneTest, TimerStepsOneRowAtTheSpeedsTickCount) {
  Open(2, 9);
  model.SetNamesFlag(false);
  ASSERT_EQ(Grid(model).substr(0, 8), "a0 a1 a2");
  model.SetScrollState(2);
  model.SetSpeed(2);  // three ticks a step
  Send(WM_TIMER, PhxExhibit::kScrollTimer);
  Send(WM_TIMER, PhxExhibit::kScrollTimer);
  EXPECT_EQ(model.CellIndex(0), 0);
  Send(WM_TIMER, PhxExhibit::kScrollTimer);
  EXPECT_EQ(model.CellIndex(0), 3);
  EXPECT_EQ(pane->TickCounter(), 0);
  model.SetScrollState(0);
  for (int i = 0; i < 3; ++i) Send(WM_TIMER, PhxExhibit::kScrollTimer);
  EXPECT_EQ(model.CellIndex(0), 0);
  model.SetScrollState(1);
  for (int i = 0; i < 3; ++i) Send(WM_TIMER, PhxExhibit::kScrollTimer);
  EXPECT_EQ(model.CellIndex(0), 0);
}

TEST_F(ExhibitPaneTest, ClicksPickAndStop) {
  Open(1, 4);
  // Names on: 3 columns, 2 rows; photos a0..a3 and two empty cells.
  model.SetScrollState(2);
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(300, 150));  // empty cells cannot be picked
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(300, 300));  // nor anything below the last row
  EXPECT_EQ(model.ScrollState(), 2);
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 150));  // left margin, second row
  EXPECT_EQ(model.ScrollState(), 1);
  EXPECT_EQ(model.CurrentCellIndex(), 3);
}

TEST_F(ExhibitPaneTest, KeysMoveThePickAndTheGridWhileStopped) {
  Open(2, 9);
  model.SetNamesFlag(false);
  pane->SetNames(true);
  pane->SetNames(false);  // 3 x 3 cells: a0 .. a8
  ASSERT_EQ(model.CellCount(), 9);
  model.SetScrollState(2);
  Send(WM_KEYDOWN, VK_RIGHT);  // only while stopped
  EXPECT_EQ(model.CurrentCellIndex(), -1);
  Send(WM_KEYDOWN, VK_ESCAPE);  // running: Escape stops
  EXPECT_EQ(model.ScrollState(), 1);
  ASSERT_TRUE(model.SelectCell(8));
  Send(WM_KEYDOWN, VK_RIGHT);  // off the last cell: down one row, first cell of the last row
  EXPECT_EQ(model.CellIndex(0), 3);
  EXPECT_EQ(model.CurrentCellIndex(), 6);
  EXPECT_EQ(model.CellIndex(6), 0);
  EXPECT_EQ(model.CellAlbum(6), model.At(1));
  Send(WM_KEYDOWN, VK_UP);  // a6 -> a3
  EXPECT_EQ(model.CurrentCellIndex(), 3);
  Send(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(model.CurrentCellIndex(), 2);
  ASSERT_TRUE(model.SelectCell(0));
  Send(WM_KEYDOWN, VK_LEFT);  // off the first cell: up one row, last cell of the first row
  EXPECT_EQ(model.CellIndex(0), 0);
  EXPECT_EQ(model.CurrentCellIndex(), 2);
  Send(WM_KEYDOWN, VK_NEXT);  // a page is rows - 1
  EXPECT_EQ(model.CellIndex(0), 6);
}

TEST_F(ExhibitPaneTest, WithTheLoopOffTheGridStopsAtTheEndsAndPicksStayOnPhotos) {
  Open(1, 10, false);
  model.SetNamesFlag(false);
  pane->SetNames(true);
  pane->SetNames(false);
  ASSERT_EQ(Grid(model), "a0 a1 a2 a3 a4 a5 a6 a7 a8");
  Send(WM_KEYDOWN, VK_PRIOR);  // nothing before the start
  EXPECT_EQ(model.CellIndex(0), 0);
  ASSERT_TRUE(model.SelectCell(8));
  Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Grid(model), "a3 a4 a5 a6 a7 a8 a9 - -");
  EXPECT_EQ(model.CurrentCellIndex(), 6);
  Send(WM_KEYDOWN, VK_RIGHT);  // the next cell is empty: the pick stays
  EXPECT_EQ(model.CurrentCellIndex(), 6);
  // Down moves the grid until its last row is empty (a single cell here); the adjusted
  // pick lands on an empty cell and fails, so a9 stays picked one cell earlier.
  Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Grid(model), "a4 a5 a6 a7 a8 a9 - - -");
  EXPECT_EQ(model.CurrentCellIndex(), 5);
  Send(WM_KEYDOWN, VK_DOWN);  // nothing further
  EXPECT_EQ(Grid(model), "a4 a5 a6 a7 a8 a9 - - -");
}

TEST_F(ExhibitPaneTest, WheelNotchesMoveRowsAndSmallDeltasDoNothing) {
  Open(2, 9);
  model.SetNamesFlag(false);
  pane->SetNames(true);
  pane->SetNames(false);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)));
  Pump();
  EXPECT_EQ(model.CellIndex(0), 6);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 119));
  Pump();
  EXPECT_EQ(model.CellIndex(0), 6);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));  // away from the user: earlier photos
  Pump();
  EXPECT_EQ(model.CellIndex(0), 3);
  Send(RegisterWindowMessageA("MSWHEEL_ROLLMSG"), 120);
  Pump();
  EXPECT_EQ(model.CellIndex(0), 0);
}

TEST_F(ExhibitPaneTest, NamesSwitchKeepsCellZeroAndChangesTheRows) {
  Open(2, 9);
  model.SetNamesFlag(false);
  pane->SetNames(true);
  pane->SetNames(false);
  Send(WM_VSCROLL, SB_LINEDOWN);
  ASSERT_EQ(model.CellIndex(0), 3);
  ASSERT_EQ(pane->Geometry().rows, 3);
  pane->SetNames(true);
  EXPECT_TRUE(model.Names());
  EXPECT_EQ(pane->Geometry().rows, 2);
  EXPECT_EQ(model.CellCount(), 6);
  EXPECT_EQ(model.CellIndex(0), 3);
  EXPECT_EQ(model.CellAlbum(0), model.At(0));
  UpdateWindow(pane->HWindow);  // paints every cell without failing
}

// Enter and a double click close the view through the dialog it runs in; Escape while
// stopped cancels it.
TEST_F(ExhibitPaneTest, ClosingCommandsReachTheOwningDialog) {
  Open(1, 4);
  HWND dialog = CreateWindowExA(0, "#32770", "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  SetWindowLongPtrA(frame->HWindow, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(dialog));
  auto posted = [&] {
    MSG m;
    int id = 0;
    while (PeekMessageA(&m, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE)) id = LOWORD(m.wParam);
    return id;
  };
  model.SetScrollState(1);
  Send(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(posted(), IDOK);
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(posted(), IDCANCEL);
  model.SetScrollState(2);
  Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 150));  // an empty cell: nothing
  EXPECT_EQ(posted(), 0);
  EXPECT_EQ(model.ScrollState(), 2);
  Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(posted(), IDOK);
  EXPECT_EQ(model.ScrollState(), 1);
  EXPECT_EQ(model.CurrentCellIndex(), 0);
  SetWindowLongPtrA(frame->HWindow, GWLP_HWNDPARENT, 0);
  DestroyWindow(dialog);
  EXPECT_FALSE(PhxExhibit::PostToOwnerDialog(pane->HWindow, IDOK));
}

}  // namespace
