// The size dialogs of the running program as a user reads them: ファイル › 新規作成 and
// イメージ › 画像の拡大縮小 with their unit switched to cm and to ｲﾝﾁ by the dialog's own list
// show the size in the other units in rows the dialog fills in as it runs; each of those
// texts, and every other text of the dialog, fits its control in the font the program gives
// it, and no control lies over its group's frame. 版画風's dialog alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/DialogTextFit.h"
#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr int kUnitList = 5216;
// The read-out rows: each a width, a height and the unit's name.
constexpr int kReadOuts[3][3] = {{5247, 5248, 5249}, {5250, 5251, 5252}, {5253, 5254, 5255}};
// The units of the list, in its order, and the names their shots are saved under.
const char* const kUnits[] = {"ﾄﾞｯﾄ", "cm", "ｲﾝﾁ", "%"};
const char* const kShotNames[] = {"dots", "cm", "inch", "percent"};

// The unit chosen in the dialog's list as a user chooses it: the list opened by a click, the
// first unit and then the wanted one reached with the arrow keys, Enter.
void ChooseUnit(driver::Program& rtx, HWND dialog, int unit) {
  HWND list = GetDlgItem(dialog, kUnitList);
  ASSERT_NE(nullptr, list) << driver::DescribeWindows(dialog);
  RECT r{};
  GetClientRect(list, &r);
  driver::Click(list, POINT{r.right / 3, r.bottom / 2});
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }))
      << "the unit list open";
  std::string keys = "key Home";
  for (int i = 0; i < unit; ++i) keys += " sleep 0.1 key Down";
  driver::DisplayInput(keys + " sleep 0.2 key Return");
  ASSERT_TRUE(driver::WaitUntil([&] {
    return SendMessageA(list, CB_GETCURSEL, 0, 0) == unit && SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) == 0;
  })) << "the unit " << kUnits[unit];
  rtx.WaitIdle();
  EXPECT_EQ(kUnits[unit], driver::Text(list));
}

// The dialog with each unit in turn: the rows name every other unit of the list and show
// its width and height, and nothing the dialog shows is cut.
void ReadEachUnit(driver::Program& rtx, HWND dialog, int templateId, int units, const std::string& name) {
  for (int unit : {1, 2}) {
    ChooseUnit(rtx, dialog, unit);
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<std::string> named;
    for (int row = 0; row < 3; ++row) {
      const std::string width = driver::Text(GetDlgItem(dialog, kReadOuts[row][0]));
      const std::string height = driver::Text(GetDlgItem(dialog, kReadOuts[row][1]));
      const std::string shown = driver::Text(GetDlgItem(dialog, kReadOuts[row][2]));
      if (row < units - 1) {
        EXPECT_FALSE(width.empty() || height.empty()) << name << ", row " << row << " of " << kUnits[unit];
        named.push_back(shown);
      } else {
        EXPECT_EQ("", width + height + shown) << name << ", row " << row << " of " << kUnits[unit];
      }
    }
    std::vector<std::string> others;
    for (int u = 0; u < units; ++u)
      if (u != unit) others.push_back(kUnits[u]);
    EXPECT_EQ(others, named) << name << " in " << kUnits[unit];
    const std::vector<textfit::Misfit> misfits = driver::MisfitsIn(dialog);
    const std::string shot = driver::Shot::OfWindow(dialog).Save(std::string("rtx-size-readouts-") +
                                                                  std::to_string(templateId) + "-" + kShotNames[unit]);
    EXPECT_EQ("", textfit::Describe(templateId, misfits)) << name << " in " << kUnits[unit] << " " << shot;
  }
}

// The dialog chosen from the menu by its keys, read in each unit (ReadEachUnit), cancelled.
void ReadTheDialog(driver::Program& rtx, HWND frame, const std::string& keys, const char* caption, int templateId,
                   int units) {
  driver::ChooseMenu(frame, keys);
  HWND dialog = rtx.WaitForWindow("#32770", caption);
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  ReadEachUnit(rtx, dialog, templateId, units, caption);
  driver::ClickButton(dialog, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << caption;
  rtx.WaitIdle();
}

// RTX started from a program folder of its own on a photo of w x h written there, the full
// menu chosen.
struct PhotoStart {
  PhotoStart(const char* tag, int w, int h)
      : folder(tag), photo(Written(folder.File("photo.bmp"), w, h)), rtx(folder, "RTX.EXE", "\"" + photo + "\""),
        open(rtxjourney::OpenWithFullMenu(rtx)) {}
  driver::ProgramFolder folder;
  std::string photo;
  driver::Program rtx;
  rtxjourney::OpenPhoto open;

 private:
  static std::string Written(const std::string& path, int w, int h) {
    rtxjourney::WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 90;
    });
    return path;
  }
};

TEST(RtxSizeReadOuts, TheOtherUnitsRowsFitInTheNewAndTheScaleDialogs) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoStart run("rtxreadouts", 1600, 1200);
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);

  ReadTheDialog(rtx, open.frame, "FN", "新規作成", 5200, 3);
  if (HasFatalFailure()) return;
  ReadTheDialog(rtx, open.frame, "IS", "画像の拡大縮小", 5225, 4);
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
}

// 効果 › タッチ・モザイク・ノイズ › 版画風(ﾃﾞｨｻﾞ) as the program shows it: its last kind and the
// threshold's row below it lie inside the kinds' frame, and every text fits.
TEST(RtxSizeReadOuts, TheWoodcutsKindsAndThresholdLieInsideTheirFrame) {
  PhotoStart run("rtxwoodcut", 240, 160);
  driver::Program& rtx = run.rtx;
  ASSERT_NE(nullptr, run.open.view) << driver::DescribeWindows(run.open.frame);
  HWND frame = run.open.frame;
  driver::ChooseMenu(frame, "TN" + std::string(5, driver::kMenuDown) + "\n");
  HWND woodcut = rtx.WaitForWindow("#32770", "版画風(ﾃﾞｨｻﾞ)");
  ASSERT_NE(nullptr, woodcut) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  const std::string shot = driver::Shot::OfWindow(woodcut).Save("rtx-woodcut-dialog");
  EXPECT_EQ("", textfit::Describe(3150, driver::MisfitsIn(woodcut))) << shot;
  driver::ClickButton(woodcut, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(woodcut); }));
  rtx.WaitIdle();
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

}  // namespace
