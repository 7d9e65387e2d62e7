// The multi-column list: cells by index, empty cells painted as background, selection by
// press and release over the same item, keyboard moves, the scroll bar by rows.
#include <gtest/gtest.h>

#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxMultiColumnList.h"

namespace {

// Records what the list asks it to paint and select. The fixed 30 by 20 pixel cell makes each
// position in the tests simple arithmetic: with three columns, item i starts at x = (i % 3) * 30
// and, while the top row is 0, at y = (i / 3) * 20.
class Cells : public PhxMultiListBox {
 public:
  Cells(TWindow* parent, int count) : PhxMultiListBox(parent, 141, 3, count) {}
  int GetCellWidth() override { return 30; }
  int GetRowHeight() override { return 20; }
  void PaintItem(HDC dc, const RECT& rect, int index) override {
    painted.push_back(index);
    // The red level carries the index, so a pixel read back tells which item was painted there.
    // This is unambiguous up to index 12 (240); from 13 on the product no longer fits a colour
    // byte.
    HBRUSH b = ::CreateSolidBrush(RGB(index * 20, 0, 0));
    ::FillRect(dc, &rect, b);
    ::DeleteObject(b);
  }
  void PaintBackground(HDC dc, const RECT& rect) override {
    backgrounds.push_back(rect);
    PhxMultiListBox::PaintBackground(dc, rect);
  }
  void OnBeforeSelect(int index) override { before.push_back(index); }
  std::vector<int> painted;
  std::vector<RECT> backgrounds;
  std::vector<int> before;
};

// Stands in for the parent dialog and keeps the codes of the WM_COMMAND messages that come from
// the list, so a test can tell a selection by the user from one made in code.
class Host : public PhxDialogBase {
 public:
  explicit Host(int count) : PhxDialogBase(140) { list = new Cells(this, count); }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == 141) notes.push_back(code);
    return PhxDialogBase::EvCommand(id, control, code);
  }
  Cells* list;
  std::vector<UINT> notes;
};

// Gives the list a client area of width x height pixels.
void SizeClient(HWND h, int width, int height) {
  // A client rectangle starts at 0, so c.right and c.bottom are its size. The window size less the
  // client size is what the borders and the scroll bar take, and that is added to the size asked
  // for.
  RECT w, c;
  ::GetWindowRect(h, &w);
  ::GetClientRect(h, &c);
  ::SetWindowPos(h, nullptr, 0, 0, width + (w.right - w.left - c.right),
                 height + (w.bottom - w.top - c.bottom), SWP_NOMOVE | SWP_NOZORDER);
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class MultiList : public ::testing::Test {
 protected:
  void SetUp() override { ctltest::App(); }
};

TEST_F(MultiList, CellsByIndexAndEmptyCellsAsBackground) {
  Host host(10);
  host.Create();
  host.Show(SW_SHOWNA);
  Cells& l = *host.list;
  SizeClient(l.GetHandle(), 100, 100);  // five rows fit
  EXPECT_EQ(l.Rows(), 4);
  const RECT nine = l.CellRect(9);
  EXPECT_EQ(nine.left, 0);
  // Item 9 is in row 9 / 3 = 3, column 0, so its top is 3 * 20 = 60.
  EXPECT_EQ(nine.top, 60);
  EXPECT_EQ(l.CellRect(10).right, 0);  // outside the items: empty
  // Only the backgrounds are emptied here. The painted list still holds items from earlier
  // drawings, which is why its size is compared with >= below.
  l.backgrounds.clear();
  ::RedrawWindow(l.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(l.painted.size() >= 10, true);
  bool cell10 = false, cell11 = false;
  for (const RECT& r : l.backgrounds) {
    // Ten items leave two cells of the fourth row without an item: 10 in column 1 and 11 in column
    // 2.
    cell10 = cell10 || (r.left == 30 && r.top == 60 && r.right == 60 && r.bottom == 80);
    cell11 = cell11 || (r.left == 60 && r.top == 60 && r.right == 90 && r.bottom == 80);
  }
  EXPECT_TRUE(cell10);
  EXPECT_TRUE(cell11);
  HDC dc = ::GetDC(l.GetHandle());
  EXPECT_EQ(::GetPixel(dc, 5, 65), RGB(180, 0, 0));  // item 9 through its bitmap
  ::ReleaseDC(l.GetHandle(), dc);
  // All rows fit: the bar stays, disabled, with maximum 0.
  EXPECT_EQ(l.ScrollState().nMax, 0);
  EXPECT_EQ(l.ScrollState().nPage, 0u);
}

TEST_F(MultiList, PressAndReleaseOverTheSameItemSelects) {
  Host host(10);
  host.Create();
  Cells& l = *host.list;
  SizeClient(l.GetHandle(), 100, 100);
  HWND h = l.GetHandle();
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));  // item 0 is selected already
  EXPECT_FALSE(l.Pressing());
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, At(35, 5));  // item 1
  EXPECT_TRUE(l.Pressing());
  ::SendMessageA(h, WM_LBUTTONUP, 0, At(65, 5));  // released over item 2
  EXPECT_FALSE(l.Pressing());
  EXPECT_EQ(l.Selection(), 0);
  EXPECT_TRUE(host.notes.empty());
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, At(35, 25));  // item 4
  ::SendMessageA(h, WM_LBUTTONUP, 0, At(40, 30));
  // (35, 25) and (40, 30) both lie in column 1 of row 1, which is item 1 * 3 + 1 = 4.
  EXPECT_EQ(l.Selection(), 4);
  // The earlier press that ended over item 2 must not have reached this hook either.
  EXPECT_EQ(l.before, (std::vector<int>{4}));
  EXPECT_EQ(host.notes, (std::vector<UINT>{1}));
  // Esc held while moving cancels the press.
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  ASSERT_TRUE(l.Pressing());
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // 0x80 is the bit that marks a key as down in the thread's key table. The mouse message is sent,
  // not posted, so it is handled before the key is put back up.
  keys[VK_ESCAPE] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, At(6, 6));
  keys[VK_ESCAPE] = 0;
  ::SetKeyboardState(keys);
  EXPECT_FALSE(l.Pressing());
  ::SendMessageA(h, WM_LBUTTONUP, 0, At(6, 6));
  // The press was cancelled, so a release over the pressed item 0 selects nothing.
  EXPECT_EQ(l.Selection(), 4);
}

