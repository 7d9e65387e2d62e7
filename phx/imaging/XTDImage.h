// XTDImage: the exchange buffer of one call to a format converter.
//
// It holds an XTNDPicture and the 1024-byte palette array that always belongs to it.
// Made for reading (XTDImage()), the converter gets its pixel and mask buffers through the
// allocate callback installed here; whatever ToImageRecord did not take over is released
// with the buffer. Made for writing (XTDImageFrom), the planes are lent by an ImageRecord
// and never freed here.
#pragma once

#include <cstdint>

#include "phx/imaging/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"

class XTDImage {
 public:
  XTDImage();  // for reading
  ~XTDImage();
  XTDImage(const XTDImage&) = delete;
  XTDImage& operator=(const XTDImage&) = delete;

  // For writing: describes the record's planes (lent) and palette; resolutions may be null.
  static void XTDImageFrom(XTDImage& image, const ImageRecord& record,
                           const uint32_t* resolutions);

  XTNDPicture& Picture() { return picture_; }
  const XTNDPicture& Picture() const { return picture_; }
  uint32_t* PaletteArray() { return palette_; }
  bool OwnsBuffers() const { return owner_ != 0; }

  // Moves the converter's picture into the record (cleared first) and returns the key
  // colour. Throws ImagingError when the converter's answer is impossible (sizes that do
  // not match the buffers it was given) or memory runs out.
  uint32_t ToImageRecord(ImageRecord& record);

  static XTNDPicture* XTND_CALL AllocBuffers(XTNDPicture* picture);
  static void XTND_CALL FreeBuffers(XTNDPicture* picture);

 private:
  void CheckPicture() const;
  static XTDImage* FromPicture(XTNDPicture* picture);

  uint8_t owner_;
  XTNDPicture picture_;
  uint32_t* palette_;   // 256 values 0x00BBGGRR, the buffer's own
  // What the allocate callback handed out, so that answers can be checked against it.
  size_t pixelBytes_ = 0;
  size_t maskBytes_ = 0;
  void* givenPixels_ = nullptr;
  void* givenMask_ = nullptr;
};
