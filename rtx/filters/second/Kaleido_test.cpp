// The kaleidoscope: the tilings' regions, sizes and tiles on small pictures, the tile's
// flips and reduction, covering the picture, the clipboard, and the dialog driven through
// its messages (the kinds, the region dragged, the settings kept for pictures of one size).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/RNumEdit.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/Kaleido.h"
#include "rtx/filters/second/KaleidoControls.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

using secondtest::Picture;

// Blue = x, green = y, red = x + y (low bytes): every pixel tells where it came from.
void Coordinates(Picture& p) {
  // Above 255 the value starts again at 0, so on a 300 wide picture columns 0 and 256 share a
  // blue. The tests therefore read regions that stay below 256, or mask what they expect.
  for (uint32_t y = 0; y < p.record.height; ++y)
    for (uint32_t x = 0; x < p.record.width; ++x) p.Set((int)x, (int)y, (int)((x + y) & 255), (int)(y & 255), (int)(x & 255));
}

// Owns the pixels of its record: the constructor allocates them for a 24-bit picture of w x h and
// the destructor frees what the record holds by then, also after ReduceTile has changed its size.
struct Tile {
  Colorpctldef record{};
  Tile(int32_t w, int32_t h) {
    record.bits = 24;
    record.width = (uint32_t)w;
    record.height = (uint32_t)h;
    // An EXPECT, because gtest's fatal ASSERT cannot be used in a constructor; a failed allocation
    // is recorded but the test goes on.
    EXPECT_TRUE(AllocPictureBits(&record));
  }
  ~Tile() { FreePictureBits(&record); }
  // Steps by rowBytes, not width * 3, because rows are padded: 50 pixels take 150 bytes but a row
  // of 152. Byte 0 is blue, 1 green, 2 red, so with Coordinates [0] gives the source column and
  // [1] the source row.
  const uint8_t* At(int x, int y) const { return record.pixels + (size_t)y * record.rowBytes + (size_t)x * 3; }
};

// Creates the filter through its menu item as the program does. The caller owns the result, and p
// must outlive it, since Apply later writes into p's pixels. A filter of another class is deleted
// here and null returned.
Kaleido* MakeKaleido(Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterKaleido, -1), &p.record, p.palette, p.backup.data());
  auto* k = dynamic_cast<Kaleido*>(f);
  if (!k) DeleteFilter(f);
  return k;
}

TEST(KaleidoTilings, DefaultRegionsAndTileSizesOn300By240) {
  Picture p(300, 240, 24);
  std::unique_ptr<Kaleido> worker(MakeKaleido(p));
  ASSERT_TRUE(worker);
  struct Case {
    // Sizes count both edge pixels: the default corners span 100..200 and 80..160, hence 101 x 81.
    // An overlap of 10 takes 10 percent off each side, rounded down: 101 - 10 = 91 and 81 - 8 =
    // 73. Kind 1 doubles the width for its mirror, kinds 2 and 3 double both sides.
    int32_t kind, overlap, width, height;
  } const cases[] = {
      {0, 0, 101, 81}, {0, 10, 91, 73}, {1, 0, 202, 81}, {2, 0, 202, 162}, {3, 0, 202, 162},
      {4, 0, 101, 81}, {4, 30, 101, 81},  // the rhombus has no overlap
  };
  for (const Case& c : cases) {
    // The region works directly in this array, so the checks below read the corners from here. It
    // is declared before the region so that it outlives it.
    KSPoint points[5]{};
    std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(c.kind, worker.get(), &p.record, points));
    ASSERT_TRUE(region);
    region->SetDefault();
    EXPECT_TRUE(region->AllInside());
    int32_t w = 0, h = 0;
    region->GetTileSize(&w, &h, c.overlap);
    EXPECT_EQ(c.width, w) << c.kind << " " << c.overlap;
    EXPECT_EQ(c.height, h) << c.kind << " " << c.overlap;
    // The default corners lie at the thirds of the picture, 300 / 3 = 100 and 240 / 3 = 80. They
    // run upper left, lower left, lower right, upper right, and other tests rely on that order.
    if (c.kind == 0) {
      EXPECT_EQ(100, points[0].x); EXPECT_EQ(80, points[0].y);
      EXPECT_EQ(100, points[1].x); EXPECT_EQ(160, points[1].y);
      EXPECT_EQ(200, points[2].x); EXPECT_EQ(160, points[2].y);
      EXPECT_EQ(200, points[3].x); EXPECT_EQ(80, points[3].y);
    }
    if (c.kind == 4) {
      // The rhombus runs top, left, bottom, right. Its origin is the upper left of the box around
      // it, (100, 80), which is none of its own vertices.
      const KSPoint expected[4] = {{150, 80}, {100, 120}, {150, 160}, {200, 120}};
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(points[i].x == expected[i].x && points[i].y == expected[i].y) << i;
      int32_t x = 0, y = 0;
      region->GetOrigin(&x, &y);
      EXPECT_EQ(100, x); EXPECT_EQ(80, y);
    }
  }
  // The null points array does no harm here, since a kind outside 0..8 gets no object that could
  // use it.
  EXPECT_EQ(nullptr, CreateKaleidoRegion(9, worker.get(), &p.record, nullptr));
}

