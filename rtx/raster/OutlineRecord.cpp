#include "rtx/raster/OutlineRecord.h"

#include <algorithm>
#include <cstdlib>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Arcs.h"

namespace {

int16_t Short(int32_t v) { return (int16_t)std::clamp(v, -32768, 32767); }

// What DrawOutlinePolygon sets up for the record: the dash pattern, whose bit that comes
// out at each step decides whether the pixel is drawn, and whether lines are stepped pixel
// by pixel (cells) or drawn as thin lines. The last inverted cell is not inverted again
// right after (below 100 % neighbouring pixels share a view pixel, and would cancel out).
struct OutlineDrawing {
  uint16_t pattern = 0xFFFF;
  bool stepping = false;
  bool anyCell = false;
  int32_t lastX = 0, lastY = 0;
};
OutlineDrawing gDrawing;

void PlotCell(int32_t x, int32_t y) {
  int32_t vx, vy;
  PictureToView(x, y, &vx, &vy);
  if (gDrawing.anyCell && vx == gDrawing.lastX && vy == gDrawing.lastY) return;
  PaintPixelCell(vx, vy);
  gDrawing.anyCell = true;
  gDrawing.lastX = vx;
  gDrawing.lastY = vy;
}

// The pattern turns left by one; the bit that comes out (now its lowest) decides.
void DashedPoint(int32_t x, int32_t y) {
  RotatePattern16(&gDrawing.pattern);
  if (gDrawing.pattern & 1) PlotCell(x, y);
}

// From the first point up to the last one, which the next line (or a closed shape's first
// point) draws: a shared corner is inverted once.
void SteppedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { StepLine(x0, y0, x1, y1, false, DashedPoint); }

void ThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t vx0, vy0, vx1, vy1;
  PictureToView(x0, y0, &vx0, &vy0);
  PictureToView(x1, y1, &vx1, &vy1);
  DrawXorLine(vx0, vy0, vx1, vy1);
}

// A whole ellipse ends on its first pixel: that one is not inverted twice.
struct ArcPlot {
  bool started = false;
  int32_t firstX = 0, firstY = 0;
};

void PlotArcPixel(int32_t x, int32_t y, void* context) {
  ArcPlot* arc = static_cast<ArcPlot*>(context);
  if (!arc->started) {
    arc->started = true;
    arc->firstX = x;
    arc->firstY = y;
  } else if (x == arc->firstX && y == arc->firstY) {
    return;
  }
  DashedPoint(x, y);
}

}  // namespace

OutlineRecord PolylineOutline(const std::vector<ShapePoint>& points, bool closed, uint16_t style) {
  OutlineRecord r;
  if (points.empty()) return r;
  const size_t n = std::min<size_t>(points.size(), closed ? 32766 : 32767);
  r.reserve(4 + 2 * n);
  r.push_back((int16_t)(kOutlinePolyline | style));
  r.push_back((int16_t)(n + (closed ? 1 : 0)));
  for (size_t i = 0; i < n; ++i) {
    r.push_back(points[i].x);
    r.push_back(points[i].y);
  }
  if (closed) {
    r.push_back(points.front().x);
    r.push_back(points.front().y);
  }
  return r;
}

OutlineRecord RectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t style) {
  const int16_t l = Short(std::min(x1, x2)), r = Short(std::max(x1, x2));
  const int16_t t = Short(std::min(y1, y2)), b = Short(std::max(y1, y2));
  return PolylineOutline({{l, t}, {l, b}, {r, b}, {r, t}}, true, style);
}

OutlineRecord ArcOutline(int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY, int32_t start,
                         int32_t end, int32_t rotation, uint16_t style) {
  return OutlineRecord{(int16_t)(kOutlineArc | style), Short(centreX), Short(centreY), Short(radiusX),
                       Short(radiusY), Short(start), Short(end), Short(rotation)};
}

OutlineRecord ListOutline(const std::vector<OutlineRecord>& parts, uint16_t style) {
  OutlineRecord r{(int16_t)(kOutlineList | style), (int16_t)parts.size()};
  r.resize(2 + parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    r[2 + i] = (int16_t)r.size();
    r.insert(r.end(), parts[i].begin(), parts[i].end());
  }
  return r;
}

void DrawOutlinePolygon(const int16_t* record) {
  if (!gViewDC || !record) return;
  SetPixelCellSize();
  const uint16_t style = (uint16_t)record[0] & 0xFF;
  gDrawing.pattern = style == kOutlineDotted ? 0xAAAA : 0xFFFF;
  gDrawing.stepping = style == kOutlineDotted || gViewScale > 16;
  gDrawing.anyCell = false;
  SetViewDrawColor(0xFFFFFF, 1);
  DrawOutlineRecord(record);
}

void DrawOutlineRecord(const int16_t* record) {
  switch ((uint16_t)record[0] & 0xFF00) {
    case kOutlinePolyline: {
      const int32_t count = record[1];
      const int16_t* p = record + 2;
      for (int32_t i = 1; i < count; ++i) {
        const int16_t* a = p + 2 * (i - 1);
        const int16_t* b = p + 2 * i;
        if (gDrawing.stepping) SteppedLine(a[0], a[1], b[0], b[1]);
        else ThinLine(a[0], a[1], b[0], b[1]);
      }
      // A single point is one pixel.
      if (count == 1) DashedPoint(p[0], p[1]);
      break;
    }
    case kOutlineArc: {
      ArcPlot arc;
      PointCollector plot;
      plot.plot = PlotArcPixel;
      plot.context = &arc;
      DrawArc(record[3], record[4], record[5], record[6], record[7], LongPoint{record[1], record[2]}, &plot);
      break;
    }
    case kOutlineList:
      for (int32_t i = 0; i < record[1]; ++i) DrawOutlineRecord(record + record[2 + i]);
      break;
    default:
      break;
  }
}
