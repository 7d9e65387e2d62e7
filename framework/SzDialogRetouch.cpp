// The retouch build's resizable dialog: the message bar in "ＭＳ ゴシック", and no limit to
// the size the dialog may be dragged to beyond the platform's.
#include "framework/SzDialog.h"

const char* const SzDialog::kStatusFontFace = "ＭＳ ゴシック";
const bool SzDialog::kLimitToScreen = false;
