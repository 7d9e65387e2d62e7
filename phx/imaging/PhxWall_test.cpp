// Wallpaper and frame libraries: entries loaded once, brightness samples, and missing files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "albumpicture/Drawing.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxWall.h"
#include "platform/testing/SuiteTest.h"

namespace {

void Solid(ImageRecord& r, int w, int h, uint8_t value) {
  ClearImage(r);
  r.width = w;
  r.height = h;
  r.bits = 24;
  AllocImage(r);
  std::memset(r.pixels, value, size_t(r.pixelBytes));
}

TEST(PhxWallTest, FramesAndWallpapers) {
  DrawingBuffer buffer(0);
  suitetest::TempFolder tmp("wall");
  CreateDirectoryA(tmp.File("frame").c_str(), nullptr);
  const std::string path = tmp.File("frame\\PictFrame.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(path.c_str(), "frames"));
  ScopedImage dark, light;
  Solid(*dark, 10, 100, 0);
  Solid(*light, 10, 9, 255);
  dark->pixels[35 * dark->rowBytes + 15] = 90;  // x 5, y 35: the sampled pixel (red)
  ASSERT_EQ(0, AddPictureToPartsFile(path.c_str(), "dark", *dark));
  ASSERT_EQ(1, AddPictureToPartsFile(path.c_str(), "light", *light));

  PhxWall frames("frame\\PictFrame.DLB", PhxWall::kFrames);
  frames.SetFolder(tmp.File(""));
  ASSERT_EQ(2, frames.Count());
  EXPECT_NE(nullptr, frames.Bitmap(0));
  EXPECT_EQ(30, frames.Brightness(0));
  EXPECT_STREQ("light", frames.Name(1));
  EXPECT_EQ(255, frames.Brightness(1));
  COLORREF text;
  ASSERT_TRUE(FrameTextColour(frames, 1, &text));
  EXPECT_EQ(RGB(0, 0, 0), text);
  EXPECT_FALSE(FrameTextColour(frames, 2, &text));

  PhxWall walls("frame\\PictFrame.DLB", PhxWall::kWallpapers);
  walls.SetFolder(tmp.File(""));
  EXPECT_EQ(255, walls.Brightness(1));

  PhxWall missing("frame\\PaneWall.DLB", PhxWall::kWallpapers);
  missing.SetFolder(tmp.File(""));
  EXPECT_EQ(0, missing.Count());
  EXPECT_EQ(nullptr, missing.Bitmap(0));
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ((GetRValue(window) + GetGValue(window) + GetBValue(window)) / 3, missing.Brightness(0));
}

TEST(PhxWallTest, AnUnreadableEntryIsTriedOnce) {
  suitetest::TempFolder tmp("wall2");
  const std::string path = tmp.File("w.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(path.c_str(), "w"));
  ScopedImage p;
  Solid(*p, 4, 4, 7);
  ASSERT_EQ(0, AddPictureToPartsFile(path.c_str(), "p", *p));
  PhxWall walls("w.DLB", PhxWall::kWallpapers);
  walls.SetFolder(tmp.File(""));
  ASSERT_EQ(1, walls.Count());
  // Damage the record after the count was taken: the entry fails and is not tried again.
  auto bytes = suitetest::ReadAll(path);
  bytes[6656 + 10] = 16;  // bits
  suitetest::WriteAll(path, bytes.data(), bytes.size());
  EXPECT_EQ(nullptr, walls.Bitmap(0));
  ScopedImage fresh;
  Solid(*fresh, 4, 4, 7);
  bytes[6656 + 10] = 24;
  suitetest::WriteAll(path, bytes.data(), bytes.size());
  EXPECT_EQ(nullptr, walls.Bitmap(0));
}

}  // namespace

// The libraries the program folder holds, as the build delivers them: every wallpaper and
// frame has its name and its picture, and a frame's names are black on a light mat and
// white on the dark one.
TEST(PhxWallTest, TheProgramFolderHoldsTheWallpapersAndFrames) {
  DrawingBuffer buffer(0);
  PhxWall walls("frame\\PaneWall.DLB", PhxWall::kWallpapers);
  PhxWall frames("frame\\PictFrame.DLB", PhxWall::kFrames);
  walls.SetFolder(suitetest::ProgramFolder());
  frames.SetFolder(suitetest::ProgramFolder());
  ASSERT_EQ(4, walls.Count()) << walls.Path();
  const char* wallNames[] = {"和紙", "木目", "若草", "夜空"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(wallNames[i], walls.Name(i));
    EXPECT_NE(nullptr, walls.Bitmap(i)) << i;
  }
  EXPECT_LT(walls.Brightness(3), 80) << "the night sky is dark";
  EXPECT_GT(walls.Brightness(0), 180) << "the paper is light";
  // Three frames: the frame index a style may hold goes from 0 to 2.
  ASSERT_EQ(3, frames.Count()) << frames.Path();
  const struct {
    const char* name;
    COLORREF text;
  } expected[] = {{"木の額", 0x000000}, {"金の額", 0x000000}, {"黒の額", 0xFFFFFF}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(expected[i].name, frames.Name(i));
    ASSERT_NE(nullptr, frames.Bitmap(i)) << i;
    EXPECT_NE(nullptr, frames.MaskBitmap(i)) << "the rounded corners let the cell show through";
    BITMAP bm{};
    GetObjectA(frames.Bitmap(i), sizeof bm, &bm);
    EXPECT_EQ(180, bm.bmWidth) << "a framed cell's size";
    EXPECT_EQ(180, bm.bmHeight);
    COLORREF text = 0x123456;
    EXPECT_TRUE(FrameTextColour(frames, i, &text));
    EXPECT_EQ(expected[i].text, text) << expected[i].name;
  }
}
