/*
 * Scales pictures with their masks to a new size, and draws them into a quadrilateral. Source
 * positions are fixed-point numbers in 1/1024 pixel; SelectSampler chooses the functions that turn
 * such a position into a pixel or mask value. ResampleImage smooths a large reduction first, lets
 * ResampleGeneric scale the result and then sharpens it, while DistortImageToQuad maps each
 * destination pixel back to the source. The running call's state sits in gSampler and gQuad, and
 * work planes come from gWorkPlanes, so two runs must not overlap.
 */
#include "rtx/raster/Resample.h"

#include <cmath>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/RasterProgress.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/PixelEngines.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

// Bits of a record's flags: kGrey marks 8-bit pixels as grey levels instead of palette indices,
// kMask says that a mask belongs to the picture, and kMask8 that the mask has a byte a pixel
// instead of a bit.
constexpr uint32_t kGrey = 0x100000;
constexpr uint32_t kMask = 0x1000;
constexpr uint32_t kMask8 = 0x200;

// The large work planes of the smoothed reduction, kept between calls: fresh memory costs
// far more than the work on it the first time it is touched (the platform maps and clears
// every page), and the size dialogs and filters scale pictures of one size again and
// again. A few blocks are kept, up to kKeptBytes in all; every block is handed out zeroed.
class WorkPlanes {
 public:
  // Picks the smallest idle block that is large enough, so big blocks stay free for big requests.
  // Only the first size bytes are cleared; a larger kept block still holds old data beyond them.
  // Returns null when memory runs out even after the idle blocks are freed.
  void* Take(uint32_t size) {
    Slot* best = nullptr;
    for (Slot& s : slots_)
      if (s.block && !s.busy && s.size >= size && (!best || s.size < best->size)) best = &s;
    if (best) {
      best->busy = true;
      std::memset(best->block, 0, size);
      return best->block;
    }
    void* block = AllocZeroed(size);
    if (!block) {
      // without room: give the kept blocks back and try once more
      for (Slot& s : slots_)
        if (s.block && !s.busy) {
          FreeBlock(s.block);
          s = Slot{};
        }
      block = AllocZeroed(size);
      if (!block) return nullptr;
    }
    // The new block gets an empty slot if there is one. Busy blocks are never replaced, so with
    // four busy slots the new block stays outside the table.
    Slot* free = nullptr;
    for (Slot& s : slots_)
      if (!s.block) free = &s;
    if (!free)  // replace the smallest idle block
      for (Slot& s : slots_)
        if (!s.busy && (!free || s.size < free->size)) free = &s;
    // The replaced block's size is taken off before the new one is added: with 100 MB kept,
    // swapping a 30 MB block for one of 50 MB gives 120 MB, which fits. A block that does not fit
    // is still returned, and Give frees it later.
    if (free && Kept() - (free->block ? free->size : 0) + size <= kKeptBytes) {
      if (free->block) FreeBlock(free->block);
      *free = Slot{block, size, true};
    }
    return block;
  }
  // Takes back a block from Take. A block in a slot only becomes idle and keeps its memory; one
  // found in no slot is freed. Null is accepted, which lets callers give back planes they failed
  // to get.
  void Give(void* block) {
    if (!block) return;
    for (Slot& s : slots_)
      if (s.block == block) {
        s.busy = false;
        return;
      }
    FreeBlock(block);
  }

 private:
  static constexpr uint64_t kKeptBytes = 128u << 20;
  // A null block marks an empty slot; busy is set from Take until Give.
  struct Slot {
    void* block = nullptr;
    uint32_t size = 0;
    bool busy = false;
  };
  // Counts busy blocks as well as idle ones, so the limit covers the whole table.
  uint64_t Kept() const {
    uint64_t n = 0;
    for (const Slot& s : slots_) n += s.block ? s.size : 0;
    return n;
  }
  Slot slots_[4];
};
WorkPlanes gWorkPlanes;

// The context of the resampling that runs (the palette samplers read its palette).
SamplerContext* gSampler = nullptr;

// Needs a count of at least 1, as an empty range has no valid index.
int32_t ClampIndex(int32_t v, int32_t count) { return v < 0 ? 0 : (v >= count ? count - 1 : v); }
// The rounded index of the nearest samplers: a negative sum is 0, the last pixel caps it.
int32_t NearestIndex(int32_t v, uint32_t count) {
  // Adding 512, half a pixel, rounds to the nearest: 1535 gives 1 and 1536 gives 2.
  const int32_t i = v + 512 < 0 ? 0 : (v + 512) >> 10;
  return i >= (int32_t)count ? (int32_t)count - 1 : i;
}
// The whole part of a position, clamped to the picture (a negative position gives 0).
int32_t WholeIndex(int32_t v, uint32_t count) { return ClampIndex(v >> 10, (int32_t)count); }

