// RTX.EXE's custom matrix and diffusion as a user meets them: a diffusion from the effect
// menu taken back, the custom dialog with an offset typed and the matrix kept under a name,
// Ctrl+F bringing it back with its offset, the diffusion again with its strength kept; the
// saved pixels are checked after each save, and the cross-blur dialog is looked at.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/NumEditCore.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";
constexpr UINT kRepeat = 12009, kUndo = 1, kRedo = 16;

using rtxjourney::DocumentCaption;

// The grey of the photo at (x, y), y from the top.
int GreyAt(int x, int y) { return 40 + x * 4 + y * 3; }

// The blue byte of (x, y), y from the top, of a bottom-up 24-bit BMP file; -1 when none.
int BlueAt(const std::vector<unsigned char>& bytes, int x, int y) {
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

// A value typed into a numeric edit of the other process and committed by its pause timer.
void TypeNumber(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text);
  SendMessageA(edit, WM_TIMER, NumEditCore::kTimerId, 0);
}

// Waits until the menus show a run's end: the repeat item names the filter, Undo and Redo
// are enabled as given.
bool MenusShow(HWND frame, const std::string& repeatText, bool undo, bool redo) {
  return driver::WaitUntil([&] {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* repeat = driver::FindMenuItem(menus, kRepeat);
    const driver::MenuItem* back = driver::FindMenuItem(menus, kUndo);
    const driver::MenuItem* again = driver::FindMenuItem(menus, kRedo);
    return repeat && repeat->enabled && repeat->path.back() == repeatText && back && back->enabled == undo &&
           again && again->enabled == redo;
  });
}

// File > save over the photo; the saved file's bytes once they have changed.
std::vector<unsigned char> Save(driver::Program& rtx, HWND frame, const std::string& photo) {
  const auto before = suitetest::ReadAll(photo);
  driver::ChooseMenu(frame, "FS");
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  EXPECT_NE(nullptr, ask) << driver::DescribeWindows(frame);
  if (ask) driver::Key(ask, VK_RETURN);
  EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-deform-not-written");
  // the file is written whole: the same size as before, other bytes
  std::vector<unsigned char> after;
  driver::WaitUntil([&] {
    after = suitetest::ReadAll(photo);
    return after.size() == before.size() && after != before;
  });
  rtx.WaitIdle();
  after = suitetest::ReadAll(photo);
  return after;
}

TEST(RtxDeformJourney, CustomMatrixAndDiffusionFromTheMenuAreSavedUndoneAndRepeated) {
  constexpr int kW = 32, kH = 24;
  driver::ProgramFolder folder("rtxdeform");
  const std::string photo = folder.File("deform.bmp");
  rtxjourney::WritePhoto(photo, kW, kH, [](int x, int y, unsigned char* p) {
    p[0] = p[1] = p[2] = (unsigned char)GreyAt(x, kH - 1 - y);
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  ASSERT_TRUE(rtx.Started());
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  rtx.WaitIdle();
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("deform.bmp") == 0; }))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();

  // Effect > タッチ・モザイク・ノイズ > 点で拡散する... at strength 1, then taken back.
  const std::string diffuseMenu = "TN" + std::string(11, driver::kMenuDown) + "\n";
  driver::ChooseMenu(frame, diffuseMenu);
  HWND diffuse = rtx.WaitForWindow("#32770", "点で拡散する");
  ASSERT_NE(nullptr, diffuse) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ("2", driver::Text(GetDlgItem(diffuse, 3071)));
  TypeNumber(diffuse, 3071, "1");
  SendMessageA(GetDlgItem(diffuse, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(diffuse); }));
  ASSERT_TRUE(MenusShow(frame, "点で拡散する...", true, false));
  driver::Key(frame, 'Z', MOD_CONTROL);
  ASSERT_TRUE(MenusShow(frame, "点で拡散する...", false, true)) << "the step taken back";

  // Effect > 変形 > ｶｽﾀﾑ...: offset 10, kept as "plus10", applied and saved.
  driver::ChooseMenu(frame, "TD" + std::string(1, driver::kMenuDown) + "\n");
  HWND custom = rtx.WaitForWindow("#32770", "ｶｽﾀﾑ");
  ASSERT_NE(nullptr, custom) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ("1", driver::Text(GetDlgItem(custom, 3413)));
  SendMessageA(GetDlgItem(custom, 3427), WM_SETTEXT, 0, (LPARAM) "10");
  SendMessageA(GetDlgItem(custom, 3432), WM_SETTEXT, 0, (LPARAM) "plus10");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(custom, 3430)));
  SendMessageA(GetDlgItem(custom, 3430), BM_CLICK, 0, 0);
  EXPECT_EQ(1, (int)SendMessageA(GetDlgItem(custom, 3429), LB_GETCOUNT, 0, 0));
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-custom-dialog");
  driver::Key(custom, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(custom); }));
  ASSERT_TRUE(MenusShow(frame, "ｶｽﾀﾑ...", true, false));
  EXPECT_EQ(13u + 133u, suitetest::ReadAll(folder.File("DOC\\RTX_CUST.PTN")).size());
  std::vector<unsigned char> saved = Save(rtx, frame, photo);
  for (int x : {0, 7, 31})
    for (int y : {0, 11, 23}) EXPECT_EQ(GreyAt(x, y) + 10, BlueAt(saved, x, y)) << x << "," << y;

  // Ctrl+F: the custom dialog again with its offset kept, confirmed: 10 more.
  driver::Key(frame, 'F', MOD_CONTROL);
  custom = rtx.WaitForWindow("#32770", "ｶｽﾀﾑ");
  ASSERT_NE(nullptr, custom) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ("10", driver::Text(GetDlgItem(custom, 3427)));
  SendMessageA(GetDlgItem(custom, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(custom); }));
  ASSERT_TRUE(MenusShow(frame, "ｶｽﾀﾑ...", true, false));

  // The diffusion again: its strength 1 kept; every pixel from its upper-left neighbour.
  driver::ChooseMenu(frame, diffuseMenu);
  diffuse = rtx.WaitForWindow("#32770", "点で拡散する");
  ASSERT_NE(nullptr, diffuse) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ("1", driver::Text(GetDlgItem(diffuse, 3071)));
  SendMessageA(GetDlgItem(diffuse, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(diffuse); }));
  ASSERT_TRUE(MenusShow(frame, "点で拡散する...", true, false));
  saved = Save(rtx, frame, photo);
  for (int x : {0, 7, 31})
    for (int y : {0, 11, 23})
      EXPECT_EQ(GreyAt(std::max(x - 1, 0), std::max(y - 1, 0)) + 20, BlueAt(saved, x, y)) << x << "," << y;

  // Effect > ぼかし・シャープ > ぼかし(ｸﾛｽ)...: its dialog, looked at and cancelled.
  driver::ChooseMenu(frame, "TB" + std::string(5, driver::kMenuDown) + "\n");
  HWND cross = rtx.WaitForWindow("#32770", "ぼかし(ｸﾛｽ)");
  ASSERT_NE(nullptr, cross) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-cross-blur-dialog");
  driver::Key(cross, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(cross); }));
  rtx.WaitIdle();
  EXPECT_EQ(0u, rtx.Close(frame));
}

}  // namespace
