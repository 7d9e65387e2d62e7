#include "rtx/raster/UndoTiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"

namespace {

// A picture of its own planes made current, with the undo buffers for it.
struct Fixture {
  vdatadef picture{};
  std::vector<unsigned char> pixels, mask, alpha;
  Fixture(int32_t width, int32_t height, uint32_t bits, bool withAlpha = false, bool withMask = false) {
    picture.bits = bits;
    picture.width = width;
    picture.height = height;
    picture.rowBytes = (uint32_t)(((width * (int32_t)bits + 31) / 32) * 4);
    picture.pixelBytes = picture.rowBytes * (uint32_t)height;
    pixels.resize(picture.pixelBytes);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 7 + 3);
    picture.pixels = pixels.data();
    if (withAlpha) {
      picture.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(picture.alphaRowBytes * (size_t)height, 255);
      picture.alpha = alpha.data();
    }
    if (withMask) {
      picture.flags |= kPictHasMask | kPictMask8;
      picture.maskRowBytes = (uint32_t)((width + 3) & ~3);
      picture.maskBytes = picture.maskRowBytes * (uint32_t)height;
      mask.assign(picture.maskBytes, 0);
      picture.mask = mask.data();
    }
    picture.layerId = 1;
    SetCurrentPicture(&picture);
    ClearUndoChain();
    EnsureUndoBuffers(width, height, (int32_t)bits);
    BeginUndoStep(-1);
  }
  ~Fixture() {
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
  }
  unsigned char* At(int x, int y) { return pixels.data() + y * picture.rowBytes + x * (picture.bits / 8); }
  // One step that sets the bytes of pixel (x, y) to value.
  void Dot(int x, int y, unsigned char value, int32_t type = 0) {
    BeginUndoStep(100);
    const EdRect r = {x, x, y, y};
    SaveAreaForUndo(type, &r);
    std::memset(At(x, y), value, picture.bits / 8);
    if (type == 1 && picture.alpha) picture.alpha[y * picture.alphaRowBytes + x] = value;
    PushPixelUndoStep();
  }
};

int32_t Blocks() {
  int32_t n = 0;
  for (const BackUpChainBlock* b = UndoBackUpChain().newest; b; b = b->older) ++n;
  return n;
}

std::vector<EdRect> gRepaints;
void RecordRepaint(const EdRect* area) {
  gRepaints.push_back(area ? *area : EdRect{-9, -9, -9, -9});
}

class UndoTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    UndoCount.Set(4);
    SetUndoRepaintHook(RecordRepaint);
    gRepaints.clear();
  }
  void TearDown() override {
    SetUndoRepaintHook(nullptr);
    SetUndoAllocator(nullptr);
  }
};

TEST_F(UndoTiles, DotSavesOneTileOnceAndUndoRedoExchange) {
  Fixture f(300, 100, 24);
  const std::vector<unsigned char> before = f.pixels;
  BeginUndoStep(7);
  EXPECT_EQ(PendingOperationId(), 7);
  const EdRect dot = {130, 130, 40, 40};
  SaveAreaForUndo(0, &dot);
  std::memset(f.At(130, 40), 9, 3);
  // tile column 1 of tile row 1 of a 3 x 4 grid: tile 4
  const UndoTileMap& map = PendingUndoMap();
  EXPECT_EQ(map.columns, 3);
  EXPECT_EQ(map.rows, 4);
  EXPECT_EQ(map.dirty[0], 0x08);
  EXPECT_EQ(map.dirty[1], 0);
  EXPECT_EQ(map.pendingKind, kUndoPixels);
  // the save buffer holds the tile's bytes before the change at the plane's offsets
  const unsigned char* save = LiveSaveBuffer();
  const uint32_t stride = f.picture.rowBytes;
  EXPECT_EQ(0, std::memcmp(save + 32 * stride + 384, before.data() + 32 * stride + 384, 384));
  EXPECT_EQ(0, std::memcmp(save + 63 * stride + 384, before.data() + 63 * stride + 384, 384));
  EXPECT_EQ(save[32 * stride + 383], 0);  // tile 3 was not copied
  EXPECT_EQ(save[32 * stride + 768], 0);  // nor tile 5
  EXPECT_EQ(save[31 * stride + 384], 0);  // nor tile 1
  // a second dot in the same tile copies nothing more
  std::memset(f.At(140, 45), 1, 3);
  const EdRect dot2 = {140, 140, 45, 45};
  SaveAreaForUndo(0, &dot2);
  EXPECT_EQ(save[45 * stride + 140 * 3], before[45 * stride + 140 * 3]);
  EdRect bounds;
  ASSERT_TRUE(GetChangedBounds(&bounds));
  EXPECT_EQ(bounds.left, 130);
  EXPECT_EQ(bounds.right, 140);
  EXPECT_EQ(bounds.top, 40);
  EXPECT_EQ(bounds.bottom, 45);
  PushPixelUndoStep();
  EXPECT_EQ(UndoBackUpChain().newest->tileData, kStillInSaveBuffer);
  EXPECT_EQ(GetUndoRedoState(), 1);
  const std::vector<unsigned char> after = f.pixels;

  Undo();
  EXPECT_EQ(f.pixels, before);
  EXPECT_EQ(UndoBackUpChain().newest->tileCount, 1);
  EXPECT_EQ(UndoBackUpChain().newest->tileIndex[0], 4);
  EXPECT_EQ(GetUndoRedoState(), 2);
  EXPECT_TRUE(f.picture.flags & kPictRefreshViews);
  Redo();
  EXPECT_EQ(f.pixels, after);
  EXPECT_EQ(GetUndoRedoState(), 1);
  Undo();
  EXPECT_EQ(f.pixels, before);
  Undo();  // nothing left: nothing changes
  EXPECT_EQ(f.pixels, before);
  EXPECT_FALSE(gRepaints.empty());
}

