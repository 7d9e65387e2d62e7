// Stretch and zoom transitions: pictures squeezed or moved rather than uncovered. Every output
// pixel is a copy of one source pixel (no interpolation), and nothing is allocated.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectFrame.h"

namespace {

using effect::PixelFrame;

// One pixel, read whole before it is written.
template <int kBytes>
inline void CopyPixel(uint8_t* to, const uint8_t* from) {
  uint8_t pixel[kBytes];
  std::memcpy(pixel, from, kBytes);
  std::memcpy(to, pixel, kBytes);
}

// One column-thinning pass: k of the N = W source columns, picked by an accumulator so that a
// forward pass takes the columns ceil(j N / k). A second forward call carries on the same
// selection from where the first stopped.
struct ColumnThinner {
  int stride, bytes, n, rows;
  int accumulator;
  int column;       // next source column
  int destination;  // next destination column
  ColumnThinner(const PixelFrame& f, int startColumn, int destinationColumn)
      : stride(f.s), bytes(f.b), n(f.w), rows(f.h), accumulator(f.w), column(startColumn), destination(destinationColumn) {}
};

// Copies columns [from, from + count) to columns [to, ...) of dst in every row (src may be dst).
void MoveColumns(const PixelFrame& f, uint8_t* dst, const uint8_t* src, int from, int to, int count) {
  if (count <= 0) return;
  for (int row = 0; row < f.h; ++row)
    std::memmove(dst + size_t(row) * f.s + size_t(to) * f.b, src + size_t(row) * f.s + size_t(from) * f.b,
                 size_t(count) * size_t(f.b));
}

// Thinned columns: each destination column of a batch with its source column, both
// ascending, copied into every row. Three- and one-byte pixels move sixteen destination
// bytes at a time by two byte shuffles of the 32 source bytes they come from, where they all
// lie within 32 bytes of the row; other blocks, the end of the batch and machines without the
// shuffle move byte by byte. The copy runs away from the side where, in place, the
// destination trails its source: ascending when the destination lies left of the source,
// descending when right of it, so no byte is written before it has been read.
class ColumnGather {
 public:
  static constexpr int kColumns = 1024;
  ColumnGather(const ColumnThinner& t, uint8_t* dst, const uint8_t* src, bool descending)
      : t_(t), dst_(dst), src_(src), descending_(descending) {}
  ~ColumnGather() { Flush(); }
  // Destination columns come one after the other: rising, or falling when descending.
  void Add(int from, int to) {
    if (n_ == kColumns) Flush();
    if (n_ == 0) first_ = to;
    if (descending_) {
      first_ = to;
      map_[kColumns - 1 - n_] = from;
    } else {
      map_[n_] = from;
    }
    ++n_;
  }
  void Flush();

 private:
  const int32_t* Map() const { return descending_ ? map_ + kColumns - n_ : map_; }
  int PlanBlocks(int blocks);  // the blocks worth shuffling, 0 when few of them are
  void CopyBytes(uint8_t* d, const uint8_t* s, int from, int to) const;  // destination bytes [from, to)
  void CopyBlocks(uint8_t* d, const uint8_t* s, int blocks) const;
  void CopyWords(uint8_t* d, const uint8_t* s) const;  // the whole batch of three-byte pixels

