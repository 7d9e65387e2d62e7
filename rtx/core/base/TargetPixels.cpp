/*
 * Reads and writes pixels of the current picture, singly or in blocks, and combines one-bit
 * pictures with a bit plane. The format is taken from gCurrentPicture at each call, and Row steps
 * through gCurrentPlane by that picture's row length, so the two globals must be changed together.
 * The single-pixel functions check neither the picture nor the coordinates; the others do nothing
 * without a picture. Only CopyBitsFromTarget and BlitBitRows clip to the picture's edges.
 */
#include "rtx/core/base/TargetPixels.h"

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

unsigned char* Row(int32_t y) {
  return gCurrentPlane + static_cast<intptr_t>(y) * gCurrentPicture->rowBytes;
}

// Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes and get 16, while 16 stays 16.
uint32_t PaddedRow(uint32_t bytes) { return (bytes + 3) & ~3u; }

}  // namespace

uint32_t GetTargetPixel(int32_t x, int32_t y) {
  const unsigned char* row = Row(y);
  switch (gCurrentPicture->bits) {
    case 24: {
      const unsigned char* p = row + x * 3;
      // Blue is the first byte and ends up lowest, so blue 0x10, green 0x20 and red 0x30 give
      // 0x302010. This is the reverse of a Windows COLORREF.
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    case 8:
      return row[x];
    default:
      return static_cast<uint32_t>(GetBit(row, x));
  }
}

void SetTargetPixel(int32_t x, int32_t y, uint32_t value) {
  unsigned char* row = Row(y);
  switch (gCurrentPicture->bits) {
    case 24: {
      unsigned char* p = row + x * 3;
      p[0] = static_cast<unsigned char>(value);
      p[1] = static_cast<unsigned char>(value >> 8);
      p[2] = static_cast<unsigned char>(value >> 16);
      break;
    }
    case 8:
      row[x] = static_cast<unsigned char>(value);
      break;
    default:
      PutBit(row, x, static_cast<int32_t>(value & 0xFF));
  }
}

bool IsTargetPixelDark(int32_t x, int32_t y) {
  const unsigned char* row = Row(y);
  unsigned r, g, b;
  if (gCurrentPicture->bits == 24) {
    const unsigned char* p = row + x * 3;
    b = p[0];
    g = p[1];
    r = p[2];
  } else {
    unsigned index;
    if (gCurrentPicture->bits == 8)
      index = row[x];
    else if (gCurrentPicture->bits == 4)
      index = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    else
      index = static_cast<unsigned>(GetBit(row, x));
    const PalletDef& e = gCurrentPicture->palette[index];
    r = e.red;
    g = e.green;
    b = e.blue;
  }
  unsigned brightest = r > g ? r : g;
  if (b > brightest) brightest = b;
  // The strongest component decides, not the perceived brightness: grey 127 is dark, but pure blue
  // at 255 is not.
  return brightest < 128;
}

// The rectangle must lie inside the picture, and the buffer must hold h rows of the padded length.
// The result is 0 in every case, so a caller cannot tell from it whether anything was copied.
int32_t ReadTargetBlock(unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!gCurrentPicture || w <= 0 || h <= 0) return 0;
  const uint32_t bits = gCurrentPicture->bits;
  if (bits != 1 && bits != 8 && bits != 24) return 0;
  const uint32_t bytesPerPixel = bits == 24 ? 3 : 1;
  const uint32_t stride = PaddedRow(w * bytesPerPixel);
  for (int32_t j = 0; j < h; ++j) {
    const unsigned char* src = Row(y + j);
    unsigned char* dst = buffer + static_cast<size_t>(j) * stride;
    if (bits == 1) {
      // One-bit pixels are widened to a byte each. WriteTargetBlock takes any nonzero byte as set,
      // so a block read here can be written back unchanged.
      for (int32_t i = 0; i < w; ++i) dst[i] = GetBit(src, x + i) ? 7 : 0;
    } else {
      const unsigned char* s = src + x * bytesPerPixel;
      for (uint32_t i = 0; i < w * bytesPerPixel; ++i) dst[i] = s[i];
    }
  }
  return 0;
}

