/*
 * Puts pictures and enhanced metafiles on the Windows clipboard by delayed rendering, and builds
 * the blocks that go there. The copy functions reach the current PhxClipData object, whose
 * PutPicture or PutMetafile keeps the data and announces its formats with null handles.
 * RenderFormat later makes one format from the kept data, while RenderAllFormats makes the whole
 * set and gives it away. The picture block is the common source: the DIB is built from it, and the
 * metafile picture from that DIB. The owner window has to be set first, because delayed formats
 * are asked for through its messages.
 */
#include "phx/windows/PhxClipData.h"

#include "phx/core/catalog/CatalogHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"

namespace {

// The object constructed last. A destructor clears this only while it still names the object being
// destroyed, so an older object cannot unhook a newer one.
PhxClipData* gClipOwner = nullptr;

constexpr const char* kRetouchClassName = "RTX.Document.1";
constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_DDESHARE;

// Returns a block the caller owns, or null. With null bytes the block is only allocated, and a
// size of 0 still gets one byte, because a movable allocation of 0 bytes yields a discarded block
// that cannot be locked.
HGLOBAL NewClipBlock(const void* bytes, size_t size, bool zeroed = true) {
  ScopedGlobal h(GlobalAlloc(kBlockFlags | (zeroed ? GMEM_ZEROINIT : 0), size ? size : 1));
  if (!h) return nullptr;
  if (bytes && size) {
    ScopedGlobalLock p(h.Get());
    if (!p) return nullptr;
    std::memcpy(p.Get(), bytes, size);
  }
  return h.Release();
}

HGLOBAL CopyClipBlock(HGLOBAL source) {
  if (!source) return nullptr;
  // GlobalSize may report more than was asked for at allocation, so a copy can carry spare bytes
  // at its end. Readers go by the sizes in the head.
  const size_t size = GlobalSize(source);
  ScopedGlobalLock p(source);
  if (!p) return nullptr;
  return NewClipBlock(p.Get(), size);
}

HGLOBAL OwnerLinkBlock() {
  // The class name, then empty document and item names and the closing zero.
  char buffer[2048] = {};
  std::strcpy(buffer, kRetouchClassName);
  // The 14 characters of the class name and four zeros make 18 bytes: one zero ends the class
  // name, two are the empty names and one closes the list.
  return NewClipBlock(buffer, std::strlen(buffer) + 4);
}

HGLOBAL MarkerBlock() { return NewClipBlock(nullptr, 1); }

// Rounded hundredths of a millimetre at the display's resolution.
LONG ClipHimetric(double pixels, int perInch) {
  // 100 pixels at 96 per inch give 100 * 2540 / 96 = 2645.8, stored as 2646. A resolution of 0 or
  // less counts as 96.
  return static_cast<LONG>(std::floor(pixels * 2540.0 / (perInch > 0 ? perInch : 96) + 0.5));
}

// The metafile stays the caller's when this returns null. On success the block names it, so the
// caller has to let go of its own handle or the metafile would be deleted twice.
HGLOBAL MetafilePictBlock(HMETAFILE metafile, LONG xExt, LONG yExt) {
  HGLOBAL h = GlobalAlloc(kBlockFlags | GMEM_ZEROINIT, sizeof(METAFILEPICT));
  if (!h) return nullptr;
  {
    ScopedGlobalLock lock(h);
    auto* mp = lock.As<METAFILEPICT>();
    // MM_ANISOTROPIC lets the receiving program stretch the picture freely; the extents are then
    // only a suggested size.
    mp->mm = MM_ANISOTROPIC;
    mp->xExt = xExt;
    mp->yExt = yExt;
    mp->hMF = metafile;
  }
  return h;
}

void FreeMetafilePict(HGLOBAL h) {
  if (!h) return;
  ScopedGlobal block(h);
  // Declared after the block's owner, so the lock is given up before the block itself is freed.
  ScopedGlobalLock mp(block.Get());
  if (mp && mp.As<METAFILEPICT>()->hMF) DeleteMetaFile(mp.As<METAFILEPICT>()->hMF);
}

// A METAFILEPICT block frees the metafile it names along with itself.
struct MetafilePictTraits {
  static HGLOBAL None() { return nullptr; }
  static bool IsValid(HGLOBAL h) { return h != nullptr; }
  static void Close(HGLOBAL h) { FreeMetafilePict(h); }
};
using ScopedMetafilePict = scoped_detail::Owner<HGLOBAL, MetafilePictTraits>;

HGLOBAL MetafilePictFromEnhanced(HENHMETAFILE emf) {
  ScopedCreateDC screenDC(CreateICA("DISPLAY", nullptr, nullptr, nullptr));
  if (!screenDC) return nullptr;
  HDC screen = screenDC.Get();
  HGLOBAL result = nullptr;
  // The first call only asks for the size. The second must deliver exactly that many bytes,
  // otherwise the conversion counts as failed.
  const UINT size = GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, screen);
  std::vector<BYTE> bits(size);
  if (size && GetWinMetaFileBits(emf, size, bits.data(), MM_ANISOTROPIC, screen) == size) {
    if (ScopedMetaFile mf{SetMetaFileBitsEx(size, bits.data())}) {
      ENHMETAHEADER head{};
      GetEnhMetaFileHeader(emf, sizeof head, &head);
      const int hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
      const int hsize = GetDeviceCaps(screen, HORZSIZE), vsize = GetDeviceCaps(screen, VERTSIZE);
      // The frame is in hundredths of a millimetre, and pixels per millimetre times 0.01 turns it
      // into pixels. A frame 2540 wide on a screen of 1920 pixels over 480 mm gives 2540 * 4 *
      // 0.01 = 101.6 pixels; at 96 per inch ClipHimetric makes that 2688. The size thus follows
      // the logical inch, as it does for bitmaps.
      const double w = (head.rclFrame.right - head.rclFrame.left) * double(hres) / (hsize > 0 ? hsize : 1) * 0.01;
      const double h = (head.rclFrame.bottom - head.rclFrame.top) * double(vres) / (vsize > 0 ? vsize : 1) * 0.01;
      result = MetafilePictBlock(mf.Get(), ClipHimetric(w, GetDeviceCaps(screen, LOGPIXELSX)),
                                 ClipHimetric(h, GetDeviceCaps(screen, LOGPIXELSY)));
      // The block names the metafile and frees it from now on.
      if (result) mf.Release();
    }
  }
  return result;
}

