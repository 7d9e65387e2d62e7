// Where the running program opens its windows on a 1024 x 768 screen: every palette, panel
// and dialog a user opens lies wholly inside the work area, and those whose place is left
// open cover neither the tool palette nor the colour palette. Each is opened through real
// input: the palettes from the View menu, the detail and text panels by their tools in the
// tool palette, the face chooser by the text panel's button, the filter dialogs from the
// menu with the pointer at the bottom right of the screen, the undo fader with the pointer
// over the tool palette.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr const char* kPalette = "RtxToolWin";

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

std::string Describe(const RECT& r) {
  std::ostringstream s;
  s << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
  return s.str();
}

RECT WorkArea() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != FALSE;
}

// The window lies wholly inside the work area.
void ExpectOnScreen(HWND window, const char* what) {
  const RECT r = WindowRect(window), work = WorkArea();
  EXPECT_TRUE(Inside(r, work)) << what << " at " << Describe(r) << ", the work area " << Describe(work);
}

// The window lies on the screen and clear of the given palette.
void ExpectClearOf(HWND window, const char* what, HWND palette, const char* paletteName) {
  if (!palette) return;
  const RECT r = WindowRect(window), p = WindowRect(palette);
  EXPECT_FALSE(Overlap(r, p)) << what << " at " << Describe(r) << " covers " << paletteName << " at " << Describe(p);
}

// The program's palettes that show, one a line, for a failure message.
std::string Palettes() {
  std::string all;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if ((driver::ClassOf(w) == kPalette || driver::ClassOf(w) == "RtxColourPalette") && IsWindowVisible(w)) all += driver::DescribeWindows(w);
  return all;
}

// The window's caption shows whole: its text in the system's small caption font (the
// palettes' captions) is no wider than the caption bar leaves it.
void ExpectCaptionWhole(HWND window) {
  const std::string text = driver::Text(window);
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectA(&metrics.lfSmCaptionFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &extent);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  RECT w = WindowRect(window), c{};
  GetClientRect(window, &c);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&c), 2);
  int room = (w.right - w.left) - 2 * (c.left - w.left);
  if (GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) room -= GetSystemMetrics(SM_CXSMSIZE);
  EXPECT_LE(extent.cx, room) << "the caption \"" << text << "\" of a window " << (w.right - w.left) << " wide";
}

// The pointer moved by real input to the screen point (x, y), over the frame.
void PointerAt(HWND frame, int x, int y) {
  POINT at{x, y};
  ScreenToClient(frame, &at);
  driver::Hover(frame, at);
  ASSERT_TRUE(driver::WaitUntil([&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == x && now.y == y;
  }));
}

