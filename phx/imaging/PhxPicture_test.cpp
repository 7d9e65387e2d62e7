// Pictures with resolution: sizes, resampling, and drawing with transparency into a
// memory bitmap read back pixel by pixel.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "albumpicture/Drawing.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/imaging/PhxWall.h"
#include "albumpicture/ImagingError.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Builds small 24-bit records, wraps them in PhxPicture and checks physical sizes, resampled bytes
// and drawn pixels. The drawing tests paint onto a Canvas of known colour, so a pixel that still
// has that colour shows where transparency held. The library tests first write a parts file into a
// temporary folder and then load it back through the factory methods, which hand the caller an
// object to delete. The last test points the program-wide wall libraries at its own folder, which
// has to happen before their first count because PhxWall remembers it.
void Make24(ImageRecord& r, int w, int h, uint32_t flags = 0) {
  ClearImage(r);
  r.width = w;
  r.height = h;
  r.bits = 24;
  r.flags = flags;
  AllocImage(r);
  std::memset(r.pixels, 0, size_t(r.pixelBytes));
  if (r.mask) std::memset(r.mask, 0, size_t(r.maskRowBytes) * h);
}

// A 32-bit memory bitmap filled with one colour; the picture is drawn into it.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : w_(w) {
    BITMAPINFO bi = {};
    // The negative height makes the bitmap top-down, so row 0 is the top one; with 32 bits a row
    // has no padding, and At can index with y * w_ + x.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, w, h};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    // A bitmap cannot be deleted while a device context holds it, so the old object goes back in
    // first.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  COLORREF At(int x, int y) {
    // GDI may batch drawing calls; without the flush the memory could be read before the picture
    // has reached it.
    GdiFlush();
    const uint32_t v = bits_[y * w_ + x];
    // The bitmap's pixel has red in bits 16 to 23, while a COLORREF has red lowest, so the
    // channels are taken apart and packed again.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  int w_;
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
  // This memory belongs to bmp_ and goes away with it.
  uint32_t* bits_ = nullptr;
};

TEST(PhxPictureTest, SizesInHundredthsOfAMillimetre) {
  ScopedImage r;
  Make24(*r, 1800, 1200);
  // Both a zero and a negative resolution count as 180: 1800 * 2540 / 180 = 25400, and 1200 * 2540
  // / 180 = 16933.3, cut to 16933.
  PhxPicture p(*r, 0, -5);
  EXPECT_EQ(25400, p.WidthHiMetric());
  EXPECT_EQ(16933, p.HeightHiMetric());
  PhxPicture q(*r, 300, 300);
  EXPECT_EQ(15240, q.WidthHiMetric());
}

TEST(PhxPictureTest, ResampleMixesNeighbours) {
  ScopedImage r;
  Make24(*r, 2, 2);
  // Both rows get the same blue, so mixing rows changes nothing and the results below show the
  // horizontal mix alone.
  r->pixels[3] = r->pixels[r->rowBytes + 3] = 200;  // column 1 blue
  PhxPicture p(*r, 180, 180);
  p.Resample(4, 4);
  ASSERT_EQ(4, p.Record().width);
  EXPECT_EQ(100, p.Record().pixels[0]);        // -512: half of column 0, half of column 1
  EXPECT_EQ(200, p.Record().pixels[3 * 3]);    // the last column stays column 1
  // Resampling to the size the picture already has must not blur it further.
  p.Resample(4, 4);
  EXPECT_EQ(100, p.Record().pixels[0]);
}

TEST(PhxPictureTest, MasksKeepTheBackground) {
  DrawingBuffer buffer(0);
  ScopedImage r;
  Make24(*r, 4, 1, kImageHasMask | kImageMask8);
  for (int x = 0; x < 4; ++x) r->pixels[3 * x + 2] = 255;  // red
  r->mask[0] = 0;
  // 127 and 128 lie on either side of the threshold: up to 127 the background stays, from 128 the
  // picture shows.
  r->mask[1] = 127;
  r->mask[2] = 128;
  r->mask[3] = 255;
  PhxPicture p(*r, 180, 180);
  Canvas canvas(4, 1, RGB(0, 0, 255));
  ASSERT_TRUE(p.Draw(canvas.Dc(), RECT{0, 0, 4, 1}));
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(0, 0));
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(1, 0));
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(2, 0));
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(3, 0));
}

