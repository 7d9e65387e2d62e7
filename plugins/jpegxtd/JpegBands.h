// A full-size picture decoded on several threads: each band of output rows below the first
// by its own decompress object over the photo's bytes in memory, on a helper thread of its
// own, the band's first row reached by skipping (the library entropy-decodes the rows it
// skips, without their inverse transforms), the rows written straight into the picture.
// The calling thread decodes the first band with the decode it has already started.
//
// Only for large sequential pictures, and only while no other decode of the plug-in runs
// in the process: a folder's photos read on several threads keep every core busy already,
// and would pay for the skipped rows again and again.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// libjpeg's headers need FILE and size_t first.
#include <jpeglib.h>

// Held by every command that decodes a picture, for as long as it does.
class DecodeInFlight {
 public:
  DecodeInFlight();
  ~DecodeInFlight();
  DecodeInFlight(const DecodeInFlight&) = delete;
  DecodeInFlight& operator=(const DecodeInFlight&) = delete;
};

// Tells how many threads the last full-size decode of the process used; the exported
// JpegDecodeThreads (for benchmarks and tests) answers it, 0 before any. The exported
// JpegSetDecodeThreads(most) bounds the threads of the decodes after it (0: no bound of
// its own; 1: one thread, as tests compare).
void SetLastDecodeThreads(int32_t threads);

class JpegBands {
 public:
  static constexpr int kMostThreads = 3;

  JpegBands() = default;
  ~JpegBands();
  JpegBands(const JpegBands&) = delete;
  JpegBands& operator=(const JpegBands&) = delete;

  // Starts helpers for the bands below the first when the picture `cinfo` has started
  // (scale 1, a single scan, its whole file `data` in memory) is worth it; returns the
  // rows the calling thread decodes itself: all of them when no helper was started.
  JDIMENSION Start(const jpeg_decompress_struct& cinfo, const JOCTET* data, size_t size,
                   uint8_t* pixels, size_t rowBytes);
  // Waits for the helpers; true when every helper's band came out without any warning or
  // failure (the rows are then exactly those one decode gives).
  bool Wait();
  int Threads() const { return helpers_ + 1; }

 private:
  struct Band {
    JpegBands* owner;
    JDIMENSION first, end;  // output rows [first, end)
    bool last;              // reads on to the end of the data
    volatile bool sound;
  };
  static DWORD WINAPI Main(void* band);
  bool DecodeBand(Band& band);

  const JOCTET* data_ = nullptr;
  size_t size_ = 0;
  J_COLOR_SPACE colours_ = JCS_UNKNOWN;
  JDIMENSION width_ = 0, height_ = 0;
  int components_ = 0;
  uint8_t* pixels_ = nullptr;
  size_t rowBytes_ = 0;
  int helpers_ = 0;
  Band bands_[kMostThreads - 1] = {};
  HANDLE threads_[kMostThreads - 1] = {};
};
