#include "phx/core/base/string_list.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "albumbase/PhxSjis.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

// A list as short as an entry's keywords: each text is compared with those after it, which
// costs less than sorting and needs no scratch space. Reading a catalog does this once per
// entry, so the heap is not asked for anything here.
constexpr size_t kShortList = 16;

void KeepLastOfEachShort(std::vector<std::string>& texts) {
  size_t kept = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    bool repeated = false;
    for (size_t j = i + 1; j < texts.size() && !repeated; ++j) repeated = texts[j] == texts[i];
    if (repeated) continue;
    // Only texts before i are moved into or over, so the comparisons still see every later text.
    if (kept != i) texts[kept] = std::move(texts[i]);
    ++kept;
  }
  texts.erase(texts.begin() + kept, texts.end());
}

// Keeps only the last occurrence of each text, in their order; the result is what adding
// the texts one by one to an empty list gives. The positions are sorted by text (equal
// texts by position, so the last one ends its run), which costs n log n comparisons
// whatever the texts are; a hash set would be quicker on average, but a crafted file can
// make all its keys collide. order is scratch space: once it holds texts.size() elements,
// nothing here allocates or throws.
void KeepLastOfEach(std::vector<std::string>& texts, std::vector<size_t>& order) {
  const size_t n = texts.size();
  if (n <= kShortList) {
    KeepLastOfEachShort(texts);
    return;
  }
  order.resize(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&texts](size_t a, size_t b) {
    const int c = texts[a].compare(texts[b]);
    return c != 0 ? c < 0 : a < b;
  });
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (i + 1 == n || texts[order[i + 1]] != texts[order[i]]) order[kept++] = order[i];
  std::sort(order.begin(), order.begin() + kept);
  // order[i] >= i, so each text moves towards the front over one already moved or dropped.
  for (size_t i = 0; i < kept; ++i)
    if (order[i] != i) texts[i] = std::move(texts[order[i]]);
  texts.erase(texts.begin() + kept, texts.end());
}

// While a long list is read, repeats are dropped whenever the texts held reach twice what
// the last pass kept (and at least this many), so memory stays within twice the distinct
// texts and each pass costs no more than the texts read since the one before.
constexpr size_t kFirstPass = 4096;

}  // namespace

// The vector is made (its room taken) before any text moves, so that a failure leaves the
// list as it was.
std::vector<string_list::xstring>& string_list::Spill(size_t room) {
  if (!items_.empty() || few_ == 0) return items_;
  std::vector<xstring> all;
  all.reserve(std::max(room, static_cast<size_t>(few_)));
  for (int i = 0; i < few_; ++i) all.push_back(std::move(inList_[i]));
  few_ = 0;
  items_.swap(all);
  return items_;
}

void string_list::Settle() {
  if (items_.empty() || items_.size() > static_cast<size_t>(kInList)) return;
  few_ = static_cast<int>(items_.size());
  for (int i = 0; i < few_; ++i) inList_[i] = std::move(items_[i]);
  std::vector<xstring>().swap(items_);
}

void string_list::Clear() {
  for (int i = 0; i < few_; ++i) inList_[i].clear();
  few_ = 0;
  std::vector<xstring>().swap(items_);
}

void string_list::RemoveEqual(const xstring& text) {
  std::vector<xstring>& all = Spill(0);
  all.erase(std::remove(all.begin(), all.end(), text), all.end());
  Settle();
}

void string_list::Add(const xstring& text) {
  std::vector<xstring>& all = Spill(static_cast<size_t>(Count()) + 1);
  all.erase(std::remove(all.begin(), all.end(), text), all.end());
  all.push_back(text);
  Settle();
}

void string_list::AddAll(std::vector<xstring> texts) {
  if (texts.empty()) return;
  // The list holds each text once, so it followed by the new texts, with all but the last
  // occurrence of each text dropped, is what Add gives text by text. Everything is
  // allocated before the list is touched: when memory runs out the list stays as it was.
  std::vector<size_t> order;
  if (Count() == 0) {
    // Nothing to merge with (as for every list read from a file): the new texts become the
    // list, without a second copy of them.
    KeepLastOfEach(texts, order);
    items_.swap(texts);
    Settle();
    return;
  }
  const size_t n = static_cast<size_t>(Count()) + texts.size();
  if (n > kShortList) order.reserve(n);
  std::vector<xstring> all;
  all.reserve(n);
  std::vector<xstring>& mine = Spill(0);
  std::move(mine.begin(), mine.end(), std::back_inserter(all));
  std::move(texts.begin(), texts.end(), std::back_inserter(all));
  KeepLastOfEach(all, order);
  items_.swap(all);
  Settle();
}

void string_list::ForEach(void (*function)(const xstring&, void*), void* context) const {
  for (int i = 0; i < Count(); ++i) function(At(i), context);
}

bool string_list::All(bool (*predicate)(const xstring&, void*), void* context) const {
  for (int i = 0; i < Count(); ++i)
    if (!predicate(At(i), context)) return false;
  return true;
}

void string_list::AppendList(const string_list& other) {
  if (&other == this) return;  // every text is already present once
  std::vector<xstring> texts;
  texts.reserve(static_cast<size_t>(other.Count()));
  for (int i = 0; i < other.Count(); ++i) texts.push_back(other.At(i));
  AddAll(std::move(texts));
}

void string_list::RemoveLast() {
  if (Count() == 0) return;
  xstring last = At(Count() - 1);
  RemoveEqual(last);
}

bool string_list::IsGreater(const string_list& other) const {
  const int n = std::max(Count(), other.Count());
  for (int i = 0; i < n; ++i) {
    // An absent string sorts before any other, even an empty one.
    if (i >= Count()) return false;
    if (i >= other.Count()) return true;
    int c = sjis::CompareNoCase(At(i).c_str(), other.At(i).c_str());
    if (c != 0) return c > 0;
  }
  return false;
}

void ReadStringList(ifile& file, string_list& list, bool skipEmpty) {
  const int32_t count = file.ReadCount(4);
  if (count <= string_list::kInList && list.Count() == 0) {
    // As short as the list holds in itself (an entry's keywords): read there, the heap not
    // asked for anything. The strings read so far stay, as below.
    std::string* texts = list.inList_;
    for (int32_t i = 0; i < count; ++i) {
      std::string& s = texts[list.few_];
      file.ReadString(s);
      if (skipEmpty && s.empty()) continue;
      // Each text once: two equal texts are one.
      if (list.few_ == 1 && s == texts[0]) {
        s.clear();
        continue;
      }
      ++list.few_;
    }
    return;
  }
  std::vector<std::string> read;
  // Room for a short list at once; a long one grows as it is read, so a count the file
  // cannot back up takes no memory ahead of its strings.
  read.reserve(std::min<size_t>(static_cast<size_t>(count), kShortList));
  std::vector<size_t> order;
  size_t nextPass = kFirstPass;
  try {
    std::string s;
    for (int32_t i = 0; i < count; ++i) {
      file.ReadString(s);
      if (skipEmpty && s.empty()) continue;
      read.push_back(std::move(s));
      if (read.size() >= nextPass) {
        KeepLastOfEach(read, order);
        nextPass = std::max(kFirstPass, 2 * read.size());
      }
    }
  } catch (...) {
    list.AddAll(std::move(read));
    throw;
  }
  list.AddAll(std::move(read));
}

void WriteStringList(ofile& file, const string_list& list) {
  file.WriteInt(list.Count());
  for (int i = 0; i < list.Count(); ++i) file.WriteString(list.At(i));
}
