// string_list: an ordered list of texts held by value (keyword sets and the like). The
// operations that add strings first remove equal ones, so a list filled through them
// holds each text once. Lists read from files can be long and hostile: the bulk paths
// (AddAll, AppendList, ReadStringList) find repeats by sorting, so their time grows with
// n log n, never with n squared. Equality is exact (case-sensitive); order ignores the case of
// single-byte letters, double-byte aware. Stored form: a 32-bit count, then each string
// as a 32-bit length and its bytes.
#pragma once
#include <string>
#include <vector>

class ifile;
class ofile;
class string_list;

// Adds each stored string in order as Add does; empty ones are passed over when
// skipEmpty is set. Throws the stream's exception; the strings read so far stay in the
// list.
void ReadStringList(ifile& file, string_list& list, bool skipEmpty = false);

class string_list {
 public:
  using xstring = std::string;

  int Count() const { return items_.empty() ? few_ : (int)items_.size(); }
  const xstring& At(int index) const { return items_.empty() ? inList_[index] : items_[index]; }
  void Clear();

  // Removes every string equal to text, then appends text at the end.
  void Add(const xstring& text);
  // Adds each text in order as Add does: the result is the same, in n log n time.
  void AddAll(std::vector<xstring> texts);
  void ForEach(void (*function)(const xstring& s, void* context), void* context) const;
  // True when predicate holds for every string; stops at the first that fails.
  bool All(bool (*predicate)(const xstring& s, void* context), void* context) const;
  void AppendList(const string_list& other);
  // Removes the last string and every other string equal to it.
  void RemoveLast();
  bool IsGreater(const string_list& other) const;

 private:
  friend void ReadStringList(ifile& file, string_list& list, bool skipEmpty);
  static constexpr int kInList = 2;
  // The texts as a vector, to be changed there; Settle takes them back.
  std::vector<xstring>& Spill(size_t room);
  // A list this short goes back into the list itself, the vector's block to the heap.
  void Settle();
  void RemoveEqual(const xstring& text);
  // Up to kInList texts are held in the list itself (items_ then empty): most lists are an
  // entry's keywords, one or two of them, and reading a large catalog makes one per entry.
  xstring inList_[kInList];
  int few_ = 0;
  std::vector<xstring> items_;
};

void WriteStringList(ofile& file, const string_list& list);
