#include "phx/core/catalog/PhxKeyword.h"

#include <windows.h>

#include <vector>

#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

PhxKeyword::PhxKeyword() = default;
PhxKeyword::~PhxKeyword() = default;

int PhxKeyword::Count() const { return list_.Count(); }

void PhxKeyword::Visit(void (*procedure)(const std::string&, void*), void* context) const {
  list_.ForEach(procedure, context);
}

bool PhxKeyword::ForEach(bool (*predicate)(const std::string&, void*), void* context) const {
  return list_.All(predicate, context);
}

bool PhxKeyword::Add(const std::string& text) {
  if (!text.empty()) list_.Add(text);
  return true;
}

void PhxKeyword::Remove(const std::string& text) {
  bool present = false;
  for (int i = 0; i < list_.Count() && !present; ++i) present = list_.At(i) == text;
  if (!present) return;
  std::vector<std::string> others;
  others.reserve(list_.Count());
  for (int i = 0; i < list_.Count(); ++i)
    if (list_.At(i) != text) others.push_back(list_.At(i));
  string_list kept;
  kept.AddAll(std::move(others));
  list_ = std::move(kept);
}

PhxKeyword& PhxKeyword::Assign(const PhxKeyword& other) {
  if (&other == this) return *this;
  list_.Clear();
  list_.AppendList(other.list_);
  return *this;
}

void PhxKeyword::Clear() { list_.Clear(); }

// Keyword by keyword with the user locale's case-insensitive comparison; a set that runs
// out first sorts before the other.
bool PhxKeyword::IsGreater(const PhxKeyword& other) const {
  for (int i = 0;; ++i) {
    if (i >= list_.Count()) return false;
    if (i >= other.list_.Count()) return true;
    const int cmp = lstrcmpiA(list_.At(i).c_str(), other.list_.At(i).c_str());
    if (cmp < 0) return false;
    if (cmp > 0) return true;
  }
}

bool PhxKeyword::operator==(const PhxKeyword& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (At(i) != other.At(i)) return false;
  return true;
}

// Each keyword read is added as Add does (a stored A, B, A gives B, A; empty texts are
// passed over); the reserved text after the list is read and dropped. Index files travel
// with photo folders, so the list is read in bulk: a long list of distinct keywords costs
// n log n, not n squared.
ifile& ReadKeywords(ifile& file, PhxKeyword& keywords) {
  ReadStringList(file, keywords.list_, true);
  std::string reserved;
  file.ReadString(reserved);
  return file;
}

ofile& WriteKeywords(ofile& file, const PhxKeyword& keywords) {
  file.WriteInt(keywords.Count());
  for (int i = 0; i < keywords.Count(); ++i) file.WriteString(keywords.At(i));
  file.WriteString(std::string());
  return file;
}
