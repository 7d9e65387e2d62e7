// The album build's resizable dialog: the message bar in "ＭＳ Ｐゴシック", and never
// dragged larger than the screen.
#include "framework/SzDialog.h"

const char* const SzDialog::kStatusFontFace = "ＭＳ Ｐゴシック";
const bool SzDialog::kLimitToScreen = true;
