/*
 * Keeps the undo and redo chain of one picture. BeginUndoStep closes the step before,
 * SaveAreaForUndo copies tiles or a whole plane into a shared save buffer before they are painted,
 * and PushPixelUndoStep links a block whose data still lie in that buffer. The next step, or Undo,
 * packs them into memory of the block's own. Undo and Redo swap the block's data with the picture,
 * so one block serves both directions. The buffers, the tile map and the chain are shared by all
 * these calls and describe the current picture.
 */
#include "rtx/raster/UndoTiles.h"

#include <climits>
#include <cstring>
#include <new>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/raster/LayerPlanes.h"

namespace {

// The two marks serve by their address alone: one stands for data still in the save buffer, the
// other for a position before the oldest block. Compare a pointer with them before freeing or
// following it.
unsigned char gStillInSaveBufferMark;
BackUpChainBlock gBeforeOldestMark;

// The reversed bounds mean that nothing is saved yet; BoundsEmpty tests for left > right or top >
// bottom.
UndoTileMap gMap = {{INT_MAX, INT_MIN, INT_MAX, INT_MIN}, 0, 0, 0, 0, nullptr};
// The save buffer has the same layout as the plane being saved, so a tile lies at the same offset
// in both. It is reused from step to step and grows when a larger plane needs it.
unsigned char* gSave = nullptr;
uint32_t gSaveCapacity = 0;
unsigned char* gAlphaSave = nullptr;
uint32_t gAlphaCapacity = 0;
int32_t gPendingOperation = 0;
// The chain runs from newest to older blocks. The position is the block that Undo takes back next,
// and redoStart is the block that Redo applies when everything has been undone.
BackUpChain gChain = {nullptr, nullptr, nullptr, 0};
// The second plane exists only beside an alpha plane; CoverageFits checks that the two still
// agree.
unsigned char* gCoverage[2] = {nullptr, nullptr};
// The size of the plane the coverage was made for.
int32_t gCoverageWidth = 0, gCoverageHeight = 0;
// The pending change was saved on a layer's own planes.
bool gPendingOnLayer = false;
UndoRepaintHook gRepaint = nullptr;
UndoLayerQuery gLayerQuery = nullptr;
UndoLayerSelector gLayerSelector = nullptr;
UndoLayerExchanger gLayerExchanger = nullptr;
UndoLayerStateFreer gLayerStateFreer = nullptr;
UndoLayerStateSizer gLayerStateSizer = nullptr;
UndoAllocator gAlloc = AllocZeroed;
// The plane of a deleted whole-plane step, kept to become the next save buffer, so that a
// run of document-wide steps moves no plane twice and maps no fresh memory.
unsigned char* gSpare = nullptr;
uint32_t gSpareCapacity = 0;

constexpr uint32_t kLayerStepKinds = kUndoLayerEntries | kUndoLayerAdded | kUndoLayerDeleted |
                                     kUndoLayerRenamed | kUndoLayersMoved | kUndoLayerOrder;


bool HasAlphaLayer(const vdatadef* p) { return p->alpha != nullptr; }
bool MaskEditing(const vdatadef* p) { return (p->flags & kPictMaskEdit) != 0; }
bool AlphaEditing(const vdatadef* p) { return (p->flags & kPictAlphaEdit) && p->alpha; }

uint32_t BitmapBytes() { return (uint32_t)((gMap.columns * gMap.rows + 7) / 8); }
// Bits are numbered from the high end of each byte: tile 10 is mask 0x20 in byte 1.
bool IsDirty(int32_t n) { return (gMap.dirty[n >> 3] & (0x80 >> (n & 7))) != 0; }
void SetDirty(int32_t n) { gMap.dirty[n >> 3] |= (unsigned char)(0x80 >> (n & 7)); }

bool CoverageFits() {
  const vdatadef* p = gCurrentPicture;
  // Coverage made for another size, or for a picture that has since gained or lost its alpha
  // plane, is treated as absent.
  return gCoverage[0] && p && p->width == gCoverageWidth && p->height == gCoverageHeight &&
         (gCoverage[1] != nullptr) == (p->alpha != nullptr);
}

bool InLayerScope() {
  const LayerPlaneScope* s = ActiveLayerPlaneScope();
  return s && s->Active();
}

bool BoundsEmpty() { return gMap.bounds.left > gMap.bounds.right || gMap.bounds.top > gMap.bounds.bottom; }

int32_t CountBlocks() {
  int32_t n = 0;
  for (BackUpChainBlock* b = gChain.newest; b; b = b->older) ++n;
  return n;
}

BackUpChainBlock* OldestBlock() {
  BackUpChainBlock* b = gChain.newest;
  while (b && b->older) b = b->older;
  return b;
}

// The block at the position, or the oldest one while the position lies before it.
BackUpChainBlock* PositionBlock() {
  if (gChain.position == kBeforeOldest) return gChain.redoStart;
  return gChain.position;
}

void FreeSpare() {
  FreeBlock(gSpare);
  gSpare = nullptr;
  gSpareCapacity = 0;
}

void DeleteBlock(BackUpChainBlock* b) {
  FreeBlock(b->palette);
  // A packed whole plane larger than the present spare is kept instead of freed. Its planeSize is
  // recorded as the capacity; the buffer may be larger, so this errs on the low side.
  if ((b->flags & kUndoWholePlane) && b->tileData != kStillInSaveBuffer && b->tileIndex &&
      (uint32_t)b->planeSize > gSpareCapacity) {
    FreeSpare();
    gSpare = reinterpret_cast<unsigned char*>(b->tileIndex);
    gSpareCapacity = (uint32_t)b->planeSize;
  } else {
    // This one release covers the pixel data too: tileData points into the same allocation as
    // tileIndex, or is the save buffer mark, and must not be freed by itself.
    FreeBlock(b->tileIndex);
  }
  if (b->alphaData != kStillInSaveBuffer) FreeBlock(b->alphaData);
  if (b->layerState && gLayerStateFreer) gLayerStateFreer(b->layerState);
  delete b;
}

// Byte run of tile (column, row) of a plane: offset, bytes a line, lines.
struct TileRun {
  uint32_t offset;
  int32_t lineBytes;
  int32_t lines;
};
TileRun RunOf(int32_t tile, int32_t tileRowBytes, int32_t lastColumnBytes, int32_t bandBytes,
              int32_t lastRowLines) {
  // Tiles are numbered row by row: with 3 columns, tile 4 is row 1, column 1, and starts one band
  // plus one tile width into the plane. The last column and the last row take what is left over.
  const int32_t row = tile / gMap.columns, column = tile % gMap.columns;
  return TileRun{(uint32_t)(row * bandBytes + column * tileRowBytes),
                 column == gMap.columns - 1 ? lastColumnBytes : tileRowBytes,
                 row == gMap.rows - 1 ? lastRowLines : kUndoTileHeight};
}
TileRun PlaneRun(const TileGeometry& g, int32_t tile) {
  return RunOf(tile, g.tileRowBytes, g.lastColumnBytes, g.bandBytes, g.lastRowLines);
}
TileRun AlphaRun(const TileGeometry& g, int32_t tile) {
  return RunOf(tile, g.alphaTileRowBytes, g.alphaLastColumnBytes, g.alphaBandBytes, g.lastRowLines);
}

void CopyRun(const TileRun& r, int32_t stride, const unsigned char* from, unsigned char* to) {
  // Offset and stride are applied to both sides, so both buffers must have the layout of the same
  // plane.
  for (int32_t i = 0; i < r.lines; ++i)
    std::memcpy(to + r.offset + (uint32_t)(i * stride), from + r.offset + (uint32_t)(i * stride),
                (size_t)r.lineBytes);
}
void SwapRun(const TileRun& r, int32_t stride, unsigned char* a, unsigned char* b) {
  for (int32_t i = 0; i < r.lines; ++i)
    SwapMemory(a + r.offset + (uint32_t)(i * stride), b + r.offset + (uint32_t)(i * stride),
               (uint32_t)r.lineBytes);
}

// The mask wins over the alpha plane, the same order as in PlaneOfKind, so both choose the same
// plane for a step.
int32_t PlaneKindOf(uint32_t kind) { return (kind & kUndoMask) ? 1 : ((kind & kUndoAlpha) ? 2 : 0); }

void Repaint(const EdRect* area) {
  if (gRepaint) gRepaint(area);
}

UndoPixelsChangedHook gPixelsChanged = nullptr;

void PixelsChanged(uint32_t kind) {
  if (gPixelsChanged && gCurrentPicture && !(kind & kUndoMask)) gPixelsChanged(gCurrentPicture);
}

// Deletes the blocks newer than the position (all of them while it lies before the oldest):
// true when there were any. Otherwise drops the oldest block when the chain is full.
bool MakeRoomForUndoBlock() {
  // Newer blocks exist only after an Undo. They describe a future that the new step replaces, so
  // they go, and the caller learns from the true answer that the chain was cut.
  if (gChain.position == kBeforeOldest || (gChain.position && gChain.position->newer)) {
    BackUpChainBlock* keep = gChain.position == kBeforeOldest ? nullptr : gChain.position;
    while (gChain.newest != keep) {
      BackUpChainBlock* b = gChain.newest;
      gChain.newest = b->older;
      DeleteBlock(b);
    }
    if (keep) keep->newer = nullptr;
    gChain.position = keep;
    gChain.redoStart = nullptr;
    return true;
  }
  // Dropping one block at the limit leaves room for the one to come: with a limit of 2 and two
  // blocks, the oldest goes and the new one makes two again.
  if (CountBlocks() >= UndoLimit()) {
    BackUpChainBlock* oldest = OldestBlock();
    if (oldest) {
      // The neighbour, the position and redoStart are all moved off the block before it is
      // deleted, or they would point into freed memory.
      if (oldest->newer) oldest->newer->older = nullptr;
      if (gChain.newest == oldest) gChain.newest = nullptr;
      if (gChain.position == oldest) gChain.position = gChain.newest;
      if (gChain.redoStart == oldest) gChain.redoStart = nullptr;
      DeleteBlock(oldest);
    }
  }
  return false;
}

uint32_t gStepsMade = 0;

BackUpChainBlock* NewUndoBlock() {
  auto* b = new (std::nothrow) BackUpChainBlock{};
  if (!b) return nullptr;  // nothing linked: the chain stays as it was
  ++gStepsMade;
  // Whatever the operation, its picture changed: the next automatic backup takes it.
  if (gCurrentPicture) gCurrentPicture->flags |= kPictChangedSinceBackup;
  // The flags start at 0, which Undo and Redo read as a block without data and step over.
  b->operation = gPendingOperation;
  b->document = gCurrentPicture;
  b->bounds = EdRect{-1, -1, -1, -1};
  // The block is linked to the newest one, not to the position, so MakeRoomForUndoBlock has to run
  // first where newer blocks may be left over from an Undo.
  b->older = gChain.newest;
  if (gChain.newest) gChain.newest->newer = b;
  gChain.newest = b;
  gChain.position = b;
  return b;
}

// Unlinks the newest block (its data could not be kept).
void DropNewestBlock() {
  BackUpChainBlock* b = gChain.newest;
  if (!b) return;
  gChain.newest = b->older;
  if (gChain.newest) gChain.newest->newer = nullptr;
  // Step the position back to the block before, since the dropped one is freed below.
  if (gChain.position == b) gChain.position = gChain.newest;
  if (gChain.redoStart == b) gChain.redoStart = nullptr;
  DeleteBlock(b);
}

// Moves the pending tiles (or whole plane) out of the save buffers into block b.
bool PackPendingTiles(BackUpChainBlock* b) {
  if (b->flags & kUndoWholePlane) {
    // The step keeps the save buffer itself; a spare plane or a new block takes its place.
    unsigned char* next = nullptr;
    // The spare is taken only when it is as large as the recorded capacity, because gSaveCapacity
    // is not changed by the exchange.
    if (gSpare && gSpareCapacity >= gSaveCapacity) {
      next = gSpare;
      gSpare = nullptr;
      gSpareCapacity = 0;
    } else {
      next = static_cast<unsigned char*>(gAlloc(gSaveCapacity));
      // Nothing has been moved yet, so on failure the save buffer still holds the step and the
      // caller decides what becomes of it.
      if (!next) return false;
    }
    // Both pointers name the same plane: tileIndex is the one that DeleteBlock frees, tileData the
    // one that is read.
    b->tileIndex = reinterpret_cast<uint16_t*>(gSave);
    b->tileData = gSave;
    gSave = next;
    return true;
  }
  // The geometry comes from the current picture and the tile map, so packing must happen before
  // either of them changes its layout.
  const TileGeometry g = ComputeTileGeometry(PlaneKindOf(b->flags));
  const bool alpha = (b->flags & kUndoAlphaBeside) && gAlphaSave && g.alphaPlane;
  const int32_t tiles = gMap.columns * gMap.rows;
  // The first pass only adds up sizes, so that index and pixels fit in one allocation.
  uint32_t count = 0, bytes = 0, alphaBytes = 0;
  for (int32_t n = 0; n < tiles; ++n) {
    if (!IsDirty(n)) continue;
    ++count;
    const TileRun r = PlaneRun(g, n);
    bytes += (uint32_t)(r.lineBytes * r.lines);
    if (alpha) {
      const TileRun a = AlphaRun(g, n);
      alphaBytes += (uint32_t)(a.lineBytes * a.lines);
    }
  }
  auto* block = static_cast<unsigned char*>(gAlloc(count * 2 + bytes));
  if (!block) return false;
  unsigned char* alphaBlock = alpha ? static_cast<unsigned char*>(gAlloc(alphaBytes)) : nullptr;
  auto* index = reinterpret_cast<uint16_t*>(block);
  // The pixels follow the 16-bit tile numbers: with 3 tiles they begin 6 bytes into the block.
  unsigned char* out = block + count * 2;
  unsigned char* alphaOut = alphaBlock;
  uint32_t i = 0;
  for (int32_t n = 0; n < tiles; ++n) {
    if (!IsDirty(n)) continue;
    // The number is stored in 16 bits, so tile numbers have to stay below 65536. Tiles are written
    // in rising order and without gaps, and readers must walk them in the same order.
    index[i++] = (uint16_t)n;
    const TileRun r = PlaneRun(g, n);
    for (int32_t l = 0; l < r.lines; ++l, out += r.lineBytes)
      std::memcpy(out, gSave + r.offset + (uint32_t)(l * g.stride), (size_t)r.lineBytes);
    if (alphaOut) {
      const TileRun a = AlphaRun(g, n);
      for (int32_t l = 0; l < a.lines; ++l, alphaOut += a.lineBytes)
        std::memcpy(alphaOut, gAlphaSave + a.offset + (uint32_t)(l * g.alphaStride), (size_t)a.lineBytes);
    }
  }
  b->tileIndex = index;
  b->tileCount = (int32_t)count;
  b->tileData = block + count * 2;
  // Until now planeSize held the size of the full plane; from here on it is the count of packed
  // pixel bytes, which UndoBlockBytes relies on.
  b->planeSize = (int32_t)bytes;
  b->alphaData = alphaBlock;  // null when there was no room: the step keeps no alpha
  b->alphaSize = alphaBlock ? (int32_t)alphaBytes : 0;
  if (!alphaBlock) b->flags &= ~kUndoAlphaBeside;
  return true;
}

void StorePendingChange(bool closing) {
  // Nothing to pack while all steps are undone, or when the block at the position carries no data.
  if (!gChain.position || gChain.position == kBeforeOldest || !gChain.position->flags) return;
  // With closing set, for an Undo or a change of layout, the blocks kept for Redo must survive.
  // Otherwise a new step is coming, so those are deleted, or the oldest block is dropped at the
  // limit.
  if (!closing && MakeRoomForUndoBlock()) return;
  if (!gMap.pendingKind) return;
  BackUpChainBlock* b = gChain.newest;
  // Only steps on the document's own planes wait in the save buffer (a layer's are packed
  // at once), so the step is this picture's whichever of its layers is current now.
  if (!b || b->document != gCurrentPicture || (b->flags & kLayerStepKinds)) return;
  if (b->tileData != kStillInSaveBuffer) return;  // already packed
  // A step whose data cannot be kept is dropped: left unpacked it would point into the
  // save buffer that the next step overwrites.
  if (!PackPendingTiles(b)) DropNewestBlock();
}

// Swaps (or, with a buffer, copies out) the dirty tiles between the save buffers and the
// plane of the kind; returns the tiles' bounds.
EdRect ExchangeSavedTiles(uint32_t kind, unsigned char* buffer) {
  // Starts reversed, so that the first dirty tile sets all four sides.
  EdRect bounds = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  const TileGeometry g = ComputeTileGeometry(PlaneKindOf(kind));
  const bool alpha = (kind & kUndoAlphaBeside) && gAlphaSave && g.alphaPlane;
  const int32_t tiles = gMap.columns * gMap.rows;
  // Without a plane of this kind no tile is visited, and the bounds come back reversed, which the
  // caller can test for.
  for (int32_t n = 0; n < tiles && g.plane; ++n) {
    if (!IsDirty(n)) continue;
    const TileRun r = PlaneRun(g, n);
    // With a buffer the saved tiles are copied into it, and the picture's planes and the save
    // buffer stay as they are. Without one they are swapped, so the save buffer then holds the
    // painted pixels.
    if (buffer) {
      CopyRun(r, g.stride, gSave, buffer);
    } else {
      SwapRun(r, g.stride, gSave, g.plane);
      if (alpha) SwapRun(AlphaRun(g, n), g.alphaStride, gAlphaSave, g.alphaPlane);
    }
    // Tile 7 in a map of 3 columns is column 1, row 2.
    const int32_t col = n % gMap.columns, row = n / gMap.columns;
    const EdRect t = {col * kUndoTileWidth, col * kUndoTileWidth + kUndoTileWidth - 1,
                      row * kUndoTileHeight, row * kUndoTileHeight + kUndoTileHeight - 1};
    RectExpand(&t, &bounds);
  }
  if (bounds.left <= bounds.right) {
    // Whole tiles were added up, and those at the right and bottom edges may reach past the
    // picture.
    if (bounds.right >= gCurrentPicture->width) bounds.right = gCurrentPicture->width - 1;
    if (bounds.bottom >= gCurrentPicture->height) bounds.bottom = gCurrentPicture->height - 1;
    if (!buffer) Repaint(&bounds);
  }
  gCurrentPicture->flags |= kPictRefreshViews;
  return bounds;
}

unsigned char* PlaneOfKind(uint32_t kind, uint32_t* size) {
  vdatadef* p = gCurrentPicture;
  if (kind & kUndoMask) {
    *size = p->maskBytes;
    return p->mask;
  }
  if (kind & kUndoAlpha) {
    *size = PlaneRowBytes(p->width, 8) * (uint32_t)p->height;
    return p->alpha;
  }
  *size = p->pixelBytes;
  return p->pixels;
}

bool RestoreBlockPixels(BackUpChainBlock* b) {
  if (b->flags & kUndoWholePlane) {
    if ((b->flags & kUndoMask) && gCurrentPicture->mask) gCurrentPicture->flags |= kPictMaskShown;
    uint32_t size = 0;
    unsigned char* plane = PlaneOfKind(b->flags, &size);
    // The swap covers the whole plane, so a plane of any other size is refused before a byte is
    // moved.
    if (!plane || size != (uint32_t)b->planeSize) return false;
    SwapMemory(plane, b->tileData == kStillInSaveBuffer ? gSave : b->tileData, size);
    return true;
  }
  if (!(b->flags & (kUndoPixels | kUndoMask | kUndoAlpha))) return false;
  // The dirty map names the tiles here, so it must still be the one of this step.
  if (b->tileData == kStillInSaveBuffer) {
    ExchangeSavedTiles(b->flags, nullptr);
    return true;
  }
  const TileGeometry g = ComputeTileGeometry(PlaneKindOf(b->flags));
  if (!g.plane) return false;
  const bool alpha = (b->flags & kUndoAlphaBeside) && b->alphaData && g.alphaPlane;
  // Both data pointers advance through the packed bytes in the order PackPendingTiles wrote them,
  // so no tile may be skipped on the way.
  unsigned char* data = b->tileData;
  unsigned char* alphaData = b->alphaData;
  for (int32_t i = 0; i < b->tileCount; ++i) {
    const int32_t n = b->tileIndex[i];
    if (n >= gMap.columns * gMap.rows) break;  // a block of another picture size
    const TileRun r = PlaneRun(g, n);
    // Swapping leaves the replaced pixels in the block, ready for the opposite direction.
    for (int32_t l = 0; l < r.lines; ++l, data += r.lineBytes)
      SwapMemory(g.plane + r.offset + (uint32_t)(l * g.stride), data, (uint32_t)r.lineBytes);
    if (alpha) {
      const TileRun a = AlphaRun(g, n);
      for (int32_t l = 0; l < a.lines; ++l, alphaData += a.lineBytes)
        SwapMemory(g.alphaPlane + a.offset + (uint32_t)(l * g.alphaStride), alphaData,
                   (uint32_t)a.lineBytes);
    }
  }
  return true;
}

void SwapBackgroundWithBlock(BackUpChainBlock* b) {
  if (!(b->flags & kUndoBackground)) return;
  // Exchanged rather than set, so the block keeps the other colour for the way back.
  const uint32_t c = gCurrentPicture->background;
  gCurrentPicture->background = b->background;
  b->background = c;
}

// False: a step of a layer's own planes while that layer is not current (nothing changed).
bool ApplyBlock(BackUpChainBlock* b, bool clearCoverage) {
  // A step made on another layer is applied there: that layer becomes current first.
  if (b->layer != gCurrentPicture->layerId && gLayerSelector && gLayerQuery && gLayerQuery(b->layer) &&
      !gLayerSelector(b->layer))
    return false;
  // When the layer could not be made current, because there is no selector or the layer is
  // unknown, a step on its own planes is refused.
  if ((b->flags & kUndoLayerPlanes) && b->layer != gCurrentPicture->layerId) return false;
  // A pixel step of another picture size or depth (the picture turned or cut since, and
  // that change not taken back) would write past the planes: it is refused.
  const vdatadef* p = gCurrentPicture;
  if ((b->flags & (kUndoPixels | kUndoMask | kUndoAlpha)) && !(b->flags & kUndoLayerPlanes) &&
      (b->width != p->width || b->height != p->height || b->bits != (int32_t)p->bits))
    return false;
  BeginWaitCursor();
  if (b->flags & kUndoLayerPlanes) {
    LayerPlaneScope scope(gCurrentPicture);
    if (!scope.Active() || !scope.Ready()) {
      EndWaitCursor();
      return false;
    }
    RestoreBlockPixels(b);
  } else {
    // The map takes the picture's tile layout again (a turn taken back restores the size,
    // not the map): the tiles are numbered in it.
    EnsureUndoBuffers(gCurrentPicture->width, gCurrentPicture->height, (int32_t)gCurrentPicture->bits);
    RestoreBlockPixels(b);
  }
  SwapBackgroundWithBlock(b);
  if (b->flags & kUndoPalette) {
    // Entries are exchanged one by one, which leaves the palette of the other state in the block.
    for (int i = 0; i < PALLET_ENTRIES; ++i) {
      const PalletDef e = gCurrentPicture->palette[i];
      gCurrentPicture->palette[i] = b->palette[i];
      b->palette[i] = e;
    }
  } else if (clearCoverage && gCoverage[0]) {
    // The size recorded with the coverage is used and not the picture's, which may have changed
    // since the plane was allocated.
    std::memset(gCoverage[0], 0, PlaneRowBytes(gCoverageWidth, 8) * (size_t)gCoverageHeight);
  }
  Repaint(nullptr);
  PixelsChanged(b->flags);
  gCurrentPicture->flags |= kPictRefreshViews;
  EndWaitCursor();
  return true;
}

// A layer step goes through the layer list's exchange; false: refused, nothing changed.
bool ApplyLayerBlock(BackUpChainBlock* b) {
  // The exchanger swaps the saved state with the present one, or refuses; without a state or an
  // exchanger the step fails and the position stays where it is.
  if (!b->layerState || !gLayerExchanger || !gLayerExchanger(b->layerState)) return false;
  gCurrentPicture->flags |= kPictRefreshViews;
  return true;
}

bool LayerStillThere(LayerId layer) {
  if (gLayerQuery) return gLayerQuery(layer);
  // Without a registered query, only the picture's current layer counts as present.
  return gCurrentPicture && layer == gCurrentPicture->layerId;
}

}  // namespace

