// The BMP file as Bitmapconv reads and writes it: the 14-byte file header, the 40-byte
// information header (or the 12-byte OS/2 core header widened to it) and what the reader
// learns from them. Private to Bitmapconv.
#pragma once
#include <cstdint>

#include "common/XtdFile.h"
#include "common/XtdImage.h"

namespace bmp {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2;

// Options word: depth in the low nibble, compression in the high nibble.
enum Depth : uint32_t { kDepthFull = 1, kDepth256 = 2, kDepth16 = 3, kDepthMono = 4 };

struct BmpHeader {
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // made positive; see topDown
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  int32_t xPelsPerMetre = 0;
  int32_t yPelsPerMetre = 0;
  uint32_t coloursUsed = 0;
  bool os2 = false;      // 12-byte core header, 3-byte colour entries
  bool topDown = false;  // a negative height in the file: first row is the top row
  bool inverted = false;  // 1 bit, white then black
  uint8_t first[2][3] = {};  // colour entries 0 and 1 as {red, green, blue}

  uint32_t TableOffset() const { return kFileHeaderBytes + headerSize; }
  uint32_t EntryBytes() const { return os2 ? 3 : 4; }
};

// Reads the headers and describes the picture in `image` (header fields only). `expand`
// is set for a picture read: 2- and 4-bit files are then delivered as 8 bits per pixel.
// Returns false with the error code on failure.
bool ReadBmpHeader(xtd::FileReader& file, bool expand, BmpHeader& header, xtd::XtdImage& image,
                   xtd::XtdError& error);

// Dots per inch from pels per metre and back, rounded as the files written so far.
int32_t DpiFromPelsPerMetre(int32_t ppm);
int32_t PelsPerMetreFromDpi(int32_t dpi);

}  // namespace bmp
