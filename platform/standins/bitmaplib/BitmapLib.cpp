// BITMAPLIB.DLL: a stand-in for the outside bitmap library that Simseek imports by
// ordinal (162 create, 163 release, 164 copy, 168 bitmap to DIB, 169 DIB to bitmap), so
// that Simseek's bitmap members can be driven in tests. It knows 8-bit (grey ramp) and
// 24-bit bitmaps and 24-bit bottom-up DIBs.
#include <string.h>

#include <new>

#include "platform/standins/bitmaplib/BitmapLib.h"

namespace {

// Eight bytes are compared, the seven letters and the terminating zero.
bool Valid(const StandinBitmap* b) { return b && memcmp(b->magic, "SBITMAP", 8) == 0; }

// The height must match with its sign, and a bitmap's height is positive, so a top-down DIB with a
// negative height is refused.
bool MatchesDib(const StandinBitmap* b, const BITMAPINFOHEADER* h) {
  return h && h->biSize >= sizeof(BITMAPINFOHEADER) && h->biWidth == b->width && h->biHeight == b->height &&
         h->biBitCount == 24 && h->biCompression == BI_RGB;
}

// DIB rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
uint32_t DibStride(int32_t width) { return ((uint32_t)width * 3 + 3) & ~3u; }

}  // namespace

extern "C" {

StandinBitmap* WINAPI BmpCreate(int32_t width, int32_t height, int32_t depth) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || (depth != 8 && depth != 24)) return nullptr;
  StandinBitmap* b = new (std::nothrow) StandinBitmap();
  if (!b) return nullptr;
  memcpy(b->magic, "SBITMAP", 8);
  b->width = width;
  b->height = height;
  b->depth = depth;
  // Rows are packed without padding, unlike DIB rows: width 5 at 24 bits takes 15 bytes here.
  b->stride = width * (depth / 8);
  // The empty parentheses zero the pixels, so a new bitmap is black at either depth.
  b->pixels = new (std::nothrow) uint8_t[(size_t)b->stride * height]();
  if (!b->pixels) {
    delete b;
    return nullptr;
  }
  for (int i = 0; i < 256; ++i) b->palette[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  return b;
}

void WINAPI BmpRelease(StandinBitmap* b) {
  if (!Valid(b)) return;
  delete[] b->pixels;
  memset(b->magic, 0, sizeof b->magic);
  delete b;
}

// Fills an existing bitmap and allocates nothing. Equal width and depth mean equal strides, so one
// block copy covers all rows.
int32_t WINAPI BmpCopy(const StandinBitmap* source, StandinBitmap* destination) {
  if (!Valid(source) || !Valid(destination) || source->width != destination->width ||
      source->height != destination->height || source->depth != destination->depth)
    return 0;
  memcpy(destination->pixels, source->pixels, (size_t)source->stride * source->height);
  memcpy(destination->palette, source->palette, sizeof source->palette);
  return 1;
}

int32_t WINAPI BmpToDib(const StandinBitmap* b, uint8_t* bits, const BITMAPINFOHEADER* header) {
  if (!Valid(b) || !bits || !MatchesDib(b, header)) return 0;
  const uint32_t stride = DibStride(b->width);
  for (int32_t y = 0; y < b->height; ++y) {
    const uint8_t* from = b->pixels + (size_t)y * b->stride;
    // The DIB is stored bottom-up, so with height 2 row 0 goes to row 1. The caller's buffer must
    // hold stride times height bytes; padding bytes are left as they were.
    uint8_t* to = bits + (size_t)(b->height - 1 - y) * stride;
    for (int32_t x = 0; x < b->width; ++x) {
      if (b->depth == 24) {
        memcpy(to + 3 * x, from + 3 * x, 3);
      } else {
        // An 8-bit pixel is an index into the palette, whose colour is written out as blue, green,
        // red.
        const RGBQUAD& q = b->palette[from[x]];
        to[3 * x] = q.rgbBlue;
        to[3 * x + 1] = q.rgbGreen;
        to[3 * x + 2] = q.rgbRed;
      }
    }
  }
  return 1;
}

// Accepts only 24-bit bitmaps, since colours are not matched back to a palette. Copying width * 3
// bytes per row leaves out the DIB's padding.
int32_t WINAPI BmpFromDib(StandinBitmap* b, const uint8_t* bits, const BITMAPINFOHEADER* header) {
  if (!Valid(b) || !bits || b->depth != 24 || !MatchesDib(b, header)) return 0;
  const uint32_t stride = DibStride(b->width);
  for (int32_t y = 0; y < b->height; ++y)
    memcpy(b->pixels + (size_t)y * b->stride, bits + (size_t)(b->height - 1 - y) * stride, (size_t)b->width * 3);
  return 1;
}

}  // extern "C"
