// RFixNumEdit: the numeric edit for values kept in hundredths (a value of 150 means 1.50),
// shown with two decimals or as the whole part; its validator checks the range in
// hundredths and names it in the unit the field shows.
#pragma once
#include <string>

#include "framework/RNumEdit.h"
#include "platform/classlib/TValidator.h"

class RFixNumEdit : public RNumEdit {
 public:
  using RNumEdit::RNumEdit;
  std::string FormatValue(int value) override;
  int ParseValue(const std::string& text) override;
  void MakeValidator() override;

  // The owner sets this first, then the range.
  void SetShowDecimals(bool on) { showDecimals_ = on ? 1 : 0; }

 private:
  int32_t showDecimals_ = 0;
};

class RFixRangeValidator : public TRangeValidator {
 public:
  RFixRangeValidator(long minimum, long maximum, bool showDecimals);
  bool IsValid(const char* text) override;
  void Error(TWindow* owner) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;
  // Steps the value in text by amount, kept in the range; the step taken.
  long Adjust(std::string& text, long amount);
  // The text Error shows.
  std::string ErrorText() const;

 private:
  bool showDecimals_;
};
