// Fitted picture rectangles.
#include <gtest/gtest.h>

#include "phx/imaging/DrawShapes.h"

TEST(FitImageRect, WholePercentCentred) {
  const struct { int w, h; RECT box; RECT want; } cases[] = {
      {50, 40, {0, 0, 96, 96}, {23, 28, 73, 68}},        // fits: 100 %, centred
      {200, 100, {0, 0, 96, 96}, {0, 24, 96, 72}},       // 48 %
      {300, 100, {10, 10, 110, 60}, {10, 18, 109, 51}},  // 33 %: 99 x 33
      {10000, 10, {0, 0, 50, 50}, {24, 24, 25, 25}},     // no whole percentage fits: 1 x 1
  };
  for (const auto& c : cases) {
    ImageRecord image{};
    image.width = c.w;
    image.height = c.h;
    const RECT r = FitImageRect(image, c.box);
    EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.want.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.w << "x" << c.h;
  }
}

#include <windows.h>

#include <memory>

#include "platform/classlib/TXOwl.h"

// Button pictures: the interface greys become the user's 3-D colours, other colours stay, and
// a missing picture raises.
TEST(LoadMappedBitmap, GreysTakeTheUsersColours) {
  HBITMAP bitmap = LoadMappedBitmap(GetModuleHandleA(nullptr), 7401);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), (int)sizeof info);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 1);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF want[4] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
                            RGB(0x12, 0x34, 0x56)};
  for (int x = 0; x < 4; ++x) {
    // The screen may hold fewer colours: compare what the screen makes of the wanted one.
    EXPECT_EQ(GetPixel(dc, x, 0), GetNearestColor(dc, want[x])) << x;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  EXPECT_THROW(LoadMappedBitmap(GetModuleHandleA(nullptr), 7499), TXOwl);
}
