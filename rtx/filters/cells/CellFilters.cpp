#include "rtx/filters/cells/CellFilters.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/filters/PixelAccess.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/cells/Contour.h"
#include "rtx/filters/cells/WindRelief.h"

using namespace filterpixels;

namespace {

constexpr int kMosaicSlider = 3081, kMosaicEdit = 3082, kMosaicUpDown = 3083;


bool IsGreyPicture(const Colorpctldef* p) { return p->bits == 8 && (p->flags & 0x100000); }

int32_t Count(int32_t n) { return n > 0 && n <= 256 ? n : 256; }

// The minimum and maximum dialogs' controls by mode: edit, slider, up-down.
struct MinMaxIds {
  int resource, edit, slider, upDown;
};
constexpr MinMaxIds kMaximumIds = {3051, 3053, 3055, 3057};
constexpr MinMaxIds kMinimumIds = {3050, 3052, 3054, 3056};
const MinMaxIds& IdsOf(const MinMax* f) { return f->mode ? kMinimumIds : kMaximumIds; }

}  // namespace

// ---- Mosaic ----

int32_t MosaicRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                   const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t b,
                   int32_t zoom) {
  if (b < 2 || b > 100) return 0;
  const int32_t bits = source->bits;
  if (bits != 1 && bits != 8 && bits != 24) return 0;
  const bool grey = IsGreyPicture(source) || (bits == 8 && !palette);
  const int32_t w = (int32_t)source->width, h = (int32_t)source->height, s = PreviewStep(zoom);
  const FilterRect whole{0, 0, w, h};
  const FilterRect r = rect ? *rect : whole;
  const int32_t rows = (h + b - 1) / b, columns = (w + b - 1) / b;
  if (ReportFilterProgress(progress, 0, rows)) return 0;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const FilterRect cell{b * j, b * i, std::min(b * j + b, w), std::min(b * i + b, h)};
      const FilterRect o{std::max(cell.left, r.left), std::max(cell.top, r.top), std::min(cell.right, r.right),
                         std::min(cell.bottom, r.bottom)};
      if (o.left >= o.right || o.top >= o.bottom) continue;
      // the cell's value over the whole cell
      int64_t sum[3] = {0, 0, 0}, ones = 0;
      const int64_t n = (int64_t)(cell.right - cell.left) * (cell.bottom - cell.top);
      for (int32_t y = cell.top; y < cell.bottom; ++y) {
        const uint8_t* row = RowOf(source, y);
        for (int32_t x = cell.left; x < cell.right; ++x) {
          if (bits == 1) ones += GetBit(row, x);
          else if (bits == 24) sum[0] += row[3 * x], sum[1] += row[3 * x + 1], sum[2] += row[3 * x + 2];
          else if (grey) sum[0] += row[x];
          else sum[0] += palette[row[x]].red, sum[1] += palette[row[x]].green, sum[2] += palette[row[x]].blue;
        }
      }
      uint8_t value[3] = {(uint8_t)(sum[0] / n), (uint8_t)(sum[1] / n), (uint8_t)(sum[2] / n)};
      if (bits == 8 && !grey)
        value[0] = (uint8_t)NearestColorIndex(Count(paletteCount), palette, value[0], value[1], value[2]);
      const bool bit = ones >= n - ones;
      // the overlap's pixels that fall on the step, written once each
      for (int32_t y = o.top; y < o.bottom; ++y) {
        if ((y - r.top) % s) continue;
        const int32_t dy = (y - r.top) / s;
        if (dy >= (int32_t)destination->height) break;
        uint8_t* out = RowOf(destination, dy);
        for (int32_t x = o.left; x < o.right; ++x) {
          if ((x - r.left) % s) continue;
          const int32_t dx = (x - r.left) / s;
          if (dx >= (int32_t)destination->width) break;
          if (bits == 1) PutBit(out, dx, bit);
          else if (bits == 24) std::memcpy(out + 3 * dx, value, 3);
          else out[dx] = value[0];
        }
      }
    }
    if (ReportFilterProgress(progress, i + 1, rows)) return 0;
  }
  return 1;
}

