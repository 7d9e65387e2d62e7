/*
 * Provides a 24-bit drawing surface whose pixels can also be reached directly in memory. The
 * constructor makes the bitmap and selects it into the DC, after which GDI calls and the pixel
 * pointer work on the same bytes. Rows can be reversed in place, and the canvas can be described
 * as an image record without copying.
 */
#include "phx/controls/FullColorDC.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/classlib/TXOwl.h"

FullColorDC::FullColorDC(int width, int height) : TMemoryDC() {
  static const char kTooLarge[] = "作成しようとする画像が大きすぎます。";
  // The limits also keep the size below in range: 9999 rows of about 30000 bytes are some 300
  // million, well inside a DWORD.
  if (width > 9999 || height > 9999 || width <= 0 || height <= 0) throw TXOwl(kTooLarge);
  header_.biSize = sizeof(BITMAPINFOHEADER);
  header_.biWidth = width;
  header_.biHeight = height;
  header_.biPlanes = 1;
  header_.biBitCount = 24;
  header_.biCompression = BI_RGB;
  header_.biSizeImage = static_cast<DWORD>(height) * static_cast<DWORD>(RowBytes(static_cast<uint32_t>(width), 24));
  void* bits = nullptr;
  bitmap_.Reset(
      ::CreateDIBSection(Handle, reinterpret_cast<BITMAPINFO*>(&header_), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) {
    bitmap_.Reset();
    throw TXOwl(kTooLarge);
  }
  pixels_ = static_cast<uint8_t*>(bits);
  // The previous bitmap is kept so that the destructor can put it back.
  old_ = ::SelectObject(Handle, bitmap_.Get());
}

FullColorDC::~FullColorDC() {
  ::SelectObject(Handle, old_);
}

bool FullColorDC::FlipRows() {
  ::GdiFlush();
  const size_t row = static_cast<size_t>(RowBytes(static_cast<uint32_t>(header_.biWidth), 24));
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(row);
  } catch (...) {
    return false;
  }
  const int h = header_.biHeight;
  // Rows are swapped from both ends inward: with 5 rows, 0 and 4, then 1 and 3, and the middle one
  // stays. The header is not changed.
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = pixels_ + row * static_cast<size_t>(top);
    uint8_t* b = pixels_ + row * static_cast<size_t>(bottom);
    std::memcpy(buffer.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, buffer.data(), row);
  }
  return true;
}

void FullColorDC::AsImage(ImageRecord& image) const {
  std::memset(&image, 0, sizeof image);
  image.width = header_.biWidth;
  image.height = std::abs(header_.biHeight);
  image.bits = 24;
  image.rowBytes = RowBytes(static_cast<uint32_t>(header_.biWidth), 24);
  image.pixelBytes = header_.biSizeImage;
  // The record borrows the canvas memory, so it must not be used after this object is gone.
  image.pixels = pixels_;
}
