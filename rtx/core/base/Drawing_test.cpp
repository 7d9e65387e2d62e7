// Drawing on a memory dc over a 32-bit DIB section, read back pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Scoped.h"
#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// Gives each test its own 32 x 32 canvas, filled with mid grey so that black, white and the drawn
// colours all stand out from untouched pixels. The program-wide drawing state is not reset between
// tests, so a test that relies on the draw colour sets it first.
class Canvas : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;
  void SetUp() override {
    ASSERT_TRUE(dc_.Valid());
    pixels_ = dc_.Pixels();
    Clear(0x00808080);
  }
  void TearDown() override {
    // Keeps a picture installed by one test from deciding how the next one's colour values are
    // read.
    SetCurrentPicture(nullptr);
  }
  void Clear(uint32_t rgb) {
    // Drawing still queued in GDI would otherwise land on top of the fresh fill.
    GdiFlush();
    for (int i = 0; i < kSize * kSize; ++i) pixels_[i] = rgb;
  }
  // 0x00RRGGBB
  uint32_t At(int x, int y) {
    GdiFlush();
    // GDI does not maintain the top byte, so only the colour bits are compared.
    return pixels_[y * kSize + x] & 0xFFFFFF;
  }
  int Count(uint32_t rgb) {
    GdiFlush();
    int n = 0;
    for (int i = 0; i < kSize * kSize; ++i) n += (pixels_[i] & 0xFFFFFF) == rgb;
    return n;
  }
  DibCanvas dc_{kSize, kSize};
  uint32_t* pixels_ = nullptr;
};

TEST_F(Canvas, DrawColourModesAndLines) {
  // A new dc starts with R2_COPYPEN, which is the previous operation returned here.
  EXPECT_EQ(SetDrawColor(dc_.Get(), 0x0000FF), R2_COPYPEN);  // program colour: blue
  EXPECT_EQ(DrawColor(), RGB(0, 0, 255));
  EXPECT_EQ(CellRasterOperation(), static_cast<DWORD>(PATCOPY));
  DrawLine(dc_.Get(), 2, 2, 6, 2);
  EXPECT_EQ(At(2, 2), 0x0000FFu);
  EXPECT_EQ(At(5, 2), 0x0000FFu);
  EXPECT_EQ(At(6, 2), 0x808080u);  // the end point is not drawn
  EXPECT_EQ(SetDrawColor(dc_.Get(), 0x01FFFFFF), R2_COPYPEN);
  EXPECT_EQ(CellRasterOperation(), static_cast<DWORD>(PATINVERT));
  DrawLine(dc_.Get(), 2, 2, 6, 2);  // XOR white
  // Blue 0x0000FF exclusive-or white gives 0xFFFF00.
  EXPECT_EQ(At(2, 2), 0xFFFF00u);
  EXPECT_EQ(SetDrawColor(dc_.Get(), 0x02000000), R2_XORPEN);
  // Mode 5 is above 2, so the mode itself comes back instead of a raster operation.
  EXPECT_EQ(SetDrawColor(dc_.Get(), 0x05123456), 5);
  EXPECT_EQ(DrawMode(), 5u);
}

TEST_F(Canvas, RectanglesAndFramesAreInclusive) {
  SetDrawColor(dc_.Get(), 0xFF0000);  // red
  DrawRectangle(dc_.Get(), 1, 1, 4, 3);
  EXPECT_EQ(Count(0xFF0000), 4 * 3);
  Clear(0);
  SetDrawColor(dc_.Get(), 0x00FF00);
  DrawFrame(dc_.Get(), 0, 0, 9, 9, 2);
  // The outer outline of 10 x 10 has 36 pixels and the inner one of 8 x 8 has 28; (2, 2) is the
  // first pixel inside both.
  EXPECT_EQ(Count(0x00FF00), 36 + 28);
  EXPECT_EQ(At(9, 9), 0x00FF00u);
  EXPECT_EQ(At(2, 2), 0u);
  Clear(0);
  DrawDoubleFrame(dc_.Get(), 0, 0, 9, 9);
  EXPECT_EQ(At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(1, 1), 0x0000FFu);
  // The inner frame's right side lies at 9 - 1 = 8.
  EXPECT_EQ(At(8, 5), 0x0000FFu);
  Clear(0x808080);
  DrawRaisedFrame(dc_.Get(), 0, 0, 9, 9, true);
  EXPECT_EQ(At(5, 0), 0u);
  EXPECT_EQ(At(0, 5), 0u);
  EXPECT_EQ(At(9, 5), 0xFFFFFFu);
  EXPECT_EQ(At(5, 9), 0xFFFFFFu);
}

