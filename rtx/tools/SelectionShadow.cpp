/*
 * Builds a larger image in which a floating image lies over its own blurred shadow.
 * MakeShadowImage first works out where image and shadow lie, then makes one blurred copy of the
 * image's mask and stamps it at each point of a line that runs from the shadow's far corner to the
 * image. Later stamps overwrite the colour of earlier ones, so the order of the walk decides which
 * colour of a gradation stays on top. The image goes on last through CompositeOver, and the
 * caller's outputs are written after every step that can fail.
 */
#include "rtx/tools/SelectionShadow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/raster/PixelEngines.h"
#include "rtx/raster/ToolMasks.h"

namespace {

struct Box {
  int32_t left, top, right, bottom;  // inclusive
};

// Where the shadow mask lays its colour: the target's pixel takes the colour and its mask
// the larger of the two values. Parts beyond the target are left out.
void StampShadowMask(EdgeImage& target, const std::vector<uint8_t>& shadow, int32_t sw, int32_t sh, int32_t x,
                     int32_t y, const uint8_t* colour) {
  const int32_t bpp = target.bpp;
  // Clips the stamp to the target. With x = -3 the first mask column used is 3; with sw 10, x 5
  // and a target 12 wide the loop stops before column 7.
  const int32_t x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int32_t x1 = std::min(sw, target.width - x), y1 = std::min(sh, target.height - y);
  for (int32_t j = y0; j < y1; ++j) {
    const uint8_t* s = shadow.data() + (size_t)j * sw;
    const size_t row = (size_t)(y + j) * target.width;
    for (int32_t i = x0; i < x1; ++i) {
      // A zero leaves the pixel's earlier colour in place. Even a faint value replaces the colour
      // completely, because the strength is kept in the mask alone.
      if (!s[i]) continue;
      const size_t at = row + (x + i);
      std::memcpy(target.pixels.data() + at * bpp, colour, (size_t)bpp);
      // Taking the larger value keeps copies that lie one pixel apart from adding up: however many
      // overlap, the mask stays within the strongest single stamp.
      target.mask[at] = std::max(target.mask[at], s[i]);
    }
  }
}

// The shadow mask scaled (nearest pixel) to the box, then stamped.
void StampScaledShadow(EdgeImage& target, const std::vector<uint8_t>& shadow, int32_t sw, int32_t sh, const Box& box,
                       const uint8_t* colour, std::vector<uint8_t>& scratch) {
  const int32_t dw = box.right - box.left + 1, dh = box.bottom - box.top + 1;
  if (dw <= 0 || dh <= 0) return;
  // The caller keeps scratch between steps so that its memory is reused. The resize can throw,
  // which the walk in MakeShadowImage catches.
  scratch.resize((size_t)dw * dh);
  for (int32_t y = 0; y < dh; ++y) {
    // Rounding down keeps the index below sh: 10 rows scaled to 4 take rows 0, 2, 5 and 7. The
    // product is formed in 64 bits.
    const uint8_t* s = shadow.data() + (size_t)((int64_t)y * sh / dh) * sw;
    for (int32_t x = 0; x < dw; ++x) scratch[(size_t)y * dw + x] = s[(int64_t)x * sw / dw];
  }
  StampShadowMask(target, scratch, dw, dh, box.left, box.top, colour);
}

// Step i of a straight run: i = 0 gives from and i = last gives to. From 0 to 10 with last 4, step
// 1 gives 2. A run of a single step goes straight to the end value.
int32_t Between(int32_t from, int32_t to, int32_t i, int32_t last) {
  return last <= 0 ? to : from + (int32_t)((int64_t)(to - from) * i / last);
}

}  // namespace

