// Changes of the floating pixels by a filter or the undo fader.

#include "rtx/tools/select/SelectionPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <windows.h>

#include "platform/Scoped.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectionEdges.h"
#include "rtx/tools/SelectionOutline.h"
#include "rtx/tools/SelectionShadow.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/tools/AutoOutline.h"
#include "rtx/raster/Transparency.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/SelectionTransform.h"
#include "rtx/tools/StampTools.h"
#include "rtx/tools/ShapeTools.h"

using namespace selection_private;

namespace {

// The edges of baseRect are inclusive, hence the + 1: left 10 and right 19 make 10 pixels.
int32_t FloatWidth() { return gSel.baseRect.right - gSel.baseRect.left + 1; }
int32_t FloatHeight() { return gSel.baseRect.bottom - gSel.baseRect.top + 1; }

// Copies rows of width bytes between planes of two strides.
void CopyRows(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t width, int32_t rows) {
  // Only width bytes of each row are written, so padding in the target keeps its value. The
  // offsets are computed in size_t so that a large plane does not overflow 32 bits.
  for (int32_t y = 0; y < rows; ++y) std::memcpy(to + (size_t)y * toStride, from + (size_t)y * fromStride, width);
}

// Swapping with an empty vector gives the memory back, which clear() would not. The pointers
// handed out in FloatingPixelsView dangle from here on.
void EndChange() {
  gSel.liftedForChange = false;
  std::vector<uint8_t>().swap(gSel.unchanged);
  std::vector<uint8_t>().swap(gSel.changePixels);
  std::vector<uint8_t>().swap(gSel.changeMask);
}

}  // namespace

// Gives the caller row-aligned working copies of the floating pixels and mask to edit.
// ShowFloatingChange previews the edits, and EndFloatingChange must close every successful call.
// On false, out is not filled in and nothing is left to end.
bool BeginFloatingChange(FloatingPixelsView* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const bool wasLifted = gSel.lifted;
  // A selection not yet floating is lifted as a copy, its source staying in place, so that a
  // cancelled change can put it back.
  if (!wasLifted && !Lift(true)) return false;
  gSel.liftedForChange = !wasLifted;
  const int32_t w = FloatWidth(), h = FloatHeight(), bpp = BytesPerPixel(gSel.picture);
  // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, rounded up to 16,
  // and their mask row goes from 5 to 8. gSel.floating and the region's mask have no such padding,
  // so rows are copied one by one.
  gSel.changeRowBytes = (w * bpp + 3) & ~3;
  gSel.changeMaskRow = (w + 3) & ~3;
  try {
    gSel.unchanged = gSel.floating;
    gSel.changePixels.assign((size_t)gSel.changeRowBytes * h, 0);
    gSel.changeMask.assign((size_t)gSel.changeMaskRow * h, 0);
  } catch (const std::bad_alloc&) {
    // Takes back a lift made above and frees whichever buffers were already allocated.
    EndFloatingChange(false);
    return false;
  }
  CopyRows(gSel.changePixels.data(), gSel.changeRowBytes, gSel.floating.data(), (size_t)w * bpp, (size_t)w * bpp, h);
  CopyRows(gSel.changeMask.data(), gSel.changeMaskRow, gSel.region.mask.data(), (size_t)w, (size_t)w, h);
  out->pixels = gSel.changePixels.data();
  out->mask = gSel.changeMask.data();
  out->width = w;
  out->height = h;
  out->bpp = bpp;
  out->rowBytes = gSel.changeRowBytes;
  out->maskRowBytes = gSel.changeMaskRow;
  out->rect = gSel.region.rect;
  return true;
}

// May be called repeatedly during a preview: each call overwrites the floating pixels from the
// working copy, while gSel.unchanged still holds the originals. An edited mask is not taken over
// here, only when the change is kept.
void ShowFloatingChange() {
  if (!SelectionLifted() || gSel.changePixels.empty()) return;
  const int32_t w = FloatWidth(), bpp = BytesPerPixel(gSel.picture);
  CopyRows(gSel.floating.data(), (size_t)w * bpp, gSel.changePixels.data(), gSel.changeRowBytes, (size_t)w * bpp,
           FloatHeight());
  Render(gSel.region.rect);
  // PutBackUnliftedCopy renders and repaints just the touched area, so it has to cover what was
  // shown here.
  Grow(&gSel.touched, gSel.region.rect);
  RepaintRegion(gSel.region.rect);
}

