// The acquisition program's arithmetic, apart from its window: the command line, the size
// of a picture's mapping, the resolution in pixels per metre and the rows' last touches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rtxtwio {

struct Command {
  int mode = 0;            // 0 none, 1 acquire, 2 select, 3 report
  intptr_t window = 0;     // the caller's main window
  std::string title;       // the caller's title, at most 40 bytes, whole characters
};

// Reads the switches and the title as the callers write them: each switch found sets the
// mode (the later in the order acquire, select, report wins) and the window from the
// number right behind it.
Command ParseCommandLine(const char* line);

// stride = ((bits x width + 31) / 32) x 4, in 64 bits.
uint64_t Stride(int64_t width, int bits);

// The memory-transfer buffer size: the source's preferred one, else its minimum, else 64 KB.
uint32_t BufferSize(uint32_t preferred, uint32_t minimum);

// ((image bytes / P) + 1) x P + 1064, plus 4 for mapping 0; 0 when it does not fit a size_t.
uint64_t MappingSize(uint64_t imageBytes, uint32_t buffer, bool first);

// Pixels per metre from a fixed-point resolution in the units (0 inches, 1 centimetres;
// other units 0).
int32_t PixelsPerMetre(int16_t whole, uint16_t fraction, uint16_t units);

// The rows as the caller wants them: rows of bytesPerRow (non-zero, below the stride)
// spread out to the stride from the last to the first, then the order turned bottom-up, and
// for 24 bits every pixel's first and third byte swapped.
void FinishRows(uint8_t* pixels, uint64_t stride, int64_t height, uint32_t bytesPerRow, int bits, int64_t width);

}  // namespace rtxtwio
