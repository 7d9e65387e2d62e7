// string_list: an ordered list of texts held by value (keyword sets and the like). The
// operations that add strings first remove equal ones, so a list filled through them
// holds each text once. Equality is exact (case-sensitive); order ignores the case of
// single-byte letters, double-byte aware. Stored form: a 32-bit count, then each string
// as a 32-bit length and its bytes.
#pragma once
#include <string>
#include <vector>

class ifile;
class ofile;

class string_list {
 public:
  using xstring = std::string;

  int Count() const { return (int)items_.size(); }
  const xstring& At(int index) const { return items_[index]; }
  void Clear() { items_.clear(); }

  // Removes every string equal to text, then appends text at the end.
  void Add(const xstring& text);
  void ForEach(void (*function)(const xstring& s, void* context), void* context) const;
  // True when predicate holds for every string; stops at the first that fails.
  bool All(bool (*predicate)(const xstring& s, void* context), void* context) const;
  void AppendList(const string_list& other);
  // Removes the last string and every other string equal to it.
  void RemoveLast();
  bool IsGreater(const string_list& other) const;

 private:
  void RemoveEqual(const xstring& text);
  std::vector<xstring> items_;
};

// Throws the stream's exception; the strings read so far stay in the list.
void ReadStringList(ifile& file, string_list& list);
void WriteStringList(ofile& file, const string_list& list);
