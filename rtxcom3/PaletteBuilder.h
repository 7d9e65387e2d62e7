// The median-cut palette builder of the suite: counts colours exactly in a table of 4096
// entries (the 4097th distinct colour folds the table to 4 bits a component, so pictures
// of any size are reduced in bounded memory), makes a median-cut palette and gives each
// counted colour its palette index.
//
// One builder serves one reduction and belongs to its caller; it is large (allocate it,
// do not put it on a small stack). Use: Init; AddColor for every pixel; MakePalette;
// Lookup for every pixel. The library's exports (CreateColorRect ... ColorToIndex) keep
// one builder for the whole process; the album program's reductions each take their own.
// The format plug-ins carry a build of this same source (they load no library of the
// suite), so that a picture saved through them gets the palette the album program makes.
#pragma once

#include <cstdint>

class PaletteBuilder {
 public:
  void Init();
  void AddColor(int red, int green, int blue);
  // n (1..256) colours as red, green, blue triples into out (3 * n bytes); every counted
  // colour gets its palette index. Returns the number of colours made; nothing happens
  // (and 0 is returned) when no colour was counted.
  int MakePalette(uint8_t* out, int n);
  // Palette index of a counted colour; 0 for a colour never counted.
  int Lookup(int red, int green, int blue) const;

  uint32_t DistinctColours() const { return distinct_; }
  bool Folded() const { return folded_ != 0; }

 private:
  struct Entry {
    uint8_t red, green, blue, index;
    uint32_t count;
    Entry* next;
  };
  struct Box {
    uint32_t first, last, count;
    uint8_t min[3], max[3];
    uint8_t axis;
    uint8_t mean[3];
  };
  static constexpr int kEntries = 4096;

  void Fold();
  void MakeBox(Box& box, uint32_t first, uint32_t last) const;
  bool SplitBox(int i);
  void RebuildBuckets();

  Entry* buckets_[kEntries];
  Entry entries_[kEntries];
  uint32_t used_;
  uint32_t distinct_;
  uint32_t folded_;
  Box boxes_[256];
  uint32_t boxCount_;
};
