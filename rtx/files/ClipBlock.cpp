/*
 * Builds the private clipboard block and finds its parts again. MakeClipBlock fills a head, checks
 * the sizes and then writes the palette, image rows, mask rows and name one after another. The
 * three finders work out where a part begins from the fields of the head alone and check no
 * bounds. A block from elsewhere therefore has to pass ClipBlockIsSound, with its real size,
 * before they are used on it.
 */
#include "rtx/files/ClipBlock.h"

#include <cstring>

#include "platform/Scoped.h"

namespace {

uint64_t PaletteBytes(const PrivateClipBlock* b) {
  return b->bits == 8 ? 4ull * (uint32_t)b->paletteEntries : 0;
}

// The fewest bytes that hold a row, without alignment padding. One bit a pixel rounds up to whole
// bytes: width 10 gives (10 + 7) / 8 = 2.
uint64_t UnpaddedRow(int64_t width, int32_t bits) {
  return bits == 1 ? (uint64_t)(width + 7) / 8 : (uint64_t)width * (uint32_t)(bits / 8);
}

}  // namespace

HGLOBAL MakeClipBlock(const Colorpctldef& picture, int32_t xDpi, int32_t yDpi,
                      int32_t paletteEntries, const PalletDef* palette, uint32_t background,
                      const char* name) {
  if (picture.bits != 1 && picture.bits != 8 && picture.bits != 24) return nullptr;
  if (!picture.pixels) return nullptr;
  PrivateClipBlock head = {};
  head.version = kClipBlockVersion;
  const bool mask = (picture.flags & kClipHasMask) && picture.mask && picture.maskRowBytes > 0;
  head.flags = (int32_t)(picture.flags & (kClipMask8 | kClipGrey)) | (mask ? kClipHasMask : 0);
  // The 8-bit flag describes the mask rows, so it is dropped when no mask is stored.
  if (!mask) head.flags &= ~kClipMask8;
  head.mode = picture.dispKind;
  head.width = (int32_t)picture.width;
  head.height = (int32_t)picture.height;
  head.bits = picture.bits;
  head.xDpi = xDpi;
  head.yDpi = yDpi;
  head.paletteEntries = picture.bits == 8 ? (paletteEntries > 0 && paletteEntries <= 256 ? paletteEntries : 256) : 0;
  head.rowBytes = picture.rowBytes;
  head.maskRowBytes = mask ? picture.maskRowBytes : 0;
  const uint64_t image = (uint64_t)(uint32_t)picture.rowBytes * picture.height;
  const uint64_t maskBytes = (uint64_t)(uint32_t)head.maskRowBytes * picture.height;
  size_t nameLength = name ? std::strlen(name) : 0;
  if (nameLength > 255) nameLength = 255;
  head.nameBytes = name ? (int32_t)nameLength + 1 : 0;
  const uint64_t total = sizeof head + PaletteBytes(&head) + image + maskBytes + (uint32_t)head.nameBytes;
  // The sums are 64-bit and are compared before the casts below, because the head holds its sizes
  // as int32_t. maskBytes needs no test of its own, being part of total.
  if (image > 0x7FFFFFFF || total > 0x7FFFFFFF) return nullptr;
  head.imageBytes = (int32_t)image;
  head.maskBytes = (int32_t)maskBytes;
  head.background = (int32_t)background;
  ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, (SIZE_T)total));
  if (!block) return nullptr;
  const ScopedGlobalLock lock(block.Get());
  auto* out = lock.As<unsigned char>();
  if (!out) return nullptr;
  std::memcpy(out, &head, sizeof head);
  unsigned char* at = out + sizeof head;
  for (int32_t i = 0; i < head.paletteEntries; ++i, at += 4) {
    // Without a palette the entry stays zero, but at still moves on by 4, so the image starts
    // where ClipBlockBits looks for it.
    at[0] = 0;
    if (palette) {
      at[1] = palette[i].red;
      at[2] = palette[i].green;
      at[3] = palette[i].blue;
    }
  }
  std::memcpy(at, picture.pixels, (size_t)image);
  at += image;
  if (mask) {
    std::memcpy(at, picture.mask, (size_t)maskBytes);
    at += maskBytes;
  }
  if (name) {
    std::memcpy(at, name, nameLength);
    at[nameLength] = 0;
  }
  return block.Release();
}

const PalletDef* ClipBlockPalette(const PrivateClipBlock* block) {
  if (!block || block->bits != 8) return nullptr;
  return reinterpret_cast<const PalletDef*>(block + 1);
}

const unsigned char* ClipBlockBits(const PrivateClipBlock* block) {
  if (!block) return nullptr;
  return reinterpret_cast<const unsigned char*>(block + 1) + PaletteBytes(block);
}

const unsigned char* ClipBlockMask(const PrivateClipBlock* block) {
  if (!block || !(block->flags & kClipHasMask)) return nullptr;
  return ClipBlockBits(block) + (uint32_t)block->imageBytes;
}

bool ClipBlockIsSound(const PrivateClipBlock* b, size_t size) {
  if (!b || size < sizeof *b) return false;
  if (b->bits != 1 && b->bits != 8 && b->bits != 24) return false;
  if (b->width <= 0 || b->height <= 0) return false;
  if (b->bits == 8 && (b->paletteEntries < 0 || b->paletteEntries > 256)) return false;
  if (b->rowBytes <= 0 || (uint64_t)b->rowBytes < UnpaddedRow(b->width, b->bits)) return false;
  const uint64_t image = (uint64_t)(uint32_t)b->rowBytes * (uint32_t)b->height;
  if (b->imageBytes < 0 || (uint64_t)b->imageBytes != image) return false;
  uint64_t mask = 0;
  if (b->flags & kClipHasMask) {
    // The mask's depth is independent of the picture's: a 24-bit picture may carry a mask of 1 bit
    // a pixel.
    const int32_t maskBits = (b->flags & kClipMask8) ? 8 : 1;
    if (b->maskRowBytes <= 0 || (uint64_t)b->maskRowBytes < UnpaddedRow(b->width, maskBits)) return false;
    mask = (uint64_t)(uint32_t)b->maskRowBytes * (uint32_t)b->height;
    if (b->maskBytes < 0 || (uint64_t)b->maskBytes != mask) return false;
  }
  // The name is not counted here, so whoever reads it must check its place against the size of the
  // block.
  return sizeof *b + PaletteBytes(b) + image + mask <= (uint64_t)size;
}
