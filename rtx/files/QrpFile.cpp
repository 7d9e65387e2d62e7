/*
 * Reads and writes a picture file built from a head, a block header, tagged chunks and a directory
 * that gives each chunk's offset and size. Every read goes through ReadStart, which fills a
 * Directory of Spans; the full read then takes the picture first, because masks and layers are
 * checked against its size and bit depth. The short read takes only the picture header and the
 * small preview, so it works even when the full pixels can't be unpacked. Writing puts the chunks
 * down one after another, goes back to fill in sizes once they are known, and writes the block
 * header last. Results travel as kQrp codes, with kQrpOk being zero in the tests that return
 * early.
 */
#include "rtx/files/QrpFile.h"

#include <cstring>
#include <new>

#include "rtx/files/TextObject.h"
#include "rtxcom3/ChunkedFormat.h"

namespace {

using chunked::BlockHeader;
using chunked::DirEntry;

constexpr uint32_t kHeadBytes = 128;
// WriteAll puts the head and the block header down and starts the first chunk right after them
// without a seek, so the two together must fill exactly these 256 bytes. Otherwise the first
// offset in the directory would be wrong.
constexpr uint32_t kFirstChunk = 256;
constexpr uint32_t kMaskRecordBytes = 320;
constexpr uint32_t kLayerRecordBytes = 512;
// Both sides of the agreement use this limit: the writer reduces the preview to it, and
// ReadQrpInfo refuses a stored preview with a larger side.
constexpr int32_t kPreviewSide = 96;
// The largest side the program opens; larger sides in a file are damage.
constexpr int32_t kMaxSide = 30000;

// These values are stored in files, so they can't be renumbered. Palette and grey are both 8 bits
// a pixel; they differ in whether a colour table is stored in PMAP.
enum : uint32_t { kKindMono = 0, kKindPalette = 1, kKindFull = 2, kKindGrey = 3 };

// The picture header that opens the chunks PMAP and PREV.
struct PictureHeader {
  // The struct is read and written as raw bytes, so field order and widths are the file format.
  // The compression field, for instance, lies at byte 32, after eight 4-byte fields.
  int32_t width, height, xDpi, yDpi;
  uint32_t kind, rowBytes, bits, entries;
  // Compression is 0 for plain rows or 1 for packed ones. dataBytes is the stored size, not the
  // unpacked one, and zero means that no plane is stored and the pixels are all zero.
  uint32_t compression, dataBytes;
  uint32_t maskKind, maskRowBytes, maskBits, maskCompression, maskBytes;
  // Holds the mask state bits together with kQrpNoMaskPlane, which tells the reader to ignore the
  // mask plane that the writer stores anyway.
  uint32_t flags;
  uint32_t background;
  uint8_t zero[60];
};
static_assert(sizeof(PictureHeader) == 128, "picture header is 128 bytes");

// One record for each mask, followed directly by its packed plane of `stored` bytes. The next
// record therefore starts at a varying distance and can only be found by walking the chunk.
struct MaskRecord {
  char name[256];
  int32_t width, height;
  uint32_t kind, rowBytes, bits, compression, stored;
  uint8_t zero[36];
};
static_assert(sizeof(MaskRecord) == kMaskRecordBytes, "mask record is 320 bytes");

// One record for each layer, followed by its pixels, then its transparency plane, then its text
// object, each present only if its byte count is not zero. The reader and the writer must keep
// this order.
struct LayerRecordOnDisk {
  uint32_t flags;
  char name[256];
  int32_t transparency, x, y, width, height;
  uint32_t rowBytes, compression, stored;
  uint32_t alphaRowBytes, alphaCompression, alphaStored;
  uint32_t textBytes;
  uint8_t zero[204];
};
static_assert(sizeof(LayerRecordOnDisk) == kLayerRecordBytes, "layer record is 512 bytes");

// Owns the open file and closes it on every return path. Callers must test f after construction,
// since the other methods use it unchecked.
struct File {
  rFILE* f = nullptr;
  File(const char* path, const char* mode) : f(ropen(path, mode)) {}
  ~File() {
    if (f) rclose(f);
  }
  int Close() {
    const int r = rclose(f);
    // Cleared so that the destructor doesn't close the file a second time.
    f = nullptr;
    return r;
  }
  // Zero bytes counts as success here, because a read of no bytes can't report one item read.
  // Palettes with no entries rely on this.
  bool Get(void* data, uint32_t n) { return n == 0 || rread(data, n, 1, f) == 1; }
  bool Put(const void* data, uint32_t n) { return n == 0 || rwrite(data, n, 1, f) == 1; }
  // Positions are computed in 64 bits and refused beyond 2 GB - 1, as the cast to long could
  // otherwise turn a large offset into a negative one.
  bool Seek(uint64_t at) { return at <= 0x7FFFFFFF && rseek(f, long(at), 0) == 0; }
};

// Scales the bytes done to thousandths for the callback: 250 done of a total of 1000 reports 250.
// The total must never be zero; it starts at 1, and both callers add 1 to their sums.
struct Progress {
  XTNDProgressProc proc = nullptr;
  uint64_t done = 0;
  uint64_t total = 1;
  void Add(uint32_t n) {
    done += n;
    if (proc) proc(int32_t(done * 1000 / total), 1000);
  }
  static void Row(void* self, uint32_t n) { static_cast<Progress*>(self)->Add(n); }
};

// Unpadded bytes of a row.
uint64_t RowNeed(int32_t width, uint32_t bits) {
  // One-bit rows round up to whole bytes, so a width of 9 needs 2. Any depth other than 24 or 8 is
  // counted as one bit, so callers must have checked the depth.
  return bits == 24 ? uint64_t(width) * 3 : bits == 8 ? uint64_t(width) : (uint64_t(width) + 7) / 8;
}

// A chunk's extent in the file.
struct Span {
  // Kept in 64 bits so that the sum of a 32-bit offset and size can't wrap and slip past the
  // comparison with the file's length.
  uint64_t at = 0;
  uint64_t bytes = 0;
  bool present = false;
  uint64_t End() const { return at + bytes; }
};

struct Directory {
  Span prev, pmap, mask, layr, drwc, prni, view;
};

// Head, block header and directory (steps 1 to 4 of every read).
int ReadStart(File& in, char* title, Directory& d, uint64_t* fileLength) {
  // The length is taken first because the directory count and every chunk used are checked against
  // it.
  const long length = rlength(in.f);
  if (length < 0) return kQrpReadFailed;
  *fileLength = uint64_t(length);
  common_file_head head;
  if (!in.Get(&head, sizeof head)) return kQrpReadFailed;
  if (head.check != COMHEAD_CHECK) return kQrpNotThisFormat;
  // The caller's buffer needs 64 bytes, and a title that fills the field has no terminator. It is
  // set before the directory is checked, so it can be filled in even when the call then fails.
  if (title) {
    std::memset(title, 0, 64);
    std::memcpy(title, head.title, 64);
  }
  BlockHeader block;
  if (!in.Get(&block, sizeof block)) return kQrpReadFailed;
  uint32_t count = 0;
  if (!in.Seek(block.dirOffset) || !in.Get(&count, 4)) return kQrpReadFailed;
  // The count has just been read, so at least 4 bytes lie after dirOffset and the subtraction
  // can't go below zero. The test bounds the loop by the entries that fit in the rest of the file.
  if (count > (uint64_t(length) - block.dirOffset - 4) / sizeof(DirEntry)) return kQrpReadFailed;
  for (uint32_t i = 0; i < count; ++i) {
    DirEntry e;
    if (!in.Get(&e, sizeof e)) return kQrpReadFailed;
    Span s{e.offset, e.bytes, true};
    Span* slot = std::memcmp(e.tag, "PREV", 4) == 0   ? &d.prev
                 : std::memcmp(e.tag, "PMAP", 4) == 0 ? &d.pmap
                 : std::memcmp(e.tag, "MASK", 4) == 0 ? &d.mask
                 : std::memcmp(e.tag, "LAYR", 4) == 0 ? &d.layr
                 : std::memcmp(e.tag, "DRWC", 4) == 0 ? &d.drwc
                 : std::memcmp(e.tag, "PRNI", 4) == 0 ? &d.prni
                 : std::memcmp(e.tag, "VIEW", 4) == 0 ? &d.view
                                                      : nullptr;
    // Unknown tags are passed over before their extent is looked at, so additional chunks don't
    // stop a read. If a known tag occurs twice, the later entry replaces the earlier one.
    if (!slot) continue;
    // A chunk that does not lie in the file is damage.
    if (s.End() > uint64_t(length)) return kQrpNotThisFormat;
    *slot = s;
  }
  // PMAP is the one chunk a file must have, and it must hold at least its header. The other chunks
  // may be absent, which leaves their Span with present false.
  if (!d.pmap.present || d.pmap.bytes < sizeof(PictureHeader)) return kQrpNotThisFormat;
  return kQrpOk;
}

// Returns -1 for an unknown kind. Callers must test for that before they convert the result to
// unsigned.
int BitsOfKind(uint32_t kind) {
  switch (kind) {
    case kKindMono: return 1;
    case kKindPalette:
    case kKindGrey: return 8;
    case kKindFull: return 24;
    default: return -1;
  }
}

// Whether a stored plane of `rows` rows of `rowBytes` fits `stored` bytes that lie between
// `at` and the chunk's end: the plane's allocation is bounded by what the bytes can expand to.
bool PlaneFits(uint32_t compression, uint64_t rowBytes, int32_t rows, uint64_t at, uint32_t stored,
               const Span& chunk) {
  // The position and the stored size are added in 64 bits, so a large stored size fails the
  // comparison instead of wrapping.
  if (compression > 1 || at + stored > chunk.End()) return false;
  // A 400 x 300 picture at 24 bits has rows of 1200 bytes and needs 360000. Stored plain, it must
  // have at least that many bytes; packed, its stored bytes must be able to expand to that many.
  const uint64_t raw = rowBytes * uint64_t(rows);
  if (raw > 0x7FFFFFFF) return false;
  return compression == 0 ? raw <= stored : raw <= ChunkLzwMaxOutput(stored);
}

bool Allocate(QrpPlane& plane, uint32_t rowBytes, int32_t rows) {
  try {
    plane.rowBytes = rowBytes;
    // The zero fill matters: a plane without stored data is only allocated and is then used as it
    // is, as an all-zero plane.
    plane.bytes.assign(size_t(rowBytes) * size_t(rows), 0);
    return true;
  } catch (const std::bad_alloc&) {
    plane.bytes.clear();
    return false;
  }
}

bool ReadRows(File& in, uint32_t compression, QrpPlane& plane, int32_t rows, Progress& progress) {
  return ChunkReadPlane(in.f, compression, plane.bytes.data(), plane.rowBytes, plane.rowBytes,
                        uint32_t(rows), &Progress::Row, &progress) == 1;
}

// Reads a plane of `rows` rows whose stored description was checked.
int ReadPlaneAt(File& in, uint64_t at, uint32_t compression, uint32_t rowBytes, int32_t rows,
                QrpPlane& plane, Progress& progress) {
  // Allocation comes before the seek, so a lack of memory is reported as kQrpNoMemory and not as a
  // failed read. The caller must have run PlaneFits on the same numbers.
  if (!Allocate(plane, rowBytes, rows)) return kQrpNoMemory;
  if (!in.Seek(at) || !ReadRows(in, compression, plane, rows, progress)) return kQrpReadFailed;
  return kQrpOk;
}

int ReadPmap(File& in, const Span& chunk, QrpContent& c, Progress& progress) {
  PictureHeader h;
  if (!in.Seek(chunk.at) || !in.Get(&h, sizeof h)) return kQrpReadFailed;
  const int bits = BitsOfKind(h.kind);
  // Compression and bit count are only checked where there is data they describe. Without data the
  // kind alone decides the depth, and the kind is checked below in either case.
  if (h.dataBytes != 0 && (h.compression > 1 || bits < 0 || h.bits != uint32_t(bits)))
    return kQrpNotThisFormat;
  if (h.maskBytes != 0 &&
      (h.maskCompression > 1 || h.maskKind > 1 || h.maskBits != (h.maskKind ? 8u : 1u)))
    return kQrpNotThisFormat;
  if (bits < 0 || h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide)
    return kQrpNotThisFormat;
  QrpPicture& p = c.picture;
  p.width = h.width;
  p.height = h.height;
  p.xDpi = h.xDpi;
  p.yDpi = h.yDpi;
  p.bits = uint32_t(bits);
  p.grey = h.kind == kKindGrey;
  p.background = h.background;
  p.maskState = h.flags & kQrpMaskStateBits;
  // The stride is worked out from width and depth, and the stored one must equal it. The plane's
  // allocation and all later row arithmetic rest on that value.
  const uint32_t rowBytes = QrpRowBytes(p.width, p.bits);
  uint64_t at = chunk.at + sizeof h;
  if (h.kind == kKindPalette) {
    // Zero entries stands for a colour count of 256, but then no colours are read and the palette
    // stays as the caller's content had it.
    const uint32_t entries = h.entries ? h.entries : 256;
    if (entries > PALLET_ENTRIES) return kQrpNotThisFormat;
    // One bit for each entry, rounded up to bytes, comes before the colours and is skipped. With
    // 256 entries that is 32 bytes, then 768 of colours, so the pixels start 800 bytes after the
    // header.
    const uint64_t table = (uint64_t(h.entries) + 7) / 8;
    if (at + table + 3ull * h.entries > chunk.End()) return kQrpNotThisFormat;
    uint8_t rgb[3 * PALLET_ENTRIES];
    if (!in.Seek(at + table) || !in.Get(rgb, 3 * h.entries)) return kQrpReadFailed;
    for (uint32_t i = 0; i < h.entries; ++i)
      p.palette[i] = PalletDef{uint8_t(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    p.colourCount = entries;
    at += table + 3ull * h.entries;
  } else if (h.kind == kKindGrey) {
    // Grey files store no table, so the ramp is built here: entry 100 becomes red, green and blue
    // 100.
    for (int i = 0; i < PALLET_ENTRIES; ++i) p.palette[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    p.colourCount = 256;
  } else if (h.kind == kKindMono) {
    p.palette[0] = PalletDef{0, 0, 0, 0};
    p.palette[1] = PalletDef{1, 255, 255, 255};
    p.colourCount = 2;
  } else {
    p.colourCount = 256;
  }
  if (h.dataBytes != 0) {
    if (h.rowBytes != rowBytes || !PlaneFits(h.compression, rowBytes, p.height, at, h.dataBytes, chunk))
      return kQrpNotThisFormat;
    if (const int r = ReadPlaneAt(in, at, h.compression, rowBytes, p.height, p.pixels, progress)) return r;
  } else if (!Allocate(p.pixels, rowBytes, p.height)) {
    return kQrpNoMemory;
  }
  // Advances by the stored size and not by the unpacked one, since the mask plane follows the
  // packed pixels directly.
  at += h.dataBytes;
  p.hasMask = (h.flags & kQrpNoMaskPlane) == 0;
  // Any stored mask bytes are left unread here; the flag wins over the data. ReadQrpFile then
  // skips the MASK chunk as well.
  if (!p.hasMask) return kQrpOk;
  // Without stored mask data the plane takes the kind the picture would have.
  p.maskBits = h.maskBytes != 0 ? (h.maskKind ? 8 : 1) : (p.bits == 24 || p.grey ? 8 : 1);
  const uint32_t maskRow = QrpRowBytes(p.width, p.maskBits);
  if (h.maskBytes != 0) {
    if (h.maskRowBytes != maskRow || !PlaneFits(h.maskCompression, maskRow, p.height, at, h.maskBytes, chunk))
      return kQrpNotThisFormat;
    return ReadPlaneAt(in, at, h.maskCompression, maskRow, p.height, p.mask, progress);
  }
  return Allocate(p.mask, maskRow, p.height) ? kQrpOk : kQrpNoMemory;
}

// The name field up to its terminator (or its end).
std::string NameOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The chunk starts with the count and the index of the current mask, where -1 means none. ReadPmap
// must have run before, because size and mask depth come from the picture.
int ReadMasks(File& in, const Span& chunk, QrpContent& c, Progress& progress) {
  int32_t head[2];
  if (chunk.bytes < sizeof head) return kQrpNotThisFormat;
  if (!in.Seek(chunk.at) || !in.Get(head, sizeof head)) return kQrpReadFailed;
  const int32_t count = head[0];
  // Bounds the count by records alone: two masks need at least 8 + 2 * 320 = 648 bytes. The planes
  // between the records take up room too, so each record is checked again in the loop.
  if (count < 0 || uint64_t(count) * kMaskRecordBytes > chunk.bytes - sizeof head) return kQrpNotThisFormat;
  if (head[1] < -1 || head[1] >= count) return kQrpNotThisFormat;
  const QrpPicture& p = c.picture;
  uint64_t at = chunk.at + sizeof head;
  for (int32_t i = 0; i < count; ++i) {
    MaskRecord r;
    if (at + sizeof r > chunk.End()) return kQrpNotThisFormat;
    if (!in.Seek(at) || !in.Get(&r, sizeof r)) return kQrpReadFailed;
    at += sizeof r;
    QrpMask m;
    m.name = NameOf(r.name, sizeof r.name);
    m.bits = p.maskBits;
    // The current mask stores no plane of its own and keeps an empty one in the result, as its
    // data is already in the picture's mask. Every other mask gets its stored plane or a zero one.
    if (i != head[1] && r.stored != 0) {
      // The record must describe a plane of the picture's size and mask kind.
      const uint32_t bits = r.kind ? 8 : 1;
      if (r.width != p.width || r.height != p.height || r.compression > 1 || r.kind > 1 ||
          r.bits != bits || bits != p.maskBits || r.rowBytes != QrpRowBytes(p.width, bits) ||
          !PlaneFits(r.compression, r.rowBytes, p.height, at, r.stored, chunk))
        return kQrpNotThisFormat;
      if (const int e = ReadPlaneAt(in, at, r.compression, r.rowBytes, p.height, m.plane, progress)) return e;
      at += r.stored;
    } else if (i != head[1]) {
      if (!Allocate(m.plane, QrpRowBytes(p.width, p.maskBits), p.height)) return kQrpNoMemory;
    } else if (r.stored != 0) {
      return kQrpNotThisFormat;  // the current mask is the picture's own plane
    }
    c.masks.push_back(std::move(m));
  }
  c.currentMask = head[1];
  return kQrpOk;
}

int ReadLayers(File& in, const Span& chunk, QrpContent& c, Progress& progress) {
  int32_t head[2];
  if (chunk.bytes < sizeof head) return kQrpNotThisFormat;
  if (!in.Seek(chunk.at) || !in.Get(head, sizeof head)) return kQrpReadFailed;
  const int32_t count = head[0];
  if (count < 0 || uint64_t(count) * kLayerRecordBytes > chunk.bytes - sizeof head) return kQrpNotThisFormat;
  const QrpPicture& p = c.picture;
  uint64_t at = chunk.at + sizeof head;
  for (int32_t i = 0; i < count; ++i) {
    LayerRecordOnDisk r;
    if (at + sizeof r > chunk.End()) return kQrpNotThisFormat;
    if (!in.Seek(at) || !in.Get(&r, sizeof r)) return kQrpReadFailed;
    at += sizeof r;
    if (r.compression > 1 || r.alphaCompression > 1) return kQrpNotThisFormat;
    const bool background = (r.flags & 1) != 0;
    // The background, marked by flag 1, may only be the first layer, must cover the picture
    // exactly from 0,0 and can't have a transparency plane.
    if (background && (i != 0 || r.x != 0 || r.y != 0 || r.width != p.width || r.height != p.height ||
                       r.alphaStored != 0))
      return kQrpNotThisFormat;
    // Layers may lie outside the picture, so x and y have no limits, but the sides must be from 1
    // to 30000. Pixels have the picture's depth, while transparency rows are always 8-bit.
    if (r.width <= 0 || r.height <= 0 || r.width > kMaxSide || r.height > kMaxSide ||
        r.transparency < 0 || r.transparency > 100 || r.rowBytes != QrpRowBytes(r.width, p.bits) ||
        (r.alphaRowBytes != 0 && r.alphaRowBytes != QrpRowBytes(r.width, 8)))
      return kQrpNotThisFormat;
    QrpLayer l;
    l.flags = r.flags & 7;
    l.name = NameOf(r.name, sizeof r.name);
    l.transparency = r.transparency;
    l.x = r.x;
    l.y = r.y;
    l.width = r.width;
    l.height = r.height;
    if (r.stored != 0) {
      if (!PlaneFits(r.compression, r.rowBytes, r.height, at, r.stored, chunk)) return kQrpNotThisFormat;
      if (const int e = ReadPlaneAt(in, at, r.compression, r.rowBytes, r.height, l.pixels, progress)) return e;
      at += r.stored;
    } else if (!Allocate(l.pixels, r.rowBytes, r.height)) {
      return kQrpNoMemory;
    }
    // There are three cases: row bytes with data reads the plane, row bytes without data gives a
    // zero plane, and neither leaves alpha empty, which means the layer has no transparency plane.
    if (r.alphaRowBytes != 0 && r.alphaStored != 0) {
      if (!PlaneFits(r.alphaCompression, r.alphaRowBytes, r.height, at, r.alphaStored, chunk))
        return kQrpNotThisFormat;
      if (const int e = ReadPlaneAt(in, at, r.alphaCompression, r.alphaRowBytes, r.height, l.alpha, progress))
        return e;
      at += r.alphaStored;
    } else if (r.alphaStored != 0) {
      return kQrpNotThisFormat;  // stored transparency without its row bytes
    } else if (r.alphaRowBytes != 0 && !Allocate(l.alpha, r.alphaRowBytes, r.height)) {
      return kQrpNoMemory;
    }
    if (r.textBytes != 0) {
      // The object must lie in its chunk and name its own size; one the text tools could
      // not read safely is dropped and the layer loads plain.
      if (r.textBytes < 4 || at + r.textBytes > chunk.End()) return kQrpNotThisFormat;
      std::vector<uint8_t> text;
      try {
        text.resize(r.textBytes);
      } catch (const std::bad_alloc&) {
        return kQrpNoMemory;
      }
      if (!in.Seek(at) || !in.Get(text.data(), r.textBytes)) return kQrpReadFailed;
      at += r.textBytes;
      progress.Add(r.textBytes);
      // The object's first four bytes repeat its total size. A mismatch fails the whole read,
      // whereas an object that only fails TextObjectIsSound costs just the text.
      uint32_t own = 0;
      std::memcpy(&own, text.data(), 4);
      if (own != r.textBytes) return kQrpNotThisFormat;
      if (TextObjectIsSound(text.data(), r.textBytes)) l.text = std::move(text);
    }
    c.layers.push_back(std::move(l));
  }
  // An index out of range falls back to the first layer, unlike the current mask's index, which
  // fails the read.
  c.currentLayer = head[1] >= 0 && head[1] < count ? head[1] : 0;
  return kQrpOk;
}

// A run stored byte for byte, taken only at its exact size.
int ReadRun(File& in, const Span& s, uint32_t bytes, void* into, bool* has, Progress& progress) {
  if (!s.present) return kQrpOk;
  progress.Add(uint32_t(s.bytes));
  // A run of another size is ignored without an error, and its flag stays as it was, so the caller
  // sees that the values weren't loaded.
  if (s.bytes != bytes) return kQrpOk;
  if (!in.Seek(s.at) || !in.Get(into, bytes)) return kQrpReadFailed;
  *has = true;
  return kQrpOk;
}

// ---- writing ----------------------------------------------------------------------------

void PutHeader(PictureHeader& h, int32_t width, int32_t height, const QrpPicture& p, uint32_t kind) {
  std::memset(&h, 0, sizeof h);
  h.width = width;
  h.height = height;
  h.xDpi = p.xDpi;
  h.yDpi = p.yDpi;
  h.kind = kind;
  h.rowBytes = QrpRowBytes(width, p.bits);
  h.bits = p.bits;
  // Only a palette picture keeps its own count, with 0 or more than 256 written as 256. Grey gives
  // 256, mono 2 and 24-bit 0.
  h.entries = p.bits == 8 && !p.grey ? (p.colourCount == 0 || p.colourCount > 256 ? 256 : p.colourCount)
              : p.bits == 8           ? 256
              : p.bits == 1           ? 2
                                      : 0;
  // Everything is written packed. The data sizes stay zero here until the planes have been written
  // and the header is put down again.
  h.compression = 1;
}

// Sharpens an 8-bit grey or 24-bit preview: 25 times the pixel less its eight neighbours,
// divided by 17; neighbours outside count as 0.
void Sharpen(std::vector<uint8_t>& plane, uint32_t rowBytes, int32_t width, int32_t height, int channels) {
  // Sums are taken from a copy, because pixels already sharpened would otherwise feed into their
  // neighbours. Inside an even area of 100 the result is (2500 - 800) / 17 = 100, so it doesn't
  // change; in a corner only three neighbours count, giving 2200 / 17 = 129.
  const std::vector<uint8_t> copy = plane;
  auto at = [&](int32_t x, int32_t y, int ch) -> int {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return copy[size_t(y) * rowBytes + size_t(x) * channels + ch];
  };
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int ch = 0; ch < channels; ++ch) {
        int sum = 25 * at(x, y, ch);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) sum -= at(x + dx, y + dy, ch);
        const int v = sum / 17;
        plane[size_t(y) * rowBytes + size_t(x) * channels + ch] = uint8_t(v > 254 ? 255 : v <= 0 ? 0 : v);
      }
}

// Wraps the output so that each failed step records its cause in code and returns false. That lets
// WriteAll chain steps with || and return w.code at the first failure.
struct ChunkWriter {
  File& out;
  Progress& progress;
  int code = kQrpOk;
  bool Fail() {
    code = rdiskfull(out.f) ? kQrpDiskFull : kQrpWriteFailed;
    return false;
  }
  bool Put(const void* data, uint32_t n) { return out.Put(data, n) || Fail(); }
  bool Seek(uint64_t at) { return out.Seek(at) || Fail(); }
  // The row length in the file and the stride in memory are passed separately. An empty plane is
  // passed as a null pointer, and the preview turns counting off because its bytes aren't in the
  // progress total.
  bool Plane(const QrpPlane& plane, uint32_t rowBytes, int32_t rows, uint32_t* stored, bool count = true) {
    const unsigned char* data = plane.Empty() ? nullptr : plane.bytes.data();
    return ChunkWritePlane(out.f, data, rowBytes, plane.Empty() ? rowBytes : plane.rowBytes, uint32_t(rows),
                           stored, count ? &Progress::Row : nullptr, &progress) == 1 ||
           Fail();
  }
};

int WriteAll(File& out, const QrpContent& c, Progress& progress) {
  const QrpPicture& p = c.picture;
  ChunkWriter w{out, progress};
  common_file_head head;
  makeCOMhead(&head);
  head.version = 2;
  head.type = 1;
  std::memset(head.title, 0, sizeof head.title);
  std::memcpy(head.title, c.title, strnlen(c.title, sizeof head.title));
  BlockHeader block;
  // A zeroed block header holds the place, since the directory's offset isn't known until all
  // chunks are down.
  std::memset(&block, 0, sizeof block);
  if (!w.Put(&head, sizeof head) || !w.Put(&block, sizeof block)) return w.code;

  uint64_t pos = kFirstChunk;
  struct Written {
    const char* tag;
    uint64_t at, bytes;
  };
  std::vector<Written> chunks;
  // begin notes the current position and end advances it, so each pair must enclose exactly the
  // bytes written. A wrong count would shift every later chunk's offset.
  auto begin = [&](const char* tag) { chunks.push_back(Written{tag, pos, 0}); };
  auto end = [&](uint64_t bytes) {
    chunks.back().bytes = bytes;
    pos += bytes;
  };

  // PREV: the shown picture reduced to at most 96 x 96; without memory for it, no preview.
  {
    int32_t pw, ph;
    QrpPreviewSize(p.width, p.height, &pw, &ph);
    QrpPlane small;
    if (Allocate(small, QrpRowBytes(pw, p.bits), ph)) {
      Colorpctldef src{}, dst{};
      src.flags = p.grey ? CPF_GREY : 0;
      src.bits = uint16_t(p.bits);
      src.width = uint32_t(p.width);
      src.height = uint32_t(p.height);
      src.rowBytes = int32_t(p.pixels.rowBytes);
      src.pixels = const_cast<unsigned char*>(p.pixels.bytes.data());
      dst = src;
      dst.width = uint32_t(pw);
      dst.height = uint32_t(ph);
      dst.rowBytes = int32_t(small.rowBytes);
      dst.pixels = small.bytes.data();
      if (pw == p.width && ph == p.height)
        small.bytes.assign(p.pixels.bytes.begin(), p.pixels.bytes.end());
      else
        CreateThumbnail(&src, &dst);
      // Only grey and 24-bit values are brightness levels. Arithmetic on palette indexes or packed
      // single bits would yield unrelated colours.
      if (p.bits == 24 || p.grey) Sharpen(small.bytes, small.rowBytes, pw, ph, p.bits == 24 ? 3 : 1);
      PictureHeader h;
      // A grey preview is stored as a palette one, so its colours from p.palette are written along
      // with it.
      PutHeader(h, pw, ph, p, p.bits == 1 ? kKindMono : p.bits == 8 ? kKindPalette : kKindFull);
      begin("PREV");
      if (!w.Put(&h, sizeof h)) return w.code;
      uint64_t bytes = sizeof h;
      if (p.bits == 8) {
        uint8_t rgb[3 * PALLET_ENTRIES];
        // The preview's colours follow its header directly, without the bit table that PMAP has.
        // ReadQrpInfo relies on this difference.
        for (uint32_t i = 0; i < h.entries; ++i) {
          rgb[3 * i] = p.palette[i].red;
          rgb[3 * i + 1] = p.palette[i].green;
          rgb[3 * i + 2] = p.palette[i].blue;
        }
        if (!w.Put(rgb, 3 * h.entries)) return w.code;
        bytes += 3 * h.entries;
      }
      if (!w.Plane(small, small.rowBytes, ph, &h.dataBytes, false)) return w.code;
      bytes += h.dataBytes;
      // The header goes down a second time now that dataBytes is known, and the last seek returns
      // to the chunk's end. Without that seek the next chunk would overwrite the preview's data.
      if (!w.Seek(pos) || !w.Put(&h, sizeof h) || !w.Seek(pos + bytes)) return w.code;
      end(bytes);
    }
  }
  // The picture's runs, byte for byte.
  begin("DRWC");
  if (!w.Put(c.drawColours, sizeof c.drawColours)) return w.code;
  end(sizeof c.drawColours);
  begin("PRNI");
  if (!w.Put(c.printInfo, sizeof c.printInfo)) return w.code;
  end(sizeof c.printInfo);
  begin("VIEW");
  if (!w.Put(c.view, sizeof c.view)) return w.code;
  end(sizeof c.view);

  // PMAP: the shown picture and its mask plane (zeros and flag 4 without one).
  {
    const uint32_t kind = p.bits == 1 ? kKindMono : p.bits == 24 ? kKindFull : p.grey ? kKindGrey : kKindPalette;
    PictureHeader h;
    PutHeader(h, p.width, p.height, p, kind);
    h.background = p.background;
    // Without a mask the depth follows the same rule as in ReadPmap: 8 bits for 24-bit and grey
    // pictures, otherwise 1.
    const uint32_t maskBits = p.hasMask ? p.maskBits : (p.bits == 24 || p.grey ? 8 : 1);
    h.maskKind = maskBits == 8 ? 1 : 0;
    h.maskBits = maskBits;
    h.maskRowBytes = QrpRowBytes(p.width, maskBits);
    h.maskCompression = 1;
    h.flags = (p.maskState & kQrpMaskStateBits) | (p.hasMask ? 0 : kQrpNoMaskPlane);
    begin("PMAP");
    if (!w.Put(&h, sizeof h)) return w.code;
    uint64_t bytes = sizeof h;
    if (kind == kKindPalette) {
      // The leading bit table is written as zeros and the colours follow it. Ten entries take 2 +
      // 30 = 32 bytes.
      std::vector<uint8_t> table((h.entries + 7) / 8 + 3 * h.entries, 0);
      for (uint32_t i = 0; i < h.entries; ++i) {
        uint8_t* e = table.data() + (h.entries + 7) / 8 + 3 * i;
        e[0] = p.palette[i].red;
        e[1] = p.palette[i].green;
        e[2] = p.palette[i].blue;
      }
      if (!w.Put(table.data(), uint32_t(table.size()))) return w.code;
      bytes += table.size();
    }
    if (!w.Plane(p.pixels, h.rowBytes, p.height, &h.dataBytes)) return w.code;
    const QrpPlane none;
    if (!w.Plane(p.hasMask ? p.mask : none, h.maskRowBytes, p.height, &h.maskBytes)) return w.code;
    bytes += uint64_t(h.dataBytes) + h.maskBytes;
    if (!w.Seek(pos) || !w.Put(&h, sizeof h) || !w.Seek(pos + bytes)) return w.code;
    end(bytes);
  }

  // MASK: a picture without masks gets the placeholder record of its zero plane.
  {
    std::vector<QrpMask> placeholder;
    const std::vector<QrpMask>* masks = &c.masks;
    int32_t current = c.currentMask;
    if (!p.hasMask || c.masks.empty()) {
      QrpMask m;
      m.name = "ﾏｽｸ1";
      m.bits = p.hasMask ? p.maskBits : (p.bits == 24 || p.grey ? 8 : 1);
      placeholder.push_back(m);
      masks = &placeholder;
      // Making the placeholder current means that only its record is written and no plane, so the
      // chunk is 8 + 320 = 328 bytes.
      current = 0;
    }
    begin("MASK");
    const int32_t head2[2] = {int32_t(masks->size()), current};
    if (!w.Put(head2, sizeof head2)) return w.code;
    uint64_t bytes = sizeof head2;
    for (size_t i = 0; i < masks->size(); ++i) {
      const QrpMask& m = (*masks)[i];
      MaskRecord r;
      std::memset(&r, 0, sizeof r);
      // Copies at most 255 bytes into a cleared record, so the stored name always ends in a zero
      // and longer names are cut.
      std::strncpy(r.name, m.name.c_str(), sizeof r.name - 1);
      r.width = p.width;
      r.height = p.height;
      r.kind = m.bits == 8 ? 1 : 0;
      r.rowBytes = QrpRowBytes(p.width, m.bits);
      r.bits = m.bits;
      r.compression = 1;
      const uint64_t recordAt = pos + bytes;
      if (!w.Put(&r, sizeof r)) return w.code;
      bytes += sizeof r;
      // The current mask's plane went out with PMAP, so its record keeps a stored size of zero.
      // ReadMasks refuses a file where it has one.
      if (int32_t(i) != current) {
        if (!w.Plane(m.plane, r.rowBytes, p.height, &r.stored)) return w.code;
        bytes += r.stored;
        if (!w.Seek(recordAt) || !w.Put(&r, sizeof r) || !w.Seek(pos + bytes)) return w.code;
      }
    }
    end(bytes);
  }

  // LAYR: only a document of two or more layers.
  if (c.layers.size() >= 2) {
    begin("LAYR");
    const int32_t head2[2] = {int32_t(c.layers.size()), c.currentLayer};
    if (!w.Put(head2, sizeof head2)) return w.code;
    uint64_t bytes = sizeof head2;
    for (const QrpLayer& l : c.layers) {
      LayerRecordOnDisk r;
      std::memset(&r, 0, sizeof r);
      r.flags = l.flags & 7;
      std::strncpy(r.name, l.name.c_str(), sizeof r.name - 1);
      r.transparency = l.transparency;
      r.x = l.x;
      r.y = l.y;
      r.width = l.width;
      r.height = l.height;
      r.rowBytes = QrpRowBytes(l.width, p.bits);
      r.compression = 1;
      const bool background = (l.flags & 1) != 0;
      // Zero row bytes tell the reader that the layer has no transparency plane. The background
      // always gets zero, as ReadLayers refuses one with stored transparency.
      r.alphaRowBytes = !background && !l.alpha.Empty() ? QrpRowBytes(l.width, 8) : 0;
      r.alphaCompression = 1;
      r.textBytes = uint32_t(l.text.size());
      const uint64_t recordAt = pos + bytes;
      if (!w.Put(&r, sizeof r)) return w.code;
      bytes += sizeof r;
      if (!w.Plane(l.pixels, r.rowBytes, l.height, &r.stored)) return w.code;
      bytes += r.stored;
      if (r.alphaRowBytes) {
        if (!w.Plane(l.alpha, r.alphaRowBytes, l.height, &r.alphaStored)) return w.code;
        bytes += r.alphaStored;
      }
      if (r.textBytes) {
        if (!w.Put(l.text.data(), r.textBytes)) return w.code;
        bytes += r.textBytes;
      }
      // The record is written again with the packed sizes, then the position moves past the
      // layer's text to where the next record belongs.
      if (!w.Seek(recordAt) || !w.Put(&r, sizeof r) || !w.Seek(pos + bytes)) return w.code;
    }
    end(bytes);
  }

  // The directory lists the chunks in its own order, not the file's.
  const uint64_t dirAt = pos;
  std::vector<DirEntry> entries;
  for (const char* tag : {"PREV", "PMAP", "MASK", "LAYR", "DRWC", "PRNI", "VIEW"})
    for (const Written& ch : chunks)
      if (std::strcmp(ch.tag, tag) == 0) {
        DirEntry e;
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.tag, tag, 4);
        e.offset = uint32_t(ch.at);
        e.bytes = uint32_t(ch.bytes);
        entries.push_back(e);
      }
  // Offsets and sizes were narrowed to 32 bits above, so a file beyond 2 GB - 1 is refused before
  // any of the directory is written.
  if (dirAt + 4 + entries.size() * sizeof(DirEntry) > 0x7FFFFFFF) return kQrpWriteFailed;
  const uint32_t count = uint32_t(entries.size());
  if (!w.Seek(dirAt) || !w.Put(&count, 4) || !w.Put(entries.data(), uint32_t(entries.size() * sizeof(DirEntry))))
    return w.code;
  block.firstChunk = kFirstChunk;
  block.chunkBytes = uint32_t(dirAt - kFirstChunk);
  block.dirOffset = uint32_t(dirAt);
  block.dirBytes = 4 + count * uint32_t(sizeof(DirEntry));
  // Written last, so the block header only ever points to a directory that is already complete.
  if (!w.Seek(kHeadBytes) || !w.Put(&block, sizeof block)) return w.code;
  return kQrpOk;
}

}  // namespace

