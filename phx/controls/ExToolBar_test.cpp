// The common-control tool bar and the title strip: enabling keeps the other state bits,
// tool tips per button, the title kept terminated and cut on whole characters, the band
// drawn where the font puts it.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/ExStaticTitle.h"
#include "phx/controls/ExToolBar.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// The three buttons start as enabled and checked, enabled only, and neither, so a handler that
// changes one bit can be told from one that overwrites the whole state. The separator is an entry
// too, which makes the table's count 4 while only 3 pictures are used.
const TBBUTTON kButtons[] = {
    {0, 201, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_BUTTON, {}, 0, 0},
    {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
    {1, 202, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
    {2, 203, 0, TBSTYLE_BUTTON, {}, 0, 0},
};

// Parent for both controls. Its handlers disable 201, check 202 and enable 203, one change each,
// and the last also records which window the enabler reports as its receiver.
class BarHost : public TWindow {
 public:
  BarHost() : TWindow((TWindow*)nullptr, "host") {
    Attr.Style = WS_POPUP | WS_VISIBLE;
    Attr.X = 10;
    Attr.Y = 10;
    Attr.W = 300;
    Attr.H = 80;
    bar = new ExToolBar(this, 300, kButtons, 4, 1130, 3, 16, 16);
    title = new ExStaticTitle(this, "題名");
  }
  void CeFirst(TCommandEnabler& ce) { ce.Enable(false); }
  void CeSecond(TCommandEnabler& ce) { ce.SetCheck(TCommandEnabler::Checked); }
  void CeThird(TCommandEnabler& ce) {
    receiver = ce.GetReceiver();
    ce.Enable(true);
  }
  ExToolBar* bar;
  HWND receiver = nullptr;
  ExStaticTitle* title;
  DECLARE_RESPONSE_TABLE(BarHost);
};
DEFINE_RESPONSE_TABLE1(BarHost, TWindow)
  EV_COMMAND_ENABLE(201, CeFirst),
  EV_COMMAND_ENABLE(202, CeSecond),
  EV_COMMAND_ENABLE(203, CeThird),
END_RESPONSE_TABLE;

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    // The host's constructor has already made the bar and title objects, so the tests can use
    // their windows after this call.
    host.Create();
  }
  // The cast keeps the low byte, where the state bits are. An unknown id answers -1, which becomes
  // 0xFF and matches none of the expected states.
  BYTE State(int id) { return (BYTE)host.bar->SendMessage(TB_GETSTATE, id); }
  BarHost host;
};