const uint8_t* Row(const Colorpctldef* s, int32_t y) {
  return s->pixels + (size_t)y * (uint32_t)s->rowBytes;
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Channel c of pixel (x, y): 24-bit bytes, grey levels, or palette colours (c 0 blue).
template <int Kind>  // 0 grey, 1 24-bit, 2 palette
int32_t Channel(const Colorpctldef* s, int32_t x, int32_t y, int c) {
  // Grey has a single channel, so c is ignored. The palette kind reads gSampler, so SelectSampler
  // must have run before it is used.
  if (Kind == 0) return Row(s, y)[x];
  if (Kind == 1) return Row(s, y)[x * 3 + c];
  const PalletDef& e = gSampler->palette[Row(s, y)[x]];
  return c == 0 ? e.blue : (c == 1 ? e.green : e.red);
}

// Blends the four pixels around a position. The weights add up to 1024 * 1024, which the shift by
// 20 divides out: a quarter of the way from 100 to 200 in a row, the weights 768 and 256 give 125.
// At the right and bottom edges the missing neighbour is replaced by the last pixel.
template <int Kind>
uint32_t Bilinear(const Colorpctldef* s, int32_t x, int32_t y) {
  const int32_t w = (int32_t)s->width, h = (int32_t)s->height;
  const int32_t x0 = WholeIndex(x, s->width), y0 = WholeIndex(y, s->height);
  const int32_t x1 = ClampIndex(x0 + 1, w), y1 = ClampIndex(y0 + 1, h);
  const int32_t fx = x & 1023, fy = y & 1023;
  const int channels = Kind == 0 ? 1 : 3;
  int32_t v[3];
  for (int c = 0; c < channels; ++c)
    v[c] = (int32_t)(((uint32_t)Channel<Kind>(s, x0, y0, c) * (uint32_t)((1024 - fx) * (1024 - fy)) +
                      (uint32_t)Channel<Kind>(s, x1, y0, c) * (uint32_t)(fx * (1024 - fy)) +
                      (uint32_t)Channel<Kind>(s, x0, y1, c) * (uint32_t)((1024 - fx) * fy) +
                      (uint32_t)Channel<Kind>(s, x1, y1, c) * (uint32_t)(fx * fy)) >> 20);
  if (Kind == 0) return (uint32_t)v[0];
  if (Kind == 1) return (uint32_t)(v[0] | v[1] << 8 | v[2] << 16);
  // A blended colour has no index of its own, so the nearest palette entry is looked up. The
  // arguments go in as red, green, blue, the reverse of the order in v.
  return (uint32_t)NearestColorIndex(gSampler->paletteCount, gSampler->palette, v[2], v[1], v[0]);
}

// Blends 4 by 4 pixels, from one before the whole position to two after it, with indices held
// inside the picture. ResampleBicubicRowsOf makes the same sums in another arrangement, so a
// change to the weights or rounding here has to be made there too.
template <int Kind>
uint32_t Bicubic(const Colorpctldef* s, int32_t x, int32_t y) {
  const int32_t w = (int32_t)s->width, h = (int32_t)s->height;
  const int32_t xi = WholeIndex(x, s->width), yi = WholeIndex(y, s->height);
  const int32_t fx = x & 1023, fy = y & 1023;
  // The arguments are the distances from the position to its four neighbours. At a fraction of 0
  // the weights are 0, 1024, 0, 0, so the pixel comes through unchanged; at 512 they are -128,
  // 640, 640, -128.
  const int32_t wx[4] = {BicubicWeight(fx + 1024), BicubicWeight(fx), BicubicWeight(1024 - fx),
                         BicubicWeight(2048 - fx)};
  const int32_t wy[4] = {BicubicWeight(fy + 1024), BicubicWeight(fy), BicubicWeight(1024 - fy),
                         BicubicWeight(2048 - fy)};
  int32_t xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = ClampIndex(xi - 1 + i, w);
    ys[i] = ClampIndex(yi - 1 + i, h);
  }
  const int channels = Kind == 0 ? 1 : 3;
  int32_t v[3];
  for (int c = 0; c < channels; ++c) {
    int32_t sum = 0;
    for (int j = 0; j < 4; ++j) {
      int32_t row = 0;
      for (int i = 0; i < 4; ++i) row += wx[i] * Channel<Kind>(s, xs[i], ys[j], c);
      sum += row * wy[j];
    }
    // Negative outer weights can push a sum out of range: 0, 255, 255, 0 sampled halfway along
    // gives 318, which is cut to 255.
    v[c] = Clamp255(sum >> 20);
  }
  if (Kind == 0) return (uint32_t)v[0];
  if (Kind == 1) return (uint32_t)(v[0] | v[1] << 8 | v[2] << 16);
  return (uint32_t)NearestColorIndex(gSampler->paletteCount, gSampler->palette, v[2], v[1], v[0]);
}

// Tells ResampleGeneric whether the chosen sampler rounds its positions, which decides the
// starting offset.
bool IsNearest(PixelSampler s) {
  return s == SampleBitNearest || s == SampleByteNearest || s == SampleRgbNearest;
}

// A record that shows a mask plane as an 8-bit or 1-bit picture of its own.
Colorpctldef MaskView(const Colorpctldef* picture) {
  // The view shares the picture's mask bytes and owns nothing, so writing through it changes the
  // mask, and it must not outlive the plane.
  Colorpctldef v = *picture;
  const bool eight = (picture->flags & kMask8) != 0;
  v.flags = eight ? kGrey : 0;
  v.bits = eight ? 8 : 1;
  v.rowBytes = picture->maskRowBytes;
  v.planeSize = (uint32_t)picture->maskRowBytes * picture->height;
  v.pixels = picture->mask;
  // The view has no mask of its own, or the mask would be taken for a masked picture.
  v.mask = nullptr;
  v.maskRowBytes = 0;
  return v;
}

// The leftmost pixel is the highest bit of its byte.
bool GetBitAt(const uint8_t* row, int32_t i) { return (row[i >> 3] & (0x80 >> (i & 7))) != 0; }


// 1-bit masks go through the library's scaler, which needs pixels to write beside them.
void ScaleBitMask(const Colorpctldef* s, Colorpctldef* d) {
  // Only the mask result is wanted, so the scaled pixels go to scratch memory that is dropped. If
  // there is no memory for it, the destination mask stays as it was.
  void* scratch = AllocZeroed((uint32_t)PlaneRowBytes((int32_t)d->width, s->bits) * d->height + 8);
  if (!scratch) return;
  ExptoMEM(s, (int)d->width, (int)d->height, static_cast<char*>(scratch),
           reinterpret_cast<char*>(d->mask));
  FreeBlock(scratch);
}

void Report(ResampleProgress progress, int32_t done, int32_t total) {
  if (progress) progress(done, total);
}

