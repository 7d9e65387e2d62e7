/*
 * Posterizes pictures and swaps pure black with pure white, treating each pixel without regard to
 * its neighbours. Both filters read the backup and write the target in bands of rows through
 * RunRowBands. Palette pictures go through a 256-entry byte table built beforehand, while direct
 * channel values can take SSE2 paths that must give the same bytes as the plain rule. The dialog
 * edits the level count in the Posterize object itself, and its preview runs the same Map as the
 * final Apply.
 */
#include "rtx/filters/tones/ToneFilters.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/raster/RowBands.h"

namespace {

constexpr int kPosterizeSlider = 1051, kPosterizeEdit = 1052, kPosterizeUpDown = 1053;

// A table over the picture's bytes: grey and 24-bit values directly, palette indexes to
// the entry nearest to the mapped colour of their entry.
void ByteTable(const Colorpctldef* picture, const PalletDef* palette, int32_t paletteCount, bool grey,
               uint8_t (*map)(int32_t, int32_t), int32_t arg, uint8_t table[256]) {
  // With a palette the bytes are indexes, so the mapping has to work on the entry's colour and not
  // on the index number.
  const bool viaPalette = picture->bits == 8 && !grey && palette;
  for (int32_t i = 0; i < 256; ++i) {
    if (!viaPalette) {
      table[i] = map(arg, i);
      continue;
    }
    // The count limits only the search for the nearest entry; the loop still reads palette[0] to
    // palette[255], so the palette must hold 256 entries.
    const int32_t count = paletteCount > 0 && paletteCount <= 256 ? paletteCount : 256;
    table[i] = (uint8_t)NearestColorIndex(count, palette, map(arg, palette[i].red), map(arg, palette[i].green),
                                          map(arg, palette[i].blue));
  }
}

int32_t MapBytes(Colorpctldef* picture, const uint8_t* source, const uint8_t table[256], FilterProgress progress) {
  // Only the bytes that carry pixels are mapped; padding up to rowBytes stays untouched.
  const size_t bytes = picture->bits == 24 ? (size_t)picture->width * 3 : picture->width;
  const auto rows = [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* s = source + (size_t)y * picture->rowBytes;
      uint8_t* d = picture->pixels + (size_t)y * picture->rowBytes;
      // Eight bytes a load and a store: the lookups are what remains.
      size_t i = 0;
      for (; i + 8 <= bytes; i += 8) {
        uint64_t in, out = 0;
        std::memcpy(&in, s + i, 8);
        // A byte returns to the position it was taken from, so the result does not depend on the
        // machine's byte order.
        for (int k = 0; k < 8; ++k) out |= (uint64_t)table[(in >> (8 * k)) & 0xFF] << (8 * k);
        std::memcpy(d + i, &out, 8);
      }
      for (; i < bytes; ++i) d[i] = table[s[i]];
    }
  };
  return RunRowBands((int32_t)picture->height, (int64_t)picture->rowBytes, progress, rows);
}

// Swaps the black and the white pixels of one 24-bit row (d already a copy of s).
void SwapBlackAndWhitePixels(const uint8_t* s, uint8_t* d, int32_t width) {
  auto swap = [&](int32_t x) {
    const uint8_t* p = s + 3 * x;
    if ((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255))
      d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = (uint8_t)~p[0];
  };
  // Only where some byte is 0 or 255 can a pixel be black or white: sixteen bytes are
  // looked at together and the pixels under a hit one by one.
  const size_t bytes = (size_t)width * 3;
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8((char)0xFF);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, ones)))) continue;
    // A block can begin or end inside a pixel, so the range takes in both partial ones: i = 16
    // covers pixels 5 to 10, and pixel 5 starts at byte 15. A pixel visited from two blocks is
    // still swapped once, because the test reads s and the result goes to d; the two must be
    // different buffers.
    for (int32_t x = (int32_t)(i / 3); x <= (int32_t)((i + 15) / 3) && x < width; ++x) swap(x);
  }
  for (int32_t x = (int32_t)(i / 3); x < width; ++x) swap(x);
}

uint8_t PosterizeMap(int32_t levels, int32_t v) { return PosterizeValue(levels, v); }

// The division of the posterize formula, t / (levels - 1) for t = q x 255 with q below
// levels, as (t x multiplier) >> (16 + shift) in 16-bit lanes: found and checked for every
// such t of the divisor. direct: the divisor is 1.
struct PosterizeDivision {
  uint16_t multiplier = 0;
  int32_t shift = 0;
  bool direct = false;
};

