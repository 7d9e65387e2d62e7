#include "rtx/filters/second/ChannelConvert.h"

#include <algorithm>

#include "rtx/core/base/Blend.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/raster/RowBands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CHANNEL_HAVE_WIDE 1
#ifdef __i386__
#define WIDE_LOOP __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define WIDE_LOOP __attribute__((target("avx2")))
#endif
#endif

const char* const kChannelTransformNames[kChannelTransforms] = {
    "H(HSV)->Gray",   "S(HSV)->Gray",    "V(HSV)->Gray",    "HSV->RGB",       "H(HSL)->Gray",   "S(HSL)->Gray",
    "L(HSL)->Gray",   "HSL->RGB",        "Y(YCrCb)->Gray",  "Cr(YCrCb)->Gray", "Cb(YCrCb)->Gray", "YCrCb->RGB",
    "K(CMYK)->Gray",  "C(CMYK)->Gray",   "M(CMYK)->Gray",   "Y(CMYK)->Gray",  "RGB->RBG",       "RGB->BRG",
    "RGB->BGR",       "RGB->GRB",        "RGB->GBR",
};

namespace {

void Grey(int32_t rgb[3], int32_t v) { rgb[0] = rgb[1] = rgb[2] = v; }

// Where source red, green and blue come from for the five permutations: the new red,
// green and blue as indexes of the source triple.
constexpr int32_t kPermutations[5][3] = {{0, 2, 1}, {1, 2, 0}, {2, 1, 0}, {1, 0, 2}, {2, 0, 1}};

#ifdef CHANNEL_HAVE_WIDE
// Eight pixels as 32-bit red, green and blue lanes.
struct WidePixels {
  __m256i r, g, b;
};

// Eight pixels from 28 readable bytes: pixels 0-3 in the low half, 4-7 in the high one.
WIDE_LOOP inline WidePixels LoadWidePixels(const uint8_t* in) {
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  const __m256i blue = _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 0, -1, -1, -1, 3,
                                        -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
  const __m256i green = _mm256_setr_epi8(1, -1, -1, -1, 4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1, 1, -1, -1, -1,
                                         4, -1, -1, -1, 7, -1, -1, -1, 10, -1, -1, -1);
  const __m256i red = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1, 5,
                                       -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  return WidePixels{_mm256_shuffle_epi8(v, red), _mm256_shuffle_epi8(v, green), _mm256_shuffle_epi8(v, blue)};
}

// Eight pixels' 24 bytes from lanes of 0 .. 255; writes nothing past them, so the source
// may be the same plane.
WIDE_LOOP inline void StoreWidePixels(uint8_t* out, __m256i r, __m256i g, __m256i b) {
  const __m256i packed = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                           8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i joined = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, squeeze),
                                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(joined, 1));
}

// floor(a / b) for 0 <= a < 2^17 and 1 <= b <= 255, as the integer division: the quotient
// of a + 1/2 lies at least 1 / (2b) from every integer, and the reciprocal (the estimate and
// one Newton step) with the product is within a relative 2^-21 of it, under 0.0002 here.
WIDE_LOOP inline __m256i Quotient(__m256i a, __m256i b) {
  const __m256 divisor = _mm256_cvtepi32_ps(b), estimate = _mm256_rcp_ps(divisor);
  const __m256 reciprocal =
      _mm256_mul_ps(estimate, _mm256_sub_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(divisor, estimate)));
  return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(a), _mm256_set1_ps(0.5f)), reciprocal));
}

// x * 255 and x * 60 by shifts.
WIDE_LOOP inline __m256i Times255(__m256i x) { return _mm256_sub_epi32(_mm256_slli_epi32(x, 8), x); }
WIDE_LOOP inline __m256i Times60(__m256i x) {
  return _mm256_sub_epi32(_mm256_slli_epi32(x, 6), _mm256_slli_epi32(x, 2));
}

// The hue in degrees as the colour models give it: red tested first, then green, and a
// negative angle brought round. d must be at least 1 (greys are the caller's).
WIDE_LOOP inline __m256i WideHue(const WidePixels& p, __m256i max, __m256i d) {
  const __m256i redMax = _mm256_cmpeq_epi32(p.r, max);
  const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(p.g, max));
  const __m256i difference =
      _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_sub_epi32(p.r, p.g), _mm256_sub_epi32(p.b, p.r), greenMax),
                         _mm256_sub_epi32(p.g, p.b), redMax);
  const __m256i base = _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_set1_epi32(240), _mm256_set1_epi32(120), greenMax),
                                          _mm256_setzero_si256(), redMax);
  // the division truncates towards zero: the magnitude's quotient, signed again
  const __m256i turned = _mm256_sign_epi32(Quotient(Times60(_mm256_abs_epi32(difference)), d), difference);
  const __m256i h = _mm256_add_epi32(turned, base);
  return _mm256_add_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), h), _mm256_set1_epi32(360)));
}

