/*
 * Checks CAimai4 option by option against expected folded text and, in places, the position map.
 * Table-driven cases go through FoldText with a flag word and a literal, while the tests of
 * options, terms and pieces drive a matcher directly. FoldPieces and FoldPiecesBackward send a
 * text through one matcher in several calls, which must carry held characters from one call to the
 * next, and the joined output has to equal the fold of the whole text.
 */
#include "phx/search/qlas/CAimai4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/search/qlas/QlasTestSupport.h"

namespace {

struct FoldCase {
  uint32_t flags;
  const wchar_t* text;
  const wchar_t* folded;
};

void ExpectFolds(const std::vector<FoldCase>& cases) {
  for (const FoldCase& c : cases)
    EXPECT_EQ(FoldText(c.flags, c.text).text, std::wstring(c.folded))
        << std::hex << "flags 0x" << c.flags << " case " << (&c - cases.data());
}

TEST(Aimai4, MapsLevels) {
  // Levels round up to the next supported one: 201 gives 300, 301 gives 400, and -1 asks for the
  // highest. 2 and 99 are refused although 1 and 100 are accepted, so the lower end is not one
  // range.
  const int32_t accepted[][2] = {{1, 200}, {100, 200}, {200, 200}, {201, 300}, {300, 300},
                                 {301, 400}, {400, 400}, {-1, 400}};
  for (const auto& c : accepted) EXPECT_EQ(CAimai4::LevelCode(c[0]), c[1]) << c[0];
  for (int32_t refused : {0, 2, 99, 401}) EXPECT_EQ(CAimai4::LevelCode(refused), 0) << refused;
  int32_t status = -1;
  CAimai4 bad(401, 0, &status);
  EXPECT_EQ(status, kQlas4ErrVersion);
}

TEST(Aimai4, RefusesTheTopBitsAndKeepsTheOldOptions) {
  CAimai4 matcher(-1, 0x24, nullptr);
  // Either top bit rejects the whole word: the 0x8 passed along with it must not take effect
  // either, so the flags stay 0x24.
  for (uint32_t bit : {0x40000000u, 0x80000000u}) {
    EXPECT_EQ(matcher.SetOptions(AimaiOptions{400, bit | 0x8}), 0);
    EXPECT_EQ(matcher.Status(), kQlas4ErrMemory);
    AimaiOptions now;
    matcher.GetOptions(&now);
    EXPECT_EQ(now.flags, 0x24u);
    EXPECT_EQ(now.level, 400);
  }
}

// A map entry that is not negative is an index into the folded text. Characters that merge share
// one index, so ｶﾞ under 0x10 gives {0, 0}; in か ゛ under 0x8800 the blank gets its drop code and
// the mark behind it still maps to 0, the place of ガ.
TEST(Aimai4, MapsDroppedCharactersToTheirCodes) {
  struct Case {
    uint32_t flags;
    const wchar_t* text;
    const wchar_t* folded;
    std::vector<int32_t> map;
  } cases[] = {
      {0x8000, L"ア イ", L"アイ", {0, -106, 1}},
      {0x8000, L"a\tb\x3000", L"ab", {0, -107, 1, -106}},
      {0x10000, L"a./_･．／＿・", L"a", {0, -100, -105, -103, -104, -100, -105, -103, -104}},
      {0x1, L"a\x01\x7F", L"a", {0, -108, -108}},
      {0x10, L"ｶﾞ", L"ガ", {0, 0}},
      {0x100, L"ヴァイ", L"バイ", {0, 0, 1}},
      {0x8800, L"か ゛", L"ガ", {0, -106, 0}},
      {0, L"", L"", {}},
  };
  for (const Case& c : cases) {
    Folded f = FoldText(c.flags, c.text);
    EXPECT_EQ(f.text, std::wstring(c.folded)) << c.text;
    EXPECT_EQ(f.map, c.map) << c.text;
  }
}

TEST(Aimai4, FoldsLatinLettersByWidthAndCase) {
  ExpectFolds({{0, L"abcABCａｂｃＡＢＣ", L"abcABCａｂｃＡＢＣ"},
               {0x4, L"abcABCａｂｃＡＢＣ", L"ａｂｃＡＢＣａｂｃＡＢＣ"},
               {0x8, L"abcABCａｂｃＡＢＣ", L"ABCABCＡＢＣＡＢＣ"},
               {0xC, L"abcABCａｂｃＡＢＣ", L"ＡＢＣＡＢＣＡＢＣＡＢＣ"}});
}

// Widening symbols is not one fixed offset: the quotes, the backslash and the tilde go to forms of
// their own, while 0 and ! take the plain full-width ones. Under 0x8, ς and ѐ stay as they are
// although their neighbours change case.
TEST(Aimai4, FoldsSymbolsWithTheirExceptions) {
  ExpectFolds({{0x4, L" \"'\\~0!", L"\x3000\x201D\x2019\xFFE5\xFFE3０！"},
               {0x4, L"｡｢｣､･ｰﾞﾟ", L"。「」、・ー゛゜"},
               {0, L"\"~", L"\"~"},
               {0x8, L"αωςѐёя", L"ΑΩςѐЁЯ"},
               {0, L"αё", L"αё"}});
  // The terminator folds to itself, so a caller that includes it gets it back.
  CAimai4 matcher(-1, 0x4, nullptr);
  QlasChar text[] = {L'a', 0};
  NormalizeRequest request = {text, 2, 1, 1, nullptr, 1};
  ASSERT_EQ(matcher.Normalize(request), 1);
  ASSERT_EQ(request.outLength, 2);
  EXPECT_EQ(request.outText[1], 0);
}

TEST(Aimai4, FoldsKanaTables) {
  ExpectFolds({{0x20, L"かなぢづ", L"カナヂヅ"},
               {0x80, L"かぢづヂヅ", L"かじずジズ"},
               {0xA0, L"ぢづ", L"ジズ"},
               {0x10, L"ｶﾅｦﾝ", L"カナヲン"},
               {0, L"ｶﾅ", L"ｶﾅ"},
               {0x100, L"ヴ", L"ブ"},
               {0, L"ゐゑヰヱ", L"ゐゑヰヱ"},
               {0x40000, L"ゐゑヰヱ", L"いえイエ"},
               {0x20, L"ゐゑ", L"ヰヱ"},
               {0x40020, L"ゐゑ", L"イエ"}});
}

// Shifted by four, the row number combines 0x10 (half to full width), 0x20 (hiragana to katakana)
// and 0x40 (small to large); row 5 is 0x50, so ぁ becomes あ and ｧ becomes ア. ヵ and ヶ break the
// pattern: they turn large in row 2, without 0x40, yet stay small in row 3.
TEST(Aimai4, FoldsSmallKanaByEachOfTheEightRows) {
  const wchar_t* keys = L"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｬｭｮｯ";
  const wchar_t* rows[8] = {
      L"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｬｭｮｯ",
      L"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶァィゥェォャュョッ",
      L"ァィゥェォッャュョヮァィゥェォッャュョヮカケｧｨｩｪｫｬｭｮｯ",
      L"ァィゥェォッャュョヮァィゥェォッャュョヮヵヶァィゥェォャュョッ",
      L"あいうえおつやゆよわアイウエオツヤユヨワカケｱｲｳｴｵﾔﾕﾖﾂ",
      L"あいうえおつやゆよわアイウエオツヤユヨワカケアイウエオヤユヨツ",
      L"アイウエオツヤユヨワアイウエオツヤユヨワカケｱｲｳｴｵﾔﾕﾖﾂ",
      L"アイウエオツヤユヨワアイウエオツヤユヨワカケアイウエオヤユヨツ"};
  for (uint32_t row = 0; row < 8; ++row)
    EXPECT_EQ(FoldText(row << 4, keys).text, std::wstring(rows[row])) << row;
}

// 0x10 joins half-width pairs and 0x800 joins full-width kana with a separate mark. Under 0x800
// alone the joined form is katakana even for か゛, whereas a single が stays hiragana. A kana without
// a voiced form keeps its mark, as あ゛ does.
TEST(Aimai4, JoinsVoicedMarks) {
  ExpectFolds({{0x10, L"ｶﾞﾊﾟｳﾞﾁﾞ", L"ガパヴヂ"},
               {0x90, L"ﾁﾞﾂﾞ", L"ジズ"},
               {0x80, L"ﾁﾞ", L"ｼﾞ"},
               {0, L"ｶﾞ", L"ｶﾞ"},
               {0x4, L"ｱﾞ", L"ｱ゛"},
               {0x800, L"か゛は゜ウ゛", L"ガパヴ"},
               {0x800, L"が", L"が"},
               {0x800, L"あ゛は゛", L"あ゛バ"},
               {0x880, L"ち゛", L"ジ"},
               {0x800, L"か ゛", L"か ゛"},
               {0, L"か゛", L"か゛"}});
}

// 0x1000 drops long vowel marks, 0x10000 drops hyphens, and 0x2000 turns the marks into hyphens of
// the same width. With 0x2000 set, 0x10000 no longer drops hyphens, so 0x12000 gives the same text
// as 0x2000, but 0x3000 removes both kinds.
TEST(Aimai4, AppliesTheDashRuleInEachMode) {
  const wchar_t* text = L"ー－ｰ-";
  ExpectFolds({{0, text, L"ー－ｰ-"},
               {0x4, text, L"ー－ー－"},
               {0x1000, text, L"－-"},
               {0x2000, text, L"－－--"},
               {0x2004, text, L"－－－－"},
               {0x12000, text, L"－－--"},
               {0x3000, text, L""},
               {0x13000, text, L""},
               {0x10000, text, L"ーｰ"},
               {0x11000, text, L""},
               {0x2000, L"\xAD", L"-"},
               {0, L"\xAD", L"\xAD"}});
  EXPECT_EQ(FoldText(0x11000, text).map, (std::vector<int32_t>{-102, -101, -102, -101}));
  EXPECT_EQ(FoldText(0x3000, text).map, (std::vector<int32_t>{-101, -101, -101, -101}));
}

// These rules depend on the neighbour: く becomes き before さ or せ but not before そ. A separate
// full-width mark counts only with 0x800, so う゛ is left alone under 0x100 and う゛ぁ gives ば under
// 0x900, while the half-width ｳﾞ needs no such bit.
TEST(Aimai4, FoldsKanaSequencesInBothWidths) {
  ExpectFolds({{0x800000, L"くさくそクセ", L"きさくそキセ"},
               {0x800000, L"ｸｿ", L"ｷｿ"},
               {0x800010, L"ｸｿｸｻ", L"クソキサ"},
               {0x400000, L"しゃしやいや", L"しあしやいあ"},
               {0x400020, L"しゃ", L"シア"},
               {0x400000, L"ｼﾔｼｬ", L"ｼｱｼｬ"},
               {0x200000, L"しぇジェ", L"せゼ"},
               {0x200, L"ティつぃ", L"チち"},
               {0x400, L"ディ", L"ジ"},
               {0x1000000, L"フォ", L"ホ"},
               {0x80000, L"ふゅ", L"ひゅ"},
               {0x80040, L"フュ", L"ヒユ"},
               {0x100, L"ヴァヴォ", L"バボ"},
               {0x900, L"う゛う゛ぁ", L"ぶば"},
               {0x100, L"う゛", L"う゛"},
               {0x100000, L"ヴュ", L"ビュ"},
               {0x900, L"う゛ゅ", L"ヴゅ"},
               {0x100900, L"う゛ゅ", L"びゅ"},
               {0x200800, L"し゛ぇ", L"ぜ"},
               {0xC00, L"テ゛ィ", L"ジ"},
               {0x400800, L"テ゛ィ", L"ディ"},
               {0x100, L"ｳﾞｳﾞｧ", L"ﾌﾞﾊﾞ"},
               {0x110, L"ｳﾞｨ", L"ビ"},
               {0x100000, L"ｳﾞｭ", L"ﾋﾞｭ"},
               {0x100050, L"ｳﾞｭ", L"ビユ"},
               {0x200000, L"ｼﾞｪｼｪ", L"ｾﾞｾ"},
               {0x400, L"ﾃﾞｨ", L"ｼﾞ"},
               {0x80010, L"ﾌｭ", L"ヒュ"},
               {0x88000, L"ふ ゅ", L"ひゅ"}});
  EXPECT_EQ(FoldText(0x88000, L"ふ ゅ").map, (std::vector<int32_t>{0, -106, 1}));
}

// A mark repeats what stands before it, so a leading ヽ stays. After ｶﾞ the repeated unit is the
// kana with its mark, which makes two characters out of one.
TEST(Aimai4, RepeatsWithIterationMarks) {
  ExpectFolds({{0x20000, L"ヽ佐々木", L"ヽ佐佐木"},
               {0x20000, L"ｶﾞヽ", L"ｶﾞｶﾞ"},
               {0x20020, L"すゝ", L"スス"},
               {0, L"佐々木", L"佐々木"}});
}

TEST(Aimai4, FoldsVariantKanji) {
  int32_t variants = 0;
  for (uint32_t c = 0x4E00; c <= 0x9FA0; ++c) {
    if (!CAimai4::IsVariantKanji(QlasChar(c))) continue;
    ++variants;
    const QlasChar standard = CAimai4::VariantStandard(QlasChar(c));
    // A standard form must not be a variant itself, or one fold would stop halfway and two
    // spellings of the same character could compare as different.
    EXPECT_FALSE(CAimai4::IsVariantKanji(standard)) << std::hex << c;
    EXPECT_EQ(FoldText(0x4000, std::wstring(1, wchar_t(c))).text, std::wstring(1, standard));
  }
  EXPECT_EQ(variants, 604);
  QlasChar found[8];
  EXPECT_EQ(QlasVariantsOf(L'剣', found, 8), 5);
  ExpectFolds({{0x4000, L"剣國邊參壹", L"剣国辺三一"}, {0, L"國", L"國"}});
}

TEST(Aimai4, AnalyzesTerms) {
  CAimai4 matcher(-1, 0, nullptr);
  int32_t attributes = -1, boundary = -1;
  ASSERT_FALSE(CAimai4::IsVariantStandard(L'山'));
  ASSERT_FALSE(CAimai4::IsVariantStandard(L'川'));
  // The result keeps the options that matter for the term. 山 and 川 have no variants, so 0x4000 is
  // absent here; for 國 below the word is the same plus 0x4000, giving 0x3F000.
  EXPECT_EQ(matcher.AnalyzeTerm(0x1FFFFFC, L"山川", &attributes, &boundary), 0x3B000u);
  EXPECT_EQ(attributes, 0xE00);
  EXPECT_EQ(boundary, 0);
  EXPECT_EQ(matcher.AnalyzeTerm(0x1FFFFFC, L"國", &attributes, &boundary), 0x3F000u);
  EXPECT_EQ(attributes, 0x600);
  EXPECT_EQ(matcher.AnalyzeTerm(0xFFFFFF, L"か", &attributes, &boundary),
            0xFFFFFFu & ~0xD80000u & ~0x4000u);
  EXPECT_EQ(attributes, 0xC00);
  EXPECT_EQ(matcher.AnalyzeTerm(0x1FFFFFC, L"xう", &attributes, &boundary) & 0x800, 0x800u);
  // The boundary word names options under which the end of the term could combine with text after
  // it. For う these are 0x800 (a following ゛), 0x100 (as in ば) and 0x100000 (as in びゅ).
  EXPECT_EQ(boundary, int32_t(0x1FFFFFC & 0x100900));
  EXPECT_EQ(matcher.AnalyzeTerm(0x1FFFFFC, L"々x", &attributes, &boundary) & 0x20000, 0x20000u);
  EXPECT_EQ(attributes & 0x400, 0);
  AimaiOptions left;
  matcher.GetOptions(&left);
  // The matcher was built with flags 0, so AnalyzeTerm leaves a different option word behind, here
  // 0x1B000. A caller that needs its earlier options must set them again.
  EXPECT_EQ(left.flags, 0x1FFFFFCu & 0x1B000u);
}

TEST(Aimai4, BuildsAlternativeSets) {
  CAimai4 matcher(-1, 0, nullptr);
  // Each set begins with the character itself. Under 0x2000 a long vowel mark and the hyphen of
  // its width stand for each other. The result is released with a single QlasFree, so the strings
  // have to be used or copied before that.
  QlasChar** sets = matcher.BuildAlternatives(0x2000, L"ーa-");
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(std::wstring(sets[0]), L"ー－");
  EXPECT_EQ(std::wstring(sets[1]), L"a");
  EXPECT_EQ(std::wstring(sets[2]), L"-ｰ");
  QlasFree(sets);
  sets = matcher.BuildAlternatives(0x3000, L"ー");
  EXPECT_EQ(std::wstring(sets[0]), L"ー");
  QlasFree(sets);
  sets = matcher.BuildAlternatives(0x4000, L"劍国");
  std::wstring sword = sets[0];
  // Six characters are the standard form 剣 plus its five variants, with the queried 劍 moved to the
  // front.
  EXPECT_EQ(sword.size(), 6u);
  EXPECT_EQ(sword.substr(0, 2), L"劍剣");
  EXPECT_EQ(std::wstring(sets[1]), L"国國");
  QlasFree(sets);
  EXPECT_EQ(matcher.BuildAlternatives(0x4020, L"a"), nullptr);
}

TEST(Aimai4, ListsSkipCharactersAndIterationMarks) {
  CAimai4 matcher(-1, 0, nullptr);
  EXPECT_EQ(std::wstring(matcher.GetSkipChars(0x8000 | 0x10000 | 0x1000 | 0x2000)).size(), 15u);
  EXPECT_EQ(std::wstring(matcher.GetSkipChars(0x1000)), L"ｰー");
  EXPECT_EQ(std::wstring(matcher.GetSkipChars(0x2000)), L"");
  EXPECT_EQ(std::wstring(matcher.GetIterationMarks(0x20000)), L"ヽヾゝゞ々");
  EXPECT_EQ(matcher.GetIterationMarks(0x4000), nullptr);
}

TEST(Aimai4, ChecksVoicedPairs) {
  // 2 means the two characters form a voiced pair, 1 that they do not, and -1 that a mark has
  // nothing before it.
  struct Case {
    QlasChar previous, next;
    int32_t result;
  } cases[] = {{L'ｶ', L'ﾞ', 2}, {L'ｱ', L'ﾞ', 1}, {L'ｶ', L'ﾟ', 1}, {0, L'ﾟ', -1},
               {0, L'ﾞ', -1},   {L'ﾊ', L'ﾟ', 2}, {L'ｳ', L'ﾞ', 2}, {L'ｶ', L'a', 1}};
  for (const Case& c : cases) EXPECT_EQ(CAimai4::CheckVoicedPair(c.previous, c.next), c.result);
}

// Folds the pieces one after another in one buffer with room in front of each piece.
std::wstring FoldPieces(CAimai4& matcher, const std::vector<std::wstring>& pieces) {
  std::wstring all;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Held characters are written in front of the piece, so it starts at 64, and the # filling
    // shows how far back the matcher wrote: only the nearer 32 places may change.
    std::vector<QlasChar> buffer(64 + pieces[i].size() + 1, L'#');
    std::copy(pieces[i].begin(), pieces[i].end(), buffer.begin() + 64);
    NormalizeRequest request = {buffer.data() + 64, int32_t(pieces[i].size()), 1,
                                i + 1 == pieces.size() ? 1 : 0, nullptr, 1};
    if (!matcher.Normalize(request)) return L"<failed>";
    all.append(request.outText, request.outText + request.outLength);
    EXPECT_LE(matcher.HeldCount(), CAimai4::kMaxHeld);
    // Nothing is written further in front than the room the caller keeps.
    for (int32_t k = 0; k < 32; ++k) EXPECT_EQ(buffer[size_t(k)], L'#') << k;
  }
  return all;
}

