// The eighth-size decoder: coded data unstuffed a piece at a time ahead of the reading, each
// MCU's blocks read with tables that step over several coefficients in one look-up.
#include "JpegEighth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>

namespace {

// Bits looked at in one table look-up: for the codes of a block's coefficients, and for
// the shorter codes of the first coefficients' differences.
constexpr int kPeek = 13;
constexpr uint32_t kPeekSize = 1u << kPeek;
constexpr int kDcPeek = 9;
// Bits looked at for a coefficient whose value is wanted: its code and value bits at once.
constexpr int kValuePeek = 10;

// The zig-zag position of each coded coefficient as its place in the natural order.
constexpr uint8_t kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

#define EIGHTH_INLINE inline __attribute__((always_inline))

EIGHTH_INLINE uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The coded bits, most significant first, over unstuffed data with zero bytes after them.
struct Bits {
  const uint8_t* next;  // the next byte not yet in `buffer`
  uint64_t buffer;      // the bits still to use, at the top
  unsigned count;       // how many of them there are

  EIGHTH_INLINE void Start(const uint8_t* at) {
    next = at;
    buffer = 0;
    count = 0;
    Refill();
  }
  // At least 56 bits afterwards.
  EIGHTH_INLINE void Refill() {
    buffer |= LoadBigEndian64(next) >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  EIGHTH_INLINE uint32_t Peek(unsigned n) const { return uint32_t(buffer >> (64 - n)); }
  EIGHTH_INLINE void Skip(unsigned n) {
    buffer <<= n;
    count -= n;
  }
};

// One Huffman table in the forms the reading needs, looking at Peek bits at once.
template <int Peek>
struct Table {
  // The symbol of a code of at most Peek bits that the look-up bits begin with:
  // length << 8 | symbol, 0 when the code is longer (or none).
  uint16_t fast[1u << Peek];
  // Codes of every length, for the long ones: the largest code of each length (-1 none)
  // and where that length's symbols start, less its first code.
  int32_t maxCode[18];
  int32_t offset[17];
  uint8_t symbols[256];

  bool Build(const EighthHuffman& h, bool dc) {
    int total = 0;
    for (int n = 1; n <= 16; ++n) total += h.counts[n];
    if (total > 256) return false;
    std::memcpy(symbols, h.symbols, 256);
    std::memset(fast, 0, sizeof fast);
    int32_t code = 0;
    int index = 0;
    for (int n = 1; n <= 16; ++n) {
      offset[n] = index - code;
      for (int i = 0; i < h.counts[n]; ++i, ++index, ++code) {
        if (dc && h.symbols[index] > 15) return false;
        if (n <= Peek) {
          const uint32_t first = uint32_t(code) << (Peek - n), span = 1u << (Peek - n);
          for (uint32_t j = 0; j < span; ++j) fast[first + j] = uint16_t(n << 8 | h.symbols[index]);
        }
      }
      maxCode[n] = h.counts[n] ? code - 1 : -1;
      // A table whose codes overflow their length is broken.
      if (code >= (1 << n) && h.counts[n]) return false;
      code <<= 1;
    }
    maxCode[17] = 0x7FFFFFFF;
    return true;
  }

  // The next symbol (at least 32 bits in `bits`), -1 for a code no length holds.
  EIGHTH_INLINE int Decode(Bits& bits) const {
    const uint16_t e = fast[bits.Peek(Peek)];
    if (e) {
      bits.Skip(e >> 8);
      return e & 0xFF;
    }
    const uint32_t look = bits.Peek(16);
    for (int n = Peek + 1; n <= 16; ++n) {
      const int32_t c = int32_t(look >> (16 - n));
      if (c <= maxCode[n]) {
        bits.Skip(unsigned(n));
        return symbols[offset[n] + c];
      }
    }
    return -1;
  }
};

// For stepping over a block's coefficients: from the look-up bits, the whole codes with
// their value bits that fit in them, as the bits they use | the coefficients they pass
// << 6 | 0x2000 when the last of them ends the block (the bits used lowest, so that the
// entry itself can be the shift). Entries where not even the first code fits pass 127,
// more than any block holds.
using AcTable = Table<kPeek>;
struct SkipTable {
  uint16_t entry[kPeekSize];

