// Turning a picture by quarter turns: each plane (pixels, then the mask) is walked once
// along the turned picture's rows, taking every pixel from its place in the original.
#include <cstring>

#include "albumpicture/ThumbnailPixels.h"

namespace {

// Turns one plane of w x h pixels of `bits` (1, 8 or 24) by `quarters` (1 to 3) into dst.
void TurnPlane(const uint8_t* src, int32_t srcRow, int32_t w, int32_t h, int bits, int quarters,
               uint8_t* dst, int32_t dstRow) {
  // One or three quarter turns exchange width and height; a half turn keeps them.
  const bool quarter = quarters != 2;
  const int32_t dw = quarter ? h : w;
  const int32_t dh = quarter ? w : h;
  for (int32_t y = 0; y < dh; ++y) {
    uint8_t* d = dst + static_cast<size_t>(y) * dstRow;
    for (int32_t x = 0; x < dw; ++x) {
      int32_t sx, sy;
      // (x, y) is the place in the turned picture and (sx, sy) the one it comes from. For an 11 x
      // 6 picture turned once, (5, 0) takes source (0, 0); turned three times, (0, 0) takes source
      // (10, 0).
      if (quarters == 1) {
        sx = y;
        sy = h - 1 - x;
      } else if (quarters == 3) {
        sx = w - 1 - y;
        sy = x;
      } else {
        sx = w - 1 - x;
        sy = h - 1 - y;
      }
      const uint8_t* s = src + static_cast<size_t>(sy) * srcRow;
      if (bits == 24) {
        std::memcpy(d + 3 * x, s + 3 * sx, 3);
      } else if (bits == 8) {
        d[x] = s[sx];
      } else {
        const int bit = (s[sx >> 3] >> (7 - (sx & 7))) & 1;
        if (bit)
          d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        else
          d[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
      }
    }
  }
}

}  // namespace

void TurnPicture(ImageRecord& picture, int quarters) {
  // The remainder of a negative number is negative or zero in C++, hence the added 4: -1 becomes
  // 3, and 5 becomes 1.
  quarters = ((quarters % 4) + 4) % 4;
  if (!quarters || !picture.pixels) return;
  const bool quarter = quarters != 2;
  // The copy keeps depth, flags, key colour and palette count. Its plane pointers still belong to
  // picture and must be cleared, or both records would share memory that is freed below.
  ImageRecord turned = picture;
  turned.pixels = nullptr;
  turned.mask = nullptr;
  turned.palette = nullptr;
  turned.width = quarter ? picture.height : picture.width;
  turned.height = quarter ? picture.width : picture.height;
  turned.rowBytes = RowBytes(static_cast<uint32_t>(turned.width), picture.bits);
  turned.pixelBytes = turned.rowBytes * turned.height;
  const int maskBits = (picture.flags & kImageMask8) ? 8 : 1;
  turned.maskRowBytes = (picture.flags & kImageHasMask) ? RowBytes(static_cast<uint32_t>(turned.width), maskBits) : 0;
  // If this throws, picture has not been touched yet.
  AllocImage(turned);
  // TurnPlane writes pixels only, so this gives the unused bits and bytes at the row ends a
  // defined value.
  std::memset(turned.pixels, 0, static_cast<size_t>(turned.pixelBytes));
  TurnPlane(picture.pixels, picture.rowBytes, picture.width, picture.height, picture.bits, quarters,
            turned.pixels, turned.rowBytes);
  if (turned.mask && picture.mask) {
    std::memset(turned.mask, 0, static_cast<size_t>(turned.maskRowBytes) * turned.height);
    TurnPlane(picture.mask, picture.maskRowBytes, picture.width, picture.height, maskBits, quarters,
              turned.mask, turned.maskRowBytes);
  }
  if (turned.palette && picture.palette)
    std::memcpy(turned.palette, picture.palette, sizeof(PaletteEntry) * static_cast<size_t>(PaletteSize(picture)));
  // The old planes may go only now that everything has been copied out of them; the assignment
  // then hands the new ones to the caller's record.
  FreeImage(picture);
  picture = turned;
}
