/*
 * Runs compiled search expressions against short texts and checks the reported hits, errors and
 * option changes, mostly through the flat Qlas4System functions and, for detail those hide,
 * through the engines and term records of CQlas4System. The usual path is to compile an
 * expression, set options, call Qlas4SystemReset, match a text whole or in pieces, then read
 * states and positions from the result table. Hits, pending edges and partial matches live in the
 * system between calls, so a text that must start afresh needs a reset first. Forward matches
 * report the lower position first, backward ones the higher.
 */
#include "phx/search/qlas/CQlas4System.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "phx/search/qlas/QlasTestSupport.h"

namespace {

const uint32_t kAlbumFuzzy = 0x1FFFFB4;          // fuzzy, case-sensitive
// Adds bits 0x8 and 0x40 to kAlbumFuzzy; 0x8 on its own is enough for abc to find ABC in
// FindsWhatTheUserTyped.
const uint32_t kAlbumFuzzyAnyCase = 0x1FFFFFC;   // fuzzy, case-insensitive

// Terms are numbered from 1 while the entries start at 0. The entry comes back by value, but its
// wildcards pointer is copied as it is, so the system must still be alive when it is followed.
// State 2 is what a reset leaves, 1 is a hit and 0 a term settled as not hit.
Qlas4ResultEntry Result(CQlas4System* system, int32_t term) {
  return Qlas4SystemGetResults(system)->entries[term - 1];
}

// Creation takes 400 or -1 as the version and refuses 399 with its own error code. The syntax
// cases pass -1, so their failure comes from the expression and not from the version; a\& fails
// because its operator has no right-hand side. The error variable starts at -1, which makes the
// first check for 0 prove that success writes it too.
TEST(Qlas4System, AcceptsVersions400AndMinusOne) {
  int32_t error = -1;
  SystemPtr a(Qlas4SystemCreate(L"a", 400, &error));
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(error, 0);
  SystemPtr b(Qlas4SystemCreate(L"a", -1, &error));
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(Qlas4SystemCreate(L"a", 399, &error), nullptr);
  EXPECT_EQ(error, kQlas4ErrVersion);
  EXPECT_EQ(Qlas4SystemCreate(L"", -1, &error), nullptr);
  EXPECT_EQ(error, kQlas4ErrSyntax);
  EXPECT_EQ(Qlas4SystemCreate(L"a\\&", -1, &error), nullptr);
  EXPECT_EQ(error, kQlas4ErrSyntax);
  EXPECT_EQ(Qlas4GetVersion(), 400);
  EXPECT_EQ(Qlas4GetErrorCode(a.get()), 0);
  AimaiOptions options = {0, 0};
  Qlas4SystemGetMatcherOptions(a.get(), &options);
  EXPECT_EQ(options.level, 400);
  EXPECT_EQ(Qlas4SystemReserved(a.get(), 5), 0);
}

// An option change is refused when a term cannot work under it, and the conflict names both the
// kind of clash and the option bits behind it. The same term may pass under another option: a\?b
// clashes with 0x8000 but accepts 0x8.
TEST(Qlas4System, ReportsConflictsBetweenTermsAndOptions) {
  struct Case {
    const wchar_t* expression;
    uint32_t flags;
    // Kind 1 is a wildcard term under options it cannot be combined with, kind 2 a term whose
    // characters would all be dropped, such as a lone space under 0x8000, and kind 3 a term that
    // begins with an iteration mark, which has nothing before it to repeat.
    int32_t kind;  // 0: accepted
    // Just the offending bits are reported, not the whole request: for a wildcard term 0x1FFFFB4 &
    // 0xC1FB9FC1 gives 0x1FB9F80, so 0x4, 0x10, 0x20, 0x2000, 0x4000 and 0x40000 could stay set.
    uint32_t bits;
  } cases[] = {
      {L"a\\?b", 0x8000, 1, 0x8000},
      {L"a\\?b", 0x8, 0, 0},
      {L"a\\*b", kAlbumFuzzy, 1, kAlbumFuzzy & 0xC1FB9FC1},
      {L" ", 0x8000, 2, 0x8000},
      {L"ー", 0x1000, 2, 0x1000},
      {L"-", 0x10000, 2, 0x10000},
      {L"\x01", 0x1, 2, 0x1},
      {L"々x", 0x20000, 3, 0x20000},
      {L"かめら", kAlbumFuzzy, 0, 0},
  };
  for (const Case& c : cases) {
    SystemPtr system = MakeSystem(c.expression);
    ASSERT_NE(system, nullptr) << c.expression;
    AimaiOptions options = {-1, c.flags};
    EXPECT_EQ(Qlas4SystemSetOptions(system.get(), &options), c.kind ? 0 : 1) << c.expression;
    // Starting from -1 shows that the call writes a count of 0 when there is no conflict.
    int32_t count = -1;
    Qlas4Conflict* conflicts = Qlas4SystemGetConflicts(system.get(), &count);
    if (!c.kind) {
      EXPECT_EQ(count, 0) << c.expression;
      continue;
    }
    EXPECT_EQ(Qlas4SystemGetError(system.get()), kQlas4ErrConflict);
    ASSERT_EQ(count, 1) << c.expression;
    EXPECT_EQ(conflicts[0].kind, c.kind) << c.expression;
    EXPECT_EQ(conflicts[0].bits, c.bits) << c.expression;
  }
}

// The first two expressions hold terms that clash with kAlbumFuzzy (wildcards, a bare space, a
// lone long-vowel mark), so the full set cannot be accepted as it stands. The helper must still
// end with a word the system takes, 0xFFFFFFFF being its failure value, and the refusals on the
// way must leave no error code behind.
TEST(Qlas4System, AlbumDropAndRetryEndsInAcceptedOptions) {
  for (const wchar_t* expression : {L"かめ\\*\\| \\|ー", L"a\\?b\\&カメラ", L"ｶﾒﾗ"}) {
    SystemPtr system = MakeSystem(expression);
    ASSERT_NE(system, nullptr);
    const uint32_t accepted = SetOptionsAsAlbum(system.get(), kAlbumFuzzy);
    EXPECT_NE(accepted, 0xFFFFFFFFu) << expression;
    EXPECT_EQ(Qlas4SystemGetError(system.get()), 0);
  }
  // A wildcard term under folding options still folds hiragana after the drop.
  EXPECT_TRUE(AlbumFinds(L"かめ\\*", kAlbumFuzzy, L"カメラ.jpg"));
}

// The mode belongs to the whole system, so a single unsuitable term turns it off: 國 alone gets it,
// 國\|かめら does not. A wildcard rules it out, and so does a term containing a character that the
// options drop, which is why ab under 0x8000 qualifies and the same term with a leading space does
// not.
TEST(Qlas4System, ChoosesAlternativeSetModeOnlyForTheSixLooseOptions) {
  struct Case {
    const wchar_t* expression;
    uint32_t flags;
    bool alternative;
  } cases[] = {
      {L"國", kAlbumFuzzy, true},     {L"國\\|写真", kAlbumFuzzyAnyCase, true},
      {L"國\\|かめら", kAlbumFuzzy, false}, {L"國", 0, false},
      {L"國", 0x4, false},            {L"國\\?", 0x4000, false},
      {L"國", 0x1000000, false},      {L"ab", 0x8000, true},
      {L" ab", 0x8000, false},        {L"ab・", 0x18000, false},
  };
  for (const Case& c : cases) {
    SystemPtr system = MakeSystem(c.expression);
    SetOptionsAsAlbum(system.get(), c.flags);
    EXPECT_EQ(system->AlternativeMode(), c.alternative) << c.expression;
  }
}

// Shifts are counted in bytes, not characters. In little-endian UTF-16 the term ab is 61 00 62 00,
// so M is 4. A forward entry is M minus the last index of the byte: 61 gives 4 - 0 = 4, 62 gives 4
// - 2 = 2, 00 gives 4 - 3 = 1. A backward entry is the first index plus 1: 61 gives 1, 00 gives 2,
// 62 gives 3. Bytes not in the term get M + 1 = 5, which moves the window past them.
TEST(Qlas4System, BuildsShiftTablesOfPlainTerms) {
  SystemPtr system = MakeSystem(L"ab");
  const TermRecord& r = system->Terms()[0];
  ASSERT_TRUE(r.hasShift);
  for (int b = 0; b < 256; ++b) {
    const int forward = b == 0x61 ? 4 : b == 0x00 ? 1 : b == 0x62 ? 2 : 5;
    const int backward = b == 0x61 ? 1 : b == 0x00 ? 2 : b == 0x62 ? 3 : 5;
    EXPECT_EQ(r.forwardShift[b], forward) << b;
    EXPECT_EQ(r.backwardShift[b], backward) << b;
  }
}

// The lookup compares under the flags passed with the call, not those set on the system: 0x30 lets
// hiragana めも meet the katakana spellings, while 0 yields null and a count of 0. Those flags must
// not outlast the call, or later matches would fold texts differently from the patterns already
// built.
TEST(Qlas4System, FindTermsKeepsTheMatcherOptions) {
  SystemPtr system = MakeSystem(L"\\{タイトル\\:a\\}\\|\\{ﾒﾓ\\:b\\,c\\}\\|メモ");
  SetOptionsAsAlbum(system.get(), 0x4);
  AimaiOptions before, after;
  Qlas4SystemGetMatcherOptions(system.get(), &before);
  int32_t count = -1;
  const int32_t* terms = Qlas4SystemFindTerms(system.get(), L"めも", 0x30, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(terms[0], 2);
  EXPECT_EQ(terms[1], 3);
  EXPECT_EQ(Qlas4SystemFindTerms(system.get(), L"めも", 0, &count), nullptr);
  EXPECT_EQ(count, 0);
  Qlas4SystemGetMatcherOptions(system.get(), &after);
  EXPECT_EQ(after.flags, before.flags);
  EXPECT_EQ(after.level, before.level);
}

TEST(Qlas4System, NormalizesWithTheRequestedOptionsAndSetsGroupStates) {
  SystemPtr system = MakeSystem(L"a\\&\\{k\\:x\\&\\~y\\}");
  SetOptionsAsAlbum(system.get(), kAlbumFuzzy);
  AimaiOptions before, after;
  Qlas4SystemGetMatcherOptions(system.get(), &before);
  QlasChar text[] = L"ｶﾒﾗ と かめら";
  Qlas4TextRecord record = {1, text, int32_t(wcslen(text)), nullptr, 0};
  ASSERT_EQ(Qlas4SystemNormalize(system.get(), &record), 1);
  // The nine characters shrink to seven: half-width kana become full-width, hiragana becomes
  // katakana and both spaces go. The result is read by its length, without relying on a
  // terminator.
  EXPECT_EQ(std::wstring(record.normalized, record.normalized + record.normalizedLength), L"カメラトカメラ");
  Qlas4SystemGetMatcherOptions(system.get(), &after);
  EXPECT_EQ(after.flags, before.flags);
  // Setting group 2 to 1 gives its terms the states that make the group true: x becomes 1 and the
  // negated y becomes 0. Term 1 lies outside the group and keeps state 2.
  EXPECT_EQ(Qlas4SystemSetGroupState(system.get(), 2, 1), 1);
  EXPECT_EQ(Result(system.get(), 1).state, 2);
  EXPECT_EQ(Result(system.get(), 2).state, 1);
  EXPECT_EQ(Result(system.get(), 3).state, 0);
  // The expression has two groups, so number 3 is out of range; the call returns 0 and sets the
  // range error.
  EXPECT_EQ(Qlas4SystemSetGroupState(system.get(), 3, 1), 0);
  EXPECT_EQ(Qlas4SystemGetError(system.get()), kQlas4ErrRange);
  EXPECT_NE(Qlas4SystemGetExpressionClasses(system.get(), nullptr) & 0x8000, 0u);
  ASSERT_NE(Qlas4SystemGetItems(system.get(), 2), nullptr);
  EXPECT_EQ(Qlas4SystemGetItems(system.get(), 2)->count, 1);
  EXPECT_EQ(Qlas4SystemGetTermTable(system.get())->count, 3);
  EXPECT_EQ(Qlas4SystemGetGroupTable(system.get())->count, 2);
}

// Entries are applied in order with no rollback. Entry 1 is stored before number 3 is found to
// exceed the two terms, so term 1 keeps state 1 and hit 5 to 6 although the call returns 0. A
// caller that sees the failure must expect a partly updated table.
TEST(Qlas4System, SetResultsStopsAtTheFirstNumberOutOfRange) {
  SystemPtr system = MakeSystem(L"a\\&b");
  Qlas4WildcardRecord none[1] = {};
  Qlas4ResultEntry entries[2] = {{1, 1, 5, 6, 0, none}, {3, 1, 7, 8, 0, none}};
  Qlas4ResultTable table = {2, entries, 0, nullptr};
  EXPECT_EQ(Qlas4SystemSetResults(system.get(), &table), 0);
  EXPECT_EQ(Qlas4SystemGetError(system.get()), kQlas4ErrRange);
  // Reading the code a second time gives the same value, so fetching an error does not clear it.
  EXPECT_EQ(Qlas4GetErrorCode(system.get()), kQlas4ErrRange);
  EXPECT_EQ(Result(system.get(), 1).state, 1);
  EXPECT_EQ(Result(system.get(), 1).hitStart, 5);
  EXPECT_EQ(Result(system.get(), 1).hitEnd, 6);
  EXPECT_EQ(Result(system.get(), 2).state, 2);
}

// The kind list chooses which terms take part: 0 admits both terms, 1 and 6 admit one each, and
// the two together admit both again. An empty list, or a match kind of 7 or -1, yields no hits and
// does not return -1.
TEST(Qlas4System, KindListsAndMatchKinds) {
  SystemPtr system = MakeSystem(L"ab\\|\\{k\\:cd\\}");
  // The text begins at index 32, leaving 32 characters of room in front of the pointer handed to
  // the matcher, with zeros behind the six characters.
  std::vector<QlasChar> text(40, 0);
  const std::wstring body = L"xxabcd";
  std::copy(body.begin(), body.end(), text.begin() + 32);
  struct Case {
    std::vector<int32_t> kinds;
    int32_t count;
    int32_t matchKind;
    int32_t hits;
  } cases[] = {{{0}, 1, 0, 2}, {{1}, 1, 0, 1}, {{6}, 1, 0, 1}, {{1, 6}, 2, 0, 2},
               {{0}, 0, 0, 0}, {{0}, 1, 7, 0}, {{0}, 1, -1, 0}};
  for (const Case& c : cases) {
    // Without the reset, terms hit under the previous case would not be counted again and the
    // later counts would fall short.
    Qlas4SystemReset(system.get());
    Qlas4MatchRequest request = {c.count, c.kinds.data(), text.data() + 32, 6, 1, c.matchKind, nullptr, nullptr};
    EXPECT_EQ(Qlas4SystemMatch(system.get(), &request), c.hits);
  }
}

// Text and pattern must outlive the record.
SearchRecord Record(const wchar_t* text, const wchar_t* pattern, const std::vector<int32_t>& codes,
                    const int16_t* shift, int32_t lastPiece, std::vector<Qlas4WildcardRecord>& wildcards,
                    int32_t* index) {
  // Fields go by position, so a change of order in SearchRecord must be repeated here. The record
  // starts with direction 0, nothing matched so far and no alternatives; a test needing something
  // else sets that field afterwards. The engines called directly take their direction as an
  // argument.
  return SearchRecord{0, lastPiece, text, int32_t(wcslen(text)), pattern, codes.data(),
                      int32_t(wcslen(pattern)), 0, shift, 0, 0, 0, wildcards.data(), index, nullptr, 0, 0,
                      int32_t(wildcards.size())};
}

// Return value 1 is a complete hit and 2 a match cut off by the end of a piece that is not the
// last. For xxa and ab the final a fits, so matched is 1 and both hit positions are 2, ready to be
// continued in the next piece.
TEST(Qlas4Engines, QuickSearch) {
  SystemPtr system = MakeSystem(L"cd");
  const TermRecord& cd = system->Terms()[0];
  std::vector<Qlas4WildcardRecord> none;
  int32_t index = -1;
  SearchRecord r = Record(L"abcd", L"cd", {1, 1, -985}, cd.forwardShift, 1, none, &index);
  EXPECT_EQ(CQlas4System::QuickSearch(r, false), 1);
  EXPECT_EQ(r.hitFirst, 2);
  EXPECT_EQ(r.hitLast, 3);
  EXPECT_EQ(r.matched, 2);
  SystemPtr ab = MakeSystem(L"ab");
  r = Record(L"xxa", L"ab", {1, 1, -985}, ab->Terms()[0].forwardShift, 0, none, &index);
  EXPECT_EQ(CQlas4System::QuickSearch(r, false), 2);
  EXPECT_EQ(r.matched, 1);
  EXPECT_EQ(r.hitFirst, 2);
  EXPECT_EQ(r.hitLast, 2);
  // Bytes 00 61 62 00 hold 61 62 at an odd offset: not the character U+6261.
  SystemPtr odd = MakeSystem(std::wstring(1, wchar_t(0x6261)));
  const wchar_t text[] = {wchar_t(0x6100), wchar_t(0x0062), 0};
  const wchar_t pattern[] = {wchar_t(0x6261), 0};
  r = Record(text, pattern, {1, -985}, odd->Terms()[0].forwardShift, 1, none, &index);
  EXPECT_NE(CQlas4System::QuickSearch(r, false), 1);
  // The backward search needs the backward table and finds the occurrence nearest the end.
  // Positions follow the order of reading, so hitFirst is 4 and hitLast 3.
  r = Record(L"cdxcd", L"cd", {1, 1, -985}, cd.backwardShift, 1, none, &index);
  EXPECT_EQ(CQlas4System::QuickSearch(r, true), 1);
  EXPECT_EQ(r.hitFirst, 4);
  EXPECT_EQ(r.hitLast, 3);
}

// The engine leaves raw wildcard records: 0x2A is kWildStar with both pending bits, and 0x12A adds
// kWildStarEmpty. An empty run has its end one below its start, as in ac, where the star is 1 to
// 0. In abcbd the b at 1 is followed by c, so a*bd moves on to the b at 3 and the star covers 1 to
// 2. A trailing star in a piece that is not the last returns 2 with its record untouched, because
// the next piece may extend it.
TEST(Qlas4Engines, WildcardSearch) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    std::vector<int32_t> codes;
    int32_t lastPiece;
    int32_t result;
    int32_t first, last;
    uint32_t starFlags;
    int32_t starStart, starEnd;
  } cases[] = {
      {L"abbc", L"a*c", {1, -989, 1, -985}, 1, 1, 0, 3, 0x2A, 1, 2},
      {L"ac", L"a*c", {1, -989, 1, -985}, 1, 1, 0, 1, 0x12A, 1, 0},
      {L"xab", L"ab*", {1, 1, -989, -985}, 1, 1, 1, 2, 0x12A, 3, 2},
      {L"xab", L"ab*", {1, 1, -989, -985}, 0, 2, 1, 2, 0, -1, -1},
      {L"abcbd", L"a*bd", {1, -989, 1, 1, -985}, 1, 1, 0, 4, 0x2A, 1, 2},
  };
  for (const Case& c : cases) {
    std::vector<Qlas4WildcardRecord> stars(1, Qlas4WildcardRecord{0, -1, -1});
    // -1 means that no wildcard has been reached; the first one met then uses record 0.
    int32_t index = -1;
    SearchRecord r = Record(c.text, c.pattern, c.codes, nullptr, c.lastPiece, stars, &index);
    EXPECT_EQ(CQlas4System::WildcardSearch(r, false), c.result) << c.text << " " << c.pattern;
    EXPECT_EQ(r.hitFirst, c.first) << c.text;
    EXPECT_EQ(r.hitLast, c.last) << c.text;
    EXPECT_EQ(stars[0].flags, c.starFlags) << c.text;
    EXPECT_EQ(stars[0].start, c.starStart) << c.text;
    EXPECT_EQ(stars[0].end, c.starEnd) << c.text;
  }
  // A continued partial hit whose next character differs is given up (and searched afresh).
  SystemPtr system = MakeSystem(L"ab");
  std::vector<Qlas4WildcardRecord> none;
  int32_t index = -1;
  SearchRecord r = Record(L"xb", L"ab", {1, 1, -985}, nullptr, 1, none, &index);
  r.partial = 1;
  EXPECT_EQ(CQlas4System::WildcardSearch(r, false), 0);
  EXPECT_EQ(system->SearchTerm(r), 4);
}