unsigned char* const kStillInSaveBuffer = &gStillInSaveBufferMark;
BackUpChainBlock* const kBeforeOldest = &gBeforeOldestMark;

int32_t UndoLimit() {
  const int32_t n = UndoCount.Get();
  // The setting is held to 2..99: 1 gives 2 and 150 gives 99.
  return n < 2 ? 2 : (n > 99 ? 99 : n);
}

const UndoTileMap& PendingUndoMap() { return gMap; }
const BackUpChain& UndoBackUpChain() { return gChain; }
unsigned char* LiveSaveBuffer() { return gSave; }
unsigned char* AlphaSaveBuffer() { return gAlphaSave; }
int32_t PendingOperationId() { return gPendingOperation; }
void SetUndoRepaintHook(UndoRepaintHook hook) { gRepaint = hook; }
void SetUndoLayerQuery(UndoLayerQuery query) { gLayerQuery = query; }
void SetUndoLayerSelector(UndoLayerSelector selector) { gLayerSelector = selector; }
void SetUndoPixelsChangedHook(UndoPixelsChangedHook hook) { gPixelsChanged = hook; }
void SetUndoLayerHandlers(UndoLayerExchanger exchanger, UndoLayerStateFreer freer, UndoLayerStateSizer sizer) {
  gLayerExchanger = exchanger;
  gLayerStateFreer = freer;
  gLayerStateSizer = sizer;
}