  const ColumnThinner& t_;
  uint8_t* dst_;
  const uint8_t* src_;
  bool descending_;
  int first_ = 0, n_ = 0;
  int32_t map_[kColumns];
  // Per block of sixteen destination bytes: the first of its 32 source bytes, or -1.
  int32_t window_[kColumns * 3 / 16];
  alignas(16) int8_t masks_[kColumns * 3 / 16][2][16];
};

bool ShuffleAvailable() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

// The source byte of destination byte i of the batch (i counted from its first column).
inline int SourceByte(const int32_t* map, int b, int i) { return map[i / b] * b + i % b; }

int ColumnGather::PlanBlocks(int blocks) {
  const int32_t* map = Map();
  const int b = t_.bytes;
  int shuffled = 0;
  for (int q = 0; q < blocks; ++q) {
    const int low = SourceByte(map, b, 16 * q), high = SourceByte(map, b, 16 * q + 15);
    if (high - low >= 32 || low + 32 > t_.stride) {
      window_[q] = -1;
      continue;
    }
    ++shuffled;
    window_[q] = low;
    for (int i = 0; i < 16; ++i) {
      const int at = SourceByte(map, b, 16 * q + i) - low;
      masks_[q][0][i] = int8_t(at < 16 ? at : -128);
      masks_[q][1][i] = int8_t(at < 16 ? -128 : at - 16);
    }
  }
  // Sparse columns (fewer than half kept) come from too far apart: pixel by pixel is faster.
  return 2 * shuffled >= blocks ? blocks : 0;
}

void ColumnGather::CopyBytes(uint8_t* d, const uint8_t* s, int from, int to) const {
  if (from >= to) return;
  const int32_t* map = Map();
  const int b = t_.bytes;
  const int first = from / b, last = (to - 1) / b;  // the pixels the bytes belong to
  auto pixel = [&](int p) {
    const int low = std::max(from, p * b) - p * b, high = std::min(to, p * b + b) - p * b;
    const uint8_t* source = s + size_t(map[p]) * size_t(b);
    uint8_t* target = d + size_t(p) * size_t(b);
    if (high - low == 3) {
      CopyPixel<3>(target, source);
    } else {
      for (int i = low; i < high; ++i) target[i] = source[i];
    }
  };
  if (descending_) {
    for (int p = last; p >= first; --p) pixel(p);
  } else {
    for (int p = first; p <= last; ++p) pixel(p);
  }
}

// Each pixel as one four-byte word: its spare byte lands on the neighbour still to come
// (the next one ascending, the one before descending, read one byte early), which then
// overwrites it; the pixel at the far end moves exactly, so nothing outside the batch's
// bytes is written and nothing outside its source pixels' row is read.
void ColumnGather::CopyWords(uint8_t* d, const uint8_t* s) const {
  const int32_t* map = Map();
  if (descending_) {
    for (int p = n_ - 1; p > 0; --p) {
      uint32_t v;
      std::memcpy(&v, s + map[p] * 3 - 1, 4);
      std::memcpy(d + p * 3 - 1, &v, 4);
    }
    CopyPixel<3>(d, s + map[0] * 3);
  } else {
    for (int p = 0; p + 1 < n_; ++p) {
      uint32_t v;
      std::memcpy(&v, s + map[p] * 3, 4);
      std::memcpy(d + p * 3, &v, 4);
    }
    CopyPixel<3>(d + (n_ - 1) * 3, s + map[n_ - 1] * 3);
  }
}

__attribute__((target("ssse3"))) void ColumnGather::CopyBlocks(uint8_t* d, const uint8_t* s, int blocks) const {
  for (int k = 0; k < blocks; ++k) {
    const int q = descending_ ? blocks - 1 - k : k;
    const int low = window_[q];
    if (low < 0) {
      CopyBytes(d, s, 16 * q, 16 * q + 16);
      continue;
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + low));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + low + 16));
    const __m128i r = _mm_or_si128(_mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(masks_[q][0]))),
                                   _mm_shuffle_epi8(c, _mm_load_si128(reinterpret_cast<const __m128i*>(masks_[q][1]))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * q), r);
  }
}

void ColumnGather::Flush() {
  if (n_ == 0) return;
  const int b = t_.bytes, bytes = n_ * b;
  const bool shuffle = (b == 3 || b == 1) && ShuffleAvailable();
  const int blocks = shuffle && bytes >= 16 ? PlanBlocks(bytes / 16) : 0;
  for (int row = 0; row < t_.rows; ++row) {
    uint8_t* d = dst_ + size_t(row) * size_t(t_.stride) + size_t(first_) * size_t(b);
    const uint8_t* s = src_ + size_t(row) * size_t(t_.stride);
    if (blocks == 0 && b == 3) {
      CopyWords(d, s);
    } else if (descending_) {
      CopyBytes(d, s, 16 * blocks, bytes);
      if (blocks > 0) CopyBlocks(d, s, blocks);
    } else {
      if (blocks > 0) CopyBlocks(d, s, blocks);
      CopyBytes(d, s, 16 * blocks, bytes);
    }
  }
  n_ = 0;
}

