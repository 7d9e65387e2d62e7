// The exchange buffer: callbacks for the converters, and the moves between the exchange
// record and ImageRecord.
#include "phx/imaging/XTDImage.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// Moves pictures between ImageRecord and the record the converters work on. In one direction a
// converter calls AllocBuffers through the record and fills the planes, and ToImageRecord checks
// them and passes them on without copying. In the other, XTDImageFrom lends the planes of an
// ImageRecord. The given pointers and byte counts remember what was allocated here; they decide
// what is freed and what a converter's answer is measured against.
static_assert(std::is_standard_layout<XTDImage>::value,
              "the callbacks find the buffer from its picture record");

// Steps back from the member to the object around it. It works only for the record inside an
// XTDImage; a copy of that record would lead to a wrong address.
XTDImage* XTDImage::FromPicture(XTNDPicture* picture) {
  return reinterpret_cast<XTDImage*>(reinterpret_cast<char*>(picture) -
                                     offsetof(XTDImage, picture_));
}

XTDImage::XTDImage() : owner_(1) {
  std::memset(&picture_, 0, sizeof picture_);
  // Room for 256 colours is made whatever the depth, so any 8-bit index finds an entry.
  palette_ = static_cast<uint32_t*>(ImageAlloc(256 * sizeof(uint32_t)));
  if (!palette_) ThrowNoMemory();
  std::memset(palette_, 0, 256 * sizeof(uint32_t));
  picture_.palette = palette_;
  picture_.allocate = &XTDImage::AllocBuffers;
  picture_.release = &XTDImage::FreeBuffers;
  picture_.background = XTND_NO_BACKGROUND;
}

XTDImage::~XTDImage() {
  // After XTDImageFrom the planes belong to the ImageRecord and are left alone, while the palette
  // is this object's own in both cases.
  if (owner_) FreeBuffers(&picture_);
  ImageFree(palette_);
}

// The converter must have set the size, the depth and the mask fields before calling. Null means
// that no buffer is held.
XTNDPicture* XTND_CALL XTDImage::AllocBuffers(XTNDPicture* p) {
  XTDImage* self = FromPicture(p);
  // A second allocation in one call replaces the first.
  FreeBuffers(p);
  const int32_t rowBytes = RowBytes(p->width, int32_t(p->bitsPerPixel));
  // Multiplied in 64 bits so the limit below sees the true size: 40000 by 40000 at 24 bits is
  // 4,800,000,000 bytes, which would wrap to 505,032,704 in 32.
  const uint64_t pixelBytes = uint64_t(uint32_t(rowBytes)) * p->height;
  if (rowBytes <= 0 || p->width == 0 || p->height == 0 || p->width > 0x7FFFFFFF ||
      pixelBytes > 0x7FFFFFFF)
    return nullptr;
  p->rowBytes = uint32_t(rowBytes);
  p->pixels = ImageAlloc(size_t(pixelBytes));
  if (!p->pixels) return nullptr;
  self->givenPixels_ = p->pixels;
  self->pixelBytes_ = size_t(pixelBytes);
  if (p->maskKind != XTND_MASK_NONE) {
    const int32_t maskRowBytes = RowBytes(p->width, int32_t(p->maskBits));
    const uint64_t maskBytes = uint64_t(uint32_t(maskRowBytes)) * p->height;
    void* mask = (maskRowBytes > 0 && maskBytes <= 0x7FFFFFFF) ? ImageAlloc(size_t(maskBytes))
                                                                : nullptr;
    if (!mask) {
      // Pixels without the requested mask are of no use, so a failed mask gives back the pixels
      // too.
      FreeBuffers(p);
      return nullptr;
    }
    p->maskRowBytes = uint32_t(maskRowBytes);
    p->mask = mask;
    self->givenMask_ = mask;
    self->maskBytes_ = size_t(maskBytes);
  }
  return p;
}

void XTND_CALL XTDImage::FreeBuffers(XTNDPicture* p) {
  XTDImage* self = FromPicture(p);
  // Only what this buffer handed out is released: a converter that put a pointer of its
  // own into the record does not make the host free it.
  if (self->givenPixels_) ImageFree(self->givenPixels_);
  if (self->givenMask_) ImageFree(self->givenMask_);
  // With the pointers cleared, another call, such as the destructor's, frees nothing twice.
  self->givenPixels_ = self->givenMask_ = nullptr;
  self->pixelBytes_ = self->maskBytes_ = 0;
  p->pixels = nullptr;
  p->mask = nullptr;
}

