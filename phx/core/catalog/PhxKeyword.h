// PhxKeyword: the ordered set of free-text keywords of one photo entry. Keywords are never
// empty and never byte-equal to each other (membership is case-sensitive); adding one that
// is present moves it to the end. Sets sort case-insensitively, keyword by keyword. The
// stored form travels inside album index files: a count, the keywords, and one reserved
// text written empty.
#pragma once
#include <string>

#include "phx/core/base/string_list.h"

class ifile;
class ofile;

class PhxKeyword {
 public:
  PhxKeyword();
  ~PhxKeyword();
  PhxKeyword(const PhxKeyword&) = delete;
  PhxKeyword& operator=(const PhxKeyword&) = delete;

  int Count() const;
  const std::string& At(int index) const { return list_.At(index); }
  void Visit(void (*procedure)(const std::string& keyword, void* context), void* context) const;
  bool ForEach(bool (*predicate)(const std::string& keyword, void* context), void* context) const;
  // Always true; an empty text changes nothing.
  bool Add(const std::string& text);
  void Remove(const std::string& text);
  PhxKeyword& Assign(const PhxKeyword& other);
  void Clear();
  bool IsGreater(const PhxKeyword& other) const;
  bool IsLess(const PhxKeyword& other) const { return other.IsGreater(*this); }
  bool operator==(const PhxKeyword& other) const;

 private:
  friend ifile& ReadKeywords(ifile& file, PhxKeyword& keywords);
  // Held in the set: every entry of an album has one, and reading a large catalog pays the
  // heap per block.
  string_list list_;
};

ifile& ReadKeywords(ifile& file, PhxKeyword& keywords);
ofile& WriteKeywords(ofile& file, const PhxKeyword& keywords);