int32_t Mosaic::RunDialog(HWND) {
  cellSize = std::clamp<int32_t>(MosaicCellSize.Get(), 2, 100);
  try {
    MosaicDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  } catch (...) {
    return 0;
  }
  MosaicCellSize.Set((int16_t)cellSize);
  return cellSize > 0 ? 1 : 0;
}

int32_t Mosaic::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return MosaicRect(progress, &source, paletteCount, palette, nullptr, target, cellSize, 16);
}

// ---- MinMax ----

int32_t MinMax::RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                           Colorpctldef* destination, int32_t zoom) const {
  const int32_t w = (int32_t)source->width, h = (int32_t)source->height, s = PreviewStep(zoom);
  const FilterRect whole{0, 0, w, h};
  const FilterRect r = rect ? *rect : whole;
  const int32_t n = std::clamp(size, 1, 8), start = mode ? 255 : 0;
  auto combine = [this](int32_t a, int32_t b) { return mode ? std::min(a, b) : std::max(a, b); };
  const bool greyPlane = source->bits == 8 && (grey || IsGreyPicture(source) || !palette);
  const int32_t height = r.bottom - r.top;
  if (ReportFilterProgress(progress, 0, height)) return 0;
  int32_t dy = 0;
  for (int32_t y = r.top; y < r.bottom && dy < (int32_t)destination->height; y += s, ++dy) {
    const int32_t y0 = std::max(0, y - n), y1 = std::min(y + n, h - 1);
    uint8_t* out = RowOf(destination, dy);
    int32_t dx = 0;
    for (int32_t x = r.left; x < r.right && dx < (int32_t)destination->width; x += s, ++dx) {
      const int32_t x0 = std::max(0, x - n), x1 = std::min(x + n, w - 1);
      int32_t v[3] = {start, start, start};
      for (int32_t wy = y0; wy <= y1; ++wy) {
        const uint8_t* row = RowOf(source, wy);
        for (int32_t wx = x0; wx <= x1; ++wx) {
          if (source->bits == 1) {
            v[0] = combine(v[0], GetBit(row, wx) ? 255 : 0);
          } else if (source->bits == 24) {
            for (int c = 0; c < 3; ++c) v[c] = combine(v[c], row[3 * wx + c]);
          } else if (greyPlane) {
            v[0] = combine(v[0], row[wx]);
          } else {
            const PalletDef& e = palette[row[wx]];
            v[0] = combine(v[0], e.red), v[1] = combine(v[1], e.green), v[2] = combine(v[2], e.blue);
          }
        }
      }
      if (source->bits == 1) PutBit(out, dx, v[0] != 0);
      else if (source->bits == 24) out[3 * dx] = (uint8_t)v[0], out[3 * dx + 1] = (uint8_t)v[1], out[3 * dx + 2] = (uint8_t)v[2];
      else if (greyPlane) out[dx] = (uint8_t)v[0];
      else out[dx] = (uint8_t)NearestColorIndex(Count(paletteCount), palette, v[0], v[1], v[2]);
    }
    if (ReportFilterProgress(progress, dy + 1, (height + s - 1) / s)) return 0;
  }
  return 1;
}

int32_t MinMax::RunDialog(HWND) {
  size = std::clamp<int32_t>(MinMaxSize.Get(), 1, 8);
  MinMaxSet dialog(this);
  if (dialog.Execute() != IDOK) return 0;
  MinMaxSize.Set((int16_t)size);
  return 1;
}

int32_t MinMax::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return RenderRect(progress, &source, nullptr, target, 16);
}

// ---- OilPaint ----

namespace {

// The most frequent byte of each window of one plane into another of the same layout.
bool ModePass(const uint8_t* in, uint8_t* out, int32_t w, int32_t h, int32_t rowBytes, int32_t r,
              FilterProgress progress, int32_t* done, int32_t total) {
  int32_t counts[256] = {};
  uint8_t order[81 * 4];
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = std::max(0, y - r), y1 = std::min(y + r, h - 1);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = std::max(0, x - r), x1 = std::min(x + r, w - 1);
      int32_t listed = 0;
      for (int32_t wy = y0; wy <= y1; ++wy) {
        const uint8_t* row = in + (size_t)wy * rowBytes;
        for (int32_t wx = x0; wx <= x1; ++wx)
          if (counts[row[wx]]++ == 0) order[listed++] = row[wx];
      }
      uint8_t best = 0;
      int32_t bestCount = 0;
      for (int32_t i = 0; i < listed; ++i) {
        if (counts[order[i]] > bestCount) best = order[i], bestCount = counts[order[i]];
      }
      for (int32_t i = 0; i < listed; ++i) counts[order[i]] = 0;
      out[(size_t)y * rowBytes + x] = best;
    }
    *done += 2;
    if (ReportFilterProgress(progress, *done, total)) return false;
  }
  return true;
}

}  // namespace

