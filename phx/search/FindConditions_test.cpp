// The find conditions: the combination rule as one table over entries, albums and groups,
// the real conditions over photo entries of a scratch catalog, and what reaches the
// fuzzy text-search library.
#include "phx/search/FindConditions.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/core/base/AlbumMessages.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/qlas/Qlas4.h"
#include "albumbase/PhxException.h"

namespace {

// A condition with a fixed answer that counts how often it was asked.
class Fixed : public FindCondition {
 public:
  Fixed(int32_t word, int32_t r, int* asked) : FindCondition(word), r_(r), asked_(asked) {}
  int32_t MatchItem(PhxItemInfo&) override { return ++*asked_, r_; }
  int32_t MatchAlbum(PhxCategory&) override { return ++*asked_, r_; }
  int32_t MatchGroup(PhxGroup&) override { return ++*asked_, r_; }

 private:
  int32_t r_;
  int* asked_;
};

class ConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSearchSettingsDefaults(&GetSearchSettings());
    for (int i = 0; i < 2; ++i) catalogtest::WriteBmp24(folder + "\\写真" + std::to_string(i) + ".bmp", 2, 2, [](int, int) { return 0x808080u; });
    photos = catalog.NewFolderAlbum("旅行", folder.c_str(), nullptr);
    ASSERT_EQ(photos->Items().Count(), 2);
    entry = photos->Items().First();
  }
  void TearDown() override { list.Clear(); }

  // The result of a single condition after preparing it.
  int32_t One(FindCondition* c) {
    std::unique_ptr<FindCondition> owned(c);
    EXPECT_TRUE(c->Prepare());
    const int32_t r = c->MatchItem(*entry);
    c->Release();
    return r;
  }

  PhxErrorLog log{true, false};
  FindConditions list;
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* photos = nullptr;
  PhxItemInfo* entry = nullptr;
};

uint16_t Dos(int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }

}  // namespace

// The rule over the running value, for entries, albums and groups alike: 2 never matches
// on its own, OR and AND do not ask a condition whose answer cannot change the value, and
// rows combine left to right without precedence.
TEST_F(ConditionsTest, CombinationRule) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> rows;  // combination word, answer
    bool match;
    int asked;
  };
  const std::vector<Case> cases = {
      {{}, false, 0},
      {{{0, 1}}, true, 1},
      {{{0, 0}}, false, 1},
      {{{0, 2}}, false, 1},
      {{{0, 1}, {1, 0}}, true, 1},
      {{{0, 0}, {1, 1}}, true, 2},
      {{{0, 0}, {1, 2}}, false, 2},
      {{{0, 2}, {1, 1}}, true, 2},
      {{{0, 2}, {1, 0}}, false, 2},
      {{{0, 0}, {2, 1}}, false, 1},
      {{{0, 1}, {2, 2}}, true, 2},
      {{{0, 1}, {2, 0}}, false, 2},
      {{{0, 2}, {2, 1}}, true, 2},
      {{{0, 0}, {1, 1}, {2, 0}}, false, 3},  // (A or B) and C
      {{{0, 1}, {1, 0}, {2, 1}}, true, 2},
      {{{0, 1}, {2, 0}, {1, 1}}, true, 3},   // (A and B) or C
      {{{0, 1}, {7, 0}}, true, 1},           // an unknown word leaves the value
      {{{1, 1}}, true, 1},                   // OR from the start value 0
      {{{2, 1}}, false, 0},
  };
  PhxGroup* group = catalog.Root();
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int target = 0; target < 3; ++target) {
      int asked = 0;
      list.Clear();
      for (auto& row : cases[i].rows) list.Add(new Fixed(row.first, row.second, &asked));
      const bool got = target == 0 ? list.MatchItem(*entry) : target == 1 ? list.MatchAlbum(*photos)
                                                                           : list.MatchGroup(*group);
      EXPECT_EQ(got, cases[i].match) << "case " << i << " target " << target;
      EXPECT_EQ(asked, cases[i].asked) << "case " << i << " target " << target;
    }
  }
}

