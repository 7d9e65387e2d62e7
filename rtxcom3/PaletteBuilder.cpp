// The palette builder: colour counting with folding, median cut and lookup.
#include "rtxcom3/PaletteBuilder.h"

#include <cstring>

namespace {

// Joins the top four bits of each component, so components of 0 to 255 give a bucket from 0 to
// 4095: (255, 128, 0) gives 3968.
inline int Key(int r, int g, int b) { return (r / 16) * 256 + (g / 16) * 16 + b / 16; }
// Maps 0 to 255 onto sixteen evenly spaced values, for example 200 to 204. The top four bits do
// not change, so a reduced colour keeps its key.
inline uint8_t Reduce(int c) { return uint8_t((c / 16) * 17); }

}  // namespace

void PaletteBuilder::Init() {
  std::memset(buckets_, 0, sizeof buckets_);
  std::memset(entries_, 0, sizeof entries_);
  std::memset(boxes_, 0, sizeof boxes_);
  used_ = distinct_ = folded_ = boxCount_ = 0;
}

void PaletteBuilder::AddColor(int red, int green, int blue) {
  if (folded_) {
    const uint8_t r = Reduce(red), g = Reduce(green), b = Reduce(blue);
    Entry*& bucket = buckets_[Key(r, g, b)];
    if (bucket) {
      ++bucket->count;
      return;
    }
    // A folded table has one entry for each key, so an empty bucket means that fewer than 4096
    // entries are used and this slot exists.
    Entry& e = entries_[used_++];
    e = Entry{r, g, b, 0, 1, nullptr};
    bucket = &e;
    distinct_ = used_;
    return;
  }
  Entry*& bucket = buckets_[Key(red, green, blue)];
  for (Entry* e = bucket; e; e = e->next)
    if (e->red == red && e->green == green && e->blue == blue) {
      ++e->count;
      return;
    }
  if (used_ == kEntries) {
    Fold();
    AddColor(red, green, blue);
    return;
  }
  Entry& e = entries_[used_++];
  e = Entry{uint8_t(red), uint8_t(green), uint8_t(blue), 0, 1, bucket};
  bucket = &e;
  distinct_ = used_;
}

void PaletteBuilder::Fold() {
  for (Entry* head : buckets_) {
    if (!head) continue;
    for (Entry* e = head->next; e; e = e->next) {
      head->count += e->count;
      e->count = 0;
    }
    head->red = Reduce(head->red);
    head->green = Reduce(head->green);
    head->blue = Reduce(head->blue);
  }
  // Sorting by falling count moves the merged entries, now at zero, behind the live ones, so that
  // used_ is again the first free slot. The moves make the old pointers useless, hence the new
  // buckets below.
  for (int gap = kEntries / 2; gap >= 1; gap /= 2)
    for (int i = gap; i < kEntries; ++i) {
      const Entry moving = entries_[i];
      int j = i;
      for (; j >= gap && moving.count > entries_[j - gap].count; j -= gap)
        entries_[j] = entries_[j - gap];
      entries_[j] = moving;
    }
  std::memset(buckets_, 0, sizeof buckets_);
  used_ = 0;
  for (Entry& e : entries_) {
    e.next = nullptr;
    if (e.count == 0) continue;
    buckets_[Key(e.red, e.green, e.blue)] = &e;
    ++used_;
  }
  distinct_ = used_;
  folded_ = 1;
}

void PaletteBuilder::MakeBox(Box& box, uint32_t first, uint32_t last) const {
  box.first = first;
  box.last = last;
  box.count = 0;
  for (int c = 0; c < 3; ++c) {
    box.min[c] = 255;
    box.max[c] = 0;
  }
  for (uint32_t i = first; i <= last; ++i) {
    const Entry& e = entries_[i];
    box.count += e.count;
    const uint8_t v[3] = {e.red, e.green, e.blue};
    for (int c = 0; c < 3; ++c) {
      if (v[c] < box.min[c]) box.min[c] = v[c];
      if (v[c] > box.max[c]) box.max[c] = v[c];
    }
  }
  const int r = box.max[0] - box.min[0], g = box.max[1] - box.min[1], b = box.max[2] - box.min[2];
  // The widest component wins; red wins a tie with green, blue any tie it shares for the widest.
  box.axis = (r >= g && r > b) ? 0 : (g > r && g > b) ? 1 : 2;
}

