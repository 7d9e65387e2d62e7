/*
 * Turns a command id into a small filter object and runs it over a picture. MakeSimpleFilter picks
 * the class, and its Apply carries the pixels from backup to the target. The pixel loops report
 * after each row and end with 0 when the report asks them to stop. Median and Fragment read
 * neighbours of pixels already written, so backup must be a separate copy with the target's row
 * layout. FindEdges reuses InvertPicture as its second pass, and the mirrors turn the target
 * itself.
 */
#include "rtx/filters/effects/SimpleFilters.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/raster/Geometry.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined for x86 builds alone; elsewhere GreyRow does the whole row with the plain loop.
#define GREY_HAVE_VECTORS 1
#ifdef __i386__
// A 32-bit caller may enter with a stack aligned to 4 bytes only, while vectors spilled to the
// stack need 16, so the function realigns it on entry.
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
// SSSE3 is enabled for the marked function alone. It must therefore be called only after a check
// of the processor at run time.
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#endif

namespace {

// The bytes lie in the order blue, green, red. The added 5 is no rounding to nearest: it lifts
// only sums whose last three digits are 995 or more. Pure red gives 76245 + 5 = 76250, so 76.
inline uint8_t GreyOf(const uint8_t* bgr) {
  return (uint8_t)((299 * bgr[2] + 587 * bgr[1] + 114 * bgr[0] + 5) / 1000);
}

#ifdef GREY_HAVE_VECTORS
// Eight pixels (24 bytes) a step from two 16-byte loads: the pixels the last loads would
// pass are left to the plain loop. The weighted sums come from pmaddwd over (blue, green,
// red, 0) words and pairwise adds; s / 1000 is (s >> 3) / 125 in 16-bit lanes, and that is
// ((s >> 3) x 33555) >> 22, exact for every s up to 255005. Answers the pixels done.
VECTOR_LOOP int32_t GreyRowVector(const uint8_t* in, uint8_t* out, int32_t width) {
  // An index of -1 yields a zero byte, which widens each colour byte to a word and leaves the
  // fourth word of a pixel 0.
  const __m128i low = _mm_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 3, -1, 4, -1, 5, -1, -1, -1);
  const __m128i high = _mm_setr_epi8(6, -1, 7, -1, 8, -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1);
  const __m128i weights = _mm_setr_epi16(114, 587, 299, 0, 114, 587, 299, 0);
  const __m128i five = _mm_set1_epi32(5), magic = _mm_set1_epi16((short)33555);
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int32_t x = 0;
  // The second load ends at byte 28 of the step, inside the tenth pixel, so ten pixels must remain
  // although eight are done. A width of 40 gives four steps and leaves 8 pixels.
  for (; x + 10 <= width; x += 8, in += 24, out += 24) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    const __m128i s0 = _mm_hadd_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v0, low), weights),
                                      _mm_madd_epi16(_mm_shuffle_epi8(v0, high), weights));
    const __m128i s1 = _mm_hadd_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v1, low), weights),
                                      _mm_madd_epi16(_mm_shuffle_epi8(v1, high), weights));
    // The signed pack cannot saturate: the largest eighth is 255005 >> 3 = 31875, below 32767.
    const __m128i eighths = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(s0, five), 3),
                                            _mm_srli_epi32(_mm_add_epi32(s1, five), 3));
    // The high half of the product is already a shift by 16, so 6 more make the 22. The multiply
    // must be the unsigned one, because 33555 is negative as a short.
    const __m128i grey = _mm_srli_epi16(_mm_mulhi_epu16(eighths, magic), 6);
    const __m128i bytes = _mm_packus_epi16(grey, grey);
    // These 16 bytes hold pixels 0 to 4 and one byte of pixel 5; the 8-byte store below adds the
    // rest, so exactly 24 bytes are written.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(bytes, second));
  }
  return x;
}
#endif

// One row of 24-bit pixels to their grey, in all three bytes.
void GreyRow(const uint8_t* in, uint8_t* out, int32_t width) {
  int32_t x = 0;
#ifdef GREY_HAVE_VECTORS
  if (UseVectorLoops()) x = GreyRowVector(in, out, width);
#endif
  // Takes over at the first pixel the blocks left, or at 0 when none ran.
  for (in += x * 3, out += x * 3; x < width; ++x, in += 3, out += 3) out[0] = out[1] = out[2] = GreyOf(in);
}

constexpr uint32_t kMaskPresent = 0x1000;