int32_t OilPaint::Run(FilterProgress progress, const uint8_t* source, Colorpctldef* picture, int32_t radius) {
  const int32_t r = std::clamp(radius, 2, 4);
  const int32_t w = (int32_t)picture->width, h = (int32_t)picture->height;
  int32_t done = 0;
  if (picture->bits == 8) return ModePass(source, picture->pixels, w, h, picture->rowBytes, r, progress, &done, 2 * h) ? 1 : 0;
  if (picture->bits != 24) return 1;
  const int32_t total = 4 * h, indexRow = (w + 3) & ~3;
  std::vector<uint8_t> indexes, result;
  try {
    indexes.assign((size_t)indexRow * h, 0);
    result.assign((size_t)indexRow * h, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!CreateColorRect()) return 0;
  uint8_t rgb[768] = {};
  bool stopped = false;
  for (int32_t y = 0; y < h && !stopped; ++y) {
    const uint8_t* row = source + (size_t)y * picture->rowBytes;
    for (int32_t x = 0; x < w; ++x) SetColorList(row + 3 * x);
    stopped = ReportFilterProgress(progress, ++done, total);
  }
  if (!stopped) {
    BuildPalette(rgb, 256);
    for (int32_t y = 0; y < h && !stopped; ++y) {
      const uint8_t* row = source + (size_t)y * picture->rowBytes;
      for (int32_t x = 0; x < w; ++x) indexes[(size_t)y * indexRow + x] = (uint8_t)ColorToIndex(row + 3 * x);
      stopped = ReportFilterProgress(progress, ++done, total);
    }
  }
  DeleteColorRect();
  if (stopped || !ModePass(indexes.data(), result.data(), w, h, indexRow, r, progress, &done, total)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = picture->pixels + (size_t)y * picture->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* c = rgb + 3 * result[(size_t)y * indexRow + x];
      out[3 * x] = c[2], out[3 * x + 1] = c[1], out[3 * x + 2] = c[0];
    }
    if (ReportFilterProgress(progress, ++done, total)) return 0;
  }
  return 1;
}

int32_t OilPaint::Apply(FilterProgress progress) { return Run(progress, backup, target, 4); }

FilterClass* MakeCellFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterMosaic: return new Mosaic(target, palette, backup);
    case kFilterMaximum: return new MinMax(0, target, palette, backup);
    case kFilterMinimum: return new MinMax(1, target, palette, backup);
    case kFilterOilPaint: return new OilPaint(target, palette, backup);
    case kFilterRelief: return new Relief(target, palette, backup);
    case kFilterTraceContour: return new TraceContour(target, palette, backup);
    default: return nullptr;
  }
}

// ---- MosaicDialog ----

MosaicDialog::MosaicDialog(Mosaic* filter)
    : OneValueDialog({kFilterMosaic, kMosaicEdit, kMosaicUpDown, kMosaicSlider}, filter, &filter->cellSize, 2, 100),
      filter_(filter) {}

void MosaicDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
                           int32_t zoom) {
  MosaicRect(nullptr, source, filter_->paletteCount, palette, visible, preview, filter_->cellSize, zoom);
}

// ---- MinMaxSet ----

MinMaxSet::MinMaxSet(MinMax* filter)
    : OneValueDialog({IdsOf(filter).resource, IdsOf(filter).edit, IdsOf(filter).upDown, IdsOf(filter).slider}, filter,
                     &filter->size, 1, 8, true),
      filter_(filter) {}

void MinMaxSet::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                        int32_t zoom) {
  if (!filter_->RenderRect(nullptr, source, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
}
