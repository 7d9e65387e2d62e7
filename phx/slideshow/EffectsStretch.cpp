// Stretch and zoom transitions: pictures squeezed or moved rather than uncovered. Every output
// pixel is a copy of one source pixel (no interpolation), and nothing is allocated.
#include <cstring>

#include "phx/slideshow/EffectFamilies.h"
#include "phx/slideshow/EffectFrame.h"

namespace {

using effect::PixelFrame;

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

// Runs of consecutive selected columns, gathered along the selection and then copied in
// every row: single columns pixel by pixel, longer runs as blocks. A fixed batch on the
// stack, so nothing is allocated; a full batch is copied before the next is gathered (the
// in-place callers never write where a later batch reads).
struct ColumnRuns {
  struct Run {
    int from, to, count;
  };
  static constexpr int kBatch = 1024;
  Run runs[kBatch];
  int n = 0;
  const ColumnThinner& t;
  uint8_t* dst;
  const uint8_t* src;
  ColumnRuns(const ColumnThinner& thinner, uint8_t* d, const uint8_t* s) : t(thinner), dst(d), src(s) {}
  ~ColumnRuns() { Flush(); }
  void Add(int from, int to, int count) {
    if (count <= 0) return;
    if (n == kBatch) Flush();
    runs[n++] = {from, to, count};
  }
  void Flush() {
    if (n == 0) return;
    const int b = t.bytes;
    if (b == 3) {
      Copy<3>();
      return;
    }
    if (b == 1) {
      Copy<1>();
      return;
    }
    for (int row = 0; row < t.rows; ++row) {
      uint8_t* d = dst + size_t(row) * size_t(t.stride);
      const uint8_t* s = src + size_t(row) * size_t(t.stride);
      for (int i = 0; i < n; ++i) {
        const Run& r = runs[i];
        if (r.count == 1) {
          for (int k = 0; k < b; ++k) d[r.to * b + k] = s[r.from * b + k];
        } else {
          std::memmove(d + r.to * b, s + r.from * b, size_t(r.count) * size_t(b));
        }
      }
    }
    n = 0;
  }
  template <int kBytes>
  void Copy() {
    for (int row = 0; row < t.rows; ++row) {
      uint8_t* d = dst + size_t(row) * size_t(t.stride);
      const uint8_t* s = src + size_t(row) * size_t(t.stride);
      for (int i = 0; i < n; ++i) {
        const Run& r = runs[i];
        if (r.count == 1) {
          uint8_t pixel[kBytes];
          std::memcpy(pixel, s + r.from * kBytes, kBytes);
          std::memcpy(d + r.to * kBytes, pixel, kBytes);
        } else {
          std::memmove(d + r.to * kBytes, s + r.from * kBytes, size_t(r.count) * kBytes);
        }
      }
    }
    n = 0;
  }
};

// Copies source columns [from, from + count) to destination columns [to, ...) in every row.
void MoveColumns(const ColumnThinner& t, uint8_t* dst, const uint8_t* src, int from, int to, int count) {
  ColumnRuns runs(t, dst, src);
  runs.Add(from, to, count);
}

// Selected columns before endColumn go rightwards from the destination position.
void ThinColumnsForward(ColumnThinner& t, uint8_t* dst, const uint8_t* src, int k, int endColumn) {
  ColumnRuns runs(t, dst, src);
  int runStart = -1, runLength = 0, runDestination = 0;
  for (; t.column < endColumn; ++t.column) {
    if (t.accumulator >= t.n) {
      t.accumulator -= t.n;
      if (runLength > 0 && runStart + runLength == t.column) {
        ++runLength;
      } else {
        runs.Add(runStart, runDestination, runLength);
        runStart = t.column;
        runLength = 1;
        runDestination = t.destination;
      }
      ++t.destination;
    }
    t.accumulator += k;
  }
  runs.Add(runStart, runDestination, runLength);
}

// Walks from the current column down to endColumn inclusive; selected columns go leftwards
// from the destination position, so the result is right-aligned there.
void ThinColumnsBackward(ColumnThinner& t, uint8_t* dst, const uint8_t* src, int k, int endColumn) {
  ColumnRuns runs(t, dst, src);
  int runStart = -1, runLength = 0;  // runStart is the run's lowest source column
  int runDestinationLow = 0;
  for (; t.column >= endColumn; --t.column) {
    if (t.accumulator >= t.n) {
      t.accumulator -= t.n;
      if (runLength > 0 && runStart - 1 == t.column) {
        --runStart;
        ++runLength;
        --runDestinationLow;
      } else {
        runs.Add(runStart, runDestinationLow, runLength);
        runStart = t.column;
        runLength = 1;
        runDestinationLow = t.destination;
      }
      --t.destination;
    }
    t.accumulator += k;
  }
  runs.Add(runStart, runDestinationLow, runLength);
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
  ColumnThinner t(f, 0, 0);
  MoveColumns(t, f.work, f.work, k, 0, o);
  ThinForward(f, f.work, f.fresh, k, o);
  return 0;
}

int Stretch1Right(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 65
  PixelFrame f(info, fresh, work);
  const int o = r * f.w / 100, k = f.w - o;
  if (k <= 0) return 0;
  ColumnThinner t(f, 0, 0);
  MoveColumns(t, f.work, f.work, 0, k, o);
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
  ColumnThinner move(f, 0, 0);
  MoveColumns(move, f.work, f.work, 0, d, o);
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
  ColumnThinner move(f, 0, 0);
  MoveColumns(move, f.work, f.work, f.w - o, 0, e);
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

// Shrinks the rows and columns of src to cols x rows, packed at buffer row 0, column 0 of dst
// (in place when dst is src: the destination never passes the source).
void ShrinkPicture(const PixelFrame& f, uint8_t* dst, const uint8_t* src, int cols, int rows) {
  ForRowsFromBottom(rows, f.h, [&](int j, int i) {
    uint8_t* to = dst + size_t(j) * f.s;
    const uint8_t* from = src + size_t(i) * f.s;
    long long last = -1;
    int x = 0;
    for (int c = 0; c < f.w && x < cols; ++c) {
      const long long v = (long long)cols * c / f.w;
      if (v == last) continue;
      last = v;
      std::memmove(to + x * f.b, from + c * f.b, size_t(f.b));
      ++x;
    }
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
  const int row0 = c / 2, col0 = a / 2;
  ForRowsFromBottom(rows, f.h, [&](int j, int i) {
    if (row0 + j >= f.h) return;
    uint8_t* to = f.WorkRow(row0 + j);
    const uint8_t* from = f.NewRow(i);
    long long last = -1;
    int x = 0;
    for (int column = 0; column < f.w && x < cols; ++column) {
      const long long v = (long long)cols * column / f.w;
      if (v == last) continue;
      last = v;
      if (col0 + x < f.w) std::memcpy(to + (col0 + x) * f.b, from + column * f.b, size_t(f.b));
      ++x;
    }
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
