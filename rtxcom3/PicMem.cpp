// The picture record's planes, taken through the host allocator, and the nearest palette
// entry search.
#include "rtxcom3/ComInternal.h"

extern "C" Colorpctldef* AllocPicMem(Colorpctldef* record, int width, int height,
                                     int bitsAndFlags) {
  if (width < 0 || height < 0) return nullptr;
  const uint32_t maskFlags = (uint32_t)bitsAndFlags & (CPF_MASK | CPF_MASK8);
  // Callers pass the grey flag of an 8-bit picture along with its depth; the depth is the
  // low byte, so that a flag never turns into a depth of its own (and a plane of the wrong
  // stride).
  const int bits = bitsAndFlags & 0xFF;
  const bool grey = bits == 8 && ((uint32_t)bitsAndFlags & CPF_GREY);
  const bool hasMask = (maskFlags & CPF_MASK) != 0;
  const uint64_t rowBytes = ComRowBytes((uint64_t)width, bits);
  const uint64_t maskRowBytes = hasMask ? ComMaskRowBytes((uint64_t)width, (maskFlags & CPF_MASK8) != 0) : 0;
  const uint64_t planeSize = rowBytes * (uint64_t)height;
  const uint64_t maskSize = maskRowBytes * (uint64_t)height;
  if (planeSize > 0x7FFFFFFF || maskSize > 0x7FFFFFFF) return nullptr;

  unsigned char* pixels;
  unsigned char* mask = nullptr;
  if (record) {
    pixels = static_cast<unsigned char*>(ComAlloc((uint32_t)planeSize));
    if (!pixels) return nullptr;
    if (hasMask) {
      mask = static_cast<unsigned char*>(ComAlloc((uint32_t)maskSize));
      if (!mask) {
        ComFree(pixels);
        return nullptr;
      }
    }
  } else {
    // The pixel plane starts right after the record (its size is a multiple of 4 in both
    // builds, so rows stay aligned), the mask right after the pixel plane.
    const uint64_t head = sizeof(Colorpctldef);
    static_assert(sizeof(Colorpctldef) % 4 == 0, "rows start on a multiple of 4 bytes");
    unsigned char* block = static_cast<unsigned char*>(ComAllocChecked(head + planeSize + maskSize));
    if (!block) return nullptr;
    record = reinterpret_cast<Colorpctldef*>(block);
    pixels = block + head;
    if (hasMask) mask = pixels + planeSize;
  }
  record->bits = (uint16_t)bits;
  record->width = (uint32_t)width;
  record->height = (uint32_t)height;
  record->planeSize = (uint32_t)planeSize;
  record->rowBytes = (int32_t)rowBytes;
  record->maskRowBytes = (int32_t)maskRowBytes;
  record->pixels = pixels;
  record->mask = mask;
  if (hasMask) {
    record->flags |= maskFlags;
    if (bits == 8 && (record->flags & CPF_MASK8)) record->flags |= CPF_GREY;
  }
  if (grey) record->flags |= CPF_GREY;
  return record;
}

int NearestPalletEntry(int count, const PalletDef* entries, int red, int green, int blue) {
  int best = 0;
  int32_t bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const int dr = entries[i].red - red;
    const int dg = entries[i].green - green;
    const int db = entries[i].blue - blue;
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}
