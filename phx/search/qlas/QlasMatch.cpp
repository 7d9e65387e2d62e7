// Matching a text (or one piece of a long text) against every taking-part term: the text
// is folded once with the patterns' options, each term's pattern is searched in the folded
// text, and hits are mapped back to the caller's characters through the folding's map.
#include <cstring>
#include <cwchar>
#include <new>

#include "phx/search/qlas/CQlas4System.h"

namespace {

// Where folded positions came from: the folding's map over the covered source characters.
struct TextMap {
  const int32_t* map;  // null on the raw path (positions are text indices)
  int32_t covered;

  int32_t First(int32_t folded) const {
    if (!map) return folded;
    for (int32_t k = 0; k < covered; ++k)
      if (map[k] >= folded) return k;
    return covered - 1;
  }
  int32_t Last(int32_t folded) const {
    if (!map) return folded;
    int32_t best = -1;
    for (int32_t k = 0; k < covered; ++k) {
      if (map[k] > folded) break;
      if (map[k] >= 0) best = k;
    }
    return best;
  }
};

}  // namespace

bool CQlas4System::TakesPart(const Qlas4MatchRequest& request, int32_t term) const {
  if (records_[size_t(term)].flags & kTermHit) return false;
  if (request.kindCount <= 0 || !request.kinds) return false;
  const int32_t kind = parser_.Groups()[size_t(parser_.Terms()[size_t(term)].group)].kind;
  for (int32_t i = 0; i < request.kindCount; ++i)
    if (request.kinds[i] == 0 || request.kinds[i] == kind) return true;
  return false;
}

void CQlas4System::RecordHit(int32_t term, int32_t index) {
  hitList_[size_t(index)] = term + 1;
  parser_.SetTermState(term + 1, kQlas4Present);
  TermRecord& r = records_[size_t(term)];
  ResetRecord(r, false);
  r.flags |= kTermHit;
  results_.hitCount = index + 1;
}

int32_t CQlas4System::Match(Qlas4MatchRequest* request) {
  if (!request) return 0;
  request->hits = hitList_.data();
  if (request->matchKind < 0 || request->matchKind > 4) return 0;
  // After a failed rebuild the term records are stale: refuse until options are set again.
  if (!patternsValid_) return -1;
  int32_t hits = 0;
  try {
    switch (request->matchKind) {
      case 0: hits = MatchForward(*request); break;
      case 1: hits = MatchBackward(*request); break;
      default: hits = MatchAnchored(*request); break;
    }
  } catch (const std::bad_alloc&) {
    error_ = kQlas4ErrMemory;
    return -1;
  }
  if (hits > 0) RefreshResults();
  return hits;
}

