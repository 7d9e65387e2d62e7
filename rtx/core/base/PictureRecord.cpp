/*
 * Switches the current picture together with its plane, so that neither global is left pointing at
 * the old one, and passes redraws to a registered callback, dropping them while none is set.
 */
#include "rtx/core/base/PictureRecord.h"

vdatadef* gCurrentPicture = nullptr;
unsigned char* gCurrentPlane = nullptr;

void SetCurrentPicture(vdatadef* picture) {
  gCurrentPicture = picture;
  gCurrentPlane = picture ? picture->pixels : nullptr;
}

namespace {
PictRectRedrawer gPictRectRedrawer = nullptr;
}  // namespace

void SetPictRectRedrawer(PictRectRedrawer redrawer) { gPictRectRedrawer = redrawer; }

void RedrawPictRectInToolDC(vdatadef* picture, const EdRect* rect, int32_t scale) {
  if (gPictRectRedrawer && picture) gPictRectRedrawer(picture, rect, scale);
}
