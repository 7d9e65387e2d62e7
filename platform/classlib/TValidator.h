// Input validators of edit controls. An edit asks its validator whether a keystroke may go
// in (IsValidInput, with the text as it would become) and whether the whole text is
// acceptable (IsValid) before its dialog may close; Error shows why not.
// TFilterValidator admits the characters of a set; TRangeValidator admits whole numbers
// within a range.
#pragma once
#include <windows.h>
#include <bitset>

#include "platform/classlib/TWindow.h"

// A set of byte values, written like "0-9A-Za-z" (ranges and single characters).
class TCharSet {
 public:
  TCharSet() {}
  explicit TCharSet(const char* pattern);
  bool Has(unsigned char c) const { return bits_[c]; }
  void Add(unsigned char c) { bits_[c] = true; }

 private:
  std::bitset<256> bits_;
};

class TValidator {
 public:
  enum { voFill = 0x0001, voTransfer = 0x0002, voOnAppend = 0x0004 };
  TValidator() : Options(0) {}
  virtual ~TValidator() {}
  virtual void Error(TWindow* owner);
  virtual bool IsValidInput(char* text, bool suppressFill);
  virtual bool IsValid(const char* text);
  // With voTransfer, the validator converts the edit's text to and from the buffer and
  // answers the bytes used; 0 lets the edit transfer its text.
  virtual UINT Transfer(char* text, void* buffer, TTransferDirection direction);
  // IsValid, showing Error when the text is not.
  bool Valid(const char* text, TWindow* owner = nullptr);
  bool HasOption(int option) const { return (Options & option) != 0; }

 protected:
  int Options;
};

class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}
  explicit TFilterValidator(const char* validChars) : ValidChars(validChars) {}
  void Error(TWindow* owner) override;
  bool IsValidInput(char* text, bool suppressFill) override;
  bool IsValid(const char* text) override;

 protected:
  TCharSet ValidChars;
};

class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(long min, long max);
  void Error(TWindow* owner) override;
  bool IsValid(const char* text) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;
  long GetMin() const { return Min; }
  long GetMax() const { return Max; }

 protected:
  long Min;
  long Max;
};
