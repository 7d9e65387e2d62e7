// The built-in converter of the retouch image file: head, block header, chunks "PREV",
// "PMAP", "MASK" and the directory. Planes are one LZW stream each, coded by the common
// image library's chunk planes, the one coder both programs store these files with; its
// buffered files carry them, beside the album program's own streams for the rest.
//
// Files come from outside: a picture header is checked before anything is allocated. Rows
// must hold the width (stored rows wider than the host's are read whole, the host's part
// kept), and a palette holds at most the 256 entries of the host's palette array; other
// headers fail with 12006.
#include "albumconverters/QrpConverter.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "albumbase/PhxFileHead.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "albumpicture/ImageRecord.h"
#include "rtxcom3/rtxcom3.h"

namespace {

struct QrpHeader {
  uint32_t width, height, xdpi, ydpi;
  uint32_t kind;  // 0 mono, 1 palette, 2 full colour, 3 grey
  uint32_t rowBytes, bits, entries;
  uint32_t compression, dataBytes;
  uint32_t maskDepth;  // 0 one bit, 1 eight bits
  uint32_t maskRowBytes, maskBits, maskCompression, maskBytes;
  uint32_t flags;      // 0x4: no mask
  uint32_t background;
  uint8_t reserved[60];
};
static_assert(sizeof(QrpHeader) == 128, "picture header is 128 bytes");

enum : uint32_t { kKindMono = 0, kKindPalette = 1, kKindFull = 2, kKindGrey = 3 };
constexpr uint32_t kNoMaskFlag = 0x4;

struct QrpDirectory {
  uint32_t pmapAt = 0, pmapSize = 0;
  uint32_t prevAt = 0, prevSize = 0;
  uint32_t layrAt = 0, layrSize = 0;
};

[[noreturn]] void NotThisFormat() { throw ImagingError(kMsgNotThisFormat); }

uint32_t ColourTypeOfKind(uint32_t kind) {
  switch (kind) {
    case kKindMono: return XTND_COLOR_MONO;
    case kKindGrey: return XTND_COLOR_GREY;
    case kKindPalette: return XTND_COLOR_PALETTE;
    default: return XTND_COLOR_FULL;
  }
}

// Bytes a row of width pixels needs before padding.
uint64_t RowNeed(uint32_t width, uint32_t bits) {
  return bits == 24 ? uint64_t(width) * 3 : bits == 8 ? width : (uint64_t(width) + 7) / 8;
}

// Head, block header and directory.
QrpDirectory CommonStart(ifile& in, char* title) {
  common_file_head head;
  in.Read(&head, sizeof head);
  if (head.check != kPhxHeadCheckValue) NotThisFormat();
  if (title) std::memcpy(title, head.title, 64);
  uint32_t block[32];
  in.Read(block, sizeof block);
  in.Seek(block[2], 0);
  const int32_t count = in.ReadCount(32);
  QrpDirectory d;
  for (int32_t i = 0; i < count; ++i) {
    unsigned char e[32];
    in.Read(e, sizeof e);
    uint32_t at, size;
    std::memcpy(&at, e + 4, 4);
    std::memcpy(&size, e + 8, 4);
    if (std::memcmp(e, "PMAP", 4) == 0) d.pmapAt = at, d.pmapSize = size;
    else if (std::memcmp(e, "PREV", 4) == 0) d.prevAt = at, d.prevSize = size;
    else if (std::memcmp(e, "LAYR", 4) == 0) d.layrAt = at, d.layrSize = size;
  }
  return d;
}

QrpHeader ReadHeader(ifile& in, uint32_t at) {
  QrpHeader h;
  in.Seek(at, 0);
  in.Read(&h, sizeof h);
  return h;
}

void ValidatePmap(const QrpHeader& h) {
  // The stored palette is read into the host's 256 entries whatever the data bytes say.
  if (h.kind == kKindPalette && h.entries > 256) NotThisFormat();
  if (h.dataBytes != 0) {
    static const uint32_t kBits[] = {1, 8, 24, 8};
    if (h.compression > 1 || h.kind > 3 || h.bits != kBits[h.kind]) NotThisFormat();
  }
  if (h.maskBytes != 0) {
    if (h.maskCompression > 1 || h.maskDepth > 1 || h.maskBits != (h.maskDepth ? 8u : 1u))
      NotThisFormat();
  }
}

// Rows of `stored` bytes must hold the width.
void CheckRows(uint32_t stored, uint32_t width, uint32_t bits) {
  if (stored < RowNeed(width, bits)) NotThisFormat();
}

void Report(XTNDProgressProc progress, uint64_t position, uint64_t range) {
  if (progress) progress(int32_t(position), int32_t(range));
}

// The progress of one plane: the file's bytes taken or given so far, reported after each row.
struct PlaneProgress {
  XTNDProgressProc progress;
  uint64_t& position;
  uint64_t range;
  static void Step(void* context, uint32_t bytes) {
    PlaneProgress& p = *static_cast<PlaneProgress*>(context);
    p.position += bytes;
    Report(p.progress, p.position, p.range);
  }
};

// The planes that follow the stream's position, read through the common library's buffered
// file opened on the same file (the stream opens it for others to read).
class PlaneSource {
 public:
  PlaneSource(const char* path, ifile& in) : file_(ropen(path, "r")) {
    if (!file_ || rseek(file_, long(in.Tell()), 0) != 0) Fail();
  }
  ~PlaneSource() {
    if (file_) rclose(file_);  // the common library's own close: no owner knows its files
  }
  PlaneSource(const PlaneSource&) = delete;
  PlaneSource& operator=(const PlaneSource&) = delete;