int32_t CQlas4System::MatchForward(Qlas4MatchRequest& q) {
  const bool raw = current_.flags == 0 || alternativeMode_;
  const QlasChar* text = q.text;
  int32_t textLength = q.length;
  TextMap tmap = {nullptr, q.length};
  const int32_t* callerPositions = q.positionMap;
  const int32_t* reinserted = nullptr;
  int32_t reinsertedCount = 0;
  if (!raw) {
    NormalizeRequest n = {};
    n.text = q.text;
    n.length = q.length;
    n.wantMap = 1;
    n.lastPiece = q.lastPiece;
    n.callerPositions = const_cast<int32_t*>(q.positionMap);
    n.forward = 1;
    if (!matcher_.Normalize(n)) {
      // The outputs are not valid: end the call at once, hitting nothing.
      error_ = kQlas4ErrMemory;
      return -1;
    }
    text = n.outText;
    textLength = n.outLength;
    tmap = {n.outMap, n.covered};
    callerPositions = n.outCallerPositions;
    reinserted = n.reinsertedLengths;
    reinsertedCount = n.reinsertedCount;
  }
  auto adjust = [&](int32_t k) {
    for (int32_t a = 0; a < reinsertedCount && a < k; ++a)
      if (reinserted[a] > 1) k += reinserted[a] - 1;
    return k;
  };
  auto callerAt = [&](int32_t k, bool withAdjust) {
    if (k < 0) return int32_t(-1);
    if (callerPositions) return callerPositions[k];
    return runningOffset_ + (withAdjust ? adjust(k) : k);
  };
  // Leading edge: the term's dropped characters before its first kept one. The text
  // characters directly before a hit must carry the same drop codes; at the piece's start the
  // comparison goes on with the ones matched at the end of earlier pieces. Returns the caller
  // position the hit starts at, or -2 when the edge does not match.
  auto leadingStart = [&](const TermRecord& r, int32_t first) {
    const int32_t count = r.leadingDropped;
    if (count == 0 || !tmap.map) return int32_t(-2);
    int32_t k = 1;
    for (; k <= count && first - k >= 0; ++k)
      if (tmap.map[first - k] != r.map[size_t(count - k)]) return int32_t(-2);
    if (k > count) return callerAt(first - count, true);
    // The piece's start was reached after k - 1 characters: the rest lies in earlier pieces.
    if (r.leadingCount != count - (k - 1)) return int32_t(-2);
    const int32_t inPiece = callerAt(first - (k - 1), true);
    return inPiece < 0 ? inPiece : inPiece - r.leadingCount;
  };
  // Trailing edge after the hit's last character: how many of its codes (from the from-th on)
  // the text carries from index k on, stopping at the covered text's end.
  auto trailingRun = [&](const TermRecord& r, int32_t from, int32_t k) {
    const int32_t count = r.trailingDropped;
    int32_t m = 0;
    while (from + m < count && k + m < tmap.covered &&
           tmap.map[k + m] == r.map[size_t(r.termLength - count + from + m)])
      ++m;
    return m;
  };
  // Leading edge at a piece's end: the longest run of the last map entries (all dropped) that
  // equals the part of the edge not yet matched.
  auto leadingAtEnd = [&](const TermRecord& r) {
    const int32_t done = r.leadingCount, count = r.leadingDropped;
    int32_t best = 0;
    for (int32_t m = 1; m <= count - done && m <= tmap.covered; ++m) {
      bool same = true;
      for (int32_t j = 0; j < m && same; ++j)
        same = tmap.map[tmap.covered - m + j] == r.map[size_t(done + j)];
      if (same) best = m;
    }
    return best;
  };
  auto forgetEmptyStars = [](TermRecord& r) {
    for (Qlas4WildcardRecord& w : r.wildcards)
      if (w.flags & kWildStarEmpty) w.start = w.end = -1;
  };
  int32_t hits = 0;
  for (int32_t i = 0; i < int32_t(records_.size()); ++i) {
    if (!TakesPart(q, i)) continue;
    TermRecord& r = records_[size_t(i)];
    if (r.flags & kTermTrailingPending) {
      // A hit waits for the rest of its trailing edge at the start of this piece.
      const int32_t m = tmap.map ? trailingRun(r, r.trailingCount, 0) : 0;
      if (r.trailingCount + m == r.trailingDropped) {
        if (m > 0) r.hitEnd = callerAt(m - 1, true);
      } else if (m == tmap.covered && !q.lastPiece) {
        r.trailingCount += m;
        continue;
      }
      r.flags &= ~uint32_t(kTermTrailingPending);
      RecordHit(i, hits++);
      forgetEmptyStars(r);
      continue;
    }
    SearchRecord s = {0, q.lastPiece, text, textLength, r.pattern.data(), r.codes.data(),
                      r.patternLength, r.partial, r.hasShift ? r.forwardShift : nullptr, 0, 0, 0,
                      r.wildcards.data(), &r.wildcardIndex, r.alternatives, 0, r.flags, r.wildcardCount};
    int32_t result = SearchTerm(s);
    if (result == 4) {
      ResetRecord(r, true);
      r.partial = 0;
      s.partial = 0;
      result = SearchTerm(s);
    }
    if (result <= 0) {
      if (r.partial == 0 && r.leadingCount == 0) ResetRecord(r, true);
      if (tmap.map && r.leadingDropped > 0) {
        const int32_t m = leadingAtEnd(r);
        if (r.leadingCount == 0 || m == tmap.covered) {
          r.leadingCount += m;
        } else {
          // Kept characters now stand between the edge's start and any later hit: start over.
          r.leadingCount = 0;
          r.leadingCount = leadingAtEnd(r);
        }
      }
      continue;
    }
    int32_t first = tmap.First(s.hitFirst);
    int32_t last = tmap.Last(s.hitLast);
    int32_t start = callerAt(first, true);
    bool pending = false;
    if ((result == 1 && r.partial == 0) || result == 2) {
      const int32_t extended = leadingStart(r, first);
      if (extended != -2) start = extended;
    }
    if (result == 1 && tmap.map && r.trailingDropped > 0) {
      const int32_t m = trailingRun(r, 0, last + 1);
      if (m == r.trailingDropped) {
        last += m;
      } else if (last + 1 + m >= tmap.covered && !q.lastPiece) {
        pending = true;
        r.trailingCount = m;
      }
    }
    if (r.partial == 0) r.hitStart = start;
    r.hitEnd = callerAt(last, true);
    for (Qlas4WildcardRecord& w : r.wildcards) {
      if (w.flags & kWildQuestionPending) w.start = w.end = callerAt(tmap.First(w.start), false);
      if (w.flags & kWildStarStartPending) w.start = callerAt(tmap.First(w.start), false);
      if (w.flags & kWildStarEndPending)
        w.end = w.end < 0 ? callerAt(tmap.First(0) - 1, false) : callerAt(tmap.Last(w.end), false);
      w.flags &= ~uint32_t(kWildQuestionPending | kWildStarStartPending | kWildStarEndPending);
    }
    if (result == 1) {
      if (pending) {
        r.flags |= kTermTrailingPending;
      } else {
        RecordHit(i, hits++);
      }
      forgetEmptyStars(r);
    } else if (!q.lastPiece) {
      r.partial = s.matched;
    }
  }
  if (q.lastPiece) {
    runningOffset_ = 0;
  } else {
    runningOffset_ += adjust(tmap.covered);
  }
  return hits;
}

