// The folding rules of CAimai4: one dispatch on the character at the current source
// position, then a table lookup in the table family the options selected. A rule consumes
// one source character (a kana sequence several), appends zero to three characters and
// fills the map entry of every character it consumed.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "phx/search/qlas/CAimai4.h"
#include "phx/search/qlas/QlasTables.h"

namespace {

const uint32_t kSequenceBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x80000 | 0x100000 | 0x200000 |
                               0x400000 | 0x800000 | 0x1000000;

// The test for 0 is needed because wcschr also matches the terminator of the set, so a NUL would
// count as a member.
bool In(const wchar_t* set, QlasChar c) { return c != 0 && std::wcschr(set, c) != nullptr; }

// Binary search, so keys must be in ascending order; -1 means not listed.
int32_t IndexOf(const QlasChar* keys, int32_t count, QlasChar c) {
  const QlasChar* end = keys + count;
  const QlasChar* it = std::lower_bound(keys, end, c);
  return it != end && *it == c ? int32_t(it - keys) : -1;
}

// Binary search in rows sorted by key. Just the first length characters are compared, so key needs
// no terminator. The search may stop at a longer row with the same beginning; the test for a 0 at
// key[length] rejects it.
template <typename Row>
const Row* FindSequence(const Row* rows, int32_t count, const QlasChar* key, int32_t length) {
  const Row* end = rows + count;
  const Row* it = std::lower_bound(rows, end, key, [length](const Row& row, const QlasChar* k) {
    return std::wcsncmp(row.key, k, size_t(length)) < 0;
  });
  if (it != end && std::wcsncmp(it->key, key, size_t(length)) == 0 &&
      (length == 4 || it->key[length] == 0))
    return it;
  return nullptr;
}

QlasChar ToKatakana(QlasChar c) { return c >= 0x3041 && c <= 0x3096 ? QlasChar(c + 0x60) : c; }

}  // namespace

bool QlasIsBlank(QlasChar c) { return c == L'\t' || c == L' ' || c == 0x3000; }

// The 0xFF9E ranges hold 1 + 15 + 5 = 21 characters and the 0xFF9F range 5. FoldOne relies on
// these counts for its index into halfVoiced_.
bool QlasIsHalfVoicedKey(QlasChar c, QlasChar mark) {
  if (mark == 0xFF9E) return c == 0xFF73 || (c >= 0xFF76 && c <= 0xFF84) || (c >= 0xFF8A && c <= 0xFF8E);
  if (mark == 0xFF9F) return c >= 0xFF8A && c <= 0xFF8E;
  return false;
}

QlasChar QlasFoldTableSymbol(QlasChar c) {
  int32_t i = IndexOf(kSymbolKeys, 53, c);
  return i < 0 ? c : kSymbolWide[i];
}

bool CAimai4::IsVariantKanji(QlasChar c) {
  const QlasChar(*end)[2] = kVariantPairs + 604;
  auto it = std::lower_bound(kVariantPairs, end, c,
                             [](const QlasChar(&p)[2], QlasChar k) { return p[0] < k; });
  return it != end && (*it)[0] == c;
}

QlasChar CAimai4::VariantStandard(QlasChar c) {
  const QlasChar(*end)[2] = kVariantPairs + 604;
  auto it = std::lower_bound(kVariantPairs, end, c,
                             [](const QlasChar(&p)[2], QlasChar k) { return p[0] < k; });
  return it != end && (*it)[0] == c ? (*it)[1] : c;
}

// The table is sorted by variant, so finding the variants of a standard takes a full scan. The
// result also counts matches beyond max that were not stored, so callers must limit their reads.
int32_t QlasVariantsOf(QlasChar standard, QlasChar* out, int32_t max) {
  int32_t count = 0;
  for (const auto& pair : kVariantPairs)
    if (pair[1] == standard) {
      if (count < max) out[count] = pair[0];
      ++count;
    }
  return count;
}

bool CAimai4::IsVariantStandard(QlasChar c) {
  const int32_t n = int32_t(sizeof(kVariantStandards) / sizeof(kVariantStandards[0]));
  return IndexOf(kVariantStandards, n, c) >= 0;
}

