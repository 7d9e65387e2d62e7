/*
 * Finds the first video frame of a QuickTime movie held in memory and turns it into a packed
 * 24-bit bitmap; a BMP file can be taken instead. FirstRawFrame walks the nested atoms down to the
 * video track's sample table, which gives the frame's format, size and file offset, then copies
 * the pixels. The helpers pass around views into the caller's file bytes, so that vector must stay
 * unchanged meanwhile. Both entry points leave dib untouched when they return false, so a caller
 * can try one after the other.
 */
#include "QtMovie.h"

#include <cstring>

namespace qt {

namespace {

// Atom fields are big-endian, so they are put together byte by byte.
uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint64_t Be64(const uint8_t* p) { return (uint64_t)Be32(p) << 32 | Be32(p + 4); }

// A view that owns nothing; null data means "not found".
struct Span {
  const uint8_t* data;
  size_t size;
};

// The first child atom of `type` inside `parent` (its body), or an empty span.
Span Child(Span parent, const char* type) {
  size_t at = 0;
  while (at + 8 <= parent.size) {
    uint64_t size = Be32(parent.data + at);
    size_t header = 8;
    // Size 1 means a 64-bit size follows the type, and size 0 means the atom runs to the end of
    // its parent.
    if (size == 1) {
      if (at + 16 > parent.size) break;
      size = Be64(parent.data + at + 8);
      header = 16;
    } else if (size == 0) {
      size = parent.size - at;
    }
    // Comparing with the bytes left avoids overflow in at + size, and the lower limit makes sure
    // the loop moves on.
    if (size < header || size > parent.size - at) break;
    if (std::memcmp(parent.data + at + 4, type, 4) == 0) return Span{parent.data + at + header, (size_t)size - header};
    at += (size_t)size;
  }
  return Span{nullptr, 0};
}

Span Path(Span from, std::initializer_list<const char*> types) {
  for (const char* t : types) {
    if (!from.data) break;
    from = Child(from, t);
  }
  return from;
}

// The video track's sample table: the first track whose handler is 'vide'.
Span VideoSampleTable(Span moov) {
  size_t at = 0;
  while (at + 8 <= moov.size) {
    const uint32_t size = Be32(moov.data + at);
    if (size < 8 || size > moov.size - at) break;
    if (std::memcmp(moov.data + at + 4, "trak", 4) == 0) {
      const Span trak{moov.data + at + 8, size - 8u};
      const Span hdlr = Path(trak, {"mdia", "hdlr"});
      if (hdlr.data && hdlr.size >= 12 && std::memcmp(hdlr.data + 8, "vide", 4) == 0)
        return Path(trak, {"mdia", "minf", "stbl"});
    }
    at += size;
  }
  return Span{nullptr, 0};
}

}  // namespace

bool FirstRawFrame(const std::vector<uint8_t>& file, std::vector<uint8_t>& dib) {
  const Span whole{file.data(), file.size()};
  const Span moov = Child(whole, "moov");
  if (!moov.data) return false;
  const Span stbl = VideoSampleTable(moov);
  const Span stsd = Path(stbl, {"stsd"});
  const Span stsz = Path(stbl, {"stsz"});
  Span offsets = Path(stbl, {"stco"});
  const bool wide = !offsets.data;
  if (wide) offsets = Path(stbl, {"co64"});
  // Sample description: version and count, then the entry (size, format, ..., width at
  // 32, height at 34, depth at 82 of the entry).
  if (!stsd.data || stsd.size < 8 + 86 || !stsz.data || stsz.size < 12 || !offsets.data || offsets.size < (wide ? 16u : 12u)) return false;
  const uint8_t* entry = stsd.data + 8;
  if (std::memcmp(entry + 4, "raw ", 4) != 0 || Be16(entry + 82) != 24) return false;
  const uint32_t width = Be16(entry + 32), height = Be16(entry + 34);
  uint64_t sampleSize = Be32(stsz.data + 4);
  // Zero means the samples differ in size, so the first entry of the size table is used.
  if (sampleSize == 0) {
    if (stsz.size < 16 || Be32(stsz.data + 8) == 0) return false;
    sampleSize = Be32(stsz.data + 12);
  }
  if (Be32(offsets.data + 4) == 0) return false;
  const uint64_t offset = wide ? Be64(offsets.data + 8) : Be32(offsets.data + 8);
  if (width == 0 || height == 0 || sampleSize % height != 0) return false;
  const uint64_t row = sampleSize / height;
  if (row < (uint64_t)width * 3 || offset > file.size() || sampleSize > file.size() - offset) return false;

  // A top-down frame (negative height), blue, green, red.
  const uint32_t stride = (width * 3 + 3) & ~3u;
  dib.assign(40 + (size_t)stride * height, 0);
  uint8_t* h = dib.data();
  auto put32 = [](uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); };
  put32(h, 40);
  put32(h + 4, width);
  put32(h + 8, (uint32_t)-(int32_t)height);
  h[12] = 1;
  h[14] = 24;
  put32(h + 20, stride * height);
  put32(h + 24, 2835);  // 72 dots per inch
  put32(h + 28, 2835);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = file.data() + offset + y * row;
    uint8_t* dst = h + 40 + (size_t)y * stride;
    for (uint32_t x = 0; x < width; ++x) {
      // Swaps red and blue, as the movie stores red first.
      dst[x * 3] = src[x * 3 + 2];
      dst[x * 3 + 1] = src[x * 3 + 1];
      dst[x * 3 + 2] = src[x * 3];
    }
  }
  return true;
}

bool BitmapAsFrame(const std::vector<uint8_t>& file, std::vector<uint8_t>& dib) {
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return false;
  // Dropping the 14-byte file header leaves the info header and what follows it, the packed form.
  dib.assign(file.begin() + 14, file.end());
  return true;
}

}  // namespace qt
