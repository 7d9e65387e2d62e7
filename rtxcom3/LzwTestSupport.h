// Test support for the LZW codec: an independent coder that writes the stream the codec
// must produce (a map for the dictionary instead of linked entries), a bit packer for
// hand-made streams, and helpers that run the library's coder over a scratch file.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace lzwtest {

using Bytes = std::vector<unsigned char>;

class BitPacker {
 public:
  void Put(uint32_t code, int width);
  Bytes Finish();

 private:
  Bytes out_;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

Bytes ReferenceEncode(const Bytes& in);
// Compresses through _lzinit/_lzputc/_lzdone into a file and returns its bytes;
// counted receives _lzcntc after _lzdone.
Bytes LibraryEncode(const std::string& path, const Bytes& in, long* counted = nullptr);
// Expands the stream through _lzinit/_lzgetc; stops at 257, -1 or after limit bytes.
// last receives the value that ended it.
Bytes LibraryDecode(const std::string& path, const Bytes& stream, int* last,
                    size_t limit = 1 << 26);
Bytes RandomBytes(size_t n, uint32_t seed);
Bytes PictureBytes(int width, int height);

}  // namespace lzwtest