// Selected columns before endColumn go rightwards from the destination position.
void ThinColumnsForward(ColumnThinner& t, uint8_t* dst, const uint8_t* src, int k, int endColumn) {
  ColumnGather gather(t, dst, src, false);
  for (; t.column < endColumn; ++t.column) {
    if (t.accumulator >= t.n) {
      t.accumulator -= t.n;
      gather.Add(t.column, t.destination++);
    }
    t.accumulator += k;
  }
}

// Walks from the current column down to endColumn inclusive; selected columns go leftwards
// from the destination position, so the result is right-aligned there.
void ThinColumnsBackward(ColumnThinner& t, uint8_t* dst, const uint8_t* src, int k, int endColumn) {
  ColumnGather gather(t, dst, src, true);
  for (; t.column >= endColumn; --t.column) {
    if (t.accumulator >= t.n) {
      t.accumulator -= t.n;
      gather.Add(t.column, t.destination--);
    }
    t.accumulator += k;
  }
}

void ThinForward(const PixelFrame& f, uint8_t* dst, const uint8_t* src, int k, int destination) {
  if (k <= 0) return;
  ColumnThinner t(f, 0, destination);
  ThinColumnsForward(t, dst, src, k, f.w);
}
void ThinBackward(const PixelFrame& f, uint8_t* dst, const uint8_t* src, int k) {
  if (k <= 0) return;
  ColumnThinner t(f, f.w - 1, f.w - 1);
  ThinColumnsBackward(t, dst, src, k, 0);
}

void CopyRow(const PixelFrame& f, uint8_t* dst, int to, const uint8_t* src, int from) {
  if (dst + size_t(to) * f.s == src + size_t(from) * f.s) return;
  std::memmove(dst + size_t(to) * f.s, src + size_t(from) * f.s, size_t(f.s));
}

// Rows thinned to k, scanning from the bottom: buffer row i is taken where floor(k i / H)
// changes; taken rows go to buffer rows to, to + 1, ... Calls visit(taken index, source row).
template <class Visit>
void ForRowsFromBottom(int k, int h, Visit visit) {
  if (k <= 0) return;
  long long last = -1;
  int taken = 0;
  for (int i = 0; i < h && taken < k; ++i) {
    const long long v = (long long)k * i / h;
    if (v != last) {
      last = v;
      visit(taken++, i);
    }
  }
}
// Scanning from the top (buffer row H - 1 down): taken where floor(k n / H) falls.
template <class Visit>
void ForRowsFromTop(int k, int h, Visit visit) {
  if (k <= 0) return;
  long long last = h;
  int taken = 0;
  for (int n = h - 1; n >= 0 && taken < k; --n) {
    const long long v = (long long)k * n / h;
    if (v < last) {
      last = v;
      visit(taken++, n);
    }
  }
}

void NewRowsFromBottom(const PixelFrame& f, int k, int to) {
  ForRowsFromBottom(k, f.h, [&](int j, int i) { std::memcpy(f.WorkRow(to + j), f.NewRow(i), size_t(f.s)); });
}

int Stretch1Left(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 64
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  if (k <= 0) return 0;
  MoveColumns(f, f.work, f.work, k, 0, o);
  ThinForward(f, f.work, f.fresh, k, o);
  return 0;
}

int Stretch1Right(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 65
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  if (k <= 0) return 0;
  MoveColumns(f, f.work, f.work, 0, k, o);
  ThinForward(f, f.work, f.fresh, k, 0);
  return 0;
}

int Stretch1Up(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 66
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  for (int j = o - 1; j >= 0; --j) CopyRow(f, f.work, f.h - o + j, f.work, j);
  NewRowsFromBottom(f, k, 0);
  return 0;
}