// A step whose tiles still lie in the save buffer keeps them when the picture is turned (a
// turn makes the buffers ready for its new size before it pushes its own step, which packs
// the step before it): undo then puts back the pixels the step changed. Turns that change
// the number of tiles, and one that keeps it (50 x 33 and 33 x 50 are both one column of two
// rows) while the rows of the waiting tiles still have the width before the turn.
TEST_F(UndoTiles, AStepInTheSaveBufferSurvivesATurnOfThePicture) {
  const struct {
    int32_t width, height;
    EdRect dots;  // two dots, at (left, top) and (right, bottom)
  } cases[] = {{300, 100, {130, 290, 40, 90}}, {50, 33, {20, 40, 10, 32}}};
  for (const auto& c : cases) {
    Fixture f(c.width, c.height, 24);
    const std::vector<unsigned char> before = f.pixels;
    f.Dot(c.dots.left, c.dots.top, 9);
    f.Dot(c.dots.right, c.dots.bottom, 5);
    ASSERT_EQ(UndoBackUpChain().newest->tileData, kStillInSaveBuffer) << c.width;
    const std::vector<unsigned char> drawn = f.pixels;
    const vdatadef upright = f.picture;
    ASSERT_TRUE(EnsureUndoBuffers(c.height, c.width, 24));  // the turned size, before the turn
    // The turn: the picture takes its turned planes, then its own step closes the one before.
    const uint32_t turnedRow = (uint32_t)(((c.height * 24 + 31) / 32) * 4);
    std::vector<unsigned char> turned(turnedRow * (size_t)c.width, 0x5A);
    f.picture.width = c.height, f.picture.height = c.width;
    f.picture.rowBytes = turnedRow, f.picture.pixelBytes = turnedRow * (uint32_t)c.width;
    f.picture.pixels = turned.data();
    BeginUndoStep(0);
    // The turn taken back.
    f.picture = upright;
    ASSERT_TRUE(EnsureUndoBuffers(c.width, c.height, 24));
    EXPECT_EQ(f.pixels, drawn) << c.width;
    Undo();
    Undo();
    EXPECT_EQ(f.pixels, before) << c.width << " x " << c.height;
  }
}

TEST_F(UndoTiles, TileGeometryTable) {
  const struct {
    int32_t width, height, bits, kind;
    bool mask8;
    TileGeometry expect;  // columns, rows, tileRowBytes, lastColumnBytes, lastRowLines, bandBytes, stride
  } cases[] = {
      {100, 20, 24, 0, false, {1, 1, 0, 300, 20, 300 * 32, 300}},
      {300, 100, 24, 0, false, {3, 4, 384, 900 - 768, 4, 900 * 32, 900}},
      {300, 64, 8, 0, false, {3, 2, 128, 300 - 256, 32, 300 * 32, 300}},
      {300, 33, 1, 0, false, {3, 2, 16, 40 - 32, 1, 40 * 32, 40}},
      {300, 33, 24, 1, true, {3, 2, 128, 300 - 256, 1, 300 * 32, 300}},
      {300, 33, 24, 1, false, {3, 2, 16, 40 - 32, 1, 40 * 32, 40}},
  };
  for (const auto& c : cases) {
    Fixture f(c.width, c.height, (uint32_t)c.bits, false, true);
    if (!c.mask8) f.picture.flags &= ~kPictMask8;
    const TileGeometry g = ComputeTileGeometry(c.kind);
    EXPECT_EQ(g.columns, c.expect.columns) << c.width << "x" << c.height;
    EXPECT_EQ(g.rows, c.expect.rows);
    EXPECT_EQ(g.tileRowBytes, c.expect.tileRowBytes) << c.width << "x" << c.height << " " << c.bits;
    EXPECT_EQ(g.lastColumnBytes, c.expect.lastColumnBytes);
    EXPECT_EQ(g.lastRowLines, c.expect.lastRowLines);
    EXPECT_EQ(g.bandBytes, c.expect.bandBytes);
    EXPECT_EQ(g.stride, c.expect.stride);
    EXPECT_EQ(g.alphaPlane, nullptr);
  }
}