  void Build(const AcTable& t) {
    for (uint32_t w = 0; w < kPeekSize; ++w) {
      unsigned used = 0, passed = 0;
      bool ends = false;
      while (used < unsigned(kPeek) && passed < 64) {
        const unsigned left = kPeek - used;
        const uint16_t e = t.fast[(w << used) & (kPeekSize - 1)];
        const unsigned length = e >> 8, run = (e >> 4) & 15, size = e & 15;
        if (!e || length > left) break;
        if (size == 0 && run != 15) {  // the end of the block
          used += length;
          ends = true;
          break;
        }
        if (length + size > left) break;
        used += length + size;
        passed += size ? run + 1 : 16;
      }
      entry[w] = uint16_t(used ? used | std::min(passed, 127u) << 6 | (ends ? 0x2000 : 0) : 127 << 6);
    }
  }
};

// Steps over the coefficients of a block after its first: false for data no block holds.
// The bits are topped up before every four look-ups, which use at most 4 x kPeek of them,
// so that no look-up waits on a test of how many are left.
static_assert(4 * kPeek <= 56, "four look-ups after each refill");
EIGHTH_INLINE bool SkipCoefficients(Bits& bits, const SkipTable& skip, const AcTable& table) {
  unsigned at = 1;
  for (;;) {
    bits.Refill();
#pragma GCC unroll 4
    for (int step = 0; step < 4; ++step) {
      const uint32_t e = skip.entry[bits.Peek(kPeek)];
      const unsigned passed = (e >> 6) & 127, ends = e >> 13;
      if (at + passed + ends > 64) goto one_code;
      bits.Skip(e & 63);
      at += passed + (ends << 6);
      if (at >= 64) return true;
    }
    continue;
  one_code:
    // One code at a time where the look-up cannot tell.
    bits.Refill();
    const int symbol = table.Decode(bits);
    if (symbol < 0) return false;
    const unsigned run = unsigned(symbol) >> 4, size = unsigned(symbol) & 15;
    if (size == 0) {
      if (run != 15) return true;
      at += 16;
    } else {
      bits.Skip(size);
      at += run + 1;
    }
    if (at > 64) return false;
    if (at == 64) return true;
  }
}

EIGHTH_INLINE int Extend(uint32_t value, unsigned size) {
  return int(value) - int(((value >> (size - 1)) ^ 1u) * ((1u << size) - 1));
}

// For reading the coefficients of a block whose values are wanted: from the look-up bits,
// a code that fits in them with its value bits, as the value << 16 | size << 10 | run << 6
// | the bits they use; 0 where they do not fit (the codes then come one at a time).
struct ValueTable {
  Table<kValuePeek> codes;
  int32_t entry[1u << kValuePeek];

