// The retouch build's numeric edit: numbers need no composition, so the input method stays
// away from the field.
#include "framework/RNumEdit.h"

#include <imm.h>

void RNumEdit::SetupWindow() {
  TEdit::SetupWindow();
  ImmAssociateContext(GetHandle(), nullptr);
}