// Serves both planes with the stride of p. The const is cast away for the target's sake; rows of
// the backup must only be read.
uint8_t* RowOf(const Colorpctldef* p, const uint8_t* plane, int32_t y) {
  return const_cast<uint8_t*>(plane) + (size_t)y * (uint32_t)p->rowBytes;
}

class Invert : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override { return InvertPicture(target, palette, backup, progress); }
};

class Monotone : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override {
    // Other depths count as done, with the target left as it is.
    if (target->bits != 24) return 1;
    const int32_t width = (int32_t)target->width, height = (int32_t)target->height;
    for (int32_t y = 0; y < height; ++y) {
      GreyRow(RowOf(target, backup, y), RowOf(target, target->pixels, y), width);
      if (ReportFilterProgress(progress, y + 1, height)) return 0;
    }
    return 1;
  }
};

class FindEdges : public FilterClass {
 public:
  using FilterClass::FilterClass;
  // The kernel's weights sum to 0, so a flat area comes out as 0 and the inversion turns it white,
  // leaving edges dark.
  int32_t Apply(FilterProgress progress) override {
    static const int32_t kKernel[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    if (!ConvolvePicture(progress, target, paletteCount, palette, backup, kKernel, 3, 1, 0)) return 0;
    // Source and destination are the same plane here, which works because each byte depends only
    // on the byte at its own place.
    return InvertPicture(target, palette, target->pixels, nullptr);
  }
};

class Median : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override {
    if (target->bits == 1) return 1;
    const int32_t width = (int32_t)target->width, height = (int32_t)target->height;
    const bool rgb = target->bits == 24;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* out = RowOf(target, target->pixels, y);
      // The window is clipped at the border, not padded: in a picture of at least 3 by 3 it holds
      // 9 values inside, 6 along an edge and 4 in a corner.
      const int32_t y0 = std::max(0, y - 1), y1 = std::min(y + 1, height - 1);
      for (int32_t x = 0; x < width; ++x) {
        const int32_t x0 = std::max(0, x - 1), x1 = std::min(x + 1, width - 1);
        uint8_t c[3][9];
        int32_t n = 0;
        for (int32_t wy = y0; wy <= y1; ++wy) {
          const uint8_t* in = RowOf(target, backup, wy);
          for (int32_t wx = x0; wx <= x1; ++wx, ++n) {
            if (rgb) {
              for (int k = 0; k < 3; ++k) c[k][n] = in[wx * 3 + k];
            } else if (grey) {
              c[0][n] = in[wx];
            } else {
              // Indices have no useful order, so the median is taken over the colours. Here c
              // holds red, green, blue, while 24-bit pixels fill it as blue, green, red.
              const PalletDef& e = palette[in[wx]];
              c[0][n] = e.red;
              c[1][n] = e.green;
              c[2][n] = e.blue;
            }
          }
        }
        if (rgb) {
          // Each channel is picked by itself, so the result can be a colour that no pixel of the
          // window has.
          for (int k = 0; k < 3; ++k) out[x * 3 + k] = MedianOfWindow(c[k], n);
        } else if (grey) {
          out[x] = MedianOfWindow(c[0], n);
        } else {
          const int32_t r = MedianOfWindow(c[0], n), g = MedianOfWindow(c[1], n), b = MedianOfWindow(c[2], n);
          out[x] = (uint8_t)NearestColorIndex(256, palette, r, g, b);
        }
      }
      if (ReportFilterProgress(progress, y + 1, height)) return 0;
    }
    return 1;
  }
};

