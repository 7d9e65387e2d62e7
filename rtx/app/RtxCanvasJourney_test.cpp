// イメージ › キャンバスサイズ through the running program: a size typed into the dialog shows
// in its preview, 中央 is grey for a canvas below the photo and comes on for a larger one, a
// width typed a moment before 中央 counts, and OK gives the picture that size with the photo
// in its middle.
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
  RECT all{};
  GetClientRect(sample, &all);
  // A size below the photo's: nothing to centre, 中央 grey.
  type(kWidthField, "100");
  type(kHeightField, "60");
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindowEnabled(centre); })) << "中央 with a canvas below the photo";
  EXPECT_TRUE(driver::WaitUntil([&] {
    return rtxjourney::DifferentPixels(before, driver::Shot::OfWindow(sample), all) > 100;
  })) << "the preview kept the old frame";
  const driver::Shot smaller = driver::Shot::OfWindow(sample);
  // A larger one: the preview draws the new canvas's frame and 中央 comes on.
  type(kWidthField, "400");
  type(kHeightField, "300");
  EXPECT_TRUE(driver::WaitUntil([&] {
    return rtxjourney::DifferentPixels(smaller, driver::Shot::OfWindow(sample), all) > 100;
  })) << "the preview kept the smaller frame";
  EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(centre); })) << "中央 with a canvas above the photo";
  const driver::Shot larger = driver::Shot::OfWindow(sample);
  // 中央 at once after a width typed, while it still waits in its field: the content is
  // centred on the size typed.
  type(kWidthField, "420");
  ASSERT_TRUE(IsWindowEnabled(centre));
  driver::ClickButton(dialog, kCentre);
  rtx.WaitIdle();
  // The preview follows the typed size and the centred photo.
  EXPECT_TRUE(driver::WaitUntil([&] {
    return rtxjourney::DifferentPixels(larger, driver::Shot::OfWindow(sample), all) > 100;
  })) << "the preview kept the frame before 中央";
  driver::Shot::OfWindow(dialog).Save("rtx-canvas-centred");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
  rtx.WaitIdle();
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(420, w);
  ASSERT_EQ(300, h);
  const std::vector<uint32_t> source = rtxjourney::ReadPhoto(photo, &w, &h);
  // The photo lies in the middle: its corners at (110, 90) and (309, 209).
  EXPECT_EQ(source[0], pixels[(size_t)90 * 420 + 110]);
  EXPECT_EQ(source[(size_t)119 * 200 + 199], pixels[(size_t)209 * 420 + 309]);
  EXPECT_NE(source[0], pixels[0]) << "the corner is the new canvas, not the photo";
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

}  // namespace
