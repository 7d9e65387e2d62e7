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

// RTX started from its program folder on two photos written there, small.bmp (120 x 80) and
// large.bmp (200 x 150), the full menu chosen and the smaller one in front.
struct TwoPhotos {
  explicit TwoPhotos(const char* tag)
      : folder(tag), small(Written(folder.File("small.bmp"), 120, 80)), large(Written(folder.File("large.bmp"), 200, 150)),
        rtx(folder, "RTX.EXE", "\"" + small + "\" \"" + large + "\"") {
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    if (!question) return;
    driver::Key(question, VK_DOWN);  // the full menu
    driver::Key(question, VK_RETURN);
    frame = rtx.WaitForWindow("ov:QuorTry2PP32Class");
    if (!frame) return;
    client = driver::FindChild(frame, "MDIClient");
    if (!driver::WaitUntil([&] {
          HWND first = GetWindow(client, GW_CHILD);
          return first && GetWindow(first, GW_HWNDNEXT);
        }))
      return;
    rtx.WaitIdle();
    if (!FrontIs("small")) Next("small");
  }
  bool FrontIs(const char* name) const { return rtxjourney::DocumentCaption(frame).find(name) != std::string::npos; }
  HWND FrontView() const { return rtxjourney::ViewOf(GetWindow(client, GW_CHILD)); }
  // Ctrl+F6 until the photo's window is in front.
  bool Next(const char* name) {
    driver::Key(frame, VK_F6, MOD_CONTROL);
    const bool there = driver::WaitUntil([&] { return FrontIs(name); });
    rtx.WaitIdle();
    return there;
  }
  // Whether 直接編集, as the user finds it in the menu, is (or becomes within a few seconds)
  // as given: a command chosen in the menu runs once the menu loop has ended, which
  // WaitIdle does not wait for.
  bool DirectEditingIs(bool on) const { return ItemIs(CM_RTX_MASK_DIRECT_EDIT, &driver::MenuItem::checked, on); }
  // The same for a menu item's check or its being offered.
  bool ItemIs(UINT id, bool driver::MenuItem::*state, bool value) const {
    return driver::WaitUntil([&] {
      const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
      const driver::MenuItem* item = driver::FindMenuItem(menus, id);
      return item && item->*state == value;
    }, 5000);
  }
  // The same for the File menu's being offered.
  bool FileOfferedIs(bool offered) const {
    return driver::WaitUntil([&] {
      for (const driver::MenuItem& item : driver::ReadMenus(frame))
        if (item.id == 0 && item.path.size() == 1 && item.path[0] == "ファイル(&F)") return item.enabled == offered;
      return false;
    }, 5000);
  }
  // The brush chosen on the tool palette.
  bool ChooseBrush() {
    HWND box = rtxjourney::ToolBox(rtx);
    if (!box) return false;
    RECT toolArea{};
    GetClientRect(box, &toolArea);
    driver::ClickInPlace(box, POINT{toolArea.right * 3 / 4, toolArea.bottom * 7 / 26});
    rtx.WaitIdle();
    return true;
  }
  // The program closed, each question about a changed picture answered No.
  void End() {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    for (int i = 0; i < 4 && rtx.Running(); ++i) {
      driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
      if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
      rtx.WaitIdle();
    }
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
  driver::ProgramFolder folder;
  std::string small, large;
  driver::Program rtx;
  HWND frame = nullptr, client = nullptr;

 private:
  static std::string Written(const std::string& path, int w, int h) {
    Photo(path, w, h);
    return path;
  }
};

// Two photos open, the brush chosen on the smaller one and "ﾏｽｸ" > "直接編集" turned on
// there; the larger one brought to the front with Ctrl+F6 and a stroke painted on it; back
// on the smaller one with Ctrl+F6, 直接編集 is no longer checked, the File menu is offered
// and a stroke of the brush paints the photo, not its mask. Esc ends 直接編集 turned on
// again, and the File menu comes back with it.
TEST(RtxMask, DirectEditingEndsWhenTheWindowIsLeft) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  TwoPhotos run("rtxmaskleft");
  driver::Program& rtx = run.rtx;
  HWND frame = run.frame;
  ASSERT_TRUE(run.FrontIs("small")) << driver::DescribeWindows(frame);
  ASSERT_TRUE(run.ChooseBrush());
  ASSERT_TRUE(run.FileOfferedIs(true));
  driver::ChooseMenu(frame, "ME");
  rtx.WaitIdle();
  ASSERT_TRUE(run.DirectEditingIs(true)) << "直接編集 on";
  EXPECT_TRUE(run.FileOfferedIs(false)) << "the File menu while the mask is edited directly";