  bool Build(const EighthHuffman& h) {
    if (!codes.Build(h, false)) return false;
    for (uint32_t w = 0; w < (1u << kValuePeek); ++w) {
      const uint16_t e = codes.fast[w];
      const unsigned length = e >> 8, run = (e >> 4) & 15, size = e & 15;
      if (!e || length + size > unsigned(kValuePeek)) {
        entry[w] = 0;
        continue;
      }
      const int value = size ? Extend((w >> (kValuePeek - length - size)) & ((1u << size) - 1), size) : 0;
      entry[w] = int32_t(uint32_t(value) << 16 | size << 10 | run << 6 | (length + size));
    }
    return true;
  }
};

// The sample of a block's first coefficient alone, as libjpeg's 1 x 1 inverse transform
// gives it (its range table wraps what lies far outside).
inline uint8_t OnePixel(int16_t dc, uint16_t step) {
  const int value = (int32_t(dc) * int32_t(int16_t(step)) + 4) >> 3;
  const int j = value & 1023;
  if (j < 128) return uint8_t(j + 128);
  if (j < 512) return 255;
  if (j < 896) return 0;
  return uint8_t(j - 896);
}

inline int32_t Saturate16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
inline uint8_t Sample(int32_t v) {
  v = Saturate16(v);
  return uint8_t((v < -128 ? -128 : v > 127 ? 127 : v) + 128);
}
inline int32_t Wrap(uint32_t v) { return int32_t(v); }

// The coefficients the 2 x 2 transform reads besides the first: rows and columns 0, 1,
// 3, 5 and 7.
constexpr uint64_t TwoByTwoTerms() {
  uint64_t m = 0;
  for (int r : {0, 1, 3, 5, 7})
    for (int c : {0, 1, 3, 5, 7}) m |= uint64_t(1) << (r * 8 + c);
  return m & ~uint64_t(1);
}
constexpr uint64_t kTwoByTwoTerms = TwoByTwoTerms();

// A coefficient times its step, kept to 16 bits as the vector routine multiplies.
EIGHTH_INLINE int32_t Dequantised(int16_t c, uint16_t step) {
  return int32_t(int16_t(uint16_t(uint32_t(uint16_t(c)) * step)));
}

// What the 2 x 2 transform gives of a block with none of those: four equal samples.
EIGHTH_INLINE uint8_t FlatTwoByTwo(int16_t dc, uint16_t step) {
  const int32_t first = Wrap((uint32_t(Dequantised(dc, step)) << 15) + 4096u) >> 13;
  return Sample(Wrap((uint32_t(first) << 15) + (1u << 19)) >> 20);
}

// The 2 x 2 inverse transform as libjpeg's vector routine computes it: steps multiplied in
// 16 bits, the first pass's odd terms narrowed to 16 bits with saturation for the second.
// Only the coefficients set are visited (`set` lists their places besides the first, all
// of them among those the transform reads).
constexpr int32_t kOddWeight[8] = {0, 29692, 0, -10426, 0, 6967, 0, -5906};
void TwoByTwo(const int16_t* coef, const uint16_t* q, const uint8_t* set, unsigned setCount,
              uint8_t* out0, uint8_t* out1) {
  // Only columns 0, 1, 3, 5 and 7 are read: those alone are cleared.
  uint32_t even[8], odd[8];
  for (int col : {0, 1, 3, 5, 7}) even[col] = odd[col] = 0;
  even[0] = uint32_t(Dequantised(coef[0], q[0])) << 15;
  for (unsigned i = 0; i < setCount; ++i) {
    const unsigned place = set[i], row = place >> 3, col = place & 7;
    const int32_t d = Dequantised(coef[place], q[place]);
    if (row == 0)
      even[col] = uint32_t(d) << 15;
    else
      odd[col] += uint32_t(d * kOddWeight[row]);
  }
  int32_t a[8], b[8];
  for (int col : {0, 1, 3, 5, 7}) {
    a[col] = Wrap(even[col] + odd[col] + 4096u) >> 13;
    b[col] = Wrap(even[col] - odd[col] + 4096u) >> 13;
  }
  for (int r = 0; r < 2; ++r) {
    const int32_t* w = r == 0 ? a : b;
    const uint32_t e = uint32_t(w[0]) << 15;
    const uint32_t o = uint32_t(Saturate16(w[1]) * kOddWeight[1] + Saturate16(w[3]) * kOddWeight[3]) +
                       uint32_t(Saturate16(w[5]) * kOddWeight[5] + Saturate16(w[7]) * kOddWeight[7]);
    uint8_t* out = r == 0 ? out0 : out1;
    out[0] = Sample(Wrap(e + o + (1u << 19)) >> 20);
    out[1] = Sample(Wrap(e - o + (1u << 19)) >> 20);
  }
}

// The coded data unstuffed piece by piece, as the decoder reaches them: stuffed 0xFF bytes
// (with any fill bytes before them) become plain 0xFF; restart markers are taken out and
// their places (in the unstuffed data) and numbers noted; the first other marker ends the
// data. The file's bytes are only read, and each piece is read by the decoder while it is
// still in the cache.
class Unstuffing {
 public:
  Unstuffing(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return done_; }
  // The marker that ended the data; 0 when the bytes ran out.
  int EndMarker() const { return endMarker_; }
  const std::vector<size_t>& Restarts() const { return restarts_; }
  const std::vector<uint8_t>& RestartNumbers() const { return numbers_; }

