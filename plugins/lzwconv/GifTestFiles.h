// Building GIF files and LZW code streams byte by byte for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

using Bytes = std::vector<uint8_t>;

// Packs codes least significant bit first, growing the width as a decoder expects
// (after each code but the first after a clear, the table gains an entry).
class CodeWriter {
 public:
  explicit CodeWriter(int minCodeSize);
  void Code(int code);
  // The packed bytes as sub-blocks and the zero-length terminator.
  Bytes SubBlocks() const;

 private:
  int minCodeSize_, width_, next_;
  bool first_ = true;
  uint32_t bits_ = 0;
  int count_ = 0;
  Bytes bytes_;
};

// Reads `count` codes back from sub-blocks with the same width rule.
std::vector<int> ReadCodes(const Bytes& subBlocks, int minCodeSize);

// A whole file: header, screen, global table (entries = 2 << sizeField), optional
// extensions, one picture and the trailer.
struct GifRecipe {
  std::string signature = "GIF89a";
  uint16_t width = 4, height = 4;
  int sizeField = 1;  // 4 entries
  uint8_t background = 0;
  Bytes extensions;
  bool interlaced = false;
  int localSizeField = -1;  // a local table of 2 << localSizeField entries, or none
  int minCodeSize = 2;
  Bytes data;  // sub-blocks with terminator
  Bytes tail = {';'};
};
Bytes MakeGif(const GifRecipe& recipe);

}  // namespace giftest
