// Output rendering: the fixed photos are resampled into the output grid strip by strip
// (16 rows), through a filter fitted to each 16 × 16 block's footprint, brightened toward
// their edges and blended by a weight that grows with the distance from each photo's edge,
// on white.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

int CVkCore::PrepareOutput(int left, int top, int right, int bottom, int width, int shape) {
  if (fixedCount <= 0) return -1;
  outputRect = CRect(left, top, right, bottom);
  outputShape = shape;
  SetOutputFrame(outputRect, width);
  return BeginOutput();
}

void CVkCore::SetOutputFrame(CRect rect, int width) {
  if (rect.right - rect.left <= 0) rect.right = rect.left + 16;
  if (rect.bottom - rect.top <= 0) rect.bottom = rect.top + 16;
  outputRect = rect;
  double aspect = (double)(rect.bottom - rect.top) / (rect.right - rect.left);
  outputWidth = Clamp(width, 1, 32766);
  outputHeight = (int)(outputWidth * aspect);
  double k = (double)outputWidth / (rect.right - rect.left);
  int pl = (int)(rect.left * k), pt = (int)(rect.top * k);
  outputPixelRect = CRect(pl, pt, pl + outputWidth, pt + outputHeight);
  outputOrigin = CPoint(-pl, -pt);
  outputScale = (double)(rect.right - rect.left) / outputWidth;
}