void XTDImage::XTDImageFrom(XTDImage& image, const ImageRecord& r, const uint32_t* res) {
  XTNDPicture& p = image.picture_;
  // The planes are only lent, so the ImageRecord must outlive this buffer's use.
  image.owner_ = 0;
  p.width = uint32_t(r.width);
  p.height = uint32_t(r.height);
  p.xResolution = res ? res[0] : 0;
  p.yResolution = res ? res[1] : 0;
  p.paletteEntries = 0;
  // The flag alone is not enough: only 8-bit pictures count as grey.
  const bool grey = r.bits == 8 && (r.flags & kImageGrey);
  auto value = [](const PaletteEntry& e) {
    // Red goes into the lowest byte and blue into the third, the order in which ToImageRecord
    // unpacks the entries.
    return uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
  };
  if (r.bits == 1) {
    p.colorType = XTND_COLOR_MONO;
    p.bitsPerPixel = 1;
    for (int i = 0; i < 2 && r.palette; ++i) image.palette_[i] = value(r.palette[i]);
    p.background = r.keyColour;
  } else if (r.bits == 24) {
    p.colorType = XTND_COLOR_FULL;
    p.bitsPerPixel = 24;
    const uint32_t k = r.keyColour;
    // Swaps red and blue and drops the top byte: 0x102030 becomes 0x302010. For the other depths
    // the key is a palette index and is passed unchanged.
    p.background = ((k >> 16) & 0xFF) | (k & 0xFF00) | (k & 0xFF) << 16;
  } else if (grey) {
    p.colorType = XTND_COLOR_GREY;
    p.bitsPerPixel = 8;
    p.paletteEntries = 256;
    // The grey ramp is made here and the record's own palette is not consulted: index 0x40 becomes
    // 0x404040.
    for (uint32_t i = 0; i < 256; ++i) image.palette_[i] = i | i << 8 | i << 16;
    p.background = r.keyColour;
  } else {
    p.colorType = XTND_COLOR_PALETTE;
    p.bitsPerPixel = 8;
    const int32_t n = PaletteSize(r);
    p.paletteEntries = uint32_t(n);
    for (int i = 0; i < n && r.palette; ++i) image.palette_[i] = value(r.palette[i]);
    p.background = r.keyColour;
  }
  p.rowBytes = uint32_t(r.rowBytes);
  p.pixels = r.pixels;
  // Both the flag and the plane are required; a flag without a plane is passed on as no mask.
  if ((r.flags & kImageHasMask) && r.mask) {
    const bool mask8 = (r.flags & kImageMask8) != 0;
    p.maskKind = mask8 ? XTND_MASK_8BIT : XTND_MASK_1BIT;
    p.maskBits = mask8 ? 8 : 1;
    p.maskRowBytes = uint32_t(r.maskRowBytes);
    p.mask = r.mask;
  } else {
    p.maskKind = p.maskBits = p.maskRowBytes = 0;
    p.mask = nullptr;
  }
}

// A converter's answer is used only when it describes the buffers it was given.
void XTDImage::CheckPicture() const {
  const XTNDPicture& p = picture_;
  const ImagingError bad(kMsgConverterBase + XTND_ERR_READ);
  if (p.width == 0 || p.height == 0 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF) throw bad;
  if (p.bitsPerPixel != 1 && p.bitsPerPixel != 8 && p.bitsPerPixel != 24) throw bad;
  const int32_t rowBytes = RowBytes(p.width, int32_t(p.bitsPerPixel));
  if (rowBytes <= 0) throw bad;
  if (p.pixels) {
    // The size is worked out again from the present fields, since a converter may change them
    // after allocating. Planes made for 100 by 100 at 24 bits hold 30000 bytes; a height raised to
    // 200 would need 60000 and is refused.
    if (p.pixels != givenPixels_ || p.rowBytes != uint32_t(rowBytes) ||
        uint64_t(p.rowBytes) * p.height > pixelBytes_)
      throw bad;
  } else if (uint64_t(uint32_t(rowBytes)) * p.height > 0x7FFFFFFF) {
    // A picture without pixels is let through, but its size must still fit the 32-bit byte count
    // that ToImageRecord computes.
    throw bad;
  }
  if (p.maskKind != XTND_MASK_NONE) {
    if (p.maskBits != 1 && p.maskBits != 8) throw bad;
    const int32_t maskRowBytes = RowBytes(p.width, int32_t(p.maskBits));
    // A declared mask must be present, unlike the pixels, and must be the plane given out here.
    if (!p.mask || p.mask != givenMask_ || p.maskRowBytes != uint32_t(maskRowBytes) ||
        uint64_t(p.maskRowBytes) * p.height > maskBytes_)
      throw bad;
  }
}