TEST_F(Bars, MadeFlatFromTheButtonTable) {
  char cls[32] = {};
  ::GetClassNameA(host.bar->GetHandle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "ToolbarWindow32");
  EXPECT_EQ(host.bar->SendMessage(TB_BUTTONCOUNT), 4);
  EXPECT_TRUE(host.bar->GetStyle() & TBSTYLE_FLAT);
  EXPECT_TRUE(host.bar->SendMessage(TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(::GetDlgCtrlID(host.bar->GetHandle()), 300);
}

TEST_F(Bars, IdleEnablingKeepsTheOtherStateBits) {
  host.bar->IdleAction(0);
  EXPECT_EQ(State(201), TBSTATE_CHECKED);  // disabled, still checked
  // The handler only sets the check, so the enabled bit from the table has to survive.
  EXPECT_EQ(State(202), TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(State(203), TBSTATE_ENABLED);
  EXPECT_EQ(host.receiver, host.GetHandle()) << "the enabler's receiver is the parent asked";
  // All bits of 203 are cleared by hand. If the second idle call asked the handlers again, 203
  // would come back enabled, so a state of 0 shows that it did not.
  host.bar->SendMessage(TB_SETSTATE, 203, MAKELPARAM(0, 0));
  host.bar->IdleAction(1);  // only the first idle round asks
  EXPECT_EQ(State(203), 0);
}

TEST_F(Bars, ToolTipsPerButton) {
  EXPECT_FALSE(host.bar->CreateToolTips(nullptr));
  // One text for each table entry: the empty one belongs to the separator, and it still counts
  // among the 4 tools expected below.
  static const char* const kTips[] = {"前へ", "", "拡大", "次へ"};
  ASSERT_TRUE(host.bar->CreateToolTips(kTips));
  HWND tips = (HWND)host.bar->SendMessage(TB_GETTOOLTIPS);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(::SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 4);
}

TEST_F(Bars, ImageListFromTheModule) {
  // An id without a usable bitmap has to answer 0; the real one, cut into pictures 16 wide, gives
  // the 3 images checked below.
  EXPECT_EQ(host.bar->SetImageList(9999, 16, RGB(192, 192, 192)), 0);
  host.bar->SetImageList(1130, 16, RGB(192, 192, 192));
  HIMAGELIST list = (HIMAGELIST)host.bar->SendMessage(TB_GETIMAGELIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
}

// The title store and every copy out of it end with a zero, cut on a whole character.
TEST(TitleText, CutOnWholeCharactersAndTerminated) {
  // Each row gives the text, the buffer size and the bytes kept. The two-byte character repeated
  // 300 times makes 600 bytes; 511 would split a pair, so 510 remain. "ab" plus that character is
  // 4 bytes: size 4 leaves room for 3 and keeps 2, while size 5 holds it whole.
  const struct { std::string text; size_t size; size_t kept; } cases[] = {
      {std::string(600, 'a'), 512, 511},
      {[] { std::string s; for (int i = 0; i < 300; ++i) s += "表"; return s; }(), 512, 510},
      {"ab表", 4, 2},
      {"ab表", 5, 4},
      {"", 8, 0},
  };
  for (const auto& c : cases) {
    // Four extra '#' bytes lie behind the stated size, so a write past the end changes them and
    // fails the last check.
    std::string buffer(c.size + 4, '#');
    CopyWholeCharacters(&buffer[0], c.size, c.text.c_str());
    EXPECT_EQ(std::strlen(buffer.c_str()), c.kept) << c.size;
    EXPECT_EQ(buffer.compare(0, c.kept, c.text, 0, c.kept), 0);
    EXPECT_EQ(buffer.substr(c.size), "####") << "written past the buffer";
  }
}

TEST_F(Bars, TitleStripKeepsItsTitleTerminated) {
  std::string longTitle;
  for (int i = 0; i < 300; ++i) longTitle += "ソ";
  host.title->SetTitle(longTitle.c_str());
  // 300 two-byte characters are 600 bytes; of the 511 available, 510 are whole pairs.
  EXPECT_EQ(std::strlen(host.title->Title()), 510u);
  char paint[260];
  // The filler leaves no zero in the buffer, so the length below is right only if the copy wrote
  // its own terminator.
  std::memset(paint, '#', sizeof paint);
  EXPECT_EQ(host.title->GetText(paint, sizeof paint), 510);
  // 259 bytes are free beside the terminator, and an odd count would split a pair, so 258 are
  // copied although the call answers 510.
  EXPECT_EQ(std::strlen(paint), 258u);
  host.title->SetTitle(nullptr);
  EXPECT_STREQ(host.title->Title(), "");
  EXPECT_EQ(::GetDlgCtrlID(host.title->GetHandle()), -1);
}

TEST(TitleBand, CentredWhenTheStripIsTallEnough) {
  // In the first row (30 - 14) / 2 = 8, and in the second 17 / 2 also gives 8, so the spare pixel
  // ends up below the band.
  const struct { RECT client; int h; RECT band; } cases[] = {
      {{0, 0, 100, 30}, 12, {5, 8, 95, 22}},
      {{0, 0, 100, 31}, 12, {5, 8, 95, 22}},   // remainder dropped
      {{0, 0, 100, 14}, 12, {5, 0, 95, 14}},   // h + 2 not below the height: full height
      {{0, 0, 100, 10}, 12, {5, 0, 95, 10}},
  };
  for (const auto& c : cases) {
    const RECT b = ExStaticTitle::BandRect(c.client, c.h);
    EXPECT_EQ(b.left, c.band.left);
    EXPECT_EQ(b.top, c.band.top) << c.client.bottom;
    EXPECT_EQ(b.right, c.band.right);
    EXPECT_EQ(b.bottom, c.band.bottom) << c.client.bottom;
  }
}

TEST_F(Bars, TitleStripPaintsItsBand) {
  host.title->MoveWindow(0, 40, 200, 30, true);
  // A single narrow letter keeps the text away from the points sampled near the right end and in
  // the middle of the top line.
  host.title->SetTitle("x");
  ::RedrawWindow(host.title->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = ::GetDC(host.title->GetHandle());
  // The font is measured as the control does it in its own paint, so the expected band agrees
  // whatever font is set.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)host.title->SendMessage(WM_GETFONT));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  const RECT band = ExStaticTitle::BandRect(RECT{0, 0, 200, 30}, tm.tmHeight);
  const int mid = (band.top + band.bottom) / 2;
  // The four samples are the fill near the right end, the face colour in the 5-pixel margin at the
  // left, the left shadow line and the top shadow line.
  EXPECT_EQ(::GetPixel(dc, band.right - 3, mid), (COLORREF)0xCCCCCC);
  EXPECT_EQ(::GetPixel(dc, 2, mid), ::GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(::GetPixel(dc, band.left, mid), ::GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(::GetPixel(dc, (band.left + band.right) / 2, band.top), ::GetSysColor(COLOR_3DSHADOW));
  ::ReleaseDC(host.title->GetHandle(), dc);
}

}  // namespace