TEST_F(Canvas, BevelsUseTheSystemColours) {
  const uint32_t highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // A COLORREF has red in its low byte, while the canvas has blue there.
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  Draw3dRect(dc_.Get(), 2, 2, 10, 8, true);
  // The points checked lie in the middle of each side, away from the corners where two sides meet.
  EXPECT_EQ(At(5, 2), rgb(highlight));
  EXPECT_EQ(At(2, 5), rgb(highlight));
  EXPECT_EQ(At(10, 5), rgb(shadow));
  EXPECT_EQ(At(5, 8), rgb(shadow));
  Clear(0x808080);
  Draw3dLine(dc_.Get(), 0, 0, 5, 0, 1);  // highlight first, dark shadow one row down
  EXPECT_EQ(At(1, 0), rgb(highlight));
  EXPECT_EQ(At(1, 1), rgb(GetSysColor(COLOR_3DDKSHADOW)));
}

TEST_F(Canvas, PatternFillPaintsOnlySetBits) {
  SetDrawColor(dc_.Get(), 0xFF0000);
  const MonoPattern stripes = {1, 8, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}};
  FillRectWithPattern(dc_.Get(), 0, 0, 9, 3, stripes);
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(9, 2), 0xFF0000u);
  EXPECT_EQ(At(0, 1), 0x808080u);
  EXPECT_EQ(At(10, 0), 0x808080u);  // right edge inclusive, nothing past it
  EXPECT_EQ(At(0, 4), 0x808080u);
  // Rows 0 and 2 are set within the 4-row rectangle, each 10 pixels wide.
  EXPECT_EQ(Count(0xFF0000), 20);

  Clear(0x808080);
  // The top byte 0x32 is 50, kDrawPatternOnBlack.
  SetDrawColor(dc_.Get(), 0x32FFFFFF);  // pattern on black
  FillRectWithPattern(dc_.Get(), 0, 0, 3, 3, stripes);
  EXPECT_EQ(At(0, 1), 0u);  // the rectangle went black first
  EXPECT_EQ(At(0, 0), 0u);  // black is then the draw colour
}

TEST_F(Canvas, ColourFillsExcludeTheFarEdges) {
  // Static, because the current picture still points to it after the body ends, until TearDown
  // clears it.
  static vdatadef picture{};
  // At 24 bits the fill value is read as a colour and not as a palette index.
  picture.bits = 24;
  SetCurrentPicture(&picture);
  FillRectColor(dc_.Get(), 0x0000FF, 10, 10, 20, 15);  // program colour blue
  EXPECT_EQ(Count(0x0000FF), 10 * 5);
  EXPECT_EQ(At(19, 14), 0x0000FFu);
  EXPECT_EQ(At(20, 14), 0x808080u);
  UiBackColor = RGB(1, 2, 3);
  FillRectBackground(dc_.Get(), 0, 0, 1, 1);
  // Corners (0, 0) and (1, 1) are both included, which makes 2 x 2 pixels.
  EXPECT_EQ(Count(0x010203), 4);
  RECT area{};
  GetWorkArea(&area);
  // The actual size depends on the machine, so only a non-empty width is checked.
  EXPECT_GT(area.right, area.left);
}

TEST_F(Canvas, MonoBitsByDrawMode) {
  // The highest bit is the leftmost pixel: 0xC0 sets pixels 0 and 1 of the first row and 0x40 sets
  // pixel 1 of the second.
  const unsigned char rows[2] = {0xC0, 0x40};  // rows of (8 + 7) / 8 bytes
  SetDrawColor(dc_.Get(), 0xFF0000);
  DrawMonoBits(dc_.Get(), 0, 0, 8, 2, rows);
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0x808080u);  // clear bits leave the destination
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  Clear(0x808080);
  // Mode 7 has no case of its own and takes the opaque default.
  SetDrawColor(dc_.Get(), 0x07FF0000);  // opaque: clear bits black
  DrawMonoBits(dc_.Get(), 0, 0, 8, 2, rows);
  EXPECT_EQ(At(2, 0), 0u);
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  Clear(0x808080);
  SetDrawColor(dc_.Get(), 0x02000000);
  DrawMonoBits(dc_.Get(), 0, 0, 8, 2, rows);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(2, 0), 0x808080u);
  const unsigned char padded[8] = {0x80, 0, 0, 0, 0x80, 0, 0, 0};  // bit 31: 4-byte rows
  Clear(0x808080);
  SetDrawColor(dc_.Get(), 0xFFFFFF);
  // The second row starts at byte 4. Read as tight 2-byte rows it would start at byte 2, which is
  // 0, and only one white pixel would appear.
  DrawMonoBits(dc_.Get(), 0, 0, 0x80000000u | 9, 2, padded);
  EXPECT_EQ(At(0, 1), 0xFFFFFFu);
  EXPECT_EQ(Count(0xFFFFFF), 2);
}

