/*
 * Decides what may be typed into an edit control and whether its finished text is acceptable. The
 * base class accepts everything, the filter checks each byte against a set, and the range
 * validator adds a number check on top of the filter. Valid ties them together: it asks the
 * virtual IsValid and calls the virtual Error on refusal.
 */
#include "platform/classlib/TValidator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

TCharSet::TCharSet(const char* pattern) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  while (*p) {
    // A '-' makes a range only with a character on both sides. In "0-9+-" the last '-' has nothing
    // after it, so '+' and '-' are added singly.
    if (p[1] == '-' && p[2]) {
      for (unsigned c = p[0]; c <= p[2]; ++c) bits_[c] = true;
      p += 3;
    } else {
      bits_[*p++] = true;
    }
  }
}

namespace {
void ShowValidatorError(TWindow* owner, const std::string& text) {
  TApplication* app = TApplication::Current();
  ShowClasslibMessage(owner ? owner->GetHandle() : nullptr, text.c_str(),
                      app ? app->GetName() : "", MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

void TValidator::Error(TWindow*) {}
bool TValidator::IsValidInput(char*, bool) { return true; }
bool TValidator::IsValid(const char*) { return true; }
UINT TValidator::Transfer(char*, void*, TTransferDirection) { return 0; }

bool TValidator::Valid(const char* text, TWindow* owner) {
  if (IsValid(text)) return true;
  Error(owner);
  return false;
}

void TFilterValidator::Error(TWindow* owner) {
  ShowValidatorError(owner, TXOwl::ResourceIdToString(nullptr, IDS_CLASSLIB_VALIDCHARS));
}

bool TFilterValidator::IsValidInput(char* text, bool) {
  for (const unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
    if (!ValidChars.Has(*p)) return false;
  return true;
}

bool TFilterValidator::IsValid(const char* text) {
  // The qualified call keeps a derived class's IsValidInput out of this check. The cast is
  // harmless since the filter only reads the text.
  return TFilterValidator::IsValidInput(const_cast<char*>(text), false);
}

TRangeValidator::TRangeValidator(long min, long max)
    : TFilterValidator(min < 0 ? "0-9+-" : "0-9+"), Min(min), Max(max) {}

void TRangeValidator::Error(TWindow* owner) {
  char buf[1024];
  std::string fmt = TXOwl::ResourceIdToString(nullptr, IDS_CLASSLIB_VALIDRANGE);
  std::snprintf(buf, sizeof buf, fmt.c_str(), Min, Max);
  ShowValidatorError(owner, buf);
}

bool TRangeValidator::IsValid(const char* text) {
  if (!TFilterValidator::IsValid(text) || !*text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but doesn't clear it on success. Leftover text is refused too:
  // "1+2" passes the filter, but strtol stops at '+'.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || *end) return false;
  return v >= Min && v <= Max;
}

UINT TRangeValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  long v;
  if (direction == tdGetData) {
    v = std::strtol(text, nullptr, 10);
    std::memcpy(buffer, &v, sizeof v);
  } else if (direction == tdSetData) {
    std::memcpy(&v, buffer, sizeof v);
    std::sprintf(text, "%ld", v);
  }
  // The size is returned for every direction, even one that moves nothing, so a caller can use it
  // to step through its buffer.
  return sizeof v;
}
