#include "CinepakCheck.h"

namespace riff {

namespace {

constexpr uint32_t kCodebookEntries = 260;
constexpr uint32_t kStripLimit = 32;  // the decompressor gives up on more

// The decompressor's read position over the frame: every read must stay inside it.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}
  bool Has(size_t n) const { return n <= bytes_ - at_; }
  bool Skip(size_t n) {
    if (!Has(n)) return false;
    at_ += n;
    return true;
  }
  bool Word(uint32_t& v) {
    if (!Has(2)) return false;
    v = (uint32_t)data_[at_] << 8 | data_[at_ + 1];
    at_ += 2;
    return true;
  }
  bool Long(uint32_t& v) {
    uint32_t high, low;
    if (!Word(high) || !Word(low)) return false;
    v = high << 16 | low;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t bytes_;
  size_t at_ = 0;
};

// Where the next 4 × 4 block goes: blocks fill rows left to right, four rows at a time,
// while the row is above the strips' bottom.
struct Blocks {
  uint32_t width, x = 0, y = 0, bottom = 0;
  void Next() {
    x += 4;
    if (x >= width) x = 0, y += 4;
  }
  bool Open() const { return y < bottom; }
};

// A codebook chunk giving every entry in turn (`size` bytes an entry).
bool WholeCodebook(Cursor& in, int32_t body, uint32_t size) {
  const uint32_t entries = body > 0 ? (uint32_t)body / size : 0;
  return entries <= kCodebookEntries && in.Skip((size_t)entries * size);
}

// A codebook chunk giving the entries whose bit is set in 32-bit flag words.
bool SelectiveCodebook(Cursor& in, int32_t body, uint32_t size) {
  uint32_t entry = 0;
  while (body > 0) {
    uint32_t flags;
    if (!in.Long(flags)) return false;
    body -= 4;
    for (int i = 0; i < 32; ++i, ++entry, flags <<= 1) {
      if (!(flags & 0x80000000u)) continue;
      if (entry >= kCodebookEntries || !in.Skip(size)) return false;
      body -= (int32_t)size;
    }
  }
  return in.Skip(body > 0 ? (size_t)body : 0);
}

// Blocks of one or four codebook indexes, chosen by flag words.
bool IntraBlocks(Cursor& in, int32_t body, Blocks& b) {
  while (body > 0 && b.Open()) {
    uint32_t flags;
    if (!in.Long(flags)) return false;
    body -= 4;
    for (int i = 0; i < 32 && b.Open(); ++i, flags <<= 1) {
      const uint32_t indexes = (flags & 0x80000000u) ? 4 : 1;
      if (!in.Skip(indexes)) return false;
      body -= (int32_t)indexes;
      b.Next();
    }
  }
  return in.Skip(body > 0 ? (size_t)body : 0);
}

// Blocks kept, or redrawn from one or four indexes: flag bits 0, 10 and 11.
bool InterBlocks(Cursor& in, int32_t body, Blocks& b) {
  while (body > 0 && b.Open()) {
    uint32_t flags;
    if (!in.Long(flags)) return false;
    body -= 4;
    uint32_t mask = 0x80000000u;
    while (mask && b.Open()) {
      if (flags & mask) {
        if (mask == 1) {
          if (body < 0) break;
          if (!in.Long(flags)) return false;
          body -= 4;
          mask = 0x80000000u;
        } else {
          mask >>= 1;
        }
        const uint32_t indexes = (flags & mask) ? 4 : 1;
        if (!in.Skip(indexes)) return false;
        body -= (int32_t)indexes;
      }
      mask >>= 1;
      b.Next();
    }
  }
  return in.Skip(body > 0 ? (size_t)body : 0);
}

// Blocks of one index each.
bool SmoothBlocks(Cursor& in, int32_t body, Blocks& b) {
  while (body > 0 && b.Open()) {
    if (!in.Skip(1)) return false;
    --body;
    b.Next();
  }
  return in.Skip(body > 0 ? (size_t)body : 0);
}

bool Chunk(Cursor& in, uint32_t id, int32_t body, Blocks& b) {
  switch (id) {
    case 0x2000: case 0x2200: return WholeCodebook(in, body, 6);
    case 0x2400: case 0x2600: return WholeCodebook(in, body, 4);
    case 0x2100: case 0x2300: return SelectiveCodebook(in, body, 6);
    case 0x2500: case 0x2700: return SelectiveCodebook(in, body, 4);
    case 0x3000: return IntraBlocks(in, body, b);
    case 0x3100: return InterBlocks(in, body, b);
    case 0x3200: return SmoothBlocks(in, body, b);
  }
  return in.Skip(body > 0 ? (size_t)body : 0);
}

}  // namespace

bool CinepakFrameIsSound(const uint8_t* data, size_t bytes, uint32_t width, uint32_t height) {
  // Blocks are 4 × 4 pixels: a picture that is not whole blocks has blocks across its edge.
  if (!data || width == 0 || height == 0 || width % 4 || height % 4) return false;
  Cursor in(data, bytes);
  uint32_t flagsAndLength, frameWidth, frameHeight, strips;
  if (!in.Long(flagsAndLength) || !in.Word(frameWidth) || !in.Word(frameHeight) || !in.Word(strips)) return false;
  if (strips >= kStripLimit) return false;
  Blocks b{width};
  for (uint32_t s = 0; s < strips; ++s) {
    uint32_t id, size, top, leftEdge, stripHeight, rightEdge;
    if (!in.Word(id) || !in.Word(size) || !in.Word(top) || !in.Word(leftEdge) || !in.Word(stripHeight) ||
        !in.Word(rightEdge))
      return false;
    b.bottom += stripHeight;
    if (b.bottom > height) return false;
    b.x = 0;
    int32_t rest = (int32_t)size - 12;
    while (rest > 0) {
      uint32_t chunkId, chunkSize;
      if (!in.Word(chunkId) || !in.Word(chunkSize)) return false;
      rest -= (int32_t)chunkSize;
      if (!Chunk(in, chunkId, (int32_t)chunkSize - 4, b)) return false;
    }
  }
  // A length that disagrees with the data, its pad byte aside, makes the decompressor read
  // four bytes more.
  uint32_t length = flagsAndLength & 0xFFFFFF;
  if (length != bytes && (length & 1)) ++length;
  return length == bytes || in.Has(4);
}

}  // namespace riff