TEST_F(Canvas, PicturesAtOneToOneAndStretched) {
  Colorpctldef picture{};
  picture.bits = 8;
  picture.width = 2;
  picture.height = 2;
  // Two 8-bit pixels fill 2 bytes, padded to 4; two such rows make the plane size of 8.
  picture.rowBytes = 4;
  picture.planeSize = 8;
  unsigned char pixels[8] = {1, 2, 0, 0, 2, 1, 0, 0};
  picture.pixels = pixels;
  PalletDef palette[256] = {};
  palette[1] = PalletDef{1, 255, 0, 0};
  palette[2] = PalletDef{2, 0, 0, 255};
  BITMAPINFO* info = MakeBitmapInfo(&picture, palette);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biBitCount, 8);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 8u);
  EXPECT_EQ(info->bmiColors[1].rgbRed, 255);
  EXPECT_EQ(info->bmiColors[2].rgbBlue, 255);
  FreeBlock(info);

  DrawPicture(dc_.Get(), 3, 4, &picture, palette);
  // The pixels hold 1, 2 above 2, 1, so rows drawn bottom first would put blue here instead of
  // red.
  EXPECT_EQ(At(3, 4), 0xFF0000u);  // top row first
  EXPECT_EQ(At(4, 4), 0x0000FFu);
  EXPECT_EQ(At(3, 5), 0x0000FFu);

  Clear(0x808080);
  DrawPictureStretched(dc_.Get(), 0, 0, 4, 4, &picture, palette);
  // Each source pixel covers 2 x 2 here, so (1, 1) still shows the first one while (2, 0) belongs
  // to its right neighbour.
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0x0000FFu);
  EXPECT_EQ(At(3, 3), 0xFF0000u);

  // With a 1-bit mask the destination is cleared under the mask and the picture ORed in:
  // black pixels outside the mask keep the destination.
  pixels[1] = pixels[4] = 0;
  // Only the top left pixel is masked. The palette's entry 0 is black, so the two pixels just
  // zeroed add nothing when ORed.
  unsigned char mask[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  picture.mask = mask;
  picture.maskRowBytes = 4;
  picture.flags = CPF_MASK;
  Clear(0x808080);
  DrawPictureStretched(dc_.Get(), 0, 0, 2, 2, &picture, palette);
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 0), 0x808080u);
  EXPECT_EQ(At(0, 1), 0x808080u);
  // 0x808080 OR 0xFF0000 is 0xFF8080, whereas the masked pixel was cleared first and shows pure
  // red.
  EXPECT_EQ(At(1, 1), 0xFF8080u);  // unmasked red, not black: ORed
}

TEST(Cursors, WaitCursorNests) {
  // System cursors are shared, so loading one again gives the same handle and handles can be
  // compared.
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  BeginWaitCursor();
  BeginWaitCursor();
  EXPECT_TRUE(IsWaitCursor());
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  EndWaitCursor();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  EndWaitCursor();
  EXPECT_FALSE(IsWaitCursor());
  EXPECT_EQ(GetCursor(), arrow);
  // One call more than was begun has to leave the count at 0.
  EndWaitCursor();  // nothing
  EXPECT_FALSE(IsWaitCursor());
}

TEST(Cursors, WindowCursorByCode) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RtxBaseCursorTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("RtxBaseCursorTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SetWindowCursorByCode(w, kCursorIBeam);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(w, GCLP_HCURSOR)), LoadCursorA(nullptr, IDC_IBEAM));
  // 29 is none of the four system codes, so it is looked up as a resource; the null result returns
  // before the class is touched.
  SetWindowCursorByCode(w, 29);  // no such cursor in this program: unchanged
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(w, GCLP_HCURSOR)), LoadCursorA(nullptr, IDC_IBEAM));
  SetWindowCursorByCode(nullptr, kCursorArrow);
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(w);
  UnregisterClassA("RtxBaseCursorTest", nullptr);
}

}  // namespace