TEST(PhxPictureTest, RenderedPartsLoseTheirWhite) {
  suitetest::TempFolder tmp("pic");
  const std::string path = tmp.File("p.dlb");
  ASSERT_TRUE(CreatePartsLibraryFile(path.c_str(), "t"));
  ScopedImage r;
  Make24(*r, 3, 1);
  std::memset(r->pixels, 255, 3);  // a white pixel, then black ones
  ASSERT_EQ(0, AddPictureToPartsFile(path.c_str(), "w", *r));
  std::unique_ptr<PhxPicture> plain(PhxPicture::PhxPictureFromParts(path.c_str(), 0, false));
  // Without render, an entry stored without a mask stays without one, so its white would be drawn.
  EXPECT_EQ(nullptr, plain->Record().mask);
  std::unique_ptr<PhxPicture> rendered(PhxPicture::PhxPictureFromParts(path.c_str(), 0, true));
  ASSERT_NE(nullptr, rendered->Record().mask);
  EXPECT_EQ(180, rendered->XResolution());
  DrawingBuffer buffer(0);
  Canvas canvas(3, 1, RGB(0, 255, 0));
  ASSERT_TRUE(rendered->Draw(canvas.Dc(), RECT{0, 0, 3, 1}));
  // The white pixel lets the green canvas through, while the black one beside it is drawn.
  EXPECT_EQ(RGB(0, 255, 0), canvas.At(0, 0));
  EXPECT_EQ(RGB(0, 0, 0), canvas.At(1, 0));
}

// The program's wallpapers and frames as pictures: 180 dpi, the frame flag choosing the
// library, and 12304 for an entry that is not there.
TEST(PhxPictureTest, FramesAndWallpapersComeFromTheirOwnLibraries) {
  suitetest::TempFolder tmp("picframe");
  CreateDirectoryA(tmp.File("frame").c_str(), nullptr);
  ScopedImage wide, tall;
  // The two sizes differ in both directions, so a picture taken from the wrong library would be
  // noticed.
  Make24(*wide, 6, 2);
  Make24(*tall, 2, 7);
  ASSERT_TRUE(CreatePartsLibraryFile(tmp.File("frame\\PaneWall.DLB").c_str(), "w"));
  ASSERT_TRUE(CreatePartsLibraryFile(tmp.File("frame\\PictFrame.DLB").c_str(), "f"));
  ASSERT_EQ(0, AddPictureToPartsFile(tmp.File("frame\\PaneWall.DLB").c_str(), "wide", *wide));
  ASSERT_EQ(0, AddPictureToPartsFile(tmp.File("frame\\PictFrame.DLB").c_str(), "tall", *tall));
  PaneWallpapers().SetFolder(tmp.File(""));
  PictureFrames().SetFolder(tmp.File(""));
  std::unique_ptr<PhxPicture> wall(PhxPicture::PhxPictureFromFrame(0, false));
  EXPECT_EQ(6, wall->Record().width);
  EXPECT_EQ(2, wall->Record().height);
  EXPECT_EQ(180, wall->XResolution());
  EXPECT_EQ(180, wall->YResolution());
  std::unique_ptr<PhxPicture> frame(PhxPicture::PhxPictureFromFrame(0, true));
  EXPECT_EQ(2, frame->Record().width);
  EXPECT_EQ(7, frame->Record().height);
  // Each library holds one entry, so 1 is just past the end and -1 lies before the start.
  for (int index : {1, -1}) {
    // Starting from 0 makes the check fail as well when nothing is thrown.
    int id = 0;
    try {
      std::unique_ptr<PhxPicture> none(PhxPicture::PhxPictureFromFrame(index, true));
    } catch (const ImagingError& e) {
      id = e.MessageId();
    }
    EXPECT_EQ(12304, id) << index;
  }
}

}  // namespace
