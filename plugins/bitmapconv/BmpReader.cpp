/*
 * Reads a BMP file into the host's picture record, or reports just its description or colour
 * flags. ReadBmp takes the steps in a fixed order: header, size checks, allocation by the sink,
 * colour table, then rows, either through RowReader or the run-length decoder. The BmpHeader
 * filled in the first step steers all later ones, and the checks come before the allocation
 * because the header's sizes are only claims. Failures return false with an error code.
 */
#include "BmpReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BmpFormat.h"
#include "BmpRle.h"

namespace bmp {
namespace {

using xtd::XtdError;
using xtd::XtdImage;

// Reading a file's rows: one padded file row at a time, converted into the record.
class RowReader {
 public:
  // Keeps references, so the file, header and image must outlive the object. The file must already
  // stand at the pixel data, since Run reads on from the current position.
  RowReader(xtd::FileReader& file, const BmpHeader& h, const XtdImage& image)
      : file_(file), h_(h), image_(image) {}

  bool Run(xtd::XtdProgress progress) {
    const size_t fileRow = xtd::PaddedRowBytes(h_.width, h_.bitCount);
    if (fileRow == 0) return false;
    std::vector<uint8_t> buffer(fileRow);
    for (int32_t i = 0; i < h_.height; ++i) {
      if (!file_.Read(buffer.data(), fileRow)) return false;
      // Rows are normally stored bottom first: with a height of 5, the first one read goes to row
      // 4.
      const int32_t y = h_.topDown ? i : h_.height - 1 - i;
      Convert(buffer.data(), image_.Row(y));
      // Row progress starts at 20, where ReadBmp left it, and stays below 80; the final 100 is
      // reported by ReadBmp.
      xtd::Report(progress, 20 + 60 * i / h_.height, 100);
    }
    return true;
  }

 private:
  void Convert(const uint8_t* __restrict src, uint8_t* __restrict dst) const {
    const int32_t w = h_.width;
    switch (h_.bitCount) {
      case 1:
        if (image_.colourType == xtd::kMono) {
          // A width of 13 takes 2 bytes. The mask below is then 0xFF << 3, which keeps five bits
          // of the last byte; without it, flipped padding would show up as set bits.
          const int32_t bytes = (w + 7) / 8;
          if (h_.inverted) {
            for (int32_t k = 0; k < bytes; ++k) dst[k] = (uint8_t)~src[k];
          } else {
            std::memcpy(dst, src, (size_t)bytes);
          }
          // Bits past the width stay 0.
          if (w & 7) dst[bytes - 1] &= (uint8_t)(0xFF << (8 - (w & 7)));
        } else {
          // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 5.
          for (int32_t x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        }
        break;
      case 4:
        // Even pixels are in the high nibble, odd ones in the low nibble.
        for (int32_t x = 0; x < w; ++x) dst[x] = (x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4);
        break;
      case 8:
        std::memcpy(dst, src, (size_t)w);
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x, src += 2, dst += 3) {
          // Little-endian, five bits per channel with blue lowest. Multiplying by 8 makes the
          // brightest value 31 * 8 = 248, not 255.
          const uint32_t v = (uint32_t)(src[0] | (src[1] << 8));
          dst[0] = (uint8_t)((v & 31) * 8);
          dst[1] = (uint8_t)(((v >> 5) & 31) * 8);
          dst[2] = (uint8_t)(((v >> 10) & 31) * 8);
        }
        break;
      case 24:
        std::memcpy(dst, src, (size_t)w * 3);
        break;
    }
  }