// A text made up of characters the options skip gives -1 from the engine, which here is no
// failure: the full match turns it into 0 hits. The later match shows skipped characters still
// count in positions, as 国 in 中 国 is reported at 2.
TEST(Qlas4Engines, AlternativeSearchOfSkipCharactersOnly) {
  SystemPtr system = MakeSystem(L"國");
  SetOptionsAsAlbum(system.get(), kAlbumFuzzy);
  ASSERT_TRUE(system->AlternativeMode());
  const TermRecord& r = system->Terms()[0];
  std::vector<Qlas4WildcardRecord> none;
  int32_t index = -1;
  const wchar_t* text = L" ・\x3000-";
  SearchRecord s = Record(text, r.pattern.data(), r.codes, nullptr, 1, none, &index);
  // Record leaves this pointer null, and the alternative search needs the sets built for the term.
  // They are borrowed from the term record, so the options must not change before the search has
  // run.
  s.alternatives = r.alternatives;
  EXPECT_EQ(system->SearchTerm(s), -1);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), text), 0);
  EXPECT_EQ(MatchWhole(system.get(), L"中 国"), 1);
  EXPECT_EQ(Result(system.get(), 1).hitStart, 2);
}

// By the time results are read, the pending bits are gone: the engine's 0x2A shows as 0x20 with
// the run 1 to 2, and 0x12A as 0x120. An empty star reports -1 and -1 in place of its reversed
// range, and the question mark in a\?c on xabc reports 2 to 2.
TEST(Qlas4Match, ReportsHitsAndWildcardsInTextPositions) {
  struct Case {
    const wchar_t* expression;
    const wchar_t* text;
    int32_t hitStart, hitEnd;
    uint32_t flags;
    int32_t starStart, starEnd;
  } cases[] = {
      {L"cd", L"abcd", 2, 3, 0, 0, 0},
      {L"a\\*c", L"abbc", 0, 3, 0x20, 1, 2},
      {L"a\\*c", L"ac", 0, 1, 0x120, -1, -1},
      {L"ab\\*", L"xab", 1, 2, 0x120, -1, -1},
      {L"a\\?c", L"xabc", 1, 3, 0x10, 2, 2},
  };
  for (const Case& c : cases) {
    SystemPtr system = MakeSystem(c.expression);
    Qlas4SystemReset(system.get());
    ASSERT_EQ(MatchWhole(system.get(), c.text), 1) << c.expression;
    Qlas4ResultEntry e = Result(system.get(), 1);
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.hitStart, c.hitStart) << c.expression;
    EXPECT_EQ(e.hitEnd, c.hitEnd) << c.expression;
    if (!e.wildcardCount) continue;
    EXPECT_EQ(e.wildcards[0].flags, c.flags) << c.expression;
    EXPECT_EQ(e.wildcards[0].start, c.starStart) << c.expression;
    EXPECT_EQ(e.wildcards[0].end, c.starEnd) << c.expression;
  }
}

