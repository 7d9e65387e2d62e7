/*
 * Builds a one-bit plane of the same-coloured region around a point, optionally closes its notches
 * and holes, and finds its bounds; a separate routine cuts the document's mask out of an image's
 * mask. The region builder takes its limits and plane from settings shared between calls, so each
 * use sets them, builds, and puts them back.
 */
#include "rtx/raster/Selection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/raster/ColourRange.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/core/base/PlaneRows.h"

// A hidden background layer shows as a checkerboard in the composite: the selection then
// takes the current layer alone.
bool IsAllLayersSelection() {
  return (ProgramSettings[696] & 1) != 0 && BackgroundLayerShown(gCurrentPicture);
}

// The caller owns the returned plane. A point off the picture, a failed build or an empty region
// gives nullptr, and bounds is then left untouched.
unsigned char* SameColourRegionPlane(int32_t x, int32_t y, EdRect* bounds) {
  const vdatadef* p = gCurrentPicture;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return nullptr;
  SetRegionLimits(0, 0, p->width - 1, p->height - 1);
  unsigned char* region = BuildSameColourRegion(x, y, kRegionPictureMode | kRegionColourRange);
  // Put back before the result is tested, so a failed build restores the limits too.
  SetRegionLimits(0, 0, -1, -1);
  if (!region) return nullptr;
  const int32_t stride = PlaneRowBytes(p->width, 1);
  const uint8_t flags = ColourSelectFlags.Get();
  const int32_t w = p->width, h = p->height;
  auto bit = [&](const unsigned char* plane, int32_t i, int32_t j) {
    // Points outside the picture read as clear, so the loops below need no edge cases.
    return i >= 0 && j >= 0 && i < w && j < h && GetBit(plane + (size_t)j * (uint32_t)stride, i);
  };
  if (flags & 2) {  // notches
    // Neighbours are read from the copy, so a pixel filled in this pass does not cause the next
    // one to fill.
    std::vector<unsigned char> copy(region, region + (size_t)stride * h);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        if (bit(copy.data(), i, j)) continue;
        const int n = bit(copy.data(), i - 1, j) + bit(copy.data(), i + 1, j) + bit(copy.data(), i, j - 1) +
                      bit(copy.data(), i, j + 1);
        if (n >= 2 || (bit(copy.data(), i, j - 1) && bit(copy.data(), i + 1, j + 1)) ||
            (bit(copy.data(), i - 1, j + 1) && bit(copy.data(), i + 1, j - 1)))
          PutBit(region + (size_t)j * (uint32_t)stride, i, 1);
      }
  }
  if (flags & 1) {  // holes: flood the outside of a copy with a margin from its corner
    // The clear margin of one pixel joins all the outside together and keeps the start corner
    // free, even where the region touches the edges. A 10 x 8 picture gets a 12 x 10 plane.
    const int32_t mw = w + 2, mh = h + 2, mstride = PlaneRowBytes(mw, 1);
    std::vector<unsigned char> margin((size_t)mstride * mh, 0);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (bit(region, i, j)) PutBit(margin.data() + (size_t)(j + 1) * mstride, i + 1, 1);
    SetRegionPlane(margin.data());
    SetRegionLimits(0, 0, mw - 1, mh - 1);
    BuildSameColourRegion(0, 0, 0);
    // Must come before margin goes out of scope, or the builder would keep a pointer to freed
    // memory.
    SetRegionPlane(nullptr);
    SetRegionLimits(0, 0, -1, -1);
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (!GetBit(margin.data() + (size_t)(j + 1) * mstride, i + 1)) PutBit(region + (size_t)j * stride, i, 1);
  }
  // Describes the region's memory for the bounds search without owning it.
  Colorpctldef whole{};
  whole.bits = 1;
  whole.width = (uint32_t)w;
  whole.height = (uint32_t)h;
  whole.rowBytes = stride;
  whole.pixels = region;
  EdRect b = {0, w - 1, 0, h - 1};
  if (!FindContentBounds(whole, 0, &b, &b)) {
    FreeBlock(region);
    return nullptr;
  }
  *bounds = b;
  return region;
}

namespace {

// Brings both mask depths to one scale, 0 to 255. The document must have a mask.
uint32_t DocMaskAt(const vdatadef* p, int32_t x, int32_t y) {
  const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
  return (p->flags & kPictMask8) ? row[x] : (GetBit(row, x) ? 255u : 0u);
}

}  // namespace

// Where both masks hold something, the image's mask (the image placed at (atX, atY))
// takes the inverted document mask.
void MergeMaskInverted(const vdatadef* p, Colorpctldef* image, int32_t atX, int32_t atY) {
  Colorpctldef& im = *image;
  const bool eight = (im.flags & 0x200) != 0;
  for (uint32_t y = 0; y < im.height; ++y) {
    const int32_t py = atY + (int32_t)y;
    if (py < 0 || py >= p->height) continue;
    unsigned char* m = im.mask + (size_t)y * (uint32_t)im.maskRowBytes;
    for (uint32_t x = 0; x < im.width; ++x) {
      const int32_t px = atX + (int32_t)x;
      if (px < 0 || px >= p->width) continue;
      const uint32_t d = DocMaskAt(p, px, py);
      if (!d) continue;
      if (eight) {
        // The old level is replaced, not scaled: a document level of 100 gives 155, and 255 gives
        // 0.
        if (m[x]) m[x] = (unsigned char)(255 - d);
      } else if (GetBit(m, (int32_t)x)) {
        // One bit cannot hold a partial level, so the pixel is cleared at 255 and stays set at,
        // say, 100.
        PutBit(m, (int32_t)x, d != 255);
      }
    }
  }
}
