/*
 * Picks the surround colour; an inactive window is decided first, whatever the scheme.
 */
#include "rtx/document/PictureSurround.h"

#include "rtx/core/FrameworkSettings.h"

COLORREF PictureSurroundColour(bool activeWindow) {
  if (!activeWindow) return kOneShotBackground;
  return GreyScheme() ? kGreySurround : RGB(0, 0, 0);
}