class Fragment : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override {
    if (target->bits == 1) return 0;
    const int32_t width = (int32_t)target->width, height = (int32_t)target->height;
    const bool rgb = target->bits == 24;
    // Centres keep 3 pixels from every edge so that all four neighbours exist; a side under 7
    // leaves no centre and the picture unchanged.
    for (int32_t y = 3; y < height - 3; ++y) {
      for (int32_t x = 3; x < width - 3; ++x) {
        const int32_t px[4] = {x - 3, x + 3, x, x};
        const int32_t py[4] = {y, y, y - 3, y + 3};
        int32_t sum[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i) {
          const uint8_t* in = RowOf(target, backup, py[i]);
          if (rgb) {
            for (int k = 0; k < 3; ++k) sum[k] += in[px[i] * 3 + k];
          } else if (grey) {
            sum[0] += in[px[i]];
          } else {
            const PalletDef& e = palette[in[px[i]]];
            sum[0] += e.red;
            sum[1] += e.green;
            sum[2] += e.blue;
          }
        }
        uint8_t value[3];
        if (rgb || grey) {
          for (int k = 0; k < 3; ++k) value[k] = (uint8_t)(sum[k] / 4);
        } else {
          value[0] = (uint8_t)NearestColorIndex(paletteCount, palette, sum[0] / 4, sum[1] / 4, sum[2] / 4);
        }
        // The average goes to the four neighbours, not to the centre. Centres overlap and the last
        // one wins: pixel (a, b) keeps the value of centre (a, b + 3) where that centre exists.
        for (int i = 0; i < 4; ++i) {
          uint8_t* out = RowOf(target, target->pixels, py[i]);
          if (rgb) std::memcpy(out + px[i] * 3, value, 3);
          else out[px[i]] = value[0];
        }
      }
      if (ReportFilterProgress(progress, y + 1, height)) return 0;
    }
    return 1;
  }
};

// The mirrors move the mask with the pixels: the run writes the mirrored mask into a
// layer's alpha (result 2), and nothing is blended back.
template <int32_t (*Turn)(Colorpctldef*)>
class Flip : public FilterClass {
 public:
  using FilterClass::FilterClass;
  // Answers at once without opening a window.
  int32_t RunDialog(HWND) override { return 2; }
  int32_t Apply(FilterProgress) override {
    if (!Turn(target)) return 0;
    // The mask is described as a picture of its own, so the same Turn moves it exactly as it moved
    // the pixels. Both the flag and the plane must be there.
    if ((target->flags & kMaskPresent) && target->mask) {
      Colorpctldef mask{};
      DescribeMaskAsImage(&mask, target);
      if (!Turn(&mask)) return 0;
    }
    return 2;
  }
};

}  // namespace

uint8_t MedianOfWindow(uint8_t* values, int32_t n) {
  // the value that a sort from largest to smallest puts at n / 2 + n % 2
  const int32_t k = n / 2 + n % 2;
  // Only position k has to be right, so a full sort is not needed. The order of values is changed,
  // so callers pass a scratch array. For 9 values k is 4 + 1 = 5; for 4 it is 2, which picks 2
  // from 5, 4, 2, 1.
  std::nth_element(values, values + k, values + n, std::greater<uint8_t>());
  return values[k];
}

int32_t InvertPicture(Colorpctldef* picture, const PalletDef* palette, const uint8_t* source,
                      FilterProgress progress) {
  const int32_t height = (int32_t)picture->height, width = (int32_t)picture->width;
  uint8_t map[256];
  if (picture->bits == 8) {
    // One search per palette entry instead of one per pixel. Grey 8-bit pictures take this way
    // too, so the palette must have 256 valid entries for them as well.
    for (int i = 0; i < 256; ++i)
      map[i] = (uint8_t)NearestColorIndex(256, palette, 255 - palette[i].red, 255 - palette[i].green,
                                          255 - palette[i].blue);
  }
  // A 1-bit row is rounded up to whole bytes, so 13 pixels take 2 bytes and the 3 unused bits flip
  // too. Padding bytes after these are not touched.
  const int32_t bytes = picture->bits == 1 ? (width + 7) / 8 : width * (picture->bits / 8);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = RowOf(picture, source, y);
    uint8_t* out = RowOf(picture, picture->pixels, y);
    if (picture->bits == 8) {
      for (int32_t x = 0; x < width; ++x) out[x] = map[in[x]];
    } else {
      for (int32_t i = 0; i < bytes; ++i) out[i] = (uint8_t)(255 - in[i]);
    }
    if (ReportFilterProgress(progress, y + 1, height)) return 0;
  }
  return 1;
}

// The caller owns the new object; an unknown id gives null. The members grey and paletteCount are
// not arguments here, yet they must be right before Apply runs.
FilterClass* MakeSimpleFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterInvert: return new Invert(target, palette, backup);
    case kFilterMonotone: return new Monotone(target, palette, backup);
    case kFilterFindEdges: return new FindEdges(target, palette, backup);
    case kFilterMedian: return new Median(target, palette, backup);
    case kFilterFragment: return new Fragment(target, palette, backup);
    case kFilterFlipHorz: return new Flip<MirrorImageRows>(target, palette, backup);
    case kFilterFlipVert: return new Flip<FlipImageRows>(target, palette, backup);
    default: return nullptr;
  }
}
