// 写真型抜き and 枠付け from the program folder as delivered: each opens the library the
// program ships for it (none chosen yet in RTX.INI), and OK changes the photo with its
// first part: the cut-out takes the photo's corners away, the frame lays its band around.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr int kLibraryButton = 3332;

// Runs the filter dialog that is up with its first part, OK, and answers what follows.
void RunWithFirstPart(driver::Program& rtx, HWND dialog, const char* library) {
  HWND button = driver::FindChild(dialog, "Button", kLibraryButton);
  ASSERT_NE(nullptr, button) << driver::DescribeWindows(dialog);
  EXPECT_NE(std::string::npos, driver::Text(button).find(library)) << driver::Text(button);
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
  rtx.WaitIdle();
}

TEST(RtxShippedParts, CutOutAndFrameWorkWithTheLibrariesTheProgramShips) {
  driver::ProgramFolder folder("rtxshipped");
  // The parts folder as installed: the shipped shapes beside the program.
  ASSERT_TRUE(CopyFileA((driver::RealProgramFolder() + "\\BUHIN\\RTXSHAPE.DLB").c_str(),
                        folder.File("BUHIN\\RTXSHAPE.DLB").c_str(), FALSE))
      << "the program folder ships BUHIN\\RTXSHAPE.DLB";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.File("PRINT\\FRAME\\フレーム（シンプル1）.DLB").c_str()))
      << "the program folder ships PRINT\\FRAME\\フレーム（シンプル1）.DLB";
  const std::string photo = folder.File("shipped.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(60 + x / 2), p[1] = (unsigned char)(40 + y), p[2] = 170;
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view);
  HWND frame = open.frame;
  RECT v{};
  GetClientRect(open.view, &v);
  auto corner = [&] { return driver::Shot::OfWindow(open.view).Pixel(6, 6); };
  auto middle = [&] { return driver::Shot::OfWindow(open.view).Pixel(v.right / 2, v.bottom / 2); };

  // イメージ › 写真型抜き, once the view shows the photo (the window was just moved).
  ASSERT_TRUE(driver::WaitUntil([&] { return middle() != RGB(255, 255, 255); })) << "the photo is drawn";
  const COLORREF cornerBefore = corner(), middleBefore = middle();
  driver::ChooseMenu(frame, "IP");
  HWND cutout = rtx.WaitForWindow("#32770", "写真型抜き");
  ASSERT_NE(nullptr, cutout) << driver::DescribeWindows(rtx.FindWindow("#32770"));
  RunWithFirstPart(rtx, cutout, "RTXSHAPE.DLB");
  EXPECT_TRUE(driver::WaitUntil([&] { return corner() != cornerBefore; })) << "the corner is cut away";
  EXPECT_EQ(middleBefore, middle()) << "the middle stays";
  driver::Shot::OfWindow(open.view).Save("rtx-shipped-cutout");
  driver::ChooseMenu(frame, "EU");  // 編集 › 元に戻す
  ASSERT_TRUE(driver::WaitUntil([&] { return corner() == cornerBefore; }));

  // 効果 › ぼかし・シャープ › 枠付け.
  driver::ChooseMenu(frame, "TB" + std::string(9, driver::kMenuDown) + "\n");
  HWND framing = rtx.WaitForWindow("#32770", "枠付け");
  ASSERT_NE(nullptr, framing) << driver::DescribeWindows(rtx.FindWindow("#32770"));
  RunWithFirstPart(rtx, framing, "フレーム（シンプル1）.DLB");
  EXPECT_TRUE(driver::WaitUntil([&] { return corner() != cornerBefore; })) << "the frame's band lies at the edge";
  EXPECT_EQ(middleBefore, middle()) << "the photo shows through the window";
  driver::Shot::OfWindow(open.view).Save("rtx-shipped-frame");
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

}  // namespace
