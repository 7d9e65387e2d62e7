// Reading the "PMAP" chunk of a chunked image file. Everything the file says about sizes
// is checked against the file's own length before anything is allocated or read: the
// directory and the chunk must lie inside the file, a stored row must hold the width, a
// palette holds at most 256 entries, and a plane is never larger than its stored data can
// expand to.
#include <string.h>

#include "rtxcom3/ChunkedFormat.h"
#include "rtxcom3/ComInternal.h"

using namespace chunked;

namespace {

bool Get(rFILE* f, void* data, unsigned bytes) { return rread(data, bytes, 1, f) == 1; }

// Reads height rows of `stored` bytes into rows of `rowBytes`.
bool ReadPlane(rFILE* f, uint32_t start, uint32_t compression, unsigned char* plane,
               uint32_t stored, uint32_t rowBytes, uint32_t height) {
  if (rseek(f, (long)start, 0) != 0) return false;
  return ChunkReadPlane(f, compression, plane, stored, rowBytes, height, nullptr, nullptr) == 1;
}

// Checks the stored form of a plane: its compression, that a stored row holds the width,
// that the data lies inside the file and can hold the rows. Gives the padded row bytes.
bool PlaneFits(uint32_t compression, uint64_t needRow, uint32_t storedRow, uint32_t height,
               uint64_t start, uint32_t dataBytes, uint64_t length, uint64_t* rowBytes) {
  if (compression > 1 || storedRow < needRow) return false;
  if (start + dataBytes > length) return false;
  const uint64_t rows = (uint64_t)storedRow * height;
  if (compression == 0 ? rows > dataBytes : rows > ChunkLzwMaxOutput(dataBytes)) return false;
  *rowBytes = ((uint64_t)storedRow + 3) & ~uint64_t(3);
  return *rowBytes * height <= 0x7FFFFFFF;
}

// Bytes a row of width pixels needs before padding.
uint64_t UnpaddedRow(uint64_t width, int bits) {
  return bits == 24 ? width * 3 : bits == 8 ? width : (width + 7) / 8;
}

int BitsOfKind(uint32_t kind) {
  switch (kind) {
    case kMono: return 1;
    case kPalette:
    case kGrey: return 8;
    case kFull: return 24;
    default: return -1;
  }
}

bool ReadMask(rFILE* f, const PmapHeader& h, uint64_t start, uint64_t length,
              Colorpctldef* pic) {
  const bool eight = h.maskKind == 1;
  uint64_t rowBytes;
  if (!PlaneFits(h.maskCompression, eight ? h.width : ((uint64_t)h.width + 7) / 8,
                 h.maskRowBytes, h.height, start, h.maskBytes, length, &rowBytes))
    return false;
  unsigned char* mask = static_cast<unsigned char*>(ComAllocChecked(rowBytes * h.height));
  if (!mask) return false;
  if (!ReadPlane(f, (uint32_t)start, h.maskCompression, mask, h.maskRowBytes,
                 (uint32_t)rowBytes, h.height)) {
    ComFree(mask);
    return false;
  }
  pic->mask = mask;
  pic->maskRowBytes = (int32_t)rowBytes;
  pic->flags |= CPF_MASK | (eight ? CPF_MASK8 : 0);
  return true;
}

}  // namespace

