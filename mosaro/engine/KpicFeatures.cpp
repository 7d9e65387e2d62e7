// Photo features: the 4- and 16-pixel block-contrast maps of the position search and the
// 32 × 32 feature grid (corner strength, weight and colours per cell) from which the
// search, the tie points and the refinement pick their anchor points.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "mosaro/engine/ColumnWorkers.h"
#include "mosaro/engine/EngineScratch.h"
#include "mosaro/engine/Kpic.h"

using namespace vk;

// Turns the photo's pixels into contrast maps and into a grid of scored, weighted cells from which
// anchor points are chosen. BuildFeatureGrid repeats EvaluateFeatureChunk, which calls
// FeatureScore per cell, until the grid is complete. WeightFeatures then derives the weights from
// the scores and the present marks, and DampFeaturesNear lowers them around a point;
// BestFeatureCell and NearestFeature need both values. FeatureScore works in the global
// gTemplateSamples, so two scorings must not run at the same time.
ColorSum gTemplateSamples[41][41];
ColorSum gSearchSamples[80][80];

namespace {
// Per channel min(255, 3 × Σ|difference| / count) over the up to 8 neighbours.
void ContrastOf(const std::vector<ColorSum>& q, int w, int h, CPixelArray& out) {
  out.SetSize(w * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const ColorSum& c = q[j * w + i];
      ColorSum s;
      for (const POINT& o : kEightNeighbours) {
        int u = i + o.x, v = j + o.y;
        if (u < 0 || v < 0 || u >= w || v >= h) continue;
        s.Add(ColorSum::AbsDiff(c, q[v * w + u]));
      }
      s.Multiply(3);
      out[j * w + i] = s.ToPixel();
    }
}
}  // namespace

bool CKpic::BuildContrastMaps(ColumnWorkers* workers) {
  int W = Width(), H = Height();
  int w4 = W / 4, h4 = H / 4, w16 = W / 16, h16 = H / 16;
  // Maps of the right size are taken as current. After a change of pixels at the same size,
  // contrast4 has to be emptied first or the old maps stay.
  if (contrast4.GetSize() == w4 * h4 && w4 * h4 > 0) return true;
  if (!IsLoaded()) return false;
  std::vector<ColorSum> r((size_t)w4 * h4), q((size_t)w4 * h4), p((size_t)w16 * h16);
  // Each step fills its rows from the previous step's map alone: bands of rows at a time.
  auto rows = [&](int count, const std::function<void(int)>& row) {
    // The count is rounded up: 20 rows give (20 + 7) / 8 = 3 bands, the last holding rows 16 to
    // 19. The next step reads these rows, so the bands must be finished when this lambda returns.
    const int band = 8, bands = (count + band - 1) / band;
    auto run = [&](int k) {
      for (int j = k * band; j < std::min(count, (k + 1) * band); ++j) row(j);
    };
    if (workers) {
      workers->Run(bands, run);
    } else {
      for (int k = 0; k < bands; ++k) run(k);
    }
  };
  rows(h4, [&](int j) {
    for (int i = 0; i < w4; ++i) {
      ColorSum s;
      for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k) {
          int x = i * 4 + k, y = j * 4 + l;
          if (x < W && y < H) s.AddPixel(PixelAt(x, y));
        }
      s.Normalize();
      r[(size_t)j * w4 + i] = s;
    }
  });
  // A 3 × 3 smoothing of the block means. It writes to q rather than back into r, because
  // neighbouring rows still need the unsmoothed values.
  rows(h4, [&](int j) {
    for (int i = 0; i < w4; ++i) {
      ColorSum s;
      for (int dv = -1; dv <= 1; ++dv)
        for (int du = -1; du <= 1; ++du) {
          int u = i + du, v = j + dv;
          if (u >= 0 && v >= 0 && u < w4 && v < h4) s.Add(r[(size_t)v * w4 + u]);
        }
      s.Normalize();
      q[(size_t)j * w4 + i] = s;
    }
  });
  rows(h16, [&](int j) {
    for (int i = 0; i < w16; ++i) {
      ColorSum s;
      for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k) {
          int u = i * 4 + k, v = j * 4 + l;
          if (u < w4 && v < h4) s.Add(q[(size_t)v * w4 + u]);
        }
      s.Normalize();
      p[(size_t)j * w16 + i] = s;
    }
  });
  ContrastOf(q, w4, h4, contrast4);
  ContrastOf(p, w16, h16, contrast16);
  return true;
}

