/*
 * Turns a command line into a mode, window and title, works out the sizes and resolution of a
 * picture, and reorders its pixels in place. The functions share no state. MappingSize divides by
 * its buffer argument, which must not be zero; BufferSize never returns zero.
 */
#include "rtxtwio/RtxTwioPicture.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Sjis.h"
#include "rtxtwio/RtxTwioProtocol.h"

namespace rtxtwio {

namespace {
constexpr size_t kTitleBytes = 40;
}

Command ParseCommandLine(const char* line) {
  Command command;
  const char* switches[] = {kAcquireSwitch, kSelectSwitch, kReportSwitch};
  for (int i = 0; i < 3; ++i) {
    const char* found = std::strstr(line, switches[i]);
    if (!found) continue;
    command.mode = i + 1;
    command.window = static_cast<intptr_t>(std::strtoll(found + std::strlen(switches[i]), nullptr, 10));
  }
  const char* title = std::strstr(line, kTitleSwitch);
  // A title counts only when a quote directly follows the switch; without a closing quote it runs
  // to the end of the line.
  if (title && title[std::strlen(kTitleSwitch)] == '"') {
    const char* start = title + std::strlen(kTitleSwitch) + 1;
    const char* end = std::strchr(start, '"');
    const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    command.title.assign(start, sjis::WholeCharsLength(start, length, kTitleBytes));
  }
  return command;
}

uint64_t Stride(int64_t width, int bits) {
  return (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32 * 4;
}

uint32_t BufferSize(uint32_t preferred, uint32_t minimum) {
  if (preferred) return preferred;
  return minimum ? minimum : 64 * 1024;
}

uint64_t MappingSize(uint64_t imageBytes, uint32_t buffer, bool first) {
  // One chunk is added even to an exact multiple: 1000 bytes at 256 give 3 + 1 = 4 chunks.
  const uint64_t chunks = imageBytes / buffer + 1;
  // Dividing the limit, rather than multiplying first, keeps the product and both additions from
  // wrapping.
  if (chunks > (std::numeric_limits<uint64_t>::max() - kHeaderRoom - kCountSize) / buffer) return 0;
  const uint64_t size = chunks * buffer + kHeaderRoom + (first ? kCountSize : 0);
  if (size > std::numeric_limits<size_t>::max()) return 0;
  return size;
}

int32_t PixelsPerMetre(int16_t whole, uint16_t fraction, uint16_t units) {
  // The fraction counts 65536ths: 72 and 0x8000 make 72.5 per inch, truncated to 2854 per metre.
  const double resolution = whole + fraction / 65536.0;
  if (units == 0) return static_cast<int32_t>(resolution * 1000.0 / 25.4);
  if (units == 1) return static_cast<int32_t>(resolution * 100.0);
  return 0;
}

void FinishRows(uint8_t* pixels, uint64_t stride, int64_t height, uint32_t bytesPerRow, int bits, int64_t width) {
  if (bytesPerRow && bytesPerRow < stride) {
    // Each row moves to a higher offset, so going upwards from row 0 would overwrite rows not yet
    // moved. The buffer must hold stride x height bytes.
    for (int64_t row = height - 1; row >= 0; --row)
      std::memmove(pixels + row * stride, pixels + row * static_cast<uint64_t>(bytesPerRow), bytesPerRow);
  }
  std::vector<uint8_t> swap(stride);
  for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(swap.data(), pixels + top * stride, stride);
    std::memcpy(pixels + top * stride, pixels + bottom * stride, stride);
    std::memcpy(pixels + bottom * stride, swap.data(), stride);
  }
  if (bits == 24) {
    for (int64_t row = 0; row < height; ++row) {
      uint8_t* p = pixels + row * stride;
      for (int64_t x = 0; x < width; ++x, p += 3) {
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
      }
    }
  }
}

}  // namespace rtxtwio
