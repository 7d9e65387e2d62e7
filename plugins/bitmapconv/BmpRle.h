// The BMP run-length encodings: RLE8 (one index per byte) and RLE4 (two indices per byte).
#pragma once
#include <cstdint>
#include <vector>

#include "common/XtdFile.h"
#include "common/XtdImage.h"

namespace bmp {

// Decodes the data from the file's current position into the image's rows, one index
// byte per pixel, bottom row first in the file. A run, literal or move that passes the
// end of a row, or data that end before the picture is complete, fail.
bool DecodeRle(xtd::FileReader& file, bool rle4, const xtd::XtdImage& image,
               xtd::XtdProgress progress);

// Appends one encoded row, ended by (0, 0).
void EncodeRle8Row(const uint8_t* row, int32_t count, std::vector<uint8_t>& out);
// `packed` holds two pixels per byte; `bytes` = (pixels + 1) / 2.
void EncodeRle4Row(const uint8_t* packed, int32_t bytes, std::vector<uint8_t>& out);

}  // namespace bmp