void CKpic::ComputeFeatureStep() {
  int m = std::max(Width(), Height());
  // The long side is divided by 32 and rounded up, so 32 cells cover it: 1600 pixels give 1599 /
  // 32 + 1 = 50. A long side of 480 gives 15, raised to 20 and thus 24 cells. An empty photo gets
  // step 0, which the other methods read as no grid.
  int step = (m - 1) / 32 + 1;
  featureStep = m < 20 ? m : Clamp(step, 20, m);
}

void CKpic::EvaluateFeatureChunk() {
  ComputeFeatureStep();
  if (featureStep <= 0 || !IsLoaded()) return;  // cells stay unevaluated until pixels come
  int step = featureStep, half = step / 2, W = Width(), H = Height();
  CRect usable = size;
  usable.DeflateRect(20, 20);
  int found = 0;
  for (int i = 0; i < kGrid && i * step < W; ++i) {
    for (int j = 0; j < kGrid && j * step < H; ++j) {
      FeaturePoint& f = features[i][j];
      // Score 0 means not yet scored, so a later call resumes where the last one stopped. Rejected
      // cells carry negative codes and are not tried again.
      if (f.score != 0) continue;
      f.x = i * step + half;
      f.y = j * step + half;
      if (usable.PtInRect(CPoint(f.x, f.y))) {
        f.score = FeatureScore(f.x, f.y, &f.centreColour, &f.meanColour);
        if (f.score != 0) ++found;
      }
    }
    // Work stops after a whole column, once more than 100 cells were newly scored, and leaves the
    // rest to the next call.
    if (found > 100) {
      featuresComplete = 0;
      return;
    }
  }
  if (!featureStretch) {
    int corners = 0;
    for (const auto& column : features)
      for (const FeaturePoint& f : column) corners += f.score > 0;
    if (corners < kFewCorners) {
      // Too smooth at its own contrast: scored again, every window stretched.
      featureStretch = 1;
      for (auto& column : features)
        for (FeaturePoint& f : column) f.score = 0;
      featuresComplete = 0;
      return;
    }
  }
  featuresComplete = 1;
}

void CKpic::BuildFeatureGrid() {
  if (!IsLoaded()) {
    ComputeFeatureStep();
    return;
  }
  // The loop ends because an unfinished chunk has either scored over 100 new cells or switched
  // featureStretch on, which happens once. The step test covers a photo of size 0, for which
  // featuresComplete would not be set.
  do EvaluateFeatureChunk();
  while (!featuresComplete && featureStep > 0);
}

