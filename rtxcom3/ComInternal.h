// What the parts of RTXCOM3 share among themselves and never export: the host allocator,
// the buffered-file record with its bit state, the bit writer, the row rule, 1-bit plane
// access, and the embedded form of the chunked image file used by the parts-library file.
#pragma once
#include <stdint.h>

#include "rtxcom3/rtxcom3.h"

// Host memory: every block that leaves the library or stays inside a library object.
void* ComAlloc(uint32_t size);
void ComFree(void* block);
// A 64-bit size checked against the allocator's 32-bit argument; null when it does not fit.
void* ComAllocChecked(uint64_t size);
const INITDEF_FC& ComCallbacks();

// For the library's own tests: the next `n` writes of the plain file calls succeed, the
// ones after fail as on a lost medium (-1: never fail).
void wlFailWritesAfter(long n);
// For the same tests: the buffered files' 512-byte buffers cannot be had while set, and the
// files take their 4-byte inline buffers.
void rFailBufferAllocations(bool fail);

// Small memory functions of the library.
void ComFill(void* dst, int value, uint32_t n);
void ComZero(void* dst, uint32_t n);
void ComMove(void* dst, const void* src, uint32_t n);
void ComInvert(void* buffer, uint32_t n);

// Bytes of one row of `width` pixels at `bits` (24, 8, anything else 1), a multiple of 4.
uint64_t ComRowBytes(uint64_t width, int bits);
// Bytes of one mask row: 8-bit or 1-bit mask, a multiple of 4.
uint64_t ComMaskRowBytes(uint64_t width, bool eightBit);

// 1-bit planes are most significant bit first.
inline int GetBit(const unsigned char* row, uint32_t x) {
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
inline void SetBit(unsigned char* row, uint32_t x, int value) {
  const unsigned char bit = (unsigned char)(0x80u >> (x & 7));
  if ((value & 0xFF) == 0)
    row[x >> 3] &= (unsigned char)~bit;
  else
    row[x >> 3] |= bit;
}

// Nearest palette entry by the sum of squared component differences; the first of equals.
int NearestPalletEntry(int count, const PalletDef* entries, int red, int green, int blue);

// ---- Buffered files -----------------------------------------------------------------
enum : uint32_t {
  kRfRead = 1,
  kRfWrite = 2,
  kRfEnd = 0x10,
  kRfError = 0x20,
  kRfFull = 0x40,
  kRfOwnBuffer = 0x100 | 0x400,
  kRfInline = 0x800,
};
constexpr int kRFileSlots = 50;
constexpr int32_t kRFileBufferSize = 512;

struct rFILE {
  uint32_t flags;
  int32_t handle;
  unsigned char* cursor;
  unsigned char* buffer;
  int32_t bufferSize;
  unsigned char inlineBuffer[4];
  int32_t count;
  int32_t base;
};

struct RBitState {
  uint32_t readByte;
  uint32_t readBitsLeft;
  uint32_t writeByte;
  uint32_t writeBitsFree;
  uint32_t byteCount;
};

RBitState& BitState(rFILE* file);
// An rFILE over a handle that stays open; base is the handle's current position.
rFILE* ROpenOnHandle(int handle, const char* mode);
int RCloseKeepHandle(rFILE* file);
// Bytes from the file's base to its end, or -1.
int64_t RFileLength(rFILE* file);

int RBitPut(uint32_t value, int n, rFILE* file);
void RBitReset(rFILE* file);
int RBitFinish(rFILE* file);

// ---- Chunked image file -------------------------------------------------------------
// withHead: the file starts with a common_file_head (SaveImageFile / LoadImageFile);
// without it, the picture is embedded at the rFILE's base (parts libraries).
int WriteChunkedImage(rFILE* file, const char* title, const Colorpctldef* picture,
                      const PalletDef* palette, bool withHead);
int ReadChunkedImage(rFILE* file, char* title, Colorpctldef* picture, PalletDef* palette,
                     bool withHead);
