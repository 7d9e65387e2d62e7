// Putting a selection down and taking it back; deleting, copying, cutting and pasting it;
// a picture floated as a selection.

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

// The floating layer put down: its pixels with their weights as the transparency, trimmed
// to what is not wholly transparent, become the layer's image as one undo step; the layer's
// planes first go back to what they were, with no step of their own.
bool CommitLayerFloat() {
  vdatadef* p = gSel.picture;
  const Plane t = TargetPlane(p);
  const SelectionRegion& r = gSel.region;
  Colorpctldef image = {};
  image.flags = CPF_MASK | CPF_MASK8 | ((p->flags & kPictGrey) ? CPF_GREY : 0);
  image.bits = (uint16_t)t.bits;
  image.width = (uint32_t)r.Width();
  image.height = (uint32_t)r.Height();
  if (p != gCurrentPicture || t.bits < 8 || !AllocPictureBits(&image)) return false;
  const int32_t bpp = t.Bpp(), w = r.Width();
  for (int32_t y = 0; y < r.Height(); ++y) {
    std::memcpy(image.pixels + (size_t)y * image.rowBytes, gSel.floating.data() + (size_t)y * w * bpp, (size_t)w * bpp);
    std::memcpy(image.mask + (size_t)y * image.maskRowBytes, r.mask.data() + (size_t)y * w, (size_t)w);
  }
  EdRect placement = r.rect;
  TrimPictureToOpaque(&placement, &image, t.background);
  gSel.shown = false;
  UndoCut();
  Render(gSel.touched);
  FitLayerAfterLift();
  const bool placed =
      TheToolHost.replaceCurrentLayerImage && TheToolHost.replaceCurrentLayerImage(&image, placement.left, placement.top);
  if (!placed) FreePictureBits(&image);
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
  SetPickedSelection(false);
  Clear();
  return placed;
}

}  // namespace

bool ClearUnderFloatMask(const EdRect& rect, const uint8_t* mask, bool binarise, uint32_t bandBytes) {
  return ClearUnderMask(TargetPlane(gCurrentPicture), gCurrentPicture, rect, mask, binarise, bandBytes);
}

bool CommitSelection() {
  if (!gSel.picture) return false;
  ShowWholeSelection();
  if (!gSel.lifted) {
    Clear();
    return true;
  }
  if (gSel.layerFloat) return CommitLayerFloat();
  vdatadef* p = gSel.picture;
  if (gSel.backAtLift && gSel.cutOnMove && p == gCurrentPicture) {
    // A copy lifted only for a filter that was taken back: nothing of it goes down (on a
    // layer it may hold the displayed image, which is not the layer's).
    PutBackUnliftedCopy();
    Clear();
    return true;
  }
  if (p->flags & kPictReadOnly) {
    // A picture that may not be edited takes nothing from the selection.
    RevertSelection();
    return true;
  }
  EdRect area = gSel.touched;
  const EdRect whole = PictureRect(p);
  const Plane t = LiftedPlane();
  if (p == gCurrentPicture && t.data && gSel.before.size() == t.Bytes() &&
      (t.kind == kPlaneLayer || RectIntersect(&whole, &area)) && RectIntersect(&t.rect, &area)) {
    // The undo engine keeps the area as it was before the lift: the kept plane takes back
    // the place cut out, and the changed rows step aside while it saves (outside the area
    // they are as they were).
    UndoCut();
    const bool alpha = t.alpha && gSel.beforeAlpha.size() == t.AlphaBytes();
    const size_t first = (size_t)(area.top - t.rect.top), rows = (size_t)(area.bottom - area.top + 1);
    auto exchange = [&] {
      std::swap_ranges(t.data + first * t.rowBytes, t.data + (first + rows) * t.rowBytes,
                       gSel.before.begin() + first * t.rowBytes);
      if (alpha)
        std::swap_ranges(t.alpha + first * t.alphaRowBytes, t.alpha + (first + rows) * t.alphaRowBytes,
                         gSel.beforeAlpha.begin() + first * t.alphaRowBytes);
    };
    {
      // A layer's planes are saved in the layer's own points.
      LayerPlaneScope scope(t.kind == kPlaneLayer || t.kind == kPlaneAlpha ? p : nullptr);
      EdRect local = area;
      if (scope.Active()) OffsetRect(&local, -t.rect.left, -t.rect.top);
      exchange();
      if (scope.Ready()) {
        BeginUndoStep(kRectSelectTool);
        SaveAreaForUndo(1, &local);
      }
      exchange();
      if (scope.Ready()) PushPixelUndoStep();
    }
    p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
    if (t.kind == kPlaneMask) p->flags |= kPictMaskChanged;
  }
  SetPickedSelection(false);
  Clear();
  return true;
}

