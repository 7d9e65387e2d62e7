/*
 * Implements formatting, resource loading, searching and cutting on text whose positions and
 * lengths are counted in bytes. The single-character searches step with sjis::Next, so a match
 * must be a whole one-byte character. GetBuffer and ReleaseBuffer form a pair: the caller edits a
 * separate copy, and the string keeps its old text until ReleaseBuffer takes the copy back.
 */
#include "platform/classlib/docview/CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/Sjis.h"

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs a copy of its own.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    // One byte more for the terminator vsnprintf writes, cut off again afterwards: "%d" with 42
    // gives n = 2, a size of 3, then 2.
    text.resize((size_t)n + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize((size_t)n);
  }
  va_end(again);
  // Assigned only after both passes, so a %s argument may point into this string's own text. A
  // failed or empty result leaves the string empty.
  TString::operator=(TString(text));
}

bool CString::LoadString(UINT id, HINSTANCE module) {
  char text[1024];
  int n = ::LoadStringA(module ? module : ::GetModuleHandleA(nullptr), id, text, sizeof text);
  TString::operator=(TString(text, n > 0 ? (size_t)n : 0));
  return n > 0;
}

int CString::CompareNoCase(const char* other) const {
  return TString::Compare(c_str(), other ? other : "", false);
}

CString& CString::MakeLower() {
  to_lower();
  return *this;
}

CString& CString::MakeUpper() {
  to_upper();
  return *this;
}

int CString::ReverseFind(char ch) const {
  const char* text = c_str();
  int found = -1;
  for (const char* p = text; *p; p = sjis::Next(p))
    if (*p == ch && sjis::Next(p) == p + 1) found = (int)(p - text);
  return found;
}

int CString::Find(char ch, int start) const {
  const char* text = c_str();
  // The scan begins at the first byte even for a later start, because only stepping from the front
  // tells a trail byte from a character of its own.
  for (const char* p = text; *p; p = sjis::Next(p))
    if (p - text >= start && *p == ch && sjis::Next(p) == p + 1) return (int)(p - text);
  return -1;
}

int CString::Find(const char* what, int start) const {
  if (start < 0) start = 0;
  size_t at = find(TString(what), (size_t)start);
  return at == npos ? -1 : (int)at;
}

CString CString::Left(int n) const {
  if (n < 0) n = 0;
  return CString(str().substr(0, (size_t)n));
}

CString CString::Right(int n) const {
  if (n <= 0) return CString();
  if ((size_t)n >= length()) return *this;
  return CString(str().substr(length() - (size_t)n));
}

char* CString::GetBuffer(int minLength) {
  // The text is never cut by a small minLength: 3 bytes of text with minLength 10 give 11 bytes,
  // with minLength 1 they give 4.
  size_t size = std::max(length(), minLength < 0 ? (size_t)0 : (size_t)minLength) + 1;
  buffer_.assign(size, '\0');
  std::memcpy(buffer_.data(), c_str(), length());
  return buffer_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // Without a GetBuffer before it the call changes nothing.
  if (buffer_.empty()) return;
  // A given length is held to the buffer without its last byte: 20 on an 11-byte buffer takes 10.
  size_t n = newLength < 0 ? std::strlen(buffer_.data()) : std::min((size_t)newLength, buffer_.size() - 1);
  TString::operator=(TString(buffer_.data(), n));
  buffer_.clear();
}
