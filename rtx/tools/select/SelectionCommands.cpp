// The commands of a selection: the layer floated to be scaled, parts, widening,
// transparency, shadows, the edit commands, and the hooks the tool host calls.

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

EdBase* MakeSelectTool(int32_t id) { return new PictSel(id); }

void StartMoveToolOverFloat(bool layerScaling) {
  auto* tool = dynamic_cast<PictSel*>(CurrentTool());
  if (!tool) {
    DestroyCurrentTool();
    const int32_t id = ToolEvents.toolId;
    ToolEvents.toolId = id >= kRectSelectTool && id <= kSameColourSelectTool ? id : CurrentSelectionCommand();
    tool = new PictSel(ToolEvents.toolId);
    SetCurrentTool(tool);
  }
  if (layerScaling && SelectionExists() && gSel.layerFloat) {
    SetSelectionTransformMode(kScaleMode);
    tool->ReturnTo(gLayerReturnId);
    LayerLifted = 1;
  }
  tool->FollowMoveHints();
}

bool StartLayerTransform() {
  vdatadef* p = gCurrentPicture;
  const Plane t = TargetPlane(p);
  if (t.kind != kPlaneLayer || LayerLifted) return false;
  const int32_t previous = ToolEvents.toolId;
  if (EdBase* tool = CurrentTool()) {
    if (tool->QueryToolChange(CM_RTX_LAYER_TRANSFORM) == 0) return false;
    DestroyCurrentTool();
  }
  if (gSel.picture) CommitSelection();
  ToolEvents.toolId = CurrentSelectionCommand();
  PictHold s;
  s.picture = p;
  s.region.rect = t.rect;
  try {
    s.region.mask.assign((size_t)s.region.Width() * s.region.Height(), 255);
  } catch (const std::bad_alloc&) {
    return false;
  }
  StopOutline();
  gSel = std::move(s);
  // The layer floats as it is, never as the visible layers make it up.
  gSel.layerFloat = true;
  if (!Lift(false)) {
    ForgetSelection();
    return false;
  }
  LayerLifted = 1;
  StartOutline();
  PublishEditState();
  // The selection tool takes the layer into scaling once the view shows it lifted.
  const bool selecting = previous >= kRectSelectTool && previous <= kSameColourSelectTool;
  gLayerReturnId = selecting ? 0 : previous;
  PostDeferredToolCommand(kDeferredLayerScaling);
  return true;
}

// Command 5: a part of the library becomes a floating selection named after it. The tool in
// force gives way only once a part is chosen.
namespace {

// The stamp in force, which takes a pasted or called-up picture as its image (the stamp
// roller keeps its set).
PictStamp* CurrentStamp() {
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  return stamp && stamp->toolId == kStampTool ? stamp : nullptr;
}

// An image of the picture's depth becomes the stamp's; true when the stamp took its planes.
bool GiveImageToStamp(PictStamp* stamp, const Colorpctldef& image) {
  return gCurrentPicture && image.pixels && image.bits == gCurrentPicture->bits && stamp->UseImage(image);
}

}  // namespace

bool CallPartAsSelection() {
  if (!PictureUsable()) return false;
  Colorpctldef part = {};
  char* name = nullptr;
  HWND owner = GetActiveWindow();
  if (!SelectLibraryPart(owner, &part, kPartsChoose, &name, nullptr, nullptr, 0)) return false;
  // With the stamp chosen the part becomes its image; the stamp stays.
  if (PictStamp* stamp = CurrentStamp()) {
    if (!GiveImageToStamp(stamp, part)) FreePictureBits(&part);
    FreeBlock(name);
    return true;
  }
  const bool madeWay = MakeWayForFloat(CM_RTX_PARTS_CALL, kRectSelectTool);
  const bool ok = madeWay && FloatPictureAsSelection(part);
  if (ok && name) gSel.name = name;
  FreePictureBits(&part);
  FreeBlock(name);
  if (madeWay) PostDeferredToolCommand(kDeferredMoveTool);
  return ok;
}

