// The show's control bar on a show of the tests' own: its size and place, the ring of its
// services, the fall-back to the picture service, its caption strip, and how it hides and
// is disabled around a message box.
#include "phx/slideshow/PhxSlideControlBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "phx/controls/ControlsTestSupport.h"
#include "albumpicture/DisplayPicture.h"
#include "slideengine/PhxSlideDraw.h"
#include "phx/slideshow/PhxSlideWind.h"
#include "slideengine/SlideShowMessages.h"

namespace {

PhxItemInfo* Entry(int n) { return reinterpret_cast<PhxItemInfo*>(uintptr_t(0x1000 * n)); }

struct BarShow {
  explicit BarShow(int count, POINT stored = {-32767, -32767}) {
    ctltest::App();
    RegisterSlideMessages();
    std::memset(&settings, 0, sizeof settings);
    settings.autoAdvance = 0;
    settings.intervalSeconds = 5;
    settings.effectsOff = 1;
    settings.controllerLeft = stored.x;
    settings.controllerTop = stored.y;
    PhxSlideShowInput in;
    in.settings = &settings;
    for (int i = 1; i <= count; ++i) in.items.push_back(Entry(i));
    in.maker = [](PhxItemInfo& e, PhxSlideThread&) {
      PhxSlideLayout l;
      l.outer = l.picture = RECT{96, 96, 200, 200};
      return new PhxSlideDraw(&e, l, nullptr, nullptr, nullptr);
    };
    window = new PhxSlideWind(nullptr, std::move(in), 0, +1);
    window->Create();
    window->Show(SW_SHOW);
    ctltest::PumpUntil([&] { return window->CurrentSlide() != nullptr; }, 5000);
  }
  ~BarShow() {
    if (window->HWindow) window->Destroy();
    delete window;
  }
  SlideSettings settings;
  PhxSlideWind* window;
};

TEST(SlideControlBar, TheBarIsPlacedToKeepAPieceOnTheScreen) {
  const RECT c{0, 0, 1024, 768};
  const SIZE bar{198, 100};
  struct Case {
    POINT stored, placed;
  } const cases[] = {
      {{-32767, -32767}, {102, 76}},  // never placed: a tenth in from the top left
      {{300, 200}, {300, 200}},
      {{-138, -60}, {-138, -60}},     // 60 x 40 still on the screen
      {{-139, -61}, {102, 76}},
      {{964, 728}, {964, 728}},
      {{965, 729}, {724, 592}},       // off the right and bottom: a tenth in from there
  };
  for (const Case& k : cases) {
    const POINT p = PlaceControlBar(c, bar, k.stored);
    EXPECT_EQ(k.placed.x, p.x) << k.stored.x;
    EXPECT_EQ(k.placed.y, p.y) << k.stored.y;
  }
}

TEST(SlideControlBar, TheBarIsAHiddenPaletteThatSCallsAndTheCloseBoxHides) {
  BarShow show(3, POINT{300, 200});
  PhxSlideControlBar* bar = show.window->ControlBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_EQ("ｺﾝﾄﾛｰﾗ", bar->GetWindowText());
  const TRect client = bar->GetClientRect();
  EXPECT_EQ(192, client.Width());
  EXPECT_EQ(74, client.Height());
  EXPECT_EQ(300, bar->GetWindowRect().left);
  // The slider's thumb is the class library's picture, 21 pixels long.
  HWND slider = GetDlgItem(bar->GetClientWindow()->HWindow, 1001);
  ASSERT_NE(nullptr, slider);
  EXPECT_TRUE(GetWindowLongPtrA(slider, GWL_STYLE) & TBS_FIXEDLENGTH);
  EXPECT_EQ(21, SendMessageA(slider, TBM_GETTHUMBLENGTH, 0, 0));
  show.window->SendMessage(WM_KEYDOWN, 'S', 1);
  EXPECT_TRUE(bar->IsWindowVisible());
  bar->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(bar->IsWindowVisible()) << "hidden, not destroyed";
  ASSERT_TRUE(bar->HWindow);
  {
    PhxSlideLock lock;
    EXPECT_FALSE(IsWindowEnabled(bar->HWindow)) << "disabled under a message box";
  }
  EXPECT_TRUE(IsWindowEnabled(bar->HWindow));
  // The place is written back at the end.
  bar->SetWindowPos(nullptr, 410, 310, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  show.window->Destroy();
  EXPECT_EQ(410, show.settings.controllerLeft);
  EXPECT_EQ(310, show.settings.controllerTop);
}

TEST(SlideControlBar, TheToggleButtonStepsThroughTheServicesAndTheBarFallsBackToThePicture) {
  BarShow show(11);
  slidectl::Controller* c = show.window->ControlBar()->Controller();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ("画像切替", c->Toggle()->GetWindowText());
  c->SendMessage(WM_COMMAND, 1000);
  EXPECT_EQ("切替速度", c->Toggle()->GetWindowText());
  c->SendMessage(WM_COMMAND, 1000);
  EXPECT_EQ("画像切替", c->Toggle()->GetWindowText()) << "without sound the ring is picture and speed";
  c->SendMessage(WM_COMMAND, 1002);
  EXPECT_EQ("切替速度", c->Toggle()->GetWindowText());
  // The pointer over the bar keeps the service; outside it, the picture comes back.
  const TRect r = show.window->ControlBar()->GetWindowRect();
  c->IdleCheck(POINT{r.left + 5, r.top + 5});
  EXPECT_EQ("切替速度", c->Toggle()->GetWindowText());
  c->IdleCheck(POINT{r.right + 50, r.bottom + 50});
  EXPECT_EQ("画像切替", c->Toggle()->GetWindowText());
  // 11 pictures: marks at pictures 1, 5, 10 and 11, all captioned on the strip.
  HSliderCaption* strip = c->Captions();
  ASSERT_NE(nullptr, strip->Caption(0));
  EXPECT_EQ("1", *strip->Caption(0));
  EXPECT_EQ("11", *strip->Caption(3));
  {
    // The strip asks for the 12-pixel "Small Fonts"; this prefix has none and gives another
    // face of the same height, which the strip's layout needs.
    HDC dc = GetDC(strip->HWindow);
    HGDIOBJ old = SelectObject(dc, strip->Font());
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, LF_FACESIZE, face);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(strip->HWindow, dc);
    ::testing::Test::RecordProperty("caption_font_face", face);
    EXPECT_EQ(12, tm.tmHeight - tm.tmInternalLeading);
  }
  strip->SetCaption(30, "x");  // beyond the strip: ignored
  EXPECT_EQ(nullptr, strip->Caption(30));
  // The trackbar reports its own first and last marks besides the four set.
  EXPECT_EQ(6, int(c->Slider()->SendMessage(TBM_GETNUMTICS)));
  show.window->ShowControlBar();
  strip->Invalidate(true);
  strip->UpdateWindow();
  std::vector<int> drawn;
  for (const auto& d : strip->LastDrawn()) drawn.push_back(d.index);
  std::sort(drawn.begin(), drawn.end());
  // The first and the last always; "5" fits between them; "10", a mark away from "11",
  // would touch it and is left out.
  EXPECT_EQ((std::vector<int>{0, 1, 3}), drawn);
  for (const auto& d : strip->LastDrawn()) {
    EXPECT_GE(d.rect.left, 0);
    EXPECT_LE(d.rect.right, 192);
  }
  // The forward button shows the next picture.
  c->SendMessage(WM_COMMAND, 11006);
  EXPECT_TRUE(ctltest::PumpUntil([&] { return show.window->CurrentIndex() == 1; }, 3000));
}

}  // namespace