TEST(Aimai4, HoldsCharactersAcrossPieces) {
  CAimai4 matcher(-1, 0x820, nullptr);
  // き is held because the next piece may begin with ゛, so only カ comes out. The second call writes
  // き into the place just before ゛, and the two join to ギ.
  std::vector<QlasChar> first = {0, 0, 0, 0, L'か', L'き'};
  NormalizeRequest a = {first.data() + 4, 2, 1, 0, nullptr, 1};
  ASSERT_EQ(matcher.Normalize(a), 1);
  EXPECT_EQ(std::wstring(a.outText, a.outText + a.outLength), L"カ");
  EXPECT_EQ(a.covered, 1);
  std::vector<QlasChar> second = {0, 0, 0, 0, L'゛'};
  NormalizeRequest b = {second.data() + 4, 1, 1, 1, nullptr, 1};
  ASSERT_EQ(matcher.Normalize(b), 1);
  EXPECT_EQ(std::wstring(b.outText, b.outText + b.outLength), L"ギ");
  EXPECT_EQ(b.reinsertedCount, 2);  // the held き and the ゛ taken after it
  EXPECT_EQ(second[3], L'き');
  EXPECT_EQ(FoldText(0x820, L"かき゛").text, L"カギ");
}

TEST(Aimai4, NeverHoldsMoreThanItsStoreAtAPieceEnd) {
  std::wstring pairs;
  // Forty pairs are 80 characters against a store of 32, so the run cannot be held whole and has
  // to be cut without changing the result.
  for (int i = 0; i < 40; ++i) pairs += L"う゛";
  for (uint32_t flags : {0x820u, 0x1FFFFB4u}) {
    CAimai4 matcher(-1, flags, nullptr);
    EXPECT_EQ(FoldPieces(matcher, {L"あ" + pairs, L"x"}), FoldText(flags, L"あ" + pairs + L"x").text);
    EXPECT_EQ(FoldPieces(matcher, {pairs, L"ぁ", L"y"}), FoldText(flags, pairs + L"ぁy").text);
  }
}