// Commands 29 (a part), 10048 (a tile) and 10049 (a pen tip): the selected pixels go into
// a library.
bool RegisterSelectionAsPart(int32_t command) {
  Colorpctldef image = {};
  if (!SelectionPicture(&image)) return false;
  if (command == CM_RTX_TILE_FROM_FLOAT) RegisterFloatAsTexture(&image);
  else if (command == CM_RTX_PEN_FROM_FLOAT) RegisterFloatAsPenTip(&image);
  else {
    // The part is offered under the selection's own name when it has one.
    char name[64] = {};
    gSel.name.copy(name, sizeof name - 1);
    char* given = name;
    SelectLibraryPart(GetActiveWindow(), &image, 0, &given, nullptr, nullptr, 0);
  }
  FreePictureBits(&image);
  return true;
}

// The selection takes a new extent: its mask over rect and, when lifted, the floating
// pixels there (rows of the rectangle's width). One that is not lifted keeps only what lies
// on the picture. False when nothing would be left.
bool ReshapeSelection(const EdRect& rect, std::vector<uint8_t> mask, std::vector<uint8_t> pixels) {
  if (!SelectionExists()) return false;
  const EdRect old = gSel.region.rect;
  const EdRect was = gSel.mode ? WithHandles(old) : old;
  SelectionRegion next;
  next.rect = rect;
  next.mask = std::move(mask);
  if (!gSel.lifted) {
    EdRect on = rect;
    const EdRect whole = PictureRect(gSel.picture);
    if (!RectIntersect(&whole, &on)) return false;
    SelectionRegion clipped;
    clipped.rect = on;
    clipped.mask.resize((size_t)clipped.Width() * clipped.Height());
    for (int32_t y = on.top; y <= on.bottom; ++y)
      std::memcpy(clipped.mask.data() + (size_t)(y - on.top) * clipped.Width(),
                  next.mask.data() + (size_t)(y - rect.top) * next.Width() + (on.left - rect.left), (size_t)clipped.Width());
    clipped = TrimmedRegion(clipped);
    if (clipped.Empty()) return false;
    gSel.region = std::move(clipped);
    RepaintRegion(was);
    RepaintRegion(gSel.mode ? WithHandles(gSel.region.rect) : gSel.region.rect);
    return true;
  }
  FloatPlace before = PlaceNow();
  gSel.region = std::move(next);
  gSel.floating = std::move(pixels);
  KeepStepBefore(std::move(before));
  gSel.baseRect = rect;
  OffsetRect(&gSel.baseRect, -gSel.dx, -gSel.dy);
  // The reshaped pixels are the base of the next transform.
  gSel.transformed = false;
  gSel.source = FloatPixels{};
  EdRect area = old;
  Grow(&area, rect);
  Render(area);
  Grow(&gSel.touched, area);
  RepaintRegion(area);
  RepaintRegion(was);
  return true;
}

bool WidenSelection(int32_t amount, uint32_t edgeValue) {
  if (!SelectionExists() || !PictureUsable() || amount == 0) return false;
  const vdatadef* p = gSel.picture;
  const SelectionRegion& r = gSel.region;
  if (r.Width() + 2 * amount < 1 || r.Height() + 2 * amount < 1) return false;
  EdgeImage in, out;
  in.width = r.Width(), in.height = r.Height(), in.bpp = BytesPerPixel(p);
  in.mask = r.mask;
  // Not lifted, the new edge shows the picture's own pixels: every selected pixel counts fully.
  if (gSel.lifted) in.pixels = gSel.floating;
  else
    for (uint8_t& m : in.mask)
      if (m) m = 255;
  // Indexed pictures take a pixel or leave it: their edges are not graded.
  if (!TargetPlane(p).blends) edgeValue = 100;
  const bool ok = amount > 0 ? WidenEdgeImage(in, amount, edgeValue, SelectionWidenColour.Get(), &out)
                             : NarrowEdgeImage(in, -amount, &out);
  if (!ok) return false;
  const EdRect rect{r.rect.left - amount, r.rect.right + amount, r.rect.top - amount, r.rect.bottom + amount};
  if (!ReshapeSelection(rect, std::move(out.mask), std::move(out.pixels))) return false;
  if (amount > 0) gSel.softEdge = true;
  return true;
}