uint32_t QrpRowBytes(int32_t width, uint32_t bits) {
  // Rounds up to a multiple of 4: 5 pixels at 24 bits need 15 bytes and get 16.
  return uint32_t((RowNeed(width, bits) + 3) & ~uint64_t(3));
}

void QrpPreviewSize(int32_t width, int32_t height, int32_t* previewWidth, int32_t* previewHeight) {
  // Tries scales in thousandths from full size downwards, so a small picture is never enlarged.
  // For 400 x 300 the first that fits is 242, giving 96 x 72 after rounding down.
  int32_t n = 1000;
  for (; n > 1; --n)
    if (int64_t(n) * width / 1000 <= kPreviewSide && int64_t(n) * height / 1000 <= kPreviewSide) break;
  *previewWidth = int32_t(int64_t(n) * width / 1000);
  *previewHeight = int32_t(int64_t(n) * height / 1000);
  // A long, thin picture can round down to nothing: 2000 x 10 stops at 96, where 96 * 10 / 1000 is
  // 0, so the side is raised to 1.
  if (*previewWidth < 1) *previewWidth = 1;
  if (*previewHeight < 1) *previewHeight = 1;
}

int ReadQrpFile(const char* path, QrpContent& content, XTNDProgressProc progressProc) {
  File in(path, "r");
  if (!in.f) return kQrpReadFailed;
  Directory d;
  uint64_t length = 0;
  if (const int r = ReadStart(in, content.title, d, &length)) return r;
  Progress progress;
  progress.proc = progressProc;
  progress.total = d.pmap.bytes + d.mask.bytes + d.layr.bytes + d.drwc.bytes + d.prni.bytes + d.view.bytes + 1;
  int r = ReadPmap(in, d.pmap, content, progress);
  if (r == kQrpOk && content.picture.hasMask && d.mask.present) r = ReadMasks(in, d.mask, content, progress);
  if (r == kQrpOk && d.layr.present) r = ReadLayers(in, d.layr, content, progress);
  if (r == kQrpOk) r = ReadRun(in, d.drwc, 132, content.drawColours, &content.hasDrawColours, progress);
  if (r == kQrpOk) r = ReadRun(in, d.prni, 64, content.printInfo, &content.hasPrintInfo, progress);
  if (r == kQrpOk) r = ReadRun(in, d.view, 12, content.view, &content.hasView, progress);
  if (r != kQrpOk) {
    content.picture.pixels = QrpPlane();
    content.picture.mask = QrpPlane();
    content.masks.clear();
    content.layers.clear();
  }
  return r;
}

