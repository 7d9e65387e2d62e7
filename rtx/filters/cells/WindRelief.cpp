#include "rtx/filters/cells/WindRelief.h"

#include <algorithm>
#include <cstring>

namespace {

// The relief of one byte of each pixel (stride bytes apart), in place, rows from the top:
// the lower-right neighbour is still unchanged when it is read. Every byte of a pixel
// takes the result.
bool ReliefPass(Colorpctldef* p, int32_t stride, FilterProgress progress, int32_t done, int32_t total) {
  const int32_t w = (int32_t)p->width, h = (int32_t)p->height;
  auto put = [stride](uint8_t* px, int32_t v) { std::memset(px, v, (size_t)stride); };
  for (int32_t y = 0; y < h - 1; ++y) {
    uint8_t* row = p->pixels + (size_t)y * p->rowBytes;
    const uint8_t* below = row + p->rowBytes;
    for (int32_t x = 0; x < w - 1; ++x) put(row + x * stride, std::clamp(row[x * stride] - below[(x + 1) * stride] + 128, 0, 255));
    put(row + (w - 1) * stride, 128);
    if (ReportFilterProgress(progress, done + y + 1, total)) return false;
  }
  uint8_t* last = p->pixels + (size_t)(h - 1) * p->rowBytes;
  for (int32_t x = 0; x < w; ++x) put(last + x * stride, 128);
  return !ReportFilterProgress(progress, total, total);
}

}  // namespace

int32_t Relief::Emboss(Colorpctldef* picture, const uint8_t* source, bool grey, FilterProgress progress) {
  const int32_t w = (int32_t)picture->width, h = (int32_t)picture->height;
  if (picture->bits == 8) {
    if (!grey) return 0;
    if (source != picture->pixels) std::memcpy(picture->pixels, source, (size_t)picture->rowBytes * h);
    return ReliefPass(picture, 1, progress, 0, h) ? 1 : 0;
  }
  if (picture->bits != 24) return 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = source + (size_t)y * picture->rowBytes;
    uint8_t* out = picture->pixels + (size_t)y * picture->rowBytes;
    for (int32_t x = 0; x < w; ++x, in += 3, out += 3)
      std::memset(out, (int)((299u * in[2] + 587u * in[1] + 114u * in[0] + 5) / 1000), 3);
    if (ReportFilterProgress(progress, y + 1, 2 * h)) return 0;
  }
  return ReliefPass(picture, 3, progress, h, 2 * h) ? 1 : 0;
}
