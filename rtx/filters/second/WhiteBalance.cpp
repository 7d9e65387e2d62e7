/*
 * Makes a colour the user picks come out neutral by scaling each channel. SetWhitePoint turns that
 * colour into three gains, CorrectColour applies them to one colour, and ApplyRect applies them to
 * a picture through lookup tables or, at full size on x86, a vector loop giving the same bytes. In
 * the dialog a click is averaged from the unfiltered picture, sets the gains and refreshes the
 * sample, whose Preview goes through ApplyRect. Apply takes the same path from the backup into the
 * target. The gains start at zero, so a white point has to be set before correcting.
 */
#include "rtx/filters/second/WhiteBalance.h"

#include <algorithm>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtx/raster/RowBands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "rtx/core/base/Blend.h"
#define BALANCE_HAVE_VECTORS 1
#ifdef __i386__
// A 32-bit caller may leave the stack aligned to 4 bytes while SSE locals and spills need 16, so
// these functions realign it on entry.
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#endif

namespace {

#ifdef BALANCE_HAVE_VECTORS
// The gains split for 16-bit lanes, per word of three 16-byte blocks (48 bytes, the period
// of the channels): g = 1024 q + r gives (g v + 512) >> 10 = q v + ((32 r) v + 2^14) >> 15,
// pmullw and pmulhrsw; q v stays below 65281 for q up to 255, so the sum is clamped to 255
// unsigned. Made only when every gain is in 0 .. 255 x 1024 + 1023.
struct GainWords {
  __m128i whole[6], fraction[6];
};

// Answers false, with words untouched, when a gain is out of range; ApplyRect then stays with its
// tables. The range keeps the whole part within 255 and the fraction word within 1023 * 32 =
// 32736, which still fits a signed 16-bit lane.
VECTOR_LOOP bool MakeGainWords(const int32_t gains[3], GainWords* words) {
  for (int c = 0; c < 3; ++c)
    if (gains[c] < 0 || gains[c] > 255 * 1024 + 1023) return false;
  alignas(16) int16_t q[6][8], r[6][8];
  for (int w = 0; w < 6; ++w)
    for (int j = 0; j < 8; ++j) {
      // The gains are stored red first but the bytes come blue first, hence 2 - n % 3. Word 8 (w
      // 1, j 0) has 8 % 3 = 2 and takes gains[0], red, just as byte 8 is the red of the third
      // pixel.
      const int32_t g = gains[2 - (8 * w + j) % 3];  // bytes blue, green, red
      q[w][j] = (int16_t)(g >> 10);
      r[w][j] = (int16_t)((g & 1023) * 32);
    }
  for (int w = 0; w < 6; ++w) {
    words->whole[w] = _mm_load_si128(reinterpret_cast<const __m128i*>(q[w]));
    words->fraction[w] = _mm_load_si128(reinterpret_cast<const __m128i*>(r[w]));
  }
  return true;
}

VECTOR_LOOP inline __m128i GainWordsOf(__m128i v, __m128i whole, __m128i fraction) {
  const __m128i top = _mm_set1_epi16((short)0xFF00);
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(v, whole), _mm_mulhrs_epi16(v, fraction));
  // A 16-bit minimum of 255 by saturation: 300 + 65280 sticks at 65535 and leaves 255, while 200
  // comes back as 200. Without it a sum above 32767 would look negative to the signed pack in
  // BalanceRowVector and become 0.
  return _mm_subs_epu16(_mm_adds_epu16(sum, top), top);
}

// 48 bytes a step (a value 0 counts as 1, as in the plain formula); answers the bytes done.
VECTOR_LOOP int32_t BalanceRowVector(const uint8_t* in, uint8_t* out, int32_t bytes, const GainWords& g) {
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  int32_t i = 0;
  // Only whole groups of 16 pixels are done, so the count returned divides by 3 and the gain words
  // start on a blue byte in each step.
  for (; i + 48 <= bytes; i += 48)
    for (int k = 0; k < 3; ++k) {
      const __m128i v = _mm_max_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * k)), one);
      const __m128i lo = GainWordsOf(_mm_unpacklo_epi8(v, zero), g.whole[2 * k], g.fraction[2 * k]);
      const __m128i hi = GainWordsOf(_mm_unpackhi_epi8(v, zero), g.whole[2 * k + 1], g.fraction[2 * k + 1]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16 * k), _mm_packus_epi16(lo, hi));
    }
  return i;
}
#endif

COLORREF gLastWhite = RGB(255, 255, 255);

constexpr int kBeforeSwatch = 4451, kAfterSwatch = 4452, kResetButton = 4453;

COLORREF PixelColour(const uint8_t* px) { return RGB(px[2], px[1], px[0]); }

}  // namespace

COLORREF LastWhiteBalanceColour() { return gLastWhite; }
void SetLastWhiteBalanceColour(COLORREF colour) { gLastWhite = colour; }

