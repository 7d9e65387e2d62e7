// PhxPicture: a picture with its physical resolution, drawn into any device context
// (screen windows, print previews, printers). Printing places pictures by their size in
// hundredths of a millimetre, so the object carries its resolutions beside the record.
// Transparency is drawn three ways: by the picture's own mask, by another picture used as
// a mask, and by the record's key colour. The object owns its record.
#pragma once

#include <windows.h>

#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"

class PhxPicture {
 public:
  // A copy of the record with the given resolutions (0 or less: none given, counts as 180).
  PhxPicture(const ImageRecord& record, int32_t xdpi, int32_t ydpi);
  virtual ~PhxPicture();
  PhxPicture(const PhxPicture&) = delete;
  PhxPicture& operator=(const PhxPicture&) = delete;

  // Another picture at a size (a copy when the size is the other's).
  static PhxPicture* PhxPictureScaled(const PhxPicture& other, SIZE size);
  // A picture file read through the converters.
  static PhxPicture* PhxPictureFromFile(XTDList& list, const char* path, XTNDProgressProc progress);
  // An entry of a parts library; with render, white becomes transparent when the entry has
  // no mask of its own.
  static PhxPicture* PhxPictureFromParts(const char* path, int index, bool render);
  // An entry of the program's picture frames (frame) or pane wallpapers, at 180 dpi; 12304
  // when it cannot be read.
  static PhxPicture* PhxPictureFromFrame(int index, bool frame);

  ImageRecord& Record() { return record_; }
  const ImageRecord& Record() const { return record_; }
  int32_t XResolution() const { return xdpi_; }
  int32_t YResolution() const { return ydpi_; }
  int32_t WidthHiMetric() const;
  int32_t HeightHiMetric() const;
  // Bilinear resampling of a 24-bit picture; unchanged when it throws.
  void Resample(int32_t width, int32_t height);

  bool BlitRop(HDC dc, const RECT& clip, const RECT& dest, const RECT& source, DWORD rop) const;
  bool BlitMaskRop(HDC dc, const RECT& clip, const RECT& dest, const RECT& source, DWORD rop) const;
  bool DrawRect(HDC dc, const RECT& clip, const RECT& dest, const RECT& source) const;
  bool Draw(HDC dc, const RECT& dest) const;

 private:
  PhxPicture() = default;
  RECT Whole() const { return RECT{0, 0, record_.width, record_.height}; }

  ImageRecord record_ = {};
  int32_t xdpi_ = 0;
  int32_t ydpi_ = 0;
};