// Text conditions over an entry's name, memo and keywords, with and without negation.
TEST_F(ConditionsTest, TextConditionsOverAnEntry) {
  const std::string name = entry->Record().name;  // 写真0.bmp
  EXPECT_EQ(One(new FindNameCondition(0, &log, 0, "写真")), 1);
  EXPECT_EQ(One(new FindNameCondition(0, &log, 1, "写真")), 0);
  EXPECT_EQ(One(new FindNameCondition(0, &log, 0, "風景")), 0);
  EXPECT_EQ(One(new FindMemoCondition(0, &log, 0, "海")), 0);
  EXPECT_EQ(One(new FindMemoCondition(0, &log, 1, "海")), 1);  // empty memo
  EXPECT_EQ(One(new FindKeywordCondition(0, &log, 0, "海")), 0);
  EXPECT_EQ(One(new FindKeywordCondition(0, &log, 1, "海")), 1);
  entry->SetMemo("夏の海で");
  entry->AddKeyword("山");
  entry->AddKeyword("海辺");
  EXPECT_EQ(One(new FindMemoCondition(0, &log, 0, "海")), 1);
  EXPECT_EQ(One(new FindKeywordCondition(0, &log, 0, "海")), 1);
  EXPECT_EQ(One(new FindKeywordCondition(0, &log, 1, "海")), 0);
  EXPECT_EQ(One(new FindKeywordCondition(0, &log, 0, "川")), 0);
  // Albums and groups by name; negation turns 0 and 1 and keeps 2.
  FindNameCondition byName(0, &log, 1, "旅");
  ASSERT_TRUE(byName.Prepare());
  EXPECT_EQ(byName.MatchAlbum(*photos), 0);
  FindMemoCondition memo(0, &log, 1, "旅");
  ASSERT_TRUE(memo.Prepare());
  EXPECT_EQ(memo.MatchAlbum(*photos), 2);
  EXPECT_EQ(memo.MatchGroup(*catalog.Root()), 2);
  EXPECT_EQ(log.Count(), 0);
}

// File dates by mode; parts and entries without a shooting date do not apply; a stored
// date that is no calendar date compares by its numbers.
TEST_F(ConditionsTest, DateConditions) {
  const FindDate day{2003, 5, 10};
  struct Case {
    uint16_t stored;
    int32_t mode;
    int32_t r;
  };
  const std::vector<Case> cases = {
      {Dos(2003, 5, 10), kDateOnOrAfter, 1}, {Dos(2003, 5, 9), kDateOnOrAfter, 0},
      {Dos(2003, 5, 11), kDateOnOrBefore, 0}, {Dos(2003, 5, 10), kDateOnOrBefore, 1},
      {Dos(2003, 5, 10), kDateSameDay, 1},   {Dos(2004, 5, 10), kDateSameDay, 0},
      {Dos(2003, 6, 10), kDateSameDay, 0},   {Dos(2003, 5, 10), 3, 0},
      {Dos(2003, 15, 10), kDateOnOrAfter, 1}, {Dos(2003, 0, 0), kDateOnOrBefore, 1},
  };
  for (const Case& c : cases) {
    entry->Record().date = c.stored;
    EXPECT_EQ(One(new FindDateCondition(0, day, c.mode)), c.r) << c.stored << " " << c.mode;
  }
  EXPECT_EQ(FindDate::FromDosDate(Dos(2003, 15, 31)).month, 15);

  entry->Record().shotDate = 0, entry->Record().shotTime = 0;
  EXPECT_EQ(One(new FindExifCondition(0, day, kDateOnOrAfter)), 2);
  list.Add(new FindExifCondition(0, day, kDateOnOrAfter));
  EXPECT_FALSE(list.MatchItem(*entry));
  entry->Record().shotDate = (2003u << 16) | (5 << 8) | 10;
  EXPECT_EQ(One(new FindExifCondition(0, day, kDateSameDay)), 1);
  entry->Record().shotDate = (2003u << 16) | (13 << 8) | 40;
  EXPECT_EQ(One(new FindExifCondition(0, day, kDateOnOrAfter)), 1);

  // A part: the date does not apply, so a name row AND a date row match by the name.
  entry->Record().flags |= kItemPart;
  entry->Record().date = Dos(1999, 1, 1);
  EXPECT_EQ(One(new FindDateCondition(0, day, kDateOnOrAfter)), 2);
  list.Clear();
  list.Add(new FindNameCondition(0, &log, 0, "写真"));
  list.Add(new FindDateCondition(kJoinAnd, day, kDateOnOrAfter));
  ASSERT_TRUE(list.PrepareAll());
  EXPECT_TRUE(list.MatchItem(*entry));
  list.ReleaseAll();
}

