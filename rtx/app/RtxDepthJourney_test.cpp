// 画像の色数変更 through the running program: grey and back to full colour, each a new
// picture; the tool windows stay where they were, shown over the frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

// The notice shown after the dialog's OK is found by this caption.
constexpr const char* kTitle = "Corvinaフォトレタッチ";

// A snapshot: rect is in screen coordinates as of the call and does not follow the window if it
// moves later.
struct ToolWindow {
  const char* caption;
  HWND window;
  RECT rect;
};

// The program's visible tool windows with their places.
std::vector<ToolWindow> ToolWindows(driver::Program& rtx) {
  std::vector<ToolWindow> found;
  static const struct {
    const char* windowClass;
    const char* caption;
  } kWindows[] = {{"RtxToolWin", "ﾂｰﾙ"}, {"RtxToolWin", "ﾚｲﾔｰ"}, {"RtxToolWin", "設定"}, {"RtxSelectionPanel", "選択範囲"}};
  // The table's order fixes the order of the result, which lets the test pair before[i] with
  // after[i]. A window that is not found is skipped, so the pairing holds only if the same ones
  // are missing both times.
  for (const auto& k : kWindows) {
    HWND w = rtx.FindWindow(k.windowClass, k.caption);
    if (!w) continue;
    RECT r{};
    GetWindowRect(w, &r);
    found.push_back(ToolWindow{k.caption, w, r});
  }
  return found;
}

TEST(RtxDepth, GreyAndBackToFullColourLeaveTheToolWindowsWhereTheyWere) {
  driver::ProgramFolder folder("rtxdepth");
  const std::string photo = folder.File("depth.bmp");
  rtxjourney::WritePhoto(photo, 160, 100, [](int x, int y, unsigned char* p) {
    // The largest values are 159 for x and 2 * 99 = 198 for y, so neither cast wraps.
    p[0] = (unsigned char)x, p[1] = (unsigned char)(y * 2), p[2] = 150;
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view);
  HWND frame = open.frame, client = driver::FindChild(frame, "MDIClient");
  // The rectangle selection current (its panel shows) and the layer palette open.
  RECT b{};
  GetClientRect(open.box, &b);
  // The box is addressed as 2 columns by 13 rows: a quarter of the width is the middle of the left
  // column, 1/26 of the height the middle of the first row.
  driver::ClickInPlace(open.box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "VL");
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ") != nullptr; }))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  const std::vector<ToolWindow> before = ToolWindows(rtx);
  ASSERT_EQ(3u, before.size()) << "the tool box, the layer palette and the selection panel";
  std::vector<driver::Shot> shown;
  for (const ToolWindow& w : before) shown.push_back(driver::Shot::OfWindow(w.window));
  // Counts the MDI client's direct children, hidden ones included; with none the loop does not run
  // and the count is 0.
  auto documents = [&] {
    int n = 0;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  };
  // The second pass is also compared with the places and pictures taken before the first, so a
  // drift over both changes would show.
  for (int radio : {5211, 5210}) {  // grey, then full colour
    SCOPED_TRACE(radio);
    const int count = documents();
    driver::ChooseMenu(frame, "IC");
    HWND dialog = rtx.WaitForWindow("#32770", "画像の色数変更");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    driver::ClickButton(dialog, radio);
    driver::ClickButton(dialog, IDOK);
    HWND notice = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, notice);
    driver::Key(notice, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return documents() > count; }));
    rtx.WaitIdle();
    rtxjourney::ToolBox(rtx);
    rtx.WaitIdle();
    // The panels come back as the new picture's window settles: give them the moment.
    std::vector<ToolWindow> after;
    // Each poll refills the list, so after a timeout it still holds the last state seen, which the
    // assertion below reports by caption.
    driver::WaitUntil([&] { return (after = ToolWindows(rtx)).size() == before.size(); });
    std::string shownAfter;
    for (const ToolWindow& w : after) shownAfter += std::string(" ") + w.caption;
    ASSERT_EQ(before.size(), after.size()) << "shown:" << shownAfter;
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    for (size_t i = 0; i < after.size(); ++i) {
      SCOPED_TRACE(after[i].caption);
      EXPECT_TRUE(IsWindowVisible(after[i].window));
      EXPECT_EQ(before[i].rect.left, after[i].rect.left);
      EXPECT_EQ(before[i].rect.top, after[i].rect.top);
      RECT meet{};
      // Any overlap with the primary screen is enough; a window partly off it passes.
      EXPECT_TRUE(IntersectRect(&meet, &after[i].rect, &screen)) << "on the screen";
      // IsWindowVisible stays true for a window covered by another, so the caption's pixels are
      // compared with the earlier shot as well.
      EXPECT_TRUE(driver::WaitUntil([&] { return rtxjourney::CaptionShowsAsIn(after[i].window, shown[i]); }))
          << "over the frame " << driver::Shot::OfScreen().Save("rtx-depth-palette-hidden");
    }
  }
  driver::Shot::OfScreen().Save("rtx-depth-full-colour-again");
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

}  // namespace