// Only 8-bit pictures carry a palette in the block. A count of 16 gives 16 entries, or 64 bytes; a
// count of 0 stands for a full 256.
int32_t ClipPaletteColours(const ImageRecord& p) {
  if (p.bits != 8) return 0;
  return p.paletteCount > 0 ? p.paletteCount : 256;
}

}  // namespace

// Lays the parts out one after another with no offsets stored, so a reader finds each part by
// adding up the sizes in the head. The vector starts zeroed, and whatever is not copied stays zero
// at its full length.
std::vector<uint8_t> BuildClipPictureBlock(const ImageRecord& p, const char* name) {
  ClipPictureHead head{};
  head.version = 0x00010001;
  head.flags = p.flags;
  head.reserved = static_cast<uint16_t>(p.reserved);
  head.width = p.width;
  head.height = p.height;
  head.bits = p.bits;
  head.xResolution = 180;
  head.yResolution = 180;
  head.colours = ClipPaletteColours(p);
  head.rowBytes = p.rowBytes;
  head.maskRowBytes = p.maskRowBytes;
  head.pixelBytes = p.pixelBytes;
  head.maskBytes = p.maskRowBytes * p.height;
  head.keyColour = p.keyColour;
  head.nameBytes = name ? static_cast<int32_t>(std::strlen(name) + 1) : 0;

  const size_t paletteBytes = size_t(head.colours) * 4;
  std::vector<uint8_t> block(sizeof head + paletteBytes + size_t(head.pixelBytes) + size_t(head.maskBytes) +
                             size_t(head.nameBytes));
  std::memcpy(block.data(), &head, sizeof head);
  uint8_t* at = block.data() + sizeof head;
  // Entries past the picture's palette stay zero.
  const int32_t held = p.palette ? (p.paletteCount > 0 ? p.paletteCount : 256) : 0;
  for (int32_t i = 0; i < head.colours && i < held; ++i) {
    at[4 * i] = 0;
    at[4 * i + 1] = p.palette[i].red;
    at[4 * i + 2] = p.palette[i].green;
    at[4 * i + 3] = p.palette[i].blue;
  }
  at += paletteBytes;
  if (p.pixels && head.pixelBytes > 0) std::memcpy(at, p.pixels, size_t(head.pixelBytes));
  at += head.pixelBytes;
  // The room for the mask is reserved from its row size even when the flag is not set, and then
  // stays zero. The position moves on either way, so the name still lands where the head's sizes
  // place it.
  if ((p.flags & kImageHasMask) && p.mask && head.maskBytes > 0) std::memcpy(at, p.mask, size_t(head.maskBytes));
  at += head.maskBytes;
  if (head.nameBytes) std::memcpy(at, name, size_t(head.nameBytes));
  return block;
}