// Keeps the change as a step that can be taken back, or restores the state from before
// BeginFloatingChange. If the selection no longer floats, only the buffers are freed.
void EndFloatingChange(bool kept) {
  if (!SelectionLifted()) {
    EndChange();
    return;
  }
  if (kept && !gSel.changePixels.empty()) {
    // The change can be taken back: the place before it keeps the pixels and mask it had.
    FloatPlace before = PlaceNow();
    // A preview may already have overwritten gSel.floating, so the earlier pixels come from the
    // copy made at the start.
    if (!gSel.unchanged.empty()) before.floating = gSel.unchanged;
    before.liftedForChange = gSel.liftedForChange;
    const int32_t w = FloatWidth();
    // Must follow PlaceNow, or the place before the change would hold the new mask.
    CopyRows(gSel.region.mask.data(), (size_t)w, gSel.changeMask.data(), gSel.changeMaskRow, (size_t)w, FloatHeight());
    ShowFloatingChange();
    // The changed pixels are what a later transform maps: the untransformed ones are gone.
    gSel.transformed = false;
    // Set only when this change did the lifting; a selection that floated before keeps its flag as
    // it was.
    if (gSel.liftedForChange) gSel.cutOnMove = true;
    gSel.source = FloatPixels{};
    // KeptEarlier reads this place, so the undo fader compares against the pixels from before this
    // change.
    gSel.saved = std::move(before);
    gSel.status = 1;
    gSel.backAtLift = false;
  } else if (!kept && gSel.liftedForChange) {
    // A copy lifted for nothing.
    PutBackUnliftedCopy();
  } else if (!kept && !gSel.unchanged.empty()) {
    // Previews changed only the pixels, so the region's mask needs no restoring.
    gSel.floating = std::move(gSel.unchanged);
    Render(gSel.region.rect);
    RepaintRegion(gSel.region.rect);
  }
  EndChange();
}

// Ends the floating state without committing it: the picture is restored and redrawn first, and
// only then are the buffers dropped.
void selection_private::PutBackUnliftedCopy() {
  const EdRect area = gSel.touched;
  // Off only while the area is rendered and repainted, then on again so that the flag does not
  // stay off for a later lift.
  gSel.shown = false;
  UndoCut();
  Render(area);
  RepaintRegion(area);
  gSel.shown = true;
  // The selection as it was made, not weighed by a layer's transparency.
  if (gSel.origin.size() == gSel.region.mask.size()) gSel.region.mask = std::move(gSel.origin);
  FitLayerAfterLift();
  gSel.lifted = false;
  gSel.before.clear();
  gSel.beforeAlpha.clear();
  gSel.floating.clear();
  gSel.origin.clear();
  // An empty rectangle: with inclusive edges, right -1 and left 0 give a width of 0.
  gSel.touched = EdRect{0, -1, 0, -1};
  gSel.cutOnMove = false;
  gSel.backAtLift = false;
  gSel.status = 0;
  SetPickedSelection(false);
}

namespace {

// The floating pixels kept from before the selection's last change, when they have the
// floating pixels' size.
const std::vector<uint8_t>* KeptEarlier() {
  if (!SelectionLifted() || !dynamic_cast<PictSel*>(CurrentTool()) || !PictureUsable()) return nullptr;
  const FloatPlace& was = gSel.saved;
  const int32_t w = was.baseRect.right - was.baseRect.left + 1, h = was.baseRect.bottom - was.baseRect.top + 1;
  // Width and height are checked as well as the byte count, because 20 x 30 and 30 x 20 pixels
  // take equally many bytes but their rows do not match.
  if (w != FloatWidth() || h != FloatHeight() || was.floating.size() != gSel.floating.size()) return nullptr;
  return &was.floating;
}

}  // namespace

bool CanUndoFade() {
  const std::vector<uint8_t>* was = KeptEarlier();
  // Identical pixels leave nothing to fade; the whole buffers are compared only after the cheaper
  // tests pass.
  return was && !was->empty() && *was != gSel.floating;
}

// The caller's buffer needs FloatHeight() rows of rowBytes, each at least as wide as the pixel
// row. On false it is left untouched.
bool KeptEarlierPixels(uint8_t* rows, int32_t rowBytes) {
  const std::vector<uint8_t>* was = KeptEarlier();
  if (!was || was->empty()) return false;
  const size_t width = (size_t)FloatWidth() * BytesPerPixel(gSel.picture);
  CopyRows(rows, (size_t)rowBytes, was->data(), width, width, FloatHeight());
  return true;
}
