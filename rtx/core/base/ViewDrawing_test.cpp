/*
 * Runs the view drawing routines against a DIB section that stands in as the view dc and checks
 * the resulting pixels. The fixture points the view and picture globals at its own objects before
 * a test and clears them afterwards, while the pointer globals keep their values, so a test that
 * depends on one sets it first. The cursor and ghost tests rest on inversion undoing itself: a
 * snapshot taken before drawing must equal one taken after erasing. The other tests check grid
 * snapping, the Shift lock, cell sizes and scaled pictures with small worked numbers.
 */
#include "rtx/core/base/ViewDrawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Scoped.h"
#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/AutoStore.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// A 32 x 32 view over a 16 x 16 current picture, drawn into a DIB section.
class CurrentView : public ::testing::Test {
 protected:
  static constexpr int kSize = 32;
  void SetUp() override {
    ASSERT_TRUE(dc_.Valid());
    pixels_ = dc_.Pixels();
    // 0x404040 inverts to 0xBFBFBF, so a pixel tells by its value whether it was left alone,
    // inverted once or painted; a mid grey near 0x80 would hardly change.
    for (int i = 0; i < kSize * kSize; ++i) pixels_[i] = 0x404040;
    picture_ = vdatadef{};
    picture_.bits = 24;
    picture_.width = 16;
    picture_.height = 16;
    picture_.xDpi = picture_.yDpi = 100;
    SetCurrentPicture(&picture_);
    gViewDC = dc_.Get();
    gViewScale = 16;
  }
  void TearDown() override {
    // The cursor state outlives the fixture, so it is hidden while the view dc is still set; after
    // gViewDC is cleared the routine would do nothing and the next test would start with a shown
    // cursor.
    HideTrackCursor();
    SetCrossHairCursor(false);
    gViewDC = nullptr;
    gViewScale = 16;
    gShiftDown = false;
    SetCurrentPicture(nullptr);
  }
  // GDI may batch its calls, so the flush comes before the memory of the section is read directly.
  // The result is a copy, which later drawing does not change.
  std::vector<uint32_t> Snapshot() {
    GdiFlush();
    return std::vector<uint32_t>(pixels_, pixels_ + kSize * kSize);
  }
  // The mask drops the top byte, which carries no colour in a 32-bit DIB, so results compare as
  // plain 0xRRGGBB.
  uint32_t At(int x, int y) {
    GdiFlush();
    return pixels_[y * kSize + x] & 0xFFFFFF;
  }
  DibCanvas dc_{kSize, kSize};
  uint32_t* pixels_ = nullptr;
  vdatadef picture_{};
};