int Stretch1Down(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 67
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  for (int j = 0; j < o; ++j) CopyRow(f, f.work, j, f.work, f.h - o + j);
  NewRowsFromBottom(f, k, o);
  return 0;
}

int Stretch2Left(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 68
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  ThinForward(f, f.work, f.work, o, 0);
  ThinForward(f, f.work, f.fresh, k, o);
  return 0;
}

int Stretch2Right(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 69
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  ThinBackward(f, f.work, f.work, o);
  ThinForward(f, f.work, f.fresh, k, 0);
  return 0;
}

int Stretch2Up(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 70
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  ForRowsFromTop(o, f.h, [&](int j, int n) { CopyRow(f, f.work, f.h - 1 - j, f.work, n); });
  NewRowsFromBottom(f, k, 0);
  return 0;
}

int Stretch2Down(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 71
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  ForRowsFromBottom(o, f.h, [&](int j, int i) { CopyRow(f, f.work, j, f.work, i); });
  NewRowsFromBottom(f, k, o);
  return 0;
}

int Stretch3CloseSides(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 72
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  if (k <= 0) return 0;
  const int d = (k + 1) / 2;
  ThinForward(f, f.work, f.work, o, 0);
  MoveColumns(f, f.work, f.work, 0, d, o);
  // One selection of k columns in two calls: the left half of the new picture left of the
  // old strip, the rest right of it.
  ColumnThinner t(f, 0, 0);
  ThinColumnsForward(t, f.work, f.fresh, k, f.w / 2);
  t.destination = d + o;
  ThinColumnsForward(t, f.work, f.fresh, k, f.w);
  return 0;
}

int Stretch3OpenCentre(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 73
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  if (k <= 0) return 0;
  const int e = (o + 1) / 2;
  ThinBackward(f, f.work, f.work, o);
  MoveColumns(f, f.work, f.work, f.w - o, 0, e);
  ThinForward(f, f.work, f.fresh, k, e);
  return 0;
}

int Stretch3CloseEnds(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 74
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  const int e = (k + 1) / 2;
  ForRowsFromTop(o, f.h, [&](int j, int n) { CopyRow(f, f.work, f.h - 1 - j, f.work, n); });
  if (o > 0) std::memmove(f.WorkRow(e), f.WorkRow(f.h - o), size_t(o) * size_t(f.s));
  ForRowsFromBottom(k, f.h, [&](int j, int i) {
    const int to = j < e ? j : o + j;
    if (to < f.h) std::memcpy(f.WorkRow(to), f.NewRow(i), size_t(f.s));
  });
  return 0;
}

int Stretch3OpenMiddle(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 75
  PixelFrame f(info, fresh, work);
  const int o = r * f.h / 100, k = f.h - o;
  if (k <= 0) return 0;
  const int c = (o + 1) / 2, n = o - c;
  ForRowsFromBottom(o, f.h, [&](int j, int i) { CopyRow(f, f.work, j, f.work, i); });
  for (int j = n - 1; j >= 0; --j) CopyRow(f, f.work, f.h - n + j, f.work, c + j);
  NewRowsFromBottom(f, k, c);
  return 0;
}

// The columns c of 0 .. w - 1 where floor(cols c / w) changes, the first cols of them, in
// batches of at most kColumnBatch: visit(first destination column, columns, count) for each.
constexpr int kColumnBatch = 2048;
template <class Visit>
void ForThinnedColumns(int cols, int w, Visit visit) {
  int batch[kColumnBatch];
  int n = 0, x = 0, first = 0;
  int q = 0, remainder = 0, last = -1;  // q = floor(cols c / w), kept without dividing
  for (int c = 0; c < w && x < cols; ++c) {
    if (q != last) {
      last = q;
      batch[n++] = c;
      ++x;
      if (n == kColumnBatch) {
        visit(first, batch, n);
        first = x;
        n = 0;
      }
    }
    remainder += cols;  // cols <= w: q grows by one at most
    if (remainder >= w) {
      remainder -= w;
      ++q;
    }
  }
  if (n > 0) visit(first, batch, n);
}