int WriteQrpFile(const char* path, const QrpContent& c, XTNDProgressProc progressProc) {
  const QrpPicture& p = c.picture;
  if (p.width <= 0 || p.height <= 0 || (p.bits != 1 && p.bits != 8 && p.bits != 24) ||
      p.pixels.bytes.size() < uint64_t(QrpRowBytes(p.width, p.bits)) * p.height)
    return kQrpWriteFailed;
  File out(path, "w");
  if (!out.f) return kQrpWriteFailed;
  Progress progress;
  progress.proc = progressProc;
  const uint64_t maskPlane = uint64_t(QrpRowBytes(p.width, p.hasMask ? p.maskBits : 8)) * p.height;
  progress.total = uint64_t(QrpRowBytes(p.width, p.bits)) * p.height + maskPlane * (c.masks.size() + 1) + 1;
  if (c.layers.size() >= 2)
    for (const QrpLayer& l : c.layers)
      progress.total += uint64_t(QrpRowBytes(l.width, p.bits) + QrpRowBytes(l.width, 8)) * l.height;
  int r = WriteAll(out, c, progress);
  if (out.Close() != 0 && r == kQrpOk) r = kQrpWriteFailed;
  if (r != kQrpOk) wldelete(path);
  return r;
}

int ReadQrpInfo(const char* path, char* title, XTNDPicture* info, XTNDPicture* preview) {
  File in(path, "r");
  if (!in.f) return kQrpReadFailed;
  Directory d;
  uint64_t length = 0;
  if (const int r = ReadStart(in, title, d, &length)) return r;
  if (info) {
    PictureHeader h;
    if (!in.Seek(d.pmap.at) || !in.Get(&h, sizeof h)) return kQrpReadFailed;
    std::memset(info, 0, XTND_PICTURE_INFO_SIZE);
    info->width = uint32_t(h.width);
    info->height = uint32_t(h.height);
    info->xResolution = uint32_t(h.xDpi);
    info->yResolution = uint32_t(h.yDpi);
    info->colorType = h.kind == kKindMono ? XTND_COLOR_MONO : h.kind == kKindGrey ? XTND_COLOR_GREY
                      : h.kind == kKindPalette ? XTND_COLOR_PALETTE : XTND_COLOR_FULL;
    info->bitsPerPixel = h.bits;
    info->paletteEntries = h.entries;
    info->rowBytes = h.rowBytes;
    if ((h.flags & kQrpNoMaskPlane) == 0) {
      info->maskKind = h.maskKind ? XTND_MASK_8BIT : XTND_MASK_1BIT;
      info->maskBits = h.maskBits;
      info->maskRowBytes = h.maskRowBytes;
    }
  }
  if (preview && d.prev.present) {
    PictureHeader h;
    if (d.prev.bytes < sizeof h) return kQrpNotThisFormat;
    if (!in.Seek(d.prev.at) || !in.Get(&h, sizeof h)) return kQrpReadFailed;
    const int bits = BitsOfKind(h.kind);
    if (bits < 0 || h.bits != uint32_t(bits) || h.compression > 1 || h.width <= 0 || h.height <= 0 ||
        h.width > kPreviewSide || h.height > kPreviewSide || h.rowBytes != QrpRowBytes(h.width, h.bits) ||
        (h.kind == kKindPalette && h.entries > PALLET_ENTRIES))
      return kQrpNotThisFormat;
    uint64_t at = d.prev.at + sizeof h;
    const uint32_t entries = h.kind == kKindPalette ? h.entries : 0;
    if (at + 3ull * entries > d.prev.End()) return kQrpNotThisFormat;
    uint8_t rgb[3 * PALLET_ENTRIES];
    if (entries && !in.Get(rgb, 3 * entries)) return kQrpReadFailed;
    at += 3ull * entries;
    if (h.dataBytes != 0 && !PlaneFits(h.compression, h.rowBytes, h.height, at, h.dataBytes, d.prev))
      return kQrpNotThisFormat;
    preview->width = uint32_t(h.width);
    preview->height = uint32_t(h.height);
    preview->xResolution = uint32_t(h.xDpi);
    preview->yResolution = uint32_t(h.yDpi);
    preview->colorType = h.kind == kKindMono ? XTND_COLOR_MONO : h.kind == kKindGrey ? XTND_COLOR_GREY
                         : h.kind == kKindPalette ? XTND_COLOR_PALETTE : XTND_COLOR_FULL;
    preview->bitsPerPixel = h.bits;
    preview->paletteEntries = h.entries;
    preview->maskKind = 0;
    if (!preview->allocate || !preview->allocate(preview) || !preview->pixels) return kQrpNoMemory;
    if (preview->palette)
      for (uint32_t i = 0; i < entries; ++i)
        preview->palette[i] = uint32_t(rgb[3 * i]) | uint32_t(rgb[3 * i + 1]) << 8 | uint32_t(rgb[3 * i + 2]) << 16;
    if (h.dataBytes != 0) {
      Progress none;
      // Rows go to the record's own stride; a stride shorter than a row is refused.
      if (preview->rowBytes < h.rowBytes || !in.Seek(at) ||
          ChunkReadPlane(in.f, h.compression, static_cast<unsigned char*>(preview->pixels), h.rowBytes,
                         preview->rowBytes, uint32_t(h.height), nullptr, nullptr) != 1) {
        if (preview->release) preview->release(preview);
        return kQrpReadFailed;
      }
    }
  }
  return kQrpOk;
}
