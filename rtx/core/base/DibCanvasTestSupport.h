// Test support: a memory dc drawing into a top-down 32-bit DIB section, whose pixels the
// tests read back directly (0x00RRGGBB in the low 24 bits).
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"

class DibCanvas {
 public:
  DibCanvas(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels_ = static_cast<uint32_t*>(bits);
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (dc_ && bitmap_) old_ = SelectObject(dc_.Get(), bitmap_.Get());
  }
  // The bitmap is selected out before the DC and then the bitmap go with their owners.
  ~DibCanvas() {
    if (old_) SelectObject(dc_.Get(), old_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  bool Valid() const { return dc_ && pixels_; }
  HDC Get() const { return dc_.Get(); }
  // The pixels, with what the dc has drawn flushed first.
  uint32_t* Pixels() const {
    GdiFlush();
    return pixels_;
  }

 private:
  ScopedGdiObject<HBITMAP> bitmap_;
  ScopedCreateDC dc_;  // deleted before the bitmap, as declared after it
  HGDIOBJ old_ = nullptr;
  uint32_t* pixels_ = nullptr;
};