// The disc of radius r in a (2r + 1)^2 square, 2 at the centre; returns the divisor.
int32_t DiscKernel(int32_t r, int32_t* kernel) {
  // Radius 1 marks 5 cells and returns 6; radius 2 marks 13 and returns 14. The extra one accounts
  // for the centre's double weight, so dividing by the result keeps an even area at its level.
  const int32_t n = 2 * r + 1;
  int32_t cells = 0;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      const bool in = (i - r) * (i - r) + (j - r) * (j - r) <= r * r;
      kernel[j * n + i] = in ? 1 : 0;
      cells += in;
    }
  kernel[r * n + r] = 2;
  return cells + 1;
}

// Routes 8-bit grey to the single-channel filter and the rest to the picture filter. Source is
// bare bytes without a stride of its own, so it has to be laid out like the target. The callers
// pass memory apart from the target's pixels, because the filter needs neighbours that are not yet
// overwritten.
void Convolve(Colorpctldef* target, const uint8_t* source, const int32_t* kernel, int32_t n,
              int32_t divisor, int32_t paletteCount, const PalletDef* palette) {
  if (target->bits == 8 && (target->flags & kGrey))
    ConvolveGrey(nullptr, target, palette, source, kernel, n, divisor, 0);
  else
    ConvolvePicture(nullptr, target, paletteCount, palette, source, kernel, n, divisor, 0);
}

// Bicubic sampling of grey and 24-bit pictures over a whole destination, with the sums of
// the per-pixel sampler taken in the same order: each source row's horizontal sums for every
// destination column are made once and kept while four destination rows use them. The
// columns' taps and weights are made once too. False without room for the work rows.
// One destination row from four rows of horizontal sums and the rows' weights.
inline __attribute__((always_inline)) void CombineBicubicRows(const int32_t* const* rows, const int32_t* wy,
                                                              uint8_t* out, int32_t count) {
  // Channels are combined independently, so count is a number of bytes, not of pixels. Being
  // always inlined, the loop is compiled anew inside each caller, with that caller's instruction
  // set.
  const int32_t* r0 = rows[0];
  const int32_t* r1 = rows[1];
  const int32_t* r2 = rows[2];
  const int32_t* r3 = rows[3];
  for (int32_t n = 0; n < count; ++n) {
    const int32_t sum = r0[n] * wy[0] + r1[n] * wy[1] + r2[n] * wy[2] + r3[n] * wy[3];
    out[n] = (uint8_t)Clamp255(sum >> 20);
  }
}
// The loop for the baseline processor. It shares its integer arithmetic with the wide version, so
// the two give equal bytes.
void CombineBicubicRowsPlain(const int32_t* const* rows, const int32_t* wy, uint8_t* out, int32_t count) {
  CombineBicubicRows(rows, wy, out, count);
}
#if defined(__x86_64__) || defined(__i386__)
// The same loop where the processor multiplies four 32-bit lanes at once.
#ifdef __i386__
__attribute__((force_align_arg_pointer))  // 32-bit Windows keeps the stack to 4 bytes only
#endif
__attribute__((target("sse4.1"))) void CombineBicubicRowsWide(const int32_t* const* rows, const int32_t* wy,
                                                              uint8_t* out, int32_t count) {
  CombineBicubicRows(rows, wy, out, count);
}
// Has to be true before CombineBicubicRowsWide is called, since a processor without SSE4.1 cannot
// run its instructions. The processor is asked once, while UseVectorLoops is asked again on later
// calls.
bool WideMultipliesAvailable() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
  }();
  return available && UseVectorLoops();
}
#else
// On other processors this only lets the shared caller compile; WideMultipliesAvailable returns
// false here, so it is not chosen.
void CombineBicubicRowsWide(const int32_t* const* rows, const int32_t* wy, uint8_t* out, int32_t count) {
  CombineBicubicRows(rows, wy, out, count);
}
bool WideMultipliesAvailable() { return false; }
#endif

