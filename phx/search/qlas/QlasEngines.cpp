// The term search engines: a byte-wise quick search for plain patterns, a character search
// with "?" and "*" (one backtrack point) and a search with per-position alternative sets
// that passes over skip characters and understands iteration marks. Each runs forward or
// backward; the backward engines run the forward logic on mirrored indexes, so a backward
// result's hit first is the hit's last character (met first). A search that reaches the
// end of a piece in the middle of a pattern reports a partial hit for the next piece.
#include <cstring>
#include <cwchar>

#include "phx/search/qlas/CQlas4System.h"

namespace {

// The set is a zero-terminated string, so an empty set holds nothing and a zero character is not
// found in any set.
bool InSet(const QlasChar* set, QlasChar c) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

// Picks the engine and unifies the results: 1 is a hit, 2 a pattern cut off by the end of the
// text, 0 or -1 no hit. 4 means a match carried over from an earlier piece did not go on; the
// matching code then clears the term's partial state and searches this piece again from the
// pattern's start.
int32_t CQlas4System::SearchTerm(SearchRecord& r) {
  if (r.textLength <= 0) return 0;
  if (r.direction != 0 && r.direction != 1) return 0;
  const bool backward = r.direction == 1;
  // A backward search with plainEngine set skips the alternative sets; MatchBackward sets it when
  // the text is already folded.
  if (r.alternatives && (!backward || r.plainEngine == 0)) {
    int32_t result = AlternativeSearch(r, backward);
    // The test is for 0 alone: -1 stands for a piece of nothing but skip characters, which must
    // leave the carried partial match alive.
    if (result == 0 && r.partial) result = 4;
    return result;
  }
  // The quick search starts at the pattern's first character and cannot resume, so a carried
  // partial match goes to the character search even when a shift table exists.
  if (!r.shift || r.partial) {
    int32_t result = WildcardSearch(r, backward);
    if (result <= 0 && r.partial) result = 4;
    return result;
  }
  return QuickSearch(r, backward);
}

// Sunday's quick search over the bytes of text and pattern (two per character, low byte
// first); a match that starts at an odd byte is not a character match and is passed over.
int32_t CQlas4System::QuickSearch(SearchRecord& r, bool backward) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(r.text);
  const uint8_t* pattern = reinterpret_cast<const uint8_t*>(r.pattern);
  // Lengths in bytes. Backward, both lambdas mirror the bytes as well as the characters, so text
  // and pattern still agree; the shift table passed in must be the one for the same direction.
  const int32_t n = 2 * r.textLength, m = 2 * r.patternLength;
  auto tb = [&](int32_t i) { return backward ? text[n - 1 - i] : text[i]; };
  auto pb = [&](int32_t k) { return backward ? pattern[m - 1 - k] : pattern[k]; };
  if (m == 0) return 0;
  int32_t w = 0;
  for (;;) {
    int32_t p = w, k = 0;
    while (k < m && p < n && tb(p) == pb(k)) ++p, ++k;
    if (k == m && (w & 1) == 0) {
      const int32_t first = w / 2;
      r.matched = r.patternLength;
      if (backward) {
        // Turns mirrored indexes back into text indexes. With 5 characters, a pattern of 2 and w =
        // 2, first is 1, so hitFirst is 3 and hitLast is 2.
        r.hitFirst = r.textLength - 1 - first;
        r.hitLast = r.hitFirst - r.patternLength + 1;
      } else {
        r.hitFirst = first;
        r.hitLast = first + r.patternLength - 1;
      }
      return 1;
    }
    // The text ended after k matching bytes. Since n is even, an odd k means the run began in the
    // middle of a character.
    if (k < m && p == n) {
      int32_t run = k;
      if (run & 1) {
        --run;
        if (run == 0) return 0;
        // Misaligned run: search the last run / 2 characters afresh.
        SearchRecord sub = r;
        const int32_t chars = run / 2;
        // The next character boundary is one byte on, which leaves run / 2 whole characters: a run
        // of 5 bytes leaves 2. Backward, these are the first characters of the text, so the
        // pointer stays and the hit needs no offset.
        sub.text = backward ? r.text : r.text + (r.textLength - chars);
        sub.textLength = chars;
        int32_t result = QuickSearch(sub, backward);
        r.matched = sub.matched;
        if (backward) {
          r.hitFirst = sub.hitFirst;
          r.hitLast = sub.hitLast;
        } else {
          r.hitFirst = sub.hitFirst + (r.textLength - chars);
          r.hitLast = sub.hitLast + (r.textLength - chars);
        }
        return result;
      }
      r.matched = run / 2;
      if (backward) {
        r.hitFirst = r.matched - 1;
        r.hitLast = 0;
      } else {
        // Here the run is even. With n = 10 and 4 bytes matched, hitFirst is 3 and hitLast is 4,
        // the last two of five characters.
        r.hitFirst = (n - run + 1) / 2;
        r.hitLast = r.hitFirst + r.matched - 1;
      }
      return 2;
    }
    // The byte just behind the window decides how far to jump. Once the window touches the end
    // there is no such byte, and single steps look for a pattern start that the end cuts off.
    if (w + m < n) {
      w += r.shift[tb(w + m)];
    } else {
      w += 1;
    }
    if (w >= n) return 0;
  }
}

