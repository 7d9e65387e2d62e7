// Output rendering: the fixed photos are resampled into the output grid strip by strip
// (16 rows), through a filter fitted to each 16 × 16 block's footprint, brightened toward
// their edges and blended by a weight that grows with the distance from each photo's edge,
// on white. What a photo gives a pixel is the same in every pass, so it is worked out once
// a strip; the block columns of one photo's pass are shared among worker threads, which
// all finish before the progress is polled.
#include <algorithm>
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

int CVkCore::PrepareOutput(int left, int top, int right, int bottom, int width, int shape, int height) {
  if (fixedCount <= 0) return -1;
  outputRect = CRect(left, top, right, bottom);
  outputShape = shape;
  SetOutputFrame(outputRect, width, height);
  return BeginOutput();
}

void CVkCore::SetOutputFrame(CRect rect, int width, int height) {
  if (rect.right - rect.left <= 0) rect.right = rect.left + 16;
  if (rect.bottom - rect.top <= 0) rect.bottom = rect.top + 16;
  outputRect = rect;
  double aspect = (double)(rect.bottom - rect.top) / (rect.right - rect.left);
  outputWidth = Clamp(width, 1, 32766);
  if (height <= 0) {
    outputHeight = (int)(outputWidth * aspect);
    double k = (double)outputWidth / (rect.right - rect.left);
    int pl = (int)(rect.left * k), pt = (int)(rect.top * k);
    outputPixelRect = CRect(pl, pt, pl + outputWidth, pt + outputHeight);
    outputOrigin = CPoint(-pl, -pt);
    outputScale = (double)(rect.right - rect.left) / outputWidth;
    return;
  }
  // Both sides given (a side cut to whole pixels from the other): the picture has them, at
  // the finer of the two scales, so that it lies within the frame.
  outputHeight = Clamp(height, 1, 32766);
  outputScale = std::min((double)(rect.right - rect.left) / outputWidth, (double)(rect.bottom - rect.top) / outputHeight);
  int pl = (int)(rect.left / outputScale), pt = (int)(rect.top / outputScale);
  outputPixelRect = CRect(pl, pt, pl + outputWidth, pt + outputHeight);
  outputOrigin = CPoint(-pl, -pt);
}

int CVkCore::BeginOutput() {
  if (fixedCount <= 0) return -1;
  BuildRenderOrder();
  // Block data is kept (not its contents) for the photos still rendered.
  auto gone = [&](const std::pair<CKpic*, std::vector<OutputBlock>>& entry) {
    for (POSITION pos = renderList.GetHeadPosition(); pos;)
      if (renderList.GetNext(pos) == entry.first) return false;
    return true;
  };
  outputBlocks_.erase(std::remove_if(outputBlocks_.begin(), outputBlocks_.end(), gone), outputBlocks_.end());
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
  blockFlags.resize((size_t)std::max((outputWidth + 15) / 16, 0));
  for (int32_t& f : blockFlags) f = 1;
  ++renderSerial_;  // every photo's samples are worked out afresh for this strip
  stripPoints_.assign((size_t)n, OutputPoint());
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

// The weight of a mode-2 tap (both axes within the reach): the weights' product times 2000,
// truncated. The cosine is first taken from its series, within 1e-9 of the library's; only
// when the product then lies too near a whole number to be sure of its truncation is it
// worked out again with the library's cosine. Either way the result is the same number.
double FastRaisedCosine(double v) {
  if (v <= 0.35) return 2.0;
  double t = (v - 0.35) * kPi / 0.3 - 1.5707963267948966;  // cos(θ) = −sin(θ − π/2)
  double t2 = t * t;
  double sine = t * (1 + t2 * (-1.0 / 6 + t2 * (1.0 / 120 + t2 * (-1.0 / 5040 + t2 * (1.0 / 362880 +
                t2 * (-1.0 / 39916800 + t2 * (1.0 / 6227020800.0)))))));
  return 1 - sine;
}

int RaisedCosineTapWeight(double ex, double ey) {
  double p = FastRaisedCosine(ex) * FastRaisedCosine(ey) * 2000;
  const double margin = 1e-4;
  if (p >= margin) {
    int low = (int)(p - margin);
    if (low == (int)(p + margin)) return low;
  }
  return (int)(AxisWeight(2, ex) * AxisWeight(2, ey) * 2000);
}

// The offsets a (1 − taps .. taps) whose clamped tap position lies within reach of pos:
// one run, since the clamped position never falls as a grows. Empty when first > last.
void TapRun(int centre, double pos, int taps, int end, double reach, int& first, int& last) {
  first = taps + 1;
  last = taps;
  for (int a = 1 - taps; a <= taps; ++a) {
    if (std::fabs(Clamp(centre + a, 0, end) - pos) > reach) continue;
    if (first > taps) first = a;
    last = a;
  }
}

}  // namespace

