// Reading GIF files: the block scan behind the information and file-type commands, and
// the read of the first picture with its colour table, transparency and comment.
#pragma once
#include <cstdint>

#include "common/XtdImage.h"

namespace gif {

// Options word bits, as a read reports them and a write takes them.
constexpr uint32_t kNotInterlaced = 0x01;
constexpr uint32_t kCodes4 = 0x02;
constexpr uint32_t kTransparent = 0x04;
constexpr uint32_t kTableWhole = 0x08;
constexpr uint32_t kSeveral = 0x80;

// Scans the blocks (the signature is not checked): fills `info` from the first picture
// (header fields only), `options` and, when given, the comment into `name`. `info` is
// left alone when no picture comes before the scan ends; `pictureSeen` (may be null)
// tells which.
bool ScanGif(const char* path, xtd::XtdImage& info, uint32_t& options, char* name,
             xtd::XtdError& error, bool* pictureSeen = nullptr);

// File-type flags: 0x1000000 (or 0x10000000 with a second picture) plus the colour bit,
// plus 0x40000 when the first picture is transparent.
bool GifFileTypeFlags(const char* path, uint32_t& flags, xtd::XtdError& error);

// Reads the first picture into `image` (palette supplied by the caller, planes from the
// sink). `options` (may be null) receives the bits above; `name` (may be null) the comment.
bool ReadGif(const char* path, xtd::XtdImage& image, xtd::XtdImageSink& sink, uint32_t* options,
             char* name, xtd::XtdProgress progress, xtd::XtdError& error);

}  // namespace gif