  // Reads height rows of `stored` bytes into rows of `stride`, raw or as one LZW stream
  // (compression 0 or 1); a short file or a broken stream fails with 12001. Stored rows
  // wider than the stride are read whole and cut to it (more rows than the plane's data
  // bytes can give fail as a short file would, before anything is allocated).
  void Read(uint32_t compression, uint8_t* plane, uint32_t stride, uint32_t stored, uint32_t height,
            uint32_t dataBytes, XTNDProgressProc progress, uint64_t& position, uint64_t range) {
    PlaneProgress p{progress, position, range};
    if (stored <= stride) {
      if (!ChunkReadPlane(file_, compression, plane, stored, stride, height, &PlaneProgress::Step, &p)) Fail();
      return;
    }
    const uint64_t most = compression == 0 ? dataBytes : ChunkLzwMaxOutput(dataBytes);
    if (uint64_t(stored) * height > most) Fail();
    std::unique_ptr<uint8_t[]> whole(new (std::nothrow) uint8_t[size_t(stored) * height]);
    if (!whole) throw ImagingError(kMsgNoMemory);
    if (!ChunkReadPlane(file_, compression, whole.get(), stored, stored, height, &PlaneProgress::Step, &p)) Fail();
    for (uint32_t y = 0; y < height; ++y) std::memcpy(plane + size_t(y) * stride, whole.get() + size_t(y) * stored, stride);
  }

 private:
  [[noreturn]] static void Fail() { throw ImagingError(kMsgReadFailed); }
  rFILE* file_;
};

void ReadRgbPalette(ifile& in, uint32_t* palette, uint32_t entries) {
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t rgb[3];
    in.Read(rgb, 3);
    palette[i] = rgb[0] | rgb[1] << 8 | uint32_t(rgb[2]) << 16;
  }
}

void SetFixedPalette(uint32_t kind, uint32_t* palette) {
  if (kind == kKindMono) {
    palette[0] = 0x000000;
    palette[1] = 0xFFFFFF;
  } else if (kind == kKindGrey) {
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  }
}

// Frees the record's buffers through its callback unless released.
struct ReleaseOnFailure {
  XTNDPicture* picture;
  ~ReleaseOnFailure() {
    if (picture && picture->release) picture->release(picture);
  }
};

// ---- Writing ----------------------------------------------------------------------------

// The file being written, through the common library's buffered file so that the planes go
// through its coder. The album program's stream makes (or empties) the file first, so a
// file that cannot be made fails with that stream's messages; later failures are 12003
// for a full disk and 12002 for anything else, as that stream gives them.
class QrpOut {
 public:
  explicit QrpOut(const char* path) {
    ofile(path).Flush();
    file_ = ropen(path, "w");
    if (!file_) ThrowMessage(kMsgWriteFailed);
  }
  ~QrpOut() {
    if (file_) rclose(file_);  // the common library's own close: no owner knows its files
  }
  QrpOut(const QrpOut&) = delete;
  QrpOut& operator=(const QrpOut&) = delete;