  xtd::FileReader& file_;
  const BmpHeader& h_;
  const XtdImage& image_;
};

// Whether the rows can be read at all, and whether the file can hold them: checked before
// the host allocates anything, so that a damaged header cannot ask for a huge picture.
bool RowsReadable(const BmpHeader& h, const XtdImage& image, uint64_t fileSize) {
  // Counts the memory the picture will take, not its size in the file: a 4-bit file is widened to
  // one byte per pixel. The 64-bit product cannot wrap.
  const uint64_t plane = (uint64_t)xtd::PaddedRowBytes(h.width, image.bits) * (uint64_t)h.height;
  if (plane == 0 || plane > xtd::kMaxPlaneBytes) return false;
  // Must come before the subtraction, which would wrap for an offset past the end.
  if (h.pixelOffset >= fileSize) return false;
  const uint64_t data = fileSize - h.pixelOffset;
  switch (h.bitCount) {
    case 1: case 8: case 24:
      if (h.compression != kRgb && !(h.bitCount == 8 && h.compression == kRle8)) return false;
      break;
    case 4:
      if (h.compression != kRgb && h.compression != kRle4) return false;
      break;
    case 16:
      if (h.compression != kRgb) return false;
      break;
    default:
      return false;
  }
  if (h.compression == kRgb) {
    return (uint64_t)xtd::PaddedRowBytes(h.width, h.bitCount) * (uint64_t)h.height <= data;
  }
  // Run-length data: top-down files cannot be compressed; a run of two bytes makes at
  // most 255 pixels, and whole blank rows are cheap, so allow a generous ratio only.
  if (h.topDown) return false;
  // 30000 by 30000 is 900,000,000 pixels. With 64 bytes of data the limit is the fixed 16,777,216,
  // so such a file is refused.
  const uint64_t pixels = (uint64_t)h.width * (uint64_t)h.height;
  return data >= 2 && pixels <= std::max<uint64_t>(1u << 24, data * 1024);
}

bool ReadTable(xtd::FileReader& file, const BmpHeader& h, XtdImage& image) {
  if (!image.palette) return true;
  std::memset(image.palette, 0, image.colourType == xtd::kMono ? 8 : 1024);
  // The core header has no colour count, so its table is full size; in the other headers a count
  // of 0 means the same.
  uint32_t count = h.os2 ? (1u << h.bitCount) : (h.coloursUsed ? h.coloursUsed : (1u << h.bitCount));
  // A count read from the file is bounded by the 256 entries there is room for and by
  // the entries the file really holds before its pixels.
  const uint32_t entry = h.EntryBytes();
  // The table ends where the pixels start, or at the end of the file if the pixel offset is not
  // behind the table's start.
  uint64_t end = h.pixelOffset > h.TableOffset() ? h.pixelOffset : file.Size();
  if (end > file.Size()) end = file.Size();
  const uint64_t available = end > h.TableOffset() ? (end - h.TableOffset()) / entry : 0;
  if (count > 256) count = 256;
  if (count > available) count = (uint32_t)available;
  // A one-bit picture has just two entries, and only those 8 bytes were cleared above.
  if (image.colourType == xtd::kMono && count > 2) count = 2;
  uint8_t raw[256 * 4];
  if (!file.Seek(h.TableOffset()) || !file.Read(raw, (size_t)count * entry)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = raw + i * entry;
    image.palette[i * 4 + 0] = e[2];
    image.palette[i * 4 + 1] = e[1];
    image.palette[i * 4 + 2] = e[0];
  }
  if (h.inverted) {
    // Convert flips the bits of such a file, so the palette has to be swapped with them or the
    // picture would come out negative.
    static const uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(image.palette, kBlackWhite, 8);
  }
  return true;
}

// An 8-bit run-length file gives 2 | (2 << 4) = 0x22. A 16-bit file matches no case, so its depth
// nibble stays 0 and the word is 0x10.
uint32_t OptionsOf(const BmpHeader& h) {
  uint32_t depth = 0;
  switch (h.bitCount) {
    case 1: depth = kDepthMono; break;
    case 4: depth = kDepth16; break;
    case 8: depth = kDepth256; break;
    case 24: depth = kDepthFull; break;
  }
  return depth | ((h.compression != 0 ? 2u : 1u) << 4);
}

}  // namespace

bool ReadBmpInfo(const char* path, XtdImage& info, XtdError& error) {
  xtd::FileReader file;
  if (!file.Open(path)) {
    error = xtd::kErrRead;
    return false;
  }
  BmpHeader h;
  return ReadBmpHeader(file, false, h, info, error);
}

bool BmpFileTypeFlags(const char* path, uint32_t& flags, XtdError& error) {
  XtdImage info;
  if (!ReadBmpInfo(path, info, error)) return false;
  // Stays for depths other than 1, 4 and 8. The test uses the described depth, so a one-bit file
  // with two other colours counts as 8 bits.
  uint32_t colour = 0x10;
  if (info.bits == 1) colour = 0x01;
  else if (info.bits == 4) colour = 0x02;
  else if (info.bits == 8) colour = 0x04;
  flags = 0x1000000 | colour;
  return true;
}

bool ReadBmp(const char* path, XtdImage& image, xtd::XtdImageSink& sink, uint32_t* options,
             xtd::XtdProgress progress, XtdError& error) {
  xtd::Report(progress, 0, 100);
  xtd::FileReader file;
  if (!file.Open(path)) {
    error = xtd::kErrRead;
    return false;
  }
  BmpHeader h;
  if (!ReadBmpHeader(file, true, h, image, error)) return false;
  error = xtd::kErrRead;
  if (!RowsReadable(h, image, file.Size())) return false;
  // The row readers write straight into the planes, so these must exist before any pixel is read.
  if (!sink.Allocate(image)) {
    error = xtd::kErrMemory;
    return false;
  }
  xtd::Report(progress, 10, 100);
  if (h.bitCount <= 8 && !ReadTable(file, h, image)) return false;
  xtd::Report(progress, 20, 100);
  // Reading the table has moved the file position, and the pixels need not follow the table
  // directly.
  if (!file.Seek(h.pixelOffset)) return false;
  const bool ok = h.compression == kRgb ? RowReader(file, h, image).Run(progress)
                                        : DecodeRle(file, h.compression == kRle4, image, progress);
  if (!ok) return false;
  // Set only after the rows were read, so a failed read leaves the caller's word alone.
  if (options) *options = OptionsOf(h);
  xtd::Report(progress, 100, 100);
  return true;
}

}  // namespace bmp