uint64_t UndoBlockBytes(const BackUpChainBlock* b) {
  if (!b) return 0;
  uint64_t n = sizeof *b;
  if (b->palette) n += sizeof(PalletDef) * PALLET_ENTRIES;
  // Data still in the save buffer are not counted, as that memory is not the block's own. A tile
  // step counts two bytes for each tile number plus its pixels: 3 tiles with 1000 bytes make 1006.
  if (b->tileIndex && b->tileData != kStillInSaveBuffer)
    n += (b->flags & kUndoWholePlane) ? (uint64_t)(uint32_t)b->planeSize
                                      : (uint64_t)(uint32_t)b->tileCount * 2 + (uint32_t)b->planeSize;
  if (b->alphaData && b->alphaData != kStillInSaveBuffer) n += (uint32_t)b->alphaSize;
  if (b->layerState && gLayerStateSizer) n += gLayerStateSizer(b->layerState);
  return n;
}

uint64_t UndoChainBytes() {
  uint64_t n = 0;
  for (const BackUpChainBlock* b = gChain.newest; b; b = b->older) n += UndoBlockBytes(b);
  return n;
}

// Takes over the state in either case: the new block owns it, or on failure it is released through
// the registered freer. The caller must not release it again.
bool PushLayerStateUndo(uint32_t kind, LayerId layer, void* state) {
  BeginUndoStep(0);  // a step on another document than the chain's starts a new chain
  // Room is made before the block is linked, so that steps still open to Redo do not end up in
  // front of it.
  MakeRoomForUndoBlock();
  BackUpChainBlock* b = NewUndoBlock();
  if (!b) {
    if (gLayerStateFreer) gLayerStateFreer(state);
    return false;
  }
  b->flags = kUndoLayerEntries | kind;
  b->layer = layer;
  b->layerState = state;
  return true;
}