// A backward piece searched raw with alternative sets cannot see what an iteration mark at
// its start repeats (that text comes in the next piece): such a piece needs the folded path.
bool CQlas4System::CheckBackwardStart(const QlasChar* text, int32_t length) const {
  if (!iterationMarks_) return true;
  const QlasChar* skip = skipChars_ ? skipChars_ : L"";
  auto isSkip = [&](QlasChar x) { return x && std::wcschr(skip, x) != nullptr; };
  auto isMark = [&](QlasChar x) { return x && std::wcschr(iterationMarks_, x) != nullptr; };
  int32_t c = 0;
  while (c < length && isSkip(text[c])) ++c;
  if (c >= length) return true;
  int32_t d = c + 1;
  while (d < length && isSkip(text[d])) ++d;
  if (isMark(text[c])) return false;
  const bool loneMark = CAimai4::CheckVoicedPair(0, text[c]) == -1;
  if (loneMark && c == length - 1) return false;
  if (loneMark && d < length && isMark(text[d])) return false;
  return true;
}

int32_t CQlas4System::MatchBackward(Qlas4MatchRequest& q) {
  bool raw = current_.flags == 0;
  if (!raw && alternativeMode_ && !(stateWord_ & 1)) {
    raw = CheckBackwardStart(q.text, q.length);
    if (!raw) stateWord_ |= 1;
  }
  const QlasChar* text = q.text;
  int32_t textLength = q.length;
  TextMap tmap = {nullptr, q.length};
  const int32_t* callerPositions = q.positionMap;
  const int32_t* reinserted = nullptr;
  int32_t reinsertedCount = 0;
  int32_t headHeld = 0;  // characters at the piece's start held for the next piece
  std::vector<QlasChar> copy;
  std::vector<int32_t> copyPositions;
  if (!raw) {
    // Held characters are written behind the piece: fold a copy with room for them.
    const int32_t length = q.length > 0 ? q.length : 0;
    copy.assign(q.text, q.text + length);
    copy.resize(size_t(length) + CAimai4::kMaxHeld + 1, 0);
    if (q.positionMap) {
      copyPositions.assign(q.positionMap, q.positionMap + length);
      copyPositions.resize(size_t(length) + CAimai4::kMaxHeld + 1, -1);
    }
    NormalizeRequest n = {};
    n.text = copy.data();
    n.length = length;
    n.wantMap = 1;
    n.lastPiece = q.lastPiece;
    n.callerPositions = q.positionMap ? copyPositions.data() : nullptr;
    n.forward = 0;
    if (!matcher_.Normalize(n)) {
      error_ = kQlas4ErrMemory;
      return -1;
    }
    text = n.outText;
    textLength = n.outLength;
    tmap = {n.outMap, n.covered};
    callerPositions = n.outCallerPositions;
    reinserted = n.reinsertedLengths;
    reinsertedCount = n.reinsertedCount;
    headHeld = int32_t(matcher_.SourceStart() - copy.data());
  }
  // Held items stand at the end of the covered text; a blank item stands for its whole run.
  auto adjust = [&](int32_t k) {
    const int32_t firstItem = tmap.covered - reinsertedCount;
    int32_t extra = 0;
    for (int32_t a = 0; a < reinsertedCount; ++a)
      if (reinserted[a] > 1 && k > firstItem + a) extra += reinserted[a] - 1;
    return k + extra;
  };
  auto callerAt = [&](int32_t k) {
    if (k < 0) return int32_t(-1);
    if (callerPositions) return callerPositions[k];
    return headHeld + adjust(k);
  };
  const int32_t* map = tmap.map;
  // Edges mirrored: the text comes from its end, so a trailing edge may lie in the pieces
  // already searched and a leading edge in the pieces still to come.
  auto leadingRun = [&](const TermRecord& r, int32_t done, int32_t k) {
    // How many codes of the leading edge, from its end less done, stand at k and before.
    const int32_t count = r.leadingDropped;
    int32_t m = 0;
    while (done + m < count && k - m >= 0 && map[k - m] == r.map[size_t(count - 1 - done - m)]) ++m;
    return m;
  };
  auto trailingAtStart = [&](const TermRecord& r) {
    // The longest run of the first map entries equal to the end of the part not yet matched.
    const int32_t count = r.trailingDropped, done = r.trailingCount;
    int32_t best = 0;
    for (int32_t m = 1; m <= count - done && m <= tmap.covered; ++m) {
      bool same = true;
      for (int32_t j = 0; j < m && same; ++j)
        same = map[j] == r.map[size_t(r.termLength - done - m + j)];
      if (same) best = m;
    }
    return best;
  };
  auto trailingEnd = [&](const TermRecord& r, int32_t last) {
    // The caller position of the hit's last character with its trailing edge, or -2.
    const int32_t count = r.trailingDropped;
    int32_t k = 1;
    for (; k <= count && last + k < tmap.covered; ++k)
      if (map[last + k] != r.map[size_t(r.termLength - count + k - 1)]) return int32_t(-2);
    if (k > count) return callerAt(last + count);
    if (r.trailingCount != count - (k - 1)) return int32_t(-2);
    const int32_t inPiece = callerAt(last + (k - 1));
    return inPiece < 0 ? inPiece : inPiece + r.trailingCount;
  };
  auto forgetEmptyStars = [](TermRecord& r) {
    for (Qlas4WildcardRecord& w : r.wildcards)
      if (w.flags & kWildStarEmpty) w.start = w.end = -1;
  };
  int32_t hits = 0;
  for (int32_t i = 0; i < int32_t(records_.size()); ++i) {
    if (!TakesPart(q, i)) continue;
    TermRecord& r = records_[size_t(i)];
    // Offsets count from the first character of the piece given now, which lies before the
    // pieces searched earlier.
    const bool shift = !q.positionMap && (r.partial || (r.flags & kTermTrailingPending));
    if (shift && r.hitStart >= 0) r.hitStart += q.length;
    if (r.flags & kTermTrailingPending) {
      // A hit waits for the rest of its leading edge at the end of this piece.
      if (r.hitEnd >= 0 && !q.positionMap) r.hitEnd += q.length;
      const int32_t m = map ? leadingRun(r, r.leadingCount, tmap.covered - 1) : 0;
      if (r.leadingCount + m == r.leadingDropped) {
        if (m > 0) r.hitEnd = callerAt(tmap.covered - m);
      } else if (m == tmap.covered && !q.lastPiece) {
        r.leadingCount += m;
        continue;
      }
      r.flags &= ~uint32_t(kTermTrailingPending);
      RecordHit(i, hits++);
      forgetEmptyStars(r);
      continue;
    }
    SearchRecord s = {1, q.lastPiece, text, textLength, r.pattern.data(), r.codes.data(),
                      r.patternLength, r.partial, r.hasShift ? r.backwardShift : nullptr, 0, 0, 0,
                      r.wildcards.data(), &r.wildcardIndex, r.alternatives, raw ? 0 : 1, r.flags,
                      r.wildcardCount};
    int32_t result = SearchTerm(s);
    if (result == 4) {
      ResetRecord(r, true);
      r.partial = 0;
      s.partial = 0;
      result = SearchTerm(s);
    }
    if (result <= 0) {
      if (r.partial == 0 && r.trailingCount == 0) ResetRecord(r, true);
      if (map && r.trailingDropped > 0) {
        const int32_t m = trailingAtStart(r);
        if (r.trailingCount == 0 || m == tmap.covered) {
          r.trailingCount += m;
        } else {
          r.trailingCount = 0;
          r.trailingCount = trailingAtStart(r);
        }
      }
      continue;
    }
    const int32_t lastChar = tmap.Last(s.hitFirst);
    int32_t firstChar = tmap.First(s.hitLast);
    int32_t end = callerAt(lastChar);
    bool pending = false;
    if (map && ((result == 1 && r.partial == 0) || result == 2) && r.trailingDropped > 0) {
      const int32_t extended = trailingEnd(r, lastChar);
      if (extended != -2) end = extended;
    }
    if (map && result == 1 && r.leadingDropped > 0) {
      const int32_t m = leadingRun(r, 0, firstChar - 1);
      if (m == r.leadingDropped) {
        firstChar -= m;
      } else if (firstChar - 1 - m < 0 && !q.lastPiece) {
        pending = true;
        r.leadingCount = m;
      }
    }
    if (r.partial == 0) r.hitStart = end;
    r.hitEnd = callerAt(firstChar);
    for (Qlas4WildcardRecord& w : r.wildcards) {
      if (w.flags & kWildQuestionPending) w.start = w.end = callerAt(tmap.First(w.start));
      if (w.flags & kWildStarStartPending) w.start = callerAt(tmap.Last(w.start));
      if (w.flags & kWildStarEndPending) w.end = w.end < 0 ? -1 : callerAt(tmap.First(w.end));
      w.flags &= ~uint32_t(kWildQuestionPending | kWildStarStartPending | kWildStarEndPending);
    }
    if (result == 1) {
      if (pending) {
        r.flags |= kTermTrailingPending;
      } else {
        RecordHit(i, hits++);
      }
      forgetEmptyStars(r);
    } else if (!q.lastPiece) {
      r.partial = s.matched;
    }
  }
  int32_t extra = 0;
  for (int32_t a = 0; a < reinsertedCount; ++a)
    if (reinserted[a] > 1) extra += reinserted[a] - 1;
  runningOffset_ = q.lastPiece ? 0 : runningOffset_ + tmap.covered + extra;
  return hits;
}