int CKpic::FeatureScore(int x, int y, uint32_t* centreColour, uint32_t* meanColour) {
  if (!IsInsideMargin(x, y, 14) || !IsLoaded()) return 0;
  auto& cell = gTemplateSamples;
  ColorSum hi = kBlack, lo = kWhite;
  int W = Width(), H = Height();
  for (int u = 8; u < 32; ++u)
    for (int v = 8; v < 32; ++v) {
      int px = x + u - 20, py = y + v - 20;
      cell[u][v] = (px >= 0 && py >= 0 && px < W && py < H) ? ColorSum::FromPixel(PixelAt(px, py)) : kWhite;
      hi.Max(cell[u][v]);
      lo.Min(cell[u][v]);
    }
  // Tested before the stretch, so that a practically uniform window is rejected and its noise is
  // not blown up into texture.
  if (ColorSum::SquaredDiff(hi, lo) < 1000) return -3;
  if (featureStretch) {
    // A window of low contrast spread over 200 levels (28..228), its shades kept in order:
    // the tests below then see its texture. Each channel keeps its own floor and all take
    // the gain of the widest one: a coloured window's channels lie at different levels,
    // and one floor and top over all three would leave its texture nearly unstretched.
    const int spread = std::max(std::max(hi.r - lo.r, hi.g - lo.g), hi.b - lo.b);
    // With a floor of 100 and a spread of 50, a red of 125 becomes 25 × 200 / 50 + 28 = 128. A
    // window already spread over 200 levels or more is left alone.
    if (spread > 0 && spread < 200)
      for (int u = 8; u < 32; ++u)
        for (int v = 8; v < 32; ++v) {
          ColorSum& c = cell[u][v];
          c.r = (c.r - lo.r) * 200 / spread + 28;
          c.g = (c.g - lo.g) * 200 / spread + 28;
          c.b = (c.b - lo.b) * 200 / spread + 28;
        }
  }
  ColorSum block[3][3];
  ColorSum all;
  for (int c = 0; c < 3; ++c)
    for (int d = 0; d < 3; ++d) {
      ColorSum s;
      for (int u = 8 + 8 * c; u < 16 + 8 * c; ++u)
        for (int v = 8 + 8 * d; v < 16 + 8 * d; ++v) s.Add(cell[u][v]);
      s.Normalize();
      block[c][d] = s;
      all.Add(s);
    }
  all.Normalize();
  // Both colours come from the samples after the stretch, so under featureStretch they are not the
  // photo's own shades.
  if (centreColour) *centreColour = block[1][1].ToPixel();
  if (meanColour) *meanColour = all.ToPixel();
  auto D = [&](int c, int d) { return ColorSum::SumAbsDiff(block[1][1], block[c][d]); };
  // One strength per axis through the centre block, from the more different of its two opposite
  // neighbours. Along a straight edge both neighbours resemble the centre, so that axis stays low.
  // The smallest strength therefore separates corners from edges.
  int strengths[4] = {std::max(D(1, 0), D(1, 2)), std::max(D(0, 1), D(2, 1)),
                      std::max(D(0, 0), D(2, 2)), std::max(D(2, 0), D(0, 2))};
  int e = 32766;
  for (int s : strengths)
    if (s != 0 && s < e) e = s;
  if (e < 10) return -1;
  int variance = 0;
  for (int u = 16; u < 24; ++u)
    for (int v = 16; v < 24; ++v) variance += ColorSum::SquaredDiff(cell[u][v], block[1][1]);
  if (variance < 30000) return -2;
  int m = 32766;
  // The 10 × 10 centre patch is compared with shifted copies of itself; a small difference means
  // it could be mistaken for its surroundings. Samples exist for indices 8 to 31, so offsets must
  // stay within ±7.
  for (const POINT& k : kScatter20) {
    int a = 0;
    for (int u = 15; u <= 24; ++u)
      for (int v = 15; v <= 24; ++v) a += ColorSum::SumAbsDiff(cell[u][v], cell[u + k.x][v + k.y]);
    if (a != 0 && a < m) m = a;
  }
  // Integer division comes first: m = 6050 and e = 40 give 60 × 40 / 100 = 24.
  return (m / 100) * e / 100;
}

void CKpic::WeightFeatures() {
  if (!featuresComplete) BuildFeatureGrid();
  if (featureStep <= 0) return;
  int W = Width(), H = Height(), step = featureStep;
  int nx = Clamp(W / step, 1, kGrid), ny = Clamp(H / step, 1, kGrid);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      FeaturePoint& f = features[i][j];
      if (f.score <= 0) {
        f.weight = 0;
        continue;
      }
      int e = std::min(std::min(f.x, W - f.x), std::min(f.y, H - f.y));
      // Cells nearer the border than a quarter of the height weigh slightly more than inner ones,
      // but within 20 pixels of it they are excluded.
      f.weight = e < 20 ? 0 : (e > H / 4 ? 110 : 128);
    }
  int n = GetMarkCount();
  long long a = (long long)(H / 8) * (H / 8);
  for (int s = 0; s < n; ++s) {
    if (marks[s].state == 0) continue;
    CPoint p = RoundPoint(marks[s].pos);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) {
        FeaturePoint& f = features[i][j];
        if (!f.weight) continue;
        long long dx = p.x - f.x, dy = p.y - f.y, d = dx * dx + dy * dy;
        // Reductions add up over the marks. With H = 480, a is 60² = 3600: a mark 70 pixels away
        // halves 128 to 64, one 50 pixels away leaves 64 / 10 = 6, and one closer than a grid step
        // leaves nothing.
        if (d < 2 * a) {
          f.weight /= 2;
          if (d < a) f.weight /= 10;
          if (d < (long long)step * step) f.weight = 0;
        }
      }
  }
}