void SetUndoAllocator(UndoAllocator allocator) { gAlloc = allocator ? allocator : AllocZeroed; }

TileGeometry ComputeTileGeometry(int32_t planeKind) {
  TileGeometry g{};
  const vdatadef* p = gCurrentPicture;
  g.columns = gMap.columns;
  g.rows = gMap.rows;
  // Without a picture the plane pointers stay null, which callers test before touching pixels.
  if (!p) return g;
  if (planeKind == 1) {
    const bool eight = (p->flags & kPictMask8) != 0;
    // A tile is 128 pixels wide: 128 bytes at 8 bits, 16 at 1 bit and 384 at 24 bits.
    g.tileRowBytes = eight ? 128 : 16;
    g.stride = (int32_t)PlaneRowBytes(p->width, eight ? 8 : 1);
    g.plane = p->mask;
  } else if (planeKind == 2) {
    g.tileRowBytes = 128;
    g.stride = (int32_t)PlaneRowBytes(p->width, 8);
    g.plane = p->alpha;
  } else {
    g.tileRowBytes = p->bits == 24 ? 384 : (p->bits == 8 ? 128 : 16);
    g.stride = (int32_t)p->rowBytes;
    g.plane = p->pixels;
  }
  // A 24-bit picture 300 pixels wide has rows of 900 bytes and 3 columns, so the last column takes
  // 900 - 2 * 384 = 132 bytes, or 44 pixels. Any row padding falls into this column and is saved
  // with it.
  g.lastColumnBytes = g.stride - (g.columns - 1) * g.tileRowBytes;
  g.lastRowLines = p->height < kUndoTileHeight ? p->height
                                               : p->height - (g.rows - 1) * kUndoTileHeight;
  g.bandBytes = g.stride * kUndoTileHeight;
  // A picture narrower than a tile has a single column, which starts at offset 0 and takes the
  // whole row.
  if (g.stride < g.tileRowBytes) {
    g.lastColumnBytes = g.stride;
    g.tileRowBytes = 0;
  }
  // A layer's transparency is saved beside its pixels at every depth that has layers: a
  // fill on a palette picture's layer makes its transparent area opaque as well.
  if (planeKind == 0 && (p->bits == 24 || p->bits == 8) && HasAlphaLayer(p)) {
    g.alphaStride = (int32_t)PlaneRowBytes(p->width, 8);
    g.alphaTileRowBytes = 128;
    g.alphaLastColumnBytes = g.alphaStride - (g.columns - 1) * 128;
    g.alphaBandBytes = g.alphaStride * kUndoTileHeight;
    if (g.alphaStride < 128) {
      g.alphaLastColumnBytes = g.alphaStride;
      g.alphaTileRowBytes = 0;
    }
    g.alphaPlane = p->alpha;
  }
  return g;
}