// Pixels from the given source columns of one row into consecutive destination pixels, in
// ascending order (in place when the destination never passes its source). Three-byte
// pixels move as four-byte words, each word's spare byte overwritten by the next pixel; the
// last pixel moves exactly, so nothing beyond it is read or written.
void GatherColumns(uint8_t* to, const uint8_t* from, const int* columns, int n, int b) {
  if (n <= 0) return;
  if (b == 3) {
    for (int j = 0; j + 1 < n; ++j) {
      uint32_t v;
      std::memcpy(&v, from + columns[j] * 3, 4);
      std::memcpy(to + j * 3, &v, 4);
    }
    const uint8_t* p = from + columns[n - 1] * 3;
    uint8_t* q = to + (n - 1) * 3;
    q[0] = p[0], q[1] = p[1], q[2] = p[2];
  } else if (b == 1) {
    for (int j = 0; j < n; ++j) to[j] = from[columns[j]];
  } else {
    for (int j = 0; j < n; ++j) effect::CopyPixel(to + j * b, from + columns[j] * b, b);
  }
}

// Shrinks the rows and columns of src to cols x rows, packed at buffer row 0, column 0 of dst
// (in place when dst is src: the destination never passes the source).
void ShrinkPicture(const PixelFrame& f, uint8_t* dst, const uint8_t* src, int cols, int rows) {
  ForThinnedColumns(cols, f.w, [&](int first, const int* columns, int n) {
    ForRowsFromBottom(rows, f.h, [&](int j, int i) {
      GatherColumns(dst + size_t(j) * f.s + first * f.b, src + size_t(i) * f.s, columns, n, f.b);
    });
  });
}

int ZoomOut(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 88
  PixelFrame f(info, fresh, work);
  const int d = r * f.h / 100, a = r * f.w / 100;
  ShrinkPicture(f, f.work, f.work, a, d);
  const int top = (f.h + 1) / 2 + d / 2;    // rows at or above are wholly new
  const int bottom = (f.h - d + 1) / 2;     // lowest row holding the shrunk picture
  const int left = (f.w - a) / 2;
  f.NewRows(top, f.h);
  int source = d - 1;
  int row = top - 1;
  for (; row >= bottom && row >= 0; --row, --source) {
    if (source >= 0) {
      std::memmove(f.WorkRow(row) + left * f.b, f.WorkRow(source), size_t(a) * size_t(f.b));
      f.NewSpan(row, 0, left);
      f.NewSpan(row, left + a, f.w);
    } else {
      f.NewSpan(row, 0, f.w);
    }
  }
  f.NewRows(0, row + 1);
  return 0;
}

int ZoomIn(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 89
  PixelFrame f(info, fresh, work);
  const int c = r * f.h / 100, a = r * f.w / 100;
  const int cols = f.w - a, rows = f.h - c;
  if (cols <= 0 || rows <= 0) return 0;
  const int row0 = c / 2, col0 = a / 2;  // col0 + cols <= w
  ForThinnedColumns(cols, f.w, [&](int first, const int* columns, int n) {
    ForRowsFromBottom(rows, f.h, [&](int j, int i) {
      if (row0 + j >= f.h) return;
      GatherColumns(f.WorkRow(row0 + j) + (col0 + first) * f.b, f.NewRow(i), columns, n, f.b);
    });
  });
  return 0;
}

}  // namespace

void FillStretchEffects(EffectSlot* table) {
  const PixelEffectProc stretch[] = {Stretch1Left,  Stretch1Right,      Stretch1Up,        Stretch1Down,
                                     Stretch2Left,  Stretch2Right,      Stretch2Up,        Stretch2Down,
                                     Stretch3CloseSides, Stretch3OpenCentre, Stretch3CloseEnds, Stretch3OpenMiddle};
  for (int i = 0; i < 12; ++i) table[64 + i] = {stretch[i], nullptr};
  table[88] = {ZoomOut, nullptr};
  table[89] = {ZoomIn, nullptr};
}
