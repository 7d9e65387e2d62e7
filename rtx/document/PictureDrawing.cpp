/*
 * Paints a rectangle of a picture on a device context at a zoom counted in sixteenths, so 16 is
 * 100 %. Prepare turns the rectangle into a clipped view and its first source pixel; source rows
 * are then converted into bitmap rows in one drawing buffer and sent out in batches with
 * SetDIBitsToDevice. The PaintPicture functions overlay the mask in a tint and can show a
 * checkerboard in place of the picture, while the drawing objects use the mask as opacity over a
 * background. Both routes share the buffer globals without a lock, and the first also a static
 * column table, so drawings must not overlap.
 */
#include "rtx/document/PictureDrawing.h"

#include <cstring>
#include <vector>

#include "rtxcom3/ScreenDither.h"
#include "rtx/core/RtxSettings.h"

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PlaneRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// This only makes the vector row loop available to the build; ConvertDitheredRow still asks
// UseVectorLoops at run time before calling it.
#define DITHER_HAVE_VECTORS 1
#endif

namespace {

// Allocated at first need and then kept, so that going back from a caller's block does not
// allocate again.
unsigned char* gOwnBuffer = nullptr;
// The buffer in use: either gOwnBuffer or a block lent through SetPictureDrawingBuffer. Null means
// none has been taken yet or the allocation failed.
unsigned char* gBuffer = nullptr;
// In bytes. It sets how many rows go into a batch, and a row longer than this is not drawn at all.
uint32_t gBufferSize = 0;

// Does nothing while a buffer is in place, a lent one included. After a failed allocation gBuffer
// stays null, so callers test it, and the next drawing tries again.
void TakeDrawingBuffer() {
  if (gBuffer) return;
  if (!gOwnBuffer) gOwnBuffer = static_cast<unsigned char*>(AllocZeroed(kPictureDrawingBufferSize));
  gBuffer = gOwnBuffer;
  gBufferSize = gOwnBuffer ? kPictureDrawingBufferSize : 0;
}

// Each accepted zoom either divides 16 or is a multiple of it, so 16 / zoom and zoom / 16 are
// exact whole factors: 4 reduces by 4, 96 enlarges by 6. A new entry must keep this, because the
// view arithmetic relies on it.
bool ZoomInTable(uint32_t zoom) {
  switch (zoom) {
    case 2: case 4: case 8: case 16: case 32: case 64: case 96: case 128: case 256:
      return true;
    default:
      return false;
  }
}

// Integer division truncates toward zero, which is already the ceiling for a negative a:
// CeilDiv(5, 4) is 2 and CeilDiv(-5, 4) is -1. b must be positive.
int32_t CeilDiv(int32_t a, int32_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
// The mirror of CeilDiv for negative values: FloorDiv(-5, 4) is -2, where plain division would
// give -1.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -CeilDiv(-a, b); }

// The leftmost pixel of a byte is its top bit, so x = 0 tests 0x80 and x = 7 tests 0x01.
bool GetBit(const unsigned char* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The mask overlay's blend of one byte toward the mask colour: mask byte m (not 0) weighs
// the colour by 128 m / 65025, so a full mask covers about one half.
inline uint8_t MaskBlend(uint32_t value, uint32_t colour, uint32_t m) {
  // 65025 is 255 * 255. With m = 255 the colour weighs 32640 and the value 32385, so a black byte
  // under a colour byte of 255 becomes 128. The two weights add up to 65025, which keeps the sum
  // below 2^24 and the result within a byte.
  return static_cast<uint8_t>((value * (65025u - 128u * m) + colour * 128u * m) / 65025u);
}

// What the row converters of one drawing share.
struct RowContext {
  int32_t bits;
  bool grey;
  // The checkerboard takes the place of the picture's own pixels, which are then not read.
  bool transparency;
  bool dithered;
  bool mask;       // the mask overlay is on
  bool mask8;      // one mask byte a pixel (else one bit)
  bool plain;      // 100 %, no overlay, no checkerboard
  uint8_t maskValue;  // 1-bit: the bit; grey: the level; palette: the index
  uint8_t maskRed, maskGreen, maskBlue;
  // The palette entries nearest to white and black, which stand for the two checkerboard shades in
  // a palette picture.
  uint8_t whiteIndex;
  uint8_t blackIndex;
  // Points into the static table of SourceColumns, so it is good only until the next call of that
  // function.
  const int32_t* xs;  // source x of each output pixel
  int32_t count;
};

// The source x of every output pixel, kept between drawings.
int32_t* SourceColumns(int32_t left, int32_t count, uint32_t zoom) {
  // The table only grows, and each call overwrites its start. A pointer from an earlier call may
  // dangle after a resize, so a drawing asks for its columns once and uses them up before another
  // begins.
  static std::vector<int32_t> columns;
  if (columns.size() < static_cast<size_t>(count)) columns.resize(static_cast<size_t>(count));
  // From left = 10, zoom 32 gives 10, 10, 11, 11 and zoom 8 gives 10, 12, 14. The product is taken
  // in 64 bits so that it cannot overflow before the division.
  for (int32_t j = 0; j < count; ++j)
    columns[size_t(j)] = left + static_cast<int32_t>(static_cast<int64_t>(j) * 16 / zoom);
  return columns.data();
}

// For masks of one bit a pixel; a null row means that no overlay is drawn and counts as unmasked.
inline bool MaskAt(const RowContext& c, const unsigned char* maskRow, int32_t sx) {
  return maskRow && GetBit(maskRow, sx);
}

// The colour a full-colour pixel is shown in: the checkerboard for a transparent picture,
// the pixel itself otherwise, either under the mask overlay where the mask is set.
inline void ReadShownPixel(const RowContext& c, const unsigned char* src, const unsigned char* maskRow,
                           int32_t sourceRow, int32_t sx, uint32_t* b, uint32_t* g, uint32_t* r) {
  // The pattern is taken at source coordinates, so its squares grow and shrink with the zoom like
  // the picture itself.
  if (c.transparency) {
    *b = *g = *r = CheckerboardValue(sx, sourceRow);
  } else {
    const unsigned char* p = src + sx * 3;
    *b = p[0];
    *g = p[1];
    *r = p[2];
  }
  // The row is read as one byte a pixel, so the caller must not pass a one-bit mask here.
  if (maskRow) {
    const uint32_t m = maskRow[sx];
    if (m) {
      *b = MaskBlend(*b, c.maskBlue, m);
      *g = MaskBlend(*g, c.maskGreen, m);
      *r = MaskBlend(*r, c.maskRed, m);
    }
  }
}

void ConvertFullRow(const RowContext& c, const unsigned char* src, const unsigned char* maskRow,
                    int32_t sourceRow, unsigned char* out) {
  const int32_t* xs = c.xs;
  // out advances three bytes a pixel, blue first, which is the order of both the source plane and
  // a 24-bit bitmap. Padding at the end of the row is not written.
  for (int32_t j = 0; j < c.count; ++j, out += 3) {
    const int32_t sx = xs[j];
    uint32_t b, g, r;
    ReadShownPixel(c, src, maskRow, sourceRow, sx, &b, &g, &r);
    out[0] = static_cast<unsigned char>(b);
    out[1] = static_cast<unsigned char>(g);
    out[2] = static_cast<unsigned char>(r);
  }
}

// The dither's levels per matrix position: for each of the 64 positions and each channel
// value, the channel's weighted cube level, so that a pixel costs three lookups.
struct PositionLevels {
  uint8_t red[64][256], green[64][256], blue[64][256];
};

const PositionLevels& DitherLevels() {
  // Built once, at the first dithered row, and never freed, so the reference stays valid for the
  // rest of the run.
  static const PositionLevels* levels = [] {
    auto* l = new PositionLevels;
    const ScreenDitherTables& d = kScreenDither;
    for (int p = 0; p < 64; ++p) {
      // Position p is matrix row * 8 + column. ConvertDitheredRow forms its index the same way, so
      // the two must change together.
      const int t = d.threshold[p / 8][p % 8];
      for (int v = 0; v < 256; ++v) {
        // The level is raised where the threshold lies below the value's remainder, so a larger
        // remainder is raised at more of the 64 positions and the average over the matrix
        // approaches the true value.
        const bool up = t < d.remainder[v];
        l->red[p][v] = up ? d.redUpper[v] : d.redLower[v];
        l->green[p][v] = up ? d.greenUpper[v] : d.greenLower[v];
        l->blue[p][v] = up ? d.blueUpper[v] : d.blueLower[v];
      }
    }
    return l;
  }();
  return *levels;
}

#ifdef DITHER_HAVE_VECTORS
// One channel's cube levels for sixteen values v at the thresholds t (every t below 51):
// the lower level v / 51, one more where t is below the remainder, is (v + 50 - t) / 51, and
// x / 51 for every x up to 305 is x * 1286 >> 16. bias holds 50 - t.
__attribute__((target("ssse3"))) inline void ChannelLevels(__m128i v, __m128i bias, __m128i* low, __m128i* high) {
  // Bytes are widened to 16 bits, and taking the high half of the product is the shift by 16. For
  // v = 100 and t = 10 the sum is 140, and 140 * 1286 >> 16 is 2; with t = 50 the sum is 100 and
  // the level 1. A t above 50 could make the sum negative, which the unsigned multiply would turn
  // into a huge level.
  const __m128i zero = _mm_setzero_si128(), third = _mm_set1_epi16(1286);
  *low = _mm_mulhi_epu16(_mm_add_epi16(_mm_unpacklo_epi8(v, zero), bias), third);
  *high = _mm_mulhi_epu16(_mm_add_epi16(_mm_unpackhi_epi8(v, zero), bias), third);
}

// Sixteen full-colour pixels a step into cube indexes 36 r + 6 g + b; returns the pixels done
// (a multiple of 16). thresholds: the matrix row's thresholds for destination x0 .. x0 + 7.
#ifdef __i386__
__attribute__((force_align_arg_pointer))  // 32-bit Windows keeps the stack to 4 bytes only
#endif
__attribute__((target("ssse3"))) int32_t DitherRowVector(const unsigned char* p, int32_t count,
                                                        const uint8_t* thresholds, unsigned char* out) {
  // Eight biases are enough for sixteen pixels: the matrix repeats every eight columns, so the low
  // and the high half of a step use the same ones.
  const __m128i t = _mm_sub_epi16(_mm_set1_epi16(50), _mm_setr_epi16(thresholds[0], thresholds[1], thresholds[2],
                                                                     thresholds[3], thresholds[4], thresholds[5],
                                                                     thresholds[6], thresholds[7]));
  // These tables gather one channel from 48 interleaved bytes. An index of -1 yields a zero byte,
  // so the three partial results can be joined by OR. For blue, the first block fills places 0 to
  // 5, the second 6 to 10 and the third 11 to 15.
  const __m128i b0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const __m128i r0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const __m128i six = _mm_set1_epi16(6), thirtySix = _mm_set1_epi16(36);
  int32_t j = 0;
  // A step runs only when sixteen whole pixels remain, so its three loads read exactly 48 bytes
  // and never go beyond the source run.
  for (; j + 16 <= count; j += 16, p += 48) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i b = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, b0), _mm_shuffle_epi8(a1, b1)), _mm_shuffle_epi8(a2, b2));
    const __m128i g = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, g0), _mm_shuffle_epi8(a1, g1)), _mm_shuffle_epi8(a2, g2));
    const __m128i r = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, r0), _mm_shuffle_epi8(a1, r1)), _mm_shuffle_epi8(a2, r2));
    __m128i bl, bh, gl, gh, rl, rh;
    ChannelLevels(b, t, &bl, &bh);
    ChannelLevels(g, t, &gl, &gh);
    ChannelLevels(r, t, &rl, &rh);
    // With levels of 0 to 5 the largest index is 180 + 30 + 5 = 215, so the packing to bytes below
    // never saturates.
    const __m128i il = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(rl, thirtySix), _mm_mullo_epi16(gl, six)), bl);
    const __m128i ih = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(rh, thirtySix), _mm_mullo_epi16(gh, six)), bh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(il, ih));
  }
  return j;
}
#endif

