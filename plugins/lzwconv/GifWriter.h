// Writing GIF files: one picture as GIF89a with a global colour table, optionally
// interlaced and transparent, with 4- or 8-bit codes; full-colour pictures are dithered
// to 16 colours or reduced to 256 by median cut, and grey and indexed pictures can have
// their table shrunk to the entries they use.
#pragma once
#include <cstdint>

#include "common/XtdImage.h"

namespace gif {

struct GifWriteChoice {
  bool interlaced = true;
  int codeSize = 8;  // 4 or 8
  bool transparent = false;
  bool compressTable = true;
};

// The choice an options word gives (0: interlaced, 8-bit codes, opaque, compressed table).
// With `picture`, an 8-bit picture takes 4-bit codes exactly when it has at most 16
// colours, whatever the word says.
GifWriteChoice ChoiceFromWord(uint32_t word, const xtd::XtdImage* picture);

// What a successful write reports in the options word's first two bytes.
uint32_t WordAfterWrite(uint32_t word, const GifWriteChoice& choice, bool tableWhole,
                        uint8_t transparentIndex);

// Writes the file through a temporary file beside it (an existing file survives any
// failure). On success `tableWhole` and `transparentIndex` tell what was written.
bool WriteGif(const char* path, const xtd::XtdImage& picture, const GifWriteChoice& choice,
              xtd::XtdProgress progress, bool& tableWhole, uint8_t& transparentIndex,
              xtd::XtdError& error);

}  // namespace gif
