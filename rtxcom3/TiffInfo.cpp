// Examining a TIFF file (revision 6.0): the first image directory must describe a picture
// the library supports; its size, resolution and colour kind are reported. No pixels are
// decoded.
//
// Everything comes from the file: values stored outside an entry are read only through
// their offset, and a value that lies beyond the file's end counts as a read failure.
#include <string.h>

#include "rtxcom3/ComInternal.h"

namespace {

// Result codes of the examination: a failed open, seek or read gives kTiffUnreadable, content
// outside the supported kinds gives kTiffUnsupported.
constexpr int kTiffOk = 0;
constexpr int kTiffUnreadable = 1;
constexpr int kTiffUnsupported = 6;

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// An open file with its byte order. Values are swapped only for big-endian files, which presumes a
// little-endian machine; there the bytes 00 08 load as 0x0800 and are swapped to 8.
struct TiffFile {
  rFILE* file = nullptr;
  bool bigEndian = false;

  uint16_t Swap16(uint16_t v) const { return bigEndian ? (uint16_t)(v >> 8 | v << 8) : v; }
  uint32_t Swap32(uint32_t v) const {
    return bigEndian ? (v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24) : v;
  }
  // Fails unless all n bytes are there, which is how an offset beyond the file's end becomes a
  // read failure.
  bool Read(uint32_t at, void* data, unsigned n) const {
    return rseek(file, (long)at, 0) == 0 && rread(data, n, 1, file) == 1;
  }
};

// Mirrors the 12 bytes of a directory entry, which Examine reads straight into it, so field order
// and sizes must stay as they are.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  unsigned char value[4];
};

// The initial values stand for tags the file leaves out. Width, height and strips start at 0, so
// Examine refuses a file that never sets them.
struct TiffPicture {
  uint32_t width = 0, height = 0;
  uint32_t samples = 1, bits = 1, bitsCount = 1;
  uint32_t planar = 1, compression = 1, predictor = 1, photometric = 0;
  uint32_t strips = 0;
  uint32_t resolutionUnit = 2;
  uint32_t xNum = 0, xDen = 0;
  uint32_t colorMapCount = 0, colorMapAt = 0;
};

// One short or long value of an entry (count 1).
bool OneNumber(const TiffFile& t, const TiffEntry& e, bool allowLong, uint32_t* out) {
  // A single short or long fits in the entry's own four bytes, so nothing is read from the file
  // here.
  if (e.count != 1) return false;
  if (e.type == kShort) {
    uint16_t v;
    memcpy(&v, e.value, 2);
    *out = t.Swap16(v);
    return true;
  }
  if (e.type == kLong && allowLong) {
    uint32_t v;
    memcpy(&v, e.value, 4);
    *out = t.Swap32(v);
    return true;
  }
  return false;
}

// The number is stored before its range is checked, so *out may hold a refused value; callers end
// the examination then.
bool OneShort(const TiffFile& t, const TiffEntry& e, uint32_t low, uint32_t high, uint32_t* out) {
  return OneNumber(t, e, false, out) && *out >= low && *out <= high;
}

uint32_t Offset(const TiffFile& t, const TiffEntry& e) {
  uint32_t v;
  memcpy(&v, e.value, 4);
  return t.Swap32(v);
}

