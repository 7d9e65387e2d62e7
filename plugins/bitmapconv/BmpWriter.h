// Writing BMP files: the choice of depth and compression from the options word, and the
// conversion of a 1-, 4-, 8- or 24-bit picture into a 1-, 4-, 8- or 24-bit file.
#pragma once
#include <cstdint>

#include "common/XtdImage.h"

namespace bmp {

struct BmpWriteChoice {
  uint32_t depth = 1;        // options word low nibble: 1 full, 2 256, 3 16, 4 mono
  uint32_t compression = 1;  // 1 none, above 1 run-length (8- and 4-bit files only)
  bool chosen = false;       // the depth was chosen by the user (or given by value)

  uint32_t Word() const { return (depth & 15) | ((compression & 15) << 4); }
};

// The depth a picture is written at when no one chose it (the write command).
uint32_t DepthForPicture(const xtd::XtdImage& picture);

// The write command takes the depth from the picture and only the compression from the
// word; write-with-options takes both from the word (0 meaning full colour).
BmpWriteChoice ChooseForWrite(const xtd::XtdImage& picture, uint32_t word);
BmpWriteChoice ChooseForWriteWithOptions(uint32_t word);

// Writes the file through a temporary file beside it, so an existing file survives any
// failure. Returns false with the error code.
bool WriteBmp(const char* path, const xtd::XtdImage& picture, const BmpWriteChoice& choice,
              xtd::XtdProgress progress, xtd::XtdError& error);

}  // namespace bmp