TEST_F(CurrentView, TrackCursorDrawsOnceAndErasesByInversion) {
  const auto before = Snapshot();
  SetCrossHairCursor(true);
  EnableTrackCursor();
  MoveTrackCursor(5, 6);
  EXPECT_TRUE(TrackCursorDrawn());
  const auto drawn = Snapshot();
  EXPECT_NE(drawn, before);
  EXPECT_EQ(At(20, 6), 0x404040u);  // the lines stop at the picture's width
  MoveTrackCursor(5, 6);            // the same place: nothing more
  EXPECT_EQ(Snapshot(), drawn);
  MoveTrackCursor(7, 8);
  EXPECT_NE(Snapshot(), drawn);
  // The first hide erases the lines and returns true; the second finds no shown cursor and returns
  // false.
  EXPECT_TRUE(HideTrackCursor());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(HideTrackCursor());
  MoveTrackCursor(3, 3);  // not tracking: nothing
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CurrentView, ShowTrackCursorAtTheCurrentPointInViewCoordinates) {
  // Scale 32 gives two view pixels per picture pixel, so the current point (3, 4) must appear at
  // view column 6 and row 8.
  gViewScale = 32;
  gCurrentPoint = LongPoint{3, 4};
  SetCrossHairCursor(true);
  ShowTrackCursor();
  // The striped lines change some pixels of column 6 and of row 8, and nothing else.
  int column6 = 0, row8 = 0, elsewhere = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (At(x, y) == 0x404040u) continue;
      if (x == 6) ++column6;
      else if (y == 8) ++row8;
      else ++elsewhere;
    }
  EXPECT_GT(column6, 0);
  EXPECT_GT(row8, 0);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(CurrentView, GhostOfThePenTipFollowsThePointer) {
  // 0xF0 sets the four leftmost bits, the whole width of the tip; the three zero bytes pad each
  // row to 4 bytes.
  unsigned char tipBits[16] = {0xF0, 0, 0, 0, 0xF0, 0, 0, 0, 0xF0, 0, 0, 0, 0xF0, 0, 0, 0};
  Colorpctldef tip{};
  tip.bits = 1;
  tip.width = 4;
  tip.height = 4;
  tip.rowBytes = 4;
  tip.pixels = tipBits;
  auto_store<const Colorpctldef*> keepTip(&gPenTipPicture, &tip);
  // A real window is needed because the cursor is checked through its window class further down; a
  // class of the test's own keeps that change away from other windows.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RtxBaseViewTest";
  RegisterClassA(&wc);
  HWND view = CreateWindowA("RtxBaseViewTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  auto_store<HWND> keepView(&gViewWindow, view);

  const auto before = Snapshot();
  EnableTrackCursor();
  // Bit 7 asks for the ghost and the low bits are 0, which selects the arrow.
  EXPECT_EQ(SetViewCursor(0x80), 0);  // carries the ghost from now on
  ASSERT_NE(CurrentGhost(), nullptr);
  EXPECT_EQ(Snapshot(), before);      // nothing was drawn yet
  MoveTrackCursor(10, 10);
  // The hot spot is half of the 4-pixel tip. With the pointer at 10 the ghost starts at 10 - 2 = 8
  // and covers 8 to 11, so 12 is the first untouched pixel.
  EXPECT_EQ(CurrentGhost()->hotX, 2);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(view, GCLP_HCURSOR)),
            LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(At(8, 8), 0xBFBFBFu);  // inverted under the tip, the hot spot at its centre
  EXPECT_EQ(At(11, 11), 0xBFBFBFu);
  EXPECT_EQ(At(12, 12), 0x404040u);
  MoveTrackCursor(20, 20);
  EXPECT_EQ(At(8, 8), 0x404040u);
  EXPECT_EQ(At(18, 18), 0xBFBFBFu);
  EXPECT_EQ(SetViewCursor(5), 0x80);  // the ghost goes, erased first
  EXPECT_EQ(CurrentGhost(), nullptr);
  EXPECT_EQ(Snapshot(), before);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(view);
  UnregisterClassA("RtxBaseViewTest", nullptr);
}