// Folds the pieces from the text's end towards its start, each in a buffer with room behind
// it; returns the outputs put back into text order.
std::wstring FoldPiecesBackward(CAimai4& matcher, const std::vector<std::wstring>& pieces) {
  std::wstring all;
  // The index is unsigned, so it is decremented inside the condition. Pieces run from last to
  // first, which makes index 0 the one marked as last.
  for (size_t i = pieces.size(); i-- > 0;) {
    std::vector<QlasChar> buffer(pieces[i].size() + 64, L'#');
    std::copy(pieces[i].begin(), pieces[i].end(), buffer.begin());
    NormalizeRequest request = {buffer.data(), int32_t(pieces[i].size()), 1, i == 0 ? 1 : 0,
                                nullptr, 0};
    if (!matcher.Normalize(request)) return L"<failed>";
    all.insert(0, std::wstring(request.outText, request.outText + request.outLength));
    EXPECT_LE(matcher.HeldCount(), CAimai4::kMaxHeld);
    for (size_t k = pieces[i].size() + 32; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], L'#') << k;
  }
  return all;
}

TEST(Aimai4, HoldsCharactersAcrossBackwardPieces) {
  // The piece after the boundary comes first: its head ゛ is held; the piece before gives up
  // its tail き, and both are written behind the rest of that piece.
  CAimai4 matcher(-1, 0x820, nullptr);
  std::vector<QlasChar> later = {L'゛', L'x', 0};
  NormalizeRequest a = {later.data(), 2, 1, 0, nullptr, 0};
  ASSERT_EQ(matcher.Normalize(a), 1);
  EXPECT_EQ(std::wstring(a.outText, a.outText + a.outLength), L"x");
  EXPECT_EQ(a.covered, 1);
  EXPECT_EQ(a.outMap[0], 0);
  EXPECT_EQ(matcher.HeldCount(), 1);
  std::vector<QlasChar> earlier = {L'か', L'き', 0, 0, 0};
  // Positions need the same room behind as the text, because held characters written there bring
  // their own.
  int32_t positions[5] = {10, 11, 0, 0, 0};
  NormalizeRequest b = {earlier.data(), 2, 1, 1, positions, 0};
  ASSERT_EQ(matcher.Normalize(b), 1);
  EXPECT_EQ(std::wstring(b.outText, b.outText + b.outLength), L"カギ");
  EXPECT_EQ(b.covered, 3);
  EXPECT_EQ(b.reinsertedCount, 2);
  EXPECT_EQ(std::wstring(earlier.begin(), earlier.begin() + 3), L"かき゛");
  EXPECT_EQ(positions[1], 11);
  EXPECT_EQ(positions[2], 0);  // the held ゛ was the first character of the later piece
  EXPECT_EQ(matcher.HeldCount(), 0);

  // The rows cut where folding depends on both sides: inside a voiced pair, across dropped blanks,
  // or within a sequence such as ﾃﾞｨ. ウ, ゛ and ォ as separate pieces need the hold to survive two
  // boundaries; abc and def check a cut that touches no rule.
  struct Case {
    uint32_t flags;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {0x820, {L"かき", L"゛"}},
      {0x820, {L"き", L"゛か"}},
      {0x820, {L"あき", L"゛", L"゛く"}},
      {0x8820, {L"ab き", L" ゛ cd"}},
      {0x1FFFFB4, {L"ﾃ", L"ﾞｨスク"}},
      {0x1FFFFB4, {L"ヴ", L"ァイオリン"}},
      {0x1FFFFB4, {L"ｳﾞ", L"ｧ"}},
      {0x1FFFFB4, {L"ウ", L"゛", L"ォ"}},
      {0x1FFFFB4, {L"シ", L"ェ"}},
      {0x1FFFFB4, {L"abc", L"def"}},
  };
  for (const Case& c : cases) {
    std::wstring whole;
    for (const std::wstring& piece : c.pieces) whole += piece;
    CAimai4 m(-1, c.flags, nullptr);
    EXPECT_EQ(FoldPiecesBackward(m, c.pieces), FoldText(c.flags, whole).text) << whole;
  }
}

