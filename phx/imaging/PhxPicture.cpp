// Pictures with a physical resolution and their drawing with transparency.
#include "phx/imaging/PhxPicture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "albumpicture/Drawing.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImagingError.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxWall.h"
#include "albumpicture/XTDImage.h"

namespace {

// Covers the signed 16-bit coordinate range, so Draw can use DrawRect without really clipping.
constexpr RECT kNoClip = {-32768, -32768, 32767, 32767};
constexpr int32_t kDefaultDpi = 180;

// A top-down DIB header for a plane: depth, and a colour table of `entries` from the palette
// (or the {white, black} table of a mask).
struct DibHeader {
  // The colour table must follow the header directly, because the struct is passed on as a
  // BITMAPINFO.
  BITMAPINFOHEADER head;
  RGBQUAD colours[256];
};

void MakeHeader(DibHeader& h, int32_t width, int32_t height, int bits) {
  std::memset(&h, 0, sizeof h);
  h.head.biSize = sizeof h.head;
  h.head.biWidth = width;
  // A negative height marks the rows as top first, the order in which the record's planes are
  // stored.
  h.head.biHeight = -height;
  h.head.biPlanes = 1;
  h.head.biBitCount = WORD(bits);
  h.head.biCompression = BI_RGB;
}

}  // namespace

// The destructor frees record_, so the picture works on its own copy. The record is cleared first
// because CopyImage writes into an existing one.
PhxPicture::PhxPicture(const ImageRecord& record, int32_t xdpi, int32_t ydpi) : xdpi_(xdpi), ydpi_(ydpi) {
  ClearImage(record_);
  CopyImage(record_, record);
}

PhxPicture::~PhxPicture() { FreeImage(record_); }

// The caller owns the result. An equal size is a plain copy; otherwise the format fields are set
// before AllocImage, which needs them to size the planes, and StretchImage fills the new picture.
PhxPicture* PhxPicture::PhxPictureScaled(const PhxPicture& other, SIZE size) {
  std::unique_ptr<PhxPicture> p(new PhxPicture());
  p->xdpi_ = other.xdpi_;
  p->ydpi_ = other.ydpi_;
  // Has to come before anything that can throw: when p is unwound, the destructor calls FreeImage
  // on this record.
  ClearImage(p->record_);
  if (size.cx == other.record_.width && size.cy == other.record_.height) {
    CopyImage(p->record_, other.record_);
    return p.release();
  }
  ImageRecord& r = p->record_;
  r.flags = other.record_.flags;
  r.bits = other.record_.bits;
  r.keyColour = other.record_.keyColour;
  r.paletteCount = other.record_.paletteCount;
  r.width = size.cx;
  r.height = size.cy;
  try {
    AllocImage(r);
    CopyImagePalette(r, other.record_);
    StretchImage(r, other.record_);
  } catch (...) {
    // The record is freed and cleared before the rethrow, so the destructor's FreeImage then meets
    // an empty record.
    FreeImage(r);
    ClearImage(r);
    throw;
  }
  return p.release();
}

PhxPicture* PhxPicture::PhxPictureFromFile(XTDList& list, const char* path, XTNDProgressProc progress) {
  std::unique_ptr<PhxPicture> p(new PhxPicture());
  ClearImage(p->record_);
  XTDImage image;
  list.Read(path, nullptr, image, 0, progress, nullptr);
  p->xdpi_ = int32_t(image.Picture().xResolution);
  p->ydpi_ = int32_t(image.Picture().yResolution);
  image.ToImageRecord(p->record_);
  return p.release();
}