// The channel count is a template argument, so the inner loops have a fixed length. Results go to
// d's pixels only; a mask has to be handled by the caller.
template <int Channels>
bool ResampleBicubicRowsOf(ResampleProgress progress, const Colorpctldef* s, Colorpctldef* d,
                           int32_t offX, int32_t offY) {
  constexpr int32_t channels = Channels;
  const int32_t dw = (int32_t)d->width, dh = (int32_t)d->height, sw = (int32_t)s->width;
  // For one destination column, the byte offsets of its four source pixels within a row, and their
  // weights.
  struct Tap {
    int32_t x[4];
    int32_t w[4];
  };
  auto* taps = static_cast<Tap*>(AllocZeroed((uint32_t)(sizeof(Tap) * (size_t)dw)));
  auto* sums = static_cast<int32_t*>(AllocZeroed((uint32_t)(sizeof(int32_t) * 4 * (size_t)dw * channels)));
  // Nothing has been written or reported yet, so the caller can fall back to sampling pixel by
  // pixel.
  if (!taps || !sums) {
    FreeBlock(taps);
    FreeBlock(sums);
    return false;
  }
  for (int32_t j = 0; j < dw; ++j) {
    const int32_t x = (int32_t)MulDiv1024((uint32_t)j, s->width, d->width) + offX;
    const int32_t xi = WholeIndex(x, s->width), fx = x & 1023;
    const int32_t w[4] = {BicubicWeight(fx + 1024), BicubicWeight(fx), BicubicWeight(1024 - fx),
                          BicubicWeight(2048 - fx)};
    for (int i = 0; i < 4; ++i) {
      // The index is clamped as a pixel and only then turned into a byte offset; the other way
      // round, the edge would be cut in the middle of a 24-bit pixel.
      taps[j].x[i] = ClampIndex(xi - 1 + i, sw) * channels;
      taps[j].w[i] = w[i];
    }
  }
  // The source row whose sums each of the four slots holds; -1 matches no row, so the first use
  // fills the slot.
  int32_t tags[4] = {-1, -1, -1, -1};
  const size_t slot = (size_t)dw * channels;
  const bool wide = WideMultipliesAvailable();
  Report(progress, 0, dh);
  for (int32_t i = 0; i < dh; ++i) {
    const int32_t y = (int32_t)MulDiv1024((uint32_t)i, s->height, d->height) + offY;
    const int32_t yi = WholeIndex(y, s->height), fy = y & 1023;
    const int32_t wy[4] = {BicubicWeight(fy + 1024), BicubicWeight(fy), BicubicWeight(1024 - fy),
                           BicubicWeight(2048 - fy)};
    const int32_t* rows[4];
    for (int k = 0; k < 4; ++k) {
      // Neighbouring rows differ in their low two bits, so the four needed never evict one
      // another. Rows 4 to 7 fill slots 0 to 3; when the next destination row needs 5 to 8, only
      // row 8 is summed, over row 4 in slot 0. At the edges a clamped row repeats and shares its
      // slot.
      const int32_t r = ClampIndex(yi - 1 + k, (int32_t)s->height);
      int32_t* h = sums + (size_t)(r & 3) * slot;
      if (tags[r & 3] != r) {
        const uint8_t* src = Row(s, r);
        for (int32_t j = 0; j < dw; ++j) {
          const Tap& t = taps[j];
          for (int32_t c = 0; c < channels; ++c)
            h[j * channels + c] = t.w[0] * src[t.x[0] + c] + t.w[1] * src[t.x[1] + c] +
                                  t.w[2] * src[t.x[2] + c] + t.w[3] * src[t.x[3] + c];
        }
        tags[r & 3] = r;
      }
      rows[k] = h;
    }
    uint8_t* out = d->pixels + (size_t)i * (uint32_t)d->rowBytes;
    if (wide) CombineBicubicRowsWide(rows, wy, out, dw * channels);
    else CombineBicubicRowsPlain(rows, wy, out, dw * channels);
    Report(progress, i + 1, dh);
  }
  FreeBlock(taps);
  FreeBlock(sums);
  return true;
}

bool ResampleBicubicRows(ResampleProgress progress, const Colorpctldef* s, Colorpctldef* d,
                         int32_t offX, int32_t offY, int32_t channels) {
  return channels == 3 ? ResampleBicubicRowsOf<3>(progress, s, d, offX, offY)
                       : ResampleBicubicRowsOf<1>(progress, s, d, offX, offY);
}

}  // namespace

// Weight of a pixel at distance t, both in 1/1024: 0 gives 1024, 512 gives 640, 1024 gives 0, 1536
// gives -128, and from 2048 on it is 0. The divisions truncate after each multiplication, so
// regrouping the terms changes the rounding and with it the pictures.
int32_t BicubicWeight(int32_t t) {
  if (t < 0) t = -t;
  if (t < 1024) return t * (t * (t - 2048) / 1024) / 1024 + 1024;
  if (t < 2048) return t * ((5120 - t) * t / 1024 - 8192) / 1024 + 4096;
  return 0;
}

// A setting above 1 means bicubic.
int32_t GetResampleQualityFactor() {
  const uint8_t quality = ResampleQuality.Get();
  return quality == 0 ? kSampleNearest : (quality == 1 ? kSampleBilinear : kSampleBicubic);
}

// A set pixel comes back as 7. ResampleGeneric and QuadSpan only test it for non-zero when the
// destination has 1 bit a pixel.
uint32_t SampleBitNearest(const Colorpctldef* s, int32_t x, int32_t y) {
  const int32_t xi = NearestIndex(x, s->width), yi = NearestIndex(y, s->height);
  return (Row(s, yi)[xi >> 3] & (0x80 >> (xi & 7))) ? 7u : 0u;
}
uint32_t SampleByteNearest(const Colorpctldef* s, int32_t x, int32_t y) {
  return Row(s, NearestIndex(y, s->height))[NearestIndex(x, s->width)];
}
// Blue ends up in the low byte and red in the third, the order in which the 24-bit writers take
// the value apart again.
uint32_t SampleRgbNearest(const Colorpctldef* s, int32_t x, int32_t y) {
  const uint8_t* p = Row(s, NearestIndex(y, s->height)) + NearestIndex(x, s->width) * 3;
  return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16);
}
uint32_t SampleGreyBilinear(const Colorpctldef* s, int32_t x, int32_t y) { return Bilinear<0>(s, x, y); }
uint32_t SampleRgbBilinear(const Colorpctldef* s, int32_t x, int32_t y) { return Bilinear<1>(s, x, y); }
uint32_t SamplePaletteBilinear(const Colorpctldef* s, int32_t x, int32_t y) { return Bilinear<2>(s, x, y); }
uint32_t SampleGreyBicubic(const Colorpctldef* s, int32_t x, int32_t y) { return Bicubic<0>(s, x, y); }
uint32_t SampleRgbBicubic(const Colorpctldef* s, int32_t x, int32_t y) { return Bicubic<1>(s, x, y); }
uint32_t SamplePaletteBicubic(const Colorpctldef* s, int32_t x, int32_t y) { return Bicubic<2>(s, x, y); }