// Matches the pieces one after another (kind 0), each with room in front.
int32_t MatchPieces(CQlas4System* system, const std::vector<std::wstring>& pieces) {
  int32_t total = 0;
  // Each buffer stays allocated until the last piece is matched. Growth of the outer vector moves
  // the inner ones without relocating their characters.
  std::vector<std::vector<QlasChar>> buffers;
  const int32_t kinds[1] = {0};
  for (size_t i = 0; i < pieces.size(); ++i) {
    buffers.emplace_back(32, 0);
    buffers.back().insert(buffers.back().end(), pieces[i].begin(), pieces[i].end());
    buffers.back().push_back(0);
    // The last-piece flag is 1 for the final piece alone. It tells the matcher that nothing more
    // can complete a pending hit, which must then be settled or given up.
    Qlas4MatchRequest request = {1, kinds, buffers.back().data() + 32, int32_t(pieces[i].size()),
                                 i + 1 == pieces.size() ? 1 : 0, 0, nullptr, nullptr};
    total += Qlas4SystemMatch(system, &request);
  }
  return total;
}

// Positions run on across pieces: in xxa and bc the hit is 2 to 3. A trailing star keeps taking
// text until the last piece ends, so ab\* covers 1 to 4. A voiced mark opening the next piece
// still joins the kana before it, giving カギ the hit 0 to 2 over three characters.
TEST(Qlas4Match, CarriesPartialHitsAcrossPieces) {
  struct Case {
    const wchar_t* expression;
    uint32_t flags;
    std::vector<std::wstring> pieces;
    int32_t hitStart, hitEnd;
  } cases[] = {
      {L"ab", 0, {L"xxa", L"bc"}, 2, 3},
      {L"ab\\*", 0, {L"xab", L"cd"}, 1, 4},
      {L"かめら", kAlbumFuzzy, {L"xカ", L"メラ"}, 1, 3},
      {L"カギ", 0x820, {L"かき", L"゛"}, 0, 2},
  };
  for (const Case& c : cases) {
    SystemPtr system = MakeSystem(c.expression);
    SetOptionsAsAlbum(system.get(), c.flags);
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchPieces(system.get(), c.pieces), 1) << c.expression;
    EXPECT_EQ(Result(system.get(), 1).hitStart, c.hitStart) << c.expression;
    EXPECT_EQ(Result(system.get(), 1).hitEnd, c.hitEnd) << c.expression;
  }
}