// Full colour into screen-palette indexes, dithered at destination (x0 + j, y).
void ConvertDitheredRow(const RowContext& c, const unsigned char* src, const unsigned char* maskRow,
                        int32_t sourceRow, int32_t x0, int32_t y, unsigned char* out) {
  const PositionLevels& l = DitherLevels();
  // The matrix is anchored to destination coordinates, so neighbouring rectangles painted
  // separately join without a seam. The & 7 also wraps negative coordinates correctly.
  const int row = (y & 7) * 8;
  const int32_t* xs = c.xs;
  if (c.plain) {
    // 100 % without overlay or checkerboard: the source runs on pixel by pixel.
    // Eight pixels a step, each with the tables of its own matrix column.
    const uint8_t* red[8];
    const uint8_t* green[8];
    const uint8_t* blue[8];
    // Entry k serves output pixels k, k + 8, k + 16 and so on, so every loop that uses these
    // tables must start at a multiple of eight pixels.
    for (int k = 0; k < 8; ++k) {
      const int pos = row + ((x0 + k) & 7);
      red[k] = l.red[pos];
      green[k] = l.green[pos];
      blue[k] = l.blue[pos];
    }
    // Only the first column is needed, because at 100 % the source columns are consecutive.
    const unsigned char* p = src + xs[0] * 3;
    int32_t j = 0;
#ifdef DITHER_HAVE_VECTORS
    if (UseVectorLoops()) {
      uint8_t thresholds[8];
      // These start at the column of x0, not at matrix column 0, to match the scalar tables above.
      for (int k = 0; k < 8; ++k) thresholds[k] = kScreenDither.threshold[y & 7][(x0 + k) & 7];
      j = DitherRowVector(p, c.count, thresholds, out);
      // The vector loop stops at a multiple of 16, which is also a multiple of 8, so the scalar
      // loops go on with red[0], green[0] and blue[0] in the right column.
      p += (size_t)j * 3;
    }
#endif
    for (; j + 8 <= c.count; j += 8, p += 24)
      for (int k = 0; k < 8; ++k)
        out[j + k] = static_cast<unsigned char>(red[k][p[3 * k + 2]] + green[k][p[3 * k + 1]] + blue[k][p[3 * k]]);
    // Fewer than eight pixels are left here, so k stays within the tables.
    for (int k = 0; j < c.count; ++j, ++k, p += 3)
      out[j] = static_cast<unsigned char>(red[k][p[2]] + green[k][p[1]] + blue[k][p[0]]);
    return;
  }
  for (int32_t j = 0; j < c.count; ++j) {
    const int32_t sx = xs[j];
    uint32_t b, g, r;
    ReadShownPixel(c, src, maskRow, sourceRow, sx, &b, &g, &r);
    // The matrix column follows the output pixel j and not the source pixel sx; otherwise an
    // enlarged pixel would become a flat block instead of a dithered one.
    const int pos = row + ((x0 + j) & 7);
    out[j] = static_cast<unsigned char>(l.red[pos][r] + l.green[pos][g] + l.blue[pos][b]);
  }
}