// Turns flags_ into table pointers, so it must run after each change of flags_, as SetOptions
// does. Row numbers are built from bits: width alone picks Latin row 1, case alone row 2, both row
// 3. halfVoiced_ is null when neither bit of 0x90 is set, and FoldOne then joins no half-width
// mark.
void CAimai4::SelectTables() {
  latin_ = kLatinRows[((flags_ & AimaiFoldWidth) ? 1 : 0) | ((flags_ & AimaiFoldCase) ? 2 : 0)];
  greek_ = (flags_ & AimaiFoldCase) != 0;
  hiragana_ = kHiraganaRows[((flags_ & AimaiFoldHiragana) ? 1 : 0) | ((flags_ & AimaiMergeJiZu) ? 2 : 0)];
  const uint32_t hv = flags_ & 0x90;
  halfVoiced_ = hv == 0x10 ? kHalfVoicedRows[0] : hv == 0x90 ? kHalfVoicedRows[1]
              : hv == 0x80 ? kHalfVoicedRows[2] : nullptr;
  symbolWide_ = (flags_ & AimaiFoldWidth) != 0;
  small_ = kSmallRows[(flags_ & 0x70) >> 4];
}

QlasChar CAimai4::Symbol(QlasChar c) const { return symbolWide_ ? QlasFoldTableSymbol(c) : c; }

QlasChar CAimai4::HalfKana(QlasChar c) const {
  if (!(flags_ & AimaiFoldHalfKana)) return c;
  int32_t i = IndexOf(kHalfKanaKeys, 46, c);
  return i < 0 ? c : kHalfKanaFull[i];
}

bool CAimai4::IsBlank(QlasChar c) const {
  return (flags_ & AimaiDropBlanks) && QlasIsBlank(c);
}

int32_t CAimai4::NextNonBlank(const QlasChar* s, int32_t n, int32_t i) const {
  while (i < n && IsBlank(s[i])) ++i;
  return i;
}

int32_t CAimai4::PrevNonBlank(const QlasChar* s, int32_t i) const {
  while (i >= 0 && IsBlank(s[i])) --i;
  return i;
}

// map needs room for n entries. On a failed append FoldOne returns n and clears ok, which ends the
// loop with output and map incomplete.
bool CAimai4::FoldRange(const QlasChar* s, int32_t n, int32_t* map) {
  int32_t i = 0;
  bool ok = true;
  while (i < n && ok) i = FoldOne(s, n, i, map, &ok);
  return ok;
}

// Full-width kana sequences: up to two look-ahead characters, blanks skipped when dropped.
int32_t CAimai4::TrySequence(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok) {
  if (!(flags_ & kSequenceBits)) return -1;
  const int32_t j1 = NextNonBlank(s, n, i + 1);
  const int32_t j2 = j1 < n ? NextNonBlank(s, n, j1 + 1) : n;
  const KanaSequence* row = nullptr;
  int32_t last = -1;
  // Three-character keys have the voiced mark in the middle and are tried first, so that the
  // longer sequence wins over its first two characters.
  if (j1 < n && j2 < n && s[j1] == 0x309B) {
    const QlasChar key[3] = {s[i], s[j1], s[j2]};
    row = FindSequence(kSequence3, int32_t(sizeof(kSequence3) / sizeof(kSequence3[0])), key, 3);
    if (row) {
      // A known three-character sequence whose option is off ends the attempt: the two-character
      // table is not tried, and FoldOne folds s[i] alone.
      if (!(flags_ & row->bit) || !(flags_ & AimaiJoinVoicedMarks)) return -1;
      last = j2;
    }
  }
  if (!row) {
    if (j1 >= n || !In(L"ぃぇぉさしすせそゃやゅ゛ァィェォサシスセソャヤュ", s[j1])) return -1;
    const QlasChar key[2] = {s[i], s[j1]};
    row = FindSequence(kSequence2, int32_t(sizeof(kSequence2) / sizeof(kSequence2[0])), key, 2);
    if (!row || !(flags_ & row->bit)) return -1;
    if (s[j1] == 0x309B && !(flags_ & AimaiJoinVoicedMarks)) return -1;
    last = j1;
  }
  const QlasChar* result = (flags_ & AimaiFoldSmallKana) ? row->small : row->result;
  const bool hiraganaRow = s[i] >= 0x3041 && s[i] <= 0x3096;
  const int32_t first = outLength_;
  for (int32_t k = 0; k < 4 && result[k]; ++k) {
    QlasChar c = result[k];
    if (hiraganaRow && (flags_ & AimaiFoldHiragana)) c = ToKatakana(c);
    if (!Append(c)) { *ok = false; return n; }
  }
  // The first character maps to the first appended one, the other consumed characters to the last.
  // A pair at 5 and 6 that appends at 10 and 11 gives map[5] = 10 and map[6] = 11.
  map[i] = first;
  for (int32_t k = i + 1; k <= last; ++k) map[k] = IsBlank(s[k]) ? kDropBlank : outLength_ - 1;
  return last + 1;
}