// Works from the block alone, so it serves both a held picture and one just built. Returns null
// for a short block, an empty picture or a depth other than 1, 8 or 24 bits.
HGLOBAL DibFromPictureBlock(const uint8_t* block, size_t size) {
  if (!block || size < sizeof(ClipPictureHead)) return nullptr;
  ClipPictureHead head;
  std::memcpy(&head, block, sizeof head);
  if (head.width <= 0 || head.height <= 0 || (head.bits != 1 && head.bits != 8 && head.bits != 24)) return nullptr;
  const size_t palette = size_t(head.colours > 0 ? head.colours : 0) * 4;
  const size_t pixelsAt = sizeof head + palette;
  // The size has to cover each row read below. It may be larger than needed, since mask and name
  // follow the pixels and a global block can be rounded up.
  if (head.rowBytes <= 0 || pixelsAt + size_t(head.rowBytes) * size_t(head.height) > size) return nullptr;
  // An 8-bit bitmap gets a full table of 256 entries however few colours the picture has; those
  // beyond its palette are black.
  const int tableColours = head.bits == 1 ? 2 : head.bits == 8 ? 256 : 0;
  // Bitmap rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 4
  // units of 32 bits, or 16 bytes.
  const size_t stride = ((size_t(head.width) * head.bits + 31) / 32) * 4;
  const size_t total = sizeof(BITMAPINFOHEADER) + tableColours * sizeof(RGBQUAD) + stride * head.height;
  HGLOBAL h = GlobalAlloc(kBlockFlags, total);
  if (!h) return nullptr;
  ScopedGlobalLock lock(h);
  auto* out = lock.As<uint8_t>();
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = head.width;
  bih.biHeight = head.height;
  bih.biPlanes = 1;
  bih.biBitCount = static_cast<WORD>(head.bits);
  bih.biCompression = BI_RGB;
  bih.biSizeImage = static_cast<DWORD>(stride * head.height);
  bih.biClrUsed = static_cast<DWORD>(tableColours);
  std::memcpy(out, &bih, sizeof bih);
  auto* table = reinterpret_cast<RGBQUAD*>(out + sizeof bih);
  if (head.bits == 1) {
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  } else if (head.bits == 8) {
    const uint8_t* pal = block + sizeof head;
    for (int i = 0; i < 256; ++i) {
      table[i] = RGBQUAD{0, 0, 0, 0};
      // The block stores zero, red, green, blue, while RGBQUAD starts with blue, so the indices
      // run backwards.
      if (i < head.colours) table[i] = RGBQUAD{pal[4 * i + 3], pal[4 * i + 2], pal[4 * i + 1], 0};
    }
  }
  uint8_t* bits = out + sizeof bih + tableColours * sizeof(RGBQUAD);
  // The picture's rows may be padded differently from the bitmap's. Taking the shorter length
  // keeps both the read and the write inside their row, and the clearing below leaves any
  // remainder zero.
  const size_t copy = std::min(stride, size_t(head.rowBytes));
  // The picture's top row is the bitmap's last.
  for (int y = 0; y < head.height; ++y) {
    uint8_t* row = bits + stride * size_t(head.height - 1 - y);
    std::memset(row, 0, stride);
    std::memcpy(row, block + pixelsAt + size_t(head.rowBytes) * y, copy);
  }
  lock.Unlock();
  return h;
}

HGLOBAL MetafilePictFromDib(HGLOBAL dib) {
  if (!dib) return nullptr;
  ScopedGlobalLock lock(dib);
  auto* info = lock.As<BITMAPINFO>();
  if (!info) return nullptr;
  const LONG w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
  // The pixels are found through biClrUsed, so the bitmap has to state its table size there, as
  // DibFromPictureBlock does. An 8-bit bitmap with 0 in that field would have its table read as
  // pixels.
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize +
                        info->bmiHeader.biClrUsed * sizeof(RGBQUAD);
  HGLOBAL result = nullptr;
  if (HDC mdc = CreateMetaFileA(nullptr)) {
    SetWindowOrgEx(mdc, 0, 0, nullptr);
    // The window is as large as the bitmap, so one logical unit is one pixel and the player's
    // viewport decides the final size.
    SetWindowExtEx(mdc, w, h, nullptr);
    StretchDIBits(mdc, 0, 0, w, h, 0, 0, w, h, bits, info, DIB_RGB_COLORS, SRCCOPY);
    if (ScopedMetaFile mf{CloseMetaFile(mdc)}) {
      ScopedGetDC screen(nullptr);
      const int px = GetDeviceCaps(screen.Get(), LOGPIXELSX), py = GetDeviceCaps(screen.Get(), LOGPIXELSY);
      result = MetafilePictBlock(mf.Get(), ClipHimetric(w, px), ClipHimetric(h, py));
      // The block now names the metafile, so the local owner must not delete it. Without a block
      // it still does.
      if (result) mf.Release();
    }
  }
  return result;
}