TEST_F(UndoTiles, LimitRedoPruningAndClamping) {
  Fixture f(40, 40, 8);
  for (int i = 0; i < 5; ++i) {
    f.Dot(i, 0, 200);
    EXPECT_LE(Blocks(), 4);
  }
  EXPECT_EQ(Blocks(), 4);
  for (int i = 0; i < 4; ++i) Undo();
  EXPECT_EQ(*f.At(0, 0), 200);  // the first step was dropped
  EXPECT_EQ(*f.At(1, 0), 1 * 7 + 3);  // the second was undone
  EXPECT_EQ(UndoBackUpChain().position, kBeforeOldest);
  EXPECT_EQ(GetUndoRedoState(), 2);
  // draw after undoing everything: the chain starts over with the new step alone
  f.Dot(10, 10, 1);
  EXPECT_EQ(Blocks(), 1);
  EXPECT_EQ(GetUndoRedoState(), 1);

  // undo one of three, then draw: the undone block goes, the new step follows the two
  f.Dot(11, 10, 1);
  f.Dot(12, 10, 1);
  Undo();
  EXPECT_EQ(GetUndoRedoState(), 3);
  f.Dot(13, 10, 1);
  EXPECT_EQ(Blocks(), 3);
  EXPECT_EQ(*f.At(12, 10), (unsigned char)((10 * 40 + 12) * 7 + 3));

  const struct { uint16_t setting; int32_t limit; } limits[] = {{0, 2}, {1, 2}, {2, 2}, {4, 4}, {99, 99}, {500, 99}};
  for (const auto& l : limits) {
    UndoCount.Set(l.setting);
    EXPECT_EQ(UndoLimit(), l.limit) << l.setting;
  }
  // a setting of 1 still keeps two steps apart
  UndoCount.Set(1);
  ClearUndoChain();
  for (int i = 0; i < 4; ++i) f.Dot(20 + i, 20, 5);
  EXPECT_EQ(Blocks(), 2);
}

