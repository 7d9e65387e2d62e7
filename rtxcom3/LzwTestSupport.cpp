/*
 * Builds LZW streams without the library and runs the library's coder and decoder over a scratch
 * file, so that tests can compare the two. Codes are packed highest bit first in 9 to 12 bits; 256
 * clears the dictionary, 257 ends the stream and new entries start at 258.
 */
#include "rtxcom3/LzwTestSupport.h"

#include <map>
#include <utility>

#include "platform/testing/SuiteTest.h"
#include "rtxcom3/rtxcom3.h"

namespace lzwtest {

void BitPacker::Put(uint32_t code, int width) {
  for (int i = width - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((code >> i) & 1);
    if (++bits_ == 8) {
      out_.push_back((unsigned char)acc_);
      acc_ = 0;
      bits_ = 0;
    }
  }
}

Bytes BitPacker::Finish() {
  // The last bits move to the top of the byte and zeros fill the rest: 256 and 257 in 9 bits give
  // 80 40 40.
  if (bits_) out_.push_back((unsigned char)(acc_ << (8 - bits_)));
  bits_ = 0;
  acc_ = 0;
  return out_;
}

Bytes ReferenceEncode(const Bytes& in) {
  BitPacker out;
  std::map<std::pair<int, int>, int> dict;
  int width = 9, next = 258, pending = -1;
  out.Put(256, 9);
  for (unsigned char b : in) {
    if (pending < 0) {
      pending = b;
      continue;
    }
    auto it = dict.find({pending, b});
    if (it != dict.end()) {
      pending = it->second;
      continue;
    }
    out.Put(pending, width);
    dict[{pending, b}] = next++;
    pending = b;
    if (next == (1 << width)) ++width;
    if (next == 4094) {
      // b goes out as a plain code before the clear and pending is emptied, so the new dictionary
      // does not code it again.
      out.Put(b, width);
      out.Put(256, width);
      dict.clear();
      width = 9;
      next = 258;
      pending = -1;
    }
  }
  if (pending >= 0) {
    out.Put(pending, width);
    // The last code counts as an entry though none is stored: with next at 511, 257 is written in
    // 10 bits.
    if (++next == (1 << width)) ++width;
  }
  out.Put(257, width);
  return out.Finish();
}

Bytes LibraryEncode(const std::string& path, const Bytes& in, long* counted) {
  rFILE* f = ropen(path.c_str(), "w");
  if (!f) return {};
  _lzinit(f);
  for (unsigned char b : in) _lzputc(b, f);
  _lzdone(f);
  if (counted) *counted = _lzcntc(f);
  rclose(f);
  return suitetest::ReadAll(path);
}

Bytes LibraryDecode(const std::string& path, const Bytes& stream, int* last, size_t limit) {
  suitetest::WriteAll(path, stream.data(), stream.size());
  Bytes out;
  *last = -2;
  rFILE* f = ropen(path.c_str(), "r");
  if (!f) return out;
  if (_lzinit(f) != 256) {
    *last = -3;
    rclose(f);
    return out;
  }
  // Reaching limit leaves last at -2, as after a failed open, because no end code has been read.
  while (out.size() < limit) {
    const int c = _lzgetc(f);
    if (c < 0 || c > 255) {
      *last = c;
      break;
    }
    out.push_back((unsigned char)c);
  }
  _lzdone(f);
  rclose(f);
  return out;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  Bytes v(n);
  uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = (unsigned char)(x >> 24);
  }
  return v;
}

// A smooth 24-bit picture with a few hard edges, row bytes padded to 4.
Bytes PictureBytes(int width, int height) {
  const int row = (width * 3 + 3) & ~3;
  Bytes v((size_t)row * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &v[(size_t)y * row + x * 3];
      p[0] = (unsigned char)(x * 255 / width);
      p[1] = (unsigned char)(y * 255 / height);
      p[2] = (unsigned char)(((x / 16 + y / 16) & 1) ? 200 : 40);
    }
  return v;
}

}  // namespace lzwtest