// Tries each start in turn. A star takes as few characters as it can and grows when the rest
// fails; just the latest star is remembered for that. Wildcard records get indexes into the
// searched text with pending flags, which the matching code later maps to caller positions.
int32_t CQlas4System::WildcardSearch(SearchRecord& r, bool backward) {
  const int32_t len = r.textLength, plen = r.patternLength, wc = r.wildcardCount;
  auto tx = [&](int32_t i) { return backward ? r.text[len - 1 - i] : r.text[i]; };
  auto px = [&](int32_t k) { return backward ? r.pattern[plen - 1 - k] : r.pattern[k]; };
  auto cd = [&](int32_t k) { return backward ? r.codes[plen - 1 - k] : r.codes[k]; };
  auto pos = [&](int32_t i) { return backward ? len - 1 - i : i; };
  auto rec = [&](int32_t w) -> Qlas4WildcardRecord& {
    static Qlas4WildcardRecord scratch;
    if (w < 0 || w >= wc) return scratch = Qlas4WildcardRecord{0, -1, -1};
    return r.wildcards[backward ? wc - 1 - w : w];
  };
  // The stored index is in pattern order, so backward it is mirrored: with 3 wildcards, 2 becomes
  // 0. A negative value means no wildcard was open.
  int32_t w0 = *r.wildcardIndex;
  if (w0 < 0) w0 = 0;
  else if (backward) w0 = wc - 1 - w0;
  const int32_t partial = r.partial;
  for (int32_t cand = 0; cand < len; ++cand) {
    int32_t p = partial, t = cand, w = w0;
    if (p < plen) {
      const int32_t c = cd(p);
      if (c != kCodeQuestion && c != kCodeStar && px(p) != tx(t)) {
        // A carried match has to go on at the first character of the piece, so no other start is
        // tried.
        if (partial) return 0;
        continue;
      }
    }
    bool inRun = false, continued = false;
    int32_t starP = -1, starW = -1, runStart = -1, closeT = -1;
    bool failed = false;
    for (;;) {
      if (p >= plen && !inRun) {
        r.matched = p;
        r.hitFirst = pos(cand);
        r.hitLast = pos(t - 1);
        return 1;
      }
      if (t >= len) {
        r.matched = p;
        r.hitFirst = pos(cand);
        r.hitLast = pos(t - 1);
        if (r.lastPiece) {
          // The pattern is used up and its final star is still running: the end of the text closes
          // it and completes the hit.
          if (inRun && p >= plen) {
            Qlas4WildcardRecord& s = rec(starW);
            s.flags |= kWildStarEndPending;
            s.end = pos(t - 1);
            if (t == runStart && !continued) s.flags |= kWildStarEmpty;
            return 1;
          }
          // Just one star is left and no text for it, as with "ab*" on "ab". It matches nothing,
          // recorded as start 2 and end 1 with the empty flag.
          if (!inRun && p == plen - 1 && cd(p) == kCodeStar) {
            Qlas4WildcardRecord& s = rec(w);
            s = Qlas4WildcardRecord{kWildStar | kWildStarStartPending | kWildStarEndPending | kWildStarEmpty,
                                    pos(t), pos(t - 1)};
            return 1;
          }
          return 2;
        }
        if (inRun) {
          // The piece ends inside a star. The pattern position goes back to the star itself and
          // its record is marked open, so the next piece re-enters the star and keeps its original
          // start.
          p = starP;
          *r.wildcardIndex = backward ? wc - 1 - starW : starW;
          rec(starW).flags |= kWildStarOpen;
          r.matched = p;
        }
        return 2;
      }
      const int32_t code = p < plen ? cd(p) : kCodeOrdinary;
      if (p < plen && code == kCodeQuestion) {
        rec(w) = Qlas4WildcardRecord{kWildQuestion | kWildQuestionPending, pos(t), pos(t)};
        ++w, ++t, ++p;
        continue;
      }
      if (p < plen && code == kCodeStar) {
        Qlas4WildcardRecord& s = rec(w);
        if (s.flags & kWildStarOpen) {
          s.flags &= ~uint32_t(kWildStarOpen);
          // A star that already ran in an earlier piece must not be marked empty if it closes at
          // once in this one.
          continued = true;
        } else {
          s = Qlas4WildcardRecord{kWildStar | kWildStarStartPending, pos(t), -1};
        }
        starP = p;
        starW = w;
        runStart = t;
        inRun = true;
        ++p;
        continue;
      }
      if (p < plen && px(p) == tx(t)) {
        if (inRun) {
          Qlas4WildcardRecord& s = rec(starW);
          // The first character that fits behind the star closes it. closeT keeps that place in
          // case the choice proves wrong.
          s.flags |= kWildStarEndPending;
          s.end = pos(t - 1);
          if (t == runStart && !continued) s.flags |= kWildStarEmpty;
          w = starW + 1;
          closeT = t;
          inRun = false;
        }
        ++p, ++t;
        continue;
      }
      if (inRun) {
        ++t;
        continue;
      }
      // The star closed too early, so it also swallows the character that closed it. "a*bc" on
      // "abbc" first closes at index 1 and fails on "c"; resuming at index 2 gives the hit 0 to 3
      // with the star covering index 1.
      if (starP >= 0) {
        t = closeT + 1;
        w = starW;
        rec(w).flags &= ~uint32_t(kWildStarEmpty | kWildStarEndPending);
        p = starP + 1;
        inRun = true;
        continue;
      }
      failed = true;
      break;
    }
    if (failed && partial) return 0;
  }
  return 0;
}