void RevertSelection() {
  if (!gSel.picture) return;
  if (gSel.lifted && gSel.picture == gCurrentPicture) {
    EdRect area = gSel.touched;
    const EdRect whole = PictureRect(gSel.picture);
    if (RectIntersect(&whole, &area)) {
      gSel.shown = false;
      UndoCut();
      Render(area);
      RepaintRegion(area);
    }
  }
  SetPickedSelection(false);
  Clear();
}

bool DeleteSelection() {
  if (!SelectionExists()) return false;
  if (!gSel.lifted && !Lift(false)) return false;
  // Lifted as a copy only so that a filter's change shows, it is cut as a first move cuts it.
  if (gSel.cutOnMove) {
    gSel.cutOnMove = false;
    CutFloatSourceArea();
  }
  // The floating pixels go without being put down: the place they were lifted from stays
  // cut, the place they float over shows what lay under them.
  gSel.shown = false;
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.originRect);
  Render(area);
  Grow(&gSel.touched, area);
  return CommitSelection();
}

namespace selection_private {

// The selected pixels with the region as an 8-bit mask, in buffers the caller keeps.
// A 1-bit image keeps its pixels and its mask in bits (a mask bit set from half a grade on);
// the mask and transparency planes give grey images of their levels.
bool SelectionImage(std::vector<uint8_t>& pixels, std::vector<uint8_t>& mask, Colorpctldef* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const vdatadef* p = gSel.picture;
  const Plane t = TargetPlane(p);
  const SelectionRegion& s = gSel.region;
  const int32_t bpp = t.Bpp(), w = s.Width(), h = s.Height();
  std::vector<uint8_t> values, weights;
  if (gSel.lifted) {
    values = gSel.floating;
    weights = s.mask;
  } else if (!ReadSelected(SampledPlane(p), s, &values, &weights)) {
    return false;
  }
  // The mask and transparency planes' levels go out as grey pixels of the picture's depth,
  // so that a paste into any plane reads them as the same levels.
  const bool levels = t.kind == kPlaneMask || t.kind == kPlaneAlpha;
  const int32_t outBits = levels ? (p->bits == 24 ? 24 : 8) : t.bits;
  const int32_t outBpp = outBits == 24 ? 3 : 1;
  const bool bitImage = outBits == 1;
  const int32_t rowBytes = bitImage ? ((w + 31) / 32) * 4 : (w * outBpp + 3) & ~3;
  const int32_t maskRow = bitImage ? ((w + 7) / 8 + 3) & ~3 : (w + 3) & ~3;
  try {
    pixels.assign((size_t)rowBytes * h, 0);
    mask.assign((size_t)maskRow * h, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* to = pixels.data() + (size_t)y * rowBytes;
    unsigned char* m = mask.data() + (size_t)y * maskRow;
    if (levels) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t v = values[(size_t)y * w + x];
        const uint8_t level = t.bits == 1 ? (v ? 255 : 0) : v;
        for (int32_t c = 0; c < outBpp; ++c) to[x * outBpp + c] = level;
      }
      std::memcpy(m, weights.data() + (size_t)y * w, (size_t)w);
    } else if (!bitImage) {
      std::memcpy(to, values.data() + (size_t)y * w * bpp, (size_t)w * bpp);
      std::memcpy(m, weights.data() + (size_t)y * w, (size_t)w);
    } else {
      for (int32_t x = 0; x < w; ++x) {
        PutBit(to, x, values[(size_t)y * w + x] & 1);
        PutBit(m, x, weights[(size_t)y * w + x] >= 128);
      }
    }
  }
  Colorpctldef image = {};
  const bool grey = outBits == 8 && (levels || (p->flags & kPictGrey));
  image.flags = kPictHasMask | (bitImage ? 0 : kPictMask8) | (grey ? kPictGrey : 0);
  image.bits = (uint16_t)outBits;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  image.rowBytes = rowBytes;
  image.maskRowBytes = maskRow;
  image.planeSize = (uint32_t)(rowBytes * h);
  if (bitImage) image.color1 = 1, image.color0 = 0;
  image.pixels = pixels.data();
  image.mask = mask.data();
  *out = image;
  return true;
}

}  // namespace selection_private

