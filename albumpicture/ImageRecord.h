// ImageRecord: the album program's picture in memory.
//
// The record is a plain value describing one raster picture and pointing to its planes.
// It begins with the fields of the common library's picture record in the same order and
// widths, so its front can be handed to the library as that record; the album program adds
// a palette count and a palette pointer. Rows are stored top row first, each padded to a
// multiple of 4 bytes (RowBytes). 1-bit rows and 1-bit masks have the leftmost pixel in the
// most significant bit; 24-bit pixels are blue, green, red; an 8-bit mask byte is the
// opacity. Palette entries are {index, red, green, blue}.
//
// Ownership: whoever holds a record owns its three buffers and releases them with
// FreeImage. Copying the record copies the pointers only: exactly one copy may be freed.
// The planes come from ImageAlloc (the program's ordinary heap), not cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "albumpicture/ImagingError.h"
#include "rtxcom3/rtxcom3.h"

// Flags of the record.
constexpr uint32_t kImageHasMask = 0x1000;
constexpr uint32_t kImageMask8 = 0x200;     // only with kImageHasMask
constexpr uint32_t kImageGrey = 0x100000;   // an 8-bit picture whose palette is the grey ramp

struct PaletteEntry {
  uint8_t index;  // never read; the colour reduction writes the entry's own index here
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

struct ImageRecord {
  uint32_t flags;
  int16_t reserved;
  uint16_t bits;          // 1, 8 or 24
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  int32_t maskRowBytes;   // 0 without mask
  int32_t pixelBytes;     // rowBytes * height
  int32_t colour1;        // the common library's first colour word: written 0, never read
  uint32_t keyColour;     // 24-bit: red << 16 | green << 8 | blue; else a palette index
  uint8_t* pixels;
  uint8_t* mask;
  int32_t paletteCount;   // 2 for 1 bit, 1..256 for 8 bits (0 reads as 256)
  PaletteEntry* palette;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ImageRecord) == 52, "the 32-bit record is 52 bytes");
static_assert(offsetof(ImageRecord, pixels) == 36, "pixels follow the colour words");
#endif
static_assert(offsetof(ImageRecord, keyColour) == 32, "key colour is the second colour word");

// The front of the record is the common library's picture record, field for field.
static_assert(offsetof(ImageRecord, bits) == offsetof(Colorpctldef, bits), "bits");
static_assert(offsetof(ImageRecord, width) == offsetof(Colorpctldef, width), "width");
static_assert(offsetof(ImageRecord, pixelBytes) == offsetof(Colorpctldef, planeSize), "plane size");
static_assert(offsetof(ImageRecord, colour1) == offsetof(Colorpctldef, color1), "first colour");
static_assert(offsetof(ImageRecord, keyColour) == offsetof(Colorpctldef, color0), "second colour");
static_assert(offsetof(ImageRecord, pixels) == offsetof(Colorpctldef, pixels), "pixels");
static_assert(offsetof(ImageRecord, mask) == offsetof(Colorpctldef, mask), "mask");
static_assert(offsetof(ImageRecord, paletteCount) == sizeof(Colorpctldef), "album fields follow");
static_assert(sizeof(PaletteEntry) == sizeof(PalletDef) &&
                  offsetof(PaletteEntry, red) == offsetof(PalletDef, red) &&
                  offsetof(PaletteEntry, blue) == offsetof(PalletDef, blue),
              "palette entries are the common library's");

// The common library's view of the record's front.
inline Colorpctldef* AsColorpctldef(ImageRecord& record) {
  return reinterpret_cast<Colorpctldef*>(&record);
}

struct ImageRect {
  int32_t left, top, right, bottom;
};

// The program's heap for planes and palettes (the one the common library is handed).
void* ImageAlloc(size_t bytes);
void ImageFree(void* block);

// Bytes of one row: 0 for depths other than 1, 4, 8, 16, 24 and 32.
int32_t RowBytes(uint32_t width, int32_t bits);

// Allocates what the record lacks: pixels, mask (with kImageHasMask), palette (1 and 8
// bits). Throws ImagingError(kMsgNoMemory), releasing what this call took, on failure.
void AllocImage(ImageRecord& record);
void FreeImage(ImageRecord& record);
// Clears the record to all zero (no buffers). Does not free.
void ClearImage(ImageRecord& record);

void CopyImage(ImageRecord& dst, const ImageRecord& src);
void CropImageInto(ImageRecord& dst, const ImageRecord& src, const ImageRect& rect);
void CropImage(ImageRecord& record, const ImageRect& rect);
void StretchImageNearest(ImageRecord& dst, const ImageRecord& src);
void StretchImage(ImageRecord& dst, const ImageRecord& src);
void ResizeImage(ImageRecord& record, int32_t width, int32_t height);
void ConvertImageTo24BitInto(ImageRecord& dst, const ImageRecord& src);
void ConvertImageTo24Bit(ImageRecord& record);
void MaskKeyColour(ImageRecord& record);
void BuildKeyColourMask(ImageRecord& record, uint32_t key);
void DropImageMask(ImageRecord& record);
void FillTransparentPixels(ImageRecord& record, uint32_t value);
uint32_t NearestPaletteIndex(const ImageRecord& record, int red, int green, int blue);
void CompositeImageOver(ImageRecord& dst, const ImageRecord& src);
char* ColourModeText(uint32_t colourType, uint32_t colourCount, char* text);

// Palette copy shared by every operation that makes a record from a source.
void CopyImagePalette(ImageRecord& dst, const ImageRecord& src);
// Entries a palette of this record holds (0 read as 2^bits).
int32_t PaletteSize(const ImageRecord& record);

// Owns one record: frees it on scope exit unless released.
class ScopedImage {
 public:
  ScopedImage() { ClearImage(image_); }
  ~ScopedImage() { FreeImage(image_); }
  ScopedImage(const ScopedImage&) = delete;
  ScopedImage& operator=(const ScopedImage&) = delete;
  ImageRecord& operator*() { return image_; }
  ImageRecord* operator->() { return &image_; }
  ImageRecord& Get() { return image_; }
  // Hands the record over; this object keeps nothing.
  ImageRecord Release() {
    ImageRecord r = image_;
    ClearImage(image_);
    return r;
  }

 private:
  ImageRecord image_;
};
