// The album build's numeric edit keeps the input method as the platform sets it.
#include "framework/RNumEdit.h"

void RNumEdit::SetupWindow() { TEdit::SetupWindow(); }
