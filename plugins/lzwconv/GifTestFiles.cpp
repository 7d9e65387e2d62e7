/*
 * Builds GIF files for tests from chosen codes, and takes code streams apart again. CodeWriter
 * packs codes at growing widths, SubBlocks() cuts the bytes into blocks, and MakeGif() sets them
 * between headers and tail. ReadCodes() is the reverse and must follow the same width rule as
 * Code().
 */
#include "GifTestFiles.h"

#include <algorithm>

namespace giftest {

// For a minimum size of 2 the clear code is 4, the end code 5, the first free entry 6 and the
// first width 3 bits.
CodeWriter::CodeWriter(int minCodeSize)
    : minCodeSize_(minCodeSize), width_(minCodeSize + 1), next_((1 << minCodeSize) + 2) {}

void CodeWriter::Code(int code) {
  // Later codes go above earlier ones: 4, 1, 2 at 3 bits give 4 + 8 + 128 = 0x8C as the first
  // byte.
  bits_ |= (uint32_t)code << count_;
  count_ += width_;
  while (count_ >= 8) {
    bytes_.push_back((uint8_t)bits_);
    bits_ >>= 8;
    count_ -= 8;
  }
  const int clear = 1 << minCodeSize_;
  if (code == clear) {
    width_ = minCodeSize_ + 1;
    next_ = clear + 2;
    first_ = true;
    return;
  }
  if (first_) {
    first_ = false;
    return;
  }
  if (next_ < 4096) {
    ++next_;
    // The width grows once the next entry no longer fits: from a size of 2, the third code after a
    // clear brings next_ to 8 and the width to 4. It stops at 12 bits.
    if (next_ == (1 << width_) && width_ < 12) ++width_;
  }
}

// Pads the last byte with zero bits and leaves the writer unchanged, so it can be called
// repeatedly. 300 bytes become blocks of 255 and 45 plus the terminator.
Bytes CodeWriter::SubBlocks() const {
  Bytes all = bytes_;
  if (count_ > 0) all.push_back((uint8_t)bits_);
  Bytes out;
  for (size_t i = 0; i < all.size(); i += 255) {
    const size_t n = std::min<size_t>(255, all.size() - i);
    out.push_back((uint8_t)n);
    out.insert(out.end(), all.begin() + i, all.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

std::vector<int> ReadCodes(const Bytes& blocks, int minCodeSize) {
  Bytes data;
  for (size_t i = 0; i < blocks.size() && blocks[i] != 0; i += blocks[i] + 1)
    data.insert(data.end(), blocks.begin() + i + 1, blocks.begin() + i + 1 + blocks[i]);
  std::vector<int> codes;
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1, next = clear + 2;
  bool first = true;
  size_t bit = 0;
  // Fewer bits than one code are padding and are dropped.
  while (bit + width <= data.size() * 8) {
    int code = 0;
    for (int k = 0; k < width; ++k, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << k;
    codes.push_back(code);
    if (code == clear + 1) break;
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (first) {
      first = false;
      continue;
    }
    if (next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  return codes;
}

// Adds nothing to `data` or `tail`: the first must bring its own block terminator, and without a
// tail the file has no trailer.
Bytes MakeGif(const GifRecipe& s) {
  Bytes f(s.signature.begin(), s.signature.end());
  f.insert(f.end(), {(uint8_t)s.width, (uint8_t)(s.width >> 8), (uint8_t)s.height, (uint8_t)(s.height >> 8),
                     (uint8_t)(0x80 | (s.sizeField << 4) | s.sizeField), s.background, 0});
  // The casts wrap, so entry 5 starts with 300 - 256 = 44.
  for (int i = 0; i < (2 << s.sizeField); ++i) f.insert(f.end(), {(uint8_t)(i * 60), (uint8_t)(i * 20), (uint8_t)(255 - i)});
  f.insert(f.end(), s.extensions.begin(), s.extensions.end());
  f.insert(f.end(), {',', 0, 0, 0, 0, (uint8_t)s.width, (uint8_t)(s.width >> 8), (uint8_t)s.height,
                     (uint8_t)(s.height >> 8),
                     (uint8_t)((s.interlaced ? 0x40 : 0) | (s.localSizeField >= 0 ? 0x80 | s.localSizeField : 0))});
  if (s.localSizeField >= 0) {
    for (int i = 0; i < (2 << s.localSizeField); ++i) f.insert(f.end(), {(uint8_t)(i * 30 + 1), 7, (uint8_t)(i * 3)});
  }
  f.push_back((uint8_t)s.minCodeSize);
  f.insert(f.end(), s.data.begin(), s.data.end());
  f.insert(f.end(), s.tail.begin(), s.tail.end());
  return f;
}

}  // namespace giftest