TEST(Aimai4, NeverHoldsMoreThanItsStoreAtABackwardPiece) {
  std::wstring pairs;
  for (int i = 0; i < 40; ++i) pairs += L"う゛";
  for (uint32_t flags : {0x820u, 0x1FFFFB4u}) {
    CAimai4 matcher(-1, flags, nullptr);
    EXPECT_EQ(FoldPiecesBackward(matcher, {L"x" + pairs, L"ぁ"}),
              FoldText(flags, L"x" + pairs + L"ぁ").text);
  }
}

TEST(Aimai4, ComparesThroughTheFlatFunctions) {
  int32_t error = -1;
  CAimai4* matcher = Qlas4AimaiCreate(0, -1, &error);
  ASSERT_NE(matcher, nullptr);
  EXPECT_EQ(error, 0);
  // Compare folds with the word passed in the call; the flags read back below must still be the 0
  // given at creation.
  EXPECT_EQ(Qlas4AimaiCompare(matcher, L"カメラ", L"かめら", 0x1FFFFB4), 1);
  EXPECT_EQ(Qlas4AimaiCompare(matcher, L"カメラ", L"かめら", 0), 0);
  AimaiOptions now;
  matcher->GetOptions(&now);
  EXPECT_EQ(now.flags, 0u);
  QlasChar text[] = L"ｶﾒﾗ";
  Qlas4TextRecord record = {1, text, 3, nullptr, 0};
  ASSERT_EQ(Qlas4AimaiNormalize(matcher, &record, 0x10), 1);
  EXPECT_EQ(std::wstring(record.normalized, record.normalized + record.normalizedLength), L"カメラ");
  EXPECT_EQ(Qlas4AimaiGetError(matcher), 0);
  Qlas4AimaiDelete(matcher);
}

}  // namespace
