/*
 * Turns the first bytes of a BMP file into a BmpHeader and the matching picture description, and
 * converts resolutions between pels per metre and dots per inch. ReadBmpHeader widens both header
 * layouts into one structure, peeks at the first two colour entries, and from these picks the
 * colour type, depth and row size the picture will have in memory. It neither allocates nor reads
 * pixels, so callers have to check the data size themselves and seek before they read on.
 */
#include <cmath>
#include <cstring>

#include "BmpFormat.h"

namespace bmp {
namespace {

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

bool IsBlack(const uint8_t* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
bool IsWhite(const uint8_t* c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; }

}  // namespace

// 2835 pels per metre give 72.009, which rounds to 72. Zero and negative values mean no resolution
// and give 0.
int32_t DpiFromPelsPerMetre(int32_t ppm) {
  if (ppm <= 0) return 0;
  return (int32_t)std::floor(ppm * 0.01 * 2.54 + 0.5);
}

// 72 dots per inch give 2834.65, rounded to 2835, so the common value survives a trip both ways.
int32_t PelsPerMetreFromDpi(int32_t dpi) {
  if (dpi <= 0) return 0;
  return (int32_t)std::floor(dpi * 100 * 0.393700787401575 + 0.5);
}

bool ReadBmpHeader(xtd::FileReader& file, bool expand, BmpHeader& h, xtd::XtdImage& image,
                   xtd::XtdError& error) {
  error = xtd::kErrRead;
  uint8_t raw[54];
  // All 54 bytes are needed even for the shorter core header. A file below that size therefore
  // gives the read error, whatever its first two letters are.
  if (!file.Seek(0) || !file.Read(raw, sizeof raw)) return false;
  if (raw[0] != 'B' || raw[1] != 'M') {
    error = xtd::kErrNotFormat;
    return false;
  }
  h = BmpHeader{};
  h.fileSize = U32(raw + 2);
  h.pixelOffset = U32(raw + 10);
  h.headerSize = U32(raw + 14);
  if (h.headerSize == kCoreHeaderBytes) {
    h.os2 = true;
    h.width = U16(raw + 18);
    h.height = U16(raw + 20);
    h.planes = U16(raw + 22);
    h.bitCount = U16(raw + 24);
  } else {
    // Every later Windows header starts with the 40-byte layout.
    if (h.headerSize < kInfoHeaderBytes || h.headerSize > file.Size() - kFileHeaderBytes) return false;
    h.width = (int32_t)U32(raw + 18);
    int32_t height = (int32_t)U32(raw + 22);
    h.planes = U16(raw + 26);
    h.bitCount = U16(raw + 28);
    h.compression = U32(raw + 30);
    h.xPelsPerMetre = (int32_t)U32(raw + 38);
    h.yPelsPerMetre = (int32_t)U32(raw + 42);
    h.coloursUsed = U32(raw + 46);
    // INT32_MIN has no positive counterpart, so it stays negative and the size check below refuses
    // it.
    if (height < 0 && height != INT32_MIN) {
      h.topDown = true;
      height = -height;
    }
    h.height = height;
  }
  if (h.width <= 0 || h.height <= 0) return false;
  switch (h.bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  // The first two colour entries decide whether a 1-bit file is black and white.
  if (h.bitCount <= 8) {
    uint8_t entries[8];
    uint32_t bytes = 2 * h.EntryBytes();
    if (!file.Seek(h.TableOffset()) || !file.Read(entries, bytes)) return false;
    for (int i = 0; i < 2; ++i) {
      const uint8_t* e = entries + i * h.EntryBytes();
      // The file stores blue, green, red; the copy is turned round to red, green, blue.
      h.first[i][0] = e[2];
      h.first[i][1] = e[1];
      h.first[i][2] = e[0];
    }
  }

  image.width = h.width;
  image.height = h.height;
  image.xDpi = DpiFromPelsPerMetre(h.xPelsPerMetre);
  image.yDpi = DpiFromPelsPerMetre(h.yPelsPerMetre);
  image.maskKind = image.maskBits = image.maskRowBytes = 0;
  const bool blackWhite = (IsBlack(h.first[0]) && IsWhite(h.first[1])) ||
                          (IsWhite(h.first[0]) && IsBlack(h.first[1]));
  if (h.bitCount == 1 && blackWhite) {
    image.colourType = xtd::kMono;
    image.bits = 1;
    image.colours = 1;
    image.rowBytes = (h.width + 7) / 8;
    // White as entry 0 means the bits must be flipped on reading, because the record's palette has
    // black first.
    h.inverted = IsWhite(h.first[0]);
  } else if (h.bitCount == 1) {
    image.colourType = xtd::kIndexed;
    image.bits = 8;
    image.colours = 2;
    image.rowBytes = h.width;
  } else if (h.bitCount > 8) {
    image.colourType = xtd::kFullColour;
    image.bits = 24;
    image.colours = 1 << 24;
    image.rowBytes = h.width > INT32_MAX / 3 ? 0 : 3 * h.width;
  } else {
    image.colourType = xtd::kIndexed;
    image.bits = (expand && h.bitCount <= 4) ? 8 : h.bitCount;
    image.colours = 1 << h.bitCount;
    image.rowBytes = image.bits <= 4 ? (int32_t)(((int64_t)h.width + 1) / 2) : h.width;
  }
  // Also catches the 0 set above for a full-colour width whose three bytes per pixel would
  // overflow.
  if (image.rowBytes <= 0) return false;
  return true;
}

}  // namespace bmp