// An 8-bit tip (a soft brush, a stamp) becomes a dithered outline: full levels invert the
// view, empty ones leave it, a level of 128 inverts half of every 4 x 4 block. Below 1:1 the
// tip is first reduced to the view scale and the ghost drawn at its own size.
TEST_F(CurrentView, GhostOfAnEightBitTipIsItsDitheredOutline) {
  // Allocation and release are given as a matching pair, AllocZeroed with FreeBlock; the other two
  // callbacks do nothing.
  static const INITDEF_FC callbacks{[](uint32_t n) -> void* { return AllocZeroed(n); },
                                     [](void* p) { FreeBlock(p); }, [](int32_t, int32_t) {},
                                     [](int32_t) {}};
  InitComdll(&callbacks);
  // Columns 0-1 full, 2-5 half, 6-7 empty.
  unsigned char tipBytes[8 * 8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tipBytes[y * 8 + x] = x < 2 ? 255 : x < 6 ? 128 : 0;
  Colorpctldef tip{};
  tip.bits = 8;
  tip.width = 8;
  tip.height = 8;
  tip.rowBytes = 8;
  tip.pixels = tipBytes;
  auto_store<const Colorpctldef*> keepTip(&gPenTipPicture, &tip);

  const auto before = Snapshot();
  EnableTrackCursor();
  SetViewCursor(0x80);
  ASSERT_NE(CurrentGhost(), nullptr);
  EXPECT_FALSE(CurrentGhost()->stretched);
  EXPECT_EQ(CurrentGhost()->width, 8);
  EXPECT_EQ(CurrentGhost()->hotX, 4);
  MoveTrackCursor(14, 14);  // the tip covers view 10 .. 17
  int full = 0, half = 0, empty = 0, outside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (At(x, y) != 0xBFBFBFu) continue;
      const int tx = x - 10;
      if (y < 10 || y > 17 || tx < 0 || tx > 7) ++outside;
      else if (tx < 2) ++full;
      else if (tx < 6) ++half;
      else ++empty;
    }
  // Two full columns of 8 rows give 16 inverted pixels; four half columns give 32 pixels, of which
  // the dither inverts half, again 16.
  EXPECT_EQ(full, 16);
  EXPECT_EQ(half, 16);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(outside, 0);
  SetViewCursor(0);
  EXPECT_EQ(Snapshot(), before);

  // At half size the tip is reduced to 4 x 4 (columns 1, 3, 5, 7 of the original survive
  // as levels 255, 128, 128, 0) and not stretched again: the full column and 2 + 2 of the
  // half ones invert.
  gViewScale = 8;
  // 8 tip pixels * 8 / 16 leave 4, and the hot spot moves to 2, so a pointer at 14 places the
  // ghost at 12.
  SetViewCursor(0x80);
  ASSERT_NE(CurrentGhost(), nullptr);
  EXPECT_FALSE(CurrentGhost()->stretched);
  EXPECT_EQ(CurrentGhost()->width, 4);
  EXPECT_EQ(CurrentGhost()->height, 4);
  EXPECT_EQ(CurrentGhost()->hotX, 2);
  MoveTrackCursor(14, 14);  // covers view 12 .. 15
  int inverted = 0, stray = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (At(x, y) != 0xBFBFBFu) continue;
      if (x >= 12 && x <= 15 && y >= 12 && y <= 15) ++inverted;
      else ++stray;
    }
  EXPECT_EQ(stray, 0);
  // The full column gives 4 pixels, and the two half columns give half of their 8, another 4.
  EXPECT_EQ(inverted, 8);
  SetViewCursor(0);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CurrentView, GridSnappingByUnit) {
  // A tie goes to the lower grid line: with step 10, 15 becomes 10 and 16 becomes 20. Unit 2 with
  // step 50 at 100 dpi is half an inch, 50 pixels; unit 1 with step 10 at 254 dpi is one
  // millimetre, 10 pixels. Unit 3 leaves the point as it is.
  struct Case {
    uint32_t unit;
    int32_t step, dpi, in, out;
  } cases[] = {{0, 10, 100, 14, 10}, {0, 10, 100, 15, 10}, {0, 10, 100, 16, 20},
               {2, 50, 100, 74, 50}, {2, 50, 100, 76, 100}, {1, 10, 254, 14, 10},
               {1, 10, 254, 16, 20}, {3, 10, 100, 16, 16}};
  // The picture is enlarged because points outside it are not snapped, and the cases reach 100.
  picture_.width = picture_.height = 200;
  for (const Case& c : cases) {
    picture_.xDpi = picture_.yDpi = c.dpi;
    gCurrentPoint = LongPoint{c.in, c.in};
    // 0x40 turns snapping on and 0x10 selects x alone, so y must keep its value.
    SnapTrackPointToGrid(GridSettings{0x40 | 0x10 | c.unit, c.step, c.step});
    EXPECT_EQ(gCurrentPoint.x, c.out) << c.unit << " " << c.in;
    EXPECT_EQ(gCurrentPoint.y, c.in) << "y is not snapped";
    // At scale 16 view and picture coordinates agree, so the view pointer must show the snapped x
    // as well.
    EXPECT_EQ(gViewPointerPoint.x, c.out);
  }
  gCurrentPoint = LongPoint{14, 14};
  SnapTrackPointToGrid(GridSettings{0x30, 10, 10});  // snapping off
  EXPECT_EQ(gCurrentPoint.x, 14);
  gCurrentPoint = LongPoint{214, 14};  // outside the picture
  // 0x70 has snapping on for both axes, so only the position, 214 in a picture 200 wide, keeps the
  // point from moving.
  SnapTrackPointToGrid(GridSettings{0x70, 10, 10});
  EXPECT_EQ(gCurrentPoint.x, 214);
}

TEST_F(CurrentView, ShiftLocksToDiagonalOrAxis) {
  gCurrentPoint = LongPoint{10, 3};
  EXPECT_EQ(ShiftLockPoint(1, 0, 0), 0);  // Shift up
  EXPECT_EQ(gCurrentPoint.y, 3);
  gShiftDown = true;
  // The longer distance from the anchor decides: 10 in x beats 3 in y, so y is pulled out to 10.
  EXPECT_EQ(ShiftLockPoint(1, 0, 0), 1);
  EXPECT_EQ(gCurrentPoint.x, 10);
  EXPECT_EQ(gCurrentPoint.y, 10);
  gCurrentPoint = LongPoint{10, 3};
  // In the axis mode the longer distance keeps its coordinate and the other one returns to the
  // anchor.
  ShiftLockPoint(0, 0, 0);
  EXPECT_EQ(gCurrentPoint.x, 10);
  EXPECT_EQ(gCurrentPoint.y, 0);
  gCurrentPoint = LongPoint{-2, -9};
  // Distances compare by size, not by sign: 9 beats 2, so x follows y to -9.
  ShiftLockPoint(1, 0, 0);
  EXPECT_EQ(gCurrentPoint.x, -9);
  EXPECT_EQ(gCurrentPoint.y, -9);
}

