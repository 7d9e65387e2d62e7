// Qlas4: the album program's fuzzy text-search library, reached only through the flat
// functions below. A search system compiles one search expression (words joined with the
// backslash operators \& \| \~ \( \) and keyed groups \{key\:item\,item\}), folds every
// term and every searched text with the ambiguity matcher under the caller's option word
// (width, case, kana forms, voiced marks, long vowels, variant kanji ...) and reports which
// terms a text contains. Text is UTF-16, one code unit is one character; counts and
// positions are 32-bit. Nothing is thrown: results and each object's error code say what
// went wrong. Every table, list and text a function returns belongs to the object it came
// from and dies with it; callers never free them.
#pragma once
#include <cstdint>

typedef wchar_t QlasChar;
static_assert(sizeof(QlasChar) == 2, "the library works on UTF-16 code units");

class CQlas4System;
class CQlas4Parser;
class CAimai4;

enum : int32_t {
  kQlas4Version = 400,
  kQlas4NoError = 0,
  kQlas4ErrMemory = 1,
  kQlas4ErrSyntax = 2,
  kQlas4ErrVersion = 3,
  kQlas4ErrConflict = 5,
  kQlas4ErrRange = 8,
};

// Term states.
enum : int32_t { kQlas4Absent = 0, kQlas4Present = 1, kQlas4Undecided = 2 };

// Option bits of the ambiguity matcher.
enum : uint32_t {
  AimaiDropControls = 0x1,
  AimaiFoldWidth = 0x4,
  AimaiFoldCase = 0x8,
  AimaiFoldHalfKana = 0x10,
  AimaiFoldHiragana = 0x20,
  AimaiFoldSmallKana = 0x40,
  AimaiMergeJiZu = 0x80,
  AimaiVuToBu = 0x100,
  AimaiTiToChi = 0x200,
  AimaiDiToJi = 0x400,
  AimaiJoinVoicedMarks = 0x800,
  AimaiDropLongVowel = 0x1000,
  AimaiLongVowelIsHyphen = 0x2000,
  AimaiKanjiVariants = 0x4000,
  AimaiDropBlanks = 0x8000,
  AimaiDropSymbols = 0x10000,
  AimaiIterationMarks = 0x20000,
  AimaiObsoleteKana = 0x40000,
  AimaiFyuToHyu = 0x80000,
  AimaiVyuToByu = 0x100000,
  AimaiSheToSe = 0x200000,
  AimaiYaToA = 0x400000,
  AimaiKuToKi = 0x800000,
  AimaiFoToHo = 0x1000000,
};

struct AimaiOptions {
  int32_t level;   // 1, 100-400 or -1 (400)
  uint32_t flags;  // option word
};

// One wildcard of a term: flags 0x10 "?", 0x20 "*", plus 0x100 when a "*" matched nothing.
struct Qlas4WildcardRecord {
  uint32_t flags;
  int32_t start;
  int32_t end;
};
static_assert(sizeof(Qlas4WildcardRecord) == 12, "wildcard record layout");

struct Qlas4MatchRequest {
  int32_t kindCount;
  const int32_t* kinds;  // a term takes part when its group kind is listed, or a 0 is
  QlasChar* text;        // pieces keep room for 32 characters in front (kind 1: behind)
  int32_t length;
  int32_t lastPiece;
  int32_t matchKind;           // 0 contains, 1 backward contains, 2 whole, 3 prefix, 4 suffix
  const int32_t* positionMap;  // optional: one caller position per text character
  const int32_t* hits;         // out: term numbers hit by this call (owned by the system)
};

struct Qlas4ResultEntry {
  int32_t term;
  int32_t state;
  int32_t hitStart;
  int32_t hitEnd;
  int32_t wildcardCount;
  Qlas4WildcardRecord* wildcards;
};

struct Qlas4ResultTable {
  int32_t termCount;
  Qlas4ResultEntry* entries;
  int32_t hitCount;
  int32_t* hits;
};

struct Qlas4Conflict {
  int32_t kind;   // 1 wildcards, 2 term folds to nothing, 3 leading iteration mark, 4 boundary
  uint32_t bits;  // option bits to drop
};
static_assert(sizeof(Qlas4Conflict) == 8, "conflict record layout");

struct Qlas4TextRecord {
  int32_t lastPiece;
  QlasChar* text;
  int32_t length;
  const QlasChar* normalized;  // out, inside the matcher's buffer
  int32_t normalizedLength;    // out
};

