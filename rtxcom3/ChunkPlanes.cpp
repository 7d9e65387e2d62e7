// The planes of the chunked image file, streamed row by row through the buffered file and
// the LZW coder. Every reader and writer of the container (the library's own picture
// chunk, its parts libraries, the retouch program's layered file) stores its planes here.
#include <string.h>

#include "rtxcom3/ComInternal.h"

extern "C" long rlength(rFILE* file) {
  const int64_t n = RFileLength(file);
  return n < 0 || n > 0x7FFFFFFF ? -1 : (long)n;
}

extern "C" int rdiskfull(rFILE* file) { return (file->flags & kRfFull) ? 1 : 0; }

extern "C" uint64_t ChunkLzwMaxOutput(uint32_t stored) {
  // Codes are at least 9 bits, and the k-th code after a clear stands for at most k bytes.
  const uint64_t codes = (uint64_t)stored * 8 / 9;
  const uint64_t triangle = codes * (codes + 1) / 2;
  const uint64_t capped = codes * 4096;
  return triangle < capped ? triangle : capped;
}

extern "C" int ChunkReadPlane(rFILE* f, uint32_t compression, unsigned char* plane,
                              uint32_t storedRow, uint32_t stride, uint32_t height,
                              ChunkPlaneProgress progress, void* context) {
  if (compression == 0) {
    for (uint32_t y = 0; y < height; ++y) {
      if (storedRow && rread(plane + (size_t)y * stride, storedRow, 1, f) != 1) return 0;
      if (progress) progress(context, storedRow);
    }
    return 1;
  }
  if (compression != 1 || _lzinit(f) != 256) return 0;
  long counted = _lzcntc(f);
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = plane + (size_t)y * stride;
    for (uint32_t x = 0; x < storedRow; ++x) {
      const int c = _lzgetc(f);
      if (c < 0 || c > 255) return 0;
      row[x] = (unsigned char)c;
    }
    if (progress) {
      const long now = _lzcntc(f);
      progress(context, (uint32_t)(now - counted));
      counted = now;
    }
  }
  return _lzgetc(f) == 257 && _lzdone(f) == 0;
}

extern "C" int ChunkWritePlane(rFILE* f, const unsigned char* plane, uint32_t rowBytes,
                               uint32_t stride, uint32_t height, uint32_t* stored,
                               ChunkPlaneProgress progress, void* context) {
  if (_lzinit(f) == -1) return 0;
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = plane ? plane + (size_t)y * stride : nullptr;
    for (uint32_t x = 0; x < rowBytes; ++x)
      if (_lzputc(row ? row[x] : 0, f) == -1) return 0;
    if (progress) progress(context, rowBytes);
  }
  if (_lzdone(f) != 0) return 0;
  *stored = (uint32_t)_lzcntc(f);
  return 1;
}
