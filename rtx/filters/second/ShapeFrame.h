// The photo cut-out ("写真型抜き...") and the framing ("枠付け..."): both take a part from a
// parts library, fit it to the picture, turn, mirror or invert it as the user chose, and
// apply it. The cut-out makes the part a grey shape (optionally blurred) and, where the
// shape is set, paints the document's background colour or clears the layer's mask; the
// framing paints the part (a frame picture) over the picture, or writes its coverage into
// the mask of an empty layer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/filters/effects/FilterTable.h"
#include "rtxcom3/LibraryAccess.h"

constexpr int32_t kFilterPhotoCutout = 3330, kFilterFraming = 3380;
// The framing's dialog template (the cut-out's is its filter id).
constexpr int kFramingDialog = 3339;

// Bits of the orientation word beside the quarter-turn count (bits 0-15).
constexpr uint32_t kPartUpsideDown = 0x80000000u, kPartMirrored = 0x40000000u, kPartInverted = 0x20000000u;

// The orientation after one of the five buttons (0 forward, 1 back, 2 upside down, 3
// mirror, 4 invert). A half turn is kept as both flips with no quarter turns.
uint32_t TurnPartOrientation(uint32_t orientation, int button);

class ShapeFrame : public FilterClass {
 public:
  ShapeFrame(Colorpctldef* target, PalletDef* palette, void* backup, bool cutout);
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  int32_t blur = 0;            // 0 none .. 3 strong (the box radius)
  uint32_t orientation = 0;
  int32_t partIndex = 0;       // the part's position in the library's list
  int32_t maskCutout = 0;      // the cut-out clears the mask instead of painting
  int32_t cutout;
  int32_t whiteTransparent = 1;
  int32_t antiAlias = 0;
  int32_t scalable = 0;        // a graphics-family library: parts drawn at any size
  int32_t maskFraming = 0;     // the framing writes the frame's coverage into the mask
  std::string libraryPath;
  PalletDef partPalette[256]{};
  int32_t partPaletteCount = 0;
};

// The library the cut-out and framing dialogs have open (null when none); the dialog owns it.
LibraryAccess* ShapeFrameLibrary();
// Closes the dialogs' library.
void CloseShapeFrameLibrary();
// Opens path as the dialogs' library and lists its parts: 32540 when it cannot be opened,
// 10233 when it holds no parts (then closed); false in both cases.
bool OpenShapeFrameLibrary(ShapeFrame* filter, const char* path);

// The chosen part as a picture of out's width x height in new planes (FreePictureBits):
// with open the library at the filter's path is opened (and closed again), else the
// dialogs' library is used. False after its message (32540, 10233) or without memory.
bool LoadFittedPart(ShapeFrame* filter, bool open, Colorpctldef* out);
// Quarter turns, flips and the negative as the orientation says; false without memory.
bool ApplyPartOrientation(ShapeFrame* filter, Colorpctldef* picture);
// The part becomes an 8-bit shape of its own size (no palette, no mask); false without memory.
bool MakeCutoutShape(ShapeFrame* filter, Colorpctldef* picture);
// A box average of radius r over the shape (limited to the picture); 0 does nothing.
void BlurShape(Colorpctldef* shape, int32_t r);
// Both copy source into target first. 0 stopped, 1 done, 2 done with the mask written.
int32_t ApplyCutout(ShapeFrame* filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                    const Colorpctldef* shape, bool maskWanted);
int32_t ApplyFrame(ShapeFrame* filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                   const Colorpctldef* frame);

// The part index and blur as the filter settings hold them, brought into range.
void LoadShapeFrameSettings(ShapeFrame* filter);
