// The median-cut palette builder. Colours are counted exactly in a fixed table of 4096
// entries; the 4097th distinct colour folds the table to 4 bits a component, so a picture
// of any size is reduced in bounded memory. One builder lives at a time, on the run-time
// heap (it never leaves the library).
#include <new>
#include <string.h>

#include "rtxcom3/ComInternal.h"

namespace {

constexpr int kEntries = 4096;
constexpr int kBoxes = 256;

struct ColorEntry {
  uint8_t c[3];  // red, green, blue
  uint8_t index;
  uint32_t count;
  int32_t next;  // next entry of the same bucket, -1 for none
};

struct ColorBox {
  int32_t first, last;
  uint32_t count;
  uint8_t min[3], max[3];
  uint8_t axis;
  uint8_t mean[3];
};

struct ColorRect {
  int32_t bucket[kEntries];
  ColorEntry entry[kEntries];
  int32_t used;
  int32_t distinct;
  int32_t folded;
  ColorBox box[kBoxes];
  int32_t boxes;
};

ColorRect* gRect = nullptr;

int Key(int r, int g, int b) { return (r / 16) * 256 + (g / 16) * 16 + b / 16; }
uint8_t Reduce(int c) { return (uint8_t)((c / 16) * 17); }

int32_t NewEntry(ColorRect& t, int r, int g, int b) {
  const int32_t e = t.used++;
  t.distinct = t.used;
  ColorEntry& n = t.entry[e];
  n.c[0] = (uint8_t)r;
  n.c[1] = (uint8_t)g;
  n.c[2] = (uint8_t)b;
  n.index = 0;
  n.count = 1;
  n.next = -1;
  return e;
}

void Fold(ColorRect& t) {
  for (int k = 0; k < kEntries; ++k) {
    const int32_t head = t.bucket[k];
    if (head < 0) continue;
    ColorEntry& h = t.entry[head];
    for (int32_t e = h.next; e >= 0; e = t.entry[e].next) {
      h.count += t.entry[e].count;
      t.entry[e].count = 0;
    }
    for (uint8_t& c : h.c) c = Reduce(c);
  }
  for (int gap = kEntries / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < kEntries; ++i) {
      for (int j = i; j >= gap && t.entry[j].count > t.entry[j - gap].count; j -= gap) {
        const ColorEntry swap = t.entry[j];
        t.entry[j] = t.entry[j - gap];
        t.entry[j - gap] = swap;
      }
    }
  }
  for (int32_t& b : t.bucket) b = -1;
  int32_t used = 0;
  for (int i = 0; i < kEntries && t.entry[i].count > 0; ++i) {
    ColorEntry& e = t.entry[i];
    e.next = -1;
    t.bucket[Key(e.c[0], e.c[1], e.c[2])] = i;
    ++used;
  }
  for (int i = used; i < kEntries; ++i) t.entry[i].next = -1;
  t.used = t.distinct = used;
  t.folded = 1;
}

void CountFolded(ColorRect& t, int r, int g, int b) {
  r = Reduce(r);
  g = Reduce(g);
  b = Reduce(b);
  const int k = Key(r, g, b);
  if (t.bucket[k] >= 0)
    ++t.entry[t.bucket[k]].count;
  else
    t.bucket[k] = NewEntry(t, r, g, b);
}

void MakeBox(ColorRect& t, ColorBox& box, int32_t first, int32_t last) {
  box.first = first;
  box.last = last;
  box.count = 0;
  for (int a = 0; a < 3; ++a) {
    box.min[a] = 255;
    box.max[a] = 0;
  }
  for (int32_t i = first; i <= last; ++i) {
    const ColorEntry& e = t.entry[i];
    box.count += e.count;
    for (int a = 0; a < 3; ++a) {
      if (e.c[a] < box.min[a]) box.min[a] = e.c[a];
      if (e.c[a] > box.max[a]) box.max[a] = e.c[a];
    }
  }
  const int rr = box.max[0] - box.min[0];
  const int gr = box.max[1] - box.min[1];
  const int br = box.max[2] - box.min[2];
  if (rr >= gr && rr > br)
    box.axis = 0;
  else if (gr > rr && gr > br)
    box.axis = 1;
  else
    box.axis = 2;
}

