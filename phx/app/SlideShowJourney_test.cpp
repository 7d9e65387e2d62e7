// The slide show as a user meets it: PHX started from a private program folder with a
// folder of photos, the show started by the slide-show command sent to the real main
// window, watched on the screen and steered with the keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmSlideShow = 10054;

// A 24-bit picture file of w x h pixels in one colour.
void WriteBmp(const std::string& path, int w, int h, COLORREF colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + size_t(row) * h, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = (unsigned char)(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1;
  file[28] = 24;
  put32(34, (uint32_t)(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &file[54 + size_t(y) * row + x * 3];
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

const COLORREF kPhotos[] = {RGB(220, 30, 30), RGB(30, 200, 40), RGB(40, 60, 230)};

// The colour at the middle of the screen, where every photo of the show is centred.
COLORREF Middle() {
  const driver::Shot shot = driver::Shot::OfScreen();
  return shot.Pixel(shot.Width() / 2, shot.Height() / 2);
}

int PhotoShown() {
  const COLORREF c = Middle();
  for (int i = 0; i < 3; ++i)
    if (c == kPhotos[i]) return i;
  return -1;
}

bool Shows(int photo, DWORD ms = 8000) { return driver::WaitUntil([&] { return PhotoShown() == photo; }, ms); }

TEST(SlideShowJourney, TheCommandShowsThePhotosFullScreenAndTheKeysMoveAndEndIt) {
  driver::ProgramFolder program("slideshow");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
  for (int i = 0; i < 3; ++i) WriteBmp(photos + "\\" + names[i], 240, 160, kPhotos[i]);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000)) << driver::Text(frame);
  phx.WaitIdle();

  // The command as the main menu and the command bar send it, to the real main window.
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  HWND show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("slideshow-not-started");
  RECT r;
  GetWindowRect(show, &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.bottom);
  ASSERT_TRUE(Shows(0)) << "the first photo, in pane order; " << driver::Shot::OfScreen().Save("slideshow-first");
  driver::Shot::OfScreen().Save("slideshow-first");
  // The built-in settings frame the photo with Wood_4: a brown border around the photo.
  const driver::Shot shot = driver::Shot::OfScreen();
  const int cx = shot.Width() / 2, cy = shot.Height() / 2;
  int wood = 0;
  for (int y = 0; y < cy - 80; ++y) {
    const COLORREF c = shot.Pixel(cx, y);
    if (GetRValue(c) > GetBValue(c) + 40 && c != kPhotos[0]) ++wood;
  }
  EXPECT_GE(wood, 16) << "the wood frame above the photo";

  // S calls the control bar: a small tool window titled "ｺﾝﾄﾛｰﾗ".
  driver::Key(show, 'S');
  HWND bar = phx.WaitForWindow("ClasslibWindow", "ｺﾝﾄﾛｰﾗ", 5000);
  if (!bar) bar = FindWindowA(nullptr, "ｺﾝﾄﾛｰﾗ");
  ASSERT_NE(nullptr, bar) << driver::Shot::OfScreen().Save("slideshow-no-bar");
  RECT client;
  GetClientRect(bar, &client);
  EXPECT_EQ(192, client.right);
  EXPECT_EQ(74, client.bottom);
  driver::Shot::OfScreen().Save("slideshow-bar");
  // Right moves on, Left back; Space on.
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(Shows(1));
  driver::Key(show, VK_LEFT);
  EXPECT_TRUE(Shows(0));
  driver::Key(show, VK_SPACE);
  EXPECT_TRUE(Shows(1));
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(Shows(2));
  driver::Shot::OfScreen().Save("slideshow-last");
  // Without repeat there is no next photo, and after its interval (5 s) the show ends.
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 12000)) << "the end closes the show";
  EXPECT_TRUE(IsWindowVisible(frame));

  // The right button offers previous, next and the end of the show; Esc closes the menu
  // and then ends the show at once.
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show);
  ASSERT_TRUE(Shows(0));
  driver::Click(show, POINT{900, 700}, true);
  EXPECT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000))
      << driver::Shot::OfScreen().Save("slideshow-no-menu");
  driver::Shot::OfScreen().Save("slideshow-menu");
  driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") == nullptr; }, 5000));
  EXPECT_TRUE(IsWindow(show));
  driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 5000));

  // A marked photo alone: the show has that one and nothing after it.
  POINT second{448, 128};
  ScreenToClient(frame, &second);
  driver::Click(frame, second);
  phx.WaitIdle();
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show);
  EXPECT_TRUE(Shows(1)) << "only the marked photo; " << driver::Shot::OfScreen().Save("slideshow-marked");
  driver::Key(show, VK_RIGHT);
  Sleep(500);
  EXPECT_EQ(1, PhotoShown());
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 12000));
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