bool EnsureUndoBuffers(int32_t width, int32_t height, int32_t bits) {
  if (width < 1 || height < 1 || width > 9999 || height > 9999) return false;
  // Any depth other than 24 or 8 is sized as 1 bit a pixel, matching the 16-byte tiles in
  // ComputeTileGeometry.
  const uint32_t stride = PlaneRowBytes(width, bits == 24 || bits == 8 ? bits : 1);
  const uint32_t size = stride * (uint32_t)height;
  const int32_t columns = (width + kUndoTileWidth - 1) / kUndoTileWidth;
  const int32_t rows = (height + kUndoTileHeight - 1) / kUndoTileHeight;
  // A step whose tiles still lie in the save buffer is packed while the buffer, the map and
  // the picture keep the layout it was saved in: a picture turned or cut makes the buffers
  // ready for its new size before its own step closes the one before, and its planes have
  // another width even where the tiles keep their number.
  const vdatadef* p = gCurrentPicture;
  if (p && (columns != gMap.columns || rows != gMap.rows || width != p->width || height != p->height ||
            bits != (int32_t)p->bits))
    StorePendingChange(true);
  if (size > gSaveCapacity) {
    auto* grown = static_cast<unsigned char*>(AllocZeroed(size));
    if (!grown) return false;
    // The old content is carried over, so a step still lying in the buffer survives its growth.
    if (gSave) std::memcpy(grown, gSave, gSaveCapacity);
    FreeBlock(gSave);
    gSave = grown;
    gSaveCapacity = size;
  }
  const uint32_t bitmap = (uint32_t)((columns * rows + 7) / 8);
  if (bitmap > gMap.bitmapCapacity) {
    auto* grown = static_cast<unsigned char*>(AllocZeroed(bitmap));
    if (!grown) return false;
    // The dirty bits are not carried over: a larger bitmap starts with no tile marked.
    FreeBlock(gMap.dirty);
    gMap.dirty = grown;
    gMap.bitmapCapacity = bitmap;
  }
  // Set only once the save buffer and the bitmap are large enough, so a failure above leaves the
  // map with its old tile layout.
  gMap.columns = columns;
  gMap.rows = rows;
  if (gCurrentPicture && gCurrentPicture->alpha) {
    const uint32_t alphaSize = PlaneRowBytes(width, 8) * (uint32_t)height;
    if (alphaSize > gAlphaCapacity) {
      auto* grown = static_cast<unsigned char*>(AllocZeroed(alphaSize));
      if (!grown) return false;
      if (gAlphaSave) std::memcpy(grown, gAlphaSave, gAlphaCapacity);
      FreeBlock(gAlphaSave);
      gAlphaSave = grown;
      gAlphaCapacity = alphaSize;
    }
  }
  return true;
}