void WhiteBalance::SetWhitePoint(COLORREF colour) {
  const int32_t c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  // Brightness of the picked colour, the level all three channels are to reach. For (200, 100, 50)
  // the sum is 124205, giving 124.
  const int32_t y = (int32_t)((uint32_t)(299 * c[0] + 587 * c[1] + 114 * c[2] + 5) / 1000u);
  const int32_t yf = y * 1024;
  // For that colour 124 * 1024 = 126976 gives gains 634, 1269 and 2539, and CorrectColour brings
  // each channel to 124. A channel of 0 is divided as if it were 1, matching the same substitution
  // when the gain is applied, so it reaches the brightness too.
  for (int i = 0; i < 3; ++i) gains[i] = c[i] ? yf / c[i] : yf;
  white = colour;
}

COLORREF WhiteBalance::CorrectColour(COLORREF colour) const {
  int32_t v[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  for (int i = 0; i < 3; ++i) {
    // Adding 512, half of 1024, rounds to nearest before the shift. The largest product, a gain
    // below 2^18 times 255, stays well inside 32 bits.
    const int32_t t = (gains[i] * (v[i] ? v[i] : 1) + 512) >> 10;
    v[i] = t < 0 ? 0 : t > 255 ? 255 : t;
  }
  return RGB(v[0], v[1], v[2]);
}

int32_t WhiteBalance::ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect& rect,
                                Colorpctldef* destination, int32_t zoom) const {
  // Zoom 16 is full size: 8 takes every 2nd pixel, 5 every 3rd, 1 every 16th. Values below 1 count
  // as 1, which also avoids dividing by zero.
  const int32_t step = zoom > 15 ? 1 : 16 / (zoom < 1 ? 1 : zoom);
  const int32_t rows = rect.bottom - rect.top;
  // A table per channel: the correction of a channel depends on that channel alone.
  uint8_t table[3][256];
  // A grey input (v, v, v) yields one entry of all three tables at once, so the multiplications
  // are done 256 times instead of once a pixel.
  for (int32_t v = 0; v < 256; ++v) {
    const COLORREF c = CorrectColour(RGB(v, v, v));
    table[0][v] = GetRValue(c), table[1][v] = GetGValue(c), table[2][v] = GetBValue(c);
  }
#ifdef BALANCE_HAVE_VECTORS
  GainWords words;
  // The vector loop reads neighbouring pixels, so it serves step 1 alone; words is filled only
  // when this comes out true.
  const bool vectors = step == 1 && UseVectorLoops() && MakeGainWords(gains, &words);
#endif
  // The rows of the destination, each from every step-th row of the rectangle.
  const int32_t outRows = std::min((rows + step - 1) / step, (int32_t)destination->height);
  // A band writes its own destination rows and otherwise just reads the tables, gain words and
  // source, so the result does not depend on how the rows are split.
  const auto band = [&](int32_t top, int32_t bottom) {
    for (int32_t row = top; row < bottom; ++row) {
      const int32_t y = rect.top + row * step;
      const uint8_t* in = source->pixels + (size_t)y * (uint32_t)source->rowBytes + (size_t)rect.left * 3;
      uint8_t* out = destination->pixels + (size_t)row * (uint32_t)destination->rowBytes;
      uint32_t column = 0;
#ifdef BALANCE_HAVE_VECTORS
      if (vectors) {
        const int32_t pixels = std::min(rect.right - rect.left, (int32_t)destination->width);
        // Of 50 pixels, 150 bytes, the vector loop does 144; column becomes 48 and the table loop
        // below finishes the last 2.
        const int32_t vectorBytes = pixels > 0 ? BalanceRowVector(in, out, pixels * 3, words) : 0;
        in += vectorBytes, out += vectorBytes;
        column = (uint32_t)(vectorBytes / 3);
      }
#endif
      // Adding column to rect.left is right because column is non-zero only when step is 1. Both
      // the rectangle and the destination width bound the loop.
      for (int32_t x = rect.left + (int32_t)column; x < rect.right && column < destination->width;
           x += step, ++column) {
        out[0] = table[2][in[0]];
        out[1] = table[1][in[1]];
        out[2] = table[0][in[2]];
        in += 3 * step;
        out += 3;
      }
    }
  };
  return RunRowBands(std::max(outRows, 0), (int64_t)destination->rowBytes, progress, band);
}

int32_t WhiteBalance::Apply(FilterProgress progress) {
  if (target->bits != 24) return 1;
  Colorpctldef source = *target;
  // The geometry comes from the target but the pixels from the backup, so applying again with
  // other gains starts afresh instead of correcting a corrected picture.
  source.pixels = backup;
  return ApplyRect(progress, &source, FilterRect{0, 0, (int32_t)target->width, (int32_t)target->height}, target, 16);
}

uint8_t WhiteBalance::MaskAt(int32_t x, int32_t y) const { return TargetMaskAt(target, x, y); }

