/*
 * Resizes a selection's mask and pixels by copying the rows into a larger or smaller image, then
 * stamping a disc of radius r around border pixels: the selected ones to widen, the clear ones to
 * narrow. The result is built in a local image and moved to *out at the very end, so a false
 * return leaves *out as it was, and out may point at in.
 */
#include "rtx/tools/SelectionEdges.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "rtx/raster/Transparency.h"

namespace {

// The distance of a disc offset: the whole square root, 1 next to the centre.
int32_t DiscDistance(int32_t d2) { return d2 <= 2 ? 1 : (int32_t)std::sqrt((double)d2); }

// Whether the pixel (x, y) lies at the border of the set (or clear) pixels: a neighbour
// differs or lies outside.
bool AtBorder(const std::vector<uint8_t>& m, int32_t w, int32_t h, int32_t x, int32_t y, bool set) {
  // The pixel itself must be of the kind asked for, as the loop compares it too. Outside the image
  // counts as a border for selected pixels but not for clear ones: NarrowEdgeImage crops r from
  // each side, so what remains is more than r away from the outside.
  for (int32_t j = -1; j <= 1; ++j)
    for (int32_t i = -1; i <= 1; ++i) {
      const int32_t nx = x + i, ny = y + j;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
        if (set) return true;
        continue;
      }
      if ((m[(size_t)ny * w + nx] != 0) != set) return true;
    }
  return false;
}

}  // namespace

bool WidenEdgeImage(const EdgeImage& in, int32_t r, uint32_t edgeValue, uint32_t colour, EdgeImage* out) {
  if (r < 1 || r > 40 || in.width < 1 || in.height < 1) return false;
  const int32_t w = in.width + 2 * r, h = in.height + 2 * r;
  const bool blur = (edgeValue & kBlurredEdge) != 0;
  // An opacity of 0 becomes 1 and one of 150 becomes 100; a blurred edge does not use it.
  const int32_t percent = std::clamp<int32_t>((int32_t)(edgeValue & ~kBlurredEdge), 1, 100);
  EdgeImage o;
  try {
    o.width = w, o.height = h, o.bpp = in.bpp;
    o.mask.assign((size_t)w * h, 0);
    if (!in.pixels.empty()) {
      o.pixels.resize((size_t)w * h * in.bpp);
      // The colour goes everywhere first; the rows of in then overwrite the middle, which leaves
      // it in the added rim.
      for (size_t i = 0; i < (size_t)w * h; ++i)
        for (int32_t c = 0; c < in.bpp; ++c) o.pixels[i * in.bpp + c] = (uint8_t)(colour >> (8 * c));
    }
    std::vector<int32_t> nearest((size_t)w * h, INT32_MAX);
    uint8_t maximum = 0;
    for (int32_t y = 0; y < in.height; ++y) {
      std::memcpy(o.mask.data() + (size_t)(y + r) * w + r, in.mask.data() + (size_t)y * in.width, (size_t)in.width);
      if (!in.pixels.empty())
        std::memcpy(o.pixels.data() + ((size_t)(y + r) * w + r) * in.bpp,
                    in.pixels.data() + (size_t)y * in.width * in.bpp, (size_t)in.width * in.bpp);
      for (int32_t x = 0; x < in.width; ++x) maximum = std::max(maximum, in.mask[(size_t)y * in.width + x]);
    }
    // Every selected pixel at the border of the selection spreads its disc; a clear pixel
    // keeps the nearest distance it is reached by.
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t x = 0; x < in.width; ++x) {
        // Border pixels are enough: the selected pixel nearest to a clear one has a clear
        // neighbour itself.
        if (!in.mask[(size_t)y * in.width + x] || !AtBorder(in.mask, in.width, in.height, x, y, true)) continue;
        for (int32_t j = -r; j <= r; ++j)
          for (int32_t i = -r; i <= r; ++i) {
            const int32_t d2 = i * i + j * j;
            if (d2 > r * r) continue;
            // No bounds check is needed: x + r + i runs from 0 to in.width - 1 + 2 * r, which is w
            // - 1.
            const size_t at = (size_t)(y + r + j) * w + (x + r + i);
            nearest[at] = std::min(nearest[at], DiscDistance(d2));
          }
      }
    for (size_t i = 0; i < (size_t)w * h; ++i) {
      if (o.mask[i] || nearest[i] == INT32_MAX) continue;
      // With maximum 255 and r 4, distances 1 to 4 give 192, 128, 64 and 0. The disc holds no
      // distance above r, so the fade cannot drop below 0. A fixed edge of 50 percent gives 127.
      o.mask[i] = blur ? (uint8_t)(maximum - nearest[i] * maximum / r) : (uint8_t)(percent * 255 / 100);
    }
    if (blur) {
      std::vector<uint8_t> smoothed(o.mask.size());
      BoxMeanGrey(o.mask.data(), smoothed.data(), w, h, w, 7);
      o.mask.swap(smoothed);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  *out = std::move(o);
  return true;
}

bool NarrowEdgeImage(const EdgeImage& in, int32_t r, EdgeImage* out) {
  // At least one row and one column must remain; this also turns away an empty image.
  if (r < 1 || 2 * r >= in.width || 2 * r >= in.height) return false;
  const int32_t w = in.width - 2 * r, h = in.height - 2 * r;
  EdgeImage o;
  try {
    o.width = w, o.height = h, o.bpp = in.bpp;
    o.mask.resize((size_t)w * h);
    if (!in.pixels.empty()) o.pixels.resize((size_t)w * h * in.bpp);
    for (int32_t y = 0; y < h; ++y) {
      std::memcpy(o.mask.data() + (size_t)y * w, in.mask.data() + (size_t)(y + r) * in.width + r, (size_t)w);
      if (!in.pixels.empty())
        std::memcpy(o.pixels.data() + (size_t)y * w * in.bpp, in.pixels.data() + ((size_t)(y + r) * in.width + r) * in.bpp,
                    (size_t)w * in.bpp);
    }
    // Every clear pixel at the border of the clear ones clears its disc.
    for (int32_t y = 0; y < in.height; ++y)
      for (int32_t x = 0; x < in.width; ++x) {
        if (in.mask[(size_t)y * in.width + x] || !AtBorder(in.mask, in.width, in.height, x, y, false)) continue;
        for (int32_t j = -r; j <= r; ++j)
          for (int32_t i = -r; i <= r; ++i) {
            if (i * i + j * j > r * r) continue;
            // The disc lies in the coordinates of in, and the crop moves it by -r: with r 2, a
            // clear pixel at (5, 5) is centred on (3, 3) of the result. Discs may reach past the
            // cropped image, hence the bounds check.
            const int32_t tx = x + i - r, ty = y + j - r;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h) o.mask[(size_t)ty * w + tx] = 0;
          }
      }
  } catch (const std::bad_alloc&) {
    return false;
  }
  *out = std::move(o);
  return true;
}