  void Write(const void* data, size_t n) {
    if (n && rwrite(data, unsigned(n), 1, file_) != 1) Fail();
  }
  void Seek(uint32_t at) {
    if (rseek(file_, long(at), 0) != 0) Fail();
  }
  // Writes height rows of rowBytes (null: zero rows) as one LZW stream; gives its bytes.
  uint32_t WritePlane(const uint8_t* plane, uint32_t rowBytes, uint32_t height, XTNDProgressProc progress,
                      uint64_t& position, uint64_t range) {
    PlaneProgress p{progress, position, range};
    uint32_t stored = 0;
    if (!ChunkWritePlane(file_, plane, rowBytes, rowBytes, height, &stored, progress ? &PlaneProgress::Step : nullptr, &p))
      Fail();
    return stored;
  }
  // Writes what is buffered and closes the file.
  void Close() {
    if (rseek(file_, 0, 1) != 0) Fail();
    rFILE* file = file_;
    file_ = nullptr;
    if (rclose(file) != 0) ThrowMessage(kMsgWriteFailed);
  }

 private:
  [[noreturn]] void Fail() { ThrowMessage(rdiskfull(file_) ? kMsgDiskFull : kMsgWriteFailed); }
  rFILE* file_ = nullptr;
};

void Put32(QrpOut& out, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  out.Write(bytes, 4);
}

void WriteRgbPalette(QrpOut& out, const uint32_t* palette, uint32_t entries) {
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t v = palette ? palette[i] : 0;
    const uint8_t rgb[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
    out.Write(rgb, 3);
  }
}

// Writes height rows as one LZW stream, inverted when asked; gives the stream's bytes.
uint32_t WritePlane(QrpOut& out, const uint8_t* plane, uint32_t rowBytes, uint32_t height,
                    bool invert, XTNDProgressProc progress, uint64_t& position, uint64_t range) {
  if (!invert) return out.WritePlane(plane, rowBytes, height, progress, position, range);
  const size_t bytes = size_t(rowBytes) * height;
  std::unique_ptr<uint8_t, void (*)(void*)> inverted(static_cast<uint8_t*>(ImageAlloc(bytes ? bytes : 1)), ImageFree);
  if (!inverted) throw ImagingError(kMsgNoMemory);
  for (size_t i = 0; i < bytes; ++i) inverted.get()[i] = uint8_t(~plane[i]);
  return out.WritePlane(inverted.get(), rowBytes, height, progress, position, range);
}

uint32_t ClampDpi(uint32_t dpi) {
  if (dpi == 0) dpi = 180;
  return dpi < 10 ? 10 : dpi > 9999 ? 9999 : dpi;
}

void PreviewSize(uint32_t width, uint32_t height, int32_t& w, int32_t& h) {
  for (uint32_t n = 100; n >= 1; --n) {
    w = int32_t(uint64_t(width) * n / 100);
    h = int32_t(uint64_t(height) * n / 100);
    if (w <= 96 && h <= 96) break;
  }
  if (w < 1) w = 1;
  if (h < 1) h = 1;
}

PaletteEntry EntryOf(uint32_t v) { return PaletteEntry{0, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)}; }

