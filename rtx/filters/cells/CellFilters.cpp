/*
 * Replaces pixels by statistics of blocks or sliding windows of the source. MosaicRect and
 * MinMax::RenderRect each serve two callers: Apply, which renders the whole picture from the
 * backup, and the dialog's Preview, which passes the visible rectangle and its zoom, so the
 * preview and the run share their arithmetic. RunDialog loads the remembered value into the
 * filter, the dialog edits that same field, and only OK stores it back. OilPaint works on whole
 * pictures without a dialog. Progress can stop a renderer between rows, and what it has written to
 * the destination by then stays.
 */
#include "rtx/filters/cells/CellFilters.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/cells/Contour.h"
#include "rtx/filters/cells/WindRelief.h"
#include "rtx/filters/effects/PixelAccess.h"

using namespace filterpixels;

namespace {

constexpr int kMosaicSlider = 3081, kMosaicEdit = 3082, kMosaicUpDown = 3083;


bool IsGreyPicture(const Colorpctldef* p) { return p->bits == 8 && (p->flags & 0x100000); }

// A count outside 1..256 means a full palette: 16 stays 16, while 0 and 300 both become 256, and
// the palette must then hold 256 entries.
int32_t Count(int32_t n) { return n > 0 && n <= 256 ? n : 256; }

// The minimum and maximum dialogs' controls by mode: edit, slider, up-down.
struct MinMaxIds {
  // The resource numbers are separate from the filter ids: 3050 is the minimum's dialog here and
  // also the value of kFilterMaximum. OneValueDialog takes the up-down before the slider, so
  // MinMaxSet passes these fields by name.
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
  // Rounded up so that a cut cell at the right or bottom still counts: 25 pixels in cells of 10
  // give (25 + 9) / 10 = 3, the last spanning 20..24.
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
      // Averaging indexes would mean nothing, so the colours were averaged and the mean is brought
      // back to the nearest entry.
      if (bits == 8 && !grey)
        value[0] = (uint8_t)NearestColorIndex(Count(paletteCount), palette, value[0], value[1], value[2]);
      const bool bit = ones >= n - ones;
      // the overlap's pixels that fall on the step, written once each
      for (int32_t y = o.top; y < o.bottom; ++y) {
        // Steps count from the rectangle's corner, not the cell's, so the output has no gaps where
        // cells meet: with a step of 3, rows top, top + 3 and top + 6 become 0, 1 and 2.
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
  {
    MosaicDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  MosaicCellSize.Set((int16_t)cellSize);
  return cellSize > 0 ? 1 : 0;
}

int32_t Mosaic::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return MosaicRect(progress, &source, paletteCount, palette, nullptr, target, cellSize, 16);
}

// ---- MinMax ----

namespace {

template <bool Minimum>
inline uint8_t Combine(uint8_t a, uint8_t b) {
  return Minimum ? (a < b ? a : b) : (a > b ? a : b);
}

// into[m] combined with from[m] over n bytes.
template <bool Minimum>
void CombineBytes(uint8_t* into, const uint8_t* from, int32_t n) {
  for (int32_t m = 0; m < n; ++m) into[m] = Combine<Minimum>(into[m], from[m]);
}

// out[m] = the combination of column[m + k * step] for k = 0 .. 2 * reach, over n bytes.
template <bool Minimum>
void CombineAcross(uint8_t* out, const uint8_t* column, int32_t n, int32_t step, int32_t reach) {
  // The copy stands for k = 0, and the loop adds the other 2 * reach columns. In all n + 2 * reach
  // * step bytes of column are read: 12 output bytes with step 3 and reach 2 read 24.
  std::memcpy(out, column, (size_t)n);
  for (int32_t k = 1; k <= 2 * reach; ++k) CombineBytes<Minimum>(out, column + (size_t)k * step, n);
}

}  // namespace

// The window's maximum or minimum is taken in two passes, both exact: down the window's rows
// into one row of columns (every channel apart), then across each output pixel's columns. The
// row of columns has the edge columns repeated on both sides, as the clamped window reads them.
int32_t MinMax::RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                           Colorpctldef* destination, int32_t zoom) const {
  const int32_t w = (int32_t)source->width, h = (int32_t)source->height, s = PreviewStep(zoom);
  const FilterRect whole{0, 0, w, h};
  const FilterRect r = rect ? *rect : whole;
  const int32_t n = std::clamp(size, 1, 8);
  const bool minimum = mode != 0;
  const bool greyPlane = source->bits == 8 && (grey || IsGreyPicture(source) || !palette);
  const int32_t channels = source->bits == 24 || (source->bits == 8 && !greyPlane) ? 3 : 1;
  const int32_t height = r.bottom - r.top;
  // the output columns r.left + k s, k < outputs, and the source columns their windows read
  const int32_t outputs = std::max(0, std::min((int32_t)destination->width, (r.right - r.left + s - 1) / s));
  // Ten columns at a step of 3 give 4 outputs, at offsets 0, 3, 6 and 9. From r.left = 20 with n =
  // 2 their windows read source columns 18 to 31, a span of 14.
  const int32_t spanLeft = std::max(0, r.left - n);
  const int32_t spanRight = std::min(w - 1, r.left + std::max(outputs - 1, 0) * s + n);
  const int32_t span = std::max(0, spanRight - spanLeft + 1);
  std::vector<uint8_t> columns, expanded;
  try {
    // The n spare columns on each side let a window that hangs over the picture's edge be read
    // without bounds tests.
    columns.resize((size_t)(span + 2 * n) * channels);
    if (source->bits != 24 && !greyPlane) expanded.resize((size_t)span * channels);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint8_t* middle = columns.data() + (size_t)n * channels;
  // one source row's channel bytes over the span: the plane itself for 24-bit and grey,
  // otherwise spread into bytes
  auto channelRow = [&](int32_t y) -> const uint8_t* {
    // Palette and 1-bit rows land in one shared buffer, so a returned row lasts only until the
    // next call and must be combined before another is fetched.
    const uint8_t* row = RowOf(source, y);
    if (source->bits == 24) return row + (size_t)spanLeft * 3;
    if (greyPlane) return row + spanLeft;
    for (int32_t i = 0; i < span; ++i) {
      if (source->bits == 1) {
        expanded[(size_t)i] = GetBit(row, spanLeft + i) ? 255 : 0;
      } else {
        const PalletDef& e = palette[row[spanLeft + i]];
        expanded[(size_t)i * 3] = e.red, expanded[(size_t)i * 3 + 1] = e.green, expanded[(size_t)i * 3 + 2] = e.blue;
      }
    }
    return expanded.data();
  };
  if (ReportFilterProgress(progress, 0, height)) return 0;
  int32_t dy = 0;
  for (int32_t y = r.top; y < r.bottom && dy < (int32_t)destination->height; y += s, ++dy) {
    uint8_t* out = RowOf(destination, dy);
    if (outputs > 0 && span > 0) {
      // Rows beyond the picture are cut off here instead of repeated; a repeated edge row could
      // not change a maximum or minimum.
      const int32_t y0 = std::max(0, y - n), y1 = std::min(y + n, h - 1), bytes = span * channels;
      std::memcpy(middle, channelRow(y0), (size_t)bytes);
      for (int32_t wy = y0 + 1; wy <= y1; ++wy) {
        if (minimum) CombineBytes<true>(middle, channelRow(wy), bytes);
        else CombineBytes<false>(middle, channelRow(wy), bytes);
      }
      // At r.left = 0 and n = 2 the first window begins two columns left of the picture and so
      // reads column 0 three times. Where the span stops short of the picture's edge, no window
      // reaches these copies.
      for (int32_t i = 0; i < n; ++i) {
        std::memcpy(columns.data() + (size_t)i * channels, middle, (size_t)channels);
        std::memcpy(middle + (size_t)(span + i) * channels, middle + (size_t)(span - 1) * channels, (size_t)channels);
      }
      // output pixel k reads the columns from x - n: at columns[(x - spanLeft) * channels]
      const uint8_t* first = columns.data() + (size_t)(r.left - spanLeft) * channels;
      // At step 1, with channel bytes laid out as in the output, a whole row is combined at once.
      // Zoomed output skips columns, and 1-bit and palette output must be packed or looked up, so
      // those go pixel by pixel.
      if (s == 1 && (source->bits == 24 || greyPlane)) {
        if (minimum) CombineAcross<true>(out, first, outputs * channels, channels, n);
        else CombineAcross<false>(out, first, outputs * channels, channels, n);
      } else {
        for (int32_t dx = 0; dx < outputs; ++dx) {
          const uint8_t* at = first + (size_t)dx * s * channels;
          uint8_t v[3];
          std::memcpy(v, at, (size_t)channels);
          for (int32_t k = 1; k <= 2 * n; ++k)
            for (int32_t c = 0; c < channels; ++c)
              v[c] = minimum ? Combine<true>(v[c], at[k * channels + c]) : Combine<false>(v[c], at[k * channels + c]);
          // Channels are combined apart, so the result may be a colour the palette lacks: the
          // maximum of (200, 0, 0) and (0, 150, 0) is (200, 150, 0), and the nearest entry stands
          // in for it.
          if (source->bits == 1) PutBit(out, dx, v[0] != 0);
          else if (source->bits == 24) out[3 * dx] = v[0], out[3 * dx + 1] = v[1], out[3 * dx + 2] = v[2];
          else if (greyPlane) out[dx] = v[0];
          else out[dx] = (uint8_t)NearestColorIndex(Count(paletteCount), palette, v[0], v[1], v[2]);
        }
      }
    }
    if (ReportFilterProgress(progress, dy + 1, (height + s - 1) / s)) return 0;
  }
  return 1;
}

int32_t MinMax::RunDialog(HWND) {
  // Maximum and minimum share this one setting, so a size accepted in either dialog is where the
  // other opens.
  size = std::clamp<int32_t>(MinMaxSize.Get(), 1, 8);
  MinMaxSet dialog(this);
  if (dialog.Execute() != IDOK) return 0;
  MinMaxSize.Set((int16_t)size);
  return 1;
}

int32_t MinMax::Apply(FilterProgress progress) {
  // Windows overlap, so the source has to be the unchanged backup: read from the target, rows
  // already written would feed the next ones and a bright spot would run down the picture.
  const Colorpctldef source = BackupPicture(this);
  return RenderRect(progress, &source, nullptr, target, 16);
}

// ---- OilPaint ----

namespace {

// The most frequent byte of each window of one plane into another of the same layout.
bool ModePass(const uint8_t* in, uint8_t* out, int32_t w, int32_t h, int32_t rowBytes, int32_t r,
              FilterProgress progress, int32_t* done, int32_t total) {
  // counts is all 0 whenever a window starts: order lists the distinct values as they are met, and
  // clearing just those entries afterwards saves wiping all 256 for each pixel. A radius of at
  // most 4 gives at most 81 of them.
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
        // Only a strictly larger count replaces best, so a tie goes to the value met first,
        // scanning rows from the top left.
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

// 8-bit pictures are voted on byte by byte. 24-bit ones are first reduced to 256 indexes, the vote
// is taken on those, and the winners are turned back into colours. Source rows must be rowBytes of
// the picture apart, and for 8 bits source must not be the picture's own pixels, since windows
// read rows already written.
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
  // From here to DeleteColorRect a stop is only noted in stopped, as an early return would skip
  // the release.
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
  // Until now only the work buffers were written, so a stop up to here leaves the 24-bit picture
  // as it was.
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

// The caller owns the new filter; an id not listed gives nullptr. The 0 or 1 before target is
// MinMax's mode, which selects both the arithmetic and the dialog's controls.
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

// Cells stay anchored to the picture however far it is scrolled: with cells of 10 and the view
// starting at column 15, the first cell shows only 15..19 but its value averages 10..19.
void MosaicDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
                           int32_t zoom) {
  MosaicRect(nullptr, source, filter_->paletteCount, palette, visible, preview, filter_->cellSize, zoom);
}

// ---- MinMaxSet ----

MinMaxSet::MinMaxSet(MinMax* filter)
    : OneValueDialog({IdsOf(filter).resource, IdsOf(filter).edit, IdsOf(filter).upDown, IdsOf(filter).slider}, filter,
                     &filter->size, 1, 8, true),
      filter_(filter) {}

// The palette argument goes unused because RenderRect reads the filter's own. If rendering fails,
// for want of memory say, the plain source is shown instead.
void MinMaxSet::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                        int32_t zoom) {
  if (!filter_->RenderRect(nullptr, source, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
}