TEST(RtxWindowPlaces, EveryWindowOpensOnTheScreenAndClearOfTheToolAndColourPalettes) {
  const RECT work = WorkArea();
  ASSERT_EQ(1024, work.right - work.left);
  ASSERT_EQ(768, work.bottom - work.top);
  driver::ProgramFolder folder("rtxplaces");
  const std::string photo = folder.File("places.bmp");
  rtxjourney::WritePhoto(photo, 200, 150);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view);
  HWND frame = open.frame;
  HWND tools = rtx.FindWindow(kPalette, "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools);
  ExpectOnScreen(tools, "the tool palette");

  // The layer palette and the effect palette from the View menu: each on the screen, clear
  // of the other.
  driver::ChooseMenu(frame, "VL");
  HWND layers = rtx.WaitForWindow(kPalette, "ﾚｲﾔｰ");
  ASSERT_NE(nullptr, layers) << driver::DescribeWindows(frame);
  driver::ChooseMenu(frame, "VF");
  HWND effects = rtx.WaitForWindow(kPalette, "効果");
  ASSERT_NE(nullptr, effects) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  ExpectOnScreen(layers, "the layer palette");
  ExpectOnScreen(effects, "the effect palette");
  ExpectClearOf(effects, "the effect palette", layers, "the layer palette");
  ExpectClearOf(effects, "the effect palette", tools, "the tool palette");
  driver::Shot::OfScreen().Save("rtx-places-layer-and-effect-palettes");

  // The same-colour selection: its settings window.
  RECT b{};
  GetClientRect(open.box, &b);
  driver::ClickInPlace(open.box, POINT{b.right * 3 / 4, b.bottom * 3 / 26});
  HWND sameColour = rtx.WaitForWindow(kPalette, "同色選択 感度設定");
  ASSERT_NE(nullptr, sameColour) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-places-same-colour-settings");
  ExpectOnScreen(sameColour, "同色選択 感度設定");
  ExpectClearOf(sameColour, "同色選択 感度設定", tools, "the tool palette");

  // The line-text tool: its panel beside the colour palette, clear of it; the Western face's
  // button opens the face chooser on the screen.
  driver::ClickInPlace(open.box, POINT{b.right / 4, b.bottom * 11 / 26});
  HWND colours = nullptr, text = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    colours = rtx.FindWindow("RtxColourPalette", "ｶﾗｰﾊﾟﾚｯﾄ(基本色)");
    HWND western = nullptr;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (driver::ClassOf(w) == kPalette && IsWindowVisible(w) && (western = driver::FindChild(w, "", 5542))) {
        text = w;
        break;
      }
    return colours && text;
  })) << Palettes();
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-places-text-panel");
  ExpectOnScreen(text, "the text panel");
  ExpectOnScreen(colours, "the colour palette");
  ExpectClearOf(text, "the text panel", colours, "the colour palette");
  ExpectCaptionWhole(colours);
  ExpectClearOf(text, "the text panel", tools, "the tool palette");
  HWND western = driver::FindChild(text, "", 5542);
  ASSERT_NE(nullptr, western);
  RECT wr{};
  GetClientRect(western, &wr);
  driver::ClickInPlace(western, POINT{wr.right / 2, wr.bottom / 2});
  HWND faces = rtx.WaitForWindow("#32770", "ﾌｫﾝﾄ選択");
  ASSERT_NE(nullptr, faces) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-places-face-chooser");
  ExpectOnScreen(faces, "ﾌｫﾝﾄ選択");
  driver::Key(faces, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(faces); }));
  rtx.WaitIdle();

  // The filter dialogs, each opened from the menu with the pointer at the bottom right of
  // the screen (they open centred on it).
  struct Filter {
    const char* keys;
    const char* caption;
  };
  const std::string variations = "TC" + std::string(2, driver::kMenuDown) + "\n";
  for (const Filter& f : {Filter{"IM", "写真調整"}, Filter{variations.c_str(), "ﾊﾞﾘｴｰｼｮﾝ"}}) {
    SCOPED_TRACE(f.caption);
    PointerAt(frame, work.right - 4, work.bottom - 4);
    driver::ChooseMenu(frame, f.keys);
    HWND dialog = rtx.WaitForWindow("#32770", f.caption);
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save(std::string("rtx-places-filter-") + (f.keys[0] == 'I' ? "adjust" : "variations"));
    ExpectOnScreen(dialog, f.caption);
    ExpectClearOf(dialog, f.caption, tools, "the tool palette");
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
    rtx.WaitIdle();
  }

  // The undo fader with the brush current (the text tools have no step to fade) and the
  // pointer where a click on its menu item leaves it, over the menu bar and the tool palette.
  // The last filter's work is over first: a click on its palette meanwhile goes nowhere.
  rtxjourney::WaitForPalettesInUse(rtx);
  driver::ClickInPlace(open.box, POINT{b.right * 3 / 4, b.bottom * 7 / 26});
  rtx.WaitIdle();
  // Its item is offered once the brush is the tool and the filter's step is there to fade;
  // chosen before, the menu's key would meet it greyed and open nothing.
  const auto offered = [](const driver::MenuItem& item) { return item.enabled; };
  ASSERT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_UNDO_FADER, offered).has_value())
      << "取り消しﾌｪｰﾀﾞｰ greyed with the brush chosen" << driver::Shot::OfScreen().Save("rtx-places-fader-greyed");
  const RECT t = WindowRect(tools);
  PointerAt(frame, (t.left + t.right) / 2 + 40, t.top - 10);
  driver::ChooseMenu(frame, "EF");
  HWND fader = rtx.WaitForWindow("#32770", "取り消しﾌｪｰﾀﾞｰ");
  ASSERT_NE(nullptr, fader) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-places-undo-fader");
  ExpectOnScreen(fader, "取り消しﾌｪｰﾀﾞｰ");
  ExpectClearOf(fader, "取り消しﾌｪｰﾀﾞｰ", tools, "the tool palette");
  const RECT client = WindowRect(driver::FindChild(frame, "MDIClient"));
  EXPECT_GE(WindowRect(fader).top, client.top) << "over the menu bar";
  driver::ClickButton(fader, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(fader); }));
  rtx.WaitIdle();

  // The about box from the Help menu: on the screen, each text shown whole in the box's
  // font (the notice the program puts in wraps onto its second line).
  driver::ChooseMenu(frame, "HA");
  HWND about = rtx.WaitForWindow("#32770", "ﾊﾞｰｼﾞｮﾝ情報");
  ASSERT_NE(nullptr, about) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfWindow(about).Save("rtx-places-about-box");
  ExpectOnScreen(about, "ﾊﾞｰｼﾞｮﾝ情報");
  for (HWND line : driver::Children(about, "Static")) {
    const std::string text = driver::Text(line);
    if (text.empty()) continue;
    HDC dc = GetDC(line);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(line, WM_GETFONT, 0, 0));
    RECT c{}, needs{};
    GetClientRect(line, &c);
    needs.right = c.right;
    DrawTextA(dc, text.c_str(), (int)text.size(), &needs, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    // As many lines as the control has room for (a line's leading may stand out below).
    const int lines = needs.bottom / metrics.tmHeight;
    const int room = std::max<int>(1, (c.bottom + metrics.tmHeight / 2) / metrics.tmHeight);
    EXPECT_TRUE(needs.right <= c.right && lines <= room)
        << text << ": needs " << needs.right << " x " << needs.bottom << ", has " << c.right << " x " << c.bottom;
  }
  driver::ClickButton(about, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(about); }));
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

}  // namespace