TEST_F(MultiList, KeyboardMoves) {
  Host host(10);
  host.Create();
  Cells& l = *host.list;
  SizeClient(l.GetHandle(), 100, 40);  // two rows shown
  HWND h = l.GetHandle();
  l.SetSelection(1, false);
  // Up and down move by one row of three and do nothing when no item lies there: down from 6
  // reaches 9, but down from 7 would be 10. With two rows shown the page keys move by one row, so
  // 9 goes to 6.
  const struct { WPARAM key; int from, to; } cases[] = {
      {VK_UP, 1, 1},    {VK_LEFT, 1, 0},   {VK_LEFT, 0, 0},  {VK_DOWN, 0, 3},
      {VK_DOWN, 7, 7},  {VK_DOWN, 6, 9},   {VK_RIGHT, 9, 9}, {VK_HOME, 9, 0},
      {VK_END, 0, 9},   {VK_PRIOR, 9, 6},  {VK_NEXT, 6, 9},  {VK_NEXT, 7, 7},
  };
  for (const auto& c : cases) {
    l.SetSelection(c.from, false);
    // Emptied after the start selection is placed, so only the key press can add a note.
    host.notes.clear();
    ::SendMessageA(h, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(l.Selection(), c.to) << c.key << " from " << c.from;
    EXPECT_EQ(host.notes.size(), c.to != c.from ? 1u : 0u) << c.key << " from " << c.from;
    if (c.to == c.from) continue;
    const int row = l.Selection() / 3;  // a move scrolls the new item into view
    EXPECT_TRUE(row >= l.TopRow() && row < l.TopRow() + 2) << c.key << " from " << c.from;
  }
}

TEST_F(MultiList, FewerItemsMoveTheSelectionQuietly) {
  Host host(10);
  host.Create();
  Cells& l = *host.list;
  SizeClient(l.GetHandle(), 100, 40);
  // Ten items make four rows, numbered 0 to 3, of which two fit in 40 pixels.
  EXPECT_EQ(l.ScrollState().nMax, 3);
  EXPECT_EQ(l.ScrollState().nPage, 2u);
  l.SetSelection(8, false);
  l.SetItemCount(5, true);
  // The selection falls back from 8 to the last of the five items. Their two rows fit, so the
  // bar's maximum drops to 0.
  EXPECT_EQ(l.Selection(), 4);
  EXPECT_EQ(l.Rows(), 2);
  EXPECT_TRUE(host.notes.empty());
  EXPECT_EQ(l.ScrollState().nMax, 0);
  l.SetItemCount(0, true);
  EXPECT_EQ(l.SetSelection(3, false), 4);  // no items: nothing happens
}

TEST_F(MultiList, ScrollCodesStayInRange) {
  Host host(30);  // 10 rows
  host.Create();
  Cells& l = *host.list;
  SizeClient(l.GetHandle(), 100, 60);  // 3 rows shown
  HWND h = l.GetHandle();
  // Each case goes on from the top row the one before it left. Ten rows with three shown make 7
  // the last top row, so the thumb at 9 stops at 7. A page is three rows: 1 goes to 4, and 7 back
  // to 4.
  const struct { WORD code; int pos; int top; } cases[] = {
      {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 4}, {SB_THUMBPOSITION, 9, 7}, {SB_LINEDOWN, 0, 7},
      {SB_PAGEUP, 0, 4},   {SB_LINEUP, 0, 3},   {SB_THUMBTRACK, 0, 0},    {SB_LINEUP, 0, 0}};
  for (const auto& c : cases) {
    ::SendMessageA(h, WM_VSCROLL, MAKEWPARAM(c.code, c.pos), 0);
    EXPECT_EQ(l.TopRow(), c.top) << c.code;
  }
  // The call answers the top row it found, 0, and leaves the clamped one, 7, in place.
  EXPECT_EQ(l.ClampTopRow(50, false), 0);
  EXPECT_EQ(l.TopRow(), 7);
}

}  // namespace