void CKpic::DampFeaturesNear(int x, int y) {
  if (!featuresComplete || featureStep <= 0) return;
  int W = Width(), H = Height(), step = featureStep;
  int nx = Clamp(W / step, 1, kGrid), ny = Clamp(H / step, 1, kGrid);
  long long a = (long long)(H / 8) * (H / 8);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      FeaturePoint& f = features[i][j];
      if (!f.weight) continue;
      long long dx = x - f.x, dy = y - f.y, d = dx * dx + dy * dy;
      if (d < 2 * a) {
        f.weight /= 2;
        if (d < a) f.weight /= 5;
      }
      // Stands outside the radius test, unlike in WeightFeatures, so the cells within one step are
      // cleared even when the step is larger than that radius.
      if (d <= (long long)step * step) f.weight = 0;
    }
}

CPoint CKpic::BestFeatureCell() {
  if (!featuresComplete || featureStep <= 0) return CPoint(0, 0);
  int step = featureStep, half = step / 2;
  CPoint best(0, 0);
  long long bestValue = 0;
  for (int i = 0; i < kGrid && i * step + half < Width(); ++i)
    for (int j = 0; j < kGrid && j * step + half < Height(); ++j) {
      const FeaturePoint& f = features[i][j];
      if (f.score <= 2) continue;
      long long v = (long long)f.score * f.weight;
      if (v > bestValue) {
        bestValue = v;
        // The answer is a pair of cell indices, whereas NearestFeature returns pixels.
        best = CPoint(i, j);
      }
    }
  return best;
}

int CKpic::FeatureScoreThreshold() {
  if (!featuresComplete) BuildFeatureGrid();
  if (featureStep <= 0) return 0;
  int step = featureStep, half = step / 2;
  long long s = 0;
  int n = 0;
  for (int i = 0; i < kGrid && i * step + half < Width(); ++i)
    for (int j = 0; j < kGrid && j * step + half < Height(); ++j)
      if (features[i][j].score > 9) {
        s += features[i][j].score;
        ++n;
      }
  // Half the mean of the scores above 9: scores 20, 40 and 60 give 120 / 6 = 20.
  return n ? (int)(s / (2 * n)) : 0;
}

CPoint CKpic::NearestFeature(int x, int y, int minScore) {
  if (!featuresComplete) BuildFeatureGrid();
  if (featureStep <= 0) return CPoint(0, 0);
  int t = FeatureScoreThreshold();
  int step = featureStep, half = step / 2, best = 32766;
  CPoint result(0, 0);
  for (int i = 0; i < kGrid && i * step + half < Width(); ++i) {
    int dx = std::abs(x - (i * step + half));
    if (dx > best) continue;
    for (int j = 0; j < kGrid && j * step + half < Height(); ++j) {
      int dy = std::abs(y - (j * step + half));
      if (dy > best) continue;
      const FeaturePoint& f = features[i][j];
      int d = dx + dy;
      // Distance is |dx| + |dy|, and on a tie the later cell wins. The threshold t applies even
      // when minScore is lower.
      if (d <= best && f.weight > 0 && f.score >= t && f.score > minScore) {
        result = CPoint(i * step + half, j * step + half);
        best = d;
      }
    }
  }
  return result;
}

CPoint CKpic::FlattestPointInRect(const RECT& r) {
  if (!featuresComplete) BuildFeatureGrid();
  CRect area(r);
  CPoint result(0, 0);
  if (featureStep > 0) {
    int step = featureStep, half = step / 2, lowest = 0;
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        CPoint c(i * step + half, j * step + half);
        if (!area.PtInRect(c)) continue;
        // Starting from 0 admits only unscored or rejected cells, and the code −3 for a flat
        // window beats −2 and −1. If no cell qualifies, the centre of the rectangle is used.
        if (features[i][j].score <= lowest) {
          lowest = features[i][j].score;
          result = c;
        }
      }
  }
  if (result == CPoint(0, 0)) result = area.CenterPoint();
  return result;
}