// Option 0x10000 drops the punctuation from the term, so ab. is searched as ab and the dot merely
// widens the hit where the text has it. The edge counts only when complete and adjacent: with ab..
// the pieces xab, ., .z give 1 to 4, but xab, ., z. give 1 to 2. Likewise //ab on /, x, /ab stays
// at 3 to 4 because the two slashes are not together.
TEST(Qlas4Match, CarriesDroppedEdgesAcrossPieces) {
  struct Case {
    const wchar_t* expression;
    std::vector<std::wstring> pieces;
    int32_t hitStart, hitEnd;
  } cases[] = {
      // A trailing edge met at a piece's end waits for the next piece.
      {L"ab.", {L"xab", L".y"}, 1, 3},
      {L"ab.", {L"xab", L"y."}, 1, 2},
      {L"ab.", {L"xab"}, 1, 2},
      {L"ab..", {L"xab", L".", L".z"}, 1, 4},
      {L"ab..", {L"xab", L".", L"z."}, 1, 2},
      {L"ab..", {L"xab", L"."}, 1, 2},
      {L"ab.", {L"xab.", L"y"}, 1, 3},
      // A leading edge at a piece's end is remembered for a hit at the next piece's start.
      {L"/ab", {L"x/", L"ab"}, 1, 3},
      {L"/ab", {L"/x", L"ab"}, 2, 3},
      {L"//ab", {L"x/", L"/", L"ab"}, 1, 4},
      {L"//ab", {L"x/", L"/ab"}, 1, 4},
      {L"//ab", {L"/", L"x", L"/ab"}, 3, 4},
      {L"/ab", {L"x/a", L"b"}, 1, 3},
  };
  for (const Case& c : cases) {
    std::wstring whole;
    for (const std::wstring& piece : c.pieces) whole += piece + L"|";
    SystemPtr system = MakeSystem(c.expression);
    // An exact comparison is needed because the helper may drop bits; without 0x10000 the edges
    // would be ordinary characters and the cases would test something else.
    ASSERT_EQ(SetOptionsAsAlbum(system.get(), 0x10000), 0x10000u);
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchPieces(system.get(), c.pieces), 1) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitStart, c.hitStart) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitEnd, c.hitEnd) << whole;
  }
  // A hit waiting for its edge is not carried into the next text.
  SystemPtr system = MakeSystem(L"ab.");
  SetOptionsAsAlbum(system.get(), 0x10000);
  Qlas4SystemReset(system.get());
  const int32_t kinds[1] = {0};
  std::vector<QlasChar> piece = {0, 0, 0, 0, L'x', L'a', L'b', 0};
  // The piece is marked as not the last, so the hit on ab is held back for its dot and the call
  // returns 0. If the reset left that pending flag set, the dot opening the next text would
  // complete a hit belonging to the old one.
  Qlas4MatchRequest request = {1, kinds, piece.data() + 4, 3, 0, 0, nullptr, nullptr};
  EXPECT_EQ(Qlas4SystemMatch(system.get(), &request), 0);
  EXPECT_TRUE(system->Terms()[0].flags & kTermTrailingPending);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L".zz"), 0);
}