void ConvertBytesRow(const RowContext& c, const unsigned char* src, const unsigned char* maskRow,
                     int32_t sourceRow, unsigned char* out) {
  const int32_t* xs = c.xs;
  for (int32_t j = 0; j < c.count; ++j) {
    const int32_t sx = xs[j];
    uint32_t v;
    if (!c.transparency) {
      v = src[sx];
    } else {
      v = CheckerboardValue(sx, sourceRow);
      // A palette index is not a brightness, so the two shades are mapped to entries: 255 to the
      // one nearest white and 192 to the one nearest black.
      if (!c.grey) v = v == 255 ? c.whiteIndex : c.blackIndex;
    }
    if (maskRow) {
      // Grey levels can be mixed, so the mask byte weighs the overlay. Palette indexes cannot, so
      // there a set mask bit replaces the pixel with the entry nearest the mask colour.
      if (c.grey) {
        const uint32_t m = maskRow[sx];
        if (m) v = MaskBlend(v, c.maskValue, m);
      } else if (MaskAt(c, maskRow, sx)) {
        v = c.maskValue;
      }
    }
    out[j] = static_cast<unsigned char>(v);
  }
}

void ConvertBitsRow(const RowContext& c, const unsigned char* src, const unsigned char* maskRow,
                    int32_t sourceRow, unsigned char* out) {
  // The loop only sets bits, so the bytes must be cleared first; the buffer still holds rows of an
  // earlier batch or drawing.
  std::memset(out, 0, (static_cast<uint32_t>(c.count) + 7) / 8);
  const int32_t* xs = c.xs;
  for (int32_t j = 0; j < c.count; ++j) {
    const int32_t sx = xs[j];
    // One bit cannot show the 192 shade, so those squares come out black and the 255 squares
    // white.
    bool set = c.transparency ? CheckerboardValue(sx, sourceRow) == 255 : GetBit(src, sx);
    if (MaskAt(c, maskRow, sx)) set = c.maskValue != 0;
    if (set) out[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
  }
}

// A drawing's geometry after clipping. view is in screen pixels counted from the picture's top
// left corner at this zoom, w and h are its size, and pictureLeft and pictureTop are the source
// pixel shown in its corner. zoom no longer carries the transparency flag.
struct Prepared {
  RECT view;
  int32_t w, h;
  int32_t pictureLeft, pictureTop;
  uint32_t zoom;
  bool transparency;
};

// False means there is nothing to draw: no pixels, an unsupported zoom or a rectangle outside the
// picture. At zoom 8 a rectangle starting at 5 is widened to 4, which gives view.left = 2 and
// pictureLeft = 4.
bool Prepare(uint32_t zoomArgument, const Colorpctldef* picture, const RECT& pictureRect,
             Prepared& p) {
  if (!picture || !picture->pixels) return false;
  p.transparency = (zoomArgument & kZoomTransparency) != 0;
  p.zoom = zoomArgument & ~kZoomTransparency;
  p.view = PictureRectToDrawnView(pictureRect, static_cast<int32_t>(picture->width),
                                  static_cast<int32_t>(picture->height), p.zoom);
  p.w = p.view.right - p.view.left;
  p.h = p.view.bottom - p.view.top;
  // An unsupported zoom, 0 included, has produced an empty view and leaves here, before the
  // divisions by the zoom below.
  if (p.w <= 0 || p.h <= 0) return false;
  p.pictureLeft = static_cast<int32_t>(static_cast<int64_t>(p.view.left) * 16 / p.zoom);
  p.pictureTop = static_cast<int32_t>(static_cast<int64_t>(p.view.top) * 16 / p.zoom);
  return true;
}

// Held as 0xRRGGBB, with red in the high byte; the mask drops whatever lies above the 24 colour
// bits.
uint32_t MaskColour() { return MaskDisplayColor.Get() & 0xFFFFFF; }

void FillMaskColour(RowContext& c) {
  const uint32_t colour = MaskColour();
  c.maskRed = static_cast<uint8_t>(colour >> 16);
  c.maskGreen = static_cast<uint8_t>(colour >> 8);
  c.maskBlue = static_cast<uint8_t>(colour);
}

// Converts the rows and hands them to the device in batches of the drawing buffer. A row
// whose source row is the one before (an enlarged picture) is copied from the row before
// unless it is dithered, whose pattern runs on with the destination row.
template <typename Convert>
void DrawRows(HDC dc, int32_t x, int32_t y, const Prepared& p, const Colorpctldef* picture,
              BITMAPINFO* info, uint32_t rowBytes, bool mask, Convert convert) {
  TakeDrawingBuffer();
  if (!gBuffer || rowBytes == 0 || gBufferSize < rowBytes) return;
  // The check above makes this at least 1, so the loop always advances. A buffer of 100000 bytes
  // takes 33 rows of 3000 bytes at a time.
  const int32_t rowsPerBatch = static_cast<int32_t>(gBufferSize / rowBytes);
  int32_t done = 0;
  while (done < p.h) {
    const int32_t rows = p.h - done < rowsPerBatch ? p.h - done : rowsPerBatch;
    unsigned char* out = gBuffer;
    // Reset for each batch. The first row of a batch has no row before it in the buffer, so it
    // must be converted even when its source row ended the previous batch; no source row is -1, so
    // it never counts as a repeat.
    int32_t previousRow = -1;
    for (int32_t i = 0; i < rows; ++i, out += rowBytes) {
      const int32_t sourceRow =
          p.pictureTop + static_cast<int32_t>(static_cast<int64_t>(done + i) * 16 / p.zoom);
      const unsigned char* source = picture->pixels + static_cast<size_t>(sourceRow) * picture->rowBytes;
      const unsigned char* maskRow =
          mask ? picture->mask + static_cast<size_t>(sourceRow) * picture->maskRowBytes : nullptr;
      // A false result asks for a copy of the row above. At 200 % the source rows run 5, 5, 6, 6,
      // so every second row is copied. A converter may return false only when its repeat argument
      // is true.
      if (!convert(source, maskRow, sourceRow, y + p.view.top + done + i, out, sourceRow == previousRow))
        std::memcpy(out, out - rowBytes, rowBytes);
      previousRow = sourceRow;
    }
    // A negative height marks the bitmap as top-down, matching the order in which the rows were
    // written.
    info->bmiHeader.biHeight = -rows;
    info->bmiHeader.biSizeImage = rowBytes * static_cast<uint32_t>(rows);
    SetDIBitsToDevice(dc, x + p.view.left, y + p.view.top + done, static_cast<DWORD>(p.w),
                      static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), gBuffer, info,
                      DIB_RGB_COLORS);
    done += rows;
  }
}