void FreeUndoBuffers() {
  // The chain goes first, because deleting a whole-plane step can hand its plane to the spare,
  // which is freed next.
  ClearUndoChain();
  FreeSpare();
  FreeBlock(gSave);
  gSave = nullptr;
  gSaveCapacity = 0;
  FreeBlock(gMap.dirty);
  gMap.dirty = nullptr;
  gMap.bitmapCapacity = 0;
  gMap.columns = gMap.rows = 0;
  ResetChangedBounds();
}

// Closes the step before and opens a new one; callers save areas after this. Undo passes -1, which
// packs what is waiting but keeps the operation id and the blocks open to Redo. The dirty map is
// returned, null before any buffer was made.
unsigned char* BeginUndoStep(int32_t id) {
  if (id != -1 && gChain.position) {
    // When everything has been undone, or the chain belongs to another picture, the new step
    // starts an empty chain.
    const BackUpChainBlock* b = gChain.position == kBeforeOldest ? nullptr : gChain.position;
    if (!b || b->document != gCurrentPicture) {
      ClearUndoChain();
      if (gCurrentPicture)
        EnsureUndoBuffers(gCurrentPicture->width, gCurrentPicture->height, (int32_t)gCurrentPicture->bits);
    }
  }
  if (id != -1) gPendingOperation = id;
  // Packing reads the pending kind and the dirty map, so it has to come before both are reset
  // below.
  if (gMap.pendingKind && gCurrentPicture) StorePendingChange(id == -1);
  ResetChangedBounds();
  if (gMap.dirty) std::memset(gMap.dirty, 0, gMap.bitmapCapacity);
  return gMap.dirty;
}

void ResetChangedBounds() {
  gMap.bounds = EdRect{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  // Kind 0 means that nothing is waiting. The dirty bits are not touched here; callers that start
  // afresh clear them too.
  gMap.pendingKind = 0;
  gPendingOnLayer = false;
}

bool PendingOnLayerPlanes() { return gMap.pendingKind && gPendingOnLayer; }

bool GetChangedBounds(EdRect* out) {
  *out = gMap.bounds;
  return !BoundsEmpty();
}

// Must be called before the area is painted, as it copies what the plane holds now. Type 2 saves
// the mask, type 1 saves a layer's transparency beside its pixels, and no rectangle means the
// whole plane.
void SaveAreaForUndo(int32_t type, const EdRect* rect) {
  vdatadef* p = gCurrentPicture;
  if (!p || !gSave || !gMap.dirty) return;
  gPendingOnLayer = InLayerScope();
  // ClearUndoChain frees this buffer, so it is made again here on the first save that needs it.
  if (type == 1 && !gAlphaSave && HasAlphaLayer(p)) {
    const uint32_t size = PlaneRowBytes(p->width, 8) * (uint32_t)p->height;
    gAlphaSave = static_cast<unsigned char*>(AllocZeroed(size));
    gAlphaCapacity = gAlphaSave ? size : 0;
  }
  if (!rect) {
    uint32_t kind = kUndoPixels | kUndoWholePlane;
    if (type == 2 || MaskEditing(p)) kind = kUndoMask | kUndoWholePlane;
    else if (AlphaEditing(p)) kind = kUndoAlpha | kUndoWholePlane;
    uint32_t size = 0;
    const unsigned char* plane = PlaneOfKind(kind, &size);
    // Nothing is recorded when the plane does not fit. If the bounds are still empty,
    // PushPixelUndoStep then adds no step.
    if (!plane || size > gSaveCapacity) return;
    std::memcpy(gSave, plane, size);
    gMap.pendingKind = kind;
    gMap.bounds = EdRect{0, p->width - 1, 0, p->height - 1};
    // Every tile counts as saved, so a later call with a rectangle in the same step copies none of
    // them again.
    std::memset(gMap.dirty, 0xFF, BitmapBytes());
    return;
  }
  uint32_t kind = kUndoPixels;
  if (type == 2 || MaskEditing(p)) kind = kUndoMask;
  else if (AlphaEditing(p)) kind = kUndoAlpha;
  EdRect r = *rect;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > p->width - 1) r.right = p->width - 1;
  if (r.bottom > p->height - 1) r.bottom = p->height - 1;
  const TileGeometry g = ComputeTileGeometry(PlaneKindOf(kind));
  // Transparency is saved only with pixels, as the geometry gives an alpha plane for that kind
  // alone, and not while transparent areas are protected.
  const bool alpha = type == 1 && g.alphaPlane && gAlphaSave && !(p->flags & kPictProtectTransparent);
  if (alpha) kind |= kUndoAlphaBeside;
  gMap.pendingKind = kind;
  if (r.left > r.right || r.top > r.bottom || !g.plane) return;  // nothing of the picture
  RectExpand(&r, &gMap.bounds);
  for (int32_t row = r.top / kUndoTileHeight; row <= r.bottom / kUndoTileHeight; ++row)
    for (int32_t col = r.left / kUndoTileWidth; col <= r.right / kUndoTileWidth; ++col) {
      const int32_t n = row * gMap.columns + col;
      // A tile already saved in this step must be left alone: its pixels may be painted by now,
      // and a second copy would overwrite the true state from before the step.
      if (IsDirty(n)) continue;
      CopyRun(PlaneRun(g, n), g.stride, g.plane, gSave);
      if (alpha) CopyRun(AlphaRun(g, n), g.alphaStride, g.alphaPlane, gAlphaSave);
      SetDirty(n);
    }
}

void SaveQuadAreaForUndo(const int16_t* points) {
  if (!gCurrentPicture) return;
  // The four points are x, y pairs and an EdRect is ordered left, right, top, bottom, so the first
  // point fills each pair of sides and the others widen it. The surrounding rectangle is saved,
  // not the exact quadrilateral.
  EdRect r = {points[0], points[0], points[1], points[1]};
  for (int i = 1; i < 4; ++i) {
    const EdRect pt = {points[2 * i], points[2 * i], points[2 * i + 1], points[2 * i + 1]};
    RectExpand(&pt, &r);
  }
  const EdRect picture = {0, gCurrentPicture->width - 1, 0, gCurrentPicture->height - 1};
  if (RectsOverlap(&picture, &r)) SaveAreaForUndo(1, &r);
}

