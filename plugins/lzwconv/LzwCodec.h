// The GIF variant of LZW: codes of 3 to 12 bits packed least significant bit first into
// sub-blocks of at most 255 bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "common/XtdFile.h"

namespace gif {

// Decodes the picture data of one image from a file, a row at a time.
class LzwDecoder {
 public:
  enum Status { kRow, kEnded, kBadCode, kTableFull };

  // `minCodeSize` is the byte before the data (1 to 11); false when it is out of range.
  bool Start(xtd::FileReader* file, int minCodeSize);
  // Fills `row` with `width` indices. kEnded when the code stream ends first (the row then
  // holds what was decoded, the rest as it was); kBadCode for a code beyond the table;
  // kTableFull for a full table not followed by a clear code, or a string too long.
  Status DecodeRow(uint8_t* row, int32_t width);
  // True when the zero-length sub-block after the data has been read already.
  bool TerminatorRead() const { return terminatorRead_; }

 private:
  int ReadCode();
  void Reset();

  xtd::FileReader* file_ = nullptr;
  int minCodeSize_ = 8;
  int clear_ = 256;
  int end_ = 257;
  int width_ = 9;
  int next_ = 258;
  int previous_ = -1;
  uint8_t firstByte_ = 0;
  bool ended_ = false;
  bool terminatorRead_ = false;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  uint8_t block_[255];
  int blockSize_ = 0;
  int blockPos_ = 0;
  uint16_t prefix_[4096];
  uint8_t suffix_[4096];
  uint8_t stack_[4097];
  int stackTop_ = 0;
};

// Encodes index bytes into a byte sink as sub-blocks; the caller writes the code-size
// byte before and the block terminator after.
class LzwEncoder {
 public:
  using Sink = bool (*)(void* context, const uint8_t* data, size_t count);

  void Start(int minCodeSize, Sink sink, void* context);
  bool Add(const uint8_t* indices, int32_t count);
  bool Finish();

 private:
  void ResetTable();
  bool Put(int code);
  bool FlushBlock();

  static constexpr int kSlots = 5101;
  Sink sink_ = nullptr;
  void* context_ = nullptr;
  int minCodeSize_ = 8;
  int clear_ = 256;
  int width_ = 9;
  int next_ = 258;
  int maximum_ = 512;
  int prefix_ = -1;
  uint32_t accumulator_ = 0;
  int accumulated_ = 0;
  uint8_t block_[256];
  int blockSize_ = 0;
  bool ok_ = true;
  int16_t code_[kSlots];
  int16_t prefixOf_[kSlots];
  uint8_t byteOf_[kSlots];
};

}  // namespace gif
