/*
 * Keeps a selection's border as one-bit images and animates dashes along it. Build makes an
 * outline plane for each part, and ApplyDashPattern masks that plane with the current phase into
 * the plane that Draw puts on the view. Since drawing is by exclusive-or, the drawn plane, the
 * phase and the position must be the same when the outline is erased as when it was last shown;
 * Advance keeps to this by restoring the full dashes after it has drawn a step. Draw also changes
 * the global gViewScale for the length of each image.
 */
#include "rtx/tools/SelectionOutline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Geometry.h"

// Eight entries let phase + (j & 3), at most 6, index the table without wrapping.
const uint8_t kOutlineDashTable[8] = {0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC};
// Each entry is the exclusive-or of the dash entry and the one before it, cyclically: 0x99 ^ 0x33
// = 0xAA at index 1, and 0xCC ^ 0x99 = 0x55 at indices 0 and 4, which covers the step from phase 3
// back to 0.
const uint8_t kOutlineStepTable[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

namespace {

// A one-bit image drawn by exclusive-or, with room for its outline plane behind its rows.
bool AllocPart(Colorpctldef* p, uint32_t w, uint32_t h) {
  *p = Colorpctldef{};
  p->bits = 1;
  p->dispKind = 1;
  p->width = w;
  p->height = h;
  p->rowBytes = (int32_t)PlaneRowBytes((int32_t)w, 1);
  p->planeSize = (uint32_t)p->rowBytes * h;
  p->color0 = 0xFFFFFF;
  p->color1 = 0;
  // One block holds both planes, so the strip pointer into its second half is never freed by
  // itself.
  p->pixels = static_cast<unsigned char*>(AllocZeroed(2 * p->planeSize));
  return p->pixels != nullptr;
}

// Sixteenths, rounded down but at least 1: a side of 15 at scale 8 gives 7, a side of 1 still
// gives 1. The product is 64 bits wide so that a long side cannot overflow.
uint32_t ScaledSide(uint32_t side, int32_t scale) {
  const uint32_t v = (uint32_t)((uint64_t)side * (uint32_t)scale >> 4);
  return v ? v : 1;
}

// The image in pieces of 64 rows; at high zooms the pieces outside the drawing area are
// left out.
void DrawOutlineImage(const Colorpctldef& image, int32_t vx, int32_t vy, bool skipHidden) {
  RECT clip{};
  // If the clip box cannot be had, every piece is drawn.
  const bool clipped = skipHidden && ::GetClipBox(gViewDC, &clip) != ERROR;
  for (uint32_t r0 = 0; r0 < image.height; r0 += 64) {
    Colorpctldef piece = image;
    piece.pixels = image.pixels + (size_t)r0 * (uint32_t)image.rowBytes;
    piece.height = std::min<uint32_t>(64, image.height - r0);
    piece.planeSize = piece.height * (uint32_t)image.rowBytes;
    // gViewScale is here the scale Draw has set for the image, not the view's zoom: at 32, the
    // piece from row 64 starts 128 view rows down.
    const int32_t top = vy + (int32_t)((int64_t)r0 * gViewScale / 16);
    const int32_t bottom = top + (int32_t)((int64_t)piece.height * gViewScale / 16);
    if (clipped && (bottom <= clip.top || top >= clip.bottom)) continue;
    DrawMonoPicture(&piece, vx, top);
  }
}

}  // namespace

SelOutlinectl::SelOutlinectl()
    : strip{nullptr, nullptr},
      part{},
      partCount(0),
      x(0),
      y(0),
      width(0),
      height(0),
      drawScale(0),
      buildScale(16),
      zoom(16),
      phase(0),
      shownState(0),
      rectMode(0) {}

SelOutlinectl::~SelOutlinectl() { FreeOutlineImages(); }

void SelOutlinectl::FreeOutlineImages() {
  for (int i = 0; i < 2; ++i) {
    FreeBlock(part[i].pixels);
    part[i] = Colorpctldef{};
    strip[i] = nullptr;
  }
  // With no parts, Draw, Advance and ApplyDashPattern do nothing, so this is also the state after
  // a failed Build.
  partCount = 0;
}

void SelOutlinectl::Build(int32_t atX, int32_t atY, uint32_t w, uint32_t h, const uint8_t* mask, int32_t z) {
  FreeOutlineImages();
  x = atX;
  y = atY;
  width = w;
  height = h;
  rectMode = 0;
  phase = 0;
  zoom = z;
  if (!w || !h || z <= 0) return;
  // The images at most four times the selection: the rest of the zoom is the drawing's.
  if (z > 96) drawScale = z / 4, buildScale = 64;
  else if (z == 96) drawScale = 32, buildScale = 48;
  else drawScale = 0, buildScale = z;
  if (mask || w <= 32 || h < 16) {
    // buildScale and drawScale multiply to the zoom: at 160, a side of 40 is built 160 long (64 /
    // 16) and drawn 400 long (40 / 16).
    const uint32_t pw = ScaledSide(w, buildScale), ph = ScaledSide(h, buildScale);
    if (!AllocPart(&part[0], pw, ph)) return FreeOutlineImages();
    partCount = 1;
    strip[0] = part[0].pixels + part[0].planeSize;
    // The selected pixels as a one-bit plane at the picture's size, then at the part's.
    Colorpctldef source{};
    source.bits = 1;
    source.width = w;
    source.height = h;
    source.rowBytes = (int32_t)PlaneRowBytes((int32_t)w, 1);
    std::vector<unsigned char> bits((size_t)source.rowBytes * h, 0);
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t i = 0; i < w; ++i)
        if (!mask || mask[(size_t)r * w + i]) PutBit(bits.data() + (size_t)r * source.rowBytes, (int32_t)i, 1);
    source.pixels = bits.data();
    std::vector<unsigned char> scaled;
    const unsigned char* plane = bits.data();
    if (pw != w || ph != h) {
      // A copy of the part's header with its own buffer, so that scaling does not write into the
      // part's planes.
      Colorpctldef target = part[0];
      scaled.assign(part[0].planeSize, 0);
      target.pixels = scaled.data();
      ScaleMonoPlane(source, &target, buildScale);
      plane = scaled.data();
    }
    ProcessMaskRowsWithWindow((int32_t)pw, (int32_t)ph, plane, strip[0]);
  } else {
    // A plain rectangle: a vertical strip of one pixel for the left and right sides, a
    // horizontal one for the top and bottom, at the view's size.
    rectMode = 1;
    // Sized by z rather than buildScale, because Draw shows strips at scale 16 whatever the zoom.
    // If the second allocation fails, the first is released too.
    if (!AllocPart(&part[0], 1, ScaledSide(h, z)) || !AllocPart(&part[1], ScaledSide(w, z), 1))
      return FreeOutlineImages();
    partCount = 2;
    for (int i = 0; i < 2; ++i) strip[i] = part[i].pixels + part[i].planeSize;
    // The high bit is the leftmost pixel, the only one in a row of this strip.
    for (uint32_t r = 0; r < part[0].height; ++r) strip[0][(size_t)r * (uint32_t)part[0].rowBytes] = 0x80;
    std::memset(strip[1], 0xFF, (size_t)part[1].rowBytes);
  }
  ApplyDashPattern(kOutlineDashTable, false);
}