// The option word the settings give, as the compiled system holds it.
TEST_F(ConditionsTest, OptionWordsReachTheLibrary) {
  struct Case {
    uint8_t caseSensitive, ambiguous;
    uint32_t flags;
  };
  for (const Case& c : {Case{0, 1, 0x1FFFFFC}, Case{0, 0, 0x48}, Case{1, 1, 0x1FFFFB4}, Case{1, 0, 0}}) {
    GetSearchSettings().caseSensitive = c.caseSensitive;
    GetSearchSettings().ambiguous = c.ambiguous;
    EXPECT_EQ(QlasFunctions::OptionFlags(GetSearchSettings()), c.flags);
    CQlas4System* system = QlasFunctions::Compile("abc", &log);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(QlasFunctions::LastOptionFlags(), c.flags);
    QlasFunctions::Delete(system);
  }
  // Case-blind matching through the whole chain.
  GetSearchSettings().caseSensitive = 0;
  EXPECT_EQ(One(new FindNameCondition(0, &log, 0, "BMP")), 1);
  GetSearchSettings().caseSensitive = 1;
  GetSearchSettings().ambiguous = 0;
  EXPECT_EQ(One(new FindNameCondition(0, &log, 0, "BMP")), 0);
}

// Ordinary words whose first or last character contradicts a fuzzy option (やま with や read
// as あ, a lone ・ or ー that the folds would drop), and typed wildcards, are searched with
// the settings' default options less the contradicted ones: the options in force lack those
// bits, keep the others, and the names that hold the word are found.
TEST_F(ConditionsTest, WordsThatContradictAnOptionAreSearchedWithoutIt) {
  const std::string mountain = place.Folder("山");
  for (const char* name : {"みやま.bmp", "東・西.bmp", "ラーメン.bmp", "海.bmp"})
    catalogtest::WriteBmp24(mountain + "\\" + name, 2, 2, [](int, int) { return 0x808080u; });
  PhxCategory* album = catalog.NewFolderAlbum("山", mountain.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  ASSERT_EQ(4, album->Items().Count());
  struct Case {
    const char* word;
    uint32_t dropped;
    std::vector<std::string> found;
  } cases[] = {
      {"やま", AimaiYaToA, {"みやま.bmp"}},
      {"・", AimaiDropSymbols, {"東・西.bmp"}},
      {"ー", AimaiDropLongVowel, {"ラーメン.bmp"}},
      // A typed "\*" is a wildcard (the doubled backslash's second half takes the star),
      // which the folds of the fuzzy options cannot follow.
      {"み\\*", 0x1FB9F80, {"みやま.bmp"}},
  };
  const uint32_t defaults = QlasFunctions::OptionFlags(GetSearchSettings());
  ASSERT_EQ(0x1FFFFB4u, defaults);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    CQlas4System* system = QlasFunctions::Compile(c.word, &log);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(0u, QlasFunctions::LastOptionFlags() & c.dropped) << std::hex << QlasFunctions::LastOptionFlags();
    EXPECT_EQ(defaults & ~c.dropped, QlasFunctions::LastOptionFlags())
        << "only the contradicted options go: " << std::hex << QlasFunctions::LastOptionFlags();
    QlasFunctions::Delete(system);
    FindNameCondition condition(0, &log, 0, c.word);
    ASSERT_TRUE(condition.Prepare());
    std::vector<std::string> found;
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (condition.MatchItem(*e) == 1) found.push_back(e->Record().name);
    condition.Release();
    EXPECT_EQ(c.found, found);
  }
  EXPECT_EQ(0, log.Count());
}