namespace {

// The selected pixels (a lifted selection's floating ones) onto the clipboard, with the
// selection's name.
bool SelectionToClipboard() {
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (!SelectionImage(pixels, mask, &image)) return false;
  return PutPictureOnClipboard(image, gSel.name.empty() ? nullptr : gSel.name.c_str());
}

}  // namespace

bool CopySelection() {
  if (!SelectionToClipboard()) return false;
  // The selection stays selected after a copy; a floating one goes down where it floats
  // and stays selected there.
  if (!gSel.lifted) return true;
  const SelectionRegion region = gSel.region;
  const bool soft = gSel.softEdge;
  if (!CommitSelection() || !SelectRegion(region, kRegionNew)) return false;
  gSel.softEdge = soft;
  return true;
}

namespace selection_private {

// The tool in force before command 37, which the selection tool scaling the layer hands back.
int32_t gLayerReturnId = 0;

// A new floating image is coming: a selection tool in force stays to hold it; any other tool
// is asked and, unless it keeps the command, deleted, and the selection tool of selectionId
// is the tool to come (made by the deferred command 11 once the view shows the image).
bool MakeWayForFloat(int32_t command, int32_t selectionId) {
  if (dynamic_cast<PictSel*>(CurrentTool())) return true;
  if (EdBase* tool = CurrentTool()) {
    if (tool->QueryToolChange(command) == 0) return false;
    DestroyCurrentTool();
  }
  ToolEvents.toolId = selectionId;
  ToolEvents.selectionMode = (uint8_t)(selectionId - kRectSelectTool);
  return true;
}

int32_t CurrentSelectionCommand() { return kRectSelectTool + std::min<int32_t>(ToolEvents.selectionMode, 3); }

}  // namespace selection_private

bool RepeatSelectionImage() {
  Colorpctldef picture = {};
  if (!SelectionExists() || !SelectionPicture(&picture)) return false;
  const bool madeWay = MakeWayForFloat(CM_RTX_REPEAT_FIGURE, CurrentSelectionCommand());
  const bool floated = madeWay && FloatPictureAsSelection(picture);
  FreePictureBits(&picture);
  if (madeWay) PostDeferredToolCommand(kDeferredMoveTool);
  if (!floated) return false;
  // The copy comes up in the middle of the visible part of the picture.
  const vdatadef* p = gCurrentPicture;
  EdRect visible = PictureRect(p);
  if (TheToolHost.visiblePictRect) {
    EdRect v;
    if (TheToolHost.visiblePictRect(&v) && !EmptyRect(v)) visible = v;
  }
  const EdRect& at = gSel.baseRect;
  const int32_t dx = (visible.left + visible.right - at.left - at.right) / 2;
  const int32_t dy = (visible.top + visible.bottom - at.top - at.bottom) / 2;
  return MoveSelectionTo(dx, dy, false);
}