void PushPixelUndoStep() {
  // Empty bounds mean that no tile inside the picture was saved, so there is nothing to take back.
  if (BoundsEmpty() || !gCurrentPicture) return;
  MakeRoomForUndoBlock();
  BackUpChainBlock* b = NewUndoBlock();
  if (!b) return;
  const vdatadef* p = gCurrentPicture;
  b->flags = gMap.pendingKind;
  b->bounds = gMap.bounds;
  b->layer = p->layerId;
  // Size and depth are kept so that ApplyBlock can refuse the step on planes of another shape.
  b->width = p->width;
  b->height = p->height;
  b->bits = (int32_t)p->bits;
  // This is the size of the full plane, which RestoreBlockPixels compares for whole-plane steps;
  // packing replaces it for tile steps.
  if (b->flags & kUndoMask) b->planeSize = (int32_t)p->maskBytes;
  else if (b->flags & kUndoAlpha) b->planeSize = (int32_t)(PlaneRowBytes(p->width, 8) * (uint32_t)p->height);
  else b->planeSize = (int32_t)p->pixelBytes;
  // No pixels are moved yet. The block refers to the save buffer until StorePendingChange packs
  // it.
  b->tileData = kStillInSaveBuffer;
  if (b->flags & kUndoAlphaBeside) b->alphaData = kStillInSaveBuffer;
  if (InLayerScope()) {
    // The tiles are packed at once, in the layer's tile layout: outside the scope the save
    // buffer is laid out like the document.
    b->flags |= kUndoLayerPlanes;
    if (!PackPendingTiles(b)) DropNewestBlock();
    ResetChangedBounds();
    std::memset(gMap.dirty, 0, gMap.bitmapCapacity);
  }
  PixelsChanged(b->flags);
}

uint32_t UndoStepsMade() { return gStepsMade; }

void DiscardNewestUndoStep() {
  // Applies only while nothing is undone; otherwise the newest block is one that Redo still needs.
  if (gChain.newest && gChain.position == gChain.newest) DropNewestBlock();
}

void RevertPendingChange() {
  // Only a change to the pixels can be reverted here; a pending mask or alpha change is left as it
  // is.
  if (!(gMap.pendingKind & kUndoPixels) || !gCurrentPicture) return;
  if (gMap.pendingKind & kUndoWholePlane) {
    std::memcpy(gCurrentPicture->pixels, gSave, gCurrentPicture->pixelBytes);
    Repaint(nullptr);
  } else {
    // The swap moves the painted pixels into the save buffer, where clearing the dirty map below
    // gives them up.
    ExchangeSavedTiles(gMap.pendingKind, nullptr);
  }
  ResetChangedBounds();
  std::memset(gMap.dirty, 0, gMap.bitmapCapacity);
}

void ClearUndoChain() {
  while (gChain.newest) {
    BackUpChainBlock* b = gChain.newest;
    gChain.newest = b->older;
    DeleteBlock(b);
  }
  // The save buffer and the tile map stay allocated for the next step; the alpha buffer is freed
  // and made again on demand.
  gChain = BackUpChain{nullptr, nullptr, nullptr, 0};
  FreeBlock(gAlphaSave);
  gAlphaSave = nullptr;
  gAlphaCapacity = 0;
}

bool UndoChainBelongsTo(const vdatadef* picture) { return gChain.newest && gChain.newest->document == picture; }

void Undo() {
  // Packs the waiting step first, so that its block owns its data before anything is swapped.
  BeginUndoStep(-1);
  if (!gChain.position || gChain.position == kBeforeOldest || !gCurrentPicture) return;
  if (!UndoChainBelongsTo(gCurrentPicture)) return;
  BackUpChainBlock* b = gChain.position;
  // A block without data is stepped over. If it is also the oldest, the position moves before it
  // and the picture does not change.
  if (!b->flags) {
    if (!b->older) {
      gChain.redoStart = b;
      gChain.position = kBeforeOldest;
      return;
    }
    b = gChain.position = b->older;
  }
  if (b->layerState) {
    // A refused step returns here, before the position moves past the block, so the same step can
    // be tried again.
    if (!ApplyLayerBlock(b)) return;
  } else if (!ApplyBlock(b, true)) {
    return;
  }
  gCurrentPicture->flags |= kPictChangedSinceBackup;
  if (b->older) {
    gChain.position = b->older;
  } else {
    // Past the oldest block there is no older one to stand on, so redoStart remembers where Redo
    // has to begin.
    gChain.redoStart = b;
    gChain.position = kBeforeOldest;
  }
}

void Redo() {
  if (!gChain.position || !gCurrentPicture || !UndoChainBelongsTo(gCurrentPicture)) return;
  // Redo takes the block just newer than the position, since the block at the position is already
  // in effect.
  BackUpChainBlock* b = gChain.position == kBeforeOldest ? gChain.redoStart : gChain.position->newer;
  if (!b) return;
  if (!b->flags) {
    b = b->newer;
    if (!b) return;
  }
  if (b->layerState) {
    if (!ApplyLayerBlock(b)) return;
  } else if (!ApplyBlock(b, false)) {
    // The position moves only after success, so it still matches the state of the picture.
    return;
  }
  gCurrentPicture->flags |= kPictChangedSinceBackup;
  gChain.position = b;
}

// The answer is 0 when the chain offers nothing for this picture. Before the oldest block it is 2
// if redoStart has data; at a block it is 3 if the next newer one has data and 1 if not.
int32_t GetUndoRedoState() {
  if (!gChain.position || !gCurrentPicture || !UndoChainBelongsTo(gCurrentPicture)) return 0;
  const BackUpChainBlock* b = PositionBlock();
  // A pixel step whose layer is gone cannot be applied, while a layer-state step does not depend
  // on that layer being present.
  if (!b || (!b->layerState && !LayerStillThere(b->layer))) return 0;
  if (gChain.position == kBeforeOldest) return b->flags ? 2 : 1;
  return (b->newer && b->newer->flags) ? 3 : 1;
}

bool UndoChainHasMaskStep() {
  for (const BackUpChainBlock* b = gChain.newest; b; b = b->older)
    if (b->flags & kUndoMask) return true;
  return false;
}

void FinishUndoBlock(bool newBlock) {
  if (newBlock) NewUndoBlock();
  BackUpChainBlock* b = gChain.position == kBeforeOldest ? nullptr : gChain.position;
  if (!b || !gCurrentPicture) return;
  b->background = gCurrentPicture->background;
  // The flag makes ApplyBlock swap the colour, and also keeps an otherwise empty block from being
  // stepped over as one without data.
  b->flags |= kUndoBackground;
}