// Laid out like a BITMAPINFO with room for a full palette, since that structure itself declares a
// single colour. The casts to BITMAPINFO rely on the colours following the header directly.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The height and the image size are left to the drawing code, because they differ from batch to
// batch, and the colours to the caller.
void FillHeader(DibInfo& info, int32_t width, int32_t bits) {
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
}

}  // namespace


uint8_t CheckerboardValue(int32_t x, int32_t y) {
  // Squares of 8 by 8: (0, 0) gives 192, (8, 0) gives 255 and (8, 8) gives 192 again. The & 15
  // keeps the pattern regular for negative coordinates too.
  const bool left = (x & 15) < 8, top = (y & 15) < 8;
  return left == top ? 192 : 255;
}

// The block is only borrowed: it must hold size bytes and outlive its use here, and it is not
// freed when replaced.
void SetPictureDrawingBuffer(void* block, uint32_t size) {
  if (block) {
    gBuffer = static_cast<unsigned char*>(block);
    gBufferSize = size;
  } else {
    // Cleared first, since TakeDrawingBuffer returns at once while a buffer is set and would keep
    // the lent block.
    gBuffer = nullptr;
    TakeDrawingBuffer();
  }
}

RECT PictureRectToDrawnView(const RECT& r, int32_t width, int32_t height, uint32_t zoom) {
  RECT empty = {0, 0, 0, 0};
  zoom &= ~kZoomTransparency;
  if (!ZoomInTable(zoom)) return empty;
  // Widened to whole picture pixels of the view (below 100 % a screen pixel stands for a
  // square of k picture pixels), then cut to the picture.
  RECT p = r;
  if (zoom < 16) {
    const int32_t k = 16 / static_cast<int32_t>(zoom);
    // With k = 2 a rectangle from 3 to 6 becomes 2 to 6, so every screen pixel it touches is
    // redrawn whole. Floor and ceiling are needed because the edges may still be negative at this
    // point.
    p.left = FloorDiv(p.left, k) * k;
    p.top = FloorDiv(p.top, k) * k;
    p.right = CeilDiv(p.right, k) * k;
    p.bottom = CeilDiv(p.bottom, k) * k;
  }
  if (p.left < 0) p.left = 0;
  if (p.top < 0) p.top = 0;
  if (p.right > width) p.right = width;
  if (p.bottom > height) p.bottom = height;
  if (p.left >= p.right || p.top >= p.bottom) return empty;
  RECT v;
  if (zoom >= 16) {
    const int32_t f = static_cast<int32_t>(zoom) / 16;
    v = {p.left * f, p.top * f, p.right * f, p.bottom * f};
  } else {
    const int32_t k = 16 / static_cast<int32_t>(zoom);
    // A partial block at the right or bottom edge still gets a screen pixel. A width of 5 with k =
    // 2 gives 3 columns that read source pixels 0, 2 and 4, all inside the picture.
    v = {p.left / k, p.top / k, CeilDiv(p.right, k), CeilDiv(p.bottom, k)};
  }
  return v;
}