bool PaletteBuilder::SplitBox(int i) {
  Box& box = boxes_[i];
  if (box.first == box.last) return false;
  const int axis = box.axis;
  auto component = [axis](const Entry& e) { return axis == 0 ? e.red : axis == 1 ? e.green : e.blue; };
  const int n = int(box.last - box.first + 1);
  Entry* const base = entries_ + box.first;
  // Only the box's own range of entries_ is reordered, so the other boxes stay valid. The bucket
  // pointers do not, and MakePalette rebuilds them at the end.
  for (int gap = n / 2; gap >= 1; gap /= 2)
    for (int k = gap; k < n; ++k) {
      const Entry moving = base[k];
      int j = k;
      for (; j >= gap && component(moving) < component(base[j - gap]); j -= gap) base[j] = base[j - gap];
      base[j] = moving;
    }
  if (box.max[axis] == box.min[axis]) return false;
  const uint32_t half = box.count / 2;
  uint32_t sum = base[0].count;
  uint32_t upper = 0;
  // The cut falls at the last change of the component up to the entry where the sum reaches half,
  // or else at the first change after it. Counts 6, 1, 1 with components 10, 10, 20 pass the half
  // of 4 at once, yet the cut waits for index 2, so equal components stay together.
  for (uint32_t k = box.first + 1; k <= box.last; ++k) {
    if (component(entries_[k]) != component(entries_[k - 1])) upper = k;
    sum += entries_[k].count;
    if (sum >= half && upper) break;
  }
  // box refers to boxes_[i], which the next call overwrites. The upper part goes to
  // boxes_[boxCount_], so the caller must have a box free and count it afterwards.
  const uint32_t first = box.first, last = box.last;
  MakeBox(boxes_[i], first, upper - 1);
  MakeBox(boxes_[boxCount_], upper, last);
  return true;
}

int PaletteBuilder::MakePalette(uint8_t* out, int n) {
  if (used_ == 0 || n < 1) return 0;
  if (n > 256) n = 256;
  MakeBox(boxes_[0], 0, used_ - 1);
  boxCount_ = 1;
  // Boxes stay sorted by falling count, and each split restarts the search, so the fullest box
  // that can be split goes next. When none can be, the loop ends early and the rest of the palette
  // stays zero.
  for (uint32_t i = 0; boxCount_ < uint32_t(n) && i < boxCount_;) {
    if (!SplitBox(int(i))) {
      ++i;
      continue;
    }
    ++boxCount_;
    for (int gap = int(boxCount_ / 2); gap >= 1; gap /= 2)
      for (int k = gap; k < int(boxCount_); ++k) {
        const Box moving = boxes_[k];
        int j = k;
        for (; j >= gap && moving.count > boxes_[j - gap].count; j -= gap) boxes_[j] = boxes_[j - gap];
        boxes_[j] = moving;
      }
    i = 0;
  }
  std::memset(out, 0, size_t(n) * 3);
  for (uint32_t j = 0; j < boxCount_; ++j) {
    Box& box = boxes_[j];
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t k = box.first; k <= box.last; ++k) {
      Entry& e = entries_[k];
      sum[0] += uint64_t(e.count) * e.red;
      sum[1] += uint64_t(e.count) * e.green;
      sum[2] += uint64_t(e.count) * e.blue;
      e.index = uint8_t(j);
    }
    for (int c = 0; c < 3; ++c) {
      box.mean[c] = uint8_t(box.count ? sum[c] / box.count : 0);
      out[j * 3 + c] = box.mean[c];
    }
  }
  RebuildBuckets();
  return int(boxCount_);
}

void PaletteBuilder::RebuildBuckets() {
  std::memset(buckets_, 0, sizeof buckets_);
  for (uint32_t i = 0; i < used_; ++i) {
    Entry& e = entries_[i];
    Entry*& bucket = buckets_[Key(e.red, e.green, e.blue)];
    e.next = folded_ ? nullptr : bucket;
    bucket = &e;
  }
}

int PaletteBuilder::Lookup(int red, int green, int blue) const {
  if (folded_) {
    // After folding, a colour gets the index of its whole cell: red 207 finds the entry counted
    // for red 200.
    const Entry* e = buckets_[Key(Reduce(red), Reduce(green), Reduce(blue))];
    return e ? e->index : 0;
  }
  for (const Entry* e = buckets_[Key(red, green, blue)]; e; e = e->next)
    if (e->red == red && e->green == green && e->blue == blue) return e->index;
  return 0;
}