  // Unstuffs what fits into `room` bytes at `out`, the place `at` of the unstuffed data;
  // gives how many bytes it wrote.
  size_t Into(uint8_t* out, size_t room, size_t at) {
    // Kept in locals: the bytes written could otherwise be this object's for the compiler.
    const uint8_t* const data = data_;
    const size_t size = size_;
    size_t in = in_, n = 0;
    while (!done_ && n < room) {
      // Many bytes at a time up to the next 0xFF.
      bool atFF = false;
#if defined(__SSE2__)
      const __m128i ff = _mm_set1_epi8(char(0xFF));
      while (in + 16 <= size && n + 16 <= room) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + in));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ff)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), v);
        if (mask) {
          // What comes before the 0xFF is copied already.
          const unsigned k = unsigned(__builtin_ctz(mask));
          in += k;
          n += k;
          atFF = true;
          break;
        }
        in += 16;
        n += 16;
      }
#else
      const size_t words = std::min(size - in, room - n) / 8;
      for (size_t w = 0; w < words; ++w) {
        uint64_t word;
        std::memcpy(&word, data + in, 8);
        const uint64_t inverted = ~word;  // a byte 0xFF is a zero byte here
        if ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) break;
        std::memcpy(out + n, &word, 8);
        in += 8;
        n += 8;
      }
#endif
      if (!atFF) {
        if (in >= size) {
          done_ = true;
          break;
        }
        if (n >= room) break;
        if (data[in] != 0xFF) {
          out[n++] = data[in++];
          continue;
        }
      }
      ++in;
      while (in < size && data[in] == 0xFF) ++in;
      if (in >= size) {
        done_ = true;
        break;
      }
      const uint8_t c = data[in++];
      if (c == 0) {
        out[n++] = 0xFF;
      } else if (c >= 0xD0 && c <= 0xD7) {
        restarts_.push_back(at + n);
        numbers_.push_back(uint8_t(c - 0xD0));
      } else {
        endMarker_ = c;
        done_ = true;
      }
    }
    in_ = in;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t in_ = 0;
  bool done_ = false;
  int endMarker_ = 0;
  std::vector<size_t> restarts_;
  std::vector<uint8_t> numbers_;
};

// The unstuffed bytes the decoder reads from: a window onto the unstuffed data that moves
// on as the reading does. Before each MCU the window holds at least kAhead bytes beyond
// the reading, more than the bits of any MCU the decoder takes; once the data are all
// unstuffed, kEighthPadding zero bytes follow them.
constexpr size_t kWindow = 32 * 1024;
constexpr size_t kAhead = 4096;
static_assert(kAhead * 2 <= kWindow && kAhead <= kEighthPadding / 2, "room for an MCU ahead of the reading");

using DcTable = Table<kDcPeek>;

// The tables of a kind made for a decode, one for each Huffman table they are made from.
template <typename T>
class TablesOf {
 public:
  template <typename Build>
  const T* For(const EighthHuffman* h, Build build) {
    for (size_t i = 0; i < count_; ++i)
      if (from_[i] == h) return made_[i].get();
    if (count_ == 3) return nullptr;
    std::unique_ptr<T> t(new T);
    if (!build(*t)) return nullptr;
    from_[count_] = h;
    made_[count_] = std::move(t);
    return made_[count_++].get();
  }

 private:
  const EighthHuffman* from_[3] = {};
  std::unique_ptr<T> made_[3];
  size_t count_ = 0;
};

}  // namespace