COLORREF WhiteBalance::SourcePixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= (int32_t)target->width || y >= (int32_t)target->height) return 0;
  return PixelColour(backup + (size_t)y * (uint32_t)target->rowBytes + (size_t)x * 3);
}

namespace {

// Drives the filter object directly: each pick changes its white and gains at once, and RunDialog
// decides afterwards whether they count.
class WhiteBalanceDlg : public FilterDialogEx {
 public:
  WhiteBalanceDlg(TWindow* parent, WhiteBalance* filter)
      : FilterDialogEx(parent, kFilterWhiteBalance, filter, false, true), filter_(filter) {
    picker_ = new FColorPickerControl(this, Sample());
    SetColorPicker(picker_);
    before_ = new FDrawColorControl(this, kBeforeSwatch);
    after_ = new FDrawColorControl(this, kAfterSwatch);
    AttachLivePreview(filter);
    PlaceForOneShot(this);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    // RunDialog has already set the remembered white and its gains, so both swatches can be filled
    // from the filter here.
    before_->SetColor(filter_->white);
    after_->SetColor(filter_->CorrectColour(filter_->white));
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    CopyPreviewRect(source, visible, preview, zoom);
    filter_->ApplyRect(nullptr, source, *visible, preview, zoom);
  }

  // The colour a click takes: the pixel alone above x2, else its 3 x 3 (x2) or 5 x 5
  // neighbours, spaced as the zoom spaces the shown pixels, those inside the picture only.
  COLORREF AverageAround(int32_t x, int32_t y) {
    const COLORREF centre = filter_->SourcePixel(x, y);
    const int32_t z = Sample()->Zoom();
    if (z > 32) return centre;
    // The spacing is the step ApplyRect uses, so the neighbours are the pixels seen around the
    // click. At zoom 8, d is 2 and r is 2, reaching 4 pixels each way. Zoom must not be 0.
    const int32_t d = z > 15 ? 1 : 16 / z, r = z == 32 ? 1 : 2;
    // The centre is counted in advance, so count is at least 1 for the division and the loop skips
    // offset (0, 0). In the picture's top left corner at zoom 16, 9 of the 25 positions remain.
    int32_t sum[3] = {GetRValue(centre), GetGValue(centre), GetBValue(centre)}, count = 1;
    const int32_t width = (int32_t)filter_->target->width, height = (int32_t)filter_->target->height;
    for (int32_t i = -r; i <= r; ++i)
      for (int32_t j = -r; j <= r; ++j) {
        const int32_t px = x + d * j, py = y + d * i;
        if ((!i && !j) || px < 0 || py < 0 || px >= width || py >= height) continue;
        const COLORREF c = filter_->SourcePixel(px, py);
        sum[0] += GetRValue(c), sum[1] += GetGValue(c), sum[2] += GetBValue(c);
        ++count;
      }
    return RGB(sum[0] / count, sum[1] / count, sum[2] / count);
  }
  void PickAt(int32_t x, int32_t y) {
    // A click where the mask is 0 is ignored; a partly selected pixel is accepted.
    if (filter_->MaskAt(x, y) == 0) return;
    SetWhite(AverageAround(x, y));
  }
  void SetWhite(COLORREF colour) {
    before_->SetColor(colour);
    // The gains must change before the corrected swatch is computed and before the sample is
    // redrawn, as both use them.
    filter_->SetWhitePoint(colour);
    after_->SetColor(filter_->CorrectColour(colour));
    Sample()->Refresh();
    UpdateLivePreview();
  }

 protected:
  void EvPick() {
    int32_t point[2];
    picker_->GetPoint(point);
    PickAt(point[0], point[1]);
  }
  void EvReset() {
    // Skips the redraw when the white is already the neutral one, whose gains are each 255 * 1024
    // / 255 = 1024, a factor of 1.
    if (filter_->white != RGB(255, 255, 255)) SetWhite(RGB(255, 255, 255));
  }

 private:
  // Not owned: it is the object whose RunDialog holds this dialog as a local.
  WhiteBalance* filter_;
  FColorPickerControl* picker_;
  FDrawColorControl* before_;
  FDrawColorControl* after_;

  DECLARE_RESPONSE_TABLE(WhiteBalanceDlg);
};

DEFINE_RESPONSE_TABLE1(WhiteBalanceDlg, FilterDialogEx)
  EV_COMMAND(kFilterOriginId, EvPick),
  EV_COMMAND(kResetButton, EvReset),
END_RESPONSE_TABLE;

}  // namespace

int32_t WhiteBalance::RunDialog(HWND) {
  WhiteBalanceDlg dialog(nullptr, this);
  SetWhitePoint(gLastWhite);
  if (target->bits == 8 && grey) return 0;
  if (dialog.Execute() != IDOK) return 0;
  // Reached on OK alone, so a cancelled dialog leaves the remembered colour as it was even though
  // the filter's own white may have changed.
  gLastWhite = white;
  return 1;
}