// Half-width counterpart of TrySequence. It does not ask for AimaiJoinVoicedMarks, and its rows
// carry four results, chosen by the half-kana and small-kana options together.
int32_t CAimai4::TryHalfSequence(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok) {
  if (!(flags_ & kSequenceBits)) return -1;
  const int32_t j1 = NextNonBlank(s, n, i + 1);
  const int32_t j2 = j1 < n ? NextNonBlank(s, n, j1 + 1) : n;
  const HalfKanaSequence* row = nullptr;
  int32_t last = -1;
  if (j2 < n) {
    const QlasChar key[3] = {s[i], s[j1], s[j2]};
    row = FindSequence(kHalfSequence3, int32_t(sizeof(kHalfSequence3) / sizeof(kHalfSequence3[0])), key, 3);
    if (row) {
      if (!(flags_ & row->bit)) return -1;
      last = j2;
    }
  }
  if (!row) {
    if (j1 >= n) return -1;
    const QlasChar key[2] = {s[i], s[j1]};
    row = FindSequence(kHalfSequence2, int32_t(sizeof(kHalfSequence2) / sizeof(kHalfSequence2[0])), key, 2);
    if (!row || !(flags_ & row->bit)) return -1;
    last = j1;
  }
  const bool full = (flags_ & AimaiFoldHalfKana) != 0;
  const bool small = (flags_ & AimaiFoldSmallKana) != 0;
  const QlasChar* result = full ? (small ? row->fullSmall : row->full) : (small ? row->halfSmall : row->half);
  const int32_t first = outLength_;
  for (int32_t k = 0; k < 4 && result[k]; ++k)
    if (!Append(result[k])) { *ok = false; return n; }
  map[i] = first;
  for (int32_t k = i + 1; k <= last; ++k) map[k] = IsBlank(s[k]) ? kDropBlank : outLength_ - 1;
  return last + 1;
}