bool FindPosterizeDivision(int32_t levels, PosterizeDivision* out) {
  const uint32_t d = (uint32_t)(levels - 1);
  // A divisor of 1 would need the multiplier 65536, one more than a 16-bit lane holds.
  if (d == 1) {
    out->direct = true;
    return true;
  }
  for (int32_t shift = 0; shift < 16; ++shift) {
    // The multiplier is 2^(16 + shift) / d rounded up. For 4 levels d is 3 and shift 0 gives
    // 21846: 255 x 21846 >> 16 = 85, just as 255 / 3.
    const uint32_t m = ((1u << (16 + shift)) + d - 1) / d;
    // A larger shift only makes the multiplier larger, so the search can end here; Map then falls
    // back to the table.
    if (m >= 65536) break;
    bool exact = true;
    for (uint32_t q = 0; q < (uint32_t)levels && exact; ++q) exact = (q * 255 * m) >> (16 + shift) == q * 255 / d;
    if (exact) {
      *out = PosterizeDivision{(uint16_t)m, shift, false};
      return true;
    }
  }
  return false;
}

// Grey and 24-bit bytes through the formula itself, sixteen a step: q = (levels x v) >> 8
// and q x 255 stay within 16 bits; the bytes left over through the table.
int32_t PosterizeBytes(Colorpctldef* picture, const uint8_t* source, int32_t levels, const PosterizeDivision& division,
                       const uint8_t table[256], FilterProgress progress) {
  const size_t bytes = picture->bits == 24 ? (size_t)picture->width * 3 : picture->width;
  const __m128i zero = _mm_setzero_si128(), l = _mm_set1_epi16((short)levels), k255 = _mm_set1_epi16(255);
  const __m128i m = _mm_set1_epi16((short)division.multiplier), shift = _mm_cvtsi32_si128(division.shift);
  const auto rows = [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* s = source + (size_t)y * picture->rowBytes;
      uint8_t* d = picture->pixels + (size_t)y * picture->rowBytes;
      size_t i = 0;
      for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i halves[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
        for (__m128i& h : halves) {
          // The largest products are 256 x 255 = 65280 and 255 x 255 = 65025. They use the top bit
          // of the lane, so the shifts and the high multiply must be the unsigned forms.
          const __m128i t = _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(h, l), 8), k255);
          h = division.direct ? t : _mm_srl_epi16(_mm_mulhi_epu16(t, m), shift);
        }
        // Since q is at most levels - 1, no lane exceeds 255 and the saturating pack changes
        // nothing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(halves[0], halves[1]));
      }
      for (; i < bytes; ++i) d[i] = table[s[i]];
    }
  };
  return RunRowBands((int32_t)picture->height, (int64_t)picture->rowBytes, progress, rows);
}

}  // namespace

uint8_t PosterizeValue(int32_t levels, int32_t value) {
  // The order of the divisions matters: the first picks a level from 0 to levels - 1, the second
  // spreads it over 0..255. With 16 levels, 200 gives 3200 / 256 = 12, then 3060 / 15 = 204. One
  // level would divide by zero, so callers check the range first.
  return (uint8_t)((levels * value / 256) * 255 / (levels - 1));
}

int32_t Posterize::Map(Colorpctldef* picture, const uint8_t* source, FilterProgress progress) const {
  if (levels < 2 || levels > 256) return 0;
  // One-bit pixels are left as they are and the call counts as done.
  if (picture->bits == 1) return 1;
  uint8_t table[256];
  ByteTable(picture, palette, paletteCount, grey != 0, PosterizeMap, levels, table);
  PosterizeDivision division;
  // The formula may run only on bytes that are channel values; palette indexes need the table.
  if ((picture->bits == 24 || (picture->bits == 8 && grey)) && FindPosterizeDivision(levels, &division))
    return PosterizeBytes(picture, source, levels, division, table, progress);
  return MapBytes(picture, source, table, progress);
}

int32_t Posterize::RunDialog(HWND) {
  levels = std::clamp<int32_t>(PosterizeLevels.Get(), 2, 256);
  {
    PosterizeDialog dialog(this);
    // The setting is stored only after OK, so cancelling keeps the previously saved count.
    if (dialog.Execute() != IDOK) return 0;
  }
  PosterizeLevels.Set((int16_t)levels);
  return 1;
}

int32_t Posterize::Apply(FilterProgress progress) { return Map(target, backup, progress); }