uint32_t XTDImage::ToImageRecord(ImageRecord& r) {
  // Comes before anything is touched, so a refused answer leaves the target record as it was and
  // the planes with this buffer.
  CheckPicture();
  XTNDPicture& p = picture_;
  ClearImage(r);
  r.width = int32_t(p.width);
  r.height = int32_t(p.height);
  r.bits = uint16_t(p.bitsPerPixel);
  r.rowBytes = RowBytes(p.width, int32_t(p.bitsPerPixel));
  // Cannot overflow, because CheckPicture has held the product to 0x7FFFFFFF.
  r.pixelBytes = r.rowBytes * r.height;
  r.pixels = static_cast<uint8_t*>(p.pixels);
  if (p.maskKind != XTND_MASK_NONE) {
    r.flags = kImageHasMask | (p.maskBits == 8 ? kImageMask8 : 0);
    r.maskRowBytes = int32_t(p.maskRowBytes);
    r.mask = static_cast<uint8_t*>(p.mask);
  }
  if (r.bits <= 8) {
    // 2 or 256 entries by depth. A palette picture may name fewer: 16 stays 16, 300 is cut to 256,
    // and 0 means the full number.
    r.paletteCount = 1 << r.bits;
    if (p.colorType == XTND_COLOR_PALETTE && p.paletteEntries != 0)
      r.paletteCount = p.paletteEntries > uint32_t(r.paletteCount) ? r.paletteCount
                                                                   : int32_t(p.paletteEntries);
  }
  // From here the planes belong to the record: the buffer must not free them any more.
  givenPixels_ = givenMask_ = nullptr;
  pixelBytes_ = maskBytes_ = 0;
  p.pixels = nullptr;
  p.mask = nullptr;
  try {
    AllocImage(r);
  } catch (...) {
    // The planes already hang on the record, so freeing it releases them; the destructor no longer
    // knows them.
    FreeImage(r);
    throw;
  }
  // A converter may have set a palette pointer of its own; this buffer's table serves when the
  // pointer is null.
  const uint32_t* pal = p.palette ? p.palette : palette_;
  auto entry = [](uint32_t v, int i) {
    return PaletteEntry{uint8_t(i), uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
  };
  if (r.palette) {
    if (p.colorType == XTND_COLOR_MONO) {
      for (int i = 0; i < 2 && i < r.paletteCount; ++i) r.palette[i] = entry(pal[i], i);
    } else if (p.colorType == XTND_COLOR_GREY) {
      r.flags |= kImageGrey;
      // The position itself is the grey value, whatever palette the converter left.
      for (int i = 0; i < r.paletteCount; ++i) r.palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    } else if (p.colorType == XTND_COLOR_PALETTE) {
      for (int i = 0; i < r.paletteCount; ++i) r.palette[i] = entry(pal[i], i);
    }
  }
  const uint32_t v = p.background;
  // A value in the top byte marks a colour with red in bits 16 to 23. Full-colour pictures keep
  // its lower 24 bits, so 0xFF102030 gives 0x102030; the others take the nearest palette entry,
  // which is why the palette is filled first.
  if (v & 0xFF000000u) {
    const int red = int((v >> 16) & 0xFF), green = int((v >> 8) & 0xFF), blue = int(v & 0xFF);
    r.keyColour = p.colorType == XTND_COLOR_FULL ? (v & 0xFFFFFF)
                                                  : NearestPaletteIndex(r, red, green, blue);
  } else {
    // With an empty top byte the value is taken over unchanged.
    r.keyColour = v;
  }
  return r.keyColour;
}