// Takes one directory entry; kTiffOk, or the code that ends the examination.
int TakeEntry(const TiffFile& t, const TiffEntry& e, TiffPicture& p) {
  uint32_t v = 0;
  switch (e.tag) {
    case 254:
      // OneNumber would also take a short, so the type is checked again: this tag must be a long
      // of value 0.
      return OneNumber(t, e, true, &v) && e.type == kLong && v == 0 ? kTiffOk : kTiffUnsupported;
    case 255: return OneShort(t, e, 1, 3, &v) ? kTiffOk : kTiffUnsupported;
    case 256: return OneNumber(t, e, true, &p.width) ? kTiffOk : kTiffUnsupported;
    case 257: return OneNumber(t, e, true, &p.height) ? kTiffOk : kTiffUnsupported;
    case 258: {
      if (e.type != kShort) return kTiffUnsupported;
      // bitsCount is set back to 1 because an earlier entry with the same tag may have left 3 or
      // 4.
      if (e.count == 1) return OneNumber(t, e, false, &p.bits) ? (p.bitsCount = 1, kTiffOk) : kTiffUnsupported;
      if (e.count != 3 && e.count != 4) return kTiffUnsupported;
      uint16_t values[4];
      // Three or four shorts need 6 or 8 bytes, more than the value field holds, so the field is
      // an offset.
      if (!t.Read(Offset(t, e), values, 2 * e.count)) return kTiffUnreadable;
      // Comparing unswapped values is enough for equality, as all share one byte order; just the
      // first is swapped afterwards.
      for (uint32_t i = 1; i < e.count; ++i)
        if (values[i] != values[0]) return kTiffUnsupported;
      p.bits = t.Swap16(values[0]);
      p.bitsCount = e.count;
      return kTiffOk;
    }
    // Stored without judging: which compressions are allowed depends on other tags, so Classify
    // decides once all entries are in.
    case 259: return OneNumber(t, e, false, &p.compression) ? kTiffOk : kTiffUnsupported;
    case 262: return OneNumber(t, e, false, &p.photometric) ? kTiffOk : kTiffUnsupported;
    case 266: return OneShort(t, e, 1, 1, &v) ? kTiffOk : kTiffUnsupported;
    case 273:
      if (e.type != kShort && e.type != kLong) return kTiffUnsupported;
      // Keeps the number of strips, not their offsets; Examine needs it to be nonzero.
      p.strips = e.count;
      return kTiffOk;
    case 274: return OneShort(t, e, 1, 1, &v) ? kTiffOk : kTiffUnsupported;
    case 277: return OneShort(t, e, 1, 4, &p.samples) && p.samples != 2 ? kTiffOk : kTiffUnsupported;
    case 278: return OneNumber(t, e, true, &v) ? kTiffOk : kTiffUnsupported;
    case 279: return e.type == kShort || e.type == kLong ? kTiffOk : kTiffUnsupported;
    case 282:
    case 283: {
      if (e.type != kRational || e.count != 1) return kTiffUnsupported;
      uint32_t r[2];
      if (!t.Read(Offset(t, e), r, 8)) return kTiffUnreadable;
      // Both resolutions must be readable, but just the one from tag 282 is kept.
      if (e.tag == 282) {
        p.xNum = t.Swap32(r[0]);
        p.xDen = t.Swap32(r[1]);
      }
      return kTiffOk;
    }
    case 284: return OneShort(t, e, 1, 2, &p.planar) ? kTiffOk : kTiffUnsupported;
    case 296: return OneShort(t, e, 1, 3, &p.resolutionUnit) ? kTiffOk : kTiffUnsupported;
    case 317: return OneShort(t, e, 1, 2, &p.predictor) ? kTiffOk : kTiffUnsupported;
    case 320:
      if (e.type != kShort) return kTiffUnsupported;
      // The map's required length depends on the bits per sample, which may not be known yet, so
      // Examine and Classify check it later.
      p.colorMapCount = e.count;
      p.colorMapAt = Offset(t, e);
      return kTiffOk;
    default: return kTiffOk;
  }
}

// The supported kinds: colour kind, colours and row bytes, or false.
bool Classify(const TiffPicture& p, tagXIMAGEINFO& info) {
  const uint32_t c = p.compression;
  // LZW without predictor 2. The 1-bit and 4-bit kinds require this, while the 8-bit kinds take
  // LZW with either predictor.
  const bool lzwAlone = c == 5 && p.predictor != 2;
  const uint32_t w = p.width;
  // Fills info even when it returns false, so Examine passes a copy. Rows above 0x7FFFFFFF bytes
  // are refused: a 24-bit picture 1,000,000,000 pixels wide would need 3,000,000,000.
  auto set = [&](int32_t kind, int32_t colours, uint64_t row) {
    info.colorKind = kind;
    info.colors = colours;
    info.rowBytes = (int32_t)row;
    return row <= 0x7FFFFFFF;
  };
  if ((p.photometric == 0 || p.photometric == 1) && p.samples == 1) {
    // Bits round up to whole bytes, so 9 pixels take 2. The 64-bit constant keeps the sum from
    // wrapping for widths near the 32-bit limit.
    if (p.bits == 1 && (c == 1 || c == 2 || c == 32773 || lzwAlone)) return set(0, 1, (w + 7ull) / 8);
    if (p.bits == 4 && (c == 1 || lzwAlone)) return set(1, 16, (w + 1ull) / 2);
    if (p.bits == 8 && (c == 1 || c == 5 || c == 32773)) return set(1, 256, w);
    return false;
  }
  if (p.photometric == 2 && p.samples == 3 && p.bits == 8 && p.planar == 1 &&
      (c == 1 || c == 5 || c == 32773))
    return set(3, 16777215, 3ull * w);
  if (p.photometric == 3 && p.samples == 1) {
    // A map has three values per colour: 3 * 16 = 48 here and 3 * 256 = 768 below.
    if (p.bits == 4 && (c == 1 || lzwAlone) && p.colorMapCount == 48) return set(2, 16, (w + 1ull) / 2);
    if (p.bits == 8 && (c == 1 || c == 5) && p.colorMapCount == 768) return set(2, 256, w);
    return false;
  }
  if (p.photometric == 5 && p.samples == 4 && p.bits == 8 && p.planar == 1 && (c == 1 || c == 5))
    return set(3, 16777215, 4ull * w);
  return false;
}