bool EighthPicture::Decode(const EighthFrame& f, const uint8_t* data, size_t size) {
  if (f.width == 0 || f.height == 0 || (f.components != 1 && f.components != 3)) return false;
  const int n = f.components;
  int maxH = 1, maxV = 1;
  for (int c = 0; c < n; ++c) {
    const EighthComponent& k = f.component[c];
    if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4 || !k.dc || !k.ac) return false;
    maxH = std::max(maxH, k.h);
    maxV = std::max(maxV, k.v);
  }
  // One component is coded block by block whatever its sampling; several in MCUs.
  const uint32_t mcuW = n == 1 ? 8 : 8u * uint32_t(maxH), mcuH = n == 1 ? 8 : 8u * uint32_t(maxV);
  const uint32_t mcusPerRow = (f.width + mcuW - 1) / mcuW, mcuRows = (f.height + mcuH - 1) / mcuH;
  // Every block takes two bits at the least (its first coefficient's code and the end of
  // the block's, or more codes): data too short for that are cut, and the planes of a
  // picture they cannot fill are not made.
  uint64_t blocksPerMcu = 0;
  for (int c = 0; c < n; ++c) blocksPerMcu += n == 1 ? 1 : uint64_t(f.component[c].h) * uint64_t(f.component[c].v);
  if (uint64_t(mcusPerRow) * mcuRows * blocksPerMcu * 2 > uint64_t(size) * 8) return false;
  // The size of each component's blocks at this scale, as the library chooses it: a
  // component of lower resolution gives two by two samples a block when that spares it
  // being enlarged.
  int scaled[3] = {1, 1, 1};
  struct Block {
    int component;
    int x, y;  // within the MCU
  } blocks[10];
  int blockCount = 0;
  for (int c = 0; c < n; ++c) {
    const EighthComponent& k = f.component[c];
    int s = 1;
    if (n > 1)
      while (s < 8 && maxH % (k.h * s * 2) == 0 && maxV % (k.v * s * 2) == 0) s *= 2;
    if (s > 2) return false;
    scaled[c] = s;
    const int factorX = maxH / (k.h * s), factorY = maxV / (k.v * s);
    if (maxH % (k.h * s) || maxV % (k.v * s) || factorX > 4 || factorY > 4) return false;
    Plane& p = planes_[c];
    p.shiftX = factorX == 1 ? 0 : factorX == 2 ? 1 : 2;
    p.shiftY = factorY == 1 ? 0 : factorY == 2 ? 1 : 2;
    if (factorX == 3 || factorY == 3) return false;
    const uint32_t bw = n == 1 ? 1 : uint32_t(k.h), bh = n == 1 ? 1 : uint32_t(k.v);
    p.stride = mcusPerRow * bw * uint32_t(s);
    p.samples.assign(size_t(p.stride) * mcuRows * bh * uint32_t(s), 0);
  }
  for (int i = 0; i < n; ++i) {
    const int c = f.scanOrder[i];
    if (c < 0 || c >= n) return false;
    const int bw = n == 1 ? 1 : f.component[c].h, bh = n == 1 ? 1 : f.component[c].v;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        if (blockCount == 10) return false;
        blocks[blockCount++] = Block{c, x, y};
      }
  }
  // Tables, each once however many components share it: for the first coefficients'
  // differences; for the blocks of full-size components, to step over their other
  // coefficients; for those of the others, to read them.
  TablesOf<DcTable> dcTables;
  TablesOf<AcTable> acTables;
  TablesOf<SkipTable> skipTables;
  TablesOf<ValueTable> valueTables;
  const DcTable* dcOf[3] = {nullptr, nullptr, nullptr};
  const AcTable* acOf[3] = {nullptr, nullptr, nullptr};
  const SkipTable* skipOf[3] = {nullptr, nullptr, nullptr};
  const ValueTable* valuesOf[3] = {nullptr, nullptr, nullptr};
  for (int c = 0; c < n; ++c) {
    const EighthHuffman* dc = f.component[c].dc;
    const EighthHuffman* ac = f.component[c].ac;
    dcOf[c] = dcTables.For(dc, [&](DcTable& t) { return t.Build(*dc, true); });
    if (!dcOf[c]) return false;
    if (scaled[c] == 1) {
      acOf[c] = acTables.For(ac, [&](AcTable& t) { return t.Build(*ac, false); });
      if (!acOf[c]) return false;
      const AcTable& codes = *acOf[c];
      skipOf[c] = skipTables.For(ac, [&](SkipTable& t) {
        t.Build(codes);
        return true;
      });
    } else {
      valuesOf[c] = valueTables.For(ac, [&](ValueTable& t) { return t.Build(*ac); });
      if (!valuesOf[c]) return false;
    }
  }

  const uint64_t totalMcus = uint64_t(mcusPerRow) * mcuRows;
  const uint32_t interval = f.restartInterval;
  const uint64_t segments = interval ? (totalMcus + interval - 1) / interval : 1;
  Unstuffing unstuffing(data, size);
  // The window, and the place in the unstuffed data of its first byte.
  std::unique_ptr<uint8_t[]> windowBytes(new uint8_t[kWindow + kEighthPadding]);
  uint8_t* const window = windowBytes.get();
  size_t windowAt = 0;
  size_t filled = unstuffing.Into(window, kWindow, 0);
  // The bits of an MCU run past the end of the data only when the data are broken: zeros
  // are read there, within the padding, and each MCU ends well inside it.
  auto padWhenDone = [&] {
    if (unstuffing.Done()) std::memset(window + filled, 0, kEighthPadding);
  };
  padWhenDone();
  // Where a restart's segment ends: the next restart's place, or the data's end once they
  // are all unstuffed; false when neither is known yet (then the reading has not reached it).
  auto segmentEndOf = [&](size_t segment, size_t& end) {
    if (segment < unstuffing.Restarts().size()) {
      end = unstuffing.Restarts()[segment];
      return true;
    }
    if (!unstuffing.Done()) return false;
    end = windowAt + filled;
    return true;
  };

  Bits bits;
  size_t segment = 0;
  size_t segmentStart = 0;
  // Bits used of the current segment.
  auto used = [&] { return (windowAt + size_t(bits.next - window) - segmentStart) * 8 - bits.count; };
  bits.Start(window);
  uint32_t left = interval;
  int predictor[3] = {0, 0, 0};
  alignas(16) int16_t coef[64] = {};
  for (uint32_t row = 0; row < mcuRows; ++row) {
    for (uint32_t col = 0; col < mcusPerRow; ++col) {
      if (!unstuffing.Done() && size_t(bits.next - window) + kAhead > filled) {
        // The window moves on to the reading (a few bytes before it, where a restart's
        // segment may begin) and is filled up again.
        const size_t from = std::max<size_t>(size_t(bits.next - window), 16) - 16;
        std::memmove(window, window + from, filled - from);
        windowAt += from;
        filled -= from;
        bits.next -= from;
        filled += unstuffing.Into(window + filled, kWindow - filled, windowAt + filled);
        padWhenDone();
      }
      if (interval) {
        if (left == 0) {
          // The segment's bits used up to its last byte, and no more than that.
          size_t segmentEnd = 0;
          if (!segmentEndOf(segment, segmentEnd)) return false;
          const size_t bitsUsed = used();
          if (bitsUsed > (segmentEnd - segmentStart) * 8 || (segmentEnd - segmentStart) * 8 - bitsUsed >= 8)
            return false;
          if (segment >= unstuffing.RestartNumbers().size() || unstuffing.RestartNumbers()[segment] != (segment & 7))
            return false;
          ++segment;
          segmentStart = segmentEnd;
          bits.Start(window + (segmentStart - windowAt));
          predictor[0] = predictor[1] = predictor[2] = 0;
          left = interval;
        }
        --left;
      }
      for (int b = 0; b < blockCount; ++b) {
        const Block& blk = blocks[b];
        const int c = blk.component;
        // A difference's code and value bits take at most 16 + 15 of the 56.
        bits.Refill();
        const int dcSize = dcOf[c]->Decode(bits);
        if (dcSize < 0) return false;
        int diff = 0;
        if (dcSize) {
          diff = Extend(bits.Peek(unsigned(dcSize)), unsigned(dcSize));
          bits.Skip(unsigned(dcSize));
        }
        predictor[c] += diff;
        const int16_t dc = int16_t(predictor[c]);
        Plane& p = planes_[c];
        const EighthComponent& k = f.component[c];
        const uint32_t bx = n == 1 ? col : col * uint32_t(k.h) + uint32_t(blk.x);
        const uint32_t by = n == 1 ? row : row * uint32_t(k.v) + uint32_t(blk.y);
        if (const SkipTable* skip = skipOf[c]) {
          if (!SkipCoefficients(bits, *skip, *acOf[c])) return false;
          p.samples[size_t(by) * p.stride + bx] = OnePixel(dc, k.quant[0]);
        } else {
          coef[0] = dc;
          // The coefficients the 2 x 2 transform looks at, set in `coef` (zero again
          // afterwards); the others are read only to be passed.
          uint8_t set[64];
          unsigned setCount = 0;
          const ValueTable& values = *valuesOf[c];
          for (unsigned at = 1; at < 64;) {
            bits.Refill();
            const int32_t e = values.entry[bits.Peek(kValuePeek)];
            unsigned run, sz;
            int value;
            if (e) {
              bits.Skip(unsigned(e) & 63);
              run = (unsigned(e) >> 6) & 15;
              sz = (unsigned(e) >> 10) & 15;
              value = e >> 16;
            } else {
              const int symbol = values.codes.Decode(bits);
              if (symbol < 0) return false;
              run = unsigned(symbol) >> 4;
              sz = unsigned(symbol) & 15;
              value = sz ? Extend(bits.Peek(sz), sz) : 0;
              bits.Skip(sz);
            }
            if (sz == 0) {
              if (run != 15) break;
              at += 16;
              if (at > 64) return false;
              continue;
            }
            at += run;
            if (at > 63) return false;
            const unsigned place = kNatural[at];
            if ((kTwoByTwoTerms >> place) & 1) {
              coef[place] = int16_t(value);
              set[setCount++] = uint8_t(place);
            }
            ++at;
          }
          uint8_t* out = &p.samples[size_t(by) * 2 * p.stride + bx * 2];
          if (setCount) {
            TwoByTwo(coef, k.quant, set, setCount, out, out + p.stride);
            for (unsigned i = 0; i < setCount; ++i) coef[set[i]] = 0;
          } else {
            out[0] = out[1] = out[p.stride] = out[p.stride + 1] = FlatTwoByTwo(dc, k.quant[0]);
          }
        }
      }
      if (unstuffing.Done() && size_t(bits.next - window) > filled + kEighthPadding / 2) return false;
    }
  }
  // The rest of the data unstuffed (the window's bytes are no longer read), for the
  // markers that end them.
  const size_t bitsUsed = used();
  while (!unstuffing.Done()) {
    const size_t n = unstuffing.Into(window, kWindow, windowAt + filled);
    windowAt += filled;
    filled = n;
  }
  if (unstuffing.EndMarker() != 0 && unstuffing.EndMarker() != 0xD9) return false;
  if (unstuffing.Restarts().size() + 1 != segments) return false;
  for (size_t i = 0; i < unstuffing.RestartNumbers().size(); ++i)
    if (unstuffing.RestartNumbers()[i] != (i & 7)) return false;
  size_t segmentEnd = 0;
  if (!segmentEndOf(segment, segmentEnd) || bitsUsed > (segmentEnd - segmentStart) * 8) return false;
  width_ = (f.width + 7) / 8;
  height_ = (f.height + 7) / 8;
  components_ = n;
  return true;
}