TEST_F(CurrentView, CellsFillsAndTrackPoint) {
  // 48 would be three pixels per picture pixel, but it is not one of the listed scales and
  // therefore falls back to 1.
  struct Case {
    int32_t scale, cell;
  } cases[] = {{96, 6}, {48, 1}, {256, 16}, {32, 2}, {16, 1}};
  for (const Case& c : cases) {
    gViewScale = c.scale;
    SetPixelCellSize();
    EXPECT_EQ(PixelCellSize(), c.cell) << c.scale;
  }
  // Scale 64 makes cells of 4 pixels, so the cell at (4, 4) ends at (7, 7) and (8, 8) stays grey.
  gViewScale = 64;
  SetPixelCellSize();
  SetViewDrawColor(0xFF0000, 0);
  PaintPixelCell(4, 4);
  EXPECT_EQ(At(4, 4), 0xFF0000u);
  EXPECT_EQ(At(7, 7), 0xFF0000u);
  EXPECT_EQ(At(8, 8), 0x404040u);
  SetViewDrawColor(0xFFFFFF, 1);  // mode 1: the cell inverts
  PaintPixelCell(4, 4);
  EXPECT_EQ(At(4, 4), 0x00FFFFu);

  // The colour passed is 0, yet the pixels invert, which shows that mode 1 does not depend on it.
  // The far corner (1, 1) belongs to the rectangle.
  FillViewRect(0, 0, 1, 1, 0, 1);
  EXPECT_EQ(At(1, 1), 0xBFBFBFu);
  FillViewRect(10, 10, 11, 11, 0x00FF00, 0);
  EXPECT_EQ(At(11, 11), 0x00FF00u);
  EXPECT_EQ(At(12, 11), 0x404040u);

  // 40 * 16 / 64 is 10, and 17 * 16 / 64 is 4.25, of which the fraction is dropped.
  gViewPointerPoint = LongPoint{40, 17};
  SetTrackPointFromView();
  EXPECT_EQ(gCurrentPoint.x, 10);
  EXPECT_EQ(gCurrentPoint.y, 4);
  EXPECT_EQ(gRawPoint.x, 10);
}

TEST_F(CurrentView, PicturesAtTheViewScale) {
  unsigned char pixels[8] = {0, 0, 255, 255, 0, 0, 0, 0};  // blue, green, red: red then blue
  Colorpctldef picture{};
  picture.bits = 24;
  picture.width = 2;
  picture.height = 1;
  picture.rowBytes = 8;
  picture.planeSize = 8;
  picture.pixels = pixels;
  gViewScale = 32;
  // Each picture pixel covers 2 x 2 view pixels: red on columns 0 and 1, blue on 2 and 3, and
  // column 4 lies outside.
  DrawPictureZoomed(&picture, 0, 0);
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0x0000FFu);
  EXPECT_EQ(At(4, 0), 0x404040u);

  // Only the first of the two pixels is set, so at this scale view columns 0 and 1 take the key
  // colour and 2 and 3 show the clear bit.
  unsigned char bits[4] = {0x80, 0, 0, 0};
  Colorpctldef mono{};
  mono.bits = 1;
  mono.width = 2;
  mono.height = 1;
  mono.rowBytes = 4;
  mono.planeSize = 4;
  mono.pixels = bits;
  mono.color1 = 0x00FF00;  // program colour: green
  mono.dispKind = 0;
  DrawMonoPicture(&mono, 0, 4);
  EXPECT_EQ(At(1, 5), 0x00FF00u);
  EXPECT_EQ(At(2, 4), 0x404040u);  // clear bits leave the view
  mono.dispKind = 9;               // opaque
  DrawMonoPicture(&mono, 0, 8);
  // In the opaque kind the clear bit paints black instead of leaving the view visible.
  EXPECT_EQ(At(2, 8), 0u);
}

}  // namespace
