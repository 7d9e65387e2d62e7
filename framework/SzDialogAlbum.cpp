// The album build's resizable dialog: the message bar in "ＭＳ Ｐゴシック", and never
// dragged larger than the screen.
#include "framework/SzDialog.h"

const char* const SzDialog::kStatusFontFace = "ＭＳ Ｐゴシック";

void SzDialog::LimitMaximumTrackSize(MINMAXINFO& info) {
  info.ptMaxTrackSize.x = screenWidth_;
  info.ptMaxTrackSize.y = screenHeight_;
}
