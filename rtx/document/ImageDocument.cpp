#include "rtx/document/ImageDocument.h"

#include <cstring>

#include "rtx/core/base/Memory.h"
#include "rtx/document/PictureDrawing.h"

VDefData::VDefData(RDocAppl* application) : RDocData(application), picture_() {
  picture_.viewZoom = 16;
  picture_.xDpi = picture_.yDpi = 72;
}

VDefData::~VDefData() {
  if (gCurrentPicture == &picture_) SetCurrentPicture(nullptr);
  FreePlanes();
}

void VDefData::FreePlanes() {
  if (!(picture_.flags & kPictBorrowedPlanes)) FreeBlock(picture_.pixels);
  FreeBlock(picture_.mask);
  picture_.pixels = nullptr;
  picture_.mask = nullptr;
}

Colorpctldef VDefData::Record() const {
  Colorpctldef record = {};
  record.bits = static_cast<uint16_t>(picture_.bits);
  record.width = static_cast<uint32_t>(picture_.width);
  record.height = static_cast<uint32_t>(picture_.height);
  record.rowBytes = static_cast<int32_t>(picture_.rowBytes);
  record.planeSize = picture_.pixelBytes;
  record.pixels = picture_.pixels;
  return record;
}

uint32_t VDefData::DrawingColourCount() const {
  if (picture_.bits == 8 && (picture_.flags & kPictGrey)) return kColourCountGrey;
  return picture_.colourCount;
}

bool VDefData::MakeBlank(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  const uint32_t rowBytes = DibRowBytes(width, 24);
  unsigned char* pixels = static_cast<unsigned char*>(AllocZeroed(rowBytes * (uint32_t)height));
  if (!pixels) return false;
  std::memset(pixels, 0xFF, rowBytes * (size_t)height);
  FreePlanes();
  picture_.bits = 24;
  picture_.width = width;
  picture_.height = height;
  picture_.rowBytes = rowBytes;
  picture_.pixelBytes = rowBytes * (uint32_t)height;
  picture_.pixels = pixels;
  picture_.colourCount = 0;
  picture_.flags &= ~(kPictGrey | kPictBorrowedPlanes);
  picture_.background = 0xFFFFFF;
  return true;
}

bool VDefData::TakePicture(const Colorpctldef& source, const PalletDef* palette,
                           uint32_t colourCount, bool grey, int32_t xDpi, int32_t yDpi) {
  const int32_t bits = source.bits;
  const int32_t width = static_cast<int32_t>(source.width);
  const int32_t height = static_cast<int32_t>(source.height);
  if (bits != 1 && bits != 8 && bits != 24) return false;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  const uint32_t rowBytes = DibRowBytes(width, bits);
  if (!source.pixels || source.rowBytes < (int32_t)rowBytes) return false;
  unsigned char* pixels = static_cast<unsigned char*>(AllocZeroed(rowBytes * (uint32_t)height));
  if (!pixels) return false;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(pixels + (size_t)y * rowBytes, source.pixels + (size_t)y * source.rowBytes, rowBytes);
  FreePlanes();
  picture_.bits = (uint32_t)bits;
  picture_.width = width;
  picture_.height = height;
  picture_.rowBytes = rowBytes;
  picture_.pixelBytes = rowBytes * (uint32_t)height;
  picture_.pixels = pixels;
  picture_.flags &= ~(kPictGrey | kPictBorrowedPlanes);
  if (bits == 8 && grey) picture_.flags |= kPictGrey;
  std::memset(picture_.palette, 0, sizeof picture_.palette);
  if (bits == 1) {
    picture_.colourCount = 2;
    picture_.palette[1] = PalletDef{1, 255, 255, 255};
  } else if (bits == 8) {
    picture_.colourCount = colourCount == 0 || colourCount > 256 ? 256 : colourCount;
    for (uint32_t i = 0; i < 256; ++i) {
      if (grey) picture_.palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
      else if (palette && i < picture_.colourCount) picture_.palette[i] = palette[i];
      picture_.palette[i].index = (uint8_t)i;
    }
  } else {
    picture_.colourCount = 0;
  }
  picture_.xDpi = xDpi > 0 ? xDpi : 72;
  picture_.yDpi = yDpi > 0 ? yDpi : 72;
  return true;
}

std::string PictureFileMessage(int id, const char* path) {
  switch (id) {
    case 6137: return std::string(path ? path : "") + " ファイルがありません。";
    case 10202: return "データが大きすぎます。";
    default: return "データを正しく読み込めませんでした。";
  }
}

int LoadPictureFile(const char* path, VDefData& document) {
  if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 6137;
  // The program's own chunked image file; the other formats come with the format host.
  Colorpctldef record = {};
  PalletDef palette[PALLET_ENTRIES] = {};
  char title[64] = {};
  if (!LoadImageFile(path, title, &record, palette)) {
    FreeBlock(record.pixels);
    FreeBlock(record.mask);
    return 6131;
  }
  const bool tooLarge = record.width > (uint32_t)kMaxPictureSide || record.height > (uint32_t)kMaxPictureSide;
  const bool taken = !tooLarge && document.TakePicture(record, palette, 256, (record.flags & kPictGrey) != 0, 0, 0);
  FreeBlock(record.pixels);
  FreeBlock(record.mask);
  if (tooLarge) return 10202;
  if (!taken) return 6131;
  document.SetPath(path);
  return 0;
}
