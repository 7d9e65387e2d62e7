/*
 * Both validator checks come down to one rule, so typed input and a finished text are judged
 * alike, with a null text taken as empty.
 */
#include "phx/controls/PhxItemNameEdit.h"

#include "albumbase/PhxFileSystem.h"

bool PhxItemNameValidator::IsValidInput(char* text, bool) { return IsValid(text); }

bool PhxItemNameValidator::IsValid(const char* text) {
  return acceptAll_ || !HasBadFileNameChar(text ? text : "");
}

PhxItemNameEdit::PhxItemNameEdit(TWindow* parent, int resourceId, bool acceptAll, UINT textLimit,
                                 TModule* module)
    : TEdit(parent, resourceId, textLimit, module) {
  SetValidator(new PhxItemNameValidator(acceptAll));
}