namespace {

// libjpeg's vector conversion of YCbCr to RGB: each colour difference in 16-bit fixed
// point, rounded as the routine rounds, then added to the luminance with saturation.
struct ColourTables {
  int16_t red[256], blue[256];
  int32_t greenCb[256], greenCr[256];
  ColourTables() {
    constexpr int32_t k0402 = 91881 - 65536, k0228 = 131072 - 116130, k0344 = 22554, k0285 = 65536 - 46802;
    for (int i = 0; i < 256; ++i) {
      const int32_t x = i - 128;
      red[i] = int16_t(((((2 * x * k0402) >> 16) + 1) >> 1) + x);
      blue[i] = int16_t(((((2 * x * -k0228) >> 16) + 1) >> 1) + x + x);
      greenCb[i] = x * -k0344;
      greenCr[i] = x * k0285;
    }
  }
};

inline uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void EighthPicture::Row(uint32_t y, uint8_t* out) const {
  const Plane& py = planes_[0];
  const uint8_t* ys = &py.samples[size_t(y >> py.shiftY) * py.stride];
  if (components_ == 1) {
    for (uint32_t x = 0; x < width_; ++x) out[x] = ys[x >> py.shiftX];
    return;
  }
  static const ColourTables t;
  const Plane& pb = planes_[1];
  const Plane& pr = planes_[2];
  const uint8_t* cb = &pb.samples[size_t(y >> pb.shiftY) * pb.stride];
  const uint8_t* cr = &pr.samples[size_t(y >> pr.shiftY) * pr.stride];
  for (uint32_t x = 0; x < width_; ++x, out += 3) {
    const int l = ys[x >> py.shiftX];
    const uint8_t b = cb[x >> pb.shiftX], r = cr[x >> pr.shiftX];
    const int green = int(Saturate16((t.greenCb[b] + t.greenCr[r] + 32768) >> 16)) - (int(r) - 128);
    out[0] = Clamp(l + t.blue[b]);
    out[1] = Clamp(l + green);
    out[2] = Clamp(l + t.red[r]);
  }
}

// A picture that the eighth-size decoder takes: baseline, eight bits, grey or YCbCr, all
// its components in its one scan, every table there.
bool EighthFrameOf(const jpeg_decompress_struct& cinfo, EighthFrame& f, EighthHuffman (&huffman)[6]) {
  if (cinfo.progressive_mode || cinfo.arith_code || cinfo.data_precision != 8) return false;
  if (!(cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE) &&
      !(cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr))
    return false;
  if (cinfo.comps_in_scan != cinfo.num_components || cinfo.Ss != 0 || cinfo.Se != DCTSIZE2 - 1 ||
      cinfo.Ah != 0 || cinfo.Al != 0)
    return false;
  f.width = cinfo.image_width;
  f.height = cinfo.image_height;
  f.components = cinfo.num_components;
  f.restartInterval = cinfo.restart_interval;
  int tables = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& k = cinfo.comp_info[c];
    const JQUANT_TBL* q = k.quant_tbl_no >= 0 && k.quant_tbl_no < NUM_QUANT_TBLS ? cinfo.quant_tbl_ptrs[k.quant_tbl_no] : nullptr;
    const JHUFF_TBL* dc = k.dc_tbl_no >= 0 && k.dc_tbl_no < NUM_HUFF_TBLS ? cinfo.dc_huff_tbl_ptrs[k.dc_tbl_no] : nullptr;
    const JHUFF_TBL* ac = k.ac_tbl_no >= 0 && k.ac_tbl_no < NUM_HUFF_TBLS ? cinfo.ac_huff_tbl_ptrs[k.ac_tbl_no] : nullptr;
    if (!q || !dc || !ac) return false;
    EighthComponent& e = f.component[c];
    e.h = k.h_samp_factor;
    e.v = k.v_samp_factor;
    for (int i = 0; i < DCTSIZE2; ++i) e.quant[i] = q->quantval[i];
    for (const JHUFF_TBL* t : {dc, ac}) {
      EighthHuffman& h = huffman[tables++];
      std::memcpy(h.counts, t->bits, sizeof h.counts);
      std::memcpy(h.symbols, t->huffval, sizeof h.symbols);
    }
    e.dc = &huffman[tables - 2];
    e.ac = &huffman[tables - 1];
    // Components sharing a table share its copy, so that its look-up tables are made once.
    for (int other = 0; other < c; ++other) {
      if (cinfo.comp_info[other].dc_tbl_no == k.dc_tbl_no) e.dc = f.component[other].dc;
      if (cinfo.comp_info[other].ac_tbl_no == k.ac_tbl_no) e.ac = f.component[other].ac;
    }
  }
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info* k = cinfo.cur_comp_info[i];
    if (!k || k < cinfo.comp_info || k >= cinfo.comp_info + cinfo.num_components) return false;
    f.scanOrder[i] = int(k - cinfo.comp_info);
  }
  return true;
}