// Matches the pieces from the text's end towards its start (kind 1), each with room behind;
// pieces are listed in text order.
int32_t MatchPiecesBackward(CQlas4System* system, const std::vector<std::wstring>& pieces) {
  int32_t total = 0;
  const int32_t kinds[1] = {0};
  // Walks from the last piece to the first. The last-piece flag therefore goes to index 0, the
  // start of the text, where a backward search ends.
  for (size_t i = pieces.size(); i-- > 0;) {
    std::vector<QlasChar> buffer(pieces[i].begin(), pieces[i].end());
    // Adds 33 zeros behind the text, the mirror image of the room that MatchPieces leaves in
    // front. The buffer ends with its iteration, so anything carried to the next piece has to be
    // held by the system.
    buffer.resize(pieces[i].size() + 33, 0);
    Qlas4MatchRequest request = {1, kinds, buffer.data(), int32_t(pieces[i].size()), i == 0 ? 1 : 0,
                                 1, nullptr, nullptr};
    total += Qlas4SystemMatch(system, &request);
  }
  return total;
}

// Reading from the end, a mark can be resolved only if the character it repeats is in the same
// piece: 時々 within one piece matches 時時, but 時 and 々 split between two do not. Dropped blanks
// still count in positions: in xキ followed by two spaces and ヤノン, the last character is at 6 and キ
// at 1.
TEST(Qlas4Match, SearchesBackwardsInPieces) {
  struct Case {
    const wchar_t* expression;
    uint32_t flags;
    std::vector<std::wstring> pieces;
    int32_t hits;
    int32_t hitStart, hitEnd;  // the hit's last and first character, from the last piece's start
  } cases[] = {
      {L"cd", 0, {L"abcd"}, 1, 3, 2},
      {L"ab", 0, {L"xxa", L"bc"}, 1, 3, 2},
      {L"ab", 0, {L"xa", L"yy", L"b"}, 0, -1, -1},
      // Iteration marks repeat the characters before them, also when read from the end.
      {L"時時", 0x20000, {L"x時々y"}, 1, 2, 1},
      {L"ｶﾞｶﾞ", 0x20000, {L"aｶﾞヽ"}, 1, 3, 1},
      {L"時時", 0x20000, {L"x時", L"々y"}, 0, -1, -1},
      // A voiced mark after a piece boundary joins the kana before it.
      {L"カギ", 0x820, {L"かき", L"゛"}, 1, 2, 0},
      {L"ギ", 0x820, {L"xき", L"゛"}, 1, 2, 1},
      // A blank run held behind a piece counts with all its characters.
      {L"キャノン", kAlbumFuzzy, {L"xキ", L"ャ  ノン"}, 1, 6, 1},
      {L"キヤノン", kAlbumFuzzy, {L"xキ", L"  ヤノン"}, 1, 6, 1},
      {L"キヤ", kAlbumFuzzy, {L"xキ", L"  ヤz"}, 1, 4, 1},
  };
  for (const Case& c : cases) {
    std::wstring whole;
    for (const std::wstring& piece : c.pieces) whole += piece;
    SystemPtr system = MakeSystem(c.expression);
    SetOptionsAsAlbum(system.get(), c.flags);
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchPiecesBackward(system.get(), c.pieces), c.hits) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitStart, c.hitStart) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitEnd, c.hitEnd) << whole;
  }
}

