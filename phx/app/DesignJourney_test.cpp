// The shipped grey design as a user meets it: a first start wears design 1, its bar picture
// tiled as one pattern over every bar, and the design chooser lists it with its description
// and preview beside the system colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/ProgramDriver.h"

namespace {

// The bar picture's rows from the top: the tiles start at the main window's client origin.
const COLORREF kStripes[3] = {RGB(0x8C, 0x8C, 0x8C), RGB(0x80, 0x80, 0x80), RGB(0x76, 0x76, 0x76)};

struct Bars {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectBar(HWND window, LPARAM data) {
  if (IsWindowVisible(window)) reinterpret_cast<Bars*>(data)->windows.push_back(window);
  return TRUE;
}

// Within 5 levels of a stripe's grey (the stripes lie 10 or 12 apart): some bars draw the
// tiles a shade darker.
bool Near(COLORREF seen, COLORREF stripe) {
  for (int shift : {0, 8, 16}) {
    const int a = (seen >> shift) & 0xFF, b = (stripe >> shift) & 0xFF;
    if (a - b > 5 || b - a > 5) return false;
  }
  return true;
}

// Whether some column of the window shows the stripes (three edge rows aside: etched lines), phased from the
// frame's client origin: a bar painted with the design's tiles.
bool ShowsTiles(const driver::Shot& shot, HWND frame, HWND bar) {
  RECT window;
  GetWindowRect(frame, &window);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  const int originY = origin.y - window.top;
  const RECT r = driver::RectInShot(frame, bar);
  if (r.bottom - r.top < 12) return false;
  for (int x = r.left; x < r.right; ++x) {
    bool all = true;
    for (int y = r.top + 3; y < r.bottom - 3 && all; ++y) all = Near(shot.Pixel(x, y), kStripes[((y - originY) % 3 + 3) % 3]);
    if (all) return true;
  }
  return false;
}

BOOL CALLBACK FindText(HWND window, LPARAM data) {
  auto wanted = reinterpret_cast<std::pair<std::string, bool>*>(data);
  if (driver::Text(window) == wanted->first) wanted->second = true;
  return TRUE;
}

TEST(DesignJourney, AFirstStartWearsTheGreyDesignAndTheChooserListsIt) {
  driver::ProgramFolder program("design");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);

  // The bars (the tool bar, the command bar, the status bar...) show the one tiled pattern,
  // continued from bar to bar.
  Bars bars;
  size_t tiled = 0;
  const bool painted = driver::WaitUntil([&] {
    bars.windows.clear();
    EnumChildWindows(frame, CollectBar, reinterpret_cast<LPARAM>(&bars));
    const driver::Shot shot = driver::Shot::OfWindow(frame);
    shot.Save("design-first-start");
    tiled = 0;
    for (HWND bar : bars.windows) tiled += ShowsTiles(shot, frame, bar) ? 1 : 0;
    return tiled >= 3;
  }, 8000);
  EXPECT_TRUE(painted) << tiled << " of " << bars.windows.size() << " windows show the tiles";

  // The chooser: the shipped design by its title, then the system colours; design 1 chosen
  // with its description.
  PostMessageA(frame, WM_COMMAND, 10065, 0);
  HWND dialog = phx.WaitForWindow("#32770", "画面デザインの選択");
  ASSERT_NE(nullptr, dialog);
  HWND list = GetDlgItem(dialog, 19301);
  const std::vector<std::string> rows = driver::ListViewItems(list);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), "シック");
  EXPECT_EQ(rows.back(), "システム色");
  std::pair<std::string, bool> description{
      "デジカメVelmoraの標準の画面です。グレーと黒のツートーンカラーのシックな画面です。", false};
  EnumChildWindows(dialog, FindText, reinterpret_cast<LPARAM>(&description));
  EXPECT_TRUE(description.second);
  // The preview is the design's picture of the window: many colours, not an empty frame.
  const driver::Shot shot = driver::Shot::OfWindow(dialog);
  shot.Save("design-chooser");
  EXPECT_GT(shot.CountColours(driver::RectInShot(dialog, GetDlgItem(dialog, 19303))), 8u);
  driver::Key(dialog, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The album pane wears the design too: design 1's cell colour behind and between the cells,
// the names in its black text colour over a white shadow.
TEST(DesignJourney, TheAlbumPaneWearsTheDesignsCellColourAndTextColour) {
  driver::ProgramFolder program("designpane");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"a.bmp", "b.bmp"})
    ASSERT_TRUE(suitetest::WriteBmp24(photos + "\\" + name, 80, 60, [](int, int) { return 0x0000FFu; }));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  HWND pane = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (pane = phxdrive::FrontPane(frame)) != nullptr; }, 8000));
  const COLORREF cells = RGB(0x33, 0x33, 0x33);
  size_t dressed = 0, shadow = 0, photo = 0;
  RECT area{};
  const bool shown = driver::WaitUntil([&] {
    const driver::Shot shot = driver::Shot::OfWindow(frame);
    area = driver::RectInShot(frame, pane);
    dressed = shot.CountPixels(cells, area);
    shadow = shot.CountPixels(RGB(255, 255, 255), area);
    photo = shot.CountPixels(RGB(255, 0, 0), area);
    shot.Save("design-pane");
    return photo > 2000 && shadow > 10;
  }, 8000);
  EXPECT_TRUE(shown) << photo << " dots of the photos, " << shadow << " of the names' shadow";
  const size_t all = size_t(area.right - area.left) * size_t(area.bottom - area.top);
  EXPECT_GT(dressed, all / 2) << "of " << all << " dots of the pane, " << dressed << " wear the cell colour";
  EXPECT_LT(shadow, all / 20) << "the window colour stays off the pane";
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
