// The picture as the BMP and GIF codecs see it, kept apart from the plug-in interface
// record so that the codecs can be tested and benchmarked without a host.
//
// Ownership: the codecs never allocate the planes themselves. A reader fills the header
// fields and calls XtdImageSink::Allocate, which must set `rowBytes` (and `maskRowBytes`)
// to the padded row lengths and point `pixels` (and `mask`) at buffers of rowBytes × height
// (maskRowBytes × height) bytes that the sink owns. `palette` always points to 256 entries
// of 4 bytes {red, green, blue, 0} supplied by the caller. A writer only reads the planes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xtd {

// Error codes left in the request block's error word.
enum XtdError : uint16_t {
  kErrCancelled = 0,
  kErrRead = 1,       // cannot open or read, damaged data
  kErrWrite = 2,      // cannot create or write
  kErrDiskFull = 3,   // a write stopped short
  kErrMemory = 4,     // no memory, or the host's allocation failed
  kErrVariant = 5,    // an unsupported variant of the format
  kErrNotFormat = 6,  // not a file of this format
  kErrNoFile = 7,     // the file does not exist
};

enum ColourType : int32_t { kMono = 0, kGrey = 1, kIndexed = 2, kFullColour = 3 };

constexpr uint32_t kNoKey = 0xFFFFFFFFu;

struct XtdImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xDpi = 0;
  int32_t yDpi = 0;
  int32_t colourType = kFullColour;
  int32_t bits = 24;
  int32_t colours = 0;
  int32_t rowBytes = 0;  // unpadded before allocation, padded after
  int32_t maskKind = 0;
  int32_t maskBits = 0;
  int32_t maskRowBytes = 0;
  uint8_t* pixels = nullptr;
  uint8_t* palette = nullptr;  // 256 × {red, green, blue, 0}
  uint8_t* mask = nullptr;
  uint32_t key = kNoKey;

  uint8_t* Row(int32_t y) const { return pixels + (size_t)y * (size_t)rowBytes; }
  uint8_t* MaskRow(int32_t y) const { return mask + (size_t)y * (size_t)maskRowBytes; }
};

// Where a reader gets its planes from (the host's allocation callback, or a test buffer).
class XtdImageSink {
 public:
  virtual ~XtdImageSink() = default;
  virtual bool Allocate(XtdImage& image) = 0;
  virtual void Release(XtdImage& image) = 0;
};

// (position, range) progress callback of the plug-in interface; may be null.
using XtdProgress = void (*)(int32_t position, int32_t range);

inline void Report(XtdProgress progress, int32_t position, int32_t range) {
  if (progress) progress(position, range);
}

// Bytes per row padded to 4, as the hosts allocate them; 0 when the row would not fit.
inline size_t PaddedRowBytes(int64_t width, int32_t bits) {
  int64_t bytes = ((width * bits + 31) / 32) * 4;
  return (width <= 0 || bytes > (int64_t)0x7FFFFFFF) ? 0 : (size_t)bytes;
}

// The largest picture either codec accepts: what a 32-bit host could ever hold.
constexpr uint64_t kMaxPlaneBytes = 1ull << 30;

}  // namespace xtd