// Options the library cannot take for want of memory are told as such, not taken as set.
TEST_F(ConditionsTest, AMemoryFailureWhileSettingTheOptionsIsTold) {
  int32_t error = 0;
  const std::wstring expression = L"abc";
  CQlas4System* system = Qlas4SystemCreate(expression.c_str(), -1, &error);
  ASSERT_NE(system, nullptr);
  uint32_t flags = 0x40000000u | 0x1FFFFB4u;  // more than the library can build patterns for
  try {
    QlasFunctions::SetOptions(system, -1, &flags);
    ADD_FAILURE() << "the failure passed as success";
  } catch (const PhxException& e) {
    EXPECT_EQ(32761u, e.Id()) << "the message of memory running out";
  }
  QlasFunctions::Delete(system);
}

TEST(EscapeBackslashesTest, DoublesOnlySingleByteBackslashes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a\\b", "a\\\\b"},
      {"\\", "\\\\"},
      {"表", "表"},               // 95 5C: the trail byte is no backslash
      {"表\\", "表\\\\"},
      {"ｱ\\", "ｱ\\\\"},           // a single-byte kana before it
      {"a\x95", "a\x95"},          // a lead byte at the very end is copied alone
  };
  for (const auto& c : cases) {
    std::vector<char> out(2 * c.first.size() + 1, 'x');
    EscapeBackslashes(out.data(), c.first.c_str());
    EXPECT_EQ(std::string(out.data()), c.second) << c.first;
  }
}

// A typed backslash reaches the library doubled; an expression the library rejects puts
// its message in the log and nothing is prepared.
TEST_F(ConditionsTest, SyntaxErrorIsLoggedAndNothingPrepared) {
  CQlas4System* system = QlasFunctions::Compile("a\\b表", &log);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(QlasFunctions::LastExpression(), L"a\\\\b\u8868");
  QlasFunctions::Delete(system);

  FindConditions conditions;
  ASSERT_TRUE(conditions.EnsureLog());
  conditions.Add(new FindNameCondition(0, conditions.Log(), 0, "写真"));
  conditions.Add(new FindMemoCondition(kJoinOr, conditions.Log(), 0, "abc\\("));
  EXPECT_FALSE(conditions.PrepareAll());
  ASSERT_EQ(conditions.Log()->Count(), 1);
  EXPECT_EQ(conditions.Log()->First()->Message(), "検索式が不正です。");
  conditions.ReleaseAll();
  conditions.ClearLog();
  EXPECT_EQ(conditions.Log()->Count(), 0);
  RaiseQlasError(0);
  const std::vector<std::pair<int32_t, std::string>> texts = {
      {2, "検索式が不正です。"}, {3, "OVQLAS.DLLのバージョンが違います。"},
      {5, "検索式と検索オプションに矛盾があります。"}, {4, "検索できませんでした。"}, {99, "検索できませんでした。"}};
  for (const auto& t : texts) {
    try {
      RaiseQlasError(t.first);
      ADD_FAILURE() << t.first;
    } catch (const PhxException& e) {
      EXPECT_EQ(e.Text(), t.second);
    }
  }
}

// A failure caught in a search goes into its log in the program's words: the program's own
// message as it is, short memory and anything else (a library's English text) by the
// program's messages.
TEST(SearchFailureLog, ACaughtFailureIsLoggedInTheProgramsWords) {
  InstallAlbumMessages();
  const struct {
    std::function<void()> fail;
    const char* logged;
  } cases[] = {
      {[] { throw PhxException(std::string("写真が読めません。")); }, "写真が読めません。"},
      {[] { throw std::bad_alloc(); }, "メモリ不足です。"},
      {[] { (void)std::string("ab").at(5); }, "アプリケーション内部のエラーです。"},
      {[] { throw 3; }, "アプリケーション内部のエラーです。"},
  };
  for (const auto& c : cases) {
    PhxErrorLog log{true, false};
    try {
      c.fail();
    } catch (...) {
      LogCurrentFailure(&log);
    }
    ASSERT_EQ(log.Count(), 1) << c.logged;
    EXPECT_EQ(log.First()->Message(), c.logged);
  }
}