void SelectSampler(SamplerContext* context, const Colorpctldef* source, int32_t flags,
                   int32_t paletteCount, const PalletDef* palette) {
  // The context has to live until the sampling ends, since the palette samplers reach it through
  // this pointer. ResampleGeneric and DistortImageToQuad clear it when they finish.
  gSampler = context;
  context->source = source;
  context->paletteCount = paletteCount;
  context->palette = palette;
  context->maskSampler = SampleBitNearest;
  // Single bits cannot be blended, so the quality flags are ignored at this depth.
  if (source->bits == 1) {
    context->pixelSampler = SampleBitNearest;
  } else if (source->flags & kGrey) {
    if (flags & kSampleNearest) {
      context->pixelSampler = context->maskSampler = SampleByteNearest;
    } else {
      // The mask is sampled bilinearly even when the pixels are bicubic.
      context->maskSampler = SampleGreyBilinear;
      context->pixelSampler = (flags & kSampleBilinear) ? SampleGreyBilinear : SampleGreyBicubic;
    }
  } else {
    context->maskSampler = SampleGreyBilinear;
    // Replaces the mask sampler set just above, so that a nearest picture gets a nearest mask with
    // no in-between values at its edges.
    if (source->bits < 5 || (flags & kSampleNearest)) {
      context->pixelSampler = source->bits == 24 ? SampleRgbNearest : SampleByteNearest;
      context->maskSampler = SampleByteNearest;
    } else if (source->bits == 24) {
      context->pixelSampler = (flags & kSampleBilinear) ? SampleRgbBilinear : SampleRgbBicubic;
    } else {
      context->pixelSampler = (flags & kSampleBilinear) ? SamplePaletteBilinear : SamplePaletteBicubic;
    }
  }
}

// Scales s into d without smoothing, one sampler call a pixel unless the faster bicubic path
// applies. The destination planes must already be allocated at d's size.
void ResampleGeneric(ResampleProgress progress, const Colorpctldef* s, Colorpctldef* d,
                     int32_t flags, int32_t paletteCount, const PalletDef* palette) {
  SamplerContext context{};
  context.destination = d;
  context.progress = progress;
  SelectSampler(&context, s, flags, paletteCount, palette);
  Colorpctldef maskView{};
  // An 8-bit mask is sampled in the main loop at the same positions as the pixels. A 1-bit mask is
  // scaled as a whole beforehand, so maskImage stays null for it.
  const bool hasMask = (s->flags & kMask) && s->mask && d->mask;
  if (hasMask) {
    if (s->flags & kMask8) {
      maskView = MaskView(s);
      context.maskImage = &maskView;
    } else {
      ScaleBitMask(s, d);
    }
  }
  int32_t offX = 0, offY = 0;
  // Cancels the half pixel that NearestIndex adds, so that enlarging repeats pixels evenly from
  // the first one.
  if (IsNearest(context.pixelSampler)) offX = offY = -512;
  // When both sides shrink, samples move to the middle of the source area that a destination pixel
  // covers: from 400 to 100 wide the shift is 2048, which is 2 of the 4 source pixels. This
  // replaces the offset for nearest sampling.
  if (d->width < s->width && d->height < s->height) {
    offX = (int32_t)(s->width * 512 / d->width);
    offY = (int32_t)(s->height * 512 / d->height);
  }
  const int32_t height = (int32_t)d->height;
  const bool rgb = context.pixelSampler == SampleRgbBicubic && d->bits == 24;
  const bool grey = context.pixelSampler == SampleGreyBicubic && d->bits == 8;
  // The row-wise path writes no mask, so it is skipped when an 8-bit mask has to be sampled. If it
  // returns false for lack of memory, the loop below does the work.
  if ((rgb || grey) && !context.maskImage &&
      ResampleBicubicRows(progress, s, d, offX, offY, rgb ? 3 : 1)) {
    gSampler = nullptr;
    return;
  }
  Report(progress, 0, height);
  for (int32_t i = 0; i < height; ++i) {
    const int32_t y = (int32_t)MulDiv1024((uint32_t)i, s->height, d->height) + offY;
    uint8_t* out = d->pixels + (size_t)i * (uint32_t)d->rowBytes;
    uint8_t* maskOut = context.maskImage ? d->mask + (size_t)i * (uint32_t)d->maskRowBytes : nullptr;
    for (int32_t j = 0; j < (int32_t)d->width; ++j) {
      const int32_t x = (int32_t)MulDiv1024((uint32_t)j, s->width, d->width) + offX;
      const uint32_t v = context.pixelSampler(s, x, y);
      if (d->bits == 24) {
        out[j * 3] = (uint8_t)v;
        out[j * 3 + 1] = (uint8_t)(v >> 8);
        out[j * 3 + 2] = (uint8_t)(v >> 16);
      } else if (d->bits == 1) {
        // one byte a pixel would run past a 1-bit row: a set sample sets the bit
        const uint8_t bit = (uint8_t)(0x80 >> (j & 7));
        out[j >> 3] = v ? (uint8_t)(out[j >> 3] | bit) : (uint8_t)(out[j >> 3] & ~bit);
      } else {
        out[j] = (uint8_t)v;
      }
      if (maskOut) maskOut[j] = (uint8_t)context.maskSampler(context.maskImage, x, y);
    }
    Report(progress, i + 1, height);
  }
  gSampler = nullptr;
}

// Decides whether ResampleImage smooths first, with what radius and at what interim size. The plan
// stays inactive unless smoothing is asked for, the picture is 24-bit or 8-bit grey, and both
// sides get smaller.
void PlanPreReduction(const Colorpctldef* s, const Colorpctldef* d, int32_t flags,
                      ReductionPlan* plan) {
  *plan = ReductionPlan{};
  if (!(flags & kResampleSmooth)) return;
  if (!(s->bits == 24 || (s->bits == 8 && (s->flags & kGrey)))) return;
  if (!(d->width < s->width && d->height < s->height)) return;
  // The mean of the two whole-number ratios, less one: 300 by 300 to 100 by 100 gives 2, so the
  // full-size picture is smoothed with radius 2. A result of 0 is raised to 1, as a disc of radius
  // 0 would smooth nothing.
  int32_t g = (int32_t)((s->width / d->width + s->height / d->height) >> 1) - 1;
  if (g == 0) g = 1;
  if (g < 3) {
    *plan = ReductionPlan{g, (int32_t)s->width, (int32_t)s->height, 0, 1};
    return;
  }
  uint32_t w = s->width, h = s->height;
  // Steps the interim size down in twentieths of the source until it is less than three times the
  // target. From 1000 to 100 on both sides, 300 still passes the test and 250 ends the loop. From
  // 10000 to 100 the steps run out at one twentieth, 500.
  for (uint32_t n = 20; n >= 1; --n) {
    if ((w / d->width + h / d->height) / 2 < 3) break;
    w = n * s->width / 20;
    h = n * s->height / 20;
  }
  *plan = ReductionPlan{2, (int32_t)w, (int32_t)h, 1, 1};
}