bool SelectionSoftEdged() { return SelectionExists() && gSel.softEdge; }

bool RunWidenSelection() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.widenSelectionDialog) return false;
  if (!TheToolHost.widenSelectionDialog(!gSel.lifted)) return false;
  return WidenSelection(SelectionWidenAmount.Get(), SelectionWidenEdge.Get());
}

bool CloseSelectionInOnObject() {
  if (!SelectionExists() || !PictureUsable()) return true;  // nothing to close in on
  const EdRect rough = gSel.region.rect;
  DropBackgroundFromSelection(kTrimToContentCommand);
  const EdRect r = gSel.region.rect;
  if (r.right - r.left >= rough.right - rough.left && r.bottom - r.top >= rough.bottom - rough.top) return true;
  try {
    if (!gSel.lifted) {
      const EdRect margin{r.left - 1, r.right + 1, r.top - 1, r.bottom + 1};
      std::vector<uint8_t> all((size_t)(margin.right - margin.left + 1) * (margin.bottom - margin.top + 1), 255);
      ReshapeSelection(margin, std::move(all), {});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return WidenSelection(1, SelectionWidenEdge.Get());
}

bool SelectionOutlineInput(OutlineInput* out) {
  if (!SelectionExists() || !PictureUsable()) return false;
  const vdatadef* p = gSel.picture;
  const SelectionRegion& r = gSel.region;
  const Plane t = SampledPlane(p);
  const int32_t w = r.Width(), h = r.Height(), bpp = t.Bpp();
  try {
    out->grey.resize((size_t)w * h);
    out->mask = r.mask;
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool levels = t.kind == kPlaneMask || t.kind == kPlaneAlpha || (p->flags & kPictGrey);
  out->width = w, out->height = h, out->originX = r.rect.left, out->originY = r.rect.top;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = r.rect.left + x, py = r.rect.top + y;
      uint32_t v = t.background;
      if (gSel.lifted) {
        const unsigned char* q = gSel.floating.data() + ((size_t)y * w + x) * bpp;
        v = bpp == 3 ? (uint32_t)(q[0] | q[1] << 8 | q[2] << 16) : q[0];
      } else if (t.Has(px, py)) {
        v = t.Get(px, py);
      }
      uint32_t red, green, blue;
      if (bpp == 3) blue = v & 0xFF, green = (v >> 8) & 0xFF, red = (v >> 16) & 0xFF;
      else if (levels) red = green = blue = t.bits == 1 ? (v ? 255 : 0) : v;
      else red = p->palette[v & 0xFF].red, green = p->palette[v & 0xFF].green, blue = p->palette[v & 0xFF].blue;
      out->grey[(size_t)y * w + x] = (uint8_t)((299 * red + 587 * green + 114 * blue + 5) / 1000);
    }
  return true;
}

bool RunSelectionTransparency() {
  if (!SelectionExists() || !PictureUsable() || !TheToolHost.selectionTransparencyDialog) return false;
  FloatingPixelsView view;
  if (!BeginFloatingChange(&view)) return false;
  Colorpctldef image = {};
  image.flags = CPF_MASK | CPF_MASK8 | (gSel.picture->flags & kPictGrey ? CPF_GREY : 0);
  image.bits = (uint16_t)(view.bpp * 8);
  image.width = (uint32_t)view.width;
  image.height = (uint32_t)view.height;
  image.rowBytes = view.rowBytes;
  image.maskRowBytes = view.maskRowBytes;
  image.planeSize = (uint32_t)(view.rowBytes * view.height);
  image.pixels = view.pixels;
  image.mask = view.mask;
  static TransparencySettings settings = {kTransEdge, 0, 0, 0, 100, 1, 50, 0};
  const bool kept = TheToolHost.selectionTransparencyDialog(&settings, image) && ApplyTransparencyToMask(settings, image);
  EndFloatingChange(kept);
  return kept;
}

bool ShadowPossible() {
  // Shadows fall on pictures and layers of full colour or grey levels.
  const Plane t = TargetPlane(gCurrentPicture);
  return (t.kind == kPlanePixels || t.kind == kPlaneLayer) && t.blends;
}

bool ShadowSelection(bool beside) {
  if (!SelectionExists() || !ShadowPossible()) return false;
  vdatadef* p = gSel.picture;
  // The shadow lies around the lifted pixels: a selection still in the picture is cut out.
  if (!gSel.lifted && !Lift(false)) return false;
  if (gSel.cutOnMove) {
    gSel.cutOnMove = false;
    CutFloatSourceArea();
  }
  const SelectionRegion& r = gSel.region;
  EdgeImage in;
  in.width = r.Width(), in.height = r.Height(), in.bpp = BytesPerPixel(p);
  in.mask = r.mask;
  in.pixels = gSel.floating;
  ShadowRequest request;
  request.beside = beside;
  request.x = beside ? ShadowOffsetX.Get() : ShadowAroundX.Get();
  request.y = beside ? ShadowOffsetY.Get() : ShadowAroundY.Get();
  request.colour = ShadowColour.Get();
  request.opacity = ShadowOpacity.Get();
  request.kind = ShadowKind.Get();
  request.blur = ShadowBlur.Get();
  const GradationDef* gradation = TheToolHost.shadowGradation ? TheToolHost.shadowGradation() : nullptr;
  if (gradation) request.gradation = *gradation;
  else {
    request.gradation.stopWord = 2;
    request.gradation.colours[1] = 0xFFFFFF;
    request.gradation.positions[1] = 100;
  }
  EdgeImage out;
  int32_t atX = 0, atY = 0;
  const HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const bool made = MakeShadowImage(in, request, BackgroundBytes(p), &out, &atX, &atY);
  ::SetCursor(was);
  if (!made) return false;
  // The image's own pixels stay where they were; the shadow widens the rectangle.
  const EdRect rect{r.rect.left - atX, r.rect.left - atX + out.width - 1, r.rect.top - atY,
                    r.rect.top - atY + out.height - 1};
  return ReshapeSelection(rect, std::move(out.mask), std::move(out.pixels));
}

bool RunSelectionShadow(int32_t command) {
  if (!SelectionExists() || !ShadowPossible() || !TheToolHost.shadowDialog) return false;
  const bool beside = command == kShadowBesideCommand;
  if (!TheToolHost.shadowDialog(beside ? 1 : 0)) return false;
  return ShadowSelection(beside);
}

namespace {

// The floating pixels drawn again where they float and wherever the lift touched.
void RenderLiftedAgain() {
  EdRect area = gSel.region.rect;
  Grow(&area, gSel.touched);
  Render(area);
  RepaintRegion(area);
}

}  // namespace

void SetFloatWriteMode(char mode) {
  if (!SelectionExists() || !gSel.lifted || gSel.writeMode == mode) return;
  gSel.writeMode = mode;
  RenderLiftedAgain();
}

void ShowSelectionOverMask() {
  if (SelectionLifted() && !gSel.layerFloat) RenderLiftedAgain();
}

namespace {

bool RunSelectionCommandOnTool(int32_t command);

}  // namespace

bool RunSelectionCommand(int32_t command) {
  const bool ran = RunSelectionCommandOnTool(command);
  if (auto* tool = dynamic_cast<PictSel*>(CurrentTool())) tool->FollowMoveHints();
  return ran;
}

namespace {

bool RunSelectionCommandOnTool(int32_t command) {
  auto ensureTool = [] {
    if (!dynamic_cast<PictSel*>(CurrentTool())) {
      // The tool in force goes first: its key hints and guidance end before the new tool's.
      DestroyCurrentTool();
      ToolEvents.toolId = kRectSelectTool;
      ToolEvents.selectionMode = 0;
      SetCurrentTool(MakeSelectTool(kRectSelectTool));
    }
  };
  switch (command) {
    case CM_RTX_COPY:
    case CM_RTX_COPY_KEPT:
      SetClipboardKeepFlag(command == CM_RTX_COPY_KEPT);
      CopySelection();
      return true;
    case CM_RTX_END_STAMP_CALL: EndStampCallUp(); return true;
    case CM_RTX_CUT: CutSelection(); return true;
    case CM_RTX_PASTE:
    case CM_RTX_PASTE_PICTURE:
      // With the paint bucket chosen the picture becomes its tile; the bucket stays.
      if (auto* bucket = dynamic_cast<Paint*>(CurrentTool())) {
        Colorpctldef clip = {};
        if (gCurrentPicture && gCurrentPicture->pixels &&
            GetPictureFromClipboard(true, &clip, nullptr, nullptr, command == CM_RTX_PASTE_PICTURE) == kClipReadDone)
          bucket->UseTile(clip);
        else
          FreeClipboardPicture(&clip);
        return true;
      }
      // With the stamp chosen the picture becomes its image; the stamp stays.
      if (PictStamp* stamp = CurrentStamp()) {
        Colorpctldef clip = {};
        if (!gCurrentPicture || !gCurrentPicture->pixels ||
            GetPictureFromClipboard(true, &clip, nullptr, nullptr, command == CM_RTX_PASTE_PICTURE) != kClipReadDone ||
            !GiveImageToStamp(stamp, clip))
          FreeClipboardPicture(&clip);
        return true;
      }
      if (!MakeWayForFloat(command, kRectSelectTool)) return true;
      PasteAsSelection(command == CM_RTX_PASTE_PICTURE);
      PostDeferredToolCommand(kDeferredMoveTool);
      return true;
    case CM_RTX_SELECT_ALL_MASKED:
      ensureTool();
      SelectAllOutsideMask();
      return true;
    case CM_RTX_SELECT_ALL:
      ensureTool();
      SelectAllPicture();
      return true;
    case CM_RTX_SELECT_NONE: CommitSelection(); return true;
    case CM_RTX_PARTS_CALL:
      CallPartAsSelection();
      return true;
    case CM_RTX_PARTS_REGISTER:
    case CM_RTX_TILE_FROM_FLOAT:
    case CM_RTX_PEN_FROM_FLOAT:
      RegisterSelectionAsPart(command);
      return true;
    case CM_RTX_SELECT_REST:
      // Once moved, the selection is no longer a part of the picture to invert.
      if (SelectionExists() && !SelectionLifted()) InvertSelection();
      return true;
    case kDropBackgroundCommand:
    case kTrimToContentCommand:
      DropBackgroundFromSelection(command);
      return true;
    case kScaleMode:
    case kRotateMode:
    case kSlideMode:
    case kTrapezoidMode:
    case kFreeCornerMode:
      SetSelectionTransformMode(command);
      return true;
    case kNumericTransformCommand:
      RunNumericTransform();
      return true;
    case kAutoOutlineCommand:
      RunAutoOutlineSelect();
      return true;
    case kEditLastPolygonCommand:
      EditLastSelectionPolygon();
      return true;
    case kSelectionTransparencyCommand:
      RunSelectionTransparency();
      return true;
    case kWidenSelectionCommand:
      RunWidenSelection();
      return true;
    case kShadowBesideCommand:
    case kShadowAroundCommand:
      RunSelectionShadow(command);
      return true;
    default: return false;
  }
}

}  // namespace

void InstallSelectionHooks() {
  TheToolHost.floatingSelectionExists = [] {
    const EdBase* tool = CurrentTool();
    return SelectionExists() && (!tool || tool->WorksOnSelection());
  };
  TheToolHost.floatingSelectionPending = [] { return SelectionLifted(); };
  TheToolHost.floatOutlineActive = [] { return gSel.outlineOn; };
  TheToolHost.advanceFloatOutline = OutlineTick;
  TheToolHost.setFloatOutlineVisible = [](bool on) {
    if (on) StartOutline();
    else StopOutline();
  };
}
