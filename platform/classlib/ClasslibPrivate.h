// What only the class library's own files share: a text copy for the char* members the
// platform-shaped records keep, and the sorting callback of the list and tree windows.
#pragma once
#include <windows.h>
#include <cstring>

#include "platform/classlib/TCommCtrl.h"

namespace classlib_private {

// A new[] copy of s (nullptr for nullptr); the caller delete[]s it.
inline char* CopyText(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* p = new char[n];
  std::memcpy(p, s, n);
  return p;
}

// The platform's sort callbacks carry one LPARAM: the comparator and its extra value.
struct SortContext {
  const TItemComparator* comparator;
  LPARAM extra;
};

inline int CALLBACK CompareByComparator(LPARAM a, LPARAM b, LPARAM ctx) {
  auto* c = reinterpret_cast<SortContext*>(ctx);
  return c->comparator->Compare(a, b, c->extra);
}

}  // namespace classlib_private