// Counts rows, not bytes, over the passes of ResampleImage: smoothing at the interim height, then
// scaling and sharpening at the final one, with smoothing and sharpening doubled for an 8-bit
// mask. From 1000 to 100 on both sides this gives 450, or 800 with such a mask.
int32_t GetResampleBufferSize(const Colorpctldef* s, const Colorpctldef* d, int32_t flags) {
  ReductionPlan plan;
  PlanPreReduction(s, d, flags, &plan);
  if (!plan.active) return (int32_t)d->height;
  if ((s->flags & kMask) && (s->flags & kMask8))
    return 2 * plan.height + 3 * (int32_t)d->height;
  return 2 * (int32_t)d->height + plan.height;
}

void ResampleImage(const Colorpctldef* s, Colorpctldef* d, int32_t flags, int32_t paletteCount,
                   const PalletDef* palette) {
  const ResampleProgress progress = (flags & kResampleProgress) ? PhasedRasterProgress : nullptr;
  ReductionPlan plan;
  PlanPreReduction(s, d, flags, &plan);
  const bool mask8 = (s->flags & kMask) && (s->flags & kMask8) && s->mask;
  const bool mask1 = (s->flags & kMask) && !(s->flags & kMask8) && s->mask;
  // The smoothed interim picture. It keeps the source's depth and mask kind, so ResampleGeneric
  // can take it in the source's place.
  Colorpctldef im{};
  if (plan.active) {
    im.flags = s->flags & (kMask | kMask8 | kGrey);
    im.bits = s->bits;
    im.width = (uint32_t)plan.width;
    im.height = (uint32_t)plan.height;
    im.rowBytes = PlaneRowBytes(plan.width, s->bits);
    im.planeSize = (uint32_t)im.rowBytes * im.height;
    im.pixels = static_cast<uint8_t*>(gWorkPlanes.Take(im.planeSize + 8));
    if (mask8 || mask1) {
      im.maskRowBytes = PlaneRowBytes(plan.width, mask8 ? 8 : 1);
      im.mask = static_cast<uint8_t*>(gWorkPlanes.Take((uint32_t)im.maskRowBytes * im.height + 8));
    }
    // Without memory for the interim planes, the picture is scaled directly, as if no smoothing
    // had been planned.
    if (!im.pixels || ((mask8 || mask1) && !im.mask)) {
      gWorkPlanes.Give(im.pixels);
      gWorkPlanes.Give(im.mask);
      plan.active = 0;
    }
  }
  if (!plan.active) {
    ResampleGeneric(progress, s, d, flags, paletteCount, palette);
    // Each 0 starts a new pass for the reporter, so the run ends with two empty passes after the
    // scaling.
    if (progress) {
      progress(0, 0);
      progress(0, 1);
    }
    return;
  }

  // Has room for radius 2, the largest that PlanPreReduction gives: 5 by 5 cells.
  int32_t kernel[25];
  const int32_t n = 2 * plan.radius + 1;
  const int32_t divisor = DiscKernel(plan.radius, kernel);
  // What the smoothing reads: the source itself, or the pre-shrunk copy once that exists.
  const uint8_t* pixels = s->pixels;
  const uint8_t* maskSource = mask8 ? s->mask : nullptr;
  void* shrunk = nullptr;
  void* shrunkMask = nullptr;
  if (plan.preShrunk) {
    shrunk = gWorkPlanes.Take(im.planeSize + 8);
    if (mask8) shrunkMask = gWorkPlanes.Take((uint32_t)im.maskRowBytes * im.height + 8);
    if (shrunk && (!mask8 || shrunkMask)) {
      // An 8-bit mask goes to a plane of its own because it still has to be smoothed into im.mask.
      // A 1-bit mask is not smoothed, so it is scaled straight into im.mask.
      ExptoMEM(s, plan.width, plan.height, static_cast<char*>(shrunk),
               static_cast<char*>(mask8 ? shrunkMask : static_cast<void*>(im.mask)));
      pixels = static_cast<uint8_t*>(shrunk);
      maskSource = static_cast<uint8_t*>(shrunkMask);
    } else {
      // without room for the pre-shrunk copy the picture is scaled without smoothing
      gWorkPlanes.Give(shrunk);
      gWorkPlanes.Give(shrunkMask);
      gWorkPlanes.Give(im.pixels);
      gWorkPlanes.Give(im.mask);
      ResampleGeneric(progress, s, d, flags, paletteCount, palette);
      return;
    }
  } else if (mask1) {
    // Without pre-shrinking, the interim picture has the source's size, so the 1-bit mask is taken
    // over as it is. It is copied in one piece, which needs both masks to have equal row bytes.
    std::memcpy(im.mask, s->mask, (size_t)im.maskRowBytes * im.height);
  }
  Convolve(&im, pixels, kernel, n, divisor, paletteCount, palette);
  if (mask8 && maskSource) {
    // The view makes im.mask the target, so the mask is smoothed with the same disc as the pixels.
    Colorpctldef view = MaskView(&im);
    ConvolveGrey(nullptr, &view, nullptr, maskSource, kernel, n, divisor, 0);
  }
  // Given back before the sharpening asks for memory, so that these blocks can be used again
  // there.
  gWorkPlanes.Give(shrunk);
  gWorkPlanes.Give(shrunkMask);

  ResampleGeneric(progress, &im, d, flags, paletteCount, palette);

  // The weights add up to 17, the divisor, so even areas keep their level: 25 * 100 - 8 * 100 is
  // 1700, which gives 100. A pixel of 110 among 100s rises to about 114.
  static const int32_t kSharpen[9] = {-1, -1, -1, -1, 25, -1, -1, -1, -1};
  const uint32_t dBytes = (uint32_t)d->rowBytes * d->height;
  // The sharpening reads a copy while it writes d. The interim pixels are no longer needed after
  // the scaling, so their memory is used when it is large enough. If no memory can be had, the
  // scaled picture stays unsharpened.
  void* work = im.planeSize >= dBytes ? im.pixels : gWorkPlanes.Take(dBytes + 8);
  if (work) {
    std::memcpy(work, d->pixels, dBytes);
    Convolve(d, static_cast<uint8_t*>(work), kSharpen, 3, 17, paletteCount, palette);
    if (mask8 && d->mask) {
      const uint32_t mBytes = (uint32_t)d->maskRowBytes * d->height;
      // The copy of the pixels has served its purpose by now, so the mask's copy may overwrite
      // im.pixels or work; a further block is taken only when neither is large enough.
      void* mwork = im.planeSize >= mBytes ? im.pixels : (work != im.pixels && dBytes >= mBytes ? work : gWorkPlanes.Take(mBytes + 8));
      if (mwork) {
        std::memcpy(mwork, d->mask, mBytes);
        Colorpctldef view = MaskView(d);
        ConvolveGrey(nullptr, &view, nullptr, static_cast<uint8_t*>(mwork), kSharpen, 3, 17, 0);
        // Only a block taken for the mask is returned here. The two shared ones are given back
        // below, and doing it twice could free a block that has no slot.
        if (mwork != im.pixels && mwork != work) gWorkPlanes.Give(mwork);
      }
    }
    if (work != im.pixels) gWorkPlanes.Give(work);
  }
  gWorkPlanes.Give(im.pixels);
  gWorkPlanes.Give(im.mask);
}