// Here the trailing edge is seen before the term and must be remembered: .y followed by xab gives
// 3 to 1, while y. gives 2 to 1 because y separates the dot from the term. A leading edge works
// the other way round, so a finished match on ab waits for the earlier piece; when ab is already
// the last piece, it is reported without the edge as 1 to 0.
TEST(Qlas4Match, CarriesDroppedEdgesAcrossBackwardPieces) {
  struct Case {
    const wchar_t* expression;
    std::vector<std::wstring> pieces;  // in text order; searched from the last
    int32_t hitStart, hitEnd;          // from the first piece's start
  } cases[] = {
      // The trailing edge lies in a piece searched earlier.
      {L"ab.", {L"xab", L".y"}, 3, 1},
      {L"ab.", {L"xab", L"y."}, 2, 1},
      {L"ab.", {L"xab."}, 3, 1},
      {L"ab..", {L"xab", L".", L".z"}, 4, 1},
      {L"ab..", {L"xab", L".", L"z", L"."}, 2, 1},
      {L"ab.", {L"xa", L"b.y"}, 3, 1},
      // The leading edge lies in a piece still to come: the hit waits for it.
      {L"/ab", {L"x/", L"ab"}, 3, 1},
      {L"/ab", {L"/x", L"ab"}, 3, 2},
      {L"//ab", {L"x/", L"/", L"ab"}, 4, 1},
      {L"/ab", {L"ab"}, 1, 0},
  };
  for (const Case& c : cases) {
    std::wstring whole;
    for (const std::wstring& piece : c.pieces) whole += piece + L"|";
    SystemPtr system = MakeSystem(c.expression);
    ASSERT_EQ(SetOptionsAsAlbum(system.get(), 0x10000), 0x10000u);
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchPiecesBackward(system.get(), c.pieces), 1) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitStart, c.hitStart) << whole;
    EXPECT_EQ(Result(system.get(), 1).hitEnd, c.hitEnd) << whole;
  }
}

