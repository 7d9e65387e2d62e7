// Reading BMP files: the header (information and file-type flags) and the whole picture
// with its colour table, uncompressed or run-length encoded.
#pragma once
#include <cstdint>

#include "common/XtdImage.h"

namespace bmp {

// Describes the file in `info` (header fields only, 2- and 4-bit files as they are).
bool ReadBmpInfo(const char* path, xtd::XtdImage& info, xtd::XtdError& error);

// File-type flags of the file: 0x1000000 plus one colour bit; false on failure.
bool BmpFileTypeFlags(const char* path, uint32_t& flags, xtd::XtdError& error);

// Reads the picture into `image` (palette supplied by the caller), planes from `sink`.
// `options` (may be null) receives the depth and compression found.
bool ReadBmp(const char* path, xtd::XtdImage& image, xtd::XtdImageSink& sink, uint32_t* options,
             xtd::XtdProgress progress, xtd::XtdError& error);

}  // namespace bmp
