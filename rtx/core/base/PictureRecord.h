// The picture record of an open retouch document (vdatadef) and the current picture.
//
// Every open image document holds one vdatadef. The raster engine, the base primitives,
// the tools and the filters never take a picture as an argument: they work on the one
// picture that gCurrentPicture names. gCurrentPlane, kept beside it, is the plane the
// pixel-access primitives read and write (as a rule the current picture's pixel plane;
// code that draws into a mask plane or a buffer points it there and restores it). Code that
// works on another picture for the length of a call switches both with an auto_store.
//
// The record owns its pixel plane (unless flag kPictBorrowedPlanes is set), its mask plane
// and its lastPolygon block; all come from AllocZeroed and go back through FreeBlock.
//
// The runs drawColours (132 bytes), printInfo (64) and viewX/viewY/viewZoom (12) are
// written byte for byte into the native image file, so their layout is a file layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// State bits of vdatadef::flags.
enum : uint32_t {
  kPictSelectionActive = 0x1,
  kPictMaskShown = 0x2,
  kPictMaskEdit = 0x8,
  kPictAlphaEdit = 0x10,
  kPictCurrentLayerOnly = 0x20,
  kPictMask8 = 0x200,
  kPictHasMask = 0x1000,
  kPictReadOnly = 0x10000,
  kPictLinked = 0x40000,
  kPictGrey = 0x100000,
  kPictClipDocument = 0x2000000,
  kPictBorrowedPlanes = 0x4000000,
  kPictProtectTransparent = 0x8000000,
  kPictRefreshViews = 0x10000000,
  kPictChangedSinceBackup = 0x20000000,
  kPictMaskChanged = 0x40000000,
  kPictPixelsChanged = 0x80000000,
};

// A layer's id in the program's data-id registry.
using LayerId = uint32_t;

struct vdatadef {
  uint32_t bits;          // 1, 8 or 24
  int32_t width;
  int32_t height;
  uint32_t rowBytes;      // padded to a multiple of 4
  uint32_t pixelBytes;    // rowBytes * height
  unsigned char* pixels;  // 24-bit: blue, green, red
  uint32_t maskRowBytes;  // 0 without a mask plane
  uint32_t maskBytes;
  unsigned char* mask;    // 1 bit a pixel, or 1 byte with kPictMask8
  uint32_t alphaRowBytes;
  unsigned char* alpha;   // the current layer's alpha work plane, or null
  unsigned char* composite;
  uint32_t colourCount;
  int32_t xDpi;
  int32_t yDpi;
  uint32_t flags;
  uint32_t background;    // palette index below 24 bits, else 0x00RRGGBB
  PalletDef palette[PALLET_ENTRIES];
  LayerId layerId;
  int32_t layerX;
  int32_t layerY;
  int32_t layerWidth;
  int32_t layerHeight;
  uint32_t layerRowBytes;
  uint32_t layerAlphaRowBytes;
  unsigned char* layerPixels;
  unsigned char* layerAlpha;
  uint8_t gradations[2][54];
  uint8_t drawColours[132];
  uint32_t converterOption;
  uint8_t printInfo[64];
  int32_t viewX;          // viewX, viewY and viewZoom are one 12-byte file run
  int32_t viewY;
  int32_t viewZoom;       // sixteenths: 16 = one picture pixel per screen pixel
  void* lastPolygon;
};

static_assert(offsetof(vdatadef, viewZoom) - offsetof(vdatadef, viewX) == 8,
              "the view run is 12 contiguous bytes");
static_assert(sizeof(vdatadef::drawColours) == 132 && sizeof(vdatadef::printInfo) == 64,
              "file runs of the picture record");
static_assert(sizeof(vdatadef::palette) == 1024, "a 256-entry palette");

// The current picture (null when none) and the plane the pixel-access primitives use.
extern vdatadef* gCurrentPicture;
extern unsigned char* gCurrentPlane;

// Makes picture current with its pixel plane as the current plane (null: none).
void SetCurrentPicture(vdatadef* picture);

struct EdRect;
// Draws the rectangle (picture pixels, edges inclusive) of the picture's window at the
// scale into the tools' drawing context, when one exists. The document layer supplies the
// drawing (SetPictRectRedrawer, once its windows exist); until then nothing is drawn.
using PictRectRedrawer = void (*)(vdatadef* picture, const EdRect* rect, int32_t scale);
void SetPictRectRedrawer(PictRectRedrawer redrawer);
void RedrawPictRectInToolDC(vdatadef* picture, const EdRect* rect, int32_t scale);