// A layer's transparency is kept beside its pixels at each depth that has layers: full
// colour, grey and a palette of 256 colours (a fill makes a transparent area opaque there
// as well).
TEST_F(UndoTiles, AlphaBesidePixelsOnLayers) {
  const struct {
    const char* name;
    uint32_t bits;
    bool grey;
  } cases[] = {{"full colour", 24, false}, {"grey", 8, true}, {"256 colours", 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(200, 40, c.bits, true);
    if (c.grey) f.picture.flags |= kPictGrey;
    f.Dot(150, 35, 17, 1);
    EXPECT_TRUE(UndoBackUpChain().newest->flags & kUndoAlphaBeside);
    EXPECT_EQ(f.alpha[35 * f.picture.alphaRowBytes + 150], 17);
    Undo();
    EXPECT_EQ(f.alpha[35 * f.picture.alphaRowBytes + 150], 255);
    EXPECT_EQ(*f.At(150, 35), (unsigned char)((35 * f.picture.rowBytes + 150 * (c.bits / 8)) * 7 + 3));
    Redo();
    EXPECT_EQ(f.alpha[35 * f.picture.alphaRowBytes + 150], 17);
    // with the transparent area protected only the pixels are kept
    f.picture.flags |= kPictProtectTransparent;
    f.Dot(10, 1, 40, 1);
    EXPECT_FALSE(UndoBackUpChain().newest->flags & kUndoAlphaBeside);
  }
}

TEST_F(UndoTiles, StepsOnAnotherDocumentClearTheChain) {
  Fixture f(40, 40, 24);
  f.Dot(1, 1, 5);
  f.Dot(2, 1, 5);
  vdatadef other = f.picture;
  std::vector<unsigned char> otherPixels(f.pixels);
  other.pixels = otherPixels.data();
  SetCurrentPicture(&other);
  BeginUndoStep(100);
  EXPECT_EQ(Blocks(), 0);
  EXPECT_EQ(GetUndoRedoState(), 0);
  SetCurrentPicture(&f.picture);
}

TEST_F(UndoTiles, EmptyStepsRevertAndWholePlanes) {
  Fixture f(64, 64, 24, false, true);
  const std::vector<unsigned char> before = f.pixels;
  BeginUndoStep(100);
  PushPixelUndoStep();
  EXPECT_EQ(Blocks(), 0);  // nothing saved: no block

  // a pending mask change is not reverted; a pixel change is
  BeginUndoStep(100);
  const EdRect r = {0, 63, 0, 3};
  SaveAreaForUndo(2, &r);
  f.mask[0] = 77;
  RevertPendingChange();
  EXPECT_EQ(f.mask[0], 77);
  BeginUndoStep(100);
  SaveAreaForUndo(0, &r);
  std::memset(f.pixels.data(), 0, f.picture.rowBytes * 4);
  RevertPendingChange();
  EXPECT_EQ(f.pixels, before);
  EdRect b;
  EXPECT_FALSE(GetChangedBounds(&b));

  // a whole mask plane step, undone and redone
  BeginUndoStep(100);
  SaveAreaForUndo(2, nullptr);
  EXPECT_EQ(PendingUndoMap().pendingKind, kUndoMask | kUndoWholePlane);
  std::vector<unsigned char> drawn(f.mask.size(), 255);
  f.mask = drawn;
  f.picture.mask = f.mask.data();
  PushPixelUndoStep();
  EXPECT_TRUE(UndoChainHasMaskStep());
  Undo();
  EXPECT_EQ(f.mask[5], 0);  // the plane before the step
  EXPECT_EQ(f.mask[0], 77);
  EXPECT_TRUE(f.picture.flags & kPictMaskShown);
  Redo();
  EXPECT_EQ(f.mask, drawn);
}

// Whole-plane steps hand their planes back and forth with the save buffer; a run of them
// past the limit, with undo and redo between, must never show one step's plane for another.
TEST_F(UndoTiles, RunsOfWholePlaneStepsKeepEveryState) {
  UndoCount.Set(2);
  Fixture f(40, 30, 24, false, true);
  std::vector<std::vector<unsigned char>> states{f.pixels};
  auto step = [&](unsigned char value) {
    BeginUndoStep(100);
    SaveAreaForUndo(0, nullptr);
    std::memset(f.pixels.data(), value, f.pixels.size());
    PushPixelUndoStep();
    states.push_back(f.pixels);
  };
  for (unsigned char v : {11, 22, 33, 44, 55}) step(v);
  Undo();
  EXPECT_EQ(f.pixels, states[4]);
  Undo();
  EXPECT_EQ(f.pixels, states[3]);
  Undo();  // past the limit: nothing older is kept
  EXPECT_EQ(f.pixels, states[3]);
  Redo();
  EXPECT_EQ(f.pixels, states[4]);
  step(66);  // drops the redo step, whose plane comes back as the save buffer
  states.erase(states.begin() + 5);
  Undo();
  EXPECT_EQ(f.pixels, states[4]);
  Redo();
  EXPECT_EQ(f.pixels, states[5]);

  // a smaller whole plane (the mask) between pixel planes
  BeginUndoStep(100);
  SaveAreaForUndo(2, nullptr);
  std::memset(f.mask.data(), 200, f.mask.size());
  PushPixelUndoStep();
  step(77);
  step(88);
  Undo();
  Undo();
  EXPECT_EQ(f.pixels, states[states.size() - 3]);
  EXPECT_EQ(f.mask[0], 200);
  Redo();
  Redo();
  EXPECT_EQ(f.pixels, states.back());
}

TEST_F(UndoTiles, PaletteAndBackgroundRideOnAPixelStep) {
  Fixture f(16, 16, 8);
  f.picture.palette[3] = PalletDef{3, 1, 2, 3};
  f.picture.background = 3;
  BeginUndoStep(100);
  const EdRect r = {0, 10, 0, 10};
  SaveAreaForUndo(0, &r);
  PushPixelUndoStep();
  SavePaletteInUndoBlock();
  FinishUndoBlock(false);
  f.picture.palette[3] = PalletDef{3, 9, 9, 9};
  f.picture.background = 5;
  Undo();
  EXPECT_EQ(f.picture.palette[3].red, 1);
  EXPECT_EQ(f.picture.background, 3u);
  Redo();
  EXPECT_EQ(f.picture.palette[3].red, 9);
  EXPECT_EQ(f.picture.background, 5u);
}

int gAllocations = 0;
int gFailAt = -1;

TEST_F(UndoTiles, AStepThatCannotBePackedIsDropped) {
  Fixture f(300, 64, 24);
  const std::vector<unsigned char> original = f.pixels;
  f.Dot(5, 5, 1);  // step A, still in the save buffer
  gAllocations = 0;
  gFailAt = 0;
  SetUndoAllocator([](uint32_t bytes) -> void* { return gAllocations++ == gFailAt ? nullptr : AllocZeroed(bytes); });
  BeginUndoStep(100);  // packing A fails
  SetUndoAllocator(nullptr);
  EXPECT_EQ(Blocks(), 0);
  EXPECT_EQ(UndoBackUpChain().position, nullptr);
  const EdRect r = {200, 299, 0, 63};  // step B reuses the save buffer
  SaveAreaForUndo(0, &r);
  std::memset(f.pixels.data() + 250 * 3, 0xEE, 3);
  PushPixelUndoStep();
  std::vector<unsigned char> afterA = original;
  std::memset(afterA.data() + 5 * f.picture.rowBytes + 15, 1, 3);
  Undo();
  EXPECT_EQ(f.pixels, afterA);  // B undone
  Undo();                       // A is gone: nothing from the reused buffer comes back
  EXPECT_EQ(f.pixels, afterA);
}

TEST_F(UndoTiles, ImageBeforeLastStepAndLimits) {
  Fixture f(200, 40, 24);
  const std::vector<unsigned char> before = f.pixels;
  f.Dot(150, 30, 0);
  ASSERT_TRUE(CanRestoreLastStepAsImage());
  for (int packed = 0; packed < 2; ++packed) {
    if (packed) BeginUndoStep(100);
    Colorpctldef copy{}, live{};
    ASSERT_EQ(GetImageBeforeLastStep(&copy, &live), 2);
    EXPECT_EQ(live.pixels, f.pixels.data());
    EXPECT_EQ(0, std::memcmp(copy.pixels, before.data(), before.size()));
    FreeBlock(copy.pixels);
  }
  f.picture.flags |= kPictMaskEdit;
  EXPECT_FALSE(CanRestoreLastStepAsImage());
  EXPECT_FALSE(EnsureUndoBuffers(10000, 10, 24));
  EXPECT_FALSE(EnsureUndoBuffers(10, 10000, 8));
}

TEST_F(UndoTiles, QuadAreas) {
  Fixture f(300, 100, 24);
  BeginUndoStep(100);
  const int16_t outside[] = {-50, -50, -10, -50, -10, -10, -50, -10};
  SaveQuadAreaForUndo(outside);
  EdRect b;
  EXPECT_FALSE(GetChangedBounds(&b));
  const int16_t across[] = {-20, 10, 140, 5, 150, 40, -5, 45};
  SaveQuadAreaForUndo(across);
  ASSERT_TRUE(GetChangedBounds(&b));
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 150);
  EXPECT_EQ(b.top, 5);
  EXPECT_EQ(b.bottom, 45);
  EXPECT_EQ(PendingUndoMap().dirty[0], 0xD8);  // columns 0-1 of rows 0 and 1: tiles 0, 1, 3, 4
}

TEST_F(UndoTiles, StrokeCoverage) {
  Fixture f(200, 40, 24, true);
  ASSERT_TRUE(AllocStrokeCoverage());
  ASSERT_NE(StrokeCoverage(1), nullptr);
  std::memset(StrokeCoverage(0), 9, 200 * 40);
  BeginUndoStep(100);
  const EdRect r = {130, 130, 0, 0};
  SaveAreaForUndo(0, &r);
  ClearStrokeCoverageInDirtyTiles();
  EXPECT_EQ(StrokeCoverage(0)[0 * 200 + 127], 9);  // tile 0 was not touched
  EXPECT_EQ(StrokeCoverage(0)[0 * 200 + 128], 0);
  EXPECT_EQ(StrokeCoverage(0)[31 * 200 + 199], 0);
  EXPECT_EQ(StrokeCoverage(0)[32 * 200 + 199], 9);
  FreeStrokeCoverage();
  Fixture p(10, 10, 8);  // a palette picture has none
  EXPECT_FALSE(AllocStrokeCoverage());
}

}  // namespace