// Folds the character at i (and whatever a sequence rule takes with it); returns the next
// source position.
int32_t CAimai4::FoldOne(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok) {
  const QlasChar c = s[i];
  // outLength_ is read after the append, so the map entry is the index of the character just
  // written. Returning n on failure ends the loop in FoldRange.
  auto emit = [&](QlasChar r) {
    if (!Append(r)) { *ok = false; return n; }
    map[i] = outLength_ - 1;
    return i + 1;
  };
  auto drop = [&](int32_t code) {
    map[i] = code;
    return i + 1;
  };
  const uint32_t f = flags_;
  // Latin letters.
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0xFF41 && c <= 0xFF5A) ||
      (c >= 0xFF21 && c <= 0xFF3A)) {
    // A Latin row has four blocks of 26: a-z, A-Z, then both again in full width. So 'C' is 26 + 2
    // = 28 and 0xFF23 is 78 + 2 = 80.
    int32_t index = c >= L'a' && c <= L'z' ? c - L'a' : c >= L'A' && c <= L'Z' ? 26 + c - L'A'
                  : c >= 0xFF41 ? 52 + c - 0xFF41 : 78 + c - 0xFF21;
    return emit(latin_[index]);
  }
  // Tab must be tested before the control range, which contains it: it follows the blank option,
  // not the control option.
  if (c == L'\t') return (f & AimaiDropBlanks) ? drop(kDropTab) : emit(c);
  if ((c >= 1 && c <= 0x1F) || c == 0x7F) return (f & AimaiDropControls) ? drop(kDropControl) : emit(c);
  switch (c) {
    case L' ': return (f & AimaiDropBlanks) ? drop(kDropBlank) : emit(Symbol(c));
    case L'.': return (f & AimaiDropSymbols) ? drop(kDropPeriod) : emit(Symbol(c));
    case L'/': return (f & AimaiDropSymbols) ? drop(kDropSlash) : emit(Symbol(c));
    case L'_': return (f & AimaiDropSymbols) ? drop(kDropUnderscore) : emit(Symbol(c));
    case 0xFF65: return (f & AimaiDropSymbols) ? drop(kDropMiddleDot) : emit(Symbol(c));
    case 0x3000: return (f & AimaiDropBlanks) ? drop(kDropBlank) : emit(c);
    case 0xFF0E: return (f & AimaiDropSymbols) ? drop(kDropPeriod) : emit(c);
    case 0xFF0F: return (f & AimaiDropSymbols) ? drop(kDropSlash) : emit(c);
    case 0xFF3F: return (f & AimaiDropSymbols) ? drop(kDropUnderscore) : emit(c);
    case 0x30FB: return (f & AimaiDropSymbols) ? drop(kDropMiddleDot) : emit(c);
    default: break;
  }
  // Dashes and long vowel marks.
  if (c == L'-' || c == 0x00AD || c == 0xFF70 || c == 0x30FC || c == 0xFF0D) {
    QlasChar d = c;
    // A soft hyphen acts as a hyphen only under AimaiLongVowelIsHyphen; otherwise it is copied
    // even when hyphens are dropped.
    if (d == 0x00AD) {
      if (!(f & AimaiLongVowelIsHyphen)) return emit(c);
      d = L'-';
    }
    // 0x1000 alone drops long vowel marks, 0x10000 alone drops hyphens, and 0x2000 merges the two.
    // 0x2000 with 0x10000 still merges and drops nothing, while 0x2000 with 0x1000 drops both
    // kinds. GetSkipChars switches on the same bits and must stay in step.
    switch (f & 0x13000) {
      case 0:
        return emit(d == 0xFF70 || d == L'-' ? Symbol(d) : d);
      case 0x1000:
        if (d == 0x30FC || d == 0xFF70) return drop(kDropLongVowel);
        return emit(d == L'-' ? Symbol(d) : d);
      case 0x2000:
      case 0x12000:
        if (d == 0x30FC || d == 0xFF0D) return emit(0xFF0D);
        return emit(Symbol(L'-'));
      case 0x3000:
      case 0x13000:
        return drop(kDropHyphen);
      case 0x10000:
        if (d == 0xFF0D || d == L'-') return drop(kDropHyphen);
        return emit(d == 0xFF70 ? Symbol(d) : d);
      default:  // 0x11000
        return drop(d == 0x30FC || d == 0xFF70 ? kDropLongVowel : kDropHyphen);
    }
  }
  // NUL is emitted like a symbol, so a terminator inside the range adds one output character;
  // AnalyzeTerm counts on that when it subtracts 1.
  if (c == 0 || (c >= 0x21 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
      (c >= 0xFF61 && c <= 0xFF64))
    return emit(Symbol(c));
  if (c >= 0x80 && c <= 0xAC) return emit(c);
  // These small letters lie 0x20 above their capitals: 0x3B1 becomes 0x391. Final sigma 0x3C2 is
  // left out because 0x3A2 is no letter, and 0x451 needs its own target.
  if ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) || c == 0x451) {
    if (!greek_) return emit(c);
    return emit(c == 0x451 ? QlasChar(0x401) : QlasChar(c - 0x20));
  }
  // Iteration marks.
  if (c == 0x3005 || c == 0x309D || c == 0x309E || c == 0x30FD || c == 0x30FE) {
    if (!(f & AimaiIterationMarks)) return emit(c);
    // With no output yet to repeat, the mark repeats what Normalize remembered from the piece
    // folded before. If nothing is remembered, the mark itself is kept.
    if (outLength_ == 0) {
      if (!remembered_[0]) return emit(c);
      for (int32_t k = 0; remembered_[k]; ++k)
        if (!Append(remembered_[k])) { *ok = false; return n; }
      map[i] = outLength_ - 1;
      return i + 1;
    }
    // A half-width kana and its voiced mark are two output characters, so both are repeated. They
    // are copied first because the first append shifts their distance from the end.
    if (outLength_ >= 2 && CheckVoicedPair(out_[outLength_ - 2], out_[outLength_ - 1]) == 2) {
      const QlasChar a = out_[outLength_ - 2], b = out_[outLength_ - 1];
      if (!Append(a)) { *ok = false; return n; }
      return emit(b);
    }
    return emit(out_[outLength_ - 1]);
  }
  int32_t k = IndexOf(kSmallKeys, 31, c);
  if (k >= 0) return emit(small_[k]);
  if (c >= 0x3041 && c <= 0x3093) {
    if (c == 0x3090 || c == 0x3091) {
      const int32_t row = ((f & AimaiObsoleteKana) ? 1 : 0) | ((f & AimaiFoldHiragana) ? 2 : 0);
      return emit(kObsoleteRows[row][c - 0x3090]);
    }
    if (In(L"いうえきくけしじせちつてでにねひふへみめりれ", c)) {
      int32_t next = TrySequence(s, n, i, map, ok);
      if (next >= 0) return next;
    }
    return emit(hiragana_[c - 0x3041]);
  }
  if (c == 0x309B || c == 0x309C) {
    if (!(f & AimaiJoinVoicedMarks)) return emit(c);
    // The base is looked up in the source, since its output may already be folded, but the last
    // output character is what changes. p stays inside the range given to FoldRange, so a base
    // from another piece counts only once Normalize has reinserted it.
    const int32_t p = PrevNonBlank(s, i - 1);
    if (p < 0 || outLength_ == 0) return emit(c);
    const wchar_t* hira = c == 0x309B ? L"うかきくけこさしすせそたちつてとはひふへほ" : L"はひふへほ";
    const wchar_t* kata = c == 0x309B ? L"ウカキクケコサシスセソタチツテトハヒフヘホ" : L"ハヒフヘホ";
    const wchar_t* at = s[p] ? std::wcschr(hira, s[p]) : nullptr;
    int32_t index = at ? int32_t(at - hira) : -1;
    if (index < 0) {
      at = s[p] ? std::wcschr(kata, s[p]) : nullptr;
      index = at ? int32_t(at - kata) : -1;
    }
    if (index < 0) return emit(c);
    // The first 21 results belong to 0x309B, the next ones to 0x309C: は has index 16 with 0x309B,
    // and 0 + 21 = 21 with 0x309C.
    if (c == 0x309C) index += 21;
    QlasChar r = kMarkResults[index];
    if (f & AimaiMergeJiZu) r = r == 0x30C2 ? QlasChar(0x30B8) : r == 0x30C5 ? QlasChar(0x30BA) : r;
    // The joined character replaces its base, so the mark adds no output and shares the map entry
    // of the base.
    out_[outLength_ - 1] = r;
    map[i] = outLength_ - 1;
    return i + 1;
  }
  if (c >= 0x30A1 && c <= 0x30FA) {
    if (In(L"イウエキクケシジセチツテデニネヒフヘミメリレヴ", c)) {
      int32_t next = TrySequence(s, n, i, map, ok);
      if (next >= 0) return next;
    }
    // Tested after the sequences, so a pair that starts with ヴ takes its own row before this
    // single fold applies.
    if (c == 0x30F4 && (f & AimaiVuToBu)) return emit(0x30D6);
    if ((c == 0x30C2 || c == 0x30C5) && (f & AimaiMergeJiZu)) return emit(c == 0x30C2 ? 0x30B8 : 0x30BA);
    if ((c == 0x30F0 || c == 0x30F1) && (f & AimaiObsoleteKana)) return emit(c == 0x30F0 ? 0x30A4 : 0x30A8);
    return emit(c);
  }
  if (c >= 0x4E00 && c <= 0x9FA0) {
    if (!(f & AimaiKanjiVariants)) return emit(c);
    return emit(VariantStandard(c));
  }
  if (c == 0xFF66 || (c >= 0xFF71 && c <= 0xFF9D)) {
    if (In(L"ｲｳｴｷｸｹｼｾﾁﾂﾃﾆﾈﾋﾌﾍﾐﾒﾘﾚ", c)) {
      int32_t next = TryHalfSequence(s, n, i, map, ok);
      if (next >= 0) return next;
    }
    return emit(HalfKana(c));
  }
  if (c == 0xFF9E || c == 0xFF9F) {
    const int32_t p = PrevNonBlank(s, i - 1);
    if (p >= 0 && outLength_ > 0 && halfVoiced_ && QlasIsHalfVoicedKey(s[p], c)) {
      // 21 results for 0xFF9E come first, then 5 for 0xFF9F: 0xFF8C with 0xFF9F gives 21 + 2 = 23.
      const int32_t index = c == 0xFF9F ? 21 + (s[p] - 0xFF8A) : IndexOf(kHalfVoicedKeys, 21, s[p]);
      out_[outLength_ - 1] = halfVoiced_[index];
      // With 0x80 but not 0x10, the base is replaced and the mark is still written as a character
      // of its own.
      if ((f & 0x90) == 0x80) return emit(Symbol(c));
      map[i] = outLength_ - 1;
      return i + 1;
    }
    return emit(Symbol(c));
  }
  return emit(c);
}