int32_t WriteTargetBlock(const unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!gCurrentPicture || w <= 0 || h <= 0) return 0;
  const uint32_t bits = gCurrentPicture->bits;
  if (bits != 1 && bits != 8 && bits != 24) return 0;
  const uint32_t bytesPerPixel = bits == 24 ? 3 : 1;
  const uint32_t stride = PaddedRow(w * bytesPerPixel);
  for (int32_t j = 0; j < h; ++j) {
    unsigned char* dst = Row(y + j);
    const unsigned char* src = buffer + static_cast<size_t>(j) * stride;
    if (bits == 1) {
      for (int32_t i = 0; i < w; ++i) PutBit(dst, x + i, src[i] ? 1 : 0);
    } else {
      unsigned char* d = dst + x * bytesPerPixel;
      for (uint32_t i = 0; i < w * bytesPerPixel; ++i) d[i] = src[i];
    }
  }
  return 0;
}

void CopyBitsFromTarget(unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!gCurrentPicture) return;
  const int32_t width = gCurrentPicture->width, height = gCurrentPicture->height;
  // A start outside the picture copies nothing, even if the rectangle reaches into it; BlitBitRows
  // clips such a case instead.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Computed before w is clipped, so the buffer keeps the layout the caller asked for: a width of
  // 40 means 8 bytes a row even if only 10 columns are inside.
  const int32_t stride = (w + 31) / 32 * 4;
  if (x + w > width) w = width - x;
  if (y + h > height) h = height - y;
  for (int32_t j = 0; j < h; ++j) {
    const unsigned char* src = Row(y + j);
    unsigned char* dst = buffer + static_cast<size_t>(j) * stride;
    for (int32_t i = 0; i < w; ++i) PutBit(dst, i, GetBit(src, x + i));
  }
}

// The plane is the caller's choice, but it is stepped and clipped by the current picture's
// measures and so must have the same row length and size.
void BlitBitRows(int32_t operation, const Colorpctldef* picture, int32_t x, int32_t y,
                 unsigned char* plane) {
  if (!gCurrentPicture) return;
  if (operation != kBlitSet && operation != kBlitClear && operation != kBlitCopy &&
      operation != kBlitCopyMasked)
    return;
  if (operation == kBlitCopyMasked && !picture->mask) return;
  int32_t w = static_cast<int32_t>(picture->width), h = static_cast<int32_t>(picture->height);
  int32_t fromX = 0, fromY = 0;  // the first column and row of the bit picture drawn
  // With y = -3 and a height of 10, drawing starts at row 3 of the bit picture and puts 7 rows at
  // the plane's top.
  if (y < 0) {
    h += y;
    fromY = -y;
    y = 0;
  }
  if (x < 0) {
    w += x;
    fromX = -x;
    x = 0;
  }
  if (y + h > gCurrentPicture->height) h = gCurrentPicture->height - y;
  if (x + w > gCurrentPicture->width) w = gCurrentPicture->width - x;
  if (w <= 0 || h <= 0) return;
  const uint32_t stride = gCurrentPicture->rowBytes;
  for (int32_t j = 0; j < h; ++j) {
    unsigned char* d = plane + static_cast<size_t>(y + j) * stride;
    const unsigned char* s = picture->pixels + static_cast<size_t>(fromY + j) * picture->rowBytes;
    const unsigned char* m =
        picture->mask ? picture->mask + static_cast<size_t>(fromY + j) * picture->maskRowBytes
                      : nullptr;
    for (int32_t i = 0; i < w; ++i) {
      const int32_t bit = GetBit(s, fromX + i);
      switch (operation) {
        case kBlitSet:
          if (bit) PutBit(d, x + i, 1);
          break;
        case kBlitClear:
          if (bit) PutBit(d, x + i, 0);
          break;
        case kBlitCopy:
          PutBit(d, x + i, bit);
          break;
        // Only kBlitCopyMasked gets here, and its mask was checked above, so m is not null.
        default:
          if (GetBit(m, fromX + i)) PutBit(d, x + i, bit);
      }
    }
  }
}

void RedrawTargetRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!gCurrentPicture) return;
  // Both x edges come first, then both y edges: 10, 20, 5, 8 becomes 10, 15, 20, 28.
  const EdRect r{x, x + w, y, y + h};
  RedrawPictRectInToolDC(gCurrentPicture, &r, gViewScale);
}
