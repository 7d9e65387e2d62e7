#include "rtx/tools/ShapeTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <windows.h>

#include "platform/Scoped.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/PaintTools.h"

std::vector<ShapePoint> TwoPointFigure(int32_t toolId, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto pt = [](int32_t x, int32_t y) {
    return ShapePoint{(int16_t)std::clamp(x, -32768, 32767), (int16_t)std::clamp(y, -32768, 32767)};
  };
  if (toolId == kLineTool) return {pt(x1, y1), pt(x2, y2)};
  const int32_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (toolId == kRectangleTool) return {pt(l, t), pt(r, t), pt(r, b), pt(l, b), pt(l, t)};
  // The ellipse through the middles of the rectangle's sides, one point a pixel or so of
  // its rim, closed on its first point.
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  const int32_t n = std::clamp((int32_t)(2 * 3.1416 * std::max(rx, ry)), 8, 4000);
  std::vector<ShapePoint> ring;
  for (int32_t i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    const ShapePoint q = pt((int32_t)std::lround(cx + rx * std::cos(a)), (int32_t)std::lround(cy + ry * std::sin(a)));
    if (ring.empty() || ring.back().x != q.x || ring.back().y != q.y) ring.push_back(q);
  }
  if (ring.size() > 1 && (ring.back().x != ring.front().x || ring.back().y != ring.front().y)) ring.push_back(ring.front());
  return ring;
}

TwoPointShape::TwoPointShape(int32_t id) { toolId = id; }

void TwoPointShape::DrawOutline() {
  if (!gViewDC) return;
  const int64_t z = gViewScale;
  auto v = [&](int32_t c) { return (int)(z * c / 16 + z / 32); };
  const int oldRop = ::SetROP2(gViewDC, R2_NOT);
  const ScopedSelectObject brush(gViewDC, ::GetStockObject(NULL_BRUSH));
  if (toolId == kLineTool) {
    ::MoveToEx(gViewDC, v(x1_), v(y1_), nullptr);
    ::LineTo(gViewDC, v(x2_), v(y2_));
  } else {
    const int l = v(std::min(x1_, x2_)), r = v(std::max(x1_, x2_)) + 1;
    const int t = v(std::min(y1_, y2_)), b = v(std::max(y1_, y2_)) + 1;
    if (toolId == kRectangleTool) ::Rectangle(gViewDC, l, t, r, b);
    else ::Ellipse(gViewDC, l, t, r, b);
  }
  ::SetROP2(gViewDC, oldRop);
}

int32_t TwoPointShape::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  if (code == kToolLeftDown && !dragging_) {
    if (!gCurrentPicture) return 0;
    x1_ = x2_ = ToolEvents.pictX;
    y1_ = y2_ = ToolEvents.pictY;
    dragging_ = true;
    flags |= kToolInputActive;
    DrawOutline();
    drawn_ = true;
    return 1;
  }
  if (code == kToolLeftUp && dragging_) {
    if (drawn_) DrawOutline();
    drawn_ = false;
    dragging_ = false;
    flags &= ~kToolInputActive;
    x2_ = ToolEvents.pictX;
    y2_ = ToolEvents.pictY;
    // A click without a drag draws nothing.
    if (x1_ == x2_ && y1_ == y2_) return 1;
    const std::vector<ShapePoint> figure = TwoPointFigure(toolId, x1_, y1_, x2_, y2_);
    SetShapeCommandId(toolId);
    StrokePolylineWithPen(kStrokeOutline, (int32_t)figure.size(), figure.data());
    return 1;
  }
  return 0;
}

void TwoPointShape::OnMouseMove() {
  if (!dragging_ || !(ToolEvents.eventCode & 1)) return;
  if (ToolEvents.pictX == x2_ && ToolEvents.pictY == y2_) return;
  if (drawn_) DrawOutline();
  x2_ = ToolEvents.pictX;
  y2_ = ToolEvents.pictY;
  DrawOutline();
  drawn_ = true;
}

void TwoPointShape::DrawFeedback(const EdRect*) {
  if (dragging_ && drawn_) DrawOutline();
}

void TwoPointShape::Cancel() {
  if (drawn_) DrawOutline();
  drawn_ = false;
  dragging_ = false;
  flags &= ~kToolInputActive;
}

PaintBucket::PaintBucket() {
  toolId = kPaintBucketTool;
  penFlags_ = kPenDrawCtrlScrolls;
  ownCursor_ = 10;
  LeaveKeepUnderWriteMode();
}

