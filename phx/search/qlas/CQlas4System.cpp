// The search system's construction, its match patterns (rebuilt on every option change),
// the conflicts between an expression and its options, the per-text reset and the result
// table.
#include "phx/search/qlas/CQlas4System.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Requested option bits within this mask are reported as a conflict when a term contains a
// wildcard.
const uint32_t kWildcardConflictMask = 0xC1FB9FC1;

// A null set and the terminating zero count as no match, so callers may pass an unset character
// list or the first character of an empty text.
bool InString(const QlasChar* set, QlasChar c) {
  if (!set || !c) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

// A parser error takes precedence over a matcher error. The parser's tables are requested here so
// that a failure to build them shows up at construction.
CQlas4System::CQlas4System(const QlasChar* expression, int32_t version, int32_t* error)
    : parser_(expression, version, 2, nullptr), matcher_(version, 0, nullptr) {
  error_ = parser_.Error() ? parser_.Error() : matcher_.Status();
  if (!error_) {
    try {
      if (!parser_.GetTermTable() || !parser_.GetGroupTable() || !parser_.GetItemTable()) {
        error_ = parser_.Error() ? parser_.Error() : kQlas4ErrMemory;
      } else if (!BuildPatterns()) {
        error_ = kQlas4ErrMemory;
      } else {
        patternsValid_ = true;
        resultEntries_.resize(records_.size());
        // Two areas share this list: hits from the start, and the term numbers from FindTerms
        // starting at the term count. With three terms there are eight slots, and FindTerms writes
        // from index 3.
        hitList_.assign(records_.size() * 2 + 2, 0);
        results_ = {int32_t(records_.size()), resultEntries_.data(), 0, hitList_.data()};
        previousChar_ = lastChar_ = 0;
        stateWord_ = 0;
      }
    } catch (const std::bad_alloc&) {
      error_ = kQlas4ErrMemory;
    }
  }
  if (error) *error = error_;
}

// The alternatives are raw allocations owned by the records and need QlasFree; the other record
// buffers release themselves.
CQlas4System::~CQlas4System() {
  for (TermRecord& r : records_) QlasFree(r.alternatives);
}

// The text is copied into a member buffer that the request points to, so the next call overwrites
// it. Callers copy the folded text and map out before normalizing again.
bool CQlas4System::NormalizeTerm(const QlasChar* cleaned, int32_t length, NormalizeRequest* out) {
  work_.assign(cleaned, cleaned + length);
  work_.push_back(0);
  *out = NormalizeRequest{};
  out->text = work_.data();
  out->length = length;
  out->wantMap = 1;
  out->lastPiece = 1;
  out->forward = 1;
  return matcher_.Normalize(*out) != 0;
}

// Works in two passes, because the effective options are the union of what each term's analysis
// returns and must be known before any term is folded. A failure can leave records half built; the
// caller then has to mark the patterns invalid.
bool CQlas4System::BuildPatterns() {
  try {
    matcher_.ClearPieces();
    const std::vector<CQlas4Parser::Term>& terms = parser_.Terms();
    const std::wstring& expression = parser_.Expression();
    const size_t count = terms.size();
    std::vector<QlasChar> cleaned(expression.size() + 2);
    std::vector<int32_t> cleanedCodes(expression.size() + 2);
    std::vector<uint32_t> flags(count, 0);
    std::vector<int32_t> cleanedLength(count, 0), wildcardCounts(count, 0);
    uint32_t effective = 0;
    uint32_t boundary = 0;
    bool anyWildcards = false;
    auto raw = [&](size_t i) -> std::pair<const QlasChar*, int32_t> {
      // A key-only term has start -1, which must not be used as an offset into the expression; it
      // is treated as an empty text.
      if (terms[i].start < 0) return {L"", 0};
      return {expression.c_str() + terms[i].start, terms[i].length};
    };
    std::vector<std::vector<QlasChar>> cleanedTexts(count);
    for (size_t i = 0; i < count; ++i) {
      int32_t kinds = 0, wildcards = 0;
      auto [text, length] = raw(i);
      const int32_t n = CQlas4Parser::CleanTermText(text, length, cleaned.data(), cleanedCodes.data(),
                                                    &kinds, &wildcards, 1, nullptr);
      // The terminator is copied too, since AnalyzeTerm receives no length.
      cleanedTexts[i].assign(cleaned.data(), cleaned.data() + n + 1);
      cleanedLength[i] = n;
      wildcardCounts[i] = wildcards;
      // A term with both wildcard kinds gets only the question flag: kinds 0x6000 selects
      // kTermHasQuestion.
      flags[i] = (kinds & 0x2000) ? kTermHasQuestion : (kinds & 0x4000) ? kTermHasStar : 0;
      if (flags[i]) anyWildcards = true;
      int32_t attributes = 0, bounds = 0;
      effective |= matcher_.AnalyzeTerm(requested_.flags, cleanedTexts[i].data(), &attributes, &bounds);
      boundary |= uint32_t(bounds);
    }
    current_ = {requested_.level, effective};
    if (!matcher_.SetOptions(current_)) {
      error_ = matcher_.Status();
      return false;
    }
    matcher_.GetOptions(&current_);
    current_.level = requested_.level;
    skipChars_ = matcher_.GetSkipChars(0);
    iterationMarks_ = matcher_.GetIterationMarks(0);
    // Alternatives are used for all terms or for none. They need a wildcard-free expression and
    // effective bits that are nonzero and lie within 0x3F000: 0x1000 qualifies, 0x1001 does not. A
    // skippable character at either end of one term also rules them out.
    bool alternative = !anyWildcards && effective != 0 && !(effective & ~0x3F000u);
    for (size_t i = 0; i < count && alternative; ++i) {
      const int32_t n = cleanedLength[i];
      if (n > 0 && (InString(skipChars_, cleanedTexts[i][0]) || InString(skipChars_, cleanedTexts[i][size_t(n - 1)])))
        alternative = false;
    }
    alternativeMode_ = alternative;
    // Old alternatives are freed before the records are resized, and the pointers cleared so that
    // an early return below cannot lead to a second free.
    for (TermRecord& r : records_) {
      QlasFree(r.alternatives);
      r.alternatives = nullptr;
    }
    records_.resize(count);
    std::memset(conflicts_, 0, sizeof(conflicts_));
    for (size_t i = 0; i < count; ++i) {
      TermRecord& r = records_[i];
      r.flags = flags[i];
      auto [text, length] = raw(i);
      // Cleaned again because the first pass kept each text but not its codes, and the code buffer
      // now holds those of the last term.
      const int32_t n = CQlas4Parser::CleanTermText(text, length, cleaned.data(), cleanedCodes.data(),
                                                    nullptr, nullptr, 1, nullptr);
      NormalizeRequest folded;
      if (!NormalizeTerm(cleaned.data(), n, &folded)) {
        error_ = matcher_.Status();
        return false;
      }
      r.pattern.assign(folded.outText, folded.outText + folded.outLength);
      r.pattern.push_back(0);
      r.patternLength = folded.outLength;
      r.map.assign(folded.outMap, folded.outMap + n);
      r.termLength = n;
      r.codes.assign(size_t(r.patternLength) + 1, kCodeOrdinary);
      // Carries each character's code to its place in the pattern, skipping dropped characters,
      // whose map entry is negative. If several characters fold into one place, the last code
      // stays.
      for (int32_t k = 0; k < n; ++k)
        if (r.map[size_t(k)] >= 0) r.codes[size_t(r.map[size_t(k)])] = cleanedCodes[size_t(k)];
      r.hasShift = false;
      if (alternative) {
        r.alternatives = matcher_.BuildAlternatives(effective, r.pattern.data());
        if (!r.alternatives) {
          error_ = kQlas4ErrMemory;
          return false;
        }
      } else if (!r.flags && r.patternLength <= kMaxShiftPattern) {
        // Entries hold at most the pattern's byte length plus one in 16 bits: a longer plain
        // term is searched by the character engine, which finds the same hits.
        const int32_t m = 2 * r.patternLength;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(r.pattern.data());
        // Shifts count bytes, and a byte absent from the pattern moves past the whole window. For
        // the two-byte little-endian text "ab", m is 4: forward gives a 4, b 2, zero 1 and others
        // 5; backward gives a 1, b 3, zero 2. The loop directions matter: forward keeps a byte's
        // last occurrence and backward its first, so the smallest shift wins and no hit is jumped
        // over.
        for (int32_t b = 0; b < 256; ++b) r.forwardShift[b] = r.backwardShift[b] = int16_t(m + 1);
        for (int32_t k = 0; k < m; ++k) r.forwardShift[bytes[k]] = int16_t(m - k);
        for (int32_t k = m - 1; k >= 0; --k) r.backwardShift[bytes[k]] = int16_t(k + 1);
        r.hasShift = true;
      }
      int32_t lead = 0;
      while (lead < n && r.map[size_t(lead)] < 0) ++lead;
      int32_t trail = 0;
      // Trailing drops are counted only if some character survived; otherwise a wholly dropped
      // term would be counted from both ends.
      if (lead < n)
        while (trail < n && r.map[size_t(n - 1 - trail)] < 0) ++trail;
      r.leadingDropped = lead;
      r.trailingDropped = trail;
      r.wildcardCount = wildcardCounts[i];
      r.wildcards.assign(size_t(r.wildcardCount), Qlas4WildcardRecord{0, -1, -1});
      ResetRecord(r, true);
      r.conflictBits = 0;
      // Bits gather twice: per term, which decides whether the options are refused, and per kind
      // over all terms, in the slot one below the kind number.
      auto conflict = [&](int32_t kind, uint32_t bits) {
        r.conflictBits |= bits;
        conflicts_[kind - 1].kind = kind;
        conflicts_[kind - 1].bits |= bits;
      };
      if (r.flags) {
        const uint32_t bits = requested_.flags & kWildcardConflictMask;
        // Folding removed the entire term. The first dropped character that maps to an option
        // names the conflict, and the loop then stops.
        if (bits) conflict(1, bits);
      } else if (r.patternLength == 0) {
        conflicts_[1].kind = 2;
        std::vector<int32_t> map = r.map;
        for (int32_t k = 0; k < n && !r.conflictBits; ++k) {
          const int32_t code = map[size_t(k)];
          if (code == kDropControl) conflict(2, AimaiDropControls);
          else if (code == kDropTab || code == kDropBlank) conflict(2, AimaiDropBlanks);
          else if (code == kDropSlash || code == kDropMiddleDot || code == kDropUnderscore || code == kDropPeriod)
            conflict(2, AimaiDropSymbols);
          else if (code == kDropLongVowel || code == kDropHyphen) {
            uint32_t named = 0x11000;
            // Retries the fold without one bit, then without the other, then without both, and
            // names the first choice that leaves some text. If none does, both bits are named. The
            // matcher gets its current options back after each try, because later terms are folded
            // with them.
            for (uint32_t less : {0x1000u, 0x10000u, 0x11000u}) {
              matcher_.SetOptions(AimaiOptions{current_.level, effective & ~less});
              NormalizeRequest again;
              const bool ok = NormalizeTerm(cleaned.data(), n, &again);
              matcher_.SetOptions(current_);
              if (ok) map.assign(again.outMap, again.outMap + n);
              if (ok && again.outLength > 0) {
                named = less;
                break;
              }
            }
            conflict(2, named);
          }
        }
      } else if (iterationMarks_ && InString(iterationMarks_, r.pattern[0])) {
        conflict(3, AimaiIterationMarks);
      }
      // The boundary bits were collected over all terms, so one term's bits put every term in
      // conflict.
      if (boundary) conflict(4, boundary);
    }
    return true;
  } catch (const std::bad_alloc&) {
    error_ = kQlas4ErrMemory;
    return false;
  }
}

// Returns 1 only if the patterns were built and no term conflicts. After a conflict the patterns
// remain valid and the conflict table tells why; after a failed build they are unusable. The
// requested options are kept in either case.
int32_t CQlas4System::ApplyOptions(const AimaiOptions& requested) {
  const AimaiOptions previous = requested_;
  requested_ = requested;
  if (!BuildPatterns()) {
    // Stale or half-built records are never matched against.
    patternsValid_ = false;
    if (!error_) error_ = kQlas4ErrMemory;
    (void)previous;
    return 0;
  }
  patternsValid_ = true;
  error_ = 0;
  for (const TermRecord& r : records_)
    if (r.conflictBits) {
      error_ = kQlas4ErrConflict;
      return 0;
    }
  return 1;
}

// The wildcard flags survive both forms, since they describe the pattern and not the text. Without
// full, the last hit's position and the wildcard records are kept as well.
void CQlas4System::ResetRecord(TermRecord& r, bool full) {
  if (full) {
    r.hitStart = r.hitEnd = -1;
    for (Qlas4WildcardRecord& w : r.wildcards) w = Qlas4WildcardRecord{0, -1, -1};
  }
  r.wildcardIndex = -1;
  r.flags &= ~uint32_t(kTermHit | kTermTrailingPending);
  r.partial = 0;
  r.leadingCount = 0;
  r.trailingCount = 0;
}

// Clears what belongs to the previous text but leaves patterns and options alone, so a new text
// needs no rebuild.
int32_t CQlas4System::ResetForText() {
  parser_.ResetStates();
  stateWord_ = 0;
  for (TermRecord& r : records_) ResetRecord(r, true);
  runningOffset_ = 0;
  previousChar_ = lastChar_ = 0;
  matcher_.ClearPieces();
  return parser_.TermCount();
}

// The same table is refilled on each call. Its wildcard pointers lead into the term records, so
// they hold only until the patterns are rebuilt.
Qlas4ResultTable* CQlas4System::RefreshResults() {
  const std::vector<CQlas4Parser::Term>& terms = parser_.Terms();
  for (size_t i = 0; i < records_.size(); ++i) {
    TermRecord& r = records_[i];
    resultEntries_[i] = Qlas4ResultEntry{int32_t(i) + 1, terms[i].state, r.hitStart, r.hitEnd,
                                         r.wildcardCount, r.wildcards.empty() ? nullptr : r.wildcards.data()};
  }
  results_.termCount = int32_t(records_.size());
  results_.entries = resultEntries_.data();
  results_.hits = hitList_.data();
  return &results_;
}

// Moves the used slots to the front in place: kinds 0, 2, 0, 4 become 2, 4, 0, 0 with a count of
// 2. The write index cannot pass the read index, so no unread slot is lost, and a repeated call
// changes nothing.
Qlas4Conflict* CQlas4System::CompactConflicts(int32_t* count) {
  int32_t n = 0;
  for (int32_t i = 0; i < 4; ++i)
    if (conflicts_[i].kind) conflicts_[n++] = conflicts_[i];
  for (int32_t i = n; i < 4; ++i) conflicts_[i] = Qlas4Conflict{0, 0};
  if (count) *count = n;
  return conflicts_;
}

// Finds the terms whose group key equals the word once both are folded under the given flags. The
// matcher is borrowed for this, so its options are saved first and restored on success and failure
// alike.
const int32_t* CQlas4System::FindTerms(const QlasChar* word, uint32_t flags, int32_t* count) {
  AimaiOptions saved;
  matcher_.GetOptions(&saved);
  matcher_.SetOptions(AimaiOptions{saved.level, flags});
  auto fold = [&](const QlasChar* text, std::wstring* out) {
    std::vector<QlasChar> buffer(text, text + std::wcslen(text));
    buffer.push_back(0);
    NormalizeRequest request = {};
    request.text = buffer.data();
    request.length = int32_t(buffer.size()) - 1;
    request.lastPiece = 1;
    request.forward = 1;
    if (!matcher_.Normalize(request)) return false;
    out->assign(request.outText, request.outText + request.outLength);
    return true;
  };
  int32_t found = 0;
  bool ok = true;
  try {
    std::wstring target, key;
    ok = fold(word, &target);
    Qlas4TermTable* table = parser_.GetTermTable();
    int32_t* out = hitList_.data() + records_.size();
    for (int32_t i = 0; ok && table && i < table->count; ++i) {
      // Plain words have no key to compare.
      if (table->entries[i].kind == 1) continue;
      ok = fold(table->entries[i].key, &key);
      if (ok && key == target) out[found++] = i + 1;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  matcher_.SetOptions(saved);
  if (!ok) {
    if (matcher_.Status() == kQlas4ErrMemory) error_ = kQlas4ErrMemory;
    // A count of -1 tells failure from an empty result, which also returns null but with a count
    // of 0.
    if (count) *count = -1;
    return nullptr;
  }
  if (count) *count = found;
  return found ? hitList_.data() + records_.size() : nullptr;
}
