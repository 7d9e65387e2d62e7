#include "phx/core/catalog/PackedBytes.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kChunk = 128;
}

size_t LeadingRunLength(const uint8_t* data, size_t count) {
  if (count == 0) return 0;
  size_t n = 1;
  while (n < count && data[n] == data[0]) ++n;
  return n;
}

// A chunk that does not start with a run goes out whole as one literal packet, even when a
// run begins inside it: stored thumbnails were made this way and compare byte for byte.
size_t PackBytes(const uint8_t* data, size_t count, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  size_t pos = 0;
  while (pos < count) {
    const size_t chunk = std::min(kChunk, count - pos);
    const size_t run = LeadingRunLength(data + pos, chunk);
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(run))));
      out.push_back(data[pos]);
      pos += run;
    } else {
      out.push_back(static_cast<uint8_t>(chunk - 1));
      out.insert(out.end(), data + pos, data + pos + chunk);
      pos += chunk;
    }
  }
  return out.size() - start;
}

size_t UnpackBytes(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize) {
  size_t in = 0, written = 0;
  while (in < packedSize && written < outSize) {
    const int n = static_cast<int8_t>(packed[in++]);
    if (n >= 0) {
      size_t len = std::min(static_cast<size_t>(n) + 1, packedSize - in);
      const size_t take = std::min(len, outSize - written);
      std::memcpy(out + written, packed + in, take);
      written += take;
      in += len;
    } else if (n != -128) {
      if (in >= packedSize) break;
      const uint8_t value = packed[in++];
      const size_t take = std::min(static_cast<size_t>(1 - n), outSize - written);
      std::memset(out + written, value, take);
      written += take;
    }
  }
  return written;
}