// The "PREV" chunk at `at`, where the file stands; gives its size.
uint32_t WritePreview(QrpOut& out, uint32_t at, const XTNDPicture& p) {
  ScopedImage preview;
  PreviewSize(p.width, p.height, preview->width, preview->height);
  preview->bits = uint16_t(p.bitsPerPixel);
  const uint32_t entries = p.paletteEntries == 0 || p.paletteEntries > 256 ? 256 : p.paletteEntries;
  if (p.bitsPerPixel == 1) {
    preview->paletteCount = 2;
  } else if (p.bitsPerPixel == 8) {
    preview->paletteCount = p.colorType == XTND_COLOR_GREY ? 256 : int32_t(entries);
    if (p.colorType == XTND_COLOR_GREY) preview->flags |= kImageGrey;
  }
  AllocImage(*preview);
  // The stretch fills only the picture's own bytes: the rows' padding is stored too.
  std::memset(preview->pixels, 0, size_t(preview->pixelBytes));
  for (int32_t i = 0; preview->palette && i < preview->paletteCount; ++i)
    preview->palette[i] = p.colorType == XTND_COLOR_GREY ? EntryOf(uint32_t(i) * 0x010101u)
                                                          : EntryOf(p.palette ? p.palette[i] : 0);
  ImageRecord source = {};
  source.width = int32_t(p.width);
  source.height = int32_t(p.height);
  source.bits = uint16_t(p.bitsPerPixel);
  source.rowBytes = int32_t(p.rowBytes);
  source.pixelBytes = int32_t(p.rowBytes * p.height);
  source.pixels = static_cast<uint8_t*>(p.pixels);
  source.flags = preview->flags & kImageGrey;
  std::vector<PaletteEntry> sourcePalette(preview->palette, preview->palette + (preview->palette ? preview->paletteCount : 0));
  source.paletteCount = preview->paletteCount;
  source.palette = sourcePalette.empty() ? nullptr : sourcePalette.data();
  StretchImage(*preview, source);

  QrpHeader h = {};
  h.width = uint32_t(preview->width);
  h.height = uint32_t(preview->height);
  h.xdpi = ClampDpi(p.xResolution);
  h.ydpi = ClampDpi(p.yResolution);
  h.kind = p.bitsPerPixel == 1 ? kKindMono : p.bitsPerPixel == 8 ? kKindPalette : kKindFull;
  h.rowBytes = uint32_t(preview->rowBytes);
  h.bits = p.bitsPerPixel;
  h.entries = p.bitsPerPixel <= 8 ? uint32_t(preview->paletteCount) : 0;
  h.compression = 1;
  out.Write(&h, sizeof h);
  uint32_t paletteBytes = 0;
  if (h.kind == kKindPalette) {
    for (int32_t i = 0; i < preview->paletteCount; ++i) {
      const uint8_t rgb[3] = {preview->palette[i].red, preview->palette[i].green, preview->palette[i].blue};
      out.Write(rgb, 3);
    }
    paletteBytes = 3 * uint32_t(preview->paletteCount);
  }
  const bool invert = h.kind == kKindMono &&
                      (preview->palette[0].red | preview->palette[0].green | preview->palette[0].blue) != 0;
  uint64_t unused = 0;
  h.dataBytes = WritePlane(out, preview->pixels, h.rowBytes, h.height, invert, nullptr, unused, 0);
  const uint32_t size = 128 + paletteBytes + h.dataBytes;
  out.Seek(at);
  out.Write(&h, sizeof h);
  out.Seek(at + size);
  return size;
}

void WriteDirectoryEntry(QrpOut& out, const char* tag, uint32_t at, uint32_t size) {
  out.Write(tag, 4);
  Put32(out, at);
  Put32(out, size);
  const uint8_t zero[20] = {};
  out.Write(zero, sizeof zero);
}

}  // namespace

void ReadQrpPicture(const char* path, char* title, XTNDPicture* p, XTNDProgressProc progress) {
  ifile in(path);
  const QrpDirectory d = CommonStart(in, title);
  if (d.pmapAt == 0) NotThisFormat();
  QrpHeader h = ReadHeader(in, d.pmapAt);
  ValidatePmap(h);
  p->width = h.width;
  p->height = h.height;
  p->xResolution = h.xdpi;
  p->yResolution = h.ydpi;
  p->bitsPerPixel = h.bits;
  p->paletteEntries = h.entries;
  p->rowBytes = h.rowBytes;
  p->colorType = ColourTypeOfKind(h.kind);
  const uint32_t expectMask = (p->colorType == XTND_COLOR_MONO || p->colorType == XTND_COLOR_PALETTE) ? 1 : 8;
  if ((h.flags & kNoMaskFlag) || h.maskBits != expectMask) {
    p->maskKind = XTND_MASK_NONE;
    p->maskBits = 0;
    p->maskRowBytes = 0;
  } else {
    p->maskKind = h.maskDepth ? XTND_MASK_8BIT : XTND_MASK_1BIT;
    p->maskBits = h.maskBits;
    p->maskRowBytes = h.maskRowBytes;
  }
  // What the host will allocate, checked before it does.
  if (h.dataBytes != 0) CheckRows(h.rowBytes, h.width, h.bits);
  const bool readMask = p->maskKind != XTND_MASK_NONE && h.maskBytes != 0;
  if (readMask) CheckRows(h.maskRowBytes, h.width, h.maskBits);

  if (!p->allocate || !p->allocate(p)) throw ImagingError(kMsgNoMemory);
  ReleaseOnFailure guard{p};
  p->background = h.kind == kKindFull ? (h.background & 0xFFFFFF) : h.background;
  const uint64_t range = d.pmapSize;
  uint64_t position = 0;
  Report(progress, position, range);
  h = ReadHeader(in, d.pmapAt);
  ValidatePmap(h);
  position += 128;
  Report(progress, position, range);
  if (h.kind == kKindMono || h.kind == kKindGrey) {
    if (p->palette) SetFixedPalette(h.kind, p->palette);
  } else if (h.kind == kKindPalette) {
    in.Seek((h.entries + 7) / 8, 1);
    if (p->palette) ReadRgbPalette(in, p->palette, h.entries);
    else in.Seek(3 * int64_t(h.entries), 1);
    position += (h.entries + 7) / 8 + 3 * uint64_t(h.entries);
    Report(progress, position, range);
  }
  const bool maskPlane = readMask && p->mask;
  if (h.dataBytes != 0 || maskPlane) {
    PlaneSource planes(path, in);
    if (h.dataBytes != 0)
      planes.Read(h.compression, static_cast<uint8_t*>(p->pixels), p->rowBytes, h.rowBytes, h.height, h.dataBytes,
                  progress, position, range);
    if (maskPlane)
      planes.Read(h.maskCompression, static_cast<uint8_t*>(p->mask), p->maskRowBytes, h.maskRowBytes, h.height,
                  h.maskBytes, progress, position, range);
  }
  guard.picture = nullptr;
}

