// Pictures at an eighth of their size straight from a baseline JPEG's coded data, for the
// previews that thumbnails are made from. At that size every block gives a pixel from its
// first coefficient alone, so the other coefficients need only be stepped over, not
// decoded; a colour component of half the resolution gives two by two pixels from its
// lowest frequencies. The pixels are those libjpeg makes of the same data at scale 1/8,
// byte for byte, its vector routines' rounding included.
//
// The decoder takes only plainly whole data: anything irregular (a code no table holds,
// a run past the end of a block, restart markers out of turn, data that end before the
// picture does, a marker other than the end after the data) makes Decode give false, and
// the caller decodes the same bytes with the library, which decides what such data give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct jpeg_decompress_struct;

struct EighthHuffman {
  uint8_t counts[17];    // counts[n]: codes of n bits (1..16); counts[0] unused
  uint8_t symbols[256];  // in code order
};

struct EighthComponent {
  int h = 1, v = 1;       // sampling factors
  uint16_t quant[64] = {};  // quantisation steps in natural order
  const EighthHuffman* dc = nullptr;
  const EighthHuffman* ac = nullptr;
};

struct EighthFrame {
  uint32_t width = 0, height = 0;
  int components = 0;  // 1 (grey) or 3 (YCbCr)
  EighthComponent component[3];
  // The components in the order of the scan (indexes into component), all in one scan.
  int scanOrder[3] = {0, 1, 2};
  uint32_t restartInterval = 0;  // MCUs between restart markers, 0 none
};

// The zero bytes the decoder reads after the coded data, for data that end too early.
constexpr size_t kEighthPadding = 8192;

class EighthPicture {
 public:
  // Decodes the coded data that follow the scan header: `data` holds `size` bytes as they
  // stand in the file (stuffed bytes, restart markers and the end marker included); they
  // are only read. False when the frame or the data are not taken.
  bool Decode(const EighthFrame& frame, const uint8_t* data, size_t size);
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  int Components() const { return components_; }
  // Row y as blue-green-red (three components) or grey bytes (one).
  void Row(uint32_t y, uint8_t* out) const;

 private:
  struct Plane {
    std::vector<uint8_t> samples;
    uint32_t stride = 0;
    int shiftX = 0, shiftY = 0;  // a pixel's sample is at (x >> shiftX, y >> shiftY)
  };
  uint32_t width_ = 0, height_ = 0;
  int components_ = 0;
  Plane planes_[3];
};

// The frame of a picture whose header libjpeg has read, when the decoder takes it:
// baseline, eight bits, grey or YCbCr, all its components in its one scan, every table
// there (copied into `huffman`, which the frame points into).
bool EighthFrameOf(const jpeg_decompress_struct& cinfo, EighthFrame& frame, EighthHuffman (&huffman)[6]);