// False means that the piece must be folded before it is searched. An iteration mark at the start,
// even after a blank, refers to a character in a piece not yet seen, so the raw text cannot be
// compared. In a々 the repeated character is at hand and the piece passes.
TEST(Qlas4Match, BackwardPiecesStartingWithAMarkAreFolded) {
  SystemPtr system = MakeSystem(L"時時");
  ASSERT_EQ(SetOptionsAsAlbum(system.get(), 0x28000), 0x28000u);
  ASSERT_TRUE(system->AlternativeMode());
  struct Case {
    const wchar_t* piece;
    bool passes;
  } cases[] = {
      {L"々ab", false}, {L" 々ab", false}, {L"ﾞ", false},  {L" ﾞ ", true}, {L"ﾞ々x", false},
      {L"ﾞ x", true},   {L"a々", true},    {L"ｶﾞ々", true}, {L"", true},    {L"  ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(system->CheckBackwardStart(c.piece, int32_t(std::wcslen(c.piece))), c.passes) << c.piece;
  // Without iteration marks every piece may be searched raw.
  SystemPtr plain = MakeSystem(L"國");
  SetOptionsAsAlbum(plain.get(), 0x4000);
  EXPECT_TRUE(plain->CheckBackwardStart(L"々ab", 3));

  // Once a piece needed folding, the rest of the text is folded too; a new text starts raw.
  Qlas4SystemReset(system.get());
  // The piece 々c is searched first and sets bit 0 of the state word, which stays set for the piece
  // ab after it.
  MatchPiecesBackward(system.get(), {L"ab", L"々c"});
  EXPECT_EQ(system->StateWord() & 1, 1);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(system->StateWord(), 0);
  EXPECT_EQ(MatchPiecesBackward(system.get(), {L"ab時々c"}), 1);
  EXPECT_EQ(system->StateWord(), 0);
}

// Kind 2 must cover the whole text, kind 3 must begin at its start and kind 4 must finish at its
// end. Kind 4 reports positions as a backward search does, so ab in xab is 2 to 1.
TEST(Qlas4Match, AnchoredKinds) {
  struct Case {
    int32_t kind;
    const wchar_t* text;
    int32_t hits;
    int32_t hitStart, hitEnd;
  } cases[] = {
      {3, L"xab", 0, -1, -1}, {3, L"abx", 1, 0, 1}, {2, L"abx", 0, -1, -1},
      {2, L"ab", 1, 0, 1},    {4, L"xab", 1, 2, 1}, {4, L"abx", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SystemPtr system = MakeSystem(L"ab");
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchWhole(system.get(), c.text, c.kind), c.hits) << c.kind << " " << c.text;
    EXPECT_EQ(Result(system.get(), 1).hitStart, c.hitStart) << c.kind << " " << c.text;
    EXPECT_EQ(Result(system.get(), 1).hitEnd, c.hitEnd) << c.kind << " " << c.text;
  }
  // Dropped characters around a whole-text hit are taken in.
  SystemPtr system = MakeSystem(L"ab");
  SetOptionsAsAlbum(system.get(), 0x8000);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L" ab ", 2), 1);
  EXPECT_EQ(Result(system.get(), 1).hitStart, 0);
  EXPECT_EQ(Result(system.get(), 1).hitEnd, 3);
}

// The map holds one caller position per text character: c at index 3 becomes 40 and d at 4 becomes
// 50. Under kAlbumFuzzy the space is dropped, yet indexes must still refer to the text as given,
// or c would be looked up at 2 and come out as 30.
TEST(Qlas4Match, ReportsPositionsThroughTheCallersMap) {
  const int32_t positions[] = {10, 20, 30, 40, 50};
  for (uint32_t flags : {0u, kAlbumFuzzy}) {
    SystemPtr system = MakeSystem(L"cd");
    SetOptionsAsAlbum(system.get(), flags);
    Qlas4SystemReset(system.get());
    ASSERT_EQ(MatchWhole(system.get(), L"xx cd", 0, positions), 1);
    EXPECT_EQ(Result(system.get(), 1).hitStart, 40);
    EXPECT_EQ(Result(system.get(), 1).hitEnd, 50);
  }
}

// With no reset in between, ab is already hit when abcd is matched, so only cd counts. The hit
// list describes the latest match call and holds term 2 alone, not the hits gathered since the
// reset.
TEST(Qlas4Match, EachTermIsHitOncePerText) {
  SystemPtr system = MakeSystem(L"ab\\|cd");
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L"ab"), 1);
  EXPECT_EQ(MatchWhole(system.get(), L"abcd"), 1);
  Qlas4ResultTable* results = Qlas4SystemGetResults(system.get());
  EXPECT_EQ(results->hitCount, 1);
  EXPECT_EQ(results->hits[0], 2);
  EXPECT_EQ(Qlas4SystemReset(system.get()), 2);
  EXPECT_EQ(Result(system.get(), 1).state, 2);
}