HGLOBAL ClipboardDib(const ImageRecord& picture) {
  const std::vector<uint8_t> block = BuildClipPictureBlock(picture, nullptr);
  return DibFromPictureBlock(block.data(), block.size());
}

HGLOBAL ClipboardMetafile(const ImageRecord& picture) {
  ScopedGlobal dib(ClipboardDib(picture));
  return MetafilePictFromDib(dib.Get());
}

UINT DocumentClipboardFormat() {
  static UINT format = RegisterClipboardFormatA("Corvinaドキュメント");
  return format;
}

PhxClipData::PhxClipData()
    : native_(RegisterClipboardFormatA("Native")),
      ownerLink_(RegisterClipboardFormatA("OwnerLink")),
      marker_(RegisterClipboardFormatA("Corvinaフォトレタッチ 1.0 画像")),
      document_(DocumentClipboardFormat()) {
  // The sink set below stays installed after this object is gone. Its functions look up the
  // current object on each call and return false when there is none.
  gClipOwner = this;
  // Entries hand their pictures to the program's owner through the catalog.
  ClipboardSink sink;
  sink.picture = &CopyPictureToClipboard;
  sink.metafile = &CopyMetafileToClipboard;
  SetClipboardSink(sink);
}

PhxClipData::~PhxClipData() {
  if (gClipOwner == this) gClipOwner = nullptr;
  Clear();
}

PhxClipData* PhxClipData::Current() { return gClipOwner; }

// All memory is obtained before the clipboard is touched, so a failure leaves both the clipboard
// and the held data as they were, and the document block still belongs to the caller.
bool PhxClipData::PutPicture(const ImageRecord& picture, HGLOBAL document, const char* name) {
  ScopedGlobal link(OwnerLinkBlock());
  const std::vector<uint8_t> bytes = BuildClipPictureBlock(picture, name);
  ScopedGlobal block(link ? NewClipBlock(bytes.data(), bytes.size()) : nullptr);
  if (!link || !block) return false;
  if (!OpenClipboard(owner_)) return false;
  // Emptying sends WM_DESTROYCLIPBOARD, which frees what was held before.
  EmptyClipboard();
  // The new blocks are still locals here, so neither the message nor this call can free them. It
  // also drops a held metafile, which keeps picture and metafile from being held together.
  Clear();
  // A null handle announces a format without data. The private formats come first because programs
  // that walk the list tend to take the first one they know.
  SetClipboardData(native_, nullptr);
  SetClipboardData(ownerLink_, nullptr);
  SetClipboardData(marker_, nullptr);
  SetClipboardData(CF_DIB, nullptr);
  SetClipboardData(CF_METAFILEPICT, nullptr);
  if (document) SetClipboardData(document_, nullptr);
  CloseClipboard();
  picture_ = std::move(block);
  link_ = std::move(link);
  documentBlock_.Reset(document);
  return true;
}

bool PhxClipData::PutMetafile(HENHMETAFILE metafile) {
  if (!metafile || !OpenClipboard(owner_)) return false;
  EmptyClipboard();
  Clear();
  SetClipboardData(CF_ENHMETAFILE, nullptr);
  SetClipboardData(CF_METAFILEPICT, nullptr);
  CloseClipboard();
  metafile_ = metafile;
  return true;
}

