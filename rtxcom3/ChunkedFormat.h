// Stored records of the chunked image file: the block header that locates the chunks and
// the directory, the directory entries, and the header of the picture chunk "PMAP". All
// numbers are little-endian 32-bit.
#pragma once
#include <stdint.h>

namespace chunked {

struct BlockHeader {
  uint32_t firstChunk;   // 256 in a file, 128 embedded
  uint32_t chunkBytes;   // all chunks together
  uint32_t dirOffset;
  uint32_t dirBytes;     // the count and its entries
  uint8_t zero[112];
};

struct DirEntry {
  char tag[4];
  uint32_t offset;
  uint32_t bytes;
  uint8_t zero[20];
};

enum ColorKind : uint32_t { kMono = 0, kPalette = 1, kFull = 2, kGrey = 3 };

struct PmapHeader {
  uint32_t width;
  uint32_t height;
  uint32_t zero8;
  uint32_t zero12;
  uint32_t colorKind;
  uint32_t rowBytes;     // as stored
  uint32_t bits;
  uint32_t colors;       // 2 to the power of bits
  uint32_t compression;  // 0 none, 1 LZW
  uint32_t dataBytes;    // 0: no pixel data
  uint32_t maskKind;     // 0 one bit, 1 eight bits a pixel
  uint32_t maskRowBytes;
  uint32_t maskBits;
  uint32_t maskCompression;
  uint32_t maskBytes;    // 0: no mask
  uint8_t zero60[68];
};

static_assert(sizeof(BlockHeader) == 128, "block header is 128 bytes");
static_assert(sizeof(DirEntry) == 32, "directory entry is 32 bytes");
static_assert(sizeof(PmapHeader) == 128, "picture chunk header is 128 bytes");

constexpr uint32_t kHeadBytes = 128;
constexpr uint32_t kDirBytesOne = 4 + sizeof(DirEntry);

}  // namespace chunked