// Fills m, row by row, with the matrix that takes source pixels to the quadrilateral: (0, 0) goes
// to the first corner, (width, 0) to the second, (width, height) to the third and (0, height) to
// the fourth. A 100 by 100 picture on a rectangle of 200 by 50 gets m[0] = 2 and m[4] = 0.5.
void ComputeQuadMapping(double* m, double* determinant, const int16_t* q, int32_t width, int32_t height) {
  const double x0 = q[0], y0 = q[1], x1 = q[2], y1 = q[3], x2 = q[4], y2 = q[5], x3 = q[6], y3 = q[7];
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  double a, b, c = x0, d, e, f = y0, g = 0, h = 0;
  // Both sums are zero for a parallelogram, which needs no perspective, so g and h stay 0.
  if (sx == 0 && sy == 0) {
    a = x1 - x0;
    b = x2 - x1;
    d = y1 - y0;
    e = y2 - y1;
  } else {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    // The determinant is zero when the last three corners lie on one line; g and h then stay 0 and
    // no division takes place.
    if (det != 0) {
      g = (sx * dy2 - dx2 * sy) / det;
      h = (dx1 * sy - sx * dy1) / det;
    }
    a = x1 - x0 + g * x1;
    b = x3 - x0 + h * x3;
    d = y1 - y0 + g * y1;
    e = y3 - y0 + h * y3;
  }
  // The terms so far are for a unit square; dividing by the size lets m take pixel positions. A
  // size of 0 counts as 1, to keep the division defined.
  const double w = width > 0 ? width : 1, hh = height > 0 ? height : 1;
  m[0] = a / w;
  m[1] = b / hh;
  m[2] = c;
  m[3] = d / w;
  m[4] = e / hh;
  m[5] = f;
  m[6] = g / w;
  m[7] = h / hh;
  m[8] = 1;
  *determinant = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                 m[2] * (m[3] * m[7] - m[4] * m[6]);
}

namespace {

// The state of the quadrilateral being filled, for the span callback.
struct QuadFill {
  // Takes destination pixels back to the source. It is not divided by the determinant, because
  // that factor cancels when QuadSpan divides by w.
  double inverse[9];
  const Colorpctldef* source;
  Colorpctldef* destination;
  // Filled in only when sourceMask8 is set.
  Colorpctldef maskView;
  bool sourceMask8, sourceMask1, useMask;
  SamplerContext* context;
  ResampleProgress progress;
  // The row reported last, so that further spans on it do not report again.
  int32_t lastRow;
};
// The span callback receives only coordinates, so it finds its state here; the pointer is set only
// while the scan runs.
QuadFill* gQuad = nullptr;

// Fills one row from x1 to x2, both included. Rows outside the destination are skipped, and
// columns past its right edge are cut off.
void QuadSpan(int32_t x1, int32_t y, int32_t x2) {
  QuadFill& q = *gQuad;
  Colorpctldef* d = q.destination;
  if (y < 0 || y >= (int32_t)d->height) return;
  const double* m = q.inverse;
  uint8_t* out = d->pixels + (size_t)y * (uint32_t)d->rowBytes;
  uint8_t* maskOut = d->mask ? d->mask + (size_t)y * (uint32_t)d->maskRowBytes : nullptr;
  for (int32_t x = x1; x <= x2 && x < (int32_t)d->width; ++x) {
    const double w = m[6] * x + m[7] * y + m[8];
    if (w == 0) break;  // the span ends where the mapping has no source
    // Dividing by w applies the perspective, and 1024 brings the result to the samplers' fixed
    // point: source position 50 becomes 51200.
    const int32_t sx = (int32_t)((m[0] * x + m[1] * y + m[2]) * 1024 / w);
    const int32_t sy = (int32_t)((m[3] * x + m[4] * y + m[5]) * 1024 / w);
    bool set = true;
    if (q.sourceMask8 && maskOut) {
      const uint32_t v = q.context->maskSampler(&q.maskView, sx, sy);
      maskOut[x] = (uint8_t)v;
      // Any non-zero mask value counts as set; the pixel is then copied whole, not blended by the
      // mask's strength.
      set = v != 0;
    } else if (q.sourceMask1 && maskOut) {
      const int32_t ix = (sx + 512) >> 10, iy = (sy + 512) >> 10;
      // Unlike the samplers, which hold a position at the nearest edge, this treats a point
      // outside the source as not set.
      const bool inside = sx + 512 >= 0 && sy + 512 >= 0 && ix < (int32_t)q.source->width && iy < (int32_t)q.source->height;
      set = inside && GetBitAt(q.source->mask + (size_t)iy * (uint32_t)q.source->maskRowBytes, ix);
      const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
      maskOut[x >> 3] = set ? (uint8_t)(maskOut[x >> 3] | bit) : (uint8_t)(maskOut[x >> 3] & ~bit);
    }
    // The destination keeps its old pixel here, although its mask has already been written above.
    if (q.useMask && !set) continue;
    const uint32_t v = q.context->pixelSampler(q.source, sx, sy);
    if (d->bits == 24) {
      out[x * 3] = (uint8_t)v;
      out[x * 3 + 1] = (uint8_t)(v >> 8);
      out[x * 3 + 2] = (uint8_t)(v >> 16);
    } else if (d->bits == 1) {
      const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
      out[x >> 3] = v ? (uint8_t)(out[x >> 3] | bit) : (uint8_t)(out[x >> 3] & ~bit);
    } else {
      out[x] = (uint8_t)v;
    }
  }
  if (y != q.lastRow) {
    q.lastRow = y;
    Report(q.progress, y, (int32_t)d->height);
  }
}

}  // namespace

