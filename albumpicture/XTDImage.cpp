// The album program's moves between the exchange buffer and ImageRecord.
#include "albumpicture/XTDImage.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// Planes come from the record's own allocator, so ToImageRecord can hand them to an ImageRecord
// that later releases them with FreeImage.
XTDImage::XTDImage() : XtndExchange(&ImageAlloc, &ImageFree) {}

void XTDImage::XTDImageFrom(XTDImage& image, const ImageRecord& r, const uint32_t* res) {
  XTNDPicture& p = image.Picture();
  // Only pointers to the planes of r are stored below, so r must keep them alive for as long as
  // image is used.
  image.Lend();
  p.width = uint32_t(r.width);
  p.height = uint32_t(r.height);
  p.xResolution = res ? res[0] : 0;
  p.yResolution = res ? res[1] : 0;
  p.paletteEntries = 0;
  // The grey flag counts only at 8 bits; 1-bit and 24-bit pictures are told apart by depth alone.
  const bool grey = r.bits == 8 && (r.flags & kImageGrey);
  auto value = [](const PaletteEntry& e) {
    // Red goes into the lowest byte: red 10, green 20, blue 30 becomes 0x1E140A.
    return uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
  };
  if (r.bits == 1) {
    p.colorType = XTND_COLOR_MONO;
    p.bitsPerPixel = 1;
    // Both colours are passed on although paletteEntries stays 0 for this type.
    for (int i = 0; i < 2 && r.palette; ++i) image.PaletteArray()[i] = value(r.palette[i]);
    p.background = r.keyColour;
  } else if (r.bits == 24) {
    p.colorType = XTND_COLOR_FULL;
    p.bitsPerPixel = 24;
    const uint32_t k = r.keyColour;
    // Exchanges the lowest and third bytes and keeps the middle one: 0xFF8000 becomes 0x0080FF.
    p.background = ((k >> 16) & 0xFF) | (k & 0xFF00) | (k & 0xFF) << 16;
  } else if (grey) {
    p.colorType = XTND_COLOR_GREY;
    p.bitsPerPixel = 8;
    p.paletteEntries = 256;
    // The grey ramp is written out whatever palette the record holds; entry 128 is 0x808080.
    for (uint32_t i = 0; i < 256; ++i) image.PaletteArray()[i] = i | i << 8 | i << 16;
    p.background = r.keyColour;
  } else {
    p.colorType = XTND_COLOR_PALETTE;
    p.bitsPerPixel = 8;
    const int32_t n = PaletteSize(r);
    p.paletteEntries = uint32_t(n);
    for (int i = 0; i < n && r.palette; ++i) image.PaletteArray()[i] = value(r.palette[i]);
    p.background = r.keyColour;
  }
  p.rowBytes = uint32_t(r.rowBytes);
  p.pixels = r.pixels;
  // The flag and the plane must both be there; otherwise all mask fields are reset, so nothing
  // remains from earlier use of the buffer.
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

uint32_t XTDImage::ToImageRecord(ImageRecord& r) {
  // A converter's answer is used only when it describes the buffers it was given.
  if (!AnswerIsSound()) throw ImagingError(kMsgConverterBase + XTND_ERR_READ);
  XTNDPicture& p = Picture();
  ClearImage(r);
  r.width = int32_t(p.width);
  r.height = int32_t(p.height);
  r.bits = uint16_t(p.bitsPerPixel);
  r.rowBytes = RowBytes(p.width, int32_t(p.bitsPerPixel));
  r.pixelBytes = r.rowBytes * r.height;
  if (p.maskKind != XTND_MASK_NONE) {
    r.flags = kImageHasMask | (p.maskBits == 8 ? kImageMask8 : 0);
    r.maskRowBytes = int32_t(p.maskRowBytes);
  }
  if (r.bits <= 8) {
    // Starts from the full size, 2 or 256 entries, which a palette picture may lower but not
    // exceed: at 8 bits, 16 stays 16, 300 becomes 256, and 0 means 256.
    r.paletteCount = 1 << r.bits;
    if (p.colorType == XTND_COLOR_PALETTE && p.paletteEntries != 0)
      r.paletteCount = p.paletteEntries > uint32_t(r.paletteCount) ? r.paletteCount
                                                                   : int32_t(p.paletteEntries);
  }
  // From here the planes belong to the record: the buffer must not free them any more.
  void* pixels = nullptr;
  void* mask = nullptr;
  TakePlanes(&pixels, &mask);
  r.pixels = static_cast<uint8_t*>(pixels);
  // A mask plane that the answer does not declare has no owner after TakePlanes, so it is released
  // here.
  if (r.flags & kImageHasMask) r.mask = static_cast<uint8_t*>(mask);
  else ImageFree(mask);
  try {
    AllocImage(r);
  } catch (...) {
    // The record already owns the planes taken above, so they must be released here before the
    // exception goes on.
    FreeImage(r);
    throw;
  }
  const uint32_t* pal = AnswerPalette();
  // The reverse of value in XTDImageFrom: 0x1E140A gives red 10, green 20, blue 30.
  auto entry = [](uint32_t v, int i) {
    return PaletteEntry{uint8_t(i), uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
  };
  if (r.palette) {
    if (p.colorType == XTND_COLOR_MONO) {
      for (int i = 0; i < 2 && i < r.paletteCount; ++i) r.palette[i] = entry(pal[i], i);
    } else if (p.colorType == XTND_COLOR_GREY) {
      // With this flag set, XTDImageFrom passes an 8-bit record on as grey again; the palette in
      // the answer is not read.
      r.flags |= kImageGrey;
      for (int i = 0; i < r.paletteCount; ++i) r.palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    } else if (p.colorType == XTND_COLOR_PALETTE) {
      for (int i = 0; i < r.paletteCount; ++i) r.palette[i] = entry(pal[i], i);
    }
  }
  const uint32_t v = p.background;
  // A non-zero top byte marks a colour, which palette pictures need turned into an index. The
  // search takes r, so the palette has to be filled first. Without the mark the value is kept as
  // it is: 5 stays 5.
  if (v & 0xFF000000u) {
    const int red = int((v >> 16) & 0xFF), green = int((v >> 8) & 0xFF), blue = int(v & 0xFF);
    r.keyColour = p.colorType == XTND_COLOR_FULL ? (v & 0xFFFFFF)
                                                  : NearestPaletteIndex(r, red, green, blue);
  } else {
    r.keyColour = v;
  }
  return r.keyColour;
}