bool EndStampCallUp() {
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  // The roller's parts are a set of their own: it has no call-up to end.
  if (!stamp || dynamic_cast<PictStampRoller*>(stamp) || !stamp->Stamp().pixels) return false;
  Colorpctldef image = {};
  if (!CopyPicture(&image, &stamp->Stamp())) return false;
  if (!MakeWayForFloat(CM_RTX_END_STAMP_CALL, CurrentSelectionCommand())) {
    FreePictureBits(&image);
    return false;
  }
  ClearLastShape();
  const bool floated = FloatPictureAsSelection(image);
  FreePictureBits(&image);
  PostDeferredToolCommand(kDeferredMoveTool);
  return floated;
}

bool SelectionPicture(Colorpctldef* out) {
  std::vector<uint8_t> pixels, mask;
  Colorpctldef image = {};
  if (!SelectionImage(pixels, mask, &image)) return false;
  return CopyPicture(out, &image);
}

bool CutSelection() {
  if (!SelectionExists()) return false;
  // The selected pixels go to the clipboard and are cut; a floating selection (moved, pasted,
  // changed) is dropped without being put down first, so what lies under it stays.
  if (!gSel.layerFloat) return SelectionToClipboard() && DeleteSelection();
  // A floating layer is put down first (it becomes the layer's image), then cut where it lies.
  return CopySelection() && DeleteSelection();
}

bool PasteAsSelection(bool metafileOnly) {
  Colorpctldef clip = {};
  char* name = nullptr;
  if (GetPictureFromClipboard(true, &clip, &name, nullptr, metafileOnly) != kClipReadDone) {
    FreeBlock(name);
    return false;
  }
  const bool ok = FloatPictureAsSelection(clip);
  if (ok && name) gSel.name = name;
  FreeBlock(name);
  FreeClipboardPicture(&clip);
  return ok;
}

namespace {

// A pixel of an image (1, 8 or 24 bits) as the plane takes it: the plane's own depth as it
// is; for the mask and transparency planes its grey level (full colour and palette pixels by
// their luminance, a bit as 0 or 255), a 1-bit mask plane taking a bit from half on.
uint32_t ImagePixelFor(const Plane& t, const Colorpctldef& c, int32_t x, int32_t y, const vdatadef* p) {
  const unsigned char* row = c.pixels + (size_t)y * c.rowBytes;
  const uint32_t raw = c.bits == 24 ? (uint32_t)(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16)
                       : c.bits == 8 ? row[x]
                                     : (uint32_t)GetBit(row, x);
  if (t.kind != kPlaneMask && t.kind != kPlaneAlpha) return raw;
  uint32_t grey = raw ? 255 : 0;
  if (c.bits == 24) {
    grey = (299 * ((raw >> 16) & 0xFF) + 587 * ((raw >> 8) & 0xFF) + 114 * (raw & 0xFF) + 500) / 1000;
  } else if (c.bits == 8) {
    const PalletDef& e = p->palette[raw];
    grey = (c.flags & kPictGrey) ? raw : (299 * e.red + 587 * e.green + 114 * e.blue + 500) / 1000;
  }
  return t.bits == 1 ? (grey >= 128 ? 1 : 0) : grey;
}

}  // namespace