// Each pattern position holds a set of accepted characters. Results are as in the other engines,
// plus -1 when the text has only skip characters.
int32_t CQlas4System::AlternativeSearch(SearchRecord& r, bool backward) {
  const int32_t len = r.textLength, plen = r.patternLength;
  auto tx = [&](int32_t i) { return backward ? r.text[len - 1 - i] : r.text[i]; };
  auto set = [&](int32_t k) { return r.alternatives[backward ? plen - 1 - k : k]; };
  auto pos = [&](int32_t i) { return backward ? len - 1 - i : i; };
  const QlasChar* skip = skipChars_ ? skipChars_ : L"";
  const QlasChar* marks = iterationMarks_;
  bool allSkip = true;
  for (int32_t i = 0; i < len && allSkip; ++i) allSkip = InSet(skip, r.text[i]);
  if (allSkip) return -1;
  const int32_t partial = r.partial;
  for (int32_t cand = 0; cand < len; ++cand) {
    // A new match may not begin on a skip character, but a carried one may have some in front of
    // its next character.
    if (!partial && InSet(skip, tx(cand))) continue;
    int32_t p = partial, t = cand, first = -1, lastIndex = -1;
    for (;;) {
      if (p >= plen) {
        r.matched = p;
        r.hitFirst = pos(first < 0 ? cand : first);
        r.hitLast = pos(lastIndex);
        return 1;
      }
      if (t >= len) {
        // No character was consumed, so there is nothing to report as a partial hit.
        if (first < 0) break;
        r.matched = p;
        r.hitFirst = pos(first);
        r.hitLast = pos(lastIndex);
        return 2;
      }
      const QlasChar c = tx(t);
      // Passed over without moving lastIndex, so skip characters behind the last match do not
      // widen the hit.
      if (InSet(skip, c)) {
        ++t;
        continue;
      }
      if (InSet(set(p), c)) {
        previousChar_ = lastChar_;
        lastChar_ = c;
        if (first < 0) first = t;
        lastIndex = t++;
        ++p;
        continue;
      }
      // A mark stands for what precedes it. If m is a mark and the sets are {x} and {x}, the text
      // "xm" matches: x fills the first position, and m repeats lastChar_ for the second, unless
      // the pair check returns 2.
      if (marks && InSet(marks, c) && (backward || lastChar_)) {
        bool ok = false;
        if (!backward) {
          if (CAimai4::CheckVoicedPair(previousChar_, lastChar_) == 2) {
            // A pair takes two pattern positions, so both must still be free and accept their
            // character in order.
            if (p + 1 < plen && InSet(set(p), previousChar_) && InSet(set(p + 1), lastChar_)) {
              p += 2;
              ok = true;
            }
          } else if (InSet(set(p), lastChar_)) {
            ++p;
            ok = true;
          }
        } else {
          // The repeated characters lie before the mark in the text, not yet consumed: the
          // two nearest that are neither skip characters nor marks.
          QlasChar last = 0, previous = 0;
          // Walks the text itself, not the mirrored index, from the mark towards the start.
          for (int32_t k = pos(t) - 1; k >= 0 && !previous; --k) {
            const QlasChar x = r.text[k];
            if (InSet(skip, x) || InSet(marks, x)) continue;
            if (!last) last = x; else previous = x;
          }
          const int32_t pair = CAimai4::CheckVoicedPair(previous, last);
          if (pair == 2) {
            // Backward, the pattern is read from its end, so the later character is tested first.
            if (p + 1 < plen && InSet(set(p), last) && InSet(set(p + 1), previous)) {
              p += 2;
              ok = true;
            }
          } else if (pair == -1 || InSet(set(p), last)) {
            ++p;
            ok = true;
          }
        }
        if (ok) {
          // The mark belongs to the hit, but the remembered characters stay, so a further mark
          // repeats the same ones.
          if (first < 0) first = t;
          lastIndex = t++;
          continue;
        }
      }
      break;
    }
    if (partial) return 0;
  }
  return 0;
}