// One photo's pass over a strip: what every block column shares.
struct CVkCore::StripRun {
  CKpic* photo;
  std::vector<ColorSum>* acc;
  std::vector<OutputBlock>* blocks;
  int radius, cap, y0;
  double maxdim;
  CKpic::Turn turn;
};

std::vector<OutputBlock>& CVkCore::BlocksOf(CKpic* photo) {
  for (auto& entry : outputBlocks_)
    if (entry.first == photo) return entry.second;
  outputBlocks_.emplace_back(photo, std::vector<OutputBlock>());
  return outputBlocks_.back().second;
}

int CVkCore::RenderPhotoStrip(int strip, CKpic* photo, std::vector<ColorSum>& acc, int radius) {
  if (!photo) return 0;
  if (progressState == -1) return -1;
  int w = photo->Width(), h = photo->Height();
  if (w <= 0) return -1;
  if (LoadPhotoPixels(photo) < 0 || !photo->IsLoaded()) {
    Status("%s という名前のファイルが読み込めません。", photo->path);
    return -1;
  }
  const int columns = (outputWidth + 15) / 16;
  if ((int)blockFlags.size() < columns) blockFlags.resize((size_t)columns, 1);
  std::vector<OutputBlock>& blocks = BlocksOf(photo);
  if ((int)blocks.size() != columns) blocks.assign((size_t)std::max(columns, 0), OutputBlock());
  StripRun run{photo, &acc, &blocks, radius, Clamp(w / 5, 120, 400), Clamp(16 * strip, 0, outputHeight),
               (double)std::max(w, h), photo->CameraTurn()};
  if (stripPoints_.size() < acc.size()) stripPoints_.resize(acc.size());
  workers_.Run(columns, [&](int bx) { RenderBlockColumn(run, bx); });
  return progressState == -1 ? -1 : 1;
}

void CVkCore::SetUpBlock(CKpic* photo, OutputBlock& block, int x0, int y0) {
  block.strip = renderSerial_;
  block.touches = BlockTouchesPhoto(photo, x0, y0) != FALSE;
  if (!block.touches) return;
  auto photoPos = [&](double x, double y) {
    return photo->DirectionToPixelPos(CompositionToDirection(OutputToComposition(x, y)));
  };
  auto outputPos = [&](const Vec2d& p) {
    return CompositionToOutput(DirectionToComposition(photo->PixelPosToDirection(p)));
  };
  // The footprint, once per block at its centre.
  Vec2d c(x0 + 8, y0 + 8);
  Vec2d A = photoPos(c.x, c.y);
  Vec2d bxv = photoPos(x0 + 9, y0 + 8) - A, byv = photoPos(x0 + 8, y0 + 9) - A;
  block.j0 = outputPos(A + Vec2d(1.0, 0.0)) - c;
  block.j1 = outputPos(A + Vec2d(0.0, 1.0)) - c;
  double s = std::min(bxv.Length(), byv.Length());
  if (s <= 1.0) {
    block.mode = 0;
    block.reach = Clamp(2.5 * s - 0.5, 1.0, 2.0);
  } else if (s < 1.5) {
    block.mode = 1;
    block.reach = 2.0;
  } else {
    block.mode = 2;
    block.reach = 0.65;
  }
  block.taps = Clamp((int)std::ceil(s * block.reach * 1.414), 1, 10);
  // A tap counts only when its offset, carried into output pixels, lies within the reach
  // on both axes: so in the photo it lies within the inverse footprint of that square. The
  // bound is widened a little so that rounding never leaves out a tap the test would take.
  block.tapReach = Vec2d(block.reach, block.reach);
  if (block.mode != 0) {
    const Vec2d& a = block.j0;
    const Vec2d& b = block.j1;
    double det = a.x * b.y - b.x * a.y;
    Vec2d r((std::fabs(b.y) + std::fabs(b.x)) / std::fabs(det), (std::fabs(a.y) + std::fabs(a.x)) / std::fabs(det));
    r = r * (block.reach * (1 + 1e-9)) + Vec2d(1e-9, 1e-9);
    const double all = 1e9;
    block.tapReach = Vec2d(std::isfinite(r.x) ? r.x : all, std::isfinite(r.y) ? r.y : all);
  }
  block.samples.resize(256);
  for (OutputSample& sample : block.samples) sample.state = OutputSample::kUnknown;
}

