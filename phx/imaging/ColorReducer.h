// Colour reduction of 24-bit pictures: a palette builder that counts colours (folding to
// 4-bit buckets after 4096 distinct ones) and makes a median-cut palette, and an error
// diffusion onto a palette.
//
// One ColorReducer serves one reduction and belongs to its caller (it is large: allocate
// it, do not put it on a small stack). Use: Init; AddColor for every pixel; MakePalette;
// Lookup for every pixel, or DitherToPalette when the colours were folded or are too many.
//
// The builder is the common library's (CreateColorRect ... ColorToIndex) in instance form:
// the library's exports keep one global builder, the album needs one per reduction; a test
// holds the two to the same palettes and indices.
#pragma once

#include <cstdint>

#include "phx/imaging/ImageRecord.h"

class ColorReducer {
 public:
  void Init();
  void AddColor(int red, int green, int blue);
  // n (1..256) colours as red, green, blue triples into out (3 * n bytes); every counted
  // colour gets its palette index. Nothing happens when no colour was counted.
  void MakePalette(uint8_t* out, int n);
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

// Fills the 8-bit destination (allocated, with its palette and count) from the 24-bit
// source of the same size by error diffusion. Returns how many pixels needed a palette
// search (the others were answered by the colour cache). Throws ImagingError(12004) when
// the working rows cannot be had; the destination is then untouched.
uint32_t DitherToPalette(ImageRecord& destination, const ImageRecord& source);
