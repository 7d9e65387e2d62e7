// RTX.EXE's tone filters as a user meets them: the gamma dialog from the effect menu
// confirmed and taken back, the automatic levels from the Image menu saved into the photo,
// then starts with the level and the fine-sharpen letters, whose dialogs come up over the
// opened photo.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";
constexpr UINT kRepeat = 12009;

using rtxjourney::DocumentCaption;

// The grey of the journey's photo at (x, y), y from the top: 60 .. 180.
int GreyAt(int x, int y) { return 60 + (x + y * 32) * 120 / (32 * 24 - 1); }

// The blue byte of (x, y), y from the top, of a bottom-up 24-bit BMP file; -1 when none.
int BlueAt(const std::string& path, int x, int y) {
  const auto bytes = suitetest::ReadAll(path);
  if (bytes.size() < 54 || bytes[28] != 24) return -1;
  int32_t w = 0, h = 0;
  uint32_t offset = 0;
  std::memcpy(&offset, &bytes[10], 4);
  std::memcpy(&w, &bytes[18], 4);
  std::memcpy(&h, &bytes[22], 4);
  const int row = (w * 3 + 3) & ~3;
  const size_t at = offset + (size_t)(h - 1 - y) * row + (size_t)x * 3;
  return at < bytes.size() ? bytes[at] : -1;
}

// File > close; the changed picture's question to save answered No.
void CloseUnsaved(driver::Program& rtx, HWND frame) {
  driver::ChooseMenu(frame, "FC");
  driver::WaitUntil([&] { return DocumentCaption(frame).empty() || rtx.FindWindow("#32770", kTitle); });
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).empty(); })) << driver::DescribeWindows(frame);
}

// Automatic levels of greys 60 .. 180: input {60, 180, 120} over 0 .. 255.
int AutoLevelled(int v) { return v < 120 ? (v - 60) * 126 / 60 : 126 + (v - 120) * 130 / 61; }

TEST(RtxToneJourney, GammaDialogAutomaticLevelsAndTheLevelAndSharpenLetters) {
  driver::ProgramFolder folder("rtxtones");
  const std::string photo = folder.File("tones.bmp");
  rtxjourney::WritePhoto(photo, 32, 24, [](int x, int y, unsigned char* p) {
    p[0] = p[1] = p[2] = (unsigned char)GreyAt(x, 23 - y);
  });
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    ASSERT_TRUE(rtx.Started());
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    driver::Key(question, VK_DOWN);  // the full menu
    rtx.WaitIdle();
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("tones.bmp") == 0; }))
        << driver::DescribeWindows(frame);
    rtx.WaitIdle();

    // Effect > colour > the ninth entry, the gamma: its dialog, confirmed as it stands.
    driver::ChooseMenu(frame, "TC" + std::string(8, driver::kMenuDown) + "\n");
    HWND gamma = rtx.WaitForWindow("#32770", "ｶﾞﾝﾏ補正(色み)");
    ASSERT_NE(nullptr, gamma) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    EXPECT_EQ("1.30", driver::Text(GetDlgItem(gamma, 3123)));
    driver::Shot::OfScreen().Save("rtx-gamma-dialog");
    driver::Key(gamma, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(gamma); }));
    rtx.WaitIdle();
    ASSERT_TRUE(driver::WaitUntil([&] {
      const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
      const driver::MenuItem* repeat = driver::FindMenuItem(menus, kRepeat);
      return repeat && repeat->enabled && repeat->path.back() == "ｶﾞﾝﾏ補正(色み)...";
    })) << "the gamma ran and is the filter to repeat";
    driver::Key(frame, 'Z', MOD_CONTROL);
    rtx.WaitIdle();

    // Image > 自動レベル補正(&I), saved under the photo's own name.
    driver::ChooseMenu(frame, "II");
    rtx.WaitIdle();
    driver::ChooseMenu(frame, "FS");
    HWND ask = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, ask) << driver::DescribeWindows(frame);
    driver::Key(ask, VK_RETURN);
    EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-tone-not-written");
    EXPECT_TRUE(driver::WaitUntil([&] { return BlueAt(photo, 0, 0) == 0; })) << BlueAt(photo, 0, 0);
    rtx.WaitIdle();
    for (int x : {0, 9, 31})
      for (int y : {0, 11, 23}) EXPECT_EQ(AutoLevelled(GreyAt(x, y)), BlueAt(photo, x, y)) << x << "," << y;
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  // The level letter: its dialog over the opened photo; the automatic correction chosen.
  driver::Program again(folder, "RTX.EXE", "-L/" + photo);
  HWND levels = again.WaitForWindow("#32770", "ﾚﾍﾞﾙ補正(色み)");
  ASSERT_NE(nullptr, levels);
  again.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-level-dialog");
  EXPECT_EQ("0", driver::Text(GetDlgItem(levels, 3188)));
  SendMessageA(GetDlgItem(levels, 3178), BM_CLICK, 0, 0);  // 自動補正(&A): the saved photo spans 0 .. 253
  EXPECT_EQ("253", driver::Text(GetDlgItem(levels, 3189)));
  driver::Key(levels, VK_RETURN);
  HWND frame = again.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(levels); }));
  again.WaitIdle();
  driver::ChooseMenu(frame, "HM");  // a letter run shows the help menu alone: the full menu back
  again.WaitIdle();
  const auto anyState = [](const driver::MenuItem&) { return true; };
  auto repeat = rtxjourney::MenuItemOnce(frame, kRepeat, anyState);
  ASSERT_TRUE(repeat) << "the full menu back";
  EXPECT_EQ("ﾚﾍﾞﾙ補正(色み)...", repeat->path.back());
  CloseUnsaved(again, frame);
  EXPECT_EQ(0u, again.Close(frame));

  // The fine-sharpen letter: its dialog over the photo, confirmed; it becomes the repeat.
  driver::Program third(folder, "RTX.EXE", "-H/" + photo);
  HWND sharpen = third.WaitForWindow("#32770", "ｼｬｰﾌﾟ(細かく）");
  ASSERT_NE(nullptr, sharpen);
  third.WaitIdle();
  EXPECT_EQ("2", driver::Text(GetDlgItem(sharpen, 4202)));
  driver::Key(sharpen, VK_RETURN);
  frame = third.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sharpen); }));
  third.WaitIdle();
  driver::ChooseMenu(frame, "HM");
  third.WaitIdle();
  repeat = rtxjourney::MenuItemOnce(frame, kRepeat, anyState);
  ASSERT_TRUE(repeat) << "the full menu back";
  EXPECT_EQ("ｼｬｰﾌﾟ(細かく)...", repeat->path.back());
  CloseUnsaved(third, frame);
  EXPECT_EQ(0u, third.Close(frame));
}

}  // namespace