struct Qlas4TermEntry {
  int32_t number;
  int32_t group;
  const QlasChar* text;  // raw, escapes and wildcards kept
  const QlasChar* key;   // empty for a plain word
  int32_t kind;
  int32_t wildcards;
};
struct Qlas4TermTable {
  int32_t count;
  Qlas4TermEntry* entries;
};

struct Qlas4GroupEntry {
  int32_t number;
  int32_t items;
  int32_t terms;
  int32_t firstTerm;
  const QlasChar* key;
  int32_t kind;
};
struct Qlas4GroupTable {
  int32_t count;
  Qlas4GroupEntry* entries;
};

struct Qlas4ItemEntry {
  int32_t number;
  const QlasChar* text;
};
struct Qlas4ItemRecord {
  int32_t count;
  Qlas4ItemEntry* entries;
};
struct Qlas4ItemTable {
  int32_t count;            // groups
  Qlas4ItemRecord** groups; // one per group
};

struct Qlas4Program {
  int32_t count;
  int32_t* codes;  // -1 AND, -2 OR, -3 NOT, -4 AND of group items, n >= 0 term n
};

// Search system.
CQlas4System* Qlas4SystemCreate(const QlasChar* expression, int32_t version, int32_t* error);
void Qlas4SystemDelete(CQlas4System* system);
int32_t Qlas4CheckExpression(int32_t version, const QlasChar* expression, int32_t* position);
int32_t Qlas4SystemMatch(CQlas4System* system, Qlas4MatchRequest* request);
Qlas4ResultTable* Qlas4SystemGetResults(CQlas4System* system);
int32_t Qlas4SystemSetResults(CQlas4System* system, const Qlas4ResultTable* table);
int32_t Qlas4SystemSetGroupState(CQlas4System* system, int32_t group, int32_t mode);
Qlas4GroupTable* Qlas4SystemGetGroupTable(CQlas4System* system);
Qlas4ItemRecord* Qlas4SystemGetItems(CQlas4System* system, int32_t group);
Qlas4TermTable* Qlas4SystemGetTermTable(CQlas4System* system);
uint32_t Qlas4SystemGetExpressionClasses(CQlas4System* system, int32_t* codes);
const int32_t* Qlas4SystemFindTerms(CQlas4System* system, const QlasChar* word, uint32_t flags,
                                    int32_t* count);
int32_t Qlas4SystemEvaluate(CQlas4System* system);
int32_t Qlas4SystemReset(CQlas4System* system);
int32_t Qlas4GetVersion();
int32_t Qlas4SystemGetError(CQlas4System* system);
int32_t Qlas4SystemSetOptions(CQlas4System* system, const AimaiOptions* options);
int32_t Qlas4SystemGetMatcherOptions(CQlas4System* system, AimaiOptions* options);
int32_t Qlas4SystemNormalize(CQlas4System* system, Qlas4TextRecord* record);
int32_t Qlas4SystemReserved(CQlas4System* system, int32_t value);
Qlas4Conflict* Qlas4SystemGetConflicts(CQlas4System* system, int32_t* count);

// Bare parser (undecided mode).
CQlas4Parser* Qlas4ParserCreate(const QlasChar* expression, int32_t version, int32_t* error);
void Qlas4ParserDelete(CQlas4Parser* parser);
int32_t Qlas4ParserEvaluate(CQlas4Parser* parser);
int32_t Qlas4ParserSetTermState(CQlas4Parser* parser, int32_t term, int32_t state);
int32_t Qlas4ParserGetTermState(CQlas4Parser* parser, int32_t term);
Qlas4Program* Qlas4ParserGetProgram(CQlas4Parser* parser);
int32_t Qlas4ParserHasUndecided(CQlas4Parser* parser);
// Takes a system or a parser: both keep their error code in their first field.
int32_t Qlas4GetErrorCode(const void* object);

// Bare ambiguity matcher.
CAimai4* Qlas4AimaiCreate(uint32_t flags, int32_t level, int32_t* error);
void Qlas4AimaiDelete(CAimai4* matcher);
int32_t Qlas4AimaiNormalize(CAimai4* matcher, Qlas4TextRecord* record, uint32_t flags);
int32_t Qlas4AimaiCompare(CAimai4* matcher, const QlasChar* a, const QlasChar* b, uint32_t flags);
int32_t Qlas4AimaiGetError(CAimai4* matcher);