void ReadQrpInformation(const char* path, char* title, XTNDPicture* info, XTNDPicture* preview) {
  ifile in(path);
  const QrpDirectory d = CommonStart(in, title);
  if (info && d.pmapAt != 0) {
    const QrpHeader h = ReadHeader(in, d.pmapAt);
    std::memset(info, 0, XTND_PICTURE_INFO_SIZE);
    info->width = h.width;
    info->height = h.height;
    info->xResolution = h.xdpi;
    info->yResolution = h.ydpi;
    info->colorType = ColourTypeOfKind(h.kind);
    info->bitsPerPixel = h.bits;
    info->paletteEntries = h.entries;
    info->rowBytes = h.rowBytes;
    if (!(h.flags & kNoMaskFlag)) {
      info->maskKind = h.maskDepth == 0 ? XTND_MASK_1BIT : h.maskDepth == 1 ? XTND_MASK_8BIT : XTND_MASK_NONE;
      info->maskBits = h.maskBits;
      info->maskRowBytes = h.maskRowBytes;
    }
  }
  if (preview && d.prevAt != 0) {
    const QrpHeader h = ReadHeader(in, d.prevAt);
    preview->width = h.width;
    preview->height = h.height;
    preview->xResolution = h.xdpi;
    preview->yResolution = h.ydpi;
    preview->bitsPerPixel = h.bits;
    preview->paletteEntries = h.entries;
    preview->rowBytes = h.rowBytes;
    preview->colorType = h.bits == 1 ? XTND_COLOR_MONO
                         : h.kind == kKindGrey ? XTND_COLOR_GREY
                         : h.kind == kKindPalette ? XTND_COLOR_PALETTE
                                                  : XTND_COLOR_FULL;
    preview->maskKind = XTND_MASK_NONE;
    preview->maskBits = 0;
    preview->maskRowBytes = 0;
    if (h.dataBytes != 0) {
      if (h.compression > 1 || (h.bits != 1 && h.bits != 8 && h.bits != 24)) NotThisFormat();
      CheckRows(h.rowBytes, h.width, h.bits);
    }
    if (preview->colorType == XTND_COLOR_PALETTE && h.entries > 256) NotThisFormat();
    if (!preview->allocate || !preview->allocate(preview)) throw ImagingError(kMsgNoMemory);
    ReleaseOnFailure guard{preview};
    if (preview->palette) {
      if (preview->colorType == XTND_COLOR_MONO) SetFixedPalette(kKindMono, preview->palette);
      else if (preview->colorType == XTND_COLOR_GREY) SetFixedPalette(kKindGrey, preview->palette);
    }
    if (preview->colorType == XTND_COLOR_PALETTE) {
      if (preview->palette) ReadRgbPalette(in, preview->palette, h.entries);
      else in.Seek(3 * int64_t(h.entries), 1);
    }
    uint64_t position = 0;
    if (h.dataBytes != 0)
      PlaneSource(path, in).Read(h.compression, static_cast<uint8_t*>(preview->pixels), preview->rowBytes,
                                 h.rowBytes, h.height, h.dataBytes, nullptr, position, 0);
    guard.picture = nullptr;
  }
}

