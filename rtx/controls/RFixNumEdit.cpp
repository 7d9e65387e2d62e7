/*
 * Converts between text and integers in hundredths for a numeric edit, and checks typed text
 * against a range in the same unit. MakeValidator gives the edit's range and decimals setting to a
 * new validator, which keeps its own copy of the setting, so a later SetShowDecimals does not
 * reach it.
 */
#include "rtx/controls/RFixNumEdit.h"

#include <cstdio>
#include <cstring>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/CentiValue.h"
#include "rtx/controls/RtxControlsIds.h"

std::string RFixNumEdit::FormatValue(int value) {
  if (showDecimals_) return FormatCentiValue(value);
  // 199 gives "1" and -50 gives "0".
  return std::to_string(value / 100);  // whole part, towards zero
}

int RFixNumEdit::ParseValue(const std::string& text) { return ParseCentiValue(text.c_str()); }

void RFixNumEdit::MakeValidator() {
  SetValidator(new RFixRangeValidator(GetMinimum(), GetMaximum(), showDecimals_ != 0));
}

RFixRangeValidator::RFixRangeValidator(long minimum, long maximum, bool showDecimals)
    : TRangeValidator(minimum, maximum), showDecimals_(showDecimals) {
  // Digits and signs (no range "+-."), and the point with decimals: a minus typed into a
  // field of positive values stays, to be refused with the range, not dropped unseen.
  ValidChars = TCharSet(showDecimals ? "0-9.+-" : "0-9+-");
}

bool RFixRangeValidator::IsValid(const char* text) {
  // The filter is called by name, passing over TRangeValidator's own check: Min and Max count
  // hundredths, so the text must go through ParseCentiValue before it is compared.
  if (!text || !*text || !TFilterValidator::IsValid(text)) return false;
  const long value = ParseCentiValue(text);
  return value >= Min && value <= Max;
}

std::string RFixRangeValidator::ErrorText() const {
  char format[256] = "";
  char text[512];
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  if (showDecimals_) {
    ::LoadStringA(module, IDS_RTX_BAD_CENTI_RANGE, format, sizeof format);
    std::snprintf(text, sizeof text, format, FormatCentiValue(int32_t(Min)).c_str(),
                  FormatCentiValue(int32_t(Max)).c_str());
  } else {
    ::LoadStringA(module, IDS_RTX_BAD_WHOLE_RANGE, format, sizeof format);
    std::snprintf(text, sizeof text, format, Min / 100, Max / 100);
  }
  return text;
}

void RFixRangeValidator::Error(TWindow* owner) {
  TApplication* app = TApplication::Current();
  ShowClasslibMessage(owner ? owner->GetHandle() : nullptr, ErrorText().c_str(), app ? app->GetName() : "",
                      MB_OK | MB_ICONEXCLAMATION);
}

UINT RFixRangeValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  // The buffer holds one int32_t in hundredths; memcpy asks no alignment of it. A direction other
  // than get or set only reports the size.
  int32_t value;
  if (direction == tdGetData) {
    value = ParseCentiValue(text);
    std::memcpy(buffer, &value, sizeof value);
  } else if (direction == tdSetData) {
    std::memcpy(&value, buffer, sizeof value);
    std::strcpy(text, FormatCentiValue(value).c_str());
  }
  return sizeof value;
}

long RFixRangeValidator::Adjust(std::string& text, long amount) {
  const long value = ParseCentiValue(text.c_str());
  // Summed in 64 bits, because a Windows long has 32 and could overflow before the clamp. With a
  // range of 0 to 1000, 950 plus 100 is held at 1000 and the step returned is 50.
  long long next = (long long)value + amount;
  if (next < Min) next = Min;
  if (next > Max) next = Max;
  text = FormatCentiValue(int32_t(next));
  return long(next - value);
}