// Draws the source into the quadrilateral given by corners. These are in the coordinates of
// bounds, whose top left corner becomes the destination's origin. With useMask, only pixels set in
// the source mask are drawn, provided both pictures have a mask.
void DistortImageToQuad(ResampleProgress progress, bool useMask, const Colorpctldef* source,
                        const int16_t* corners, const EdRect* bounds, Colorpctldef* destination) {
  // An empty record serves when there is no current picture, so the code below needs no separate
  // path.
  vdatadef scratch{};
  vdatadef* picture = gCurrentPicture ? gCurrentPicture : &scratch;
  const int32_t paletteCount = (picture->flags & kPictGrey) ? 0 : (int32_t)picture->colourCount;
  SamplerContext context{};
  context.destination = destination;
  context.progress = progress;
  // A copy, so that setting color0 leaves the caller's record alone.
  Colorpctldef s = *source;
  if (picture->bits == 8 && (picture->flags & kPictGrey)) s.color0 = picture->background;
  // A count of 0, as a grey picture has, is passed on as 256.
  SelectSampler(&context, &s, GetResampleQualityFactor(), paletteCount ? paletteCount : 256, picture->palette);
  int16_t q[8];
  for (int i = 0; i < 4; ++i) {
    q[2 * i] = (int16_t)(corners[2 * i] - bounds->left);
    q[2 * i + 1] = (int16_t)(corners[2 * i + 1] - bounds->top);
  }
  // Exchanges the second and fourth corners: the caller's second corner belongs to the source's
  // bottom left, while ComputeQuadMapping expects the top right there.
  std::swap(q[2], q[6]);
  std::swap(q[3], q[7]);
  double m[9], det;
  ComputeQuadMapping(m, &det, q, (int32_t)source->width, (int32_t)source->height);
  QuadFill fill{};
  // The adjugate of m, built from its 2 by 2 minors; it needs no division, so a determinant of
  // zero causes none here.
  fill.inverse[0] = m[4] * m[8] - m[5] * m[7];
  fill.inverse[1] = m[2] * m[7] - m[1] * m[8];
  fill.inverse[2] = m[1] * m[5] - m[2] * m[4];
  fill.inverse[3] = m[5] * m[6] - m[3] * m[8];
  fill.inverse[4] = m[0] * m[8] - m[2] * m[6];
  fill.inverse[5] = m[2] * m[3] - m[0] * m[5];
  fill.inverse[6] = m[3] * m[7] - m[4] * m[6];
  fill.inverse[7] = m[1] * m[6] - m[0] * m[7];
  fill.inverse[8] = m[0] * m[4] - m[1] * m[3];
  fill.source = &s;
  fill.destination = destination;
  fill.sourceMask8 = (source->flags & kMask) && (source->flags & kMask8) && source->mask && destination->mask;
  fill.sourceMask1 = (source->flags & kMask) && !(source->flags & kMask8) && source->mask && destination->mask;
  if (fill.sourceMask8) fill.maskView = MaskView(source);
  fill.useMask = useMask;
  fill.context = &context;
  fill.progress = progress;
  fill.lastRow = -1;
  // During the scan the picture record carries the destination's size. The old size and the old
  // current picture are put back below, so a return added in between would have to restore them
  // too.
  const int32_t savedWidth = picture->width, savedHeight = picture->height;
  vdatadef* savedCurrent = gCurrentPicture;
  if (picture == &scratch) SetCurrentPicture(&scratch);
  picture->width = (int32_t)destination->width;
  picture->height = (int32_t)destination->height;
  Report(progress, 0, (int32_t)destination->height);
  // Has to be set before the scan starts and cleared only after the scan object's block has ended,
  // since QuadSpan reads it without a check.
  gQuad = &fill;
  { ScanHatch scan(4, q, QuadSpan); }
  gQuad = nullptr;
  picture->width = savedWidth;
  picture->height = savedHeight;
  if (picture == &scratch) SetCurrentPicture(savedCurrent);
  gSampler = nullptr;
}