void SavePaletteInUndoBlock() {
  BackUpChainBlock* b = gChain.position == kBeforeOldest ? nullptr : gChain.position;
  if (!b || !gCurrentPicture) return;
  // The copy is allocated once for each block; a further call on the same block overwrites it with
  // the present palette. Call this before the palette changes, since Undo brings back what is
  // stored here.
  if (!b->palette) b->palette = static_cast<PalletDef*>(AllocZeroed(sizeof gCurrentPicture->palette));
  if (!b->palette) return;  // without the copy the block keeps no palette flag
  std::memcpy(b->palette, gCurrentPicture->palette, sizeof gCurrentPicture->palette);
  b->flags |= kUndoPalette;
}

bool CanRestoreLastStepAsImage() {
  const vdatadef* p = gCurrentPicture;
  if (!p || !gChain.position || gChain.position == kBeforeOldest) return false;
  if (MaskEditing(p) || AlphaEditing(p)) return false;
  const BackUpChainBlock* b = gChain.position;
  if (b->layer != p->layerId) return false;
  // A stroke on a layer other than the background keeps its tiles in the layer's own layout.
  const uint32_t allowed = kUndoPixels | kUndoWholePlane | kUndoAlphaBeside | kUndoBackground | kUndoLayerPlanes;
  // Any other flag, such as a mask, palette or layer-list change, means that the pixels alone
  // would not give back the earlier image.
  return (b->flags & kUndoPixels) && !(b->flags & ~allowed);
}

// Fills live with a description of the picture's own planes and copy with the image before the
// last step. On success, 2, the pixels of copy are a new allocation that passes to the caller; 0
// means that there is no copy.
int32_t GetImageBeforeLastStep(Colorpctldef* copy, Colorpctldef* live) {
  if (!CanRestoreLastStepAsImage()) return 0;
  // The layer's tiles are read in the layer's planes only.
  if ((gChain.position->flags & kUndoLayerPlanes) && !InLayerScope()) return 0;
  vdatadef* p = gCurrentPicture;
  Colorpctldef d{};
  d.flags = p->flags & kPictGrey;
  d.bits = (uint16_t)p->bits;
  d.width = (uint32_t)p->width;
  d.height = (uint32_t)p->height;
  d.rowBytes = (int32_t)p->rowBytes;
  d.planeSize = p->pixelBytes;
  d.pixels = p->pixels;
  *live = d;
  auto* pixels = static_cast<unsigned char*>(AllocZeroed(p->pixelBytes));
  if (!pixels) return 0;
  // A tile step holds only the tiles it changed, so the copy starts as the present image and the
  // saved tiles are laid over it.
  std::memcpy(pixels, p->pixels, p->pixelBytes);
  const BackUpChainBlock* b = gChain.position;
  if (b->flags & kUndoWholePlane) {
    std::memcpy(pixels, b->tileData == kStillInSaveBuffer ? gSave : b->tileData, p->pixelBytes);
  } else if (b->tileData == kStillInSaveBuffer) {
    // Passing the buffer makes this a copy out, so the picture's pixels and the saved tiles both
    // stay as they are.
    ExchangeSavedTiles(b->flags, pixels);
  } else {
    const TileGeometry g = ComputeTileGeometry(0);
    const unsigned char* data = b->tileData;
    for (int32_t i = 0; i < b->tileCount; ++i) {
      const TileRun r = PlaneRun(g, b->tileIndex[i]);
      for (int32_t l = 0; l < r.lines; ++l, data += r.lineBytes)
        std::memcpy(pixels + r.offset + (uint32_t)(l * g.stride), data, (size_t)r.lineBytes);
    }
  }
  *copy = d;
  copy->pixels = pixels;
  return 2;
}

bool AllocStrokeCoverage() {
  const vdatadef* p = gCurrentPicture;
  FreeStrokeCoverage();
  // Coverage exists for 24-bit and 8-bit grey pictures only; for others the old planes are freed
  // and the answer is false without a message.
  if (!p || !(p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)))) return false;
  const uint32_t size = PlaneRowBytes(p->width, 8) * (uint32_t)p->height;
  gCoverageWidth = p->width;
  gCoverageHeight = p->height;
  gCoverage[0] = static_cast<unsigned char*>(AllocZeroed(size));
  if (gCoverage[0] && HasAlphaLayer(p)) {
    gCoverage[1] = static_cast<unsigned char*>(AllocZeroed(size));
    // It is both planes or neither: freeing the first one here makes the test below report the
    // shortage.
    if (!gCoverage[1]) FreeStrokeCoverage();
  }
  if (!gCoverage[0]) {
    ShowMessageId(kMsgOutOfMemory);
    return false;
  }
  return true;
}

void FreeStrokeCoverage() {
  // The loop works by reference, so the global pointers themselves become null and a second call
  // finds nothing to free.
  for (auto*& plane : gCoverage) {
    FreeBlock(plane);
    plane = nullptr;
  }
}

void ResetStrokeCoverage() {
  // Frees and allocates anew for the picture's present size, which also clears the planes. Without
  // coverage in use, none is made.
  if (gCoverage[0]) AllocStrokeCoverage();
}

void ClearStrokeCoverageInDirtyTiles() {
  if (!CoverageFits() || !gMap.dirty) return;
  const int32_t stride = (int32_t)PlaneRowBytes(gCurrentPicture->width, 8);
  // Coverage has one byte a pixel whatever the picture's depth, so its runs are worked out here
  // and share only the tile numbers with the map. A picture 300 wide has a last column of 300 - 2
  // * 128 = 44 bytes.
  int32_t tileRowBytes = 128, lastColumnBytes = stride - (gMap.columns - 1) * 128;
  if (stride < 128) {
    tileRowBytes = 0;
    lastColumnBytes = stride;
  }
  const int32_t lastRowLines = gCurrentPicture->height < kUndoTileHeight
                                   ? gCurrentPicture->height
                                   : gCurrentPicture->height - (gMap.rows - 1) * kUndoTileHeight;
  for (int32_t n = 0; n < gMap.columns * gMap.rows; ++n) {
    if (!IsDirty(n)) continue;
    const TileRun r = RunOf(n, tileRowBytes, lastColumnBytes, stride * kUndoTileHeight, lastRowLines);
    for (int32_t l = 0; l < r.lines; ++l)
      std::memset(gCoverage[0] + r.offset + (uint32_t)(l * stride), 0, (size_t)r.lineBytes);
  }
}

unsigned char* StrokeCoverage(int32_t index) {
  // Any other index, or coverage that no longer fits the picture, gives null, and so does index 1
  // for a picture without an alpha plane.
  return (index == 0 || index == 1) && CoverageFits() ? gCoverage[index] : nullptr;
}
