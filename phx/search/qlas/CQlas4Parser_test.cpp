/*
 * Exercises the expression parser through the flat functions and directly on the object.
 * Expressions are compiled, then the tests compare the postfix program, the tables, the syntax
 * details, the cleaned term texts and the evaluated results with literal values. Parsers made by
 * the flat create function are released by its delete function, so anything needed later has to be
 * copied out first. Term numbers are zero-based inside programs but one-based in tables and state
 * calls.
 */
#include "phx/search/qlas/CQlas4Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/search/qlas/Qlas4.h"

namespace {

// A failed creation yields 999 and the error code, so the comparison fails with a readable cause
// instead of a null access. The codes are copied before the delete because the program belongs to
// the parser.
std::vector<int32_t> ProgramOf(const std::wstring& expression) {
  int32_t error = 0;
  CQlas4Parser* parser = Qlas4ParserCreate(expression.c_str(), -1, &error);
  std::vector<int32_t> codes;
  if (!parser) return {999, error};
  Qlas4Program* program = Qlas4ParserGetProgram(parser);
  codes.assign(program->codes, program->codes + program->count);
  Qlas4ParserDelete(parser);
  return codes;
}

// The second case fixes the precedence: NOT binds tighter than AND, and AND tighter than OR, so c
// is negated, joined with b, and only then joined with a. Parentheses reverse that in the fifth
// case. The last case has no backslashes and therefore stays a single word.
TEST(Qlas4Parser, CompilesTermsIntoPostfixPrograms) {
  struct Case {
    const wchar_t* expression;
    std::vector<int32_t> program;
  } cases[] = {
      {L"cat", {0}},
      {L"a\\|b\\&\\~c", {0, 1, 2, -3, -1, -2}},
      {L"\\{title\\:dog\\,cat\\}", {0, 1, -4}},
      {L"\\{title\\}", {0}},
      {L"\\(a\\|b\\)\\&c", {0, 1, -2, 2, -1}},
      {L"a&b*(c", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramOf(c.expression), c.program) << c.expression;
}

// The word w forms group 1, so the brace groups are 2 and 3. Terms are numbered across groups: w
// is 1, dog 2, the word with the doubled backslash 3 and the key-only term 4. Table texts stay
// raw, with both backslashes.
TEST(Qlas4Parser, BuildsGroupsItemsAndTermsWithOneBasedNumbers) {
  CQlas4Parser parser(L"w\\|\\{title\\:dog\\,c\\\\at\\}\\&\\{key\\}", -1, 2, nullptr);
  ASSERT_EQ(parser.Error(), 0);
  Qlas4GroupTable* groups = parser.GetGroupTable();
  ASSERT_EQ(groups->count, 3);
  EXPECT_EQ(groups->entries[0].kind, 1);
  EXPECT_EQ(groups->entries[1].kind, 6);  // second group: number 2 + 4
  EXPECT_EQ(groups->entries[1].items, 2);
  EXPECT_EQ(groups->entries[1].terms, 2);
  EXPECT_EQ(groups->entries[1].firstTerm, 2);
  EXPECT_EQ(std::wstring(groups->entries[1].key), L"title");
  Qlas4TermTable* terms = parser.GetTermTable();
  ASSERT_EQ(terms->count, 4);
  EXPECT_EQ(terms->entries[2].number, 3);
  EXPECT_EQ(terms->entries[2].group, 2);
  EXPECT_EQ(std::wstring(terms->entries[2].text), L"c\\\\at");
  EXPECT_EQ(std::wstring(terms->entries[2].key), L"title");
  // The key-only group: one term, flag 0x1000, empty text.
  EXPECT_EQ(std::wstring(terms->entries[3].text), L"");
  EXPECT_EQ(std::wstring(terms->entries[3].key), L"key");
  EXPECT_EQ(parser.Terms()[3].flags, 0x1000u);
  EXPECT_EQ(parser.Terms()[3].start, -1);
  Qlas4ItemTable* items = parser.GetItemTable();
  ASSERT_EQ(items->count, 3);
  ASSERT_EQ(items->groups[1]->count, 2);
  EXPECT_EQ(items->groups[1]->entries[1].number, 2);
  EXPECT_EQ(std::wstring(items->groups[1]->entries[1].text), L"c\\\\at");
  // A key-only group still has its place in the item table, with no entries, so group indexes stay
  // aligned.
  EXPECT_EQ(items->groups[2]->count, 0);
  EXPECT_EQ(parser.GetGroupText(2), L"\\{title\\:dog\\,c\\\\at\\}");
}

TEST(Qlas4Parser, GroupSpanTakesADirectlyPrecedingNot) {
  CQlas4Parser parser(L"a\\&\\~\\{k\\:x\\}", -1, 2, nullptr);
  ASSERT_EQ(parser.Error(), 0);
  EXPECT_EQ(parser.GetGroupText(2), L"\\~\\{k\\:x\\}");
}

// Positions are zero-based and count the backslash as a character. An unclosed parenthesis after
// three characters is reported at 3, the end of the text. A double star is reported at its own
// backslash in a plain word, but at the start of the item, 5, inside a group.
TEST(Qlas4Parser, ReportsEachSyntaxDetailAtItsPosition) {
  struct Case {
    const wchar_t* expression;
    int32_t detail;
    int32_t position;
  } cases[] = {
      {L"a\\*\\*", -9, 1},          {L"\\{k\\&", -11, 3},      {L"\\{k\\:\\{", -12, 5},
      {L"\\{\\&", -13, 2},          {L"a\\)", -14, 1},          {L"\\{k\\:a\\)", -15, 6},
      {L"\\(a", -16, 3},            {L"", -17, 0},              {L"a\\&", -17, 3},
      {L"\\&a", -18, 0},            {L"\\{k\\:a\\*\\*\\}", -18, 5}, {L"a\\*\\?b", 0, -1},
  };
  for (const Case& c : cases) {
    // The preset 99 exposes a call that leaves the position unwritten; success has to store -1.
    int32_t position = 99;
    EXPECT_EQ(Qlas4CheckExpression(-1, c.expression, &position), c.detail) << c.expression;
    EXPECT_EQ(position, c.position) << c.expression;
  }
  int32_t error = 0;
  EXPECT_EQ(Qlas4ParserCreate(L"", -1, &error), nullptr);
  EXPECT_EQ(error, kQlas4ErrSyntax);
  EXPECT_EQ(Qlas4ParserCreate(L"a", 399, &error), nullptr);
  EXPECT_EQ(error, kQlas4ErrVersion);
}

TEST(Qlas4Parser, CleansTermTextInBothCodeModes) {
  const wchar_t raw[] = L"a\\*b\\?\\n\\\\";
  QlasChar out[32];
  int32_t codes[32];
  int32_t kinds = 0, count = 0, classes = 0;
  // Ten raw characters become six cleaned ones, because each escape pair collapses into one. The
  // codes have one entry more than the text, for the terminator.
  const int32_t n = CQlas4Parser::CleanTermText(raw, int32_t(wcslen(raw)), out, codes, &kinds, &count, 1, &classes);
  EXPECT_EQ(std::wstring(out, size_t(n)), L"a*b?\n\\");
  EXPECT_EQ(std::vector<int32_t>(codes, codes + n + 1),
            (std::vector<int32_t>{1, -989, 1, -990, -987, 1, -985}));
  EXPECT_EQ(kinds, 0x6000);
  EXPECT_EQ(count, 2);
  // Code mode 0 classifies the raw characters instead, giving ten codes and the terminator. The
  // output text and both counters may be null here.
  const int32_t m = CQlas4Parser::CleanTermText(raw, int32_t(wcslen(raw)), nullptr, codes, nullptr, nullptr, 0, &classes);
  EXPECT_EQ(std::vector<int32_t>(codes, codes + m + 1),
            (std::vector<int32_t>{0x8000, 0x4000, 0x800, 0x8000, 0x4000, 0x400, 0x4000, 0x2000,
                                  0x4000, 0x8000, -985}));
  EXPECT_EQ(classes, 0x8000 | 0x4000 | 0x800 | 0x400 | 0x2000);

  // A backslash before a wildcard pair stands for nothing: the wildcard that the tokenizer
  // counts in the word is the one the cleaned text holds. Before any other character the
  // pair is one backslash.
  struct Case {
    const wchar_t* raw;
    const wchar_t* cleaned;
    int32_t wildcards;
  };
  // In the third case four backslashes precede the star: the first two make one literal backslash,
  // the third vanishes and the fourth forms the wildcard with the star.
  for (const Case& c : {Case{L"a\\\\*", L"a*", 1}, Case{L"\\\\?b", L"?b", 1}, Case{L"\\\\\\\\*", L"\\*", 1},
                        Case{L"a\\\\b", L"a\\b", 0}, Case{L"a\\\\", L"a\\", 0}}) {
    int32_t wildcards = -1;
    const int32_t k = CQlas4Parser::CleanTermText(c.raw, int32_t(wcslen(c.raw)), out, codes, nullptr, &wildcards, 1,
                                                  nullptr);
    EXPECT_EQ(std::wstring(out, size_t(k)), c.cleaned) << c.raw;
    EXPECT_EQ(wildcards, c.wildcards) << c.raw;
    int32_t error = 0;
    CQlas4Parser* parser = Qlas4ParserCreate(c.raw, -1, &error);
    ASSERT_NE(parser, nullptr) << c.raw;
    ASSERT_EQ(parser->Terms().size(), 1u) << c.raw;
    EXPECT_EQ(parser->Terms()[0].wildcards, c.wildcards) << "the tokenizer's count: " << c.raw;
    Qlas4ParserDelete(parser);
  }
}

// An undecided operand leaves the result at 0 when nothing else settles it, as in the item group
// with states 1 and 0. One term in state 1 settles an OR whose other term is in state 2.
TEST(Qlas4Parser, EvaluatesThreeValuedLogic) {
  struct Case {
    const wchar_t* expression;
    std::vector<int32_t> states;
    int32_t result;
  } cases[] = {
      {L"\\~a", {2}, 5},          {L"a", {2}, 4},           {L"a\\|b", {1, 2}, 1},
      {L"a\\&b", {1, 2}, 4},      {L"a\\&b", {1, 1}, 1},    {L"a\\&\\~b", {1, 2}, 5},
      {L"a\\|b", {0, 0}, 0},      {L"\\{k\\:a\\,b\\}", {1, 0}, 0},
  };
  for (const Case& c : cases) {
    CQlas4Parser* parser = Qlas4ParserCreate(c.expression, 400, nullptr);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(Qlas4ParserHasUndecided(parser), 1);
    for (size_t i = 0; i < c.states.size(); ++i) Qlas4ParserSetTermState(parser, int32_t(i) + 1, c.states[i]);
    EXPECT_EQ(Qlas4ParserEvaluate(parser), c.result) << c.expression;
    // The number just past the last term is refused with 0 and leaves a range error on the parser.
    // Number 0 is also out of range, since terms count from 1.
    EXPECT_EQ(Qlas4ParserSetTermState(parser, int32_t(c.states.size()) + 1, 1), 0);
    EXPECT_EQ(Qlas4GetErrorCode(parser), kQlas4ErrRange);
    EXPECT_EQ(Qlas4ParserGetTermState(parser, 0), -1);
    Qlas4ParserDelete(parser);
  }
}

// Mode 1 starts a at 1 and the negated b at 0; mode 0 starts them the other way round.
TEST(Qlas4Parser, PresenceModeStartsTermsUnderNotAbsent) {
  CQlas4Parser parser(L"a\\&\\~b", 400, 1, nullptr);
  EXPECT_EQ(parser.GetTermState(1), 1);
  EXPECT_EQ(parser.GetTermState(2), 0);
  CQlas4Parser absence(L"a\\&\\~b", 400, 0, nullptr);
  EXPECT_EQ(absence.GetTermState(1), 0);
  EXPECT_EQ(absence.GetTermState(2), 1);
}

}  // namespace
