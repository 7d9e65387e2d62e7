// The direct editing of a picture's mask in RTX.EXE as a user meets it with two photos open:
// it lasts while the picture's window is the current one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr const char* kTitle = "Corvinaフォトレタッチ";

// Every pixel its own colour: blue the column, green the row.
void Photo(const std::string& path, int w, int h) {
  rtxjourney::WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 60;
  });
}

// Two photos open, the brush chosen on the smaller one and "ﾏｽｸ" > "直接編集" turned on
// there; the larger one brought to the front with Ctrl+F6 and a stroke painted on it; back
// on the smaller one with Ctrl+F6, 直接編集 is no longer checked, the File menu is offered
// and a stroke of the brush paints the photo, not its mask.
TEST(RtxMask, DirectEditingEndsWhenTheWindowIsLeft) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  driver::ProgramFolder folder("rtxmaskleft");
  const std::string small = folder.File("small.bmp"), large = folder.File("large.bmp");
  Photo(small, 120, 80);
  Photo(large, 200, 150);
  driver::Program rtx(folder, "RTX.EXE", "\"" + small + "\" \"" + large + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow("ov:QuorTry2PP32Class");
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] {
    HWND first = GetWindow(client, GW_CHILD);
    return first && GetWindow(first, GW_HWNDNEXT);
  })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  auto front = [&] { return GetWindow(client, GW_CHILD); };
  auto frontIs = [&](const char* name) { return rtxjourney::DocumentCaption(frame).find(name) != std::string::npos; };
  auto nextWindow = [&](const char* name) {
    driver::Key(frame, VK_F6, MOD_CONTROL);
    ASSERT_TRUE(driver::WaitUntil([&] { return frontIs(name); })) << rtxjourney::DocumentCaption(frame);
    rtx.WaitIdle();
  };
  if (!frontIs("small")) nextWindow("small");
  // The state of 直接編集 and of the File menu as the user finds them.
  auto directEditing = [&] {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* item = driver::FindMenuItem(menus, CM_RTX_MASK_DIRECT_EDIT);
    return item && item->checked;
  };
  auto fileOffered = [&] {
    for (const driver::MenuItem& item : driver::ReadMenus(frame))
      if (item.id == 0 && item.path.size() == 1 && item.path[0] == "ファイル(&F)") return item.enabled;
    ADD_FAILURE() << "no File menu";
    return false;
  };
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box);
  RECT toolArea{};
  GetClientRect(box, &toolArea);
  driver::ClickInPlace(box, POINT{toolArea.right * 3 / 4, toolArea.bottom * 7 / 26});  // the brush
  rtx.WaitIdle();
  ASSERT_TRUE(fileOffered());
  driver::ChooseMenu(frame, "ME");
  rtx.WaitIdle();
  ASSERT_TRUE(directEditing()) << "直接編集 on";
  EXPECT_FALSE(fileOffered()) << "the File menu while the mask is edited directly";

  nextWindow("large");
  EXPECT_FALSE(directEditing()) << "the larger photo's mask is not edited";
  EXPECT_TRUE(fileOffered());
  HWND largeView = rtxjourney::ViewOf(front());
  RECT v{};
  GetClientRect(largeView, &v);
  POINT middle{v.right / 2, v.bottom / 2};
  const uint32_t unpainted = driver::Shot::OfWindow(largeView).Pixel(middle.x, middle.y);
  driver::Drag(largeView, POINT{v.right / 5, middle.y}, POINT{v.right * 4 / 5, middle.y});
  rtx.WaitIdle();
  EXPECT_NE(unpainted, driver::Shot::OfWindow(largeView).Pixel(middle.x, middle.y)) << "the brush painted the photo";

  nextWindow("small");
  EXPECT_FALSE(directEditing()) << "ended when its window was left";
  EXPECT_TRUE(fileOffered());
  HWND smallView = rtxjourney::ViewOf(front());
  GetClientRect(smallView, &v);
  middle = POINT{v.right / 2, v.bottom / 2};
  Sleep(700);  // past the moment after the activation in which a click only activates
  driver::Drag(smallView, POINT{v.right / 5, middle.y}, POINT{v.right * 4 / 5, middle.y});
  rtx.WaitIdle();
  driver::Shot::OfWindow(smallView).Save("rtx-mask-editing-left");
  const std::string smallSaved = folder.File("small2.bmp");
  rtxjourney::SaveAs(rtx, frame, smallSaved);
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(small, &w, &h);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(smallSaved, &w, &h);
  ASSERT_EQ(120u * 80u, after.size()) << smallSaved;
  ASSERT_LT(middle.y, 80);
  int painted = 0;
  for (int x = 0; x < 120; ++x) painted += before[(size_t)middle.y * 120 + x] != after[(size_t)middle.y * 120 + x];
  EXPECT_GT(painted, 20) << "the stroke is on the photo";

  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 4 && rtx.Running(); ++i) {
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    rtx.WaitIdle();
  }
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
