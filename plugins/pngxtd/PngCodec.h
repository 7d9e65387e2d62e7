// The PNG plug-in's codec: the one file that talks to libpng.
//
// Reading gives every PNG in the picture kinds the hosts take: palette files at 1 bit as
// 1-bit pictures and at 2, 4 and 8 bits as 8-bit palette pictures, with their palette (a
// tRNS table composited over white; a palette whose only transparency is one clear entry
// names that entry as the transparent colour, as GIF files do); grey files of any depth,
// with or without alpha, as 8-bit grey; colour files as 24-bit pictures. 16-bit samples
// are reduced to 8 and an alpha channel is composited over white; interlaced files come
// out whole. Writing packs with zlib's default level: 1-bit and 8-bit palette pictures
// with their palette, 8-bit grey pictures as grey and 24-bit pictures as RGB files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/XtdImage.h"

namespace png {

// Writes the picture; false with the error code on failure (nothing is left behind).
bool WritePng(const char* path, const xtd::XtdImage& image, xtd::XtdProgress progress, xtd::XtdError& error);
// Reads the header only (sizes, kind, colours, resolution), without the image data.
bool ReadPngInfo(const char* path, xtd::XtdImage& image, xtd::XtdError& error);
// Reads the whole picture into planes from the sink; the palette is filled for palette
// pictures and image.key names a transparent palette entry (xtd::kNoKey for none).
bool ReadPng(const char* path, xtd::XtdImage& image, xtd::XtdImageSink& sink, xtd::XtdProgress progress,
             xtd::XtdError& error);

// The CRC of PNG chunks (for tests that build files chunk by chunk).
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace png
