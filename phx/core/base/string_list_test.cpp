/*
 * Checks string_list through its public operations and its stored form, mostly by comparing the
 * whole content in order. The helpers build lists and file bytes, and AddedOneByOne works out the
 * expected order without string_list, so the sorting paths are held against an independent result.
 * Inputs are chosen on both sides of the lengths where the list changes its way of working: two
 * texts held in itself, sixteen compared without sorting, and thousands that are thinned out
 * during reading. Two tests also bound the processor time of long lists.
 */
#include "phx/core/base/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {
// Builds through Add, so a text given twice ends up once, at its last place.
string_list Make(std::initializer_list<const char*> texts) {
  string_list l;
  for (const char* t : texts) l.Add(t);
  return l;
}
std::vector<std::string> Texts(const string_list& l) {
  std::vector<std::string> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.At(i));
  return v;
}
}  // namespace

// x stands first in a and second in b: appending p, x, q to x, y drops the early x and leaves y,
// p, x, q.
TEST(StringList, AppendListKeepsOneCopyAtItsLastPlace) {
  string_list a = Make({"x", "y"});
  string_list b;
  b.Add("p");
  b.Add("x");
  string_list c = Make({"q"});
  b.AppendList(c);
  a.AppendList(b);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"y", "p", "x", "q"}));
}

TEST(StringList, RemoveLastRemovesEqualTextsToo) {
  string_list a = Make({"a", "b"});
  a.RemoveLast();
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"a"}));
  string_list empty;
  // An empty list has no last text to look at, so the call must return before reading one.
  empty.RemoveLast();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(StringList, IsGreaterIgnoresCaseAndLongerWins) {
  struct Case { std::initializer_list<const char*> a, b; bool greater; };
  const Case cases[] = {
      {{"abc"}, {"ABC"}, false},
      {{"ABC"}, {"abc"}, false},
      {{"a", ""}, {"a"}, true},
      {{"a"}, {"a", ""}, false},
      {{"b"}, {"A", "z"}, true},
      {{"表"}, {"表"}, false},
      {{}, {}, false},
  };
  // Positions are compared in turn and the first difference decides: b beats A, z although it is
  // the shorter list. Length counts only when one list runs out, so a followed by an empty text is
  // greater than a alone.
  for (const Case& c : cases) EXPECT_EQ(Make(c.a).IsGreater(Make(c.b)), c.greater);
}

TEST(StringList, ForEachAndAll) {
  string_list a = Make({"1", "22", "333"});
  size_t total = 0;
  // The callbacks are plain function pointers, which a capturing lambda cannot become, so results
  // travel through the context pointer. The total is 1 + 2 + 3.
  a.ForEach([](const std::string& s, void* ctx) { *(size_t*)ctx += s.size(); }, &total);
  EXPECT_EQ(total, 6u);
  int visited = 0;
  // 22 is the first text that is not shorter than two bytes, so the walk ends at the second call
  // and 333 is not visited.
  EXPECT_FALSE(a.All([](const std::string& s, void* ctx) { ++*(int*)ctx; return s.size() < 2; },
                     &visited));
  EXPECT_EQ(visited, 2);
}

TEST(StringList, WrittenAndReadBackKeepsOrderAndBytes) {
  suitetest::TempFolder dir;
  std::string path = dir.File("list.bin");
  // Both double-byte characters have 0x5C, a backslash, as trail byte, and the empty text sits in
  // the middle: neither may be altered or dropped on the way through the file.
  string_list a = Make({"表ソ", "", "Keyword"});
  {
    ofile out(path.c_str());
    WriteStringList(out, a);
    out.Flush();
  }
  auto bytes = suitetest::ReadAll(path);
  // The count 3, then the lengths 4, 0 and 7, each with its low byte first; the empty text is
  // stored as a length alone.
  const unsigned char expected[] = {3, 0, 0, 0, 4, 0, 0, 0, 0x95, 0x5C, 0x83, 0x5C, 0, 0, 0, 0,
                                    7, 0, 0, 0, 'K', 'e', 'y', 'w', 'o', 'r', 'd'};
  EXPECT_EQ(bytes, std::vector<unsigned char>(expected, expected + sizeof expected));
  string_list b;
  ifile in(path.c_str());
  ReadStringList(in, b);
  EXPECT_EQ(Texts(b), Texts(a));
}

