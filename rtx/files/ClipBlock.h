// The program's private clipboard block ("Native"): a picture with its resolution, palette,
// background colour, mask and name in one shareable global memory block. The same block is
// what an OLE container hands back to a served document.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "rtxcom3/rtxcom3.h"

constexpr int32_t kClipBlockVersion = 0x20001;

// The block's head; the palette (8-bit pictures), the image rows, the mask rows (with flag
// 0x1000) and the name follow it in this order. All fields are little-endian 32-bit.
struct PrivateClipBlock {
  int32_t version;        // kClipBlockVersion
  int32_t flags;          // 0x1000 mask plane, 0x200 8-bit mask, 0x100000 8-bit grey
  int32_t mode;           // the picture record's 16-bit mode value, widened
  int32_t width;
  int32_t height;
  int32_t bits;           // 1, 8 or 24
  int32_t xDpi;
  int32_t yDpi;
  int32_t paletteEntries; // 8-bit pictures: the count (256 for 0); else 0
  int32_t rowBytes;
  int32_t maskRowBytes;   // 0 without a mask plane
  int32_t imageBytes;
  int32_t maskBytes;      // maskRowBytes * height
  int32_t background;
  int32_t nameBytes;      // with the terminator, at most 256; 0 without a name
  int32_t zero[17];
};

static_assert(sizeof(PrivateClipBlock) == 128, "the clipboard block's head is 128 bytes");
static_assert(offsetof(PrivateClipBlock, background) == 52 && offsetof(PrivateClipBlock, nameBytes) == 56,
              "field offsets of the clipboard block");

enum : int32_t {
  kClipHasMask = 0x1000,
  kClipMask8 = 0x200,
  kClipGrey = 0x100000,
};

// Builds a block from a picture description (its flags 0x1000, 0x200 and 0x100000 carried,
// dispKind as the mode). paletteEntries counts for 8-bit pictures (0 gives 256). Null
// without memory or for another depth.
HGLOBAL MakeClipBlock(const Colorpctldef& picture, int32_t xDpi, int32_t yDpi,
                      int32_t paletteEntries, const PalletDef* palette, uint32_t background,
                      const char* name);

// The parts of a locked block (none where the block has none).
const PalletDef* ClipBlockPalette(const PrivateClipBlock* block);
const unsigned char* ClipBlockBits(const PrivateClipBlock* block);
const unsigned char* ClipBlockMask(const PrivateClipBlock* block);

// Whether a block of size bytes that another program handed over may be read: depth 1, 8
// or 24, sides above 0, row bytes at least what the width needs, the image and mask sizes
// equal to rows times height, and the palette, the image and the mask inside the block.
bool ClipBlockIsSound(const PrivateClipBlock* block, size_t size);