int32_t ReverseBlackWhite::Apply(FilterProgress progress) {
  const int32_t height = (int32_t)target->height;
  if (target->bits == 1) {
    // A width of 10 takes 2 bytes; the six spare bits of the last one are inverted too.
    const size_t bytes = ((size_t)target->width + 7) / 8;
    return RunRowBands(height, (int64_t)target->rowBytes, progress, [&](int32_t top, int32_t bottom) {
      for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* s = backup + (size_t)y * target->rowBytes;
        uint8_t* d = target->pixels + (size_t)y * target->rowBytes;
        for (size_t i = 0; i < bytes; ++i) d[i] = (uint8_t)~s[i];
      }
    });
  }
  uint8_t table[256];
  for (int32_t i = 0; i < 256; ++i) table[i] = (uint8_t)i;
  if (target->bits == 8 && palette) {
    for (int32_t i = 0; i < 256; ++i) {
      const PalletDef& e = palette[i];
      // Duplicate black entries are all redirected, and if the palette has no exact white the
      // closest entry takes its place.
      if (e.red == 0 && e.green == 0 && e.blue == 0) table[i] = (uint8_t)NearestColorIndex(256, palette, 255, 255, 255);
      else if (e.red == 255 && e.green == 255 && e.blue == 255) table[i] = (uint8_t)NearestColorIndex(256, palette, 0, 0, 0);
    }
    return MapBytes(target, backup, table, progress);
  }
  if (target->bits == 8) {  // a grey plane without its palette: the values themselves
    table[0] = 255, table[255] = 0;
    return MapBytes(target, backup, table, progress);
  }
  const int32_t width = (int32_t)target->width;
  return RunRowBands(height, (int64_t)target->rowBytes, progress, [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* s = backup + (size_t)y * target->rowBytes;
      uint8_t* d = target->pixels + (size_t)y * target->rowBytes;
      // The copy must come first, since the swap writes only the pixels it changes.
      std::memcpy(d, s, (size_t)width * 3);
      SwapBlackAndWhitePixels(s, d, width);
    }
  });
}

// ---- PosterizeDialog ----

DEFINE_RESPONSE_TABLE1(PosterizeDialog, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kPosterizeEdit, 0x190, EvEditCommitted),
END_RESPONSE_TABLE;

PosterizeDialog::PosterizeDialog(Posterize* filter)
    : FilterDialogEx(nullptr, kFilterPosterize, filter, false, true),
      filter_(filter),
      slider_(new RHSlider(this, kPosterizeSlider)),
      edit_(new RNumEdit(this, kPosterizeEdit)),
      upDown_(new TUpDown(this, kPosterizeUpDown, nullptr)) {
  edit_->AttachUpDown(upDown_);
  AttachLivePreview(filter);
}

void PosterizeDialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  slider_->tickStep = 1;
  slider_->snapToTicks = 0;
  slider_->AttachNumEdit(edit_);
  // The limits match the level counts that Map accepts.
  edit_->SetRange(2, 256);
  upDown_->SetRange(2, 256);
  edit_->SetValue(filter_->levels);
  slider_->SetPosition(filter_->levels);
  upDown_->SetPos(filter_->levels);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  // Set last: until then OnLevels returns at once, so notifications raised while the controls get
  // their first values change nothing.
  ready_ = true;
}

void PosterizeDialog::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                              int32_t zoom) {
  CopyPreviewRect(source, visible, preview, zoom);
  // Mapping in place works because each result depends only on its own byte, and a block is loaded
  // before it is stored.
  filter_->Map(preview, preview->pixels, nullptr);
}

void PosterizeDialog::OnLevels(int32_t levels) {
  if (!ready_) return;
  levels = std::clamp(levels, 2, 256);
  // An unchanged count ends here, which also stops the slider and the edit field from answering
  // each other endlessly.
  if (levels == filter_->levels) return;
  filter_->levels = levels;
  if (slider_->GetPosition() != levels) slider_->SetPosition(levels);
  Sample()->Refresh();
  UpdateLivePreview();
}

void PosterizeDialog::EvHScroll(UINT code, UINT position, HWND control) {
  if (control && control == slider_->GetHandle()) {
    // the slider object takes its own line, page and thumb codes first
    TWindow::EvHScroll(code, position, control);
    // The position is read only after the base handler has run; the codes excluded here leave the
    // level count alone.
    if (code != 5 && code != 8 && code != kSliderDragStart) OnLevels(slider_->GetPosition());
    return;
  }
  FilterDialogEx::EvHScroll(code, position, control);
}

// Typed counts take the slider's path, so OnLevels clamps them too: 300 becomes 256.
void PosterizeDialog::EvEditCommitted() { OnLevels(edit_->GetValue()); }