int ReadChunkedImage(rFILE* f, char* title, Colorpctldef* pic, PalletDef* palette,
                     bool withHead) {
  pic->pixels = nullptr;
  pic->mask = nullptr;
  const int64_t length = RFileLength(f);
  if (length < 0) return 0;

  if (withHead) {
    common_file_head head;
    if (!Get(f, &head, sizeof head) || head.check != COMHEAD_CHECK) return 0;
    if (title) {
      memset(title, 0, 64);
      memcpy(title, head.title, 60);
    }
  }
  BlockHeader block;
  if (!Get(f, &block, sizeof block)) return 0;

  // The directory: its count must fit between its offset and the end of the file.
  if ((uint64_t)block.dirOffset + 4 > (uint64_t)length) return 0;
  uint32_t count;
  if (rseek(f, (long)block.dirOffset, 0) != 0 || !Get(f, &count, sizeof count)) return 0;
  if (count > ((uint64_t)length - block.dirOffset - 4) / sizeof(DirEntry)) return 0;
  DirEntry entry;
  bool found = false;
  for (uint32_t i = 0; i < count && !found; ++i) {
    if (!Get(f, &entry, sizeof entry)) return 0;
    found = memcmp(entry.tag, "PMAP", 4) == 0;
  }
  if (!found) return 0;
  if ((uint64_t)entry.offset + sizeof(PmapHeader) > (uint64_t)length ||
      (uint64_t)entry.offset + entry.bytes > (uint64_t)length)
    return 0;

  PmapHeader h;
  if (rseek(f, (long)entry.offset, 0) != 0 || !Get(f, &h, sizeof h)) return 0;
  const int bits = BitsOfKind(h.colorKind);
  if (h.dataBytes != 0 && (h.compression > 1 || bits < 0 || h.bits != (uint32_t)bits)) return 0;
  // The mask's description is checked with the picture's: a kind, depth or compression the
  // reader does not know refuses the file. Only a mask whose data cannot be read is dropped.
  if (h.maskBytes != 0 &&
      (h.maskCompression > 1 || h.maskKind > 1 || h.maskBits != (h.maskKind ? 8u : 1u)))
    return 0;
  if (h.dataBytes != 0 && (h.colorKind == kPalette || h.colorKind == kGrey) && !palette) return 0;
  // The palette table holds one entry per colour; a PalletDef holds 256.
  const bool hasPalette = h.dataBytes != 0 && h.colorKind == kPalette;
  if (hasPalette && h.colors > PALLET_ENTRIES) return 0;
  const uint64_t paletteBytes = hasPalette ? (h.colors + 7) / 8 + 3ull * h.colors : 0;
  const uint64_t paletteStart = (uint64_t)entry.offset + sizeof(PmapHeader);
  const uint64_t pixelStart = paletteStart + paletteBytes;

  pic->flags = 0;
  if (h.colorKind == kMono) {
    pic->color1 = 7;
    pic->color0 = 0;
  }
  pic->bits = (uint16_t)h.bits;
  pic->width = h.width;
  pic->height = h.height;
  pic->maskRowBytes = 0;
  const uint64_t paddedRow = ((uint64_t)h.rowBytes + 3) & ~uint64_t(3);
  if (paddedRow * h.height > 0x7FFFFFFF) return 0;
  pic->rowBytes = (int32_t)paddedRow;
  pic->planeSize = (uint32_t)(paddedRow * h.height);

  if (h.dataBytes != 0) {
    uint64_t rowBytes;
    if (!PlaneFits(h.compression, UnpaddedRow(h.width, bits), h.rowBytes, h.height, pixelStart,
                   h.dataBytes, (uint64_t)length, &rowBytes))
      return 0;
    if (hasPalette) {
      unsigned char rgb[3 * PALLET_ENTRIES];
      const uint32_t table = (h.colors + 7) / 8;
      if (rseek(f, (long)(paletteStart + table), 0) != 0) return 0;
      if (h.colors && !Get(f, rgb, 3 * h.colors)) return 0;
      for (uint32_t i = 0; i < h.colors; ++i) {
        palette[i].index = (uint8_t)i;
        palette[i].red = rgb[i * 3];
        palette[i].green = rgb[i * 3 + 1];
        palette[i].blue = rgb[i * 3 + 2];
      }
    } else if (h.colorKind == kGrey) {
      for (int i = 0; i < PALLET_ENTRIES; ++i)
        palette[i].index = palette[i].red = palette[i].green = palette[i].blue = (uint8_t)i;
    }
    unsigned char* plane = static_cast<unsigned char*>(ComAllocChecked(pic->planeSize));
    if (!plane) return 0;
    if (!ReadPlane(f, (uint32_t)pixelStart, h.compression, plane, h.rowBytes,
                   (uint32_t)rowBytes, h.height)) {
      ComFree(plane);
      return 0;
    }
    pic->pixels = plane;
  }
  if (h.maskBytes != 0) ReadMask(f, h, pixelStart + h.dataBytes, (uint64_t)length, pic);
  return 1;
}

extern "C" int LoadImageFile(const char* path, char* title, Colorpctldef* picture,
                             PalletDef* palette) {
  if (!picture) return 0;
  picture->pixels = nullptr;
  picture->mask = nullptr;
  rFILE* f = ropen(path, "r");
  if (!f) return 0;
  const int ok = ReadChunkedImage(f, title, picture, palette, true);
  rclose(f);
  return ok;
}
