// Writing the chunked image file: head, block header, one "PMAP" chunk with LZW-packed
// rows, and the directory. The sizes in the chunk header and the block header are only
// known at the end, so both are written twice.
#include <string.h>

#include "rtxcom3/ChunkedFormat.h"
#include "rtxcom3/ComInternal.h"

using namespace chunked;

namespace {

// Passes the same length for the stored row and the row in memory, so padding is stored too: a
// 10-pixel row at 24 bits takes 32 bytes, not 30.
bool PutPlaneLzw(rFILE* f, const unsigned char* plane, uint32_t rowBytes, uint32_t height,
                 uint32_t* stored) {
  return ChunkWritePlane(f, plane, rowBytes, rowBytes, height, stored, nullptr, nullptr) == 1;
}

bool Put(rFILE* f, const void* data, unsigned bytes) { return rwrite(data, bytes, 1, f) == 1; }

}  // namespace

// Returns 1 when everything was written, otherwise 0 with whatever was written so far left in f;
// the caller discards it. Offsets stored in the headers count from the picture's start.
int WriteChunkedImage(rFILE* f, const char* title, const Colorpctldef* pic,
                      const PalletDef* palette, bool withHead) {
  if (!pic || !pic->pixels || pic->rowBytes <= 0) return 0;
  if (pic->bits != 1 && pic->bits != 8 && pic->bits != 24) return 0;
  if (pic->bits == 8 && !palette) return 0;
  // Flag, plane and row length must all be present. Otherwise the mask fields stay zero, and a
  // maskBytes of 0 tells the reader there is no mask.
  const bool hasMask = (pic->flags & CPF_MASK) && pic->mask && pic->maskRowBytes > 0;
  const uint32_t blockPos = withHead ? kHeadBytes : 0;
  const uint32_t chunkPos = blockPos + 128;

  if (withHead) {
    common_file_head head;
    makeCOMhead(&head);
    if (title) rstrncpy(head.title, title, 63);
    if (!Put(f, &head, sizeof head)) return 0;
  }
  BlockHeader block;
  memset(&block, 0, sizeof block);
  // Zeros hold the place until the offsets are known.
  if (!Put(f, &block, sizeof block)) return 0;

  PmapHeader h;
  memset(&h, 0, sizeof h);
  h.width = pic->width;
  h.height = pic->height;
  h.colorKind = pic->bits == 1 ? kMono : pic->bits <= 8 ? kPalette : kFull;
  h.rowBytes = (uint32_t)pic->rowBytes;
  h.bits = pic->bits;
  h.colors = pic->bits >= 24 ? 16777216u : 1u << pic->bits;
  h.compression = 1;
  if (hasMask) {
    const bool eight = (pic->flags & CPF_MASK8) != 0;
    h.maskKind = eight ? 1 : 0;
    h.maskRowBytes = (uint32_t)pic->maskRowBytes;
    h.maskBits = eight ? 8 : 1;
    h.maskCompression = 1;
  }
  if (!Put(f, &h, sizeof h)) return 0;

  uint32_t paletteBytes = 0;
  if (h.colorKind == kPalette) {
    // One bit per colour, 256 / 8 = 32 bytes, all zero here, then three bytes per colour. The
    // reader skips the bits by the same sum, (colors + 7) / 8.
    unsigned char table[32 + 768];
    memset(table, 0, 32);
    for (int i = 0; i < 256; ++i) {
      table[32 + i * 3] = palette[i].red;
      table[32 + i * 3 + 1] = palette[i].green;
      table[32 + i * 3 + 2] = palette[i].blue;
    }
    if (!Put(f, table, sizeof table)) return 0;
    paletteBytes = sizeof table;
  }
  // Pixels go before the mask, because the reader looks for the mask at the pixel start plus
  // dataBytes.
  if (!PutPlaneLzw(f, pic->pixels, h.rowBytes, h.height, &h.dataBytes)) return 0;
  if (hasMask && !PutPlaneLzw(f, pic->mask, h.maskRowBytes, h.height, &h.maskBytes)) return 0;

  // Summed in 64 bits and checked against the largest signed 32-bit value before the casts below,
  // as rseek takes its position as a long.
  const uint64_t chunkBytes = 128ull + paletteBytes + h.dataBytes + h.maskBytes;
  if (chunkPos + chunkBytes + kDirBytesOne > 0x7FFFFFFF) return 0;
  if (rseek(f, (long)chunkPos, 0) != 0 || !Put(f, &h, sizeof h)) return 0;

  const uint32_t dirPos = chunkPos + (uint32_t)chunkBytes;
  if (rseek(f, (long)dirPos, 0) != 0) return 0;
  const uint32_t count = 1;
  DirEntry entry;
  memset(&entry, 0, sizeof entry);
  memcpy(entry.tag, "PMAP", 4);
  entry.offset = chunkPos;
  entry.bytes = (uint32_t)chunkBytes;
  if (!Put(f, &count, sizeof count) || !Put(f, &entry, sizeof entry)) return 0;

  block.firstChunk = chunkPos;
  block.chunkBytes = (uint32_t)chunkBytes;
  block.dirOffset = dirPos;
  block.dirBytes = kDirBytesOne;
  if (rseek(f, (long)blockPos, 0) != 0 || !Put(f, &block, sizeof block)) return 0;
  // Leave the file positioned after the directory, where the picture ends.
  return rseek(f, (long)(dirPos + kDirBytesOne), 0) == 0 ? 1 : 0;
}

// A failed close counts as a failed save, since buffered data may not have reached the file. The
// file is deleted only after it is closed, and a failure removes the path even if a file stood
// there before the call.
extern "C" int SaveImageFile(const char* path, const char* title, const Colorpctldef* picture,
                             const PalletDef* palette) {
  rFILE* f = ropen(path, "w");
  if (!f) return 0;
  int ok = WriteChunkedImage(f, title, picture, palette, true);
  if (rclose(f) != 0) ok = 0;
  if (!ok) wldelete(path);
  return ok;
}
