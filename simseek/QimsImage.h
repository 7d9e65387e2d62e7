// The picture representations of Simseek: the planar colour image the features are
// computed from, single byte planes, and the picture holder QIMS_CImage that converts
// between a DIB, a bitmap of the outside bitmap library and the planar colour image.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "simseek/Simseek.h"

// Three planes of width x height bytes, top row first, each row left to right; owned.
class SIMSEEK_API PlanarColorImage {
 public:
  PlanarColorImage() = default;
  ~PlanarColorImage() { Release(); }
  PlanarColorImage(const PlanarColorImage&) = delete;
  PlanarColorImage& operator=(const PlanarColorImage&) = delete;

  bool Allocate(int32_t w, int32_t h);  // zero-filled planes; false without memory
  bool CopyFrom(const PlanarColorImage& other);
  // Resizes the three planes by the block rule; false (image unchanged) without memory.
  bool ResizeTo(int32_t w, int32_t h);
  void Release();
  size_t Pixels() const { return (size_t)width * (size_t)height; }

  int32_t width = 0;
  int32_t height = 0;
  uint8_t* red = nullptr;
  uint8_t* green = nullptr;
  uint8_t* blue = nullptr;
};

// One plane on its own (work planes of the feature computations).
class BytePlane {
 public:
  BytePlane() = default;
  ~BytePlane() { delete[] bytes; }
  BytePlane(const BytePlane&) = delete;
  BytePlane& operator=(const BytePlane&) = delete;
  bool Allocate(int32_t w, int32_t h);

  int32_t width = 0;
  int32_t height = 0;
  uint8_t* bytes = nullptr;
};

// The block rule: target cell (x, y) of a w x h grid over a W x H source covers
// max(1, W / w) columns from x W / w (and the same for rows), cut at the source's edges;
// each target byte is the truncated mean of the bytes of its block whose mask is set.
void ResizePlane(const uint8_t* src, int32_t srcW, int32_t srcH, uint8_t* dst, int32_t dstW, int32_t dstH);
bool ComputeLuma(const PlanarColorImage& image, BytePlane& out);
bool BlockMeans(const BytePlane& values, const BytePlane* mask, int32_t gridW, int32_t gridH, BytePlane& means,
                BytePlane& counts);

// The holder. Each representation is attached (the caller's) or owned (made here).
class SIMSEEK_API QIMS_CImage {
 public:
  QIMS_CImage() = default;
  QIMS_CImage(const QIMS_CImage& other);
  QIMS_CImage& operator=(const QIMS_CImage&) = delete;
  ~QIMS_CImage();

  static QIMS_CImage* Create();
  static tag_QIMS_ERROR_CODE Delete(QIMS_CImage* image);
  tag_QIMS_ERROR_CODE AttachDIB(const BITMAPINFO* header, const void* bits);
  tag_QIMS_ERROR_CODE AttachBMD(LibraryBitmap* bitmap);
  tag_QIMS_ERROR_CODE AttachTakeImage(PlanarColorImage* image);
  tag_QIMS_ERROR_CODE CreateTakeImage(const PlanarColorImage* image);
  tag_QIMS_ERROR_CODE CreateBMD(LibraryBitmap* bitmap);
  tag_QIMS_ERROR_CODE CreateDIBFromGDI(HBITMAP bitmap, HPALETTE palette);
  tag_QIMS_ERROR_CODE CreatetakeImage();
  tag_QIMS_ERROR_CODE CreateDIB();
  tag_QIMS_ERROR_CODE CreateBMD();
  tag_QIMS_ERROR_CODE DeleteAllImages();
  tag_QIMS_ERROR_CODE DeleteDIB();
  tag_QIMS_ERROR_CODE DeletetakeImage();
  tag_QIMS_ERROR_CODE DeleteBMD();
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  uint16_t GetBitCount() const;
  uint32_t GetColorNumber() const;
  BITMAPINFO* GetBITMAPINFO();
  void* GetDIBits();
  PlanarColorImage* GetTakeImage();

  BITMAPINFO* dibHeader = nullptr;
  uint8_t* dibBits = nullptr;
  uint8_t* privateDib = nullptr;  // header, colour table and rows in one block
  PlanarColorImage* colorImage = nullptr;
  LibraryBitmap* libraryBitmap = nullptr;
  int32_t ownsDib = 1;
  int32_t ownsColorImage = 1;
  int32_t ownsLibraryBitmap = 1;

 private:
  tag_QIMS_ERROR_CODE MakePrivateDib(int32_t width, int32_t height, uint32_t tableBytes, uint32_t rowBytes);
};

// The pixel reader of DIBs: the row layout follows the bit count (1, 4 and 8 with a
// colour table, 16 and 24 without); other depths and compressed rows are refused.
struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  uint32_t tableEntries = 0;  // entries present in the colour table
  uint32_t stride = 0;
  const RGBQUAD* table = nullptr;
};
// False when the DIB cannot be read (top-down, bad header, depth or compression).
bool ReadDibLayout(const BITMAPINFO* header, DibLayout& layout);
void ReadDibPixel(const DibLayout& layout, const uint8_t* bits, int32_t x, int32_t y, uint8_t& r, uint8_t& g,
                  uint8_t& b);

// The outside bitmap library, bound at run time from the library's own folder. Null
// entries when it is absent.
struct BitmapLibrary {
  LibraryBitmap*(WINAPI* create)(int32_t width, int32_t height, int32_t depth);
  void(WINAPI* release)(LibraryBitmap* bitmap);
  int32_t(WINAPI* copy)(LibraryBitmap* source, LibraryBitmap* destination);
  int32_t(WINAPI* toDib)(LibraryBitmap* bitmap, void* bits, BITMAPINFOHEADER* header);
  int32_t(WINAPI* fromDib)(LibraryBitmap* bitmap, const void* bits, const BITMAPINFOHEADER* header);
};
const BitmapLibrary* GetBitmapLibrary();  // null when the library or one of its ordinals is missing
int32_t LibraryBitmapField(const LibraryBitmap* bitmap, int offset);
