/*
 * Converts points and rectangles between picture pixels and view pixels, with the zoom in
 * sixteenths, and looks up palette colours. PictureToView and ViewToPicture follow the shared
 * gViewScale, while the other conversions use the scale they are given.
 */
#include "rtx/core/base/ViewCoordinates.h"

#include "rtx/core/base/PictureRecord.h"

int32_t gViewScale = 16;

namespace {

// The shifts round down, also below zero: at scale 2, -1 stays -1, whereas a division would give
// 0.
int32_t ToView(int32_t v) {
  switch (gViewScale) {
    case 2: return v >> 3;
    case 4: return v >> 2;
    case 8: return v >> 1;
    case 32: case 64: case 96: case 128: case 256: return v * (gViewScale / 16);
    default: return v;
  }
}

// Rounds up for v >= 0: DivUp(9, 4) is 3.
int32_t DivUp(int32_t v, int32_t k) { return (v + k - 1) / k; }

}  // namespace

void PictureToView(int32_t x, int32_t y, int32_t* viewX, int32_t* viewY) {
  *viewX = ToView(x);
  *viewY = ToView(y);
}

// The product is formed in 64 bits so that a large coordinate times 16 does not overflow.
void ViewToPicture(int32_t x, int32_t y, int32_t* pictureX, int32_t* pictureY) {
  *pictureX = static_cast<int32_t>(static_cast<int64_t>(x) * 16 / gViewScale);
  *pictureY = static_cast<int32_t>(static_cast<int64_t>(y) * 16 / gViewScale);
}

void PicturePointToView(LongPoint* out, const LongPoint* point, int32_t scale) {
  if (scale > 16) {
    out->x = point->x * scale / 16;
    out->y = point->y * scale / 16;
  } else if (scale < 16) {
    out->x = point->x / (16 / scale);
    out->y = point->y / (16 / scale);
  } else {
    *out = *point;
  }
}

void RectViewToPicture(RECT* out, const RECT* rect, int32_t scale) {
  if (scale < 16) {
    const int32_t k = 16 / scale;
    *out = RECT{rect->left * k, rect->top * k, rect->right * k, rect->bottom * k};
  } else if (scale > 16) {
    // At scale 64, k is 4 and the span 5 to 9 becomes 1 to 3, which covers each picture pixel
    // touched.
    const int32_t k = scale / 16;
    *out = RECT{rect->left / k, rect->top / k, DivUp(rect->right, k), DivUp(rect->bottom, k)};
  } else {
    *out = *rect;
  }
}

void RectPictureToView(RECT* out, const RECT* rect, int32_t scale) {
  if (scale > 16) {
    const int32_t k = scale / 16;
    *out = RECT{rect->left * k, rect->top * k, rect->right * k, rect->bottom * k};
  } else if (scale < 16) {
    const int32_t k = 16 / scale;
    *out = RECT{rect->left / k, rect->top / k, DivUp(rect->right, k), DivUp(rect->bottom, k)};
  } else {
    *out = *rect;
  }
}

uint32_t PaletteColorOfTarget(uint32_t value) {
  if (!gCurrentPicture || gCurrentPicture->bits == 24) return value;
  // The mask keeps the index within a byte. An entry of red 10, green 200, blue 10 gives 0x0AC80A.
  const PalletDef& e = gCurrentPicture->palette[value & 0xFF];
  return e.red | (e.green << 8) | (e.blue << 16);
}
