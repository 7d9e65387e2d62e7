// イメージ › キャンバスサイズ through the running program: a size typed into the dialog shows
// in its preview at once, 中央 can then be clicked, and OK gives the picture that size with
// the photo in its middle.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr int kWidthField = 5241, kHeightField = 5242, kCentre = 5245;  // the dialog's ids

TEST(RtxCanvas, ATypedSizeShowsInThePreviewAndCentreCentresThePhoto) {
  driver::ProgramFolder folder("rtxcanvas");
  const std::string photo = folder.File("canvas.bmp"), saved = folder.File("wider.bmp");
  rtxjourney::WritePhoto(photo, 200, 120, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(40 + x / 4), p[1] = (unsigned char)(60 + y / 2), p[2] = 180;
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view);
  HWND frame = open.frame;
  driver::ChooseMenu(frame, "IV");
  HWND dialog = rtx.WaitForWindow("#32770", "画像のサイズ変更");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  HWND sample = driver::FindChild(dialog, "spacearea");
  HWND centre = driver::FindChild(dialog, "Button", kCentre);
  ASSERT_NE(nullptr, sample);
  ASSERT_NE(nullptr, centre) << driver::DescribeWindows(dialog);
  const driver::Shot before = driver::Shot::OfWindow(sample);
  auto type = [&](int id, const std::string& text) {
    HWND field = driver::FindChild(dialog, "Edit", id);
    ASSERT_NE(nullptr, field);
    driver::Click(field, POINT{5, 5});
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(dialog) == field; }));
    SendMessageA(field, EM_SETSEL, 0, -1);
    driver::Type(field, text);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(field) == text; }));
  };
  type(kWidthField, "400");
  type(kHeightField, "300");
  // 中央 at once, while the height typed last still waits in its field: the content is
  // centred on the size typed.
  ASSERT_TRUE(IsWindowEnabled(centre));
  driver::ClickButton(dialog, kCentre);
  rtx.WaitIdle();
  // The preview follows the typed size: the frame of the new canvas is drawn anew.
  RECT all{};
  GetClientRect(sample, &all);
  EXPECT_TRUE(driver::WaitUntil([&] {
    return rtxjourney::DifferentPixels(before, driver::Shot::OfWindow(sample), all) > 100;
  })) << "the preview kept the old frame";
  driver::Shot::OfWindow(dialog).Save("rtx-canvas-centred");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
  rtx.WaitIdle();
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(400, w);
  ASSERT_EQ(300, h);
  const std::vector<uint32_t> source = rtxjourney::ReadPhoto(photo, &w, &h);
  // The photo lies in the middle: its corners at (100, 90) and (299, 209).
  EXPECT_EQ(source[0], pixels[(size_t)90 * 400 + 100]);
  EXPECT_EQ(source[(size_t)119 * 200 + 199], pixels[(size_t)209 * 400 + 299]);
  EXPECT_NE(source[0], pixels[0]) << "the corner is the new canvas, not the photo";
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

}  // namespace