bool SplitBox(ColorRect& t, int i) {
  ColorBox& box = t.box[i];
  if (box.first == box.last) return false;
  const int axis = box.axis;
  ColorEntry* e = t.entry + box.first;
  const int n = box.last - box.first + 1;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int a = gap; a < n; ++a) {
      for (int j = a; j >= gap && e[j].c[axis] < e[j - gap].c[axis]; j -= gap) {
        const ColorEntry swap = e[j];
        e[j] = e[j - gap];
        e[j - gap] = swap;
      }
    }
  }
  if (box.max[axis] == box.min[axis]) return false;
  const uint32_t half = box.count / 2;
  uint32_t sum = e[0].count;
  int upper = -1;
  for (int j = 1; j < n; ++j) {
    if (e[j].c[axis] != e[j - 1].c[axis]) upper = j;
    sum += e[j].count;
    if (sum >= half && upper >= 0) break;
  }
  const int32_t first = box.first, last = box.last;
  MakeBox(t, t.box[i], first, first + upper - 1);
  MakeBox(t, t.box[t.boxes], first + upper, last);
  return true;
}

void SortBoxes(ColorRect& t) {
  for (int gap = t.boxes / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < t.boxes; ++i) {
      for (int j = i; j >= gap && t.box[j].count > t.box[j - gap].count; j -= gap) {
        const ColorBox swap = t.box[j];
        t.box[j] = t.box[j - gap];
        t.box[j - gap] = swap;
      }
    }
  }
}

}  // namespace

extern "C" int CreateColorRect(void) {
  if (gRect) return 0;
  gRect = new (std::nothrow) ColorRect;
  if (!gRect) return 0;
  memset(gRect, 0, sizeof *gRect);
  for (int32_t& b : gRect->bucket) b = -1;
  return 1;
}

extern "C" void DeleteColorRect(void) {
  delete gRect;
  gRect = nullptr;
}

extern "C" void SetColorList(const unsigned char* bgr) {
  if (!gRect || !bgr) return;
  ColorRect& t = *gRect;
  const int r = bgr[2], g = bgr[1], b = bgr[0];
  if (t.folded) {
    CountFolded(t, r, g, b);
    return;
  }
  const int k = Key(r, g, b);
  for (int32_t e = t.bucket[k]; e >= 0; e = t.entry[e].next) {
    ColorEntry& x = t.entry[e];
    if (x.c[0] == r && x.c[1] == g && x.c[2] == b) {
      ++x.count;
      return;
    }
  }
  if (t.used == kEntries) {
    Fold(t);
    CountFolded(t, r, g, b);
    return;
  }
  const int32_t e = NewEntry(t, r, g, b);
  t.entry[e].next = t.bucket[k];
  t.bucket[k] = e;
}

extern "C" void BuildPalette(unsigned char* rgb, int n) {
  if (!gRect || !rgb || n < 1) return;
  if (n > kBoxes) n = kBoxes;
  ColorRect& t = *gRect;
  if (t.used == 0) return;
  t.boxes = 1;
  MakeBox(t, t.box[0], 0, t.used - 1);
  for (int i = 0; t.boxes < n && i < t.boxes;) {
    if (SplitBox(t, i)) {
      ++t.boxes;
      SortBoxes(t);
      i = 0;
    } else {
      ++i;
    }
  }
  memset(rgb, 0, (size_t)n * 3);
  for (int j = 0; j < t.boxes; ++j) {
    ColorBox& box = t.box[j];
    uint64_t sum[3] = {0, 0, 0};
    for (int32_t i = box.first; i <= box.last; ++i) {
      ColorEntry& e = t.entry[i];
      for (int a = 0; a < 3; ++a) sum[a] += (uint64_t)e.count * e.c[a];
      e.index = (uint8_t)j;
    }
    for (int a = 0; a < 3; ++a) {
      box.mean[a] = box.count ? (uint8_t)(sum[a] / box.count) : 0;
      rgb[j * 3 + a] = box.mean[a];
    }
  }
  for (int32_t& b : t.bucket) b = -1;
  for (int32_t i = 0; i < t.used; ++i) {
    ColorEntry& e = t.entry[i];
    const int k = Key(e.c[0], e.c[1], e.c[2]);
    e.next = t.folded ? -1 : t.bucket[k];
    t.bucket[k] = i;
  }
}

extern "C" int ColorToIndex(const unsigned char* bgr) {
  if (!gRect || !bgr) return 0;
  const ColorRect& t = *gRect;
  int r = bgr[2], g = bgr[1], b = bgr[0];
  if (t.folded) {
    const int32_t e = t.bucket[Key(Reduce(r), Reduce(g), Reduce(b))];
    return e >= 0 ? t.entry[e].index : 0;
  }
  for (int32_t e = t.bucket[Key(r, g, b)]; e >= 0; e = t.entry[e].next) {
    const ColorEntry& x = t.entry[e];
    if (x.c[0] == r && x.c[1] == g && x.c[2] == b) return x.index;
  }
  return 0;
}
