// The document face's string: a TString (text in code page 932) with the operations the
// document and engine code is written against. Every scan steps over whole double-byte
// characters: a trail byte equal to '\' or to a letter is never taken for one, and case
// folding touches single-byte letters only. Passed by value like any value type.
#pragma once
#include <vector>

#include "platform/classlib/TString.h"

class CString : public TString {
 public:
  CString() {}
  CString(const char* s) : TString(s) {}
  CString(const TString& s) : TString(s) {}
  CString(const std::string& s) : TString(s) {}
  CString(const char* s, int n) : TString(s, n < 0 ? 0 : (size_t)n) {}

  int GetLength() const { return (int)length(); }
  bool IsEmpty() const { return length() == 0; }
  void Empty() { *this = CString(); }
  char GetAt(int i) const { return str()[i]; }

  // printf-style text; %s arguments are narrow texts.
  void Format(const char* format, ...);
  // The string resource id of the given module (the program's when null); false and
  // an empty text when there is none.
  bool LoadString(UINT id, HINSTANCE module = nullptr);

  // Case-insensitive for single-byte letters; double-byte characters compare whole.
  int CompareNoCase(const char* other) const;
  int Compare(const char* other) const { return TString::Compare(c_str(), other, true); }
  CString& MakeLower();
  CString& MakeUpper();

  // Byte index of the last single-byte ch, never inside a double-byte character; -1.
  int ReverseFind(char ch) const;
  // Byte index of the first single-byte ch (or of the text) from start on; -1.
  int Find(char ch, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  CString Left(int n) const;
  CString Right(int n) const;

  // A writable buffer of at least minLength bytes holding the text; ReleaseBuffer takes
  // the text back up to its terminator (or newLength bytes).
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

  CString& operator=(const char* s) { TString::operator=(TString(s)); return *this; }
  CString& operator+=(const char* s) { TString::operator+=(TString(s)); return *this; }
  CString& operator+=(char c) { char b[2] = {c, 0}; return *this += b; }
  friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
  friend CString operator+(const char* a, const CString& b) { CString r(a); r += b.c_str(); return r; }
  friend CString operator+(const CString& a, const CString& b) { CString r(a); r += b.c_str(); return r; }
  bool operator==(const char* o) const { return Compare(o) == 0; }
  bool operator!=(const char* o) const { return Compare(o) != 0; }

 private:
  std::vector<char> buffer_;
};
