// The text button gadget (its size, its look pixel by pixel, its press) and the gray frame
// window class's drawing.
#include "phx/controls/PhxTextButtonGadget.h"

#include <gtest/gtest.h>

#include <vector>

#include "phx/controls/BarsTestFixture.h"
#include "platform/classlib/TGadgetWindow.h"

namespace {

using barstest::BarsFixture;

using barstest::MemoryCanvas;

// Repeats the colours of the drawing code, which keeps its own out of reach of other files.
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128);

TEST(GrayFrame, HandDrawnLines) {
  // Without the 3-D look: a flat area gets two black lines along its longer side.
  {
    // The canvas starts in a colour the frame does not use, so a pixel that still has it was not
    // touched.
    MemoryCanvas c(200, 4, RGB(9, 9, 9));
    PaintGrayFrame(c.dc, RECT{0, 0, 200, 4}, false);
    // Both ends and the middle: column 199 shows that the line reaches the last pixel. Row 2 must
    // stay as it was, as the separator is two rows thick.
    for (int x : {0, 100, 199}) {
      EXPECT_EQ(kBlack, c.At(x, 0)) << x;
      EXPECT_EQ(kBlack, c.At(x, 1)) << x;
      EXPECT_EQ(RGB(9, 9, 9), c.At(x, 2)) << x;
    }
  }
  {
    // Higher than wide, so the two lines run downwards in columns 0 and 1.
    MemoryCanvas c(3, 50, RGB(9, 9, 9));
    PaintGrayFrame(c.dc, RECT{0, 0, 3, 50}, false);
    EXPECT_EQ(kBlack, c.At(0, 25));
    EXPECT_EQ(kBlack, c.At(1, 25));
    EXPECT_EQ(RGB(9, 9, 9), c.At(2, 25));
  }
  // A larger area without the 3-D look: a one-pixel black frame, the inside untouched.
  {
    // Both sides are at least 10, which is where the separator gives way to a full frame.
    MemoryCanvas c(30, 20, RGB(9, 9, 9));
    PaintGrayFrame(c.dc, RECT{0, 0, 30, 20}, false);
    EXPECT_EQ(kBlack, c.At(0, 10));
    EXPECT_EQ(kBlack, c.At(29, 10));
    EXPECT_EQ(kBlack, c.At(15, 0));
    EXPECT_EQ(kBlack, c.At(15, 19));
    EXPECT_EQ(RGB(9, 9, 9), c.At(15, 10));
  }
  // With the 3-D look: the etched edge, shadow outside on the top-left.
  {
    MemoryCanvas c(30, 20, RGB(9, 9, 9));
    PaintGrayFrame(c.dc, RECT{0, 0, 30, 20}, true);
    // An etched edge is two pixels wide: the shadow in column 0, the highlight beside it in column
    // 1.
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), c.At(0, 10));
    EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), c.At(1, 10));
    EXPECT_EQ(RGB(9, 9, 9), c.At(15, 10));
  }
}

