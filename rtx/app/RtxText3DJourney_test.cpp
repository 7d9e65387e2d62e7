// RTX.EXE's 3-D text as a user meets it: "立体文字..." from the effect menu over a photo,
// the sheet with its live preview looked at, OK, the text rendered into the saved
// pixels, and the filter's record in RTX.PRF as the first run stores it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kTitle = "Corvinaフォトレタッチ";
constexpr size_t kPrfFilterBlock = 4443;

using rtxjourney::DocumentCaption;

TEST(RtxText3DJourney, TextFromTheEffectMenuIsRenderedAndItsSettingsStored) {
  constexpr int kW = 160, kH = 80;
  driver::ProgramFolder folder("rtxtext3d");
  const std::string photo = folder.File("text3d.bmp");
  rtxjourney::WritePhoto(photo, kW, kH, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 128; });
  const std::vector<unsigned char> before = suitetest::ReadAll(photo);
  int size = 0;  // as the sheet's size slider was left
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    ASSERT_TRUE(rtx.Started());
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    HWND frame = open.frame;
    ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(frame);
    EXPECT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("text3d.bmp") == 0; }))
        << DocumentCaption(frame);

    // Effect > 変形 > 立体文字... (the sixth item)
    driver::ChooseMenu(frame, "TD" + std::string(5, driver::kMenuDown) + "\n");
    HWND sheet = rtx.WaitForWindow("#32770", "立体文字");
    ASSERT_NE(nullptr, sheet) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    EXPECT_EQ("abcde", driver::Text(driver::FindChild(sheet, "Edit", 4096)));
    EXPECT_EQ("20", driver::Text(GetDlgItem(sheet, 4087)));
    EXPECT_EQ("30", driver::Text(GetDlgItem(sheet, 4090)));
    // The preview shows the letters on the screen: more than the fill colour and its edge.
    bool previewShown = false;
    const driver::Shot sheetShot = driver::ShotShowing(sheet, GetDlgItem(sheet, 4085), 8, &previewShown);
    EXPECT_TRUE(previewShown) << sheetShot.Save("text3d-blank-preview");
    driver::Shot::OfScreen().Save("text3d-sheet");

    // The size slider: a click on its track right of the thumb makes the letters larger.
    HWND sizeSlider = GetDlgItem(sheet, 4086);
    ASSERT_EQ("RHSlider", driver::ClassOf(sizeSlider));
    RECT track{};
    GetClientRect(sizeSlider, &track);
    driver::Click(sizeSlider, {track.right - 4, track.bottom / 2});
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(GetDlgItem(sheet, 4087)) != "20"; }))
        << driver::Shot::OfScreen().Save("text3d-size-slider");
    rtx.WaitIdle();
    size = std::atoi(driver::Text(GetDlgItem(sheet, 4087)).c_str());
    EXPECT_GT(size, 20);

    // The edge page: its tab, then the third of the edge kinds' pictures.
    HWND tabs = GetDlgItem(sheet, 6041);
    const std::vector<RECT> tabRects = driver::TabRects(tabs);
    ASSERT_EQ(6u, tabRects.size());
    driver::Click(tabs, {(tabRects[2].left + tabRects[2].right) / 2, (tabRects[2].top + tabRects[2].bottom) / 2});
    HWND kinds = driver::FindChild(sheet, "QuorSelector", 4112);
    ASSERT_NE(nullptr, kinds) << driver::DescribeWindows(sheet);
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(kinds) != FALSE; }))
        << driver::Shot::OfScreen().Save("text3d-edge-tab");
    rtx.WaitIdle();
    driver::Click(kinds, {2 * (32 + 6) + 16, 16});
    rtx.WaitIdle();

    // The edge colour's swatch opens the program's colour chooser "文字の色" beside it;
    // cancelled, the colour stays.
    HWND swatch = driver::FindChild(sheet, "Button", 4120);
    ASSERT_NE(nullptr, swatch);
    driver::Click(swatch, {8, 6});
    HWND chooser = rtx.WaitForWindow("#32770", "文字の色");
    ASSERT_NE(nullptr, chooser) << driver::Shot::OfScreen().Save("text3d-no-colour-chooser");
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("text3d-colour-chooser");
    RECT swatchRect{}, chooserRect{};
    GetWindowRect(swatch, &swatchRect);
    GetWindowRect(chooser, &chooserRect);
    POINT swatchCorner{swatchRect.left, swatchRect.top};
    EXPECT_FALSE(PtInRect(&chooserRect, swatchCorner)) << "the chooser opens beside the swatch, not over it";
    driver::Key(chooser, VK_ESCAPE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser) || !IsWindowVisible(chooser); }));
    rtx.WaitIdle();
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("text3d-sheet-edge-page");
    SendMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }));
    // The letters are rendered (through OpenGL, slow on a loaded machine) before the view
    // shows them; the menus that follow would not open while the program is at it.
    auto redDots = [](const driver::Shot& shot) {
      size_t n = 0;
      for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
          const COLORREF c = shot.Pixel(x, y);
          n += GetRValue(c) > GetBValue(c) + 60;
        }
      return n;
    };
    EXPECT_TRUE(driver::WaitUntil([&] { return redDots(driver::Shot::OfWindow(open.view)) > 200; }, 90000))
        << driver::Shot::OfScreen().Save("text3d-not-rendered");
    rtx.WaitIdle();

    // File > save over the photo
    driver::ChooseMenu(frame, "FS");
    HWND ask = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, ask) << driver::DescribeWindows(frame);
    ASSERT_TRUE(rtxjourney::Answer(rtx, ask, VK_RETURN)) << driver::Shot::OfScreen().Save("text3d-save-question");
    EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("text3d-not-written");
    std::vector<unsigned char> after;
    ASSERT_TRUE(driver::WaitUntil([&] {
      after = suitetest::ReadAll(photo);
      return after.size() == before.size() && after != before;
    }));
    rtx.WaitIdle();
    after = suitetest::ReadAll(photo);
    // the red front of the letters is in the middle of the picture
    size_t reddish = 0;
    for (size_t i = 54; i + 2 < after.size(); i += 3) reddish += after[i + 2] > after[i] + 60;
    EXPECT_GT(reddish, 200u);
    // The settings files are written as the program ends.
    EXPECT_EQ(0u, rtx.Close(frame, 60000));
  }
  const std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  ASSERT_GE(prf.size(), kPrfFilterBlock + 247);
  const unsigned char* record = prf.data() + kPrfFilterBlock + 126;
  auto i16 = [&](int offset) {
    int16_t v;
    std::memcpy(&v, record + offset, 2);
    return v;
  };
  auto u32 = [&](int offset) {
    uint32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
  };
  EXPECT_EQ(0, i16(0));
  EXPECT_EQ(100, i16(4));
  EXPECT_EQ(size, i16(8));  // size, as the slider left it
  EXPECT_EQ(30, i16(10));  // brightness
  EXPECT_EQ(10, i16(12));  // edge width
  EXPECT_EQ(10, i16(14));  // depth
  EXPECT_STREQ("ＭＳ ゴシック", reinterpret_cast<const char*>(record + 22));
  EXPECT_EQ(1, i16(55));
  EXPECT_EQ(0xE00000u, u32(63));
  EXPECT_EQ(0x00E000u, u32(67));
  EXPECT_EQ(0x0000E0u, u32(71));
  EXPECT_EQ(0xE0E0E0u, u32(75));
  EXPECT_EQ(1u, u32(83));
  EXPECT_EQ(3, i16(105));  // edge kind, the third picture
  EXPECT_EQ(2, i16(111));  // spacing
  // the parts-library choices in RTX.INI's section "3DText", none chosen
  char name[64] = "?";
  GetPrivateProfileStringA("3DText", "FaceLibName", "?", name, sizeof name, folder.File("DOC\\RTX.INI").c_str());
  EXPECT_STREQ("", name);
  EXPECT_EQ(0u, GetPrivateProfileIntA("3DText", "BackLibNo", 7, folder.File("DOC\\RTX.INI").c_str()));
}

}  // namespace
