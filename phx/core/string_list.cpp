/*
 * Keeps texts unique by erasing equal ones before each append, so adding a text again moves it to
 * the end. Appending a list and reading one from a stream both go through Add and therefore keep
 * this rule. Comparison walks two lists in step and lets the first difference decide.
 */
#include "phx/core/string_list.h"

#include <algorithm>

#include "phx/core/PhxSjis.h"
#include "phx/core/ifile.h"
#include "phx/core/ofile.h"

void string_list::RemoveEqual(const xstring& text) {
  items_.erase(std::remove(items_.begin(), items_.end(), text), items_.end());
}

void string_list::Add(const xstring& text) {
  RemoveEqual(text);
  items_.push_back(text);
}

void string_list::ForEach(void (*function)(const xstring&, void*), void* context) const {
  for (const xstring& s : items_) function(s, context);
}

bool string_list::All(bool (*predicate)(const xstring&, void*), void* context) const {
  for (const xstring& s : items_)
    if (!predicate(s, context)) return false;
  return true;
}

void string_list::AppendList(const string_list& other) {
  if (&other == this) return;  // every text is already present once
  for (const xstring& s : other.items_) Add(s);
}

void string_list::RemoveLast() {
  if (items_.empty()) return;
  // A copy, because RemoveEqual shifts the items while it still compares with the text; a
  // reference to the last item could change under it.
  xstring last = items_.back();
  RemoveEqual(last);
}

bool string_list::IsGreater(const string_list& other) const {
  size_t n = std::max(items_.size(), other.items_.size());
  for (size_t i = 0; i < n; ++i) {
    // An absent string sorts before any other, even an empty one.
    if (i >= items_.size()) return false;
    if (i >= other.items_.size()) return true;
    // The first unequal pair decides, so {"b"} is greater than {"A", "z"} although it is shorter.
    int c = sjis::CompareNoCase(items_[i].c_str(), other.items_[i].c_str());
    if (c != 0) return c > 0;
  }
  return false;
}

void ReadStringList(ifile& file, string_list& list) {
  int32_t count = file.ReadCount(4);
  std::string s;
  for (int32_t i = 0; i < count; ++i) {
    file.ReadString(s);
    // A text that occurs twice in the stream ends up once, at its later place, so the list can be
    // shorter than count.
    list.Add(s);
  }
}

void WriteStringList(ofile& file, const string_list& list) {
  file.WriteInt(list.Count());
  for (int i = 0; i < list.Count(); ++i) file.WriteString(list.At(i));
}
