// The album program's own JPEG decoder: JPEG streams embedded in slide-show data files,
// decoded from a file offset into a picture.
//
// Results are codes, never exceptions: 0 success; 1 the file cannot be opened, positioned
// or read, or the decoder failed for another reason (memory); 6 data the decoder cannot
// handle (also CMYK, YIQ and arithmetic-coded pictures); 4 the picture's memory could not
// be had. Colour pictures come out as 24-bit blue-green-red, one-component pictures as
// 8-bit grey.
#pragma once

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"

enum JpegDecodeMode : int {
  kJpegDecodePicture = 0,
  kJpegHeaderOnly = 1,
};

enum JpegDecodeResult : int {
  kJpegDecodeOk = 0,
  kJpegDecodeReadError = 1,
  kJpegDecodeNoMemory = 4,
  kJpegDecodeUnsupported = 6,
};

// Progress (position, range); null reports nowhere.
using JpegProgressProc = void (*)(int32_t position, int32_t range);

// Decodes the stream starting at offset into picture (its allocate callback provides the
// pixels; in header-only mode nothing is allocated).
int DecodeJpegFileAt(const char* path, int64_t offset, XTNDPicture* picture, int mode,
                     JpegProgressProc progress = nullptr);
// Into a record (cleared first; left cleared on failure).
int LoadJpegAt(const char* path, ImageRecord& record, int64_t offset);
int LoadJpegThumbnailAt(const char* path, ImageRecord& record, int64_t offset);
// The first eleven fields of the picture record (width through mask row bytes).
int ReadJpegInfoAt(const char* path, XTNDPicture* info, int64_t offset);