TEST(KaleidoTilings, ASlantedParallelogramShiftsItsRowsInTheTile) {
  Picture p(300, 240, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> worker(MakeKaleido(p));
  // Corners 0, 1 and 3 define the parallelogram; the zeros are places for Normalize to fill.
  KSPoint points[5] = {{100, 80}, {110, 160}, {0, 0}, {200, 80}, {0, 0}};
  std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(0, worker.get(), &p.record, points));
  region->Normalize();
  // The fourth corner is derived as corner 1 + corner 3 - corner 0: x 110 + 200 - 100 = 210, y 160
  // + 80 - 80 = 160.
  EXPECT_EQ(210, points[2].x); EXPECT_EQ(160, points[2].y);
  Tile tile(101, 81);
  ASSERT_TRUE(region->RenderTile(nullptr, 1, 1, &tile.record));
  // Row i is read (10 i + 40) / 80 pixels further right and written as far right, wrapping.
  for (int i = 0; i < 81; ++i) {
    // The left edge drifts 10 pixels over 80 rows, and the 40 rounds to the nearest pixel: row 3
    // gives 70 / 80 = 0, row 4 gives 80 / 80 = 1, row 80 gives 840 / 80 = 10.
    const int shift = (10 * i + 40) / 80;
    for (int k = 0; k < 101; ++k) {
      // The wrap keeps a pixel at its source column modulo the tile's width, so repeated tiles
      // join without a step. In row 80 with k = 95, source column 205 goes to (10 + 95) % 101 = 4.
      const uint8_t* px = tile.At((shift + k) % 101, i);
      ASSERT_EQ((100 + shift + k) & 255, px[0]) << i << "," << k;
      ASSERT_EQ(80 + i, px[1]);
    }
  }
}

TEST(KaleidoTilings, MirrorsFlipsAndReduction) {
  Picture p(300, 240, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> worker(MakeKaleido(p));
  KSPoint points[5] = {{100, 80}, {100, 160}, {0, 0}, {200, 80}, {0, 0}};
  // pm: the region, then its mirror.
  std::unique_ptr<KSPolygon> pm(CreateKaleidoRegion(1, worker.get(), &p.record, points));
  // Fills in the lower right corner, (200, 160), which the array above leaves at zero; rendering
  // needs it.
  pm->Normalize();
  Tile mirrored(202, 81);
  ASSERT_TRUE(pm->RenderTile(nullptr, 1, 1, &mirrored.record));
  EXPECT_EQ(100, mirrored.At(0, 0)[0]);
  // Column 100 is the region's last and 101 the mirror's first, and both show source column 200:
  // the edge is repeated, not shared. Column 101 + n shows 200 - n, so 201 is back at 100.
  EXPECT_EQ(200, mirrored.At(100, 0)[0]);
  EXPECT_EQ(200, mirrored.At(101, 0)[0]);
  EXPECT_EQ(100, mirrored.At(201, 5)[0]);
  // The mirror runs across only; row 5 is still source row 80 + 5.
  EXPECT_EQ(85, mirrored.At(201, 5)[1]);
  // p1 with both flips: the tile turned by 180 degrees.
  std::unique_ptr<KSPolygon> p1(CreateKaleidoRegion(0, worker.get(), &p.record, points));
  p1->Normalize();
  // Both flip bits together. RenderTile applies them itself as its last step, so the test makes no
  // call to ApplyFlips.
  worker->flips = 3;
  Tile turned(101, 81);
  ASSERT_TRUE(p1->RenderTile(nullptr, 1, 1, &turned.record));
  for (int y : {0, 40, 80})
    for (int x : {0, 50, 100}) {
      // Column 0 shows source column 200 and column 100 shows 100; rows run backwards in the same
      // way.
      EXPECT_EQ(100 + (100 - x), turned.At(x, y)[0]);
      EXPECT_EQ(80 + (80 - y), turned.At(x, y)[1]);
    }
  // Reduction 50: 50 x 40 from the even columns and rows.
  worker->flips = 0;
  worker->reduction = 50;
  // Rendering ignores the reduction and needs the full 101 x 81 tile; ReduceTile then shrinks the
  // record in place. The flips were cleared first, or the reduced tile would come out turned.
  ASSERT_TRUE(p1->RenderTile(nullptr, 1, 1, &turned.record));
  p1->ReduceTile(&turned.record);
  // Both sides round down: 101 * 50 / 100 = 50 and 81 * 50 / 100 = 40. The odd last column and row
  // drop out, so the last pixel kept is source (198, 158).
  EXPECT_EQ(50u, turned.record.width);
  EXPECT_EQ(40u, turned.record.height);
  EXPECT_EQ(152, turned.record.rowBytes);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      ASSERT_EQ(100 + 2 * x, turned.At(x, y)[0]);
      ASSERT_EQ(80 + 2 * y, turned.At(x, y)[1]);
    }
}