TEST(StringList, CountLargerThanTheFileFailsBeforeReading) {
  suitetest::TempFolder dir;
  std::string path = dir.File("bad.bin");
  // The count reads as 0x0FFFFFFF, 268435455 strings, while five bytes follow it.
  const unsigned char data[] = {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0, 'a'};
  suitetest::WriteAll(path, data, sizeof data);
  string_list b;
  ifile in(path.c_str());
  try {
    ReadStringList(in, b);
    FAIL() << "no exception";
  } catch (const PhxException& e) {
    EXPECT_EQ(e.Id(), 12001u);
  }
  EXPECT_EQ(b.Count(), 0);
}

namespace {
// The stored form of texts: a 32-bit count, then each as a 32-bit length and its bytes.
std::vector<unsigned char> Stored(const std::vector<std::string>& texts, size_t count) {
  std::vector<unsigned char> bytes;
  auto put = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(v >> (8 * i)));
  };
  // The count is written as given and may differ from the number of texts, which lets a test
  // announce more strings than it stores.
  put((uint32_t)count);
  for (const std::string& t : texts) {
    put((uint32_t)t.size());
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  return bytes;
}
std::vector<unsigned char> Stored(const std::vector<std::string>& texts) {
  return Stored(texts, texts.size());
}

// What adding the texts one by one gives, computed the plain way.
std::vector<std::string> AddedOneByOne(std::vector<std::string> list,
                                       const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    // Erasing before appending moves a repeat to the end: x, y with y, p, x, q added becomes x, y,
    // then x, y, p, then y, p, x, then y, p, x, q.
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
    list.push_back(t);
  }
  return list;
}

string_list FromTexts(const std::vector<std::string>& texts) {
  string_list l;
  for (const std::string& t : texts) l.Add(t);
  return l;
}

std::vector<std::string> Numbered(const char* prefix, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

// Building and writing the file happen before the clock starts, so the reading alone is measured,
// in processor time of this thread. in is declared after dir and therefore destroyed before it.
double SecondsToRead(const std::vector<unsigned char>& bytes, string_list& list) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("long.bin");
  suitetest::WriteAll(path, bytes.data(), bytes.size());
  ifile in(path.c_str());
  const double start = suitetest::ThreadCpuSeconds();
  ReadStringList(in, list);
  return suitetest::ThreadCpuSeconds() - start;
}
}  // namespace