// With render set, the part is loaded through LoadPictureSized, and one without a mask gets one
// built from its palette entry nearest to white, so white areas become transparent when drawn.
// Without render the picture stays as LoadPicture gives it. An index out of range throws.
PhxPicture* PhxPicture::PhxPictureFromParts(const char* path, int index, bool render) {
  std::unique_ptr<PhxPicture> p(new PhxPicture());
  ClearImage(p->record_);
  PhxParts parts(path, 0);
  if (render) {
    parts.LoadPictureSized(index, p->record_);
    if (!(p->record_.flags & kImageHasMask) || !p->record_.mask)
      BuildKeyColourMask(p->record_, NearestPaletteIndex(p->record_, 255, 255, 255));
  } else {
    parts.LoadPicture(index, p->record_);
  }
  XTNDPicture info;
  parts.GetItemInfo(index, &info);
  p->xdpi_ = int32_t(info.xResolution);
  p->ydpi_ = int32_t(info.yResolution);
  return p.release();
}

PhxPicture* PhxPicture::PhxPictureFromFrame(int index, bool frame) {
  std::unique_ptr<PhxPicture> p(new PhxPicture());
  ClearImage(p->record_);
  PhxWall& library = frame ? PictureFrames() : PaneWallpapers();
  if (!library.LoadImage(index, p->record_)) throw ImagingError(kMsgPartsRead);
  // Frames and wallpapers are given the default resolution in both directions.
  p->xdpi_ = p->ydpi_ = kDefaultDpi;
  return p.release();
}

// HiMetric is a hundredth of a millimetre, 2540 to the inch. 100 pixels at 180 dpi are 1411.1,
// rounded to 1411. A resolution of 0 or less counts as 180, so the division is always by a
// positive number.
int32_t PhxPicture::WidthHiMetric() const {
  const double dpi = xdpi_ > 0 ? xdpi_ : kDefaultDpi;
  return int32_t(std::floor(record_.width * 2540.0 / dpi + 0.5));
}

int32_t PhxPicture::HeightHiMetric() const {
  const double dpi = ydpi_ > 0 ? ydpi_ : kDefaultDpi;
  return int32_t(std::floor(record_.height * 2540.0 / dpi + 0.5));
}

// Bilinear scaling in place. It handles three bytes per pixel, so the record must be 24-bit, and
// the new size must be positive. s refers to record_ itself, so the old picture is released only
// after the last pixel has been computed.
void PhxPicture::Resample(int32_t width, int32_t height) {
  const ImageRecord& s = record_;
  if (width == s.width && height == s.height) return;
  ScopedImage out;
  out->flags = s.flags;
  out->bits = s.bits;
  out->keyColour = s.keyColour;
  out->paletteCount = s.paletteCount;
  out->width = width;
  out->height = height;
  AllocImage(*out);
  CopyImagePalette(*out, s);
  const bool smaller = width < s.width && height < s.height;
  // Positions are in 1/1024 of a source pixel. When both sides shrink, sampling starts in the
  // middle of the source span: from 400 to 100 pixels the offset is 2048, two pixels into a span
  // of four. Otherwise it is half a pixel back, which lines up the pixel centres.
  const int32_t ox = smaller ? s.width * 512 / width : -512;
  const int32_t oy = smaller ? s.height * 512 / height : -512;
  for (int32_t y = 0; y < height; ++y) {
    // MulDiv keeps the product in 64 bits, where y * s.height * 1024 could overflow 32.
    const int32_t sy = MulDiv(y, s.height * 1024, height) + oy;
    const int32_t r = sy < 0 ? 0 : (sy / 1024 < s.height - 1 ? sy / 1024 : s.height - 1);
    const int32_t fy = sy & 1023;
    const int32_t r2 = r + 1 < s.height ? r + 1 : r;
    const uint8_t* top = s.pixels + size_t(r) * s.rowBytes;
    const uint8_t* bottom = s.pixels + size_t(r2) * s.rowBytes;
    uint8_t* d = out->pixels + size_t(y) * out->rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t sx = MulDiv(x, s.width * 1024, width) + ox;
      const int32_t c = sx < 0 ? 0 : (sx / 1024 < s.width - 1 ? sx / 1024 : s.width - 1);
      const int32_t fx = sx & 1023;
      const int32_t c2 = c + 1 < s.width ? c + 1 : c;
      for (int k = 0; k < 3; ++k) {
        // The four weights add up to 1024 * 1024, which the shift by 20 takes out again. Halfway
        // between 100 and 200 the sum is 157286400, giving 150.
        const int64_t v = int64_t(top[3 * c + k]) * (1024 - fx) * (1024 - fy) + int64_t(bottom[3 * c + k]) * (1024 - fx) * fy +
                          int64_t(top[3 * c2 + k]) * fx * (1024 - fy) + int64_t(bottom[3 * c2 + k]) * fx * fy;
        d[3 * x + k] = uint8_t(v >> 20);
      }
    }
  }
  FreeImage(record_);
  record_ = out.Release();
}

