#include "rtx/tools/SelectionTransform.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kTurnPi = 3.14159265358979323846;
constexpr int32_t kMaxSide = 9999;

}  // namespace

Quad QuadOfRect(const EdRect& r) {
  Quad q;
  q.x[0] = r.left, q.y[0] = r.top;
  q.x[1] = r.left, q.y[1] = r.bottom + 1.0;
  q.x[2] = r.right + 1.0, q.y[2] = r.bottom + 1.0;
  q.x[3] = r.right + 1.0, q.y[3] = r.top;
  return q;
}

EdRect QuadBounds(const Quad& q) {
  double l = q.x[0], r = q.x[0], t = q.y[0], b = q.y[0];
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, q.x[i]), r = std::max(r, q.x[i]);
    t = std::min(t, q.y[i]), b = std::max(b, q.y[i]);
  }
  // A corner a hair past a pixel edge does not take in the next pixel.
  constexpr double e = 1e-6;
  return EdRect{(int32_t)std::floor(l + e), (int32_t)std::ceil(r - e) - 1, (int32_t)std::floor(t + e),
                (int32_t)std::ceil(b - e) - 1};
}

void QuadCentre(const Quad& q, double* cx, double* cy) {
  double l = q.x[0], r = q.x[0], t = q.y[0], b = q.y[0];
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, q.x[i]), r = std::max(r, q.x[i]);
    t = std::min(t, q.y[i]), b = std::max(b, q.y[i]);
  }
  *cx = (l + r) / 2;
  *cy = (t + b) / 2;
}

Quad ScaleQuad(const Quad& q, double cx, double cy, double fx, double fy) {
  Quad out;
  for (int i = 0; i < 4; ++i) {
    out.x[i] = cx + (q.x[i] - cx) * fx;
    out.y[i] = cy + (q.y[i] - cy) * fy;
  }
  return out;
}

Quad RotateQuad(const Quad& q, double cx, double cy, int32_t angle100) {
  const double t = angle100 * kTurnPi / 18000, c = std::cos(t), s = std::sin(t);
  Quad out;
  for (int i = 0; i < 4; ++i) {
    const double dx = q.x[i] - cx, dy = q.y[i] - cy;
    out.x[i] = cx + dx * c - dy * s;
    out.y[i] = cy + dx * s + dy * c;
  }
  return out;
}

bool QuadIsConvex(const Quad& q) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4, k = (i + 2) % 4;
    const double cross = (q.x[j] - q.x[i]) * (q.y[k] - q.y[j]) - (q.y[j] - q.y[i]) * (q.x[k] - q.x[j]);
    if (std::fabs(cross) < 1e-9) return false;
    const int s = cross > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

bool MapIntoQuad(const FloatPixels& source, const Quad& quad, FloatPixels* out, EdRect* bounds) {
  if (source.width <= 0 || source.height <= 0) return false;
  const EdRect b = QuadBounds(quad);
  const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  // The projective map of the unit square (u right, v down) onto the corners.
  const double x0 = quad.x[0], y0 = quad.y[0], x1 = quad.x[3], y1 = quad.y[3];
  const double x2 = quad.x[2], y2 = quad.y[2], x3 = quad.x[1], y3 = quad.y[1];
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  double a, bb, c, d, e, f, g = 0, hh = 0;
  if (std::fabs(sx) < 1e-9 && std::fabs(sy) < 1e-9) {
    a = x1 - x0, bb = x3 - x0, c = x0;
    d = y1 - y0, e = y3 - y0, f = y0;
  } else {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (std::fabs(det) < 1e-12) return false;
    g = (sx * dy2 - dx2 * sy) / det;
    hh = (dx1 * sy - sx * dy1) / det;
    a = x1 - x0 + g * x1, bb = x3 - x0 + hh * x3, c = x0;
    d = y1 - y0 + g * y1, e = y3 - y0 + hh * y3, f = y0;
  }
  // Its inverse (the adjugate; the scale cancels).
  const double A = e - f * hh, B = c * hh - bb, C = bb * f - c * e;
  const double D = f * g - d, E = a - c * g, F = c * d - a * f;
  const double G = d * hh - e * g, H = bb * g - a * hh, I = a * e - bb * d;
  FloatPixels result;
  result.width = w, result.height = h, result.bpp = source.bpp;
  try {
    result.pixels.assign((size_t)w * h * source.bpp, 0);
    result.mask.assign((size_t)w * h, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double px = b.left + x + 0.5, py = b.top + y + 0.5;
      const double wq = G * px + H * py + I;
      if (std::fabs(wq) < 1e-12) continue;
      const double u = (A * px + B * py + C) / wq, v = (D * px + E * py + F) / wq;
      if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
      const int32_t sxp = std::min((int32_t)(u * source.width), source.width - 1);
      const int32_t syp = std::min((int32_t)(v * source.height), source.height - 1);
      const size_t from = (size_t)syp * source.width + sxp, to = (size_t)y * w + x;
      result.mask[to] = source.mask.empty() ? 255 : source.mask[from];
      for (int32_t k = 0; k < source.bpp; ++k) result.pixels[to * source.bpp + k] = source.pixels[from * source.bpp + k];
    }
  *out = std::move(result);
  *bounds = b;
  return true;
}
