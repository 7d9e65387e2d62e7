// XTDImage: the exchange buffer of one call to a format converter (the suite's shared
// XtndExchange) with the album program's moves to and from ImageRecord.
//
// Made for reading (XTDImage()), the converter gets its planes from ImageAlloc; whatever
// ToImageRecord did not take over is released with the buffer. Made for writing
// (XTDImageFrom), the planes are lent by an ImageRecord and never freed here.
#pragma once

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"
#include "xtdhost/XtndExchange.h"

class XTDImage : public XtndExchange {
 public:
  XTDImage();  // for reading, with the album program's plane allocator

  // For writing: describes the record's planes (lent) and palette; resolutions may be null.
  static void XTDImageFrom(XTDImage& image, const ImageRecord& record,
                           const uint32_t* resolutions);

  // Moves the converter's picture into the record (cleared first) and returns the key
  // colour. Throws ImagingError when the converter's answer is impossible (sizes that do
  // not match the buffers it was given) or memory runs out.
  uint32_t ToImageRecord(ImageRecord& record);
};