bool PhxPicture::BlitRop(HDC dc, const RECT& clip, const RECT& dest, const RECT& source, DWORD rop) const {
  DibHeader h;
  MakeHeader(h, record_.width, record_.height, record_.bits);
  if (record_.bits <= 8 && record_.palette) {
    // A count of 0 or less means a full table of 256. The header's table has 256 places, so the
    // count must not exceed that.
    const int n = record_.bits == 1 ? 2 : (record_.paletteCount <= 0 ? 256 : record_.paletteCount);
    for (int i = 0; i < n; ++i)
      h.colours[i] = RGBQUAD{record_.palette[i].blue, record_.palette[i].green, record_.palette[i].red, 0};
    h.head.biClrUsed = DWORD(n);
  }
  return DrawDibRop(dc, clip, dest, reinterpret_cast<const BITMAPINFO*>(&h), record_.pixels, source, rop);
}

bool PhxPicture::BlitMaskRop(HDC dc, const RECT& clip, const RECT& dest, const RECT& source, DWORD rop) const {
  if (!record_.mask) return false;
  DibHeader h;
  MakeHeader(h, record_.width, record_.height, 1);
  // Bit 0, transparent, becomes white and bit 1, opaque, becomes black, so SRCAND keeps the
  // destination under transparent pixels and clears it under opaque ones.
  h.colours[0] = RGBQUAD{255, 255, 255, 0};
  h.colours[1] = RGBQUAD{0, 0, 0, 0};
  h.head.biClrUsed = 2;
  if (!(record_.flags & kImageMask8))
    return DrawDibRop(dc, clip, dest, reinterpret_cast<const BITMAPINFO*>(&h), record_.mask, source, rop);
  // An 8-bit mask as bits: opaque from 128 on.
  const int32_t row = RowBytes(uint32_t(record_.width), 1);
  std::vector<uint8_t> bits(size_t(row) * record_.height, 0);
  for (int32_t y = 0; y < record_.height; ++y) {
    const uint8_t* m = record_.mask + size_t(y) * record_.maskRowBytes;
    uint8_t* b = bits.data() + size_t(y) * row;
    // The leftmost pixel goes to the highest bit: an opaque x = 10 sets 0x20 in byte 1.
    for (int32_t x = 0; x < record_.width; ++x)
      if (m[x] >= 128) b[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
  return DrawDibRop(dc, clip, dest, reinterpret_cast<const BITMAPINFO*>(&h), bits.data(), source, rop);
}

// XOR, AND, XOR draws the picture through its mask. With destination 0x0F and picture 0x33 the
// first step leaves 0x3C. Under an opaque pixel the mask clears it to 0 and the last step gives
// 0x33; under a transparent one 0x3C stays and turns back into 0x0F. The order matters, and a
// failed step skips the rest.
bool PhxPicture::DrawRect(HDC dc, const RECT& clip, const RECT& dest, const RECT& source) const {
  if (record_.mask && (record_.flags & kImageHasMask))
    return BlitRop(dc, clip, dest, source, SRCINVERT) && BlitMaskRop(dc, clip, dest, source, SRCAND) &&
           BlitRop(dc, clip, dest, source, SRCINVERT);
  return BlitRop(dc, clip, dest, source, SRCCOPY);
}

bool PhxPicture::Draw(HDC dc, const RECT& dest) const { return DrawRect(dc, kNoClip, dest, Whole()); }
