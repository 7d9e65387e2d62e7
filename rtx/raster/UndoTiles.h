// Undo by tiles: the one undo and redo chain of the program.
//
// Before an operation changes the current picture it opens a step (BeginUndoStep), saves
// the areas it is about to change (SaveAreaForUndo), draws, and closes the step
// (PushPixelUndoStep) or cancels it (RevertPendingChange). Pixels are saved in tiles of
// 128 x 32 pixels, each at most once a step, into a live save buffer laid out like the
// edited plane (tools read the pixel before the operation there). The next BeginUndoStep
// packs the saved tiles into the step's block. Undo and redo exchange the saved state with
// the picture, so one block serves both ways.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

// Kind bits of the pending change and of a block.
enum : uint32_t {
  kUndoPalette = 0x1,
  kUndoBackground = 0x2,
  kUndoPixels = 0x4,
  kUndoMask = 0x8,
  kUndoAlpha = 0x10,
  kUndoWholePlane = 0x20,
  kUndoLayerEntries = 0x40,
  kUndoAlphaBeside = 0x80,
  kUndoLayerImage = 0x100,
  kUndoLayerAdded = 0x200,
  kUndoLayerDeleted = 0x400,
  kUndoLayerRenamed = 0x800,
  kUndoLayersMoved = 0x1000,
  kUndoLayerOrder = 0x2000,
  kUndoLayerMerged = 0x4000,
  kUndoDocumentWide = 0x10000,
  kUndoFlattened = 0x20000,
  kUndoLayerPlanes = 0x80000,  // tiles of the current layer's own planes (not the background)
  kUndoLayerExists = 0x40000000,
};

// Tile size in pixels.
constexpr int32_t kUndoTileWidth = 128;
constexpr int32_t kUndoTileHeight = 32;

// The pending change.
struct UndoTileMap {
  EdRect bounds;              // inclusive; empty: left = top = INT_MAX, right = bottom = INT_MIN
  uint32_t pendingKind;       // 0 = nothing pending
  int32_t columns;            // (width + 127) / 128
  int32_t rows;               // (height + 31) / 32
  uint32_t bitmapCapacity;    // bytes
  unsigned char* dirty;       // bit n (most significant first) = tile row * columns + column
};

// The tile layout of one plane of the current picture.
struct TileGeometry {
  int32_t columns;
  int32_t rows;
  int32_t tileRowBytes;       // 0 when the plane is narrower than one tile
  int32_t lastColumnBytes;
  int32_t lastRowLines;
  int32_t bandBytes;
  int32_t stride;
  unsigned char* plane;
  int32_t alphaTileRowBytes;
  int32_t alphaLastColumnBytes;
  int32_t alphaBandBytes;
  int32_t alphaStride;
  unsigned char* alphaPlane;  // null unless the alpha plane is saved beside the pixels
};

// Where a block's data sits while it has not been packed: still in the live save buffer.
// Compared by address only; never read or written through.
extern unsigned char* const kStillInSaveBuffer;

struct BackUpChainBlock {
  BackUpChainBlock* older;
  BackUpChainBlock* newer;
  uint32_t flags;
  PalletDef* palette;          // 256 entries, owned
  uint32_t background;
  int32_t xDpi;
  int32_t yDpi;
  int32_t operation;
  const vdatadef* document;    // the picture of the document the step was made on
  LayerId layer;
  uint32_t second;
  uint32_t third;
  EdRect bounds;               // all -1 until a pixel step fills them
  int32_t planeSize;
  int32_t tileCount;
  uint16_t* tileIndex;         // tileCount numbers, then the packed rows; owned
  unsigned char* tileData;     // into tileIndex's block, or kStillInSaveBuffer
  unsigned char* alphaData;    // owned, kStillInSaveBuffer, or null
  void* layerState;            // a layer step's kept layers, owned through the handlers
  int32_t alphaSize;           // bytes of the packed alpha tile data
  int32_t width, height, bits; // the picture (or layer planes) a pixel step was made on
};

struct BackUpChain {
  BackUpChainBlock* redoStart;  // the oldest block once undo stepped back past it
  BackUpChainBlock* newest;
  BackUpChainBlock* position;   // null: empty; kBeforeOldest: every block undone
  uint8_t relinkDone;
};
// The position while every block has been undone.
extern BackUpChainBlock* const kBeforeOldest;