// Result holds the code that the next break would return, so it is set before each group of
// checks. Every exit after a successful open passes the single rclose, and *info changes only on
// success.
int Examine(const char* path, tagXIMAGEINFO* info) {
  TiffFile t;
  t.file = ropen(path, "r");
  if (!t.file) return kTiffUnreadable;
  int result = kTiffUnreadable;
  unsigned char header[8];
  uint16_t count;
  TiffPicture p;
  do {
    if (rread(header, 8, 1, t.file) != 1) break;
    result = kTiffUnsupported;
    if (header[0] == 'I' && header[1] == 'I')
      t.bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M')
      t.bigEndian = true;
    else
      break;
    uint32_t dir;
    memcpy(&dir, header + 4, 4);
    dir = t.Swap32(dir);
    result = kTiffUnreadable;
    if (!t.Read(dir, &count, 2)) break;
    count = t.Swap16(count);
    result = kTiffOk;
    for (uint32_t i = 0; i < count && result == kTiffOk; ++i) {
      TiffEntry e;
      // Entries follow the 2-byte count, 12 bytes each, so entry 3 starts at dir + 38.
      if (!t.Read(dir + 2 + 12 * i, &e, 12)) {
        result = kTiffUnreadable;
        break;
      }
      e.tag = t.Swap16(e.tag);
      e.type = t.Swap16(e.type);
      e.count = t.Swap32(e.count);
      // The value field stays in file order: a short is swapped from its first two bytes,
      // a long or an offset as one 32-bit number, when it is used.
      result = TakeEntry(t, e, p);
    }
    if (result != kTiffOk) break;
    result = kTiffUnsupported;
    // Compared after the loop because the two tags may come in either order; three samples with a
    // single bits value are refused.
    if (p.width == 0 || p.height == 0 || p.strips == 0 || p.bitsCount != p.samples) break;
    tagXIMAGEINFO out = *info;
    if (!Classify(p, out)) break;
    if (p.photometric == 3) {
      unsigned char probe[2];
      // Three colours of 2 bytes for each index: 96 bytes at 4 bits, 1536 at 8.
      const uint32_t mapBytes = 3u * 2 * (1u << p.bits);
      result = kTiffUnreadable;
      // Reading the map's last two bytes shows that the file reaches its end without loading the
      // whole map.
      if (!t.Read(p.colorMapAt + mapBytes - 2, probe, 2)) break;
    }
    out.width = (int32_t)p.width;
    out.height = (int32_t)p.height;
    // Whole dots per inch, truncated. Unit 2 is the inch; with another unit, or a zero
    // denominator, 0 is reported.
    out.xdpi = p.resolutionUnit == 2 && p.xDen != 0 ? (int32_t)(p.xNum / p.xDen) : 0;
    out.bits = (int32_t)(p.samples * p.bits);
    out.zero32 = out.zero36 = out.zero40 = 0;
    *info = out;
    result = kTiffOk;
  } while (false);
  rclose(t.file);
  return result;
}

}  // namespace

// Without info the file is not opened and the result is kTiffOk, so that value alone does not
// prove the path is a TIFF file.
extern "C" int TIFreadFInfo(const char* path, char* text, tagXIMAGEINFO* info, tagXIMAGEDATA* data) {
  if (text) text[0] = 0;
  if (data) data->zero44 = data->zero48 = data->zero52 = 0;
  if (!info) return kTiffOk;
  return Examine(path, info);
}

static int32_t ProgressHigh(const vdatadef* record) {
  int32_t high;
  memcpy(&high, reinterpret_cast<const unsigned char*>(record) + VDATADEF_PROGRESS_HIGH_OFFSET, sizeof high);
  return high;
}

// Runs the same examination but discards the picture details. On success it announces the progress
// range and then position 0, skipping callbacks the host left null; without a record the upper end
// is 0.
extern "C" int TIFopenImage(const char* path, char* text, vdatadef* record) {
  if (text) text[0] = 0;
  tagXIMAGEINFO info = {};
  const int result = Examine(path, &info);
  if (result == kTiffOk) {
    const INITDEF_FC& host = ComCallbacks();
    if (host.progressRange) host.progressRange(0, record ? ProgressHigh(record) : 0);
    if (host.progressPosition) host.progressPosition(0);
  }
  return result;
}
