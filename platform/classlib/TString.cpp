/*
 * Compares, searches and re-cases Shift-JIS text without taking the second byte of a double-byte
 * character for a letter. The comparison operators go through Compare to one shared byte loop,
 * which either reads the program-wide case switch or is given the rule by its caller. Searching
 * and case changes walk the text from its start, since only from there is it certain where each
 * character begins.
 */
#include "platform/classlib/TString.h"

#include <windows.h>

#include "platform/Sjis.h"

bool TString::caseSensitive_ = true;

namespace {

inline bool IsLead(unsigned char c) { return sjis::IsLeadByte(c); }

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Compares from a and b on; single-byte letters fold when asked, double-byte characters
// are compared byte for byte.
int CompareText(const unsigned char* a, const unsigned char* b, bool caseSensitive) {
  for (;;) {
    // Text that ends first sorts first: "ab" against "abc" gives -1.
    if (!*a || !*b) return *a ? 1 : (*b ? -1 : 0);
    // A lead byte just before the terminator counts as a single byte, so a never steps over the
    // end. If b ends after its lead byte, the second bytes differ and the loop stops there too.
    if (IsLead(*a) && a[1]) {
      if (*a != *b) return *a < *b ? -1 : 1;
      if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
      a += 2;
      b += 2;
      continue;
    }
    unsigned char x = caseSensitive ? *a : Fold(*a);
    unsigned char y = caseSensitive ? *b : Fold(*b);
    if (x != y) return x < y ? -1 : 1;
    ++a;
    ++b;
  }
}

bool MatchAt(const unsigned char* p, const unsigned char* w, bool caseSensitive) {
  for (; *w; ++p, ++w) {
    if (!*p) return false;
    unsigned char x = caseSensitive ? *p : Fold(*p);
    unsigned char y = caseSensitive ? *w : Fold(*w);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int TString::Compare(const char* a, const char* b) {
  return CompareText(reinterpret_cast<const unsigned char*>(a),
                     reinterpret_cast<const unsigned char*>(b), caseSensitive_);
}

int TString::Compare(const char* a, const char* b, bool caseSensitive) {
  return CompareText(reinterpret_cast<const unsigned char*>(a),
                     reinterpret_cast<const unsigned char*>(b), caseSensitive);
}

int TString::Compare(const TString& other) const { return Compare(c_str(), other.c_str()); }

size_t TString::find(const TString& what, size_t from) const {
  auto* p = reinterpret_cast<const unsigned char*>(s_.c_str());
  auto* w = reinterpret_cast<const unsigned char*>(what.c_str());
  for (size_t i = 0; i < s_.size();) {
    if (i >= from && MatchAt(p + i, w, caseSensitive_)) return i;
    i += (IsLead(p[i]) && p[i + 1]) ? 2 : 1;
  }
  // An empty text is also found at the very end, which the loop never reaches: from 3 in "abc"
  // gives 3.
  return what.s_.empty() && from <= s_.size() ? from : npos;
}

// Changes the single-byte letters from..from+25 by delta, stepping over double-byte
// characters.
static void ShiftLetters(std::string& s, char from, int delta) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (IsLead(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c >= (unsigned char)from && c <= (unsigned char)(from + 25)) s[i] = (char)(c + delta);
  }
}

TString& TString::to_upper() {
  ShiftLetters(s_, 'a', -32);
  return *this;
}

TString& TString::to_lower() {
  ShiftLetters(s_, 'A', 32);
  return *this;
}