TEST(KaleidoTilings, DragsKeepTheRegionInsideAndAtItsLeastSize) {
  Picture p(300, 240, 24);
  std::unique_ptr<Kaleido> worker(MakeKaleido(p));
  KSPoint points[5]{};
  std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(1, worker.get(), &p.record, points));
  region->SetDefault();
  KSPoint before[5];
  // Drags compute from the points at the start of the drag, so these need a copy of their own;
  // points itself is overwritten by each result.
  std::copy(points, points + 5, before);
  region->DragHandleB(-500, -500, before, points);
  // Nine pixels further on makes the least region 10 x 10 pixels, both edges counted.
  EXPECT_EQ(109, points[2].x); EXPECT_EQ(89, points[2].y);  // 9 right of and below the corner
  // Starts again from before, not from the shrunken region: the corner aims for (700, 660) and is
  // held at the last column and row.
  region->DragHandleB(500, 500, before, points);
  EXPECT_EQ(299, points[2].x); EXPECT_EQ(239, points[2].y);  // stopped at the edge
  region->MoveBy(-500, 0, before, points);
  // The move is cut to the 100 pixels there are to the left instead of being refused.
  EXPECT_EQ(0, points[0].x);
  EXPECT_EQ(80, points[0].y);
  // p3m1 keeps a pixel from every edge.
  KSPoint tri[5]{};
  std::unique_ptr<KSPolygon> three(CreateKaleidoRegion(7, worker.get(), &p.record, tri));
  three->SetDefault();
  std::copy(tri, tri + 5, before);
  three->MoveBy(-500, -500, before, tri);
  // Vertex 1 is the leftmost and vertex 0 the topmost, so these two show the margin at the left
  // and upper edges.
  EXPECT_EQ(1, tri[1].x);
  EXPECT_EQ(1, tri[0].y);
}

TEST(KaleidoTilings, EveryKindRendersInsideItsTile) {
  Picture p(300, 240, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> worker(MakeKaleido(p));
  for (int32_t overlap : {0, 20})
    for (int32_t kind = 0; kind < kKaleidoKinds; ++kind) {
      // RenderTile takes no overlap argument and reads it from the worker. It must equal the one
      // given to GetTileSize below, or the tile would have the wrong size for what is rendered.
      worker->overlap = overlap;
      KSPoint points[5]{};
      std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(kind, worker.get(), &p.record, points));
      region->SetDefault();
      int32_t w = 0, h = 0;
      region->GetTileSize(&w, &h, overlap);
      ASSERT_GT(w, 0);
      ASSERT_GT(h, 0);
      Tile tile(w, h);
      // Checks completion, not pixels: false would mean stopped or short of memory, and without a
      // progress callback nobody asks it to stop.
      EXPECT_TRUE(region->RenderTile(nullptr, 1, 1, &tile.record)) << kind;
    }
  // p6: the upright triangle sits in the upper half's middle column as the picture shows it.
  worker->overlap = 0;
  KSPoint points[5]{};
  std::unique_ptr<KSPolygon> six(CreateKaleidoRegion(8, worker.get(), &p.record, points));
  six->SetDefault();
  int32_t w = 0, h = 0;
  six->GetTileSize(&w, &h, 0);
  Tile tile(w, h);
  ASSERT_TRUE(six->RenderTile(nullptr, 1, 1, &tile.record));
  // The tile is two halves of e rows, so e - 1 is the upper half's last row. In the middle column
  // it shows the middle of the triangle's base: the apex's column and the base's row.
  const int e = h / 2;
  EXPECT_EQ(points[0].x & 255, tile.At(w / 2, e - 1)[0]);
  EXPECT_EQ(points[1].y & 255, tile.At(w / 2, e - 1)[1]);
}