// The weights fall with the square of the distance from the centre. For r = 1, n is 3, q is 9 / 4
// = 2 and whole is 4: the centre gets 127, the four direct neighbours 64 and the corners 0.
std::vector<int32_t> CircularKernel(int32_t r) {
  if (r <= 0) return {255};
  const int32_t n = 2 * r + 1;
  // 64 bits are needed: at radius 1000 whole is already about 10^12.
  const int64_t q = (int64_t)n * n / 4, whole = q * q;
  std::vector<int32_t> k((size_t)n * n, 0);
  for (int32_t j = -r; j <= r; ++j)
    for (int32_t i = -r; i <= r; ++i) {
      const int64_t v = (int64_t)(i * i + j * j) * q;
      // Cells past the rim keep 0; without the test their weights would turn negative.
      if (v <= whole) k[(size_t)(j + r) * n + (i + r)] = (int32_t)((255 - v * 255 / whole) / 2);
    }
  return k;
}

bool SmoothImageCircular(std::vector<uint8_t>& plane, int32_t width, int32_t height, int32_t bpp, int32_t r) {
  if (r <= 0 || width <= 0 || height <= 0) return true;
  const std::vector<int32_t> kernel = CircularKernel(r);
  // The weights are not normalised, so their sum goes along with the kernel. At radius 1 it is 127
  // + 4 * 64 = 383.
  int32_t sum = 0;
  for (int32_t v : kernel) sum += v;
  // The picture record's rows are rounded up to a multiple of four bytes, 10 becoming 12, while
  // plane has no padding. Rows are therefore copied one at a time in both directions.
  const int32_t line = width * bpp, stride = (line + 3) & ~3;
  std::vector<uint8_t> source, result;
  try {
    source.resize((size_t)stride * height);
    result.resize((size_t)stride * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) std::memcpy(source.data() + (size_t)y * stride, plane.data() + (size_t)y * line, (size_t)line);
  Colorpctldef picture{};
  picture.flags = bpp == 1 ? CPF_GREY : 0;
  picture.bits = (uint16_t)(bpp * 8);
  picture.width = (uint32_t)width;
  picture.height = (uint32_t)height;
  picture.rowBytes = stride;
  picture.planeSize = (uint32_t)(stride * height);
  // The record only borrows result's memory. Source and result are separate buffers, since each
  // output pixel needs neighbours that have not been blurred yet.
  picture.pixels = result.data();
  const int32_t n = 2 * r + 1;
  const bool done = bpp == 1 ? ConvolveGrey(nullptr, &picture, nullptr, source.data(), kernel.data(), n, sum, 0)
                             : ConvolvePicture(nullptr, &picture, 0, nullptr, source.data(), kernel.data(), n, sum, 0);
  // plane has not been written so far, so a failed blur leaves it as it was.
  if (!done) return false;
  for (int32_t y = 0; y < height; ++y) std::memcpy(plane.data() + (size_t)y * line, result.data() + (size_t)y * stride, (size_t)line);
  return true;
}

// Both images must have dst's bytes per pixel, and dst must have a mask. An empty src mask counts
// as full cover: e is 0 then, and the second branch copies the pixel and sets the mask to 255.
void CompositeOver(EdgeImage& dst, const EdgeImage& src, int32_t x, int32_t y) {
  const int32_t bpp = dst.bpp;
  for (int32_t j = std::max(0, -y); j < src.height && y + j < dst.height; ++j)
    for (int32_t i = std::max(0, -x); i < src.width && x + i < dst.width; ++i) {
      const size_t s = (size_t)j * src.width + i, d = (size_t)(y + j) * dst.width + (x + i);
      const int32_t e = src.mask.empty() ? 0 : src.mask[s], f = dst.mask[d];
      const uint8_t* sp = src.pixels.data() + s * bpp;
      uint8_t* dp = dst.pixels.data() + d * bpp;
      if (e && f) {
        // Two half covers of 128 give 256 - 64 = 192. With a dst byte of 100 and a src byte of 200
        // the colour becomes 33 + 133 = 166. h is at least 1 because both covers are non-zero, so
        // the divisions hold.
        const int32_t h = e + f - e * f / 255;
        for (int32_t c = 0; c < bpp; ++c)
          dp[c] = (uint8_t)std::min<int64_t>(255, (int64_t)(255 - e) * f * dp[c] / ((int64_t)h * 255) + e * sp[c] / h);
        dst.mask[d] = (uint8_t)h;
      } else if (e || src.mask.empty()) {
        std::memcpy(dp, sp, (size_t)bpp);
        dst.mask[d] = (uint8_t)(src.mask.empty() ? 255 : e);
      }
    }
}

bool MakeShadowImage(const EdgeImage& in, const ShadowRequest& q, uint32_t background, EdgeImage* out, int32_t* atX,
                     int32_t* atY) {
  const int32_t w = in.width, h = in.height, bpp = in.bpp;
  // The mask's size is not tested here: it must be empty, which means full cover, or hold w * h
  // bytes.
  if ((bpp != 1 && bpp != 3) || w <= 0 || h <= 0 || (int64_t)in.pixels.size() < (int64_t)w * h * bpp) return false;
  const int32_t b = std::clamp<int32_t>(q.blur, 0, 1000);
  const int32_t opacity = std::clamp<int32_t>(q.opacity, 0, 100);
  // The image and the place the shadow starts from, before the blur's margin: beside, the
  // shadow's far copy lies at the offset from the image (a negative offset puts the image
  // to the right or down); around, the whole area the shadow covers.
  Box image, area;
  int32_t width, height;
  if (q.beside) {
    // A 100 pixel wide image with x = -10 gives a width of 110, the image at 10 and the shadow at
    // 0. With x = 10 the two places are exchanged.
    const int32_t ox = std::clamp<int32_t>(q.x, -10000, 10000), oy = std::clamp<int32_t>(q.y, -10000, 10000);
    width = w + std::abs(ox), height = h + std::abs(oy);
    image.left = std::max(0, -ox), image.top = std::max(0, -oy);
    area.left = std::max(0, ox), area.top = std::max(0, oy);
    area.right = area.left + w - 1, area.bottom = area.top + h - 1;
  } else {
    // Negative extents become 0, so the image never reaches outside the area.
    const int32_t ex = std::clamp<int32_t>(q.x, 0, 10000), ey = std::clamp<int32_t>(q.y, 0, 10000);
    width = w + 2 * ex, height = h + 2 * ey;
    image.left = ex, image.top = ey;
    area = Box{0, 0, width - 1, height - 1};
  }
  image.right = image.left + w - 1, image.bottom = image.top + h - 1;
  // Both boxes move in by the blur radius and the picture grows by twice that, which leaves room
  // for the soft rim of the outermost copy.
  for (Box* r : {&image, &area}) r->left += b, r->top += b, r->right += b, r->bottom += b;
  width += 2 * b, height += 2 * b;

  EdgeImage target;
  std::vector<uint8_t> shadow, scratch;
  const int32_t sw = w + 2 * b, sh = h + 2 * b;
  try {
    target.width = width, target.height = height, target.bpp = bpp;
    target.mask.assign((size_t)width * height, 0);
    target.pixels.resize((size_t)width * height * bpp);
    shadow.assign((size_t)sw * sh, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The background must be in place before the stamps, which write covered pixels only.
  for (size_t i = 0; i < (size_t)width * height; ++i)
    for (int32_t c = 0; c < bpp; ++c) target.pixels[i * bpp + c] = (uint8_t)(background >> (8 * c));

  // The shadow mask: the image's mask at the opacity, blurred.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      shadow[(size_t)(y + b) * sw + (x + b)] =
          (uint8_t)(in.mask.empty() ? opacity * 255 / 100 : in.mask[(size_t)y * w + x] * opacity / 100);
  // The blur runs once, before the walk, and every copy reuses its result. The margin of b zeros
  // round the mask is what the rim fades into.
  if (!SmoothImageCircular(shadow, sw, sh, 1, b)) return false;

  // The shadow travels from the corner of the area farthest from the same corner of the
  // image (top-left, top-right, bottom-right, bottom-left; the first on a tie).
  const int32_t ix[4] = {image.left, image.right, image.right, image.left};
  const int32_t iy[4] = {image.top, image.top, image.bottom, image.bottom};
  const int32_t ax[4] = {area.left, area.right, area.right, area.left};
  const int32_t ay[4] = {area.top, area.top, area.bottom, area.bottom};
  int32_t corner = 0, farthest = -1;
  for (int32_t c = 0; c < 4; ++c) {
    const int32_t dx = ax[c] - ix[c], dy = ay[c] - iy[c];
    // Beside, all four corners have the same offset, so the first wins. Around, the added 1
    // favours the corner lying right and below: with extents of 3 the sums are 8, 20, 32 and 20,
    // and the bottom-right corner is taken.
    const int32_t d = ISqrt((dx + 1) * (dx + 1) + (dy + 1) * (dy + 1));
    if (d > farthest) farthest = d, corner = c;
  }
  // The longer of the two distances with both ends counted: an offset of (3, 3) gives 4 steps.
  const int32_t steps = std::max(std::abs(ax[corner] - ix[corner]), std::abs(ay[corner] - iy[corner])) + 1;
  // A drop shadow is the far copy alone. The graded flag overrules it, because a gradation needs
  // the whole line.
  const bool drop = q.beside && (q.kind & kShadowDrop) && !(q.kind & kShadowGraded);
  const bool graded = !q.beside || (q.kind & kShadowGraded);

  uint8_t colour[3];
  if (bpp == 3)
    for (int32_t c = 0; c < 3; ++c) colour[c] = (uint8_t)(q.colour >> (8 * c));
  else
    colour[0] = (uint8_t)(((q.colour & 0xFF) + (q.colour >> 8 & 0xFF) + (q.colour >> 16 & 0xFF)) / 3);
  unsigned char ramp[512 * 3];
  const int32_t rampLength =
      graded ? (int32_t)BuildColourRamp((q.kind & kShadowReversed) ? 1 : 0, q.gradation, ramp, bpp == 1) : 0;
  // The ramp index last used. Index 0 is never copied, so the first step keeps the plain shadow
  // colour; a ramp of 256 over 4 steps then uses entries 64, 128 and 192.
  int32_t rampAt = 0;

  // The step's point is the top-left of the copy (beside), or the moving corner of the
  // shrinking area (around).
  const bool right = corner == 1 || corner == 2, bottom = corner == 2 || corner == 3;
  int32_t i = 0;
  bool failed = false;
  WalkLine(ax[corner], ay[corner], ix[corner], iy[corner], [&](int32_t px, int32_t py) {
    // Returning early skips the remaining points of the walk, after the single copy of a drop
    // shadow or after a failed allocation.
    if ((drop && i > 0) || failed) return;
    const int32_t index = rampLength * i / steps;
    if (index > rampAt && index < rampLength) {
      rampAt = index;
      std::memcpy(colour, ramp + (size_t)index * bpp, (size_t)bpp);
    }
    if (q.beside) {
      // px, py is the copy's corner of the chosen kind: its top-left lies w - 1 or h - 1 before it.
      StampShadowMask(target, shadow, sw, sh, (right ? px - (w - 1) : px) - b, (bottom ? py - (h - 1) : py) - b, colour);
    } else {
      // All four edges close in together and reach the image's box at the last step. The walked
      // corner is then set to the line's own point, so that it follows WalkLine and not the
      // rounding of Between.
      Box box{Between(area.left, image.left, i, steps - 1), Between(area.top, image.top, i, steps - 1),
              Between(area.right, image.right, i, steps - 1), Between(area.bottom, image.bottom, i, steps - 1)};
      (right ? box.right : box.left) = px;
      (bottom ? box.bottom : box.top) = py;
      box.left -= b, box.top -= b, box.right += b, box.bottom += b;
      try {
        StampScaledShadow(target, shadow, sw, sh, box, colour, scratch);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    ++i;
  });
  if (failed) return false;
  // image.left and image.top already include the blur margin: an offset of -3 with a blur of 2
  // puts the image at 5.
  CompositeOver(target, in, image.left, image.top);
  *out = std::move(target);
  *atX = image.left;
  *atY = image.top;
  return true;
}