int CVkCore::BeginOutput() {
  if (fixedCount <= 0) return -1;
  BuildRenderOrder();
  blocksAcross = (outputWidth - 1) / 16 + 1;
  blocksDown = (outputHeight - 1) / 16 + 1;
  blockCount = blocksAcross * blocksDown;
  blockFlags.assign((size_t)blocksAcross, 1);
  if (outputShape == 2) {
    const CRect& r = outputRect;
    shapeRadii = Vec2d((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    shapeCentre = Vec2d((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  ResetProgress();
  counters[1] = fixedCount * blocksDown;
  counters[2] = 2 * fixedCount * blocksDown;
  return 1;
}

void CVkCore::BuildRenderOrder() {
  renderList.RemoveAll();
  ForEachPhoto(photos, [&](CKpic* p) {
    if (p->layoutState < 3) {
      renderList.AddTail(p);
      return;
    }
    double g = 0.9 * p->focal;
    for (POSITION pos = renderList.GetHeadPosition(); pos;) {
      POSITION at = pos;
      CKpic* q = static_cast<CKpic*>(renderList.GetNext(pos));
      if (q->focal <= g || q->layoutState < 3) {
        renderList.InsertBefore(at, p);
        return;
      }
    }
    renderList.AddTail(p);
  });
}

BOOL CVkCore::BlockTouchesPhoto(CKpic* photo, int x0, int y0) {
  const CPoint corners[4] = {{x0, y0}, {x0 + 15, y0}, {x0 + 15, y0 + 15}, {x0, y0 + 15}};
  for (int i = 0; i < 4; ++i) {
    Vec2d s = CompositionToDirection(OutputToComposition(corners[i].x, corners[i].y));
    if (i == 0 && method >= 10 && method <= 29 && std::fabs(photo->yaw - s.x) > kPi) return FALSE;
    if (photo->SeesDirection(s)) return TRUE;
  }
  return FALSE;
}

int CVkCore::RenderStrip(int strip, CArray<uint32_t, uint32_t>& buffer) {
  int n = buffer.GetSize();
  std::vector<ColorSum> acc((size_t)n);
  for (int32_t& f : blockFlags) f = 1;
  int completed = 0;
  for (int pass = 0; pass < 3; ++pass) {
    int r = 0;
    for (POSITION pos = renderList.GetHeadPosition(); pos;) {
      CKpic* p = static_cast<CKpic*>(renderList.GetNext(pos));
      if (p->layoutState < 3) continue;
      int w = p->Width(), h = p->Height(), radius;
      if (pass < 2) {
        int div = pass == 0 ? 4 : 8;
        CRect s = p->size;
        s.DeflateRect(w / div, h / div);
        radius = (int)std::hypot(s.Height() / 2, s.Width() / 2);
      } else {
        radius = (int)std::hypot(h, w);
      }
      r = RenderPhotoStrip(strip, p, acc, radius);
      if (r <= -1) break;
      if (r >= 1) ++completed;
      counters[pass < 2 ? 2 : 1] -= 1;
      PollProgress();
      if (progressState < 0) break;
    }
    if (r <= -1 || progressState < 0) return -1;
  }
  for (int i = 0; i < n; ++i) {
    ColorSum c = acc[(size_t)i];
    if (c.w == 0) c = kWhite;
    buffer[i] = c.ToPixel();
  }
  return completed;
}

namespace {
double AxisWeight(int mode, double v) {
  if (mode == 2) return v <= 0.35 ? 2.0 : 1 + std::cos((v - 0.35) * kPi / 0.3);
  double u = kPi * v + 0.00000001;
  double w = std::sin(u) / u;
  return u > kPi ? w / 2 : w;
}
}  // namespace

int CVkCore::RenderPhotoStrip(int strip, CKpic* photo, std::vector<ColorSum>& acc, int radius) {
  if (!photo) return 0;
  if (progressState == -1) return -1;
  int w = photo->Width(), h = photo->Height();
  if (w <= 0) return -1;
  double maxdim = std::max(w, h);
  if (LoadPhotoPixels(photo) < 0 || !photo->IsLoaded()) {
    Status("%s という名前のファイルが読み込めません。", photo->path);
    return -1;
  }
  int cap = Clamp(w / 5, 120, 400);
  int y0 = Clamp(16 * strip, 0, outputHeight);
  const CRect& sz = photo->size;
  auto photoPos = [&](double x, double y) {
    return photo->DirectionToPixelPos(CompositionToDirection(OutputToComposition(x, y)));
  };
  auto outputPos = [&](const Vec2d& p) {
    return CompositionToOutput(DirectionToComposition(photo->PixelPosToDirection(p)));
  };
  for (int x0 = 0; x0 < outputWidth; x0 += 16) {
    int bx = x0 / 16;
    if (blockFlags[(size_t)bx] == 3) continue;
    if (!BlockTouchesPhoto(photo, x0, y0)) continue;
    Vec2d c(x0 + 8, y0 + 8);
    Vec2d A = photoPos(c.x, c.y);
    Vec2d bxv = photoPos(x0 + 9, y0 + 8) - A, byv = photoPos(x0 + 8, y0 + 9) - A;
    Vec2d j0 = outputPos(A + Vec2d(1.0, 0.0)) - c, j1 = outputPos(A + Vec2d(0.0, 1.0)) - c;
    double s = std::min(bxv.Length(), byv.Length());
    int mode;
    double f;
    if (s <= 1.0) {
      mode = 0;
      f = Clamp(2.5 * s - 0.5, 1.0, 2.0);
    } else if (s < 1.5) {
      mode = 1;
      f = 2.0;
    } else {
      mode = 2;
      f = 0.65;
    }
    int taps = Clamp((int)std::ceil(s * f * 1.414), 1, 10);
    int visited = 0, saturated = 0;
    for (int j = 0; j < 16; ++j) {
      int y = y0 + j;
      if (y >= outputHeight) break;
      for (int i = 0; i < 16; ++i) {
        int x = x0 + i;
        if (x >= outputWidth) break;
        ++visited;
        size_t idx = (size_t)(y - y0) * outputWidth + x;
        if (idx >= acc.size()) continue;
        ColorSum& slot = acc[idx];
        if (slot.w >= cap) {
          ++saturated;
          continue;
        }
        Vec2d C = OutputToComposition(x, y);
        if (outputShape == 2 &&
            std::hypot((C.x - shapeCentre.x) / shapeRadii.x, (C.y - shapeCentre.y) / shapeRadii.y) > 1.0)
          continue;
        Vec2d Q = photo->DirectionToImagePoint(CompositionToDirection(C));
        if (Q == InvalidPhotoPoint()) continue;
        Vec2d P = photo->ImagePointToPixel(Q);
        CPoint pi = FloorPoint(P);
        if (!sz.PtInRect(pi)) continue;
        double d = Q.Length();
        int e = std::min(std::min(pi.x - sz.left, sz.right - pi.x), std::min(pi.y - sz.top, sz.bottom - pi.y));
        e = std::min(std::min(e, radius - (int)d), 32766);
        if (e <= 0) continue;
        ColorSum sum;
        for (int a = 1 - taps; a <= taps; ++a)
          for (int b = 1 - taps; b <= taps; ++b) {
            CPoint tap(Clamp(pi.x + a, 0, w - 1), Clamp(pi.y + b, 0, h - 1));
            Vec2d v = Vec2d(tap.x, tap.y) - P;
            if (mode != 0) v = Vec2d(j0.x * v.x + j1.x * v.y, j0.y * v.x + j1.y * v.y);
            v = v.Abs();
            if (v.x > f || v.y > f) continue;
            int tw = (int)(AxisWeight(mode, v.x) * AxisWeight(mode, v.y) * 2000);
            sum.AddPixel(photo->PixelAt(tap.x, tap.y), tw);
          }
        if (!sum.Normalize()) sum = ColorSum::FromPixel(photo->PixelAt(pi.x, pi.y));
        if (edgeBrightening > 0) {
          double ratio = d / maxdim;
          int gain = Clamp((int)(20 * ratio * ratio * ratio * edgeBrightening), 0, 500);
          for (int32_t* ch : {&sum.r, &sum.g, &sum.b}) *ch = Clamp(*ch + (*ch * gain) / 1000, 0, 255);
        }
        int room = cap - slot.w;
        if (room > e) {
          slot.AddSum(sum, e);
        } else if (room > 0) {
          slot.AddSum(sum, room);
          ++saturated;
        } else {
          ++saturated;
        }
      }
    }
    if (visited > 0 && visited == saturated) blockFlags[(size_t)bx] = 3;
  }
  return progressState == -1 ? -1 : 1;
}
