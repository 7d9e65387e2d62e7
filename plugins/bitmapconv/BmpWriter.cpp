#include "BmpWriter.h"

#include <cstring>
#include <vector>

#include "BmpFormat.h"
#include "BmpRle.h"
#include "common/ColorRect.h"
#include "common/Dither.h"
#include "common/XtdFile.h"

namespace bmp {
namespace {

using xtd::XtdError;
using xtd::XtdImage;

// How each written row is made from the picture's row.
enum class RowKind {
  kCopy,         // the source row as it is (same depth)
  kIndexTo24,    // palette colour of each index
  kBitsTo8,      // one byte 0 or 1 per bit
  kBitsTo4,      // one nibble 0 or 1 per bit
  kNibblesTo8,   // one byte per nibble
  kLowNibble4,   // an 8-bit index's low nibble
  kDither16,     // ordered dither to the fixed palette
  kDitherMono,   // ordered dither to black and white
  kMedianCut,    // palette builder's index
};

struct Plan {
  int outBits = 24;
  RowKind kind = RowKind::kCopy;
  int tableEntries = 0;
  uint8_t table[256][4] = {};  // {blue, green, red, 0} as written
  bool shortWriteIsDiskFull = false;
};

void SetEntry(Plan& p, int i, uint8_t red, uint8_t green, uint8_t blue) {
  p.table[i][0] = blue;
  p.table[i][1] = green;
  p.table[i][2] = red;
  p.table[i][3] = 0;
}

void TableFromPalette(Plan& p, const XtdImage& pic, int entries, int copied) {
  p.tableEntries = entries;
  for (int i = 0; i < copied; ++i) {
    const uint8_t* e = pic.palette + i * 4;
    SetEntry(p, i, e[0], e[1], e[2]);
  }
}

void Fixed16(Plan& p) {
  p.outBits = 4;
  p.kind = RowKind::kDither16;
  p.tableEntries = 16;
  for (int i = 0; i < 16; ++i) SetEntry(p, i, xtd::kFixed16[i][0], xtd::kFixed16[i][1], xtd::kFixed16[i][2]);
}

void Mono(Plan& p) {
  p.outBits = 1;
  p.kind = RowKind::kDitherMono;
  p.tableEntries = 2;
  SetEntry(p, 0, 0, 0, 0);
  SetEntry(p, 1, 255, 255, 255);
}

int ColourCount(const XtdImage& pic) {
  return (pic.colours <= 0 && pic.bits == 8) ? 256 : pic.colours;
}

bool MakePlan(const XtdImage& pic, const BmpWriteChoice& c, Plan& p) {
  const int colours = ColourCount(pic);
  const uint32_t d = c.depth;
  switch (pic.bits) {
    case 1:
      p.shortWriteIsDiskFull = d != kDepthMono;
      if (d == kDepthFull) {
        p.outBits = 24;
        p.kind = RowKind::kIndexTo24;
      } else if (d == kDepth256) {
        p.outBits = 8;
        p.kind = RowKind::kBitsTo8;
        TableFromPalette(p, pic, 256, 2);
      } else if (d == kDepth16) {
        p.outBits = 4;
        p.kind = RowKind::kBitsTo4;
        TableFromPalette(p, pic, 16, 2);
      } else {
        p.outBits = 1;
        p.kind = RowKind::kCopy;
        TableFromPalette(p, pic, 2, 2);
        SetEntry(p, 0, 0, 0, 0);  // the first entry is black whatever the picture says
      }
      return true;
    case 4:
      if (d == kDepthMono) {
        Mono(p);
      } else if ((d == kDepth256 && (c.chosen || colours > 16)) ||
                 (d == kDepthFull && !c.chosen && colours > 16 && colours <= 256)) {
        p.outBits = 8;
        p.kind = RowKind::kNibblesTo8;
        TableFromPalette(p, pic, 256, 16);
      } else if (d == kDepthFull && (c.chosen || colours > 256)) {
        p.outBits = 24;
        p.kind = RowKind::kIndexTo24;
      } else {
        p.outBits = 4;
        p.kind = RowKind::kCopy;
        TableFromPalette(p, pic, 16, 16);
      }
      return true;
    case 8:
      if (d == kDepthMono) {
        Mono(p);
      } else if (d == kDepthFull && (c.chosen || colours > 256)) {
        p.outBits = 24;
        p.kind = RowKind::kIndexTo24;
      } else if ((d == kDepthFull || d == kDepth256) && (colours > 16 || (d == kDepth256 && c.chosen))) {
        p.outBits = 8;
        p.kind = RowKind::kCopy;
        TableFromPalette(p, pic, 256, 256);
      } else if (d == kDepth16 && colours <= 16) {
        p.outBits = 4;
        p.kind = RowKind::kLowNibble4;
        TableFromPalette(p, pic, 16, 16);
      } else {
        Fixed16(p);
      }
      return true;
    case 24:
      if (d == kDepthFull) {
        p.outBits = 24;
        p.kind = RowKind::kCopy;
      } else if (d == kDepth256) {
        p.outBits = 8;
        p.kind = RowKind::kMedianCut;
        p.tableEntries = 256;
        p.shortWriteIsDiskFull = true;
      } else if (d == kDepth16) {
        Fixed16(p);
      } else {
        Mono(p);
      }
      return true;
  }
  return false;
}

// The source index of pixel x of a 1-, 4- or 8-bit row.
inline uint8_t IndexAt(const uint8_t* row, int bits, int32_t x) {
  if (bits == 8) return row[x];
  if (bits == 4) return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// The row's colours as blue, green, red: the row itself for 24 bits, else its palette
// colours expanded into `scratch`.
const uint8_t* BgrRow(const XtdImage& pic, const uint8_t* row, std::vector<uint8_t>& scratch) {
  if (pic.bits == 24) return row;
  uint8_t* __restrict out = scratch.data();
  for (int32_t x = 0; x < pic.width; ++x, out += 3) {
    const uint8_t* e = pic.palette + 4 * IndexAt(row, pic.bits, x);
    out[0] = e[2];
    out[1] = e[1];
    out[2] = e[0];
  }
  return scratch.data();
}

// Makes written row k (k = 0 is the bottom row) into `out` (zeroed, padded length).
void MakeRow(const XtdImage& pic, const Plan& p, int32_t k, std::vector<uint8_t>& scratch, uint8_t* __restrict out) {
  const int32_t w = pic.width;
  const uint8_t* __restrict src = pic.Row(pic.height - 1 - k);
  switch (p.kind) {
    case RowKind::kCopy:
      std::memcpy(out, src, ((size_t)w * (size_t)p.outBits + 7) / 8);
      break;
    case RowKind::kIndexTo24:
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* e = pic.palette + 4 * IndexAt(src, pic.bits, x);
        out[3 * x] = e[2];
        out[3 * x + 1] = e[1];
        out[3 * x + 2] = e[0];
      }
      break;
    case RowKind::kBitsTo8:
      for (int32_t x = 0; x < w; ++x) out[x] = IndexAt(src, 1, x);
      break;
    case RowKind::kBitsTo4:
      for (int32_t x = 0; x < w; ++x) out[x >> 1] |= (uint8_t)(IndexAt(src, 1, x) << ((x & 1) ? 0 : 4));
      break;
    case RowKind::kNibblesTo8:
      for (int32_t x = 0; x < w; ++x) out[x] = IndexAt(src, 4, x);
      break;
    case RowKind::kLowNibble4:
      for (int32_t x = 0; x < w; ++x) out[x >> 1] |= (uint8_t)((src[x] & 15) << ((x & 1) ? 0 : 4));
      break;
    case RowKind::kDither16: {
      const uint8_t* t = xtd::kBayer4 + (k % 4) * 4;
      const uint8_t* __restrict bgr = BgrRow(pic, src, scratch);
      for (int32_t x = 0; x < w; ++x, bgr += 3)
        out[x >> 1] |= (uint8_t)(xtd::Dither8(bgr[2], bgr[1], bgr[0], t[x & 3]) << ((x & 1) ? 0 : 4));
      break;
    }
    case RowKind::kDitherMono: {
      const uint8_t* t = xtd::kBayer8 + ((pic.height - k) % 8) * 8;
      const uint8_t* __restrict bgr = BgrRow(pic, src, scratch);
      for (int32_t x = 0; x < w; ++x, bgr += 3)
        if (xtd::MonoLevel(bgr[2], bgr[1], bgr[0]) >= t[x & 7]) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      break;
    }
    case RowKind::kMedianCut:
      for (int32_t x = 0; x < w; ++x) out[x] = xtd::ColorToIndex(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
      break;
  }
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Deletes the palette builder however the write ends.
struct ColorRectScope {
  bool made = false;
  ~ColorRectScope() {
    if (made) xtd::DeleteColorRect();
  }
};

}  // namespace

uint32_t DepthForPicture(const XtdImage& picture) {
  switch (picture.bits) {
    case 1: return kDepthMono;
    case 4: return kDepth16;
    case 8: return ColourCount(picture) <= 16 ? kDepth16 : kDepth256;
    default: return kDepthFull;
  }
}

BmpWriteChoice ChooseForWrite(const XtdImage& picture, uint32_t word) {
  BmpWriteChoice c;
  c.compression = word ? ((word >> 4) & 15) : 1;
  c.depth = DepthForPicture(picture);
  c.chosen = false;
  return c;
}

BmpWriteChoice ChooseForWriteWithOptions(uint32_t word) {
  BmpWriteChoice c;
  c.compression = word ? ((word >> 4) & 15) : 1;
  c.depth = word & 15;
  if (c.depth < kDepthFull || c.depth > kDepthMono) c.depth = kDepthFull;
  c.chosen = true;
  return c;
}

bool WriteBmp(const char* path, const XtdImage& pic, const BmpWriteChoice& choice,
              xtd::XtdProgress progress, XtdError& error) {
  error = xtd::kErrWrite;
  Plan plan;
  if (!pic.pixels || pic.width <= 0 || pic.height <= 0 || (pic.bits != 24 && !pic.palette) ||
      (int64_t)pic.rowBytes < ((int64_t)pic.width * pic.bits + 7) / 8 || !MakePlan(pic, choice, plan)) {
    return false;
  }
  const bool rle = choice.compression > 1 && (plan.outBits == 8 || plan.outBits == 4);
  const int32_t w = pic.width, h = pic.height;
  const size_t padded = xtd::PaddedRowBytes(w, plan.outBits);
  if (padded == 0) return false;

  ColorRectScope builder;
  if (plan.kind == RowKind::kMedianCut) {
    if (!xtd::CreateColorRect()) {
      error = xtd::kErrMemory;
      return false;
    }
    builder.made = true;
    for (int32_t y = 0; y < h; ++y) xtd::SetColorRow(pic.Row(y), w);
    uint8_t rgb[256][3] = {};
    const int n = xtd::BuildPalette(rgb, 256);
    for (int i = 0; i < n; ++i) SetEntry(plan, i, rgb[i][0], rgb[i][1], rgb[i][2]);
  }

  xtd::SafeSave out;
  if (!out.Begin(path)) return false;
  auto failWrite = [&](bool dataWrite) {
    error = (dataWrite && plan.shortWriteIsDiskFull && out.DiskFull()) ? xtd::kErrDiskFull : xtd::kErrWrite;
    return false;
  };
  uint8_t zeros[54] = {};
  if (!out.Write(zeros, sizeof zeros)) return failWrite(false);
  const uint32_t tableBytes = plan.outBits == 24 ? 0 : (4u << plan.outBits);
  if (tableBytes && !out.Write(plan.table, tableBytes)) return failWrite(true);

  std::vector<uint8_t> row(padded), encoded, scratch((size_t)w * 3);
  encoded.reserve(padded * 2 + 4);
  const bool fromOneBit = pic.bits == 1 && plan.outBits != 1;
  if (pic.bits == 1 && plan.outBits == 1) xtd::Report(progress, 10, 100);
  for (int32_t k = 0; k < h; ++k) {
    std::memset(row.data(), 0, padded);
    MakeRow(pic, plan, k, scratch, row.data());
    bool ok;
    if (rle) {
      encoded.clear();
      if (plan.outBits == 8) {
        EncodeRle8Row(row.data(), w, encoded);
      } else {
        EncodeRle4Row(row.data(), (w + 1) / 2, encoded);
      }
      ok = out.Write(encoded.data(), encoded.size());
    } else {
      ok = out.Write(row.data(), padded);
    }
    if (!ok) return failWrite(true);
    if (fromOneBit) {
      xtd::Report(progress, k + 1, h);
    } else if (!(pic.bits == 1 && plan.outBits == 1)) {
      xtd::Report(progress, 10 + 80 * k / h, 100);
    }
  }
  if (rle) {
    const uint8_t endOfPicture[2] = {0, 1};
    if (!out.Write(endOfPicture, 2)) return failWrite(true);
  }

  const uint32_t fileSize = (uint32_t)out.Position();
  const uint32_t pixelOffset = 54 + tableBytes;
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, fileSize);
  Put32(header + 10, pixelOffset);
  Put32(header + 14, 40);
  Put32(header + 18, (uint32_t)w);
  Put32(header + 22, (uint32_t)h);
  Put16(header + 26, 1);
  Put16(header + 28, (uint16_t)plan.outBits);
  Put32(header + 30, rle ? (plan.outBits == 8 ? kRle8 : kRle4) : kRgb);
  Put32(header + 34, fileSize - pixelOffset);
  Put32(header + 38, (uint32_t)PelsPerMetreFromDpi(pic.xDpi));
  Put32(header + 42, (uint32_t)PelsPerMetreFromDpi(pic.yDpi));
  if (!out.Seek(0) || !out.Write(header, sizeof header) || !out.Commit()) return failWrite(false);
  xtd::Report(progress, 100, 100);
  return true;
}

}  // namespace bmp
