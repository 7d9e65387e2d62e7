// FullColorDC: a 24-bit canvas (a bottom-up DIB section) selected into a memory DC. Sheets
// of thumbnails are drawn on it for saving, and pictures are drawn on it to be read back as
// 24-bit pixels.
#pragma once
#include <windows.h>

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

class FullColorDC : public TMemoryDC {
 public:
  FullColorDC(int width, int height);
  ~FullColorDC();
  FullColorDC(const FullColorDC&) = delete;
  FullColorDC& operator=(const FullColorDC&) = delete;

  const BITMAPINFOHEADER& BitmapHeader() const { return header_; }
  uint8_t* Pixels() const { return pixels_; }
  bool FlipRows();
  void AsImage(ImageRecord& image) const;

 private:
  BITMAPINFOHEADER header_{};
  ScopedGdiObject<HBITMAP> bitmap_;  // freed once the destructor has selected it out
  HGDIOBJ old_ = nullptr;
  uint8_t* pixels_ = nullptr;
};