bool FloatPictureAsSelection(const Colorpctldef& clip, const POINT* at) {
  if (!PictureUsable()) return false;
  if (gSel.picture) CommitSelection();
  vdatadef* p = gCurrentPicture;
  const Plane plane = TargetPlane(p);
  const bool greyPlane = plane.kind == kPlaneMask || plane.kind == kPlaneAlpha;
  const bool depth = greyPlane ? (clip.bits == 1 || clip.bits == 8 || clip.bits == 24) : clip.bits == plane.bits;
  if (!depth || clip.width == 0 || clip.height == 0 || !clip.pixels) return false;
  EdRect visible = {0, p->width - 1, 0, p->height - 1};
  if (TheToolHost.visiblePictRect) {
    EdRect v;
    if (TheToolHost.visiblePictRect(&v) && !EmptyRect(v)) visible = v;
  }
  const int32_t bpp = plane.Bpp();
  const int32_t w = (int32_t)clip.width, h = (int32_t)clip.height;
  PictHold s;
  s.picture = p;
  s.originRect = at ? EdRect{at->x, at->x + w - 1, at->y, at->y + h - 1} : CenterPictureInView(w, h, visible);
  s.region.rect = s.originRect;
  s.baseRect = s.originRect;
  try {
    s.floating.resize((size_t)w * h * bpp);
    s.region.mask.assign((size_t)w * h, 255);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool hasMask = (clip.flags & kPictHasMask) && clip.mask && clip.maskRowBytes;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t v = ImagePixelFor(plane, clip, x, y, p);
      for (int32_t c = 0; c < bpp; ++c) s.floating[((size_t)y * w + x) * bpp + c] = (uint8_t)(v >> (8 * c));
      if (!hasMask) continue;
      const unsigned char* m = clip.mask + (size_t)y * clip.maskRowBytes;
      s.region.mask[(size_t)y * w + x] = (clip.flags & kPictMask8) ? m[x] : GetBit(m, x) ? 255 : 0;
    }
  return FloatHold(std::move(s));
}

bool SelectStampedPicture(const Colorpctldef& picture, int32_t x, int32_t y) {
  if (!PictureUsable() || !picture.pixels || picture.width == 0 || picture.height == 0) return false;
  const int32_t w = (int32_t)picture.width, h = (int32_t)picture.height;
  EdRect lies = {x, x + w - 1, y, y + h - 1};
  const EdRect whole = PictureRect(gCurrentPicture);
  if (!RectIntersect(&whole, &lies)) return false;
  const bool hasMask = (picture.flags & kPictHasMask) && picture.mask && picture.maskRowBytes;
  SelectionRegion region;
  region.rect = lies;
  try {
    region.mask.assign((size_t)region.Width() * region.Height(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t py = lies.top; py <= lies.bottom; ++py) {
    const int32_t row = py - y;
    const unsigned char* m = hasMask ? picture.mask + (size_t)row * picture.maskRowBytes : nullptr;
    const unsigned char* bits = picture.pixels + (size_t)row * picture.rowBytes;
    for (int32_t px = lies.left; px <= lies.right; ++px) {
      const int32_t i = px - x;
      const bool covered = hasMask ? ((picture.flags & kPictMask8) ? m[i] != 0 : GetBit(m, i) != 0)
                                   : picture.bits != 1 || GetBit(bits, i) != 0;
      if (covered) region.mask[(size_t)(py - lies.top) * region.Width() + (px - lies.left)] = 255;
    }
  }
  const bool outlined = gSel.outlineOn;
  if (!SelectRegion(region, kRegionNew)) return false;
  if (!outlined) StopOutline();
  return true;
}

namespace selection_private {

bool FloatHold(PictHold&& s) {
  s.lifted = true;
  s.touched = s.region.rect;
  StopOutline();
  gSel = std::move(s);
  GrowLayerForLift();
  if (!KeepPlane(TargetPlane(gSel.picture), &gSel)) {
    ForgetSelection();
    return false;
  }
  Render(gSel.touched);
  RepaintRegion(gSel.touched);
  SetPickedSelection(true);
  StartOutline();
  PublishEditState();
  return true;
}

bool StampFloatingCopy() {
  if (!SelectionLifted() || gSel.layerFloat || gSel.kind == kPlaneMask) return false;
  PictHold s;
  try {
    s.picture = gSel.picture;
    s.region = gSel.region;
    s.floating = gSel.floating;
    s.name = gSel.name;
  } catch (const std::bad_alloc&) {
    return false;
  }
  s.originRect = s.baseRect = s.region.rect;
  s.softEdge = gSel.softEdge;
  s.writeMode = gSel.writeMode;
  s.mode = gSel.mode;
  s.ringRadius = gSel.ringRadius;
  return CommitSelection() && FloatHold(std::move(s));
}

}  // namespace selection_private