// Runs while the requesting program has the clipboard open, so it must not open it again. It hands
// out copies or newly made blocks, because the held data is needed for later requests.
void PhxClipData::RenderFormat(UINT format) {
  // A held metafile excludes a held picture, so other formats have no data in this case.
  if (metafile_) {
    if (format == CF_ENHMETAFILE) {
      if (HENHMETAFILE copy = CopyEnhMetaFileA(metafile_, nullptr))
        if (!SetClipboardData(CF_ENHMETAFILE, copy)) DeleteEnhMetaFile(copy);
    } else if (format == CF_METAFILEPICT) {
      ScopedMetafilePict pict(MetafilePictFromEnhanced(metafile_));
      // The clipboard owns the block once it takes it.
      if (pict && SetClipboardData(CF_METAFILEPICT, pict.Get())) pict.Release();
    }
    return;
  }
  if (!picture_) return;
  if (format == CF_METAFILEPICT) {
    ScopedGlobal dib(PictureDib());
    ScopedMetafilePict pict(MetafilePictFromDib(dib.Get()));
    if (pict && SetClipboardData(format, pict.Get())) pict.Release();
    return;
  }
  ScopedGlobal block;
  if (format == native_) {
    block.Reset(CopyClipBlock(picture_.Get()));
  } else if (format == ownerLink_) {
    block.Reset(CopyClipBlock(link_.Get()));
  } else if (format == marker_) {
    block.Reset(MarkerBlock());
  } else if (format == CF_DIB) {
    block.Reset(PictureDib());
  } else if (format == document_ && documentBlock_) {
    block.Reset(CopyClipBlock(documentBlock_.Get()));
  }
  // The clipboard owns the block once it takes it.
  if (block && SetClipboardData(format, block.Get())) block.Release();
}

HGLOBAL PhxClipData::PictureDib() const {
  const size_t size = GlobalSize(picture_.Get());
  ScopedGlobalLock p(picture_.Get());
  return p ? DibFromPictureBlock(p.As<const uint8_t>(), size) : nullptr;
}

// Hands over finished data, after which the object holds nothing. What has to be converted is made
// before the clipboard is opened, so a failed conversion never leaves a half-filled clipboard.
void PhxClipData::RenderAllFormats() {
  bool placed = false;
  if (metafile_) {
    HENHMETAFILE emf = metafile_;
    // Detached first: emptying the clipboard sends the message that leads to Clear, which would
    // delete the metafile about to be handed over.
    metafile_ = nullptr;
    ScopedMetafilePict pict(MetafilePictFromEnhanced(emf));
    if (pict && OpenClipboard(owner_)) {
      EmptyClipboard();
      SetClipboardData(CF_ENHMETAFILE, emf);
      SetClipboardData(CF_METAFILEPICT, pict.Release());
      CloseClipboard();
      placed = true;
    } else {
      DeleteEnhMetaFile(emf);
    }
  } else if (picture_ && link_) {
    ScopedGlobal marker(MarkerBlock());
    ScopedGlobal dib(PictureDib());
    ScopedMetafilePict pict(MetafilePictFromDib(dib.Get()));
    // Moved only after the bitmap is made, since PictureDib reads the held picture. If the
    // clipboard cannot be opened, these locals free the blocks.
    ScopedGlobal block(std::move(picture_)), link(std::move(link_)), document(std::move(documentBlock_));
    if (marker && dib && pict && OpenClipboard(owner_)) {
      // Emptying sends WM_DESTROYCLIPBOARD: the blocks are detached already.
      EmptyClipboard();
      SetClipboardData(native_, block.Release());
      SetClipboardData(ownerLink_, link.Release());
      SetClipboardData(marker_, marker.Release());
      SetClipboardData(CF_DIB, dib.Release());
      SetClipboardData(CF_METAFILEPICT, pict.Release());
      if (document) SetClipboardData(document_, document.Release());
      CloseClipboard();
      placed = true;
    }
  }
  // Formats that were announced but could not be supplied are withdrawn. The owner test keeps
  // another program's contents from being thrown away. A call with nothing held comes through here
  // as well.
  if (!placed && owner_ && GetClipboardOwner() == owner_ && OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

void PhxClipData::Clear() {
  picture_.Reset();
  link_.Reset();
  documentBlock_.Reset();
  if (metafile_) {
    DeleteEnhMetaFile(metafile_);
    metafile_ = nullptr;
  }
}

// When this returns false the document block still belongs to the caller.
bool CopyPictureToClipboard(const ImageRecord& picture, HGLOBAL document, const char* name) {
  PhxClipData* owner = PhxClipData::Current();
  return owner && owner->PutPicture(picture, document, name);
}

bool CopyMetafileToClipboard(HENHMETAFILE metafile) {
  PhxClipData* owner = PhxClipData::Current();
  return owner && owner->PutMetafile(metafile);
}
