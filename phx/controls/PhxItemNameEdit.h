// PhxItemNameEdit: the edit for photo and file names. Its validator refuses what a file
// name cannot hold (HasBadFileNameChar: a leading "." or a refused single-byte character),
// so the keystroke that would make such a text is refused and the dialog does not close
// while the text is invalid; with the validator's flag set every text is valid.
#pragma once
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TValidator.h"

class PhxItemNameValidator : public TValidator {
 public:
  explicit PhxItemNameValidator(bool acceptAll) : acceptAll_(acceptAll) {}
  bool IsValidInput(char* text, bool suppressFill) override;
  bool IsValid(const char* text) override;

 private:
  bool acceptAll_;
};

class PhxItemNameEdit : public TEdit {
 public:
  PhxItemNameEdit(TWindow* parent, int resourceId, bool acceptAll, UINT textLimit = 0,
                  TModule* module = nullptr);
};