uint32_t QrpFileTypeFlags(const char* path) {
  XTNDPicture info = {};
  bool layers;
  {
    ifile in(path);
    const QrpDirectory d = CommonStart(in, nullptr);
    layers = d.layrAt > 0 && d.layrSize > 0;
  }
  ReadQrpInformation(path, nullptr, &info, nullptr);
  uint32_t flags = 0x1010000;
  switch (info.colorType) {
    case XTND_COLOR_MONO: flags |= 0x1; break;
    case XTND_COLOR_GREY: flags |= 0x8; break;
    case XTND_COLOR_PALETTE: flags |= info.paletteEntries <= 16 ? 0x2 : 0x4; break;
    default: flags |= 0x10; break;
  }
  if (layers) flags |= XTND_FLAG_LAYERS;
  if (info.maskKind != XTND_MASK_NONE) flags |= XTND_FLAG_MASK;
  return flags;
}

void WriteQrpPicture(const char* path, const char* title, const XTNDPicture* src,
                     XTNDProgressProc progress) {
  XTNDPicture p = *src;
  const bool noMask = p.maskKind == XTND_MASK_NONE || !p.mask;
  if (noMask) {
    // A picture without a mask is stored with a mask of zeros (the plane coder's null plane).
    const bool oneBit = p.colorType == XTND_COLOR_MONO || p.colorType == XTND_COLOR_PALETTE;
    p.maskKind = oneBit ? XTND_MASK_1BIT : XTND_MASK_8BIT;
    p.maskBits = oneBit ? 1 : 8;
    p.maskRowBytes = uint32_t(RowBytes(p.width, int32_t(p.maskBits)));
    p.mask = nullptr;
  }
  std::unique_ptr<QrpOut> out;
  try {
    out = std::make_unique<QrpOut>(path);
    const uint64_t range = 2ull * p.maskRowBytes * p.height;
    uint64_t position = 0;
    Report(progress, position, range);

    common_file_head head;
    MakeFileHeader(&head, "PREF    ", title);
    std::memcpy(head.product, "QMF   ", 6);
    head.version = 2;
    head.type = 1;
    out->Write(&head, sizeof head);
    const uint8_t zeroBlock[128] = {};
    out->Write(zeroBlock, sizeof zeroBlock);

    const uint32_t prevAt = 256;
    const uint32_t prevSize = WritePreview(*out, prevAt, p);

    const uint32_t pmapAt = prevAt + prevSize;
    QrpHeader h = {};
    h.width = p.width;
    h.height = p.height;
    h.xdpi = ClampDpi(p.xResolution);
    h.ydpi = ClampDpi(p.yResolution);
    h.kind = p.colorType == XTND_COLOR_MONO ? kKindMono
             : p.colorType == XTND_COLOR_GREY ? kKindGrey
             : p.colorType == XTND_COLOR_PALETTE ? kKindPalette
                                                 : kKindFull;
    h.rowBytes = p.rowBytes;
    h.bits = p.bitsPerPixel;
    // A palette picture without a count is written with all 2^bits entries.
    h.entries = h.kind == kKindPalette && p.paletteEntries == 0 ? (1u << p.bitsPerPixel) : p.paletteEntries;
    h.compression = 1;
    h.maskDepth = p.maskKind == XTND_MASK_1BIT ? 0 : 1;
    h.maskRowBytes = p.maskRowBytes;
    h.maskBits = p.maskBits;
    h.maskCompression = 1;
    h.flags = noMask ? kNoMaskFlag : 0;
    h.background = h.kind == kKindFull
                       ? ((p.background & 0xFF00FF00u) | (p.background & 0xFF) << 16 | (p.background >> 16 & 0xFF))
                       : p.background;
    out->Write(&h, sizeof h);
    uint32_t palettePart = 0;
    if (h.kind == kKindPalette) {
      const std::vector<uint8_t> bitArray((h.entries + 7) / 8, 0);
      out->Write(bitArray.data(), bitArray.size());
      WriteRgbPalette(*out, p.palette, h.entries);
      palettePart = uint32_t(bitArray.size()) + 3 * h.entries;
    }
    const bool invert = h.kind == kKindMono && p.palette && p.palette[0] != 0;
    h.dataBytes = WritePlane(*out, static_cast<const uint8_t*>(p.pixels), p.rowBytes, p.height, invert,
                             progress, position, range);
    h.maskBytes = WritePlane(*out, static_cast<const uint8_t*>(p.mask), p.maskRowBytes, p.height, false,
                             progress, position, range);
    const uint32_t pmapSize = 128 + palettePart + h.dataBytes + h.maskBytes;
    out->Seek(pmapAt);
    out->Write(&h, sizeof h);

    const uint32_t maskAt = pmapAt + pmapSize;
    out->Seek(maskAt);
    uint8_t mask[328] = {};
    mask[0] = 1;  // one mask, the current one is 0
    uint8_t* rec = mask + 8;
    const char* name = "ﾏｽｸ1";
    std::memcpy(rec, name, std::strlen(name));
    const uint32_t maskValues[] = {p.width, p.height, p.maskBits == 1 ? 0u : 1u, p.maskRowBytes, p.maskBits};
    std::memcpy(rec + 256, maskValues, sizeof maskValues);
    out->Write(mask, sizeof mask);

    const uint32_t dirAt = maskAt + sizeof mask;
    Put32(*out, 3);
    WriteDirectoryEntry(*out, "PREV", prevAt, prevSize);
    WriteDirectoryEntry(*out, "PMAP", pmapAt, pmapSize);
    WriteDirectoryEntry(*out, "MASK", maskAt, sizeof mask);
    out->Seek(128);
    const uint32_t block[4] = {256, prevSize + pmapSize + uint32_t(sizeof mask), dirAt, 96};
    out->Write(block, sizeof block);
    out->Close();
    out.reset();
  } catch (...) {
    out.reset();
    DeleteFileA(path);
    throw;
  }
}

