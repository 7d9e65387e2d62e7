// The stamp's image following the pointer over the view.

#include <gtest/gtest.h>

#include <vector>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

namespace {

// The view's paints, as the rectangles each WM_PAINT had to draw.
std::vector<RECT> gPainted;
WNDPROC gViewProc = nullptr;

LRESULT CALLBACK RecordPaints(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    RECT r;
    if (GetUpdateRect(hwnd, &r, FALSE)) gPainted.push_back(r);
  }
  return CallWindowProcA(gViewProc, hwnd, msg, wp, lp);
}

}  // namespace

// Moved over the picture, the stamp shows its image under the pointer as it would press it.
// A small move repaints only the strip of the old place that the new one leaves, so the
// image does not flash off and on; a move that leaves nothing of the old place in the new
// one repaints the old place whole. The picture itself is not touched.
TEST_F(LayeredPicture, TheStampsImageFollowsThePointerRepaintingOnlyWhatItLeaves) {
  auto red = [](int32_t x, int32_t y) -> uint32_t { return x >= 2 && x <= 9 && y >= 2 && y <= 9 ? 0xFF0000u : 0xFFFFFFu; };
  Open(60, 40, red);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {6, 6}, {10, 10}});
  ASSERT_TRUE(SelectionExists());
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  const int32_t w = (int32_t)stamp->Stamp().width;
  ASSERT_GE(w, 6);
  const int32_t zoom = view->GetZoom();
  const std::vector<unsigned char> before(document->Picture()->pixels,
                                          document->Picture()->pixels + (size_t)document->Picture()->rowBytes * document->Picture()->height);

  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(30, 20));
  PumpMessages();
  gPainted.clear();
  gViewProc = (WNDPROC)SetWindowLongPtrA(view->HWindow, GWLP_WNDPROC, (LONG_PTR)RecordPaints);
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(32, 20));
  PumpMessages();
  const std::vector<RECT> small = gPainted;
  gPainted.clear();
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(50, 20));
  PumpMessages();
  const std::vector<RECT> away = gPainted;
  SetWindowLongPtrA(view->HWindow, GWLP_WNDPROC, (LONG_PTR)gViewProc);

  // The view's column of picture column x, and its row of picture row y.
  auto vx = [&](int32_t x) { return (int32_t)(SHORT)LOWORD(At(x, 0)) - zoom / 32; };
  auto vy = [&](int32_t y) { return (int32_t)(SHORT)HIWORD(At(0, y)) - zoom / 32; };
  const int32_t oldLeft = 30 - w / 2, newLeft = 32 - w / 2;
  ASSERT_FALSE(small.empty()) << "the strip the stamp left is shown bare again";
  for (const RECT& r : small) {
    EXPECT_GE(r.left, vx(oldLeft) - 1);
    EXPECT_LE(r.right, vx(newLeft) + 2) << "the stamp's new place is not painted bare first";
  }
  ASSERT_FALSE(away.empty());
  bool wholeOld = false;
  for (const RECT& r : away) wholeOld |= r.left <= vx(newLeft) && r.right >= vx(newLeft + w);
  EXPECT_TRUE(wholeOld) << "a move away from the old place repaints it whole";

  // On the screen: the image under the pointer, the picture bare where it was.
  HDC dc = GetDC(view->HWindow);
  const COLORREF under = GetPixel(dc, vx(50), vy(20));
  const COLORREF bare = GetPixel(dc, vx(newLeft + 1), vy(20));
  ReleaseDC(view->HWindow, dc);
  EXPECT_EQ(RGB(255, 0, 0), under);
  EXPECT_EQ(RGB(255, 255, 255), bare);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), document->Picture()->pixels)) << "the picture is not touched";
}
