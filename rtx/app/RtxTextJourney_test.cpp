// Text typed into a photo in RTX.EXE as a user does: the line-text tool chosen on the tool
// palette, a click for the anchor, characters typed, Enter; the text shows in the
// picture and Undo takes it back. Screenshots go to the test output.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kTextFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTextTitle = "Corvinaフォトレタッチ";

HWND ViewUnderCentre(HWND document) {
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

int Differing(const driver::Shot& a, const driver::Shot& b) {
  int n = 0;
  for (int y = 0; y < a.Height() && y < b.Height(); ++y)
    for (int x = 0; x < a.Width() && x < b.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

}  // namespace

TEST(RtxText, ALineTypedIntoThePictureAndTakenBack) {
  driver::ProgramFolder folder("rtxtext");
  const std::string photo = folder.File("plain.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTextTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kTextFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return client && GetWindow(client, GW_CHILD); }));
  HWND tools = rtx.WaitForWindow("RtxToolWin", "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools);
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (box = driver::FindChild(tools, "RtxSideToolBox")) != nullptr; }));
  rtx.WaitIdle();
  HWND document = GetWindow(client, GW_CHILD);
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND view = ViewUnderCentre(document);
  RECT c{};
  GetClientRect(view, &c);
  const driver::Shot before = driver::Shot::OfWindow(view);
  // "１行文字入力" on the tool palette (row 6 of 13, left); a click sets the anchor.
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});
  rtx.WaitIdle();
  driver::Click(view, POINT{c.right / 5, c.bottom / 2});
  rtx.WaitIdle();
  for (char ch : std::string("Text 123")) PostMessageA(view, WM_CHAR, (WPARAM)(unsigned char)ch, 0);
  rtx.WaitIdle();
  const driver::Shot typing = driver::Shot::OfWindow(view);
  typing.Save("rtx-text-typing");
  EXPECT_LT(100, Differing(before, typing)) << "the text shows while it is typed";
  PostMessageA(view, WM_CHAR, VK_RETURN, 0);
  rtx.WaitIdle();
  const driver::Shot stamped = driver::Shot::OfWindow(view);
  stamped.Save("rtx-text-stamped");
  EXPECT_LT(100, Differing(before, stamped)) << "Enter stamps the text";
  driver::Shot::OfWindow(frame).Save("rtx-text-frame");
  // Undo takes the stamped text back.
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  // Only the caret of the next line (3 pixels by a line's height) is left to differ.
  const driver::Shot undone = driver::Shot::OfWindow(view);
  undone.Save("rtx-text-undone");
  EXPECT_GT(120, Differing(before, undone)) << "undo";
  EXPECT_LT(300, Differing(stamped, undone)) << "undo";
  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTextTitle) != nullptr || !rtx.Running(); }, 5000);
  if (HWND ask = rtx.FindWindow("#32770", kTextTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}