TEST(StringList, ReadingAddsEachStringAsAddDoes) {
  struct Case {
    std::vector<std::string> before, stored;
  };
  // "\x95\x5C" is a double-byte character whose trail byte is a backslash.
  const Case cases[] = {
      {{}, {"A", "B", "A"}},
      {{"x", "y"}, {"y", "p", "x", "q"}},
      {{"a"}, {"A", "a", "A", "\x95\x5C", "\x95\x5C"}},
      {{}, {"", "k", "", ""}},
      {{"Keyword", "keyword"}, {"KEYWORD", "keyword"}},
      {{"z"}, {}},
      // Lists of about an entry's keywords, around the length up to which repeats are found
      // without sorting: repeats at both ends, every text the same, and one text more.
      {{}, {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11", "k12", "k13", "k14", "k15", "k1"}},
      {{}, {"s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s", "s"}},
      {{}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "a"}},
      {{"p", "q"}, {"q", "r", "q", "p"}},
      // Lists as short as the list holds in itself, read alone or onto texts held so.
      {{}, {"a"}},
      {{}, {"a", "a"}},
      {{}, {"a", "b"}},
      {{}, {"", "a"}},
      {{}, {"a", ""}},
      {{"a"}, {"b"}},
      {{"a", "b"}, {"a"}},
      {{"a", "b"}, {"c", "a"}},
      {{"a", "b", "c"}, {"c", "b"}},
  };
  suitetest::TempFolder dir;
  const std::string path = dir.File("list.bin");
  // Each case takes two routes to the same expected list: read from its stored form, and handed to
  // AddAll. Up to two strings onto an empty list are read straight into the list's own slots; the
  // others are gathered first and then go through AddAll.
  for (const Case& c : cases) {
    const auto bytes = Stored(c.stored);
    suitetest::WriteAll(path, bytes.data(), bytes.size());
    string_list list = FromTexts(c.before);
    ifile in(path.c_str());
    ReadStringList(in, list);
    EXPECT_EQ(Texts(list), AddedOneByOne(c.before, c.stored));
    string_list added = FromTexts(c.before);
    added.AddAll(c.stored);
    EXPECT_EQ(Texts(added), AddedOneByOne(c.before, c.stored));
  }
}

TEST(StringList, LongMixedListsGiveWhatAddGives) {
  // Enough texts that the reader drops repeats several times while it reads; texts that
  // differ only in case stay apart.
  std::vector<std::string> before = {"w7", "W7", "only", "w100"};
  std::vector<std::string> stored;
  // A fixed seed gives the same texts on every run. The pick skips the low eight bits, which
  // repeat with short periods in such a generator. Its parity chooses the letter and its half the
  // number, so 6 gives w3 and 7 gives W3: 500 texts at most.
  uint32_t seed = 12345;
  for (int i = 0; i < 30000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned pick = (seed >> 8) % 500;
    stored.push_back((pick & 1 ? "W" : "w") + std::to_string(pick / 2));
  }
  const auto expected = AddedOneByOne(before, stored);
  string_list list = FromTexts(before);
  // The first pass comes at 4096 texts and keeps at most 500, so the next limit is 4096 again;
  // with 30000 texts that makes about eight passes before the final merge.
  SecondsToRead(Stored(stored), list);
  EXPECT_EQ(Texts(list), expected);
  string_list added = FromTexts(before);
  added.AddAll(stored);
  EXPECT_EQ(Texts(added), expected);
  string_list appended = FromTexts(before);
  // The appended list has already lost its repeats, each text standing at its last place, so
  // merging it gives the same order as the raw texts.
  appended.AppendList(FromTexts(stored));
  EXPECT_EQ(Texts(appended), expected);
}

// Lists grow past what they hold in themselves and shrink back, and copies stand alone.
TEST(StringList, ShortListsGrowShrinkAndCopy) {
  string_list list = FromTexts({"a", "b"});
  // The third text no longer fits in the list's own two slots and moves all of them to the vector;
  // the RemoveLast below brings the remaining two back. One copy is taken in each state.
  list.Add("c");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
  string_list copy = list;
  list.RemoveLast();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
  list.Add("a");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a"}));
  string_list copyOfTwo = list;
  list.RemoveLast();
  list.RemoveLast();
  EXPECT_EQ(list.Count(), 0);
  list.Add("z");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"z"}));
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Texts(copyOfTwo), (std::vector<std::string>{"b", "a"}));
  // The copy's a, b, c followed by b, a keeps the last a and b, which leaves c in front.
  copy.AppendList(copyOfTwo);
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"c", "b", "a"}));
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  copy.AppendList(copyOfTwo);
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(copy.IsGreater(copyOfTwo));
  EXPECT_TRUE(FromTexts({"b", "a", "c"}).IsGreater(copyOfTwo));
}

