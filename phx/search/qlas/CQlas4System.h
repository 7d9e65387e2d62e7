// CQlas4System: one compiled search expression, the ambiguity matcher that folds terms
// and texts under the caller's options, a match pattern per term and the hit state of the
// text being searched. Every option change rebuilds the patterns; a failed rebuild leaves
// the system refusing matches until options are set again successfully.
#pragma once
#include <cstdint>
#include <vector>

#include "phx/search/qlas/CAimai4.h"
#include "phx/search/qlas/CQlas4Parser.h"
#include "phx/search/qlas/Qlas4.h"

// Term-record flags.
enum : uint32_t {
  kTermHit = 0x1,
  kTermTrailingPending = 0x40,  // backward: the leading edge (the one met last) is pending
  kTermHasQuestion = 0x2000,
  kTermHasStar = 0x4000,
};

// Wildcard-record flags as the engines leave them.
enum : uint32_t {
  kWildQuestionPending = 0x01,
  kWildStarStartPending = 0x02,
  kWildStarOpen = 0x04,
  kWildStarEndPending = 0x08,
  kWildQuestion = 0x10,
  kWildStar = 0x20,
  kWildStarEmpty = 0x100,
};

struct TermRecord {
  uint32_t flags = 0;
  std::vector<QlasChar> pattern;  // NUL-terminated
  int32_t patternLength = 0;
  std::vector<int32_t> codes;     // per pattern position and the terminator
  std::vector<int32_t> map;       // per cleaned term character: pattern position or drop code
  int32_t termLength = 0;
  int32_t partial = 0;
  int32_t hitStart = -1;
  int32_t hitEnd = -1;
  int32_t leadingCount = 0;
  int32_t trailingCount = 0;
  int32_t leadingDropped = 0;   // L
  int32_t trailingDropped = 0;  // R
  bool hasShift = false;
  int16_t forwardShift[256];
  int16_t backwardShift[256];
  QlasChar** alternatives = nullptr;
  uint32_t conflictBits = 0;
  int32_t wildcardCount = 0;
  int32_t wildcardIndex = -1;
  std::vector<Qlas4WildcardRecord> wildcards;
};

// The working record a match kind fills for one term and hands to the search.
struct SearchRecord {
  int32_t direction;  // 0 forward, 1 backward
  int32_t lastPiece;
  const QlasChar* text;
  int32_t textLength;
  const QlasChar* pattern;
  const int32_t* codes;
  int32_t patternLength;
  int32_t partial;
  const int16_t* shift;
  int32_t hitFirst;
  int32_t hitLast;
  int32_t matched;
  Qlas4WildcardRecord* wildcards;
  int32_t* wildcardIndex;
  QlasChar* const* alternatives;
  int32_t plainEngine;
  uint32_t termFlags;
  int32_t wildcardCount;
};

// Longest plain pattern that gets shift tables: an entry holds at most M + 1 in 16 bits.
constexpr int32_t kMaxShiftPattern = 16383;

class CQlas4System {
 public:
  CQlas4System(const QlasChar* expression, int32_t version, int32_t* error);
  ~CQlas4System();
  CQlas4System(const CQlas4System&) = delete;
  CQlas4System& operator=(const CQlas4System&) = delete;

  int32_t Error() const { return error_; }
  void SetError(int32_t error) { error_ = error; }
  CQlas4Parser& Parser() { return parser_; }
  CAimai4& Matcher() { return matcher_; }
  const AimaiOptions& CurrentOptions() const { return current_; }
  const AimaiOptions& RequestedOptions() const { return requested_; }
  const std::vector<TermRecord>& Terms() const { return records_; }
  bool AlternativeMode() const { return alternativeMode_; }

  int32_t ApplyOptions(const AimaiOptions& requested);
  bool BuildPatterns();
  int32_t ResetForText();
  Qlas4ResultTable* RefreshResults();
  Qlas4Conflict* CompactConflicts(int32_t* count);
  int32_t Match(Qlas4MatchRequest* request);
  const int32_t* FindTerms(const QlasChar* word, uint32_t flags, int32_t* count);

  // Engines (QlasEngines.cpp).
  int32_t SearchTerm(SearchRecord& record);
  static int32_t QuickSearch(SearchRecord& record, bool backward);
  static int32_t WildcardSearch(SearchRecord& record, bool backward);
  int32_t AlternativeSearch(SearchRecord& record, bool backward);
  // False when a backward piece must be folded before it is searched (QlasMatch.cpp).
  bool CheckBackwardStart(const QlasChar* text, int32_t length) const;
  int32_t StateWord() const { return stateWord_; }

 private:
  void ResetRecord(TermRecord& record, bool full);
  void RecordHit(int32_t term, int32_t index);
  bool TakesPart(const Qlas4MatchRequest& request, int32_t term) const;
  int32_t MatchForward(Qlas4MatchRequest& request);
  int32_t MatchBackward(Qlas4MatchRequest& request);
  int32_t MatchAnchored(Qlas4MatchRequest& request);
  bool NormalizeTerm(const QlasChar* cleaned, int32_t length, NormalizeRequest* out);

  int32_t error_ = 0;  // first field: read by the flat functions for either object
  CQlas4Parser parser_;
  CAimai4 matcher_;
  AimaiOptions current_ = {400, 0};
  AimaiOptions requested_ = {400, 0};
  std::vector<TermRecord> records_;
  Qlas4ResultTable results_ = {};
  std::vector<Qlas4ResultEntry> resultEntries_;
  std::vector<int32_t> hitList_;  // two per term
  int32_t runningOffset_ = 0;
  Qlas4Conflict conflicts_[4] = {};
  const QlasChar* skipChars_ = nullptr;
  const QlasChar* iterationMarks_ = nullptr;
  QlasChar previousChar_ = 0;
  QlasChar lastChar_ = 0;
  int32_t stateWord_ = 0;
  bool alternativeMode_ = false;
  bool patternsValid_ = false;  // false after a failed rebuild: no match runs on stale records
  std::vector<int32_t> termKinds_;
  std::vector<QlasChar> work_;
};
