/*
 * Prepares pattern pictures for other filters, either by copying a 1- or 8-bit picture into new
 * 8-bit planes or by taking over the planes of a loaded part. Results are handed over only once
 * complete, so a refused input leaves the pattern as it was.
 */
#include "rtx/filters/second/FilterPattern.h"

#include <cstring>

#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtxcom3/LibraryAccess.h"

bool GreyPatternCopy(const Colorpctldef* source, Colorpctldef* out) {
  if (!source || !source->pixels || (source->bits != 1 && source->bits != 8)) return false;
  Colorpctldef copy{};
  copy.bits = 8;
  copy.width = source->width;
  copy.height = source->height;
  if (!AllocPictureBits(&copy)) return false;
  for (uint32_t y = 0; y < source->height; ++y) {
    // Rows are addressed separately because the two pictures may have different row lengths.
    const uint8_t* from = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    uint8_t* to = copy.pixels + (size_t)y * (uint32_t)copy.rowBytes;
    if (source->bits == 8) std::memcpy(to, from, source->width);
    else
      for (uint32_t x = 0; x < source->width; ++x) to[x] = (from[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  }
  *out = copy;
  return true;
}

bool MakeGrey(Colorpctldef* picture) {
  if (!picture || picture->bits != 24) return false;
  for (uint32_t y = 0; y < picture->height; ++y) {
    uint8_t* p = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
    for (uint32_t x = 0; x < picture->width; ++x, p += 3) {
      // The weights add up to 1000, so white gives 255005 / 1000 = 255 and the result fits a byte.
      const uint8_t g = (uint8_t)((299 * p[2] + 587 * p[1] + 114 * p[0] + 5) / 1000);
      p[0] = p[1] = p[2] = g;
    }
  }
  return true;
}

bool AdoptPatternPicture(Colorpctldef* part, Colorpctldef* pattern, bool grey) {
  if (!part || !part->pixels || (part->bits != 8 && part->bits != 24)) return false;
  if (part->mask) {
    // The fill needs the mask, so it comes before the mask is freed.
    Fill_OutsideMask(part, part->bits == 8 ? 128 : 0x808080);
    FreeBlock(part->mask);
    part->mask = nullptr;
    part->maskRowBytes = 0;
  }
  if (grey) MakeGrey(part);
  part->flags = 0;
  part->dispKind = 0;
  // The old planes go before the record is overwritten; clearing part then leaves the new planes
  // with one owner.
  FreePictureBits(pattern);
  *pattern = *part;
  *part = Colorpctldef{};
  return true;
}