// x and y place the picture's top left corner at this zoom, not that of the rectangle; the view
// offset is added to them. Besides the number of colours, colourCount carries the flag that marks
// an 8-bit picture as grey.
void PaintPictureRect(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                      const RECT& pictureRect, uint32_t colourCount, const PalletDef* palette) {
  if (!dc || !picture) return;
  const int32_t bits = picture->bits;
  if (bits != 1 && bits != 8 && bits != 24) return;
  Prepared p;
  if (!Prepare(zoom, picture, pictureRect, p)) return;

  DibInfo info = {};
  FillHeader(info, p.w, bits);
  RowContext c = {};
  c.bits = bits;
  c.transparency = p.transparency;
  c.count = p.w;
  c.grey = bits == 8 && (colourCount & kColourCountGrey) != 0;
  c.mask = (picture->flags & CPF_MASK) && picture->mask;
  c.mask8 = (picture->flags & CPF_MASK8) != 0;
  FillMaskColour(c);
  const uint32_t maskColour = MaskColour();
  if (bits == 1) {
    // Entry 0 stays black from the zeroed structure.
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    info.header.biClrUsed = 2;
    // One bit cannot hold a tint, so the overlay is white when the mean of the colour's channels
    // is 128 or more, else black.
    c.maskValue = (uint32_t(c.maskRed) + c.maskGreen + c.maskBlue) / 3 >= 128 ? 1 : 0;
  } else if (c.grey) {
    for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    info.header.biClrUsed = 256;
    // The weights add up to 1000, so a white mask colour gives level 255 and a pure red one gives
    // 76.
    c.maskValue = static_cast<uint8_t>((c.maskRed * 299u + c.maskGreen * 587u + c.maskBlue * 114u + 5) / 1000);
  } else if (bits == 8) {
    uint32_t count = colourCount & ~kColourCountGrey;
    // Zero or anything above 256 is taken as a full palette, which also keeps the loop below
    // within the colour table.
    if (count == 0 || count > 256) count = 256;
    if (palette) {
      for (uint32_t i = 0; i < count; ++i)
        info.colours[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
      c.whiteIndex = static_cast<uint8_t>(NearestColorIndex((int32_t)count, palette, 255, 255, 255));
      c.blackIndex = static_cast<uint8_t>(NearestColorIndex((int32_t)count, palette, 0, 0, 0));
      c.maskValue = static_cast<uint8_t>(NearestColorIndex((int32_t)count, palette, (maskColour >> 16) & 0xFF,
                                                           (maskColour >> 8) & 0xFF, maskColour & 0xFF));
    }
    info.header.biClrUsed = count;
  }
  // The grey and full-colour kinds blend with a mask byte a pixel, the others show a mask
  // bit; a mask plane of the other kind is not overlaid.
  const bool byteKind = c.grey || bits == 24;
  // A bit plane's row has about an eighth of the bytes, so reading it as one byte a pixel would
  // run past its end.
  if (c.mask && byteKind != c.mask8) c.mask = false;

  // At 100 % without the overlay or the checkerboard the picture's own rows are the bitmap
  // rows: they go to the device straight from the plane.
  const uint32_t rowBytes = PlaneRowBytes(p.w, bits);
  TakeDrawingBuffer();
  if (!gBuffer || gBufferSize < rowBytes) return;
  const uint32_t fullRowBytes = PlaneRowBytes(static_cast<int32_t>(picture->width), bits);
  // The row lengths must agree because GDI derives the length of a bitmap row from biWidth and
  // cannot be told another one. A plane with longer rows goes through the buffer instead.
  if (p.zoom == 16 && !c.mask && !c.transparency && fullRowBytes == static_cast<uint32_t>(picture->rowBytes)) {
    // The bitmap is declared as wide as the whole picture, and the wanted columns are picked with
    // the source x of the call. Vertically the pointer already starts at pictureTop, so only p.h
    // rows are declared.
    info.header.biWidth = static_cast<LONG>(picture->width);
    info.header.biHeight = -p.h;
    info.header.biSizeImage = fullRowBytes * static_cast<uint32_t>(p.h);
    SetDIBitsToDevice(dc, x + p.view.left, y + p.view.top, static_cast<DWORD>(p.w), static_cast<DWORD>(p.h),
                      p.pictureLeft, 0, 0, static_cast<UINT>(p.h),
                      picture->pixels + static_cast<size_t>(p.pictureTop) * picture->rowBytes,
                      reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    return;
  }

  c.xs = SourceColumns(p.pictureLeft, p.w, p.zoom);
  auto* bitmap = reinterpret_cast<BITMAPINFO*>(&info);
  if (bits == 24) {
    // Still reached at 100 % when the plane's row length ruled out the direct call above; the
    // pixels then need only a copy.
    const bool plain = p.zoom == 16 && !c.mask && !c.transparency;
    DrawRows(dc, x, y, p, picture, bitmap, rowBytes, c.mask,
             [&](const unsigned char* src, const unsigned char* maskRow, int32_t sourceRow, int32_t,
                 unsigned char* out, bool repeat) {
               if (repeat) return false;
               if (plain) std::memcpy(out, src + p.pictureLeft * 3, size_t(p.w) * 3);
               else ConvertFullRow(c, src, maskRow, sourceRow, out);
               return true;
             });
  } else if (bits == 8) {
    DrawRows(dc, x, y, p, picture, bitmap, rowBytes, c.mask,
             [&](const unsigned char* src, const unsigned char* maskRow, int32_t sourceRow, int32_t,
                 unsigned char* out, bool repeat) {
               if (repeat) return false;
               ConvertBytesRow(c, src, maskRow, sourceRow, out);
               return true;
             });
  } else {
    DrawRows(dc, x, y, p, picture, bitmap, rowBytes, c.mask,
             [&](const unsigned char* src, const unsigned char* maskRow, int32_t sourceRow, int32_t,
                 unsigned char* out, bool repeat) {
               if (repeat) return false;
               ConvertBitsRow(c, src, maskRow, sourceRow, out);
               return true;
             });
  }
}

// For a device of few colours: full-colour pixels become indexes into a 6 x 6 x 6 colour cube.
// Pictures of other depths are ignored.
void PaintPictureRectDithered(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                              const RECT& pictureRect) {
  if (!dc || !picture || picture->bits != 24) return;
  Prepared p;
  if (!Prepare(zoom, picture, pictureRect, p)) return;
  DibInfo info = {};
  FillHeader(info, p.w, 8);
  // Index i is 36 r + 6 g + b with levels of 0 to 5 in steps of 51. Index 47 is r = 1, g = 1, b =
  // 5, so red 51, green 51 and blue 255. The order must match the one the dither tables produce.
  for (int i = 0; i < 216; ++i)
    info.colours[i] = RGBQUAD{BYTE(51 * (i % 6)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), 0};
  info.header.biClrUsed = 216;
  RowContext c = {};
  c.bits = 24;
  c.dithered = true;
  c.transparency = p.transparency;
  c.count = p.w;
  // Full colour is overlaid from a byte mask only; a one-bit mask is not shown.
  c.mask = (picture->flags & CPF_MASK) && (picture->flags & CPF_MASK8) && picture->mask;
  c.plain = p.zoom == 16 && !c.mask && !c.transparency;
  FillMaskColour(c);
  c.xs = SourceColumns(p.pictureLeft, p.w, p.zoom);
  // The device column of the first output pixel, to which the dither pattern is anchored.
  const int32_t x0 = x + p.view.left;
  DrawRows(dc, x, y, p, picture, reinterpret_cast<BITMAPINFO*>(&info), PlaneRowBytes(p.w, 8), c.mask,
           [&](const unsigned char* src, const unsigned char* maskRow, int32_t sourceRow, int32_t destY,
               unsigned char* out, bool) {
             // The repeat argument is ignored and every row converted, since the matrix row
             // changes with destY even when the source row does not.
             ConvertDitheredRow(c, src, maskRow, sourceRow, x0, destY, out);
             return true;
           });
}

// ---- Drawing objects ------------------------------------------------------------------

PictDrawBaseObj::PictDrawBaseObj(const Colorpctldef* picture, const PalletDef* paletteEntries,
                                 uint32_t solidBackground)
    : info_(), picture_(picture), paletteEntries_(paletteEntries), solidBackground_(solidBackground) {
  // The fields shared by every kind of object. Derived constructors add their colours, and Draw
  // fills in the width, height and image size.
  info_.header.biSize = sizeof(BITMAPINFOHEADER);
  info_.header.biPlanes = 1;
  info_.header.biBitCount = picture ? picture->bits : 0;
  info_.header.biCompression = BI_RGB;
}

// The batching of DrawRows for the drawing objects: Draw works out the geometry, and the virtual
// row methods turn one source row into one output row. The zoom must be a plain table value.
void PictDrawBaseObj::Draw(HDC dc, int32_t x, int32_t y, const RECT& pictureRect, uint32_t zoom) {
  if (!dc || !picture_ || !picture_->pixels || !ZoomInTable(zoom)) return;
  // The bitmap rows are built for 1, 8 and 24 bits only.
  const int32_t bits = info_.header.biBitCount;
  // This is the depth of the output and not of the picture: the dithering object sets 8 here for a
  // 24-bit picture, so its rows take one byte a pixel.
  if (bits != 1 && bits != 8 && bits != 24) return;
  Prepared p;
  if (!Prepare(zoom, picture_, pictureRect, p)) return;
  const uint32_t rowBytes = PlaneRowBytes(p.w, bits);
  TakeDrawingBuffer();
  if (!gBuffer || rowBytes == 0 || gBufferSize < rowBytes) return;
  const int32_t rowsPerBatch = static_cast<int32_t>(gBufferSize / rowBytes);
  const int32_t destinationX = x + p.view.left;
  info_.header.biWidth = p.w;
  for (int32_t done = 0; done < p.h;) {
    const int32_t rows = p.h - done < rowsPerBatch ? p.h - done : rowsPerBatch;
    unsigned char* out = gBuffer;
    // i counts from the top of the view and not of the batch, so the source row stays right when a
    // batch ends in the middle of an enlarged pixel.
    for (int32_t i = done; i < done + rows; ++i, out += rowBytes) {
      const int32_t destinationY = y + p.view.top + i;
      if (zoom == 16) {
        ConvertRow(p.pictureLeft, p.pictureTop + i, out, destinationX, destinationY, p.w);
      } else if (zoom < 16) {
        const int32_t k = 16 / static_cast<int32_t>(zoom);
        ConvertRowReduced(p.pictureLeft, p.pictureTop + k * i, out, destinationX, destinationY, p.w, k);
      } else {
        const int32_t f = static_cast<int32_t>(zoom) / 16;
        // The view starts at a multiple of f, so i / f moves to the next source row after exactly
        // f output rows.
        ConvertRowEnlarged(p.pictureLeft, p.pictureTop + i / f, out, destinationX, destinationY, p.w, f);
      }
    }
    info_.header.biHeight = -rows;
    info_.header.biSizeImage = rowBytes * static_cast<uint32_t>(rows);
    SetDIBitsToDevice(dc, destinationX, y + p.view.top + done, static_cast<DWORD>(p.w),
                      static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), gBuffer,
                      reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS);
    done += rows;
  }
}

namespace {

// The three conversions of every drawing object as one: output pixel j shows source pixel
// sourceX + j * step / repeat.
class PictObjRows : public PictDrawBaseObj {
 public:
  using PictDrawBaseObj::PictDrawBaseObj;
  void ConvertRow(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count) override {
    Run(sx, sy, out, dx, dy, count, 1, 1);
  }
  void ConvertRowEnlarged(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count,
                          int32_t factor) override {
    Run(sx, sy, out, dx, dy, count, 1, factor);
  }
  void ConvertRowReduced(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count,
                         int32_t step) override {
    Run(sx, sy, out, dx, dy, count, step, 1);
  }

 protected:
  // One of step and repeat is always 1. A step of 4 reads sx, sx + 4, sx + 8; a repeat of 3 reads
  // sx three times and then sx + 1. sx and sy are source coordinates, dx and dy those on the
  // device.
  virtual void Run(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count,
                   int32_t step, int32_t repeat) = 0;
  bool Masked() const { return (picture_->flags & CPF_MASK) && picture_->mask; }
  const unsigned char* SourceRow(int32_t sy) const {
    return picture_->pixels + static_cast<size_t>(sy) * static_cast<uint32_t>(picture_->rowBytes);
  }
  // Null when the picture shows no mask, which Run takes as fully opaque.
  const unsigned char* MaskRow(int32_t sy) const {
    return Masked() ? picture_->mask + static_cast<size_t>(sy) * static_cast<uint32_t>(picture_->maskRowBytes)
                    : nullptr;
  }
  // What a transparent pixel shows at destination (x, y): the fill, or the checkerboard.
  uint32_t Under(uint32_t fill, int32_t x, int32_t y) const {
    // The checkerboard is taken at device coordinates, so its squares stay 8 device pixels wide at
    // every zoom, unlike those of ReadShownPixel.
    return solidBackground_ ? fill : CheckerboardValue(x, y);
  }
  // a is the opacity of the pixel. Under 200, pixel 100 and a = 51 give (200 * 204 + 100 * 51) /
  // 255 = 180. The two ends return early with the exact value and skip the division.
  static uint8_t Over(uint32_t under, uint32_t pixel, uint32_t a) {
    if (a == 0) return static_cast<uint8_t>(under);
    if (a == 255) return static_cast<uint8_t>(pixel);
    return static_cast<uint8_t>((under * (255 - a) + pixel * a) / 255);
  }
};

// Here a clear mask bit shows the background and a set one the picture. The background is a single
// bit, white when the mean of its channels is at least 128, and no checkerboard is drawn.
class DrawMonoPictObj : public PictObjRows {
 public:
  DrawMonoPictObj(const Colorpctldef* picture, const PalletDef* entries, uint32_t solid)
      : PictObjRows(picture, entries, solid) {
    info_.colours[1] = RGBQUAD{255, 255, 255, 0};
    info_.header.biClrUsed = 2;
    fill_ = (((background_ >> 16) & 0xFF) + ((background_ >> 8) & 0xFF) + (background_ & 0xFF)) / 3 >= 128;
  }

 protected:
  void Run(int32_t sx, int32_t sy, unsigned char* out, int32_t, int32_t, int32_t count, int32_t step,
           int32_t repeat) override {
    const unsigned char* src = SourceRow(sy);
    const unsigned char* mask = MaskRow(sy);
    // Cleared because the loop only sets bits.
    std::memset(out, 0, (static_cast<uint32_t>(count) + 7) / 8);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = sx + j * step / repeat;
      const bool set = mask && !GetBit(mask, x) ? fill_ : GetBit(src, x);
      if (set) out[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
    }
  }

 private:
  bool fill_;
};

class Draw8bitPictObj : public PictObjRows {
 public:
  Draw8bitPictObj(const Colorpctldef* picture, const PalletDef* entries, uint32_t solid)
      : PictObjRows(picture, entries, solid) {
    // Without entries of its own the object takes the palette of the current picture. All 256
    // entries are read, so a shorter palette must not be passed. With neither palette the colours
    // stay black and the fill is index 0.
    const PalletDef* e = entries ? entries : (gCurrentPicture ? gCurrentPicture->palette : nullptr);
    if (e)
      for (int i = 0; i < 256; ++i) info_.colours[i] = RGBQUAD{e[i].blue, e[i].green, e[i].red, 0};
    info_.header.biClrUsed = 256;
    fill_ = e ? static_cast<uint8_t>(NearestColorIndex(256, e, (background_ >> 16) & 0xFF, (background_ >> 8) & 0xFF,
                                                       background_ & 0xFF))
              : 0;
  }

 protected:
  void Run(int32_t sx, int32_t sy, unsigned char* out, int32_t, int32_t, int32_t count, int32_t step,
           int32_t repeat) override {
    const unsigned char* src = SourceRow(sy);
    const unsigned char* mask = MaskRow(sy);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = sx + j * step / repeat;
      // Indexes cannot be blended, so a one-bit mask chooses between the pixel and the
      // background's nearest entry.
      out[j] = mask && !GetBit(mask, x) ? fill_ : src[x];
    }
  }

 private:
  uint8_t fill_;
};

class DrawGrayPictObj : public PictObjRows {
 public:
  DrawGrayPictObj(const Colorpctldef* picture, const PalletDef* entries, uint32_t solid)
      : PictObjRows(picture, entries, solid) {
    for (int i = 0; i < 256; ++i) info_.colours[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    info_.header.biClrUsed = 256;
    // The weights add up to 100 and the 50 rounds to the nearest level: a pure red background
    // gives (7650 + 50) / 100 = 77.
    fill_ = (((background_ >> 8) & 0xFF) * 59 + ((background_ >> 16) & 0xFF) * 30 + (background_ & 0xFF) * 11 + 50) / 100;
  }

 protected:
  void Run(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count, int32_t step,
           int32_t repeat) override {
    const unsigned char* src = SourceRow(sy);
    const unsigned char* mask = MaskRow(sy);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = sx + j * step / repeat;
      // The mask byte is the pixel's opacity, so partly selected pixels mix with the fill or the
      // checkerboard.
      out[j] = mask ? Over(Under(fill_, dx + j, dy), src[x], mask[x]) : src[x];
    }
  }

 private:
  uint32_t fill_;
};

// Full colour composed over the background, as 24-bit rows or dithered to the screen cube.
template <bool Dithered>
class FullColourObj : public PictObjRows {
 public:
  FullColourObj(const Colorpctldef* picture, const PalletDef* entries, uint32_t solid)
      : PictObjRows(picture, entries, solid) {
    // Overrides the 24 bits set by the base constructor, which makes Draw size the rows for one
    // index a pixel. The colours are in cube order, index 36 r + 6 g + b.
    if (Dithered) {
      info_.header.biBitCount = 8;
      for (int i = 0; i < 216; ++i)
        info_.colours[i] = RGBQUAD{BYTE(51 * (i % 6)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), 0};
      info_.header.biClrUsed = 216;
    }
  }

 protected:
  void Run(int32_t sx, int32_t sy, unsigned char* out, int32_t dx, int32_t dy, int32_t count, int32_t step,
           int32_t repeat) override {
    const unsigned char* src = SourceRow(sy);
    const unsigned char* mask = MaskRow(sy);
    // Ordered blue, green, red like the pixel bytes, so that one index c serves both in the blend
    // below.
    const uint32_t fill[3] = {background_ & 0xFF, (background_ >> 8) & 0xFF, (background_ >> 16) & 0xFF};
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = sx + j * step / repeat;
      const unsigned char* s = src + static_cast<size_t>(x) * 3;
      uint8_t bgr[3] = {s[0], s[1], s[2]};
      if (mask) {
        const uint32_t a = mask[x];
        for (int c = 0; c < 3; ++c) bgr[c] = Over(Under(fill[c], dx + j, dy), s[c], a);
      }
      if (Dithered) {
        // Dithering comes after the blend, so the background and soft mask edges are dithered as
        // well. Device coordinates keep the pattern continuous across batches and neighbouring
        // rectangles.
        out[j] = DitherIndex(dx + j, dy, bgr[2], bgr[1], bgr[0]);
      } else {
        out[j * 3] = bgr[0];
        out[j * 3 + 1] = bgr[1];
        out[j * 3 + 2] = bgr[2];
      }
    }
  }
};
using DrawFullPictObj = FullColourObj<false>;
using DrawDitheredObj = FullColourObj<true>;

}  // namespace