void CVkCore::LocateSample(const StripRun& run, OutputSample& sample, int x, int y, size_t idx) {
  sample.state = OutputSample::kOutside;
  OutputPoint& at = stripPoints_[idx];
  if (at.state == OutputPoint::kUnknown) {
    at.state = OutputPoint::kNowhere;
    Vec2d C = OutputToComposition(x, y);
    if (outputShape == 2 &&
        std::hypot((C.x - shapeCentre.x) / shapeRadii.x, (C.y - shapeCentre.y) / shapeRadii.y) > 1.0)
      return;
    at.direction = CompositionToDirection(C);
    at.tanPitch = std::tan(at.direction.y);
    at.state = OutputPoint::kKnown;
  }
  if (at.state != OutputPoint::kKnown) return;
  CKpic* photo = run.photo;
  Vec2d Q = photo->DirectionToImagePoint(at.direction, at.tanPitch, run.turn);
  if (Q == InvalidPhotoPoint()) return;
  Vec2d P = photo->ImagePointToPixel(Q);
  CPoint pi = FloorPoint(P);
  const CRect& sz = photo->size;
  if (!sz.PtInRect(pi)) return;
  int e = std::min(std::min(pi.x - sz.left, sz.right - pi.x), std::min(pi.y - sz.top, sz.bottom - pi.y));
  if (e <= 0) return;  // no radius gives it weight
  sample.pos = P;
  sample.depth = Q.Length();
  sample.edge = e;
  sample.state = OutputSample::kInside;
}

uint32_t CVkCore::FilteredColour(CKpic* photo, const OutputBlock& block, const OutputSample& sample,
                                 double maxdim) const {
  const int w = photo->Width(), h = photo->Height(), n = block.taps, mode = block.mode;
  const double f = block.reach;
  const Vec2d P = sample.pos;
  const CPoint pi = FloorPoint(P);
  // Per axis and offset: the tap's column or row, and its offset from P as far as it depends
  // on that axis (mode 0: the distance and its weight; else the footprint's two products).
  struct Axis {
    int first, last, at[20];
    double u[20], v[20];
  } ax, ay;
  auto axis = [&](Axis& out, int centre, double pos, int end, double reach, const Vec2d& column) {
    TapRun(centre, pos, n, end, reach, out.first, out.last);
    for (int a = out.first; a <= out.last; ++a) {
      int i = a + n - 1;
      out.at[i] = Clamp(centre + a, 0, end);
      double d = out.at[i] - pos;
      out.u[i] = mode == 0 ? std::fabs(d) : column.x * d;
      out.v[i] = mode == 0 ? AxisWeight(0, out.u[i]) : column.y * d;
    }
  };
  axis(ax, pi.x, P.x, w - 1, block.tapReach.x, block.j0);
  axis(ay, pi.y, P.y, h - 1, block.tapReach.y, block.j1);
  const int a0 = ax.first, a1 = ax.last, b0 = ay.first, b1 = ay.last;
  const int *tx = ax.at, *ty = ay.at;
  const double *ux = ax.u, *uy = ax.v, *vx = ay.u, *vy = ay.v;
  ColorSum sum;
  for (int b = b0; b <= b1; ++b) {
    const int j = b + n - 1;
    const uint32_t* row = photo->pixels.GetData() + (size_t)ty[j] * w;
    for (int a = a0; a <= a1; ++a) {
      const int i = a + n - 1;
      int tw;
      if (mode == 0) {
        if (ux[i] > f || vx[j] > f) continue;
        tw = (int)(uy[i] * vy[j] * 2000);
      } else {
        double ex = std::fabs(ux[i] + vx[j]), ey = std::fabs(uy[i] + vy[j]);
        if (ex > f || ey > f) continue;
        tw = mode == 2 ? RaisedCosineTapWeight(ex, ey) : (int)(AxisWeight(mode, ex) * AxisWeight(mode, ey) * 2000);
      }
      sum.AddPixel(row[tx[i]], tw);
    }
  }
  if (!sum.Normalize()) sum = ColorSum::FromPixel(photo->PixelAt(pi.x, pi.y));
  if (edgeBrightening > 0) {
    double ratio = sample.depth / maxdim;
    int gain = Clamp((int)(20 * ratio * ratio * ratio * edgeBrightening), 0, 500);
    for (int32_t* ch : {&sum.r, &sum.g, &sum.b}) *ch = Clamp(*ch + (*ch * gain) / 1000, 0, 255);
  }
  return sum.ToPixel();
}

void CVkCore::RenderBlockColumn(const StripRun& run, int bx) {
  if (blockFlags[(size_t)bx] == 3) return;
  const int x0 = 16 * bx, y0 = run.y0;
  OutputBlock& block = (*run.blocks)[(size_t)bx];
  if (block.strip != renderSerial_) SetUpBlock(run.photo, block, x0, y0);
  if (!block.touches) return;
  std::vector<ColorSum>& acc = *run.acc;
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
      if (slot.w >= run.cap) {
        ++saturated;
        continue;
      }
      OutputSample& sample = block.samples[(size_t)(16 * j + i)];
      if (sample.state == OutputSample::kUnknown) LocateSample(run, sample, x, y, idx);
      if (sample.state == OutputSample::kOutside) continue;
      int e = std::min(std::min(sample.edge, run.radius - (int)sample.depth), 32766);
      if (e <= 0) continue;
      if (sample.state != OutputSample::kColoured) {
        sample.colour = FilteredColour(run.photo, block, sample, run.maxdim);
        sample.state = OutputSample::kColoured;
      }
      const ColorSum sum = ColorSum::FromPixel(sample.colour);
      int room = run.cap - slot.w;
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
