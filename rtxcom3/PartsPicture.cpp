// Two picture operations used with parts: filling what lies outside a picture's mask, and
// the small icon a large part is listed by.
#include <string.h>

#include "rtxcom3/PartsInternal.h"

// Overwrites the pixels whose mask value is zero. The low byte of value goes first in a 24-bit
// pixel; depths other than 24 and 8 are handled as 1-bit, set when that byte is not zero.
extern "C" void Fill_OutsideMask(Colorpctldef* pic, int value) {
  if (!pic || !pic->pixels || !pic->mask || !(pic->flags & CPF_MASK)) return;
  const bool eight = (pic->flags & CPF_MASK8) != 0;
  const unsigned char b0 = (unsigned char)value;
  const unsigned char b1 = (unsigned char)(value >> 8);
  const unsigned char b2 = (unsigned char)(value >> 16);
  for (uint32_t y = 0; y < pic->height; ++y) {
    const unsigned char* m = pic->mask + (size_t)y * pic->maskRowBytes;
    unsigned char* row = pic->pixels + (size_t)y * pic->rowBytes;
    for (uint32_t x = 0; x < pic->width; ++x) {
      if (eight ? m[x] != 0 : GetBit(m, x) != 0) continue;
      if (pic->bits == 24) {
        row[3 * x] = b0;
        row[3 * x + 1] = b1;
        row[3 * x + 2] = b2;
      } else if (pic->bits == 8) {
        row[x] = b0;
      } else {
        SetBit(row, x, b0 != 0);
      }
    }
  }
}

extern "C" int make_small_icon(const Colorpctldef* src, int size, Colorpctldef* icon,
                               int entries, const PalletDef* palette) {
  if (!src || !icon) return 0;
  // Drops what the record held without freeing any planes; a failure further down leaves it all
  // zero.
  memset(icon, 0, sizeof *icon);
  int64_t w = size, h = size;
  // The longer side becomes size and the other is rounded down: 300 x 100 at 32 gives 32 x 10,
  // while 1000 x 10 gives height 0 and so no icon.
  if (src->width > src->height)
    h = src->width ? (int64_t)size * src->height / src->width : 0;
  else
    w = src->height ? (int64_t)size * src->width / src->height : 0;
  if (w <= 0 || h <= 0) return 0;
  const bool mask = (src->flags & CPF_MASK) && src->mask;
  const int maskFlags = mask ? (int)(src->flags & (CPF_MASK | CPF_MASK8)) : 0;
  if (!AllocPicMem(icon, (int)w, (int)h, src->bits | maskFlags)) return 0;
  // Replaces the flags AllocPicMem set, so the mask flags remain only when the icon has a mask
  // plane.
  icon->flags = (src->flags & ~(uint32_t)(CPF_MASK | CPF_MASK8)) | (uint32_t)maskFlags;
  icon->color1 = src->color1;
  icon->color0 = src->color0;
  CreateThumbnail(src, icon);
  if (mask) {
    // White depends on the depth; with a palette it is the nearest entry, searched among 256 at
    // most because a pixel is one byte.
    int white;
    if (src->bits == 24)
      white = 0xFFFFFF;
    else if (src->bits == 1)
      white = 1;
    else if (src->flags & CPF_GREY)
      white = 255;
    else
      white = palette && entries > 0 ? NearestPalletEntry(entries > 256 ? 256 : entries, palette, 255, 255, 255) : 255;
    Fill_OutsideMask(icon, white);
  }
  return 1;
}