// Picks the drawing object by depth; it lives only for the one Draw call. Bit 0x100000 in the
// flags sends an 8-bit picture to the grey object, which ignores the palette. Other depths draw
// nothing.
void DrawImageRectToDC(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                       const PalletDef* palette, const RECT& pictureRect, uint32_t solidBackground) {
  if (!dc || !picture) return;
  if (picture->bits == 1) {
    DrawMonoPictObj(picture, palette, solidBackground).Draw(dc, x, y, pictureRect, zoom);
  } else if (picture->bits == 8 && (picture->flags & 0x100000)) {
    DrawGrayPictObj(picture, palette, solidBackground).Draw(dc, x, y, pictureRect, zoom);
  } else if (picture->bits == 8) {
    Draw8bitPictObj(picture, palette, solidBackground).Draw(dc, x, y, pictureRect, zoom);
  } else if (picture->bits == 24) {
    // a palette screen (detected at start-up, or forced) dithers like a device of few colours
    const bool paletteScreen = IsPaletteScreen() && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
    // NUMCOLORS is -1 on devices of more than 8 bits a pixel. The palette-screen setting counts
    // only for raster displays, so a printer of many colours still gets full colour.
    if (GetDeviceCaps(dc, NUMCOLORS) == -1 && !paletteScreen)
      DrawFullPictObj(picture, palette, solidBackground).Draw(dc, x, y, pictureRect, zoom);
    else
      DrawDitheredObj(picture, palette, solidBackground).Draw(dc, x, y, pictureRect, zoom);
  }
}

void DrawImageToDCWithPalette(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                              const PalletDef* palette, uint32_t solidBackground) {
  // Tested here because the picture's size is read before DrawImageRectToDC makes its own check; a
  // null dc is left to that check.
  if (!picture) return;
  DrawImageRectToDC(dc, x, y, zoom, picture, palette,
                    RECT{0, 0, static_cast<LONG>(picture->width), static_cast<LONG>(picture->height)},
                    solidBackground);
}