bool PaintBucket::BeginStroke() {
  if (PenDrawOp::BeginStroke()) return true;
  vdatadef* p = gCurrentPicture;
  if (!(ToolEvents.eventCode & 1) || !p || !p->pixels) return false;
  if ((p->flags & kPictAlphaEdit) && (p->flags & kPictProtectTransparent)) return false;
  // The pixel actually clicked, not the grid-snapped one.
  const int32_t x = ToolEvents.rawPictX, y = ToolEvents.rawPictY;
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  SetRegionLimits(0, 0, p->width - 1, p->height - 1);
  unsigned char* region = BuildSameColourRegion(x, y, kRegionPictureMode | kRegionColourRange);
  const int32_t stride = RegionRowBytes();
  SetRegionLimits(0, 0, -1, -1);
  if (!region) return false;
  EdRect bounds = RegionBounds;
  Colorpctldef mask = {};
  mask.bits = 1;
  mask.width = (uint32_t)p->width;
  mask.height = (uint32_t)p->height;
  mask.rowBytes = stride;
  mask.planeSize = (uint32_t)(stride * p->height);
  mask.pixels = region;
  const EdRect whole = {0, p->width - 1, 0, p->height - 1};
  HideTrackCursor();
  BeginUndoStep(toolId);
  SaveAreaForUndo(p->alpha ? 1 : 0, &bounds);
  bool filled = false;
  {
    FullCPCTL fill(kFillColour, &mask, whole, GradationAngle.Get());
    // The fill tool's own opacity (its panel's transparency), full while it is off.
    const uint8_t opacity = FillToolOpacity.Get();
    fill.SetOpacityPercent((opacity & 0x80) ? 100 : std::min(opacity & 0x7F, 100));
    if (fill.IsReady()) {
      fill.FillMaskedRows();
      filled = true;
    }
  }
  FreeBlock(region);
  if (filled) {
    p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
    PushPixelUndoStep();
    RedrawStrokeRect(bounds);
  } else {
    RevertPendingChange();
  }
  ShowTrackCursor();
  return true;
}

ColorPickup::ColorPickup(int32_t returnId) : returnId_(returnId) {
  toolId = kColourPickerTool;
  penFlags_ = kPenDrawCtrlScrolls;
  ownCursor_ = 13;
  activeShortcutMask = 7;
  flags |= kToolInputActive;
}

bool ColorPickup::BeginStroke() {
  if (PenDrawOp::BeginStroke()) return true;
  vdatadef* p = gCurrentPicture;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (!(ToolEvents.eventCode & 1) || !p || !p->pixels || x < 0 || y < 0 || x >= p->width || y >= p->height)
    return false;
  stay_ = (ToolEvents.modifiers & kToolModShift) != 0;
  const unsigned char* q = p->pixels + (size_t)y * p->rowBytes;
  if (p->bits == 24) {
    const uint32_t v = q[3 * x] | q[3 * x + 1] << 8 | q[3 * x + 2] << 16;
    std::memcpy(p->drawColours + 0, &v, 4);
    std::memcpy(p->drawColours + 8, &v, 4);
  } else if (p->bits == 8) {
    const uint8_t index = q[x];
    const PalletDef& e = p->palette[index];
    const uint32_t v = (uint32_t)e.blue | (uint32_t)e.green << 8 | (uint32_t)e.red << 16;
    std::memcpy(p->drawColours + 0, &v, 4);
    std::memcpy(p->drawColours + 8, &v, 4);
    p->drawColours[20] = p->drawColours[22] = index;
  } else {
    const uint8_t bit = (q[x >> 3] >> (7 - (x & 7))) & 1;
    p->drawColours[20] = p->drawColours[22] = bit;
  }
  picked_ = true;
  return true;
}

void ColorPickup::EndStroke() {
  PenDrawOp::EndStroke();
  if (!picked_) return;
  picked_ = false;
  NotifyToolPenChanged();
  // Back to the tool that was in force, unless Shift keeps the picker.
  if (!stay_ && returnId_ && returnId_ != toolId && TheToolHost.postViewCommand) TheToolHost.postViewCommand(returnId_);
}

EdBase* MakeShapeTool(int32_t id) {
  if (id == kColourPickerTool) return new ColorPickup(ToolReturnId());
  if (id == kPaintBucketTool) return new PaintBucket();
  return new TwoPointShape(id);
}