// Several rows repeat an expression with other flags to show that the option makes the difference:
// 國 finds 国 under kAlbumFuzzy but not under 0. The row ca\?era depends on the set being cut down
// first, since a wildcard term refuses it whole. Negated terms are judged on the complete
// expression, so a text containing 三脚 fails although カメラ is found.
TEST(Qlas4Album, FindsWhatTheUserTyped) {
  struct Case {
    const wchar_t* expression;
    uint32_t flags;
    const wchar_t* text;
    bool found;
  } cases[] = {
      {L"かめら", kAlbumFuzzy, L"カメラ.jpg", true},
      {L"かめら", kAlbumFuzzy, L"ｶﾒﾗ.jpg", true},
      {L"かめら", 0, L"カメラ.jpg", false},
      {L"ｔｏｋｙｏ", kAlbumFuzzy, L"tokyo", true},
      {L"ｔｏｋｙｏ", kAlbumFuzzy, L"TOKYO", false},
      {L"ｔｏｋｙｏ", kAlbumFuzzyAnyCase, L"TOKYO", true},
      {L"國", kAlbumFuzzy, L"国立公園", true},
      {L"邊", kAlbumFuzzy, L"海辺", true},
      {L"国", kAlbumFuzzy, L"國學院", true},
      {L"國", 0, L"国", false},
      {L"ヴァイオリン", kAlbumFuzzy, L"バイオリン教室", true},
      {L"コンピューター", kAlbumFuzzy, L"コンピュータ室", true},
      {L"デジ カメ", kAlbumFuzzy, L"デジカメ", true},
      {L"か゛", kAlbumFuzzy, L"ガ", true},
      {L"佐々木", kAlbumFuzzy, L"佐佐木さん", true},
      {L"佐佐木", kAlbumFuzzy, L"佐々木さん", true},
      {L"abc", 0x8, L"xABCx", true},
      {L"abc", 0, L"xABCx", false},
      {L"abc", 0, L"xabcx", true},
      {L"かめら\\&\\~三脚", kAlbumFuzzy, L"カメラ", true},
      {L"かめら\\&\\~三脚", kAlbumFuzzy, L"カメラと三脚", false},
      {L"犬\\|ねこ", kAlbumFuzzy, L"ネコの写真", true},
      {L"ca\\?era", kAlbumFuzzy, L"my camera", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlbumFinds(c.expression, c.flags, c.text), c.found) << c.expression << " / " << c.text;
}

bool gFailAllocations = false;
// Ignores the requested size, so while the flag is set each allocation that asks the hook is
// refused.
bool FailingHook(size_t) { return !gFailAllocations; }

TEST(Qlas4Faults, MatchEndsWhenTheTextCannotBeFolded) {
  SystemPtr system = MakeSystem(L"かめら");
  SetOptionsAsAlbum(system.get(), kAlbumFuzzy);
  Qlas4SystemReset(system.get());
  const std::wstring text = std::wstring(6000, L'x') + L"カメラ";
  QlasSetAllocHook(FailingHook);
  gFailAllocations = true;
  const int32_t result = MatchWhole(system.get(), text);
  // The flag and the hook are undone before the first check, so the checks and the following match
  // run with normal allocation.
  gFailAllocations = false;
  QlasSetAllocHook(nullptr);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Qlas4SystemGetError(system.get()), kQlas4ErrMemory);
  // The term stays at 2 rather than 0: a failed match says nothing about whether the text contains
  // it.
  EXPECT_EQ(Result(system.get(), 1).state, 2);
  EXPECT_EQ(Qlas4SystemGetResults(system.get())->hitCount, 0);
  // The next text matches again.
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), text), 1);
}

// At 20000 characters the term is 40000 bytes long, and a shift of up to 40001 would not fit in 16
// signed bits. The limit of 16383 characters gives 2 * 16383 + 1 = 32767, the largest value that
// fits, so that length still gets tables. Without them the hit must be just as exact: 3 to 3 +
// 19999 = 20002.
TEST(Qlas4Faults, AVeryLongPlainTermIsSearchedWithoutShiftTables) {
  const std::wstring term = std::wstring(19999, L'a') + L"b";
  SystemPtr system = MakeSystem(term);
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->Terms()[0].hasShift);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L"xyz" + term + L"c"), 1);
  EXPECT_EQ(Result(system.get(), 1).hitStart, 3);
  EXPECT_EQ(Result(system.get(), 1).hitEnd, 20002);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), std::wstring(25000, L'a')), 0);
  SystemPtr longest = MakeSystem(std::wstring(kMaxShiftPattern, L'a'));
  EXPECT_TRUE(longest->Terms()[0].hasShift);
}

// The 30 terms are ten each of 國, かめら and a\*z. The text abcz 國 satisfies the first and third
// group under each of the six option words, so the count must be 20 in all 60 rounds whichever
// engine is chosen.
TEST(Qlas4Faults, RebuildsManyTimesAndRefusesMatchesAfterAFailedRebuild) {
  std::wstring expression;
  for (int i = 0; i < 30; ++i) {
    if (i) expression += L"\\|";
    expression += i % 3 == 0 ? L"國" : i % 3 == 1 ? L"かめら" : L"a\\*z";
  }
  SystemPtr system = MakeSystem(expression);
  ASSERT_NE(system, nullptr);
  const uint32_t words[] = {0, kAlbumFuzzy, 0x4000, 0x8, kAlbumFuzzyAnyCase, 0x20000};
  for (int round = 0; round < 60; ++round) {
    const uint32_t accepted = SetOptionsAsAlbum(system.get(), words[round % 6]);
    ASSERT_NE(accepted, 0xFFFFFFFFu);
    Qlas4SystemReset(system.get());
    EXPECT_EQ(MatchWhole(system.get(), L"abcz 國"), 20) << round;
  }
  AimaiOptions refused = {-1, 0x40000000u | kAlbumFuzzy};
  EXPECT_EQ(Qlas4SystemSetOptions(system.get(), &refused), 0);
  EXPECT_EQ(Qlas4SystemGetError(system.get()), kQlas4ErrMemory);
  // A reset clears hits but does not make the patterns valid again, so the match still returns -1.
  // The refused level 401 does not help either; matching resumes after an option change that
  // succeeds.
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L"abcz 國"), -1);
  EXPECT_EQ(Result(system.get(), 1).state, 2);
  AimaiOptions badLevel = {401, 0};
  EXPECT_EQ(Qlas4SystemSetOptions(system.get(), &badLevel), 0);
  EXPECT_EQ(MatchWhole(system.get(), L"abcz 國"), -1);
  EXPECT_NE(SetOptionsAsAlbum(system.get(), 0), 0xFFFFFFFFu);
  Qlas4SystemReset(system.get());
  EXPECT_EQ(MatchWhole(system.get(), L"abcz 國"), 20);
}

}  // namespace