// Degrees (0 .. 359, or a grey's red input) as 255 * h / 360: the quotient of 255 h + 1/2
// lies at least 1/720 from every integer, far beyond the product's rounding.
WIDE_LOOP inline __m256i HueByte(__m256i h) {
  const __m256 x = _mm256_add_ps(_mm256_cvtepi32_ps(Times255(h)), _mm256_set1_ps(0.5f));
  return _mm256_cvttps_epi32(_mm256_mul_ps(x, _mm256_set1_ps(1.0f / 360.0f)));
}

// s / 1024 truncated towards zero.
WIDE_LOOP inline __m256i OverTowardsZero(__m256i s) {
  return _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_and_si256(_mm256_srai_epi32(s, 31), _mm256_set1_epi32(1023))), 10);
}

// red * wr + green * wg + blue * wb + 512, from the word pairs (red, green) and (blue, 1).
struct WordPairs {
  __m256i redGreen, blueOne;
};
WIDE_LOOP inline WordPairs PairWords(const WidePixels& p) {
  return WordPairs{_mm256_or_si256(p.r, _mm256_slli_epi32(p.g, 16)),
                   _mm256_or_si256(p.b, _mm256_set1_epi32(1 << 16))};
}
WIDE_LOOP inline __m256i Weighted(const WordPairs& w, int16_t wr, int16_t wg, int16_t wb) {
  return _mm256_add_epi32(_mm256_madd_epi16(w.redGreen, _mm256_set1_epi32((int32_t)((uint32_t)(uint16_t)wr | (uint32_t)(uint16_t)wg << 16))),
                          _mm256_madd_epi16(w.blueOne, _mm256_set1_epi32((int32_t)((uint32_t)(uint16_t)wb | 512u << 16))));
}

// TransformChannels eight pixels a step, with the same integer results (every division by
// Quotient or HueByte); answers the pixels done, the rest left to the plain loop.
WIDE_LOOP int32_t ConvertRowWide(int32_t n, const uint8_t* in, uint8_t* out, int32_t width) {
  const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255);
  int32_t x = 0;
  for (; x + 10 <= width; x += 8, in += 24, out += 24) {
    const WidePixels p = LoadWidePixels(in);
    const __m256i max = _mm256_max_epi32(p.r, _mm256_max_epi32(p.g, p.b));
    const __m256i min = _mm256_min_epi32(p.r, _mm256_min_epi32(p.g, p.b));
    const __m256i d = _mm256_sub_epi32(max, min), grey = _mm256_cmpeq_epi32(d, zero);
    const __m256i divisor = _mm256_max_epi32(d, one);
    __m256i o[3];
    if (n <= 3) {
      // a grey has no hue: it keeps the red input in the hue field
      const __m256i h = n == 0 || n == 3 ? HueByte(_mm256_blendv_epi8(WideHue(p, max, divisor), p.r, grey)) : zero;
      const __m256i s = n == 1 || n == 3 ? Quotient(Times255(d), _mm256_max_epi32(max, one)) : zero;
      if (n == 3) o[0] = h, o[1] = s, o[2] = max;
      else o[0] = o[1] = o[2] = n == 0 ? h : n == 1 ? s : max;
    } else if (n <= 7) {
      const __m256i sum = _mm256_add_epi32(max, min);
      const __m256i light = _mm256_srli_epi32(sum, 1);
      __m256i h = zero, s = zero;
      if (n == 4 || n == 7) h = _mm256_andnot_si256(grey, HueByte(WideHue(p, max, divisor)));
      if (n == 5 || n == 7) {
        const __m256i upper = _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(255));
        const __m256i span = _mm256_blendv_epi8(sum, _mm256_sub_epi32(_mm256_set1_epi32(510), sum), upper);
        s = Quotient(Times255(d), _mm256_max_epi32(span, one));
      }
      if (n == 7) o[0] = h, o[1] = s, o[2] = light;
      else o[0] = o[1] = o[2] = n == 4 ? h : n == 5 ? s : light;
    } else if (n <= 11) {
      const WordPairs w = PairWords(p);
      const __m256i y = _mm256_srli_epi32(Weighted(w, 306, 601, 116), 10);
      const __m256i half = _mm256_set1_epi32(128);
      const __m256i cb = _mm256_and_si256(_mm256_add_epi32(OverTowardsZero(Weighted(w, -172, -338, 512)), half), byte);
      const __m256i cr = _mm256_and_si256(_mm256_add_epi32(OverTowardsZero(Weighted(w, 512, -429, -82)), half), byte);
      if (n == 11) o[0] = y, o[1] = cb, o[2] = cr;
      else o[0] = o[1] = o[2] = n == 8 ? y : n == 9 ? cr : cb;
    } else if (n <= 15) {
      const __m256i p1 = _mm256_add_epi32(p.r, p.b), p2 = _mm256_add_epi32(p.g, p.b), p3 = _mm256_add_epi32(p.r, p.g);
      const __m256i k = _mm256_min_epi32(p1, _mm256_min_epi32(p2, p3));
      const __m256i v = n == 12 ? k : _mm256_sub_epi32(n == 13 ? p2 : n == 14 ? p1 : p3, k);
      o[0] = o[1] = o[2] = _mm256_srli_epi32(v, 1);
    } else {
      const __m256i t[3] = {p.r, p.g, p.b};
      const int32_t* from = kPermutations[n - 16];
      o[0] = t[from[0]], o[1] = t[from[1]], o[2] = t[from[2]];
    }
    StoreWidePixels(out, o[0], o[1], o[2]);
  }
  return x;
}
#endif

}  // namespace