// Kinds 2 (whole text), 3 (prefix) and 4 (suffix): the request is one whole text; a hit is
// widened over every dropped character around it and must reach the anchored end(s).
int32_t CQlas4System::MatchAnchored(Qlas4MatchRequest& q) {
  const int32_t length = q.length > 0 ? q.length : 0;
  std::vector<QlasChar> copy(q.text, q.text + length);
  copy.push_back(0);
  NormalizeRequest n = {};
  n.text = copy.data();
  n.length = length;
  n.wantMap = 1;
  n.lastPiece = 1;
  n.forward = 1;
  if (!matcher_.Normalize(n)) {
    error_ = kQlas4ErrMemory;
    return -1;
  }
  const TextMap tmap = {n.outMap, n.covered};
  auto widenBack = [&](int32_t k) {
    while (k > 0 && tmap.map[k - 1] < 0) --k;
    return k;
  };
  auto widenForward = [&](int32_t k) {
    while (k + 1 < tmap.covered && tmap.map[k + 1] < 0) ++k;
    return k;
  };
  int32_t hits = 0;
  for (int32_t i = 0; i < int32_t(records_.size()); ++i) {
    if (!TakesPart(q, i)) continue;
    TermRecord& r = records_[size_t(i)];
    const bool starFirst = r.patternLength > 0 && r.codes[0] == kCodeStar;
    const bool backward = q.matchKind == 4 || (q.matchKind == 2 && starFirst);
    int32_t index = -1;
    SearchRecord s = {backward ? 1 : 0, 1, n.outText, n.outLength, r.pattern.data(), r.codes.data(),
                      r.patternLength, backward && q.matchKind == 4 ? r.partial : 0,
                      r.hasShift ? (backward ? r.backwardShift : r.forwardShift) : nullptr, 0, 0, 0,
                      r.wildcards.data(), &index, r.alternatives, 0, r.flags, r.wildcardCount};
    const int32_t result = SearchTerm(s);
    if (result != 1) continue;
    int32_t first, last;
    if (backward) {
      last = tmap.Last(s.hitFirst);
      first = tmap.First(s.hitLast);
    } else {
      first = tmap.First(s.hitFirst);
      last = tmap.Last(s.hitLast);
    }
    first = widenBack(first);
    last = widenForward(last);
    bool accepted;
    if (q.matchKind == 3) accepted = !backward && s.hitFirst == 0;
    else if (q.matchKind == 4) accepted = last == tmap.covered - 1;
    else accepted = first == 0 && last == tmap.covered - 1;
    if (!accepted) continue;
    for (Qlas4WildcardRecord& w : r.wildcards) {
      if (w.flags & kWildQuestionPending) w.start = w.end = tmap.First(w.start);
      if (w.flags & kWildStarStartPending) w.start = backward ? tmap.Last(w.start) : tmap.First(w.start);
      if (w.flags & kWildStarEndPending)
        w.end = w.end < 0 ? -1 : backward ? tmap.First(w.end) : tmap.Last(w.end);
      w.flags &= ~uint32_t(kWildQuestionPending | kWildStarStartPending | kWildStarEndPending);
    }
    if (q.matchKind == 4) {
      r.hitStart = last;
      r.hitEnd = first;
    } else {
      // Whole-text hits found from the end are put back into text order.
      r.hitStart = first;
      r.hitEnd = last;
      if (backward)
        for (Qlas4WildcardRecord& w : r.wildcards)
          if (w.start > w.end && w.end >= 0) std::swap(w.start, w.end);
    }
    RecordHit(i, hits++);
    for (Qlas4WildcardRecord& w : r.wildcards)
      if (w.flags & kWildStarEmpty) w.start = w.end = -1;
  }
  return hits;
}
