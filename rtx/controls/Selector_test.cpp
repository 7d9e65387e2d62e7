// The selector: its cells and bit sets in tables, then the window driven by clicks.
#include "rtx/controls/Selector.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/controls/ControlClasses.h"

namespace {

const SelectorLayout kButtons = {4, 1, 4, kSelectorButtons, nullptr, 0, 0, 0, 25, 21};

// The width is 4 * 25 plus 3 * 4 + 4 for the button style, 116; the height is 21 + 3 + 4, 28.
// Laying the cells out in just that size must leave them unclamped at 25 + 2 by 21 + 2.
TEST(SelectorLayoutMath, ButtonRowOfFour) {
  const SIZE s = SelectorWindowSize(kButtons);
  EXPECT_EQ(116, s.cx);
  EXPECT_EQ(28, s.cy);
  const SelectorCells cells = LayOutSelector(kButtons, 116, 28);
  EXPECT_EQ(27, cells.cellWidth);
  EXPECT_EQ(23, cells.cellHeight);
  ASSERT_EQ(4u, cells.rects.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(28 * i, cells.rects[i].left) << i;
    EXPECT_EQ(2, cells.rects[i].top) << i;
    EXPECT_EQ(28 * i + 27, cells.rects[i].right) << i;
    EXPECT_EQ(25, cells.rects[i].bottom) << i;
  }
  // Indicator style without pictures: the indicator is as high as the cell.
  const SelectorLayout ind = {1, 2, 2, kSelectorIndicator, nullptr, 0, 2, -1, 40, 14};
  const SelectorCells c2 = LayOutSelector(ind, 80, 30);
  EXPECT_EQ(14, c2.indicator);
  // The indicator 14, the configured width 40 and 7 pixels between them; this fits the 80 pixel
  // share, so it is not cut down.
  EXPECT_EQ(61, c2.cellWidth);
  EXPECT_EQ(14, c2.cellHeight);
  EXPECT_EQ(16, c2.rects[1].top);  // the next row: height, gap and one pixel apart
}

// Checks the byte order as well as the limits, because the selection value is read and written as
// raw bytes.
TEST(SelectorLayoutMath, BitSetsNeverPastTheirEnds) {
  int32_t sel = 0;
  sel = ToggleSelectorBit(sel, 0);
  sel = ToggleSelectorBit(sel, 9);
  EXPECT_TRUE(SelectorSelectedBit(sel, 0));
  EXPECT_TRUE(SelectorSelectedBit(sel, 9));
  EXPECT_FALSE(SelectorSelectedBit(sel, 1));
  uint8_t bytes[4];
  memcpy(bytes, &sel, 4);
  EXPECT_EQ(0x80, bytes[0]);  // bit 0 is the top bit of the first byte
  EXPECT_EQ(0x40, bytes[1]);
  EXPECT_EQ(sel, ToggleSelectorBit(sel, 32));
  // All 32 bits are set in -1, so only the range check can make this false.
  EXPECT_FALSE(SelectorSelectedBit(-1, 40));
  uint8_t enabled[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  PutSelectorEnabledBit(enabled, 70, false);
  EXPECT_TRUE(SelectorEnabledBit(enabled, 70));  // past the set: enabled
  PutSelectorEnabledBit(enabled, 63, false);
  EXPECT_FALSE(SelectorEnabledBit(enabled, 63));
  // Index 63 is the lowest bit of the last byte, so clearing it turns 0xFF into 0xFE.
  EXPECT_EQ(0xFE, enabled[7]);
}

// A parent window that records the notification code of each WM_COMMAND from control 30, the id
// the fixture gives its selector. Messages still go on to TWindow.
class Host : public TWindow {
 public:
  Host() : TWindow(nullptr, "SelectorHost") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.W = 300;
    Attr.H = 200;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_COMMAND && LOWORD(wp) == 30) notices.push_back(HIWORD(wp));
    return TWindow::WindowProc(msg, wp, lp);
  }
  std::vector<int> notices;
};

class Selectors : public ::testing::Test {
 protected:
  // The window classes are registered before any window is created, and the selector is attached
  // to the host before the host's Create, after which the tests use its handle.
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    host = new Host;
    s = new Selector(host, 30, kButtons, 10, 10);
    host->Create();
  }
  void TearDown() override { delete host; }
  // Presses in one cell and releases in another, or in the same one. SendMessageA returns after
  // the handlers have run, so the results can be checked at once. The offset of 3 keeps the point
  // well inside a 27 x 23 cell.
  void Press(int down, int up) {
    const RECT& a = s->Cells().rects[down];
    const RECT& b = s->Cells().rects[up];
    SendMessageA(s->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.left + 3, a.top + 3));
    SendMessageA(s->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(b.left + 3, b.top + 3));
  }
  Host* host = nullptr;
  Selector* s = nullptr;
};

TEST_F(Selectors, ClicksSelectAndNotify) {
  char name[32];
  GetClassNameA(s->GetHandle(), name, sizeof name);
  EXPECT_STREQ("QuorSelector", name);
  RECT w;
  GetWindowRect(s->GetHandle(), &w);
  EXPECT_EQ(116, w.right - w.left);
  EXPECT_EQ(28, w.bottom - w.top);
  Press(2, 2);
  EXPECT_EQ(2, s->GetSelection());
  Press(2, 2);  // the selected item again still notifies
  Press(1, 3);  // released on another item: nothing
  EXPECT_EQ(2, s->GetSelection());
  // Item 3 is disabled before the press, so the button-down handler finds no cell and the release
  // has nothing to commit.
  s->EnableItem(3, false);
  Press(3, 3);  // disabled: nothing
  EXPECT_EQ(2, s->GetSelection());
  const std::vector<int> expected = {0, 0};
  EXPECT_EQ(expected, host->notices);
  s->SetSelection(3);  // disabled
  EXPECT_EQ(2, s->GetSelection());
  s->SetSelection(-1);
  EXPECT_EQ(-1, s->GetSelection());
  EXPECT_EQ(2u, host->notices.size());  // set by code: no notice
}

TEST_F(Selectors, MultipleSelectionToggles) {
  // Forty columns of 5 make a window 200 wide; the frame style would widen a cell to 7, but its
  // share is 5, so it stays at 5.
  SelectorLayout many = {40, 1, 40, kSelectorFrames | kSelectorMultiple, nullptr, 0, 0, 0, 5, 10};
  Selector* m = new Selector(host, 31, many, 0, 60);
  m->Create();
  // Each call toggles: 5 goes on and off again, and 33 is a valid, enabled item whose toggle
  // changes nothing.
  for (int i : {0, 5, 5, 33}) m->SetSelection(i);  // 33 lies past the 32-bit set
  EXPECT_TRUE(m->IsItemSelected(0));
  EXPECT_FALSE(m->IsItemSelected(5));
  EXPECT_FALSE(m->IsItemSelected(33));
  EXPECT_EQ(int32_t(0x80), m->GetSelection());
}

}  // namespace