void SelOutlinectl::ApplyDashPattern(const uint8_t* table, bool invert) {
  for (int32_t k = 0; k < partCount; ++k) {
    const Colorpctldef& p = part[k];
    const size_t rowBytes = (size_t)(uint32_t)p.rowBytes;
    for (uint32_t j = 0; j < p.height; ++j) {
      // The drawn plane is always made afresh from the outline plane, so switching tables leaves
      // nothing behind.
      uint8_t pattern = table[phase + (j & 3)];
      if (invert) pattern = (uint8_t)~pattern;
      const unsigned char* from = strip[k] + j * rowBytes;
      unsigned char* to = p.pixels + j * rowBytes;
      for (size_t b = 0; b < rowBytes; ++b) to[b] = from[b] & pattern;
    }
  }
}

void SelOutlinectl::Draw() {
  if (!gViewDC || !partCount) return;
  const int32_t viewScale = gViewScale;
  // Sides 0 to 3 are left, top, right and bottom; i % 2 picks the vertical strip for the even ones
  // and the horizontal for the odd.
  const int32_t edges = rectMode ? 4 : 1;
  for (int32_t i = 0; i < edges; ++i) {
    int32_t vx, vy;
    PictureToView(x + (i == 2 ? (int32_t)width - 1 : 0), y + (i == 3 ? (int32_t)height - 1 : 0), &vx, &vy);
    // The right and bottom sides along the outer side of their pixels.
    if (rectMode && viewScale > 16) {
      // At view scale 32 a picture pixel is two view pixels wide, so the right side moves by 1 to
      // the second.
      if (i == 2) vx += viewScale / 16 - 1;
      if (i == 3) vy += viewScale / 16 - 1;
    }
    gViewScale = rectMode || drawScale == 0 ? 16 : drawScale;
    DrawOutlineImage(part[i % 2], vx, vy, viewScale > 16);
    // Restored before the next side, whose position is worked out at the view's own scale.
    gViewScale = viewScale;
  }
  // Set by an erasing call as well: code that hides the outline must change shownState itself to
  // stop Advance.
  shownState = 1;
}

