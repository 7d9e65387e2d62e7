// The PNG stand-in's codec: writes pictures as PNG files whose image data is kept in stored
// (unpacked) deflate blocks, which every PNG reader takes, and reads such files back.
// 1-bit and 8-bit palette pictures become palette PNGs, 8-bit grey pictures grey PNGs and
// 24-bit pictures RGB PNGs; reading gives the same kinds. A file packed with real deflate
// compression is an unsupported variant here.
#pragma once
#include <cstdint>
#include <string>

#include "common/XtdImage.h"

namespace png {

// Writes the picture; false with the error code on failure (nothing is left behind).
bool WritePng(const char* path, const xtd::XtdImage& image, xtd::XtdProgress progress, xtd::XtdError& error);
// Reads the header only (sizes, colour type, bits, colours).
bool ReadPngInfo(const char* path, xtd::XtdImage& image, xtd::XtdError& error);
// Reads the whole picture into planes from the sink.
bool ReadPng(const char* path, xtd::XtdImage& image, xtd::XtdImageSink& sink, xtd::XtdError& error);

// The CRC of PNG chunks and the Adler-32 sum of zlib streams.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace png
