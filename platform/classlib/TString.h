// TString: the programs' string class. Text in the ANSI code page (Shift-JIS); its
// comparisons follow one program-wide switch: case-sensitive (byte for byte, the
// default) or not, in which case only single-byte ASCII letters fold, never the bytes of a
// double-byte character (whose second byte may look like a letter).
#pragma once
#include <cstddef>
#include <string>

class TString {
 public:
  TString() {}
  TString(const char* s) : s_(s ? s : "") {}
  TString(const std::string& s) : s_(s) {}
  TString(const char* s, size_t n) : s_(s, n) {}

  static void SetCaseSensitive(bool on) { caseSensitive_ = on; }

  // -1, 0 or 1 by the switch.
  int Compare(const TString& other) const;
  static int Compare(const char* a, const char* b);
  // The same comparison with the case rule given, whatever the switch says.
  static int Compare(const char* a, const char* b, bool caseSensitive);
  bool operator==(const TString& o) const { return Compare(o) == 0; }
  bool operator!=(const TString& o) const { return Compare(o) != 0; }
  bool operator<(const TString& o) const { return Compare(o) < 0; }
  bool operator>(const TString& o) const { return Compare(o) > 0; }

  const char* c_str() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  size_t length() const { return s_.size(); }
  const std::string& str() const { return s_; }
  TString& operator+=(const TString& o) { s_ += o.s_; return *this; }
  TString operator+(const TString& o) const { return TString(s_ + o.s_); }
  // Position of the text (by the switch), or npos; never inside a double-byte character.
  size_t find(const TString& what, size_t from = 0) const;
  TString substr(size_t pos, size_t n = std::string::npos) const { return TString(s_.substr(pos, n)); }
  // Upper and lower case of the single-byte letters only.
  TString& to_upper();
  TString& to_lower();
  static constexpr size_t npos = std::string::npos;

 private:
  std::string s_;
  static bool caseSensitive_;
};