void TransformChannels(int32_t n, int32_t rgb[3]) {
  const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
  int32_t t[3] = {r, g, b};
  if (n <= 3) {
    RgbToHsv(t);
    t[0] = 255 * t[0] / 360;
    if (n == 3) rgb[0] = t[0], rgb[1] = t[1], rgb[2] = t[2];
    else Grey(rgb, t[n]);
  } else if (n <= 7) {
    RgbToHls(t);  // hue, saturation, lightness
    t[0] = 255 * t[0] / 360;
    if (n == 7) rgb[0] = t[0], rgb[1] = t[1], rgb[2] = t[2];
    else Grey(rgb, t[n - 4]);
  } else if (n <= 11) {
    RgbToYCbCr(t);  // Y, Cb, Cr
    const int32_t y = t[0], cb = (t[1] + 128) & 0xFF, cr = (t[2] + 128) & 0xFF;
    if (n == 8) Grey(rgb, y);
    else if (n == 9) Grey(rgb, cr);
    else if (n == 10) Grey(rgb, cb);
    else rgb[0] = y, rgb[1] = cb, rgb[2] = cr;
  } else if (n <= 15) {
    const int32_t p1 = r + b, p2 = g + b, p3 = r + g, k = std::min({p1, p2, p3});
    Grey(rgb, n == 12 ? k / 2 : n == 13 ? (p2 - k) / 2 : n == 14 ? (p1 - k) / 2 : (p3 - k) / 2);
  } else if (n < kChannelTransforms) {
    const int32_t* from = kPermutations[n - 16];
    rgb[0] = t[from[0]], rgb[1] = t[from[1]], rgb[2] = t[from[2]];
  }
}

void ConvertChannels(Colorpctldef* picture, const uint8_t* source, int32_t transform) {
  if (picture->bits != 24) return;
#ifdef CHANNEL_HAVE_WIDE
  const bool wide = transform >= 0 && transform < kChannelTransforms && UseWideVectorLoops();
#endif
  RunRowBands((int32_t)picture->height, (int64_t)picture->rowBytes, nullptr, [&](int32_t top, int32_t bottom) {
    const int32_t width = (int32_t)picture->width;
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* in = source + (size_t)y * (uint32_t)picture->rowBytes;
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      int32_t x = 0;
#ifdef CHANNEL_HAVE_WIDE
      if (wide) {
        x = ConvertRowWide(transform, in, out, width);
        in += 3 * x, out += 3 * x;
      }
#endif
      for (; x < width; ++x, in += 3, out += 3) {
        int32_t rgb[3] = {in[2], in[1], in[0]};
        TransformChannels(transform, rgb);
        out[0] = (uint8_t)rgb[2], out[1] = (uint8_t)rgb[1], out[2] = (uint8_t)rgb[0];
      }
    }
  });
}

int32_t TransHSV::Apply(FilterProgress) {
  ConvertChannels(target, backup, transform);
  return 1;
}

namespace {

constexpr int kTransformList = 3351;

class ChanelTransDlg : public FilterDialog {
 public:
  ChanelTransDlg(TWindow* parent, TransHSV* filter)
      : FilterDialog(parent, kFilterChannelConvert, filter->target, filter->palette), filter_(filter) {
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialog::SetupWindow();
    for (const char* name : kChannelTransformNames)
      ::SendDlgItemMessageA(HWindow, kTransformList, CB_ADDSTRING, 0, (LPARAM)name);
    ::SendDlgItemMessageA(HWindow, kTransformList, CB_SETCURSEL, (WPARAM)filter_->transform, 0);
    FitComboLists();
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    ConvertChannels(sample, unfiltered, filter_->transform);
    MaskFilterResult(filter_, sample, unfiltered);
  }

 protected:
  void TransformChosen() {
    const LRESULT chosen = ::SendDlgItemMessageA(HWindow, kTransformList, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || chosen >= kChannelTransforms) return;
    filter_->transform = (int32_t)chosen;
    Sample()->Refresh();
    UpdateLivePreview();
  }

 private:
  TransHSV* filter_;
  DECLARE_RESPONSE_TABLE(ChanelTransDlg);
};

DEFINE_RESPONSE_TABLE1(ChanelTransDlg, FilterDialog)
  EV_CHILD_NOTIFY(kTransformList, CBN_SELCHANGE, TransformChosen),
END_RESPONSE_TABLE;

}  // namespace

int32_t TransHSV::RunDialog(HWND) {
  transform = 0;
  ChanelTransDlg dialog(nullptr, this);
  return dialog.Execute() == IDOK ? 1 : 0;
}
