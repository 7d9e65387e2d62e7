/*
 * Checks the list's order and uniqueness through small lists built from literals, then its stored
 * form through files in a temporary folder. Make fills a list with Add, so it also drops repeated
 * texts, and Texts copies the result out for comparison with a plain vector.
 */
#include "phx/core/string_list.h"

#include <gtest/gtest.h>

#include "phx/core/PhxException.h"
#include "phx/core/ifile.h"
#include "phx/core/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {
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

TEST(StringList, AppendListKeepsOneCopyAtItsLastPlace) {
  string_list a = Make({"x", "y"});
  string_list b;
  b.Add("p");
  b.Add("x");
  string_list c = Make({"q"});
  b.AppendList(c);
  // b is p, x, q by now. Adding p gives x, y, p; adding x takes the old x away and gives y, p, x;
  // q then goes last.
  a.AppendList(b);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"y", "p", "x", "q"}));
}

TEST(StringList, RemoveLastRemovesEqualTextsToo) {
  string_list a = Make({"a", "b"});
  a.RemoveLast();
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"a"}));
  string_list empty;
  // Removing from an empty list has to do nothing, as there is no last item to copy.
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
  for (const Case& c : cases) EXPECT_EQ(Make(c.a).IsGreater(Make(c.b)), c.greater);
}

TEST(StringList, ForEachAndAll) {
  string_list a = Make({"1", "22", "333"});
  size_t total = 0;
  a.ForEach([](const std::string& s, void* ctx) { *(size_t*)ctx += s.size(); }, &total);
  EXPECT_EQ(total, 6u);
  int visited = 0;
  // "1" passes and "22" fails, so the walk ends after two visits and "333" is never seen.
  EXPECT_FALSE(a.All([](const std::string& s, void* ctx) { ++*(int*)ctx; return s.size() < 2; },
                     &visited));
  EXPECT_EQ(visited, 2);
}

TEST(StringList, WrittenAndReadBackKeepsOrderAndBytes) {
  suitetest::TempFolder dir;
  std::string path = dir.File("list.bin");
  string_list a = Make({"表ソ", "", "Keyword"});
  {
    // The inner scope destroys the writer before the file is read back.
    ofile out(path.c_str());
    WriteStringList(out, a);
    out.Flush();
  }
  auto bytes = suitetest::ReadAll(path);
  // The count 3, then each length and its bytes without a terminator. Both double-byte characters
  // end in 0x5C, the backslash's code, so treating that byte as an escape or separator would spoil
  // the text.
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
  // The count claims 0x0FFFFFFF strings, but one complete string "a" follows. The empty list at
  // the end therefore shows that the count was refused before that string was read.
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