TEST(KaleidoCover, TheTileRepeatsFromTheOriginAndBlendsByTheTransparency) {
  Picture p(60, 50, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> k(MakeKaleido(p));
  // A 30 x 20 rectangle at (10, 5).
  const KSPoint region[5] = {{10, 5}, {10, 24}, {39, 24}, {39, 5}, {10, 5}};
  // Apply takes the region from the worker's own points, so no region object is needed here.
  std::copy(region, region + 5, k->regionPoints);
  for (int32_t transparency : {0, 50, 100}) {
    k->transparency = transparency;
    // Apply has written over the picture, so each transparency starts from the original again.
    p.pixels = p.backup;
    ASSERT_EQ(1, k->Apply(nullptr));
    // Percent becomes a weight of 0..255, rounded down: 50 gives 127. At 0 the tile alone shows,
    // at 100 the picture stays as it was.
    const int t = transparency * 255 / 100;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        // The remainder of a negative number is negative in C++, hence the added period. For x =
        // 0, -10 % 30 = -10, + 30 = 20, so sx = 30; for y = 0, sy = 5 + 15 = 20.
        const int sx = 10 + ((x - 10) % 30 + 30) % 30, sy = 5 + ((y - 5) % 20 + 20) % 20;
        const uint8_t* px = p.At(x, y);
        // At x = 0 and transparency 50 this is (30 * 128 + 0 * 127) / 255 = 15.
        ASSERT_EQ(KaleidoBlend(sx, x, t), px[0]) << x << "," << y << " " << transparency;
        ASSERT_EQ(KaleidoBlend(sy, y, t), px[1]) << x << "," << y;
      }
  }
  // A region that leaves the picture covers nothing.
  k->regionPoints[3].x = 60;
  p.pixels = p.backup;
  EXPECT_EQ(0, k->Apply(nullptr));
  EXPECT_EQ(p.pixels, p.backup);
}

// The triangle kinds leave some tile pixels to the zero-filled tile (black), never
// anything else: a white picture comes out white and black only.
TEST(KaleidoCover, TheTriangleTilesLeaveOnlyBlackUnwritten) {
  Picture p(120, 100, 24);
  p.Fill(255, 255, 255);
  std::unique_ptr<Kaleido> k(MakeKaleido(p));
  for (int32_t kind = 5; kind < kKaleidoKinds; ++kind) {
    k->kind = kind;
    // Built on the worker's own points, so SetDefault places the region that Apply will use. The
    // kind set above must match, as the same five points mean another shape in another kind.
    std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(kind, k.get(), &p.record, k->regionPoints));
    region->SetDefault();
    p.pixels = p.backup;
    ASSERT_EQ(1, k->Apply(nullptr));
    // Any grey would show a tile pixel blended with something unwritten, or one left with stray
    // memory.
    for (uint8_t v : p.pixels) ASSERT_TRUE(v == 255 || v == 0) << kind << ": " << (int)v;
  }
}

TEST(KaleidoCover, TheClipboardOptionLeavesThePictureAndRefusesHugeTiles) {
  Picture p(60, 50, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> k(MakeKaleido(p));
  const KSPoint region[5] = {{10, 5}, {10, 24}, {39, 24}, {39, 5}, {10, 5}};
  std::copy(region, region + 5, k->regionPoints);
  k->copyToClipboard = 1;
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  // 0 means the picture is unchanged, not that the copy failed. The clipboard was emptied before,
  // so the bitmap found below comes from this call.
  EXPECT_EQ(0, k->Apply(nullptr));
  EXPECT_EQ(p.pixels, p.backup);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // The handle stays the clipboard's property: it is locked to read and unlocked, never freed
  // here.
  HANDLE dib = ::GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto* info = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib));
  EXPECT_EQ(30, info->biWidth);
  // A bitmap stored top row first has a negative height, so the sign is left out of the check.
  EXPECT_EQ(20, std::abs(info->biHeight));
  ::GlobalUnlock(dib);
  ::CloseClipboard();
  Colorpctldef huge{};
  // The record has no pixels, so the refusal has to come from the size alone, before any are read.
  huge.bits = 24;
  huge.width = 10000;
  huge.height = 1;
  // The answer must be in place before the call, or the message box would wait for a user.
  secondtest::AnswerBox("タイル模様の幅あるいは高さが大きすぎます", IDOK);
  EXPECT_FALSE(k->CopyTileToClipboard(&huge));
  EXPECT_EQ(1, secondtest::gAsked);
}