const XTNDInfo* PhxQrpInfo() {
  static XTNDInfo info = [] {
    XTNDInfo i = {};
    std::strcpy(i.description, "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ");
    std::memcpy(i.formatName, "QRP", 4);
    i.entry = &PhxQrpEntry;
    i.flags = 0x010B001F;
    return i;
  }();
  return &info;
}

int32_t XTND_CALL PhxQrpEntry(XTNDRequest* request, ...) {
  va_list args;
  va_start(args, request);
  struct EndArgs {
    va_list& a;
    ~EndArgs() { va_end(a); }
  } end{args};
  switch (request->command) {
    case XTND_CMD_SUPPORTS: {
      // Never the concurrent reads: the common library's plane coder serves one stream at a
      // time in the whole process, so these files are read on one thread.
      const uint32_t n = va_arg(args, uint32_t);
      return n <= 5 || n == 9 || n == 12 || n == 13 ? 1 : 0;
    }
    case XTND_CMD_READ:
    case XTND_CMD_WRITE: {
      const char* path = va_arg(args, const char*);
      char* title = va_arg(args, char*);
      XTNDPicture* picture = va_arg(args, XTNDPicture*);
      uint32_t* options = va_arg(args, uint32_t*);
      (void)va_arg(args, int32_t);
      (void)va_arg(args, void*);
      XTNDProgressProc progress = va_arg(args, XTNDProgressProc);
      if (options) *options = 0;
      if (request->command == XTND_CMD_READ)
        ReadQrpPicture(path, title, picture, progress);
      else
        WriteQrpPicture(path, title, picture, progress);
      return 1;
    }
    case XTND_CMD_READ_WITH_OPTION:
    case XTND_CMD_WRITE_WITH_OPTION: {
      const char* path = va_arg(args, const char*);
      char* title = va_arg(args, char*);
      XTNDPicture* picture = va_arg(args, XTNDPicture*);
      (void)va_arg(args, uint32_t);
      XTNDProgressProc progress = va_arg(args, XTNDProgressProc);
      if (request->command == XTND_CMD_READ_WITH_OPTION)
        ReadQrpPicture(path, title, picture, progress);
      else
        WriteQrpPicture(path, title, picture, progress);
      return 1;
    }
    case XTND_CMD_INFORMATION: {
      const char* path = va_arg(args, const char*);
      char* title = va_arg(args, char*);
      XTNDPicture* info = va_arg(args, XTNDPicture*);
      XTNDPicture* preview = va_arg(args, XTNDPicture*);
      ReadQrpInformation(path, title, info, preview);
      return 1;
    }
    case XTND_CMD_FILE_TYPE: {
      const char* path = va_arg(args, const char*);
      uint32_t* flags = va_arg(args, uint32_t*);
      const uint32_t f = QrpFileTypeFlags(path);
      if (flags) *flags = f;
      return 1;
    }
    default:
      return 1;
  }
}