  ASSERT_TRUE(run.Next("large"));
  EXPECT_TRUE(run.DirectEditingIs(false)) << "the larger photo's mask is not edited";
  EXPECT_TRUE(run.FileOfferedIs(true));
  HWND largeView = run.FrontView();
  RECT v{};
  GetClientRect(largeView, &v);
  POINT middle{v.right / 2, v.bottom / 2};
  const uint32_t unpainted = driver::Shot::OfWindow(largeView).Pixel(middle.x, middle.y);
  driver::Drag(largeView, POINT{v.right / 5, middle.y}, POINT{v.right * 4 / 5, middle.y});
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil(
      [&] { return driver::Shot::OfWindow(largeView).Pixel(middle.x, middle.y) != unpainted; }, 5000))
      << "the brush painted the photo";

  ASSERT_TRUE(run.Next("small"));
  EXPECT_TRUE(run.DirectEditingIs(false)) << "ended when its window was left";
  EXPECT_TRUE(run.FileOfferedIs(true));
  HWND smallView = run.FrontView();
  GetClientRect(smallView, &v);
  middle = POINT{v.right / 2, v.bottom / 2};
  Sleep(700);  // past the moment after the activation in which a click only activates
  driver::Drag(smallView, POINT{v.right / 5, middle.y}, POINT{v.right * 4 / 5, middle.y});
  rtx.WaitIdle();
  driver::Shot::OfWindow(smallView).Save("rtx-mask-editing-left");
  const std::string smallSaved = run.folder.File("small2.bmp");
  rtxjourney::SaveAs(rtx, frame, smallSaved);
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(run.small, &w, &h);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(smallSaved, &w, &h);
  ASSERT_EQ(120u * 80u, after.size()) << smallSaved;
  ASSERT_LT(middle.y, 80);
  int painted = 0;
  for (int x = 0; x < 120; ++x) painted += before[(size_t)middle.y * 120 + x] != after[(size_t)middle.y * 120 + x];
  EXPECT_GT(painted, 20) << "the stroke is on the photo";

  // 直接編集 again, ended with Esc in the view: the File menu comes back.
  driver::ChooseMenu(frame, "ME");
  rtx.WaitIdle();
  ASSERT_TRUE(run.DirectEditingIs(true));
  EXPECT_TRUE(run.FileOfferedIs(false));
  driver::Key(smallView, VK_ESCAPE);
  rtx.WaitIdle();
  EXPECT_TRUE(run.DirectEditingIs(false)) << "ended with Esc";
  EXPECT_TRUE(run.FileOfferedIs(true));

  run.End();
}

// The transparency of a layer edited directly lasts as the mask's does: two photos open, a
// new layer made on the smaller one with the brush chosen and "ﾚｲﾔｰ" > "透明値を直接編集"
// turned on; the larger one brought to the front with Ctrl+F6 and back: 透明値を直接編集 is
// no longer checked and a stroke of the brush paints the layer in the brush's colour, as
// the same stroke paints the larger photo, not into the layer's transparency.
TEST(RtxMask, TransparencyEditingEndsWhenTheWindowIsLeft) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  TwoPhotos run("rtxalphaleft");
  driver::Program& rtx = run.rtx;
  HWND frame = run.frame;
  ASSERT_TRUE(run.FrontIs("small")) << driver::DescribeWindows(frame);
  auto alphaEditingIs = [&](bool on) {
    return run.ItemIs(CM_RTX_LAYER_ALPHA_EDIT, &driver::MenuItem::checked, on);
  };
  ASSERT_TRUE(run.ChooseBrush());
  driver::ChooseMenu(frame, "YN");
  rtx.WaitIdle();
  ASSERT_TRUE(run.ItemIs(CM_RTX_LAYER_ALPHA_EDIT, &driver::MenuItem::enabled, true)) << "a new layer, current";
  driver::ChooseMenu(frame, "YT");
  rtx.WaitIdle();
  ASSERT_TRUE(alphaEditingIs(true)) << "透明値を直接編集 on";

  // A stroke across the middle of a photo's view; the photo saved as a bitmap and the
  // colours of the row the stroke crossed read back.
  auto strokeAndSave = [&](const char* saved, std::vector<uint32_t>* row, int* y) {
    HWND view = run.FrontView();
    RECT v{};
    GetClientRect(view, &v);
    *y = v.bottom / 2;
    Sleep(700);  // past the moment after the activation in which a click only activates
    driver::Drag(view, POINT{v.right / 5, *y}, POINT{v.right * 4 / 5, *y});
    rtx.WaitIdle();
    const std::string path = run.folder.File(saved);
    rtxjourney::SaveAs(rtx, frame, path);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = rtxjourney::ReadPhoto(path, &w, &h);
    row->clear();
    if (*y < h) row->assign(pixels.begin() + (size_t)*y * w, pixels.begin() + (size_t)(*y + 1) * w);
  };
  ASSERT_TRUE(run.Next("large"));
  EXPECT_TRUE(alphaEditingIs(false)) << "the larger photo has no layer";
  std::vector<uint32_t> largeRow;
  int largeY = 0;
  strokeAndSave("large2.bmp", &largeRow, &largeY);
  ASSERT_EQ(200u, largeRow.size());
  const uint32_t brush = largeRow[100];
  int w = 0, h = 0;
  EXPECT_NE(rtxjourney::ReadPhoto(run.large, &w, &h)[(size_t)largeY * 200 + 100], brush) << "the brush painted the photo";

  ASSERT_TRUE(run.Next("small"));
  EXPECT_TRUE(alphaEditingIs(false)) << "ended when its window was left";
  std::vector<uint32_t> smallRow;
  int smallY = 0;
  strokeAndSave("small2.bmp", &smallRow, &smallY);
  driver::Shot::OfWindow(run.FrontView()).Save("rtx-transparency-editing-left");
  ASSERT_EQ(120u, smallRow.size());
  int painted = 0;
  for (int x = 0; x < 120; ++x) painted += smallRow[x] == brush;
  EXPECT_GT(painted, 20) << "the stroke is on the layer in the brush's colour, " << std::hex << brush << " (middle "
                         << smallRow[60] << ")";

  run.End();
}

}  // namespace