// Kaleidoscope settings outlive the dialog and its filter object, so they are forgotten before and
// after each test; otherwise the result would depend on which test ran earlier.
class KaleidoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window classes must exist before a dialog can create its controls.
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    ForgetKaleidoSettings();
  }
  void TearDown() override { ForgetKaleidoSettings(); }
};

TEST_F(KaleidoDialog, APictureBelow40By40IsRefused) {
  // One column short while the height is just enough, so a single side below 40 must be refused.
  Picture p(39, 40, 24);
  std::unique_ptr<Kaleido> k(MakeKaleido(p));
  secondtest::AnswerBox("最低40×40ドット", IDOK);
  EXPECT_EQ(0, k->RunDialog(nullptr));
  EXPECT_EQ(1, secondtest::gAsked);
  // 40 x 40 is enough: the dialog opens.
  Picture enough(40, 40, 24);
  std::unique_ptr<Kaleido> runs(MakeKaleido(enough));
  bool opened = false;
  // The cancel inside is posted, not sent, so the step returns before the dialog handles it.
  EXPECT_EQ(0, secondtest::RunWithSteps(runs.get(), [&](RDialog& d) {
    opened = true;
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_TRUE(opened);
}

TEST_F(KaleidoDialog, KindsDragsAndTheSettingsKeptForOnePictureSize) {
  Picture p(300, 240, 24);
  Coordinates(p);
  std::unique_ptr<Kaleido> k(MakeKaleido(p));
  // Filled inside the steps and compared after them, when the dialog's controls can no longer be
  // asked.
  std::string sizeText;
  KSPoint moved[5]{};
  const int32_t result = secondtest::RunWithSteps(k.get(), [&](RDialog& d) {
    HWND h = d.GetHandle();
    char caption[32] = "";
    ::GetWindowTextA(h, caption, sizeof caption);
    EXPECT_STREQ("万華鏡", caption);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 4503)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, 4420))) << "p1 overlaps";
    auto* trimming = dynamic_cast<KSTrimmingCtrl*>(d.ChildWithId(kKaleidoTrimmingId));
    ASSERT_NE(trimming, nullptr);
    ASSERT_NE(trimming->Tile(), nullptr);
    // The rhombus: no overlap.
    ::SendDlgItemMessageA(h, kKaleidoTypeListId, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(81 * 4 + 40, 40));
    ::SendDlgItemMessageA(h, kKaleidoTypeListId, WM_LBUTTONUP, 0, MAKELPARAM(81 * 4 + 40, 40));
    // The list's cells are 81 pixels wide, so x = 81 * 4 + 40 = 364 falls in the middle of cell 4.
    EXPECT_EQ(4, k->kind);
    // Control 4420 follows the kind's overlap flag: enabled for p1, disabled here, enabled again
    // for pmm below.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 4420)));
    // pmm, then the region dragged by its middle 6 right and 4 down.
    ::SendDlgItemMessageA(h, kKaleidoTypeListId, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(81 * 2 + 40, 40));
    ::SendDlgItemMessageA(h, kKaleidoTypeListId, WM_LBUTTONUP, 0, MAKELPARAM(81 * 2 + 40, 40));
    EXPECT_EQ(2, k->kind);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, 4420)));
    // A copy, because the control's array changes during the drag.
    KSPoint start[5];
    std::copy(trimming->Points(), trimming->Points() + 5, start);
    // The midpoint of opposite corners lies inside the region and away from its handles, so
    // pressing there moves the whole.
    const int cx = (start[0].x + start[2].x) / 2, cy = (start[0].y + start[2].y) / 2;
    HWND t = trimming->GetHandle();
    ::SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    ::SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + 3, cy + 2));
    ::SendMessageA(t, WM_LBUTTONUP, 0, MAKELPARAM(cx + 6, cy + 4));
    // The release itself carries the last position. Offsets count from the press and do not add
    // up: (3, 2) followed by (6, 4) moves by (6, 4), not (9, 6). Point 4, the repeated first one,
    // has to follow too.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(start[i].x + 6, trimming->Points()[i].x) << i;
      EXPECT_EQ(start[i].y + 4, trimming->Points()[i].y) << i;
    }
    // A drag far past the edge stops the corner there; the capture lost ends the drag.
    ::SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(trimming->Points()[2].x, trimming->Points()[2].y));
    ::SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2000, 2000));
    ::SendMessageA(t, WM_CANCELMODE, 0, 0);
    // The control's points are in pixels of the scaled picture, so its size sets the limit, not
    // the 300 x 240 of the original.
    EXPECT_EQ((int32_t)trimming->ScaledPicture()->width - 1, trimming->Points()[2].x);
    EXPECT_EQ((int32_t)trimming->ScaledPicture()->height - 1, trimming->Points()[2].y);
    ::SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ((int32_t)trimming->ScaledPicture()->width - 1, trimming->Points()[2].x) << "no drag after cancel mode";
    // Another window takes the mouse during a drag: the drag ends where it was.
    {
      // Taken anew, since the last drag enlarged the region. It now touches the lower right edges,
      // so the next move goes up and left, where there is room.
      std::copy(trimming->Points(), trimming->Points() + 5, start);
      const int mx = (start[0].x + start[2].x) / 2, my = (start[0].y + start[2].y) / 2;
      ::SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mx, my));
      ::SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mx - 2, my - 1));
      // Without the capture held here, taking it away below would prove nothing.
      ASSERT_EQ(t, ::GetCapture());
      ::SetCapture(h);  // the dialog itself takes the mouse
      ::ReleaseCapture();
      ::SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(mx - 5, my - 3));
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(start[i].x - 2, trimming->Points()[i].x) << i << ": no drag after the capture went";
        EXPECT_EQ(start[i].y - 1, trimming->Points()[i].y) << i;
      }
    }
    // Transparency 30 by its edit; the flips.
    ::SetDlgItemTextA(h, 4417, "30");
    if (auto* edit = dynamic_cast<RNumEdit*>(d.ChildWithId(4417))) edit->CommitText(false);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(4417, 400), (LPARAM)::GetDlgItem(h, 4417));
    ::CheckDlgButton(h, 4414, BST_CHECKED);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(4414, BN_CLICKED), (LPARAM)::GetDlgItem(h, 4414));
    // CheckDlgButton sets the mark without notifying the dialog, so the click is sent by hand
    // above; this button is bit 0 of the flips.
    EXPECT_EQ(1, k->flips);
    char text[32] = "";
    ::GetDlgItemTextA(h, kKaleidoSizeTextId, text, sizeof text);
    sizeText = text;
    std::copy(trimming->Points(), trimming->Points() + 5, moved);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ(30, k->transparency);
  EXPECT_EQ(2, k->kind);
  // OK hands the control's scaled points back to the worker; regionPoints, used below, holds the
  // region in the picture's own pixels.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(moved[i].x, k->trimmingPoints[i].x);
  // The size text is the full-size tile of the region in the picture's pixels.
  {
    KSPoint points[5];
    // Normalize writes into its array, so it gets a copy and the worker's points stay as the
    // dialog left them.
    std::copy(k->regionPoints, k->regionPoints + 5, points);
    std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(2, k.get(), &p.record, points));
    region->Normalize();
    int32_t w = 0, hgt = 0;
    region->GetTileSize(&w, &hgt, k->overlap);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%dx%d", w, hgt);
    EXPECT_EQ(expected, sizeText);
    EXPECT_GT(w, 150) << "about 2 x 101 at full size";
  }
  // The same size brings the settings back; another size starts afresh.
  std::unique_ptr<Kaleido> again(MakeKaleido(p));
  secondtest::RunWithSteps(again.get(), [&](RDialog& d) {
    EXPECT_EQ(1, again->restored);
    char text[16] = "";
    ::GetDlgItemTextA(d.GetHandle(), 4417, text, sizeof text);
    EXPECT_STREQ("30", text);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4414));
    auto* trimming = dynamic_cast<KSTrimmingCtrl*>(d.ChildWithId(kKaleidoTrimmingId));
    EXPECT_EQ(moved[0].x, trimming->Points()[0].x);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  // Only the width differs, which is enough to drop the kept settings and return to kind 0 without
  // transparency.
  Picture other(200, 240, 24);
  std::unique_ptr<Kaleido> fresh(MakeKaleido(other));
  secondtest::RunWithSteps(fresh.get(), [&](RDialog& d) {
    EXPECT_EQ(0, fresh->restored);
    EXPECT_EQ(0, fresh->transparency);
    EXPECT_EQ(0, fresh->kind);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
}

}  // namespace
