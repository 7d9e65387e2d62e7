// Painting a photo in RTX.EXE as a user does: the brush chosen on the tool palette, the
// spray and the pencil by their keys over the picture, strokes dragged with the mouse, and
// each stroke taken back by Undo, one a step. Screenshots go to the test output.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

void WritePhoto(const std::string& path, int w, int h) {
  rtxjourney::WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(255 - x), p[1] = (unsigned char)(y * 2), p[2] = 220;
  });
}

// The deepest window under the centre of the document window's client area: the view.
HWND ViewOf(HWND document) {
  RECT c{};
  GetClientRect(document, &c);
  POINT at{c.right / 2, c.bottom / 2};
  HWND w = document;
  for (;;) {
    HWND child = RealChildWindowFromPoint(w, at);
    if (!child || child == w) return w;
    MapWindowPoints(w, child, &at, 1);
    w = child;
  }
}

int DifferentPixels(const driver::Shot& a, const driver::Shot& b) {
  int n = 0;
  for (int y = 0; y < a.Height() && y < b.Height(); ++y)
    for (int x = 0; x < a.Width() && x < b.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

POINT Part(HWND view, int xPercent, int yPercent) {
  RECT c{};
  GetClientRect(view, &c);
  return POINT{c.right * xPercent / 100, c.bottom * yPercent / 100};
}

TEST(RtxPaint, StrokesOfTheBrushSprayAndPencilUndoOneByOne) {
  driver::ProgramFolder folder("rtxpaint");
  const std::string photo = folder.File("photo.bmp");
  WritePhoto(photo, 240, 160);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return client && GetWindow(client, GW_CHILD); }));
  rtx.WaitIdle();
  HWND document = GetWindow(client, GW_CHILD);
  HWND view = ViewOf(document);
  HWND tools = rtx.WaitForWindow("RtxToolWin", "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools) << driver::DescribeWindows(frame);
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (box = driver::FindChild(tools, "RtxSideToolBox")) != nullptr; }));

  // The picture clear of the palette.
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  std::vector<driver::Shot> shots{driver::Shot::OfWindow(view)};
  auto stroke = [&](int x1, int y1, int x2, int y2, const char* name) {
    driver::Drag(view, Part(view, x1, y1), Part(view, x2, y2));
    rtx.WaitIdle();
    shots.push_back(driver::Shot::OfWindow(view));
    shots.back().Save(name);
    EXPECT_LT(50, DifferentPixels(shots[shots.size() - 2], shots.back())) << name << " painted";
  };
  // Then the spray and the pencil by their keys over the picture (the palette shows their
  // buttons, so the keys act).
  // The brush from the palette (row 3, right): a click lays one dab.
  RECT c{};
  GetClientRect(box, &c);
  driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 7 / 26});
  rtx.WaitIdle();
  driver::Click(view, Part(view, 50, 50));
  rtx.WaitIdle();
  shots[0] = driver::Shot::OfWindow(view);
  stroke(10, 20, 90, 30, "rtx-paint-brush");
  driver::Key(view, '5');
  rtx.WaitIdle();
  stroke(20, 60, 80, 70, "rtx-paint-spray");
  driver::Key(view, '1');
  rtx.WaitIdle();
  stroke(10, 85, 90, 90, "rtx-paint-pencil");
  driver::Shot::OfWindow(frame).Save("rtx-paint-strokes");

  // Undo takes the strokes back one by one.
  for (int i = 3; i >= 1; --i) {
    driver::Key(document, 'Z', MOD_CONTROL);
    rtx.WaitIdle();
    const driver::Shot now = driver::Shot::OfWindow(view);
    EXPECT_GT(50, DifferentPixels(shots[i - 1], now)) << "undo " << i;
  }
  driver::Shot::OfWindow(view).Save("rtx-paint-undone");
  // The picture is changed: its close question answered No.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); }, 5000);
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