TEST(GrayFrame, ClassRegisteredOnce) {
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  ASSERT_TRUE(RegisterGrayFrameClass(module));
  // The second call finds the class already registered and must still report success.
  ASSERT_TRUE(RegisterGrayFrameClass(module));
  WNDCLASSA wc{};
  ASSERT_TRUE(::GetClassInfoA(module, "PhxGrayFrame", &wc));
  EXPECT_EQ((UINT)(CS_HREDRAW | CS_VREDRAW), wc.style);
  EXPECT_EQ(4, wc.cbWndExtra);
  // Without a background brush the default handling erases nothing, so what lies inside the frame
  // is left alone.
  EXPECT_EQ(nullptr, wc.hbrBackground);
  // Creating a window shows that the registered procedure gets through the creation messages. It
  // is destroyed again so that no popup stays on the screen.
  HWND w = ::CreateWindowA("PhxGrayFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, module, nullptr);
  ASSERT_NE(nullptr, w);
  ::DestroyWindow(w);
}

// The look: black/white outer frame, a raised or sunken inner one, white text with a black
// shadow on grey; a disabled gadget's text is light grey.
TEST(TextButtonGadget, LookPixelByPixel) {
  // The gadget is in no window, so it is given its font and drawn straight into a canvas. The
  // solid square leaves plenty of pixels in the pure text colour.
  PhxTextButtonGadget g(7, "■", nullptr, (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  MemoryCanvas c(40, 24, RGB(9, 9, 9));
  g.Draw(c.dc, 40, 24);
  // On 40 x 24 the outer frame is column 0, column 39, row 0 and row 23; the inner one lies a
  // pixel further in, at columns 1 and 38.
  EXPECT_EQ(kBlack, c.At(0, 0));
  EXPECT_EQ(kBlack, c.At(0, 12));
  EXPECT_EQ(kWhite, c.At(39, 12));
  EXPECT_EQ(kWhite, c.At(20, 23));
  EXPECT_EQ(kWhite, c.At(1, 12)) << "raised: inner top-left white";
  EXPECT_EQ(kBlack, c.At(38, 12));
  EXPECT_EQ(kGrey, c.At(3, 3));
  int white = 0, black = 0, light = 0;
  // Columns 2 to 37 and rows 2 to 21 leave out both frames, so the white and black counted here
  // can come only from the text and its shadow.
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 38; ++x) {
      const COLORREF p = c.At(x, y);
      white += p == kWhite;
      black += p == kBlack;
      light += p == RGB(192, 192, 192);
    }
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
  EXPECT_EQ(0, light);

  // The same button disabled: its text is drawn once in light grey without a shadow, so neither
  // white nor black may remain inside.
  g.SetEnabled(false);
  MemoryCanvas d(40, 24, RGB(9, 9, 9));
  g.Draw(d.dc, 40, 24);
  white = black = light = 0;
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 38; ++x) {
      const COLORREF p = d.At(x, y);
      white += p == kWhite;
      black += p == kBlack;
      light += p == RGB(192, 192, 192);
    }
  EXPECT_EQ(0, white);
  EXPECT_EQ(0, black);
  EXPECT_GT(light, 0);
}

class TextButtons : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    // The window is not created here: the size test does without one, and the press test calls
    // Create after inserting its gadget.
    bar = new TGadgetWindow(frame, TGadgetWindow::Horizontal);
    bar->Attr.Style |= WS_VISIBLE;
  }
  // Takes the waiting WM_COMMAND messages off the queue and returns their ids, so a second call
  // sees just what was posted since the first.
  std::vector<WPARAM> Commands(HWND window) {
    std::vector<WPARAM> ids;
    MSG m;
    while (::PeekMessageA(&m, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(m.wParam);
    return ids;
  }
  // Message coordinates relative to the gadget's own corner. The bounds are read at each call, so
  // the gadget must have been laid out before.
  LPARAM At(TGadget* g, int dx, int dy) { return MAKELPARAM(g->GetBounds().left + dx, g->GetBounds().top + dy); }
  TGadgetWindow* bar = nullptr;
};

TEST_F(TextButtons, SizesFromTextAndFixedDimensions) {
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  // A zero means computed: wide fixes the width alone, both leaves nothing to measure.
  const SIZE wide{80, 0}, both{50, 17};
  auto* computed = new PhxTextButtonGadget(1, "ｶﾞｲﾄﾞ", nullptr, font);
  auto* fixedWidth = new PhxTextButtonGadget(2, "ｶﾞｲﾄﾞ", &wide, font);
  auto* fixedBoth = new PhxTextButtonGadget(3, "ｶﾞｲﾄﾞ", &both, font);
  bar->Insert(*computed);
  bar->Insert(*fixedWidth);
  bar->Insert(*fixedBoth);
  TSize base(0, 0);
  // The qualified call goes past the override and gives the base class's share, which the expected
  // sizes are built on.
  computed->TGadget::GetDesiredSize(base);
  SIZE text{};
  {
    HDC dc = ::GetDC(nullptr);
    // Measured with the very font the gadgets were given, otherwise the sums below would not
    // agree.
    HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextExtentPoint32A(dc, "ｶﾞｲﾄﾞ", lstrlenA("ｶﾞｲﾄﾞ"), &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
  }
  TSize s;
  computed->GetDesiredSize(s);
  EXPECT_EQ(base.cx + text.cx + 2, s.cx);
  EXPECT_EQ(base.cy + text.cy + 2, s.cy);
  fixedWidth->GetDesiredSize(s);
  EXPECT_EQ(80, s.cx);
  EXPECT_EQ(base.cy + text.cy + 2, s.cy);
  fixedBoth->GetDesiredSize(s);
  EXPECT_EQ(50, s.cx);
  EXPECT_EQ(17, s.cy);
  // Being hidden outranks the fixed 50 x 17.
  fixedBoth->SetVisible(false);
  fixedBoth->GetDesiredSize(s);
  EXPECT_EQ(0, s.cx);
  EXPECT_EQ(0, s.cy);
  // A longer text asks for more room.
  computed->SetText("ｶﾞｲﾄﾞﾒﾆｭｰに戻る");
  TSize longer;
  computed->GetDesiredSize(longer);
  EXPECT_GT(longer.cx, base.cx + text.cx + 2);
}

TEST_F(TextButtons, PostsOnlyWhenReleasedOverItself) {
  auto* g = new PhxTextButtonGadget(10092, "選択", nullptr, nullptr);
  bar->Insert(*g);
  bar->Create();
  HWND w = bar->GetHandle();
  // Empties the queue of commands left from creating the window, so that the counts below start
  // from nothing.
  Commands(w);
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(g, 3, 3));
  // Sunk at the press, raised when the pointer is 500 pixels away, sunk again on its return: the
  // state follows the pointer for as long as the button is held.
  EXPECT_TRUE(g->IsPressed());
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(g, 500, 3));
  EXPECT_FALSE(g->IsPressed());
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(g, 4, 4));
  EXPECT_TRUE(g->IsPressed());
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(g, 4, 4));
  EXPECT_FALSE(g->IsPressed());
  // One id in the list shows that the whole press, with its detour, posted a single command.
  EXPECT_EQ(std::vector<WPARAM>{10092}, Commands(w));

  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(g, 3, 3));
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(g, 500, 3));
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(g, 500, 3));
  // This time the pointer is still outside at the release, so the press is given up without a
  // command.
  EXPECT_TRUE(Commands(w).empty());

  // A disabled gadget does not sink at all, so the release finds nothing to complete.
  g->SetEnabled(false);
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(g, 3, 3));
  EXPECT_FALSE(g->IsPressed());
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(g, 3, 3));
  EXPECT_TRUE(Commands(w).empty());
}

// Needs no window: the enabler is given no receiver and works on the gadget directly. Disabling
// and enabling are both tried, since the gadget changes only when the wanted state differs from
// its own.
TEST(TextButtonGadget, EnablerEnablesTheGadget) {
  PhxTextButtonGadget g(5, "x");
  PhxTextButtonGadgetEnabler disable(nullptr, &g);
  disable.Enable(false);
  EXPECT_FALSE(g.GetEnabled());
  // Both calls are empty in this enabler, so a command handler that sets a text or a check mark
  // leaves the button's label as it is.
  disable.SetText("other");
  disable.SetCheck(1);
  EXPECT_EQ("x", g.GetText());
  PhxTextButtonGadgetEnabler enable(nullptr, &g);
  enable.Enable(true);
  EXPECT_TRUE(g.GetEnabled());
}

}  // namespace