void SelOutlinectl::Advance() {
  if (!partCount || shownState != 1) return;
  // The phase moves first, as the step table is indexed by the new one: row 0 going from phase 0
  // to 1 shows 0x99 ^ 0xAA = 0x33.
  phase = (uint8_t)((phase + 1) & 3);
  ApplyDashPattern(kOutlineStepTable, false);
  Draw();
  ApplyDashPattern(kOutlineDashTable, false);
}

void SelOutlinectl::SetPosition(int32_t atX, int32_t atY) {
  // Nothing is redrawn here, so a shown outline has to be erased with Draw before it is moved.
  x = atX;
  y = atY;
}

void ScaleMonoPlane(const Colorpctldef& source, Colorpctldef* target, int32_t z) {
  // A whole factor: z 48 gives 3, z 8 gives 2. The heights, not z, decide whether it enlarges or
  // reduces.
  const uint32_t f = (uint32_t)(z > 15 ? z / 16 : 16 / std::max(z, 1));
  const size_t from = (size_t)(uint32_t)source.rowBytes, to = (size_t)(uint32_t)target->rowBytes;
  if (target->height > source.height) {
    for (uint32_t r = 0; r < source.height; ++r) {
      if (r * f >= target->height) break;
      unsigned char* first = target->pixels + (size_t)r * f * to;
      // Only set bits are written below, so the row must start clear.
      std::memset(first, 0, to);
      for (uint32_t i = 0; i < source.width && i * (uint32_t)f < target->width; ++i)
        if (GetBit(source.pixels + r * from, (int32_t)i))
          for (uint32_t k = 0; k < f && i * f + k < target->width; ++k) PutBit(first, (int32_t)(i * f + k), 1);
      // The finished row is repeated for the rest of its group: at factor 3, source row 2 fills
      // target rows 6 to 8.
      for (uint32_t k = 1; k < f && r * f + k < target->height; ++k) std::memcpy(first + k * to, first, to);
    }
  } else {
    for (uint32_t r = 0; r < target->height; ++r) {
      unsigned char* row = target->pixels + r * to;
      std::memset(row, 0, to);
      if (r * f >= source.height) continue;
      // At factor 2, bit 3 of target row 2 is taken from bit 6 of source row 4; the bits between
      // are dropped.
      for (uint32_t i = 0; i < target->width && i * f < source.width; ++i)
        if (GetBit(source.pixels + (size_t)r * f * from, (int32_t)(i * f))) PutBit(row, (int32_t)i, 1);
    }
  }
}