// A short stored list cut short keeps what was read; empty texts are passed over when asked.
TEST(StringList, ShortListsReadPartWayOrSkippingEmptyOnes) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("short.bin");
  auto bytes = Stored({"first", "second"});
  // The second string still announces six bytes but has four. A slot is counted after its string
  // has been read, so the failure leaves the list at one text.
  bytes.resize(bytes.size() - 2);
  suitetest::WriteAll(path, bytes.data(), bytes.size());
  {
    string_list list;
    ifile in(path.c_str());
    EXPECT_THROW(ReadStringList(in, list), PhxException);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"first"}));
  }
  const std::vector<std::vector<std::string>> cases = {{"", "k"}, {"k", ""}, {"", ""}, {"k", "k"}};
  for (const auto& stored : cases) {
    bytes = Stored(stored);
    suitetest::WriteAll(path, bytes.data(), bytes.size());
    string_list list;
    ifile in(path.c_str());
    ReadStringList(in, list, true);
    std::vector<std::string> expected;
    // Leaving the empty texts out afterwards equals skipping them while reading, because they do
    // not affect the order of the others.
    for (const std::string& t : AddedOneByOne({}, stored))
      if (!t.empty()) expected.push_back(t);
    EXPECT_EQ(Texts(list), expected) << stored[0] << "," << stored[1];
  }
}

TEST(StringList, FailedReadKeepsWhatWasReadWithRepeatsDropped) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("cut.bin");
  // Count 5, but the file ends inside the fourth string.
  auto bytes = Stored({"a", "b", "a", "long"}, 5);
  // Takes two of the four bytes of the last text. The 21 bytes left after the count would still
  // cover five bare lengths, so the strings before the cut are read.
  bytes.resize(bytes.size() - 2);
  suitetest::WriteAll(path, bytes.data(), bytes.size());
  string_list list = FromTexts({"b", "c"});
  ifile in(path.c_str());
  EXPECT_THROW(ReadStringList(in, list), PhxException);
  // b, c followed by the a, b, a that were read: the last occurrences are c, b, a.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(StringList, LongHostileListsReadInLinearTime) {
  // Index files come with photo folders: a long stored list must not take time growing
  // with its square. Each case would take many seconds if every string read were looked
  // for in the whole list.
  const std::vector<std::string> distinct = Numbered("keyword", 100000);
  const std::vector<std::string> half = Numbered("k", 50000);
  std::vector<std::string> twice = half;
  // The second half repeats the first in the same order, so the last occurrences, which are the
  // ones kept, again stand in the order of half.
  twice.insert(twice.end(), half.begin(), half.end());
  const std::vector<std::string> same(100000, "same");
  struct Case {
    const char* name;
    // A reference, to spare copying the long vectors; they must outlive the table.
    const std::vector<std::string>& stored;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"distinct", distinct, distinct},
      {"twice", twice, half},
      {"same", same, {"same"}},
  };
  for (const Case& c : cases) {
    string_list list;
    // With distinct texts a pass drops nothing and the limit doubles, 4096, 8192, up to 65536, so
    // five passes serve 100000 texts. With one repeated text each pass shrinks the list to a
    // single element.
    const double seconds = SecondsToRead(Stored(c.stored), list);
    EXPECT_LT(seconds, 1.0) << c.name;
    EXPECT_EQ(Texts(list), c.expected) << c.name;
  }
}

TEST(StringList, AppendingALongListTakesLinearTime) {
  string_list a = FromTexts({});
  // AddAll keeps the preparation short too: Add searches the whole list for each text.
  a.AddAll(Numbered("a", 100000));
  string_list b;
  b.AddAll(Numbered("b", 100000));
  const double start = suitetest::ThreadCpuSeconds();
  a.AppendList(b);
  EXPECT_LT(suitetest::ThreadCpuSeconds() - start, 1.0);
  // Stops the test on a wrong count, since At does not check its index.
  ASSERT_EQ(a.Count(), 200000);
  EXPECT_EQ(a.At(99999), "a99999");
  EXPECT_EQ(a.At(100000), "b0");
}