// Grows the save buffers and the dirty bitmap for a picture; false without memory or for a
// side above 9999 pixels (tile numbers are 16 bits).
bool EnsureUndoBuffers(int32_t width, int32_t height, int32_t bits);
// Closes the pending change into the chain and starts a new one; returns the zeroed dirty
// bitmap. id -1 only closes (before another layer or document becomes current).
unsigned char* BeginUndoStep(int32_t id);
// type 0 the edit target, 1 the edit target with the alpha plane, 2 the mask plane; null
// rect: the whole plane.
void SaveAreaForUndo(int32_t type, const EdRect* rect);
// Type 1 on the bounding box of four points (16-bit x, y pairs) when it meets the picture.
void SaveQuadAreaForUndo(const int16_t* points);
void PushPixelUndoStep();
// Takes the newest step out of the chain without applying it (its change is kept some other
// way); only while the position is that step.
void DiscardNewestUndoStep();
// Counts the steps ever appended to the chain: a change of it tells that an operation made
// one (a block's address may be taken again by the next).
uint32_t UndoStepsMade();
void RevertPendingChange();
void ResetChangedBounds();
bool GetChangedBounds(EdRect* out);
void ClearUndoChain();
// Whether the chain holds steps of the picture. It holds one picture's steps only: their
// tiles have that picture's size and depth, so Undo, Redo and GetUndoRedoState leave the
// chain of another picture alone while that one is current, and it goes with its picture.
bool UndoChainBelongsTo(const vdatadef* picture);
void Undo();
void Redo();
// 0 none, 1 undo possible, 2 only redo possible, 3 both.
int32_t GetUndoRedoState();
bool UndoChainHasMaskStep();
void FinishUndoBlock(bool newBlock);
void SavePaletteInUndoBlock();
// Frees the save buffers and the bitmap after clearing the chain (the last document went).
void FreeUndoBuffers();
// The position is a pixel step of the current layer (tiles or whole plane, no palette)
// and neither the mask nor the alpha plane is being edited. A step of a layer's own planes
// gives its image before (GetImageBeforeLastStep) inside that layer's plane scope.
bool CanRestoreLastStepAsImage();
// Fills copy (its own pixel buffer from AllocZeroed, the caller frees it) with the current
// plane as it was before the last pixel step and live with the picture on its own planes;
// 2 for a pixel step, 0 when not possible.
int32_t GetImageBeforeLastStep(Colorpctldef* copy, Colorpctldef* live);

// A pixel change is pending that was saved on a layer's own planes (LayerPlanes.h).
bool PendingOnLayerPlanes();

// Stroke coverage planes (24-bit and grey pictures), of the current plane's size: a plane
// made for another size (the background and a layer) reads as none.
bool AllocStrokeCoverage();
void FreeStrokeCoverage();
void ResetStrokeCoverage();
void ClearStrokeCoverageInDirtyTiles();
unsigned char* StrokeCoverage(int32_t index);

// The state, for the tools and the tests.
const UndoTileMap& PendingUndoMap();
const BackUpChain& UndoBackUpChain();
unsigned char* LiveSaveBuffer();
unsigned char* AlphaSaveBuffer();
int32_t PendingOperationId();
TileGeometry ComputeTileGeometry(int32_t planeKind);  // 0 pixels, 1 mask, 2 alpha
// The undo limit: the setting, held to 2 .. 99.
int32_t UndoLimit();

// What the document does around a restore: re-composite and repaint the area (null: the
// whole picture). Tests and the document window set it; null: nothing.
using UndoRepaintHook = void (*)(const EdRect* area);
void SetUndoRepaintHook(UndoRepaintHook hook);
// What the document does once the current layer's pixels changed by a step pushed, undone
// or redone (its thumbnail follows them). Null: nothing.
using UndoPixelsChangedHook = void (*)(vdatadef* picture);
void SetUndoPixelsChangedHook(UndoPixelsChangedHook hook);
// Whether a layer id names a layer of the current picture's document (null: the current
// layer only).
using UndoLayerQuery = bool (*)(LayerId layer);
void SetUndoLayerQuery(UndoLayerQuery query);
// Makes a layer of the current picture's document current, so that a step made on it can be
// taken back or done again there; false when it cannot (null: only the current layer's
// steps are applied).
using UndoLayerSelector = bool (*)(LayerId layer);
void SetUndoLayerSelector(UndoLayerSelector selector);
// Layer steps keep layers that the layer list exchanges with the live ones on undo and
// redo (false refuses the step, which then stays where it is), frees with its block and
// measures.
using UndoLayerExchanger = bool (*)(void* state);
using UndoLayerStateFreer = void (*)(void* state);
using UndoLayerStateSizer = uint64_t (*)(const void* state);
void SetUndoLayerHandlers(UndoLayerExchanger exchanger, UndoLayerStateFreer freer, UndoLayerStateSizer sizer);
// Closes the pending change and appends a layer step of the kind bits holding state (the
// block owns it from then on); false (state freed) without memory.
bool PushLayerStateUndo(uint32_t kind, LayerId layer, void* state);

// The bytes a block holds of its own (packed tiles, a whole plane, palette, kept layers);
// tiles still in the live save buffer count nothing, the buffer being the program's.
uint64_t UndoBlockBytes(const BackUpChainBlock* block);
// The sum over the chain.
uint64_t UndoChainBytes();

// The allocator of packed blocks (tests make it fail; null restores AllocZeroed).
using UndoAllocator = void* (*)(uint32_t bytes);
void SetUndoAllocator(UndoAllocator allocator);
