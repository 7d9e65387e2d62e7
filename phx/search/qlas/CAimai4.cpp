/*
 * Folds text that arrives whole or in pieces, and derives from a search term the options that
 * matter for it. Normalize decides which characters at a piece edge must wait for the next call,
 * writes the ones held earlier into the caller's buffer and runs FoldRange over the resulting
 * range. The held store and the remembered characters live on between calls, so pieces must come
 * in order, in one direction, with lastPiece set on the final one. Results point into buffers of
 * the object and last until its next Normalize. AnalyzeTerm itself calls SetOptions and Normalize,
 * so it replaces the current options and results.
 */
#include "phx/search/qlas/CAimai4.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Shared by all CAimai4 objects; a hook that returns false makes QlasAlloc fail without trying
// malloc.
QlasAllocHook gAllocHook = nullptr;

bool In(const wchar_t* set, QlasChar c) { return c != 0 && std::wcschr(set, c) != nullptr; }

// Pieces: a voiced pair at a piece end, the characters that may start a sequence or take a
// mark, and the characters that may continue one at the start of the next piece.
const wchar_t kVoicedPairs[] = L"う゛し゛て゛ウ゛シ゛テ゛ｳﾞｼﾞﾃﾞ";
const wchar_t kStarters[] =
    L"ｲｳｴｷｸｹｼｾﾁﾂﾃﾆﾈﾋﾌﾍﾐﾒﾘﾚ"
    L"いうえきくけしじせちつてでにねひふへみめりれ"
    L"イウエキクケシジセチツテデニネヒフヘミメリレヴ"
    L"ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎﾞ"
    L"うかきくけこさしすせそたちつてとはひふへほ"
    L"ウカキクケコサシスセソタチツテトハヒフヘホ゛";
const wchar_t kFollowerPairs[] = L"ﾞｧﾞｨﾞｪﾞｫﾞｭ";
const wchar_t kFollowers[] =
    L"\u00B0ぁぃぇぉさしせそやゅ゛゜ァィェォサシセソヤュｧｨｪｫｭｻｼｾｿﾔﾞﾟ";

// Steps by two, so a match cannot straddle two pairs: in う゛し゛ the characters ゛ and し are not a
// pair.
bool IsPair(const wchar_t* pairs, QlasChar a, QlasChar b) {
  for (const wchar_t* p = pairs; p[0] && p[1]; p += 2)
    if (p[0] == a && p[1] == b) return true;
  return false;
}

// Boundary tables: a key of one or two characters, the option bits it sets and the bits it needs.
struct BoundaryRow {
  // A row adds its set bits only when the caller's options contain all of its need bits. う゛ adds
  // 0x100100 if 0x800 is on and nothing otherwise.
  const wchar_t* keys;  // each character (or each pair) is one key
  uint32_t set;
  uint32_t need;
};
const BoundaryRow kEndPairs[] = {
    {L"う゛ウ゛", 0x100100, 0x800}, {L"し゛シ゛", 0x200000, 0x800}, {L"て゛テ゛", 0x400, 0x800},
    {L"ｳﾞ", 0x100100, 0}, {L"ｼﾞ", 0x200000, 0}, {L"ﾃﾞ", 0x400, 0}};
const BoundaryRow kEndFirst[] = {
    {L"うウ", 0x100900, 0x800}, {L"くクｸ", 0x800000, 0}, {L"しじシジｼ", 0x200000, 0},
    {L"ちチﾁ", 0x80, 0}, {L"つツて", 0x200, 0}, {L"テ", 0x200, 0x800}, {L"ﾂ", 0x280, 0},
    {L"ﾃ", 0x600, 0}, {L"でデ", 0x400, 0}, {L"ふフﾌ", 0x1080000, 0}, {L"ヴｳ", 0x100100, 0}};
const BoundaryRow kEndSecond[] = {
    {L"かきくけこさしすせそたちとはひふへほカキクケコサシスセソタチトハヒフヘホ", 0x800, 0x800},
    {L"つツ", 0x880, 0x800}, {L"てテ", 0xC00, 0x800}};
const BoundaryRow kStartPairs[] = {
    {L"゛ぁ゛ぉ゛ァ゛ォ", 0x900, 0x800}, {L"゛ぃ゛ィ", 0xD00, 0x800},
    {L"゛ぇ゛ェ", 0x200900, 0x800}, {L"゛ゅ", 0x100800, 0x800}};
const BoundaryRow kStartFirst[] = {
    {L"ぁァｧ", 0x100, 0}, {L"あやアヤｱﾔ", 0x400000, 0}, {L"ぃィｨ", 0x700, 0},
    {L"ぇェｪ", 0x200100, 0}, {L"ぉォｫ", 0x1000100, 0}, {L"ゅュｭ", 0x180000, 0},
    {L"゛", 0x980, 0x800}, {L"゜", 0x800, 0x800}, {L"ﾞ", 0x180, 0}};

// Gathers the bits of each row that lists c, since a character may stand in several. The result
// says whether c is listed, even if no bits were added.
template <size_t N>
bool LookSingle(const BoundaryRow (&rows)[N], QlasChar c, uint32_t a, uint32_t* r) {
  bool found = false;
  for (const BoundaryRow& row : rows)
    if (In(row.keys, c)) {
      found = true;
      if ((a & row.need) == row.need) *r |= row.set;
    }
  return found;
}

// Stops at the first row with the pair and returns true even when its need bits are missing;
// AnalyzeTerm then skips the single-character tables.
template <size_t N>
bool LookPair(const BoundaryRow (&rows)[N], QlasChar x, QlasChar y, uint32_t a, uint32_t* r) {
  for (const BoundaryRow& row : rows)
    if (IsPair(row.keys, x, y)) {
      if ((a & row.need) == row.need) *r |= row.set;
      return true;
    }
  return false;
}

}  // namespace

void QlasSetAllocHook(QlasAllocHook hook) { gAllocHook = hook; }

// A size of 0 is raised to 1, so that null means failure and not an empty block.
void* QlasAlloc(size_t bytes) {
  if (gAllocHook && !gAllocHook(bytes)) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void QlasFree(void* block) { std::free(block); }

CAimai4::CAimai4(int32_t level, uint32_t flags, int32_t* status) {
  const int32_t code = LevelCode(level);
  if (!code) {
    status_ = kQlas4ErrVersion;
  } else {
    status_ = 0;
    // When the flags are refused, SetOptions returns 0 and the error it stored in status_ stays.
    if (SetOptions(AimaiOptions{code, flags})) status_ = 0;
  }
  if (status) *status = status_;
}

CAimai4::~CAimai4() {
  QlasFree(out_);
  QlasFree(map_);
}

// Maps a requested level to 200, 300 or 400, for example 250 to 300, and an unknown one to 0. The
// three codes map to themselves, so level_ can be passed through SetOptions again.
int32_t CAimai4::LevelCode(int32_t level) {
  if (level == 1 || (level >= 100 && level <= 200)) return 200;
  if (level >= 201 && level <= 300) return 300;
  if ((level >= 301 && level <= 400) || level == -1) return 400;
  return 0;
}

// Refused options leave the level, the flags and the tables as they were; only status_ changes.
int32_t CAimai4::SetOptions(const AimaiOptions& options) {
  const int32_t code = LevelCode(options.level);
  if (!code) {
    status_ = kQlas4ErrVersion;
    return 0;
  }
  if (options.flags & 0xC0000000u) {
    status_ = kQlas4ErrMemory;
    return 0;
  }
  level_ = code;
  flags_ = options.flags;
  SelectTables();
  return 1;
}

int32_t CAimai4::GetOptions(AimaiOptions* options) const {
  options->level = level_;
  options->flags = flags_;
  return 1;
}

// Grows without copying, so it may run only while the buffers hold nothing needed. It keeps at
// least 2048 characters to spare: with a capacity of 4096, n = 2047 still fits and n = 2048 grows
// it to 6144.
bool CAimai4::Reserve(int32_t n, bool wantMap) {
  (void)wantMap;
  if (n + 2048 >= outCapacity_) {
    QlasChar* grown = static_cast<QlasChar*>(QlasAlloc(sizeof(QlasChar) * size_t(n + 4096)));
    if (!grown) return false;
    QlasFree(out_);
    out_ = grown;
    outCapacity_ = n + 4096;
  }
  // The map is always kept: the pattern builder and the matcher both read it.
  if (mapCapacity_ < n + 2048) {
    int32_t* grown = static_cast<int32_t*>(QlasAlloc(sizeof(int32_t) * size_t(n + 4096)));
    if (!grown) return false;
    QlasFree(map_);
    map_ = grown;
    mapCapacity_ = n + 4096;
  }
  return true;
}

// Unlike Reserve, this copies the output so far, because it can run out in the middle of a fold.
// If the allocation fails, the old buffer stays in place.
bool CAimai4::Append(QlasChar c) {
  if (outLength_ >= outCapacity_) {
    const int32_t capacity = outCapacity_ + 4096;
    QlasChar* grown = static_cast<QlasChar*>(QlasAlloc(sizeof(QlasChar) * size_t(capacity)));
    if (!grown) return false;
    std::memcpy(grown, out_, sizeof(QlasChar) * size_t(outLength_));
    QlasFree(out_);
    out_ = grown;
    outCapacity_ = capacity;
  }
  out_[outLength_++] = c;
  return true;
}

// Does not check for room; callers compare with kMaxHeld first. The terminator goes one past the
// last item, so heldChars_ needs one slot more than the items.
void CAimai4::AddItem(QlasChar c, int32_t length, int32_t position) {
  heldChars_[heldCount_] = c;
  heldLengths_[heldCount_] = length;
  heldPositions_[heldCount_] = position;
  ++heldCount_;
  heldChars_[heldCount_] = 0;
}

// Holds the tail of [begin, *end): voiced pairs repeatedly, else one starter. The store
// never takes more than kMaxHeld items: what does not fit is folded in this piece, which
// folds ordinary text exactly as holding would.
void CAimai4::HoldTail(QlasChar* s, int32_t* pos, int32_t begin, int32_t* end, int32_t reserved) {
  struct Item { QlasChar c; int32_t length; int32_t position; };
  Item found[kMaxHeld];
  int32_t count = 0;
  int32_t e = *end;
  // Each round looks at the last two non-blank characters before e. For xう゛し゛ with end 5, the
  // first round takes し゛ (e = 3), the second う゛ (e = 1), and the third stops at x, so four items
  // are held and end becomes 1. A run of blanks makes one item that carries its length.
  for (;;) {
    const int32_t j = PrevNonBlank(s, e - 1);
    if (j < begin) break;
    const int32_t i = PrevNonBlank(s, j - 1);
    auto position = [&](int32_t k) { return pos ? pos[k] : k; };
    // Items of this step, in reverse text order: blanks after j, j, blanks between, i.
    Item step[4];
    int32_t n = 0;
    if (e - (j + 1) > 0) step[n++] = {L' ', e - (j + 1), position(j + 1)};
    step[n++] = {s[j], 1, position(j)};
    bool pair = i >= begin && IsPair(kVoicedPairs, s[i], s[j]);
    if (pair) {
      if (j - (i + 1) > 0) step[n++] = {L' ', j - (i + 1), position(i + 1)};
      step[n++] = {s[i], 1, position(i)};
    } else if (!In(kStarters, s[j])) {
      break;
    }
    // Tested before anything of the step is stored, so a pair is held whole or not at all. This
    // also bounds found.
    if (heldCount_ + reserved + count + n > kMaxHeld) break;
    for (int32_t k = 0; k < n; ++k) found[count++] = step[k];
    e = pair ? i : j;
    if (!pair) break;
  }
  // The items were found from the end backwards; adding them in reverse restores text order.
  for (int32_t k = count - 1; k >= 0; --k) AddItem(found[k].c, found[k].length, found[k].position);
  *end = e;
}

// Takes the head of a piece that follows held characters: follower pairs repeatedly, else one
// follower. Returns the source characters taken; their items go to the store.
int32_t CAimai4::TakeHead(QlasChar* s, int32_t* pos, int32_t n, int32_t* itemsOut) {
  int32_t b = 0;
  int32_t items = 0;
  for (;;) {
    const int32_t a = NextNonBlank(s, n, b);
    if (a >= n) break;
    const int32_t c = NextNonBlank(s, n, a + 1);
    auto position = [&](int32_t k) { return pos ? pos[k] : k; };
    const bool pair = c < n && IsPair(kFollowerPairs, s[a], s[c]);
    if (!pair && !In(kFollowers, s[a])) break;
    // Counts the items of this round in advance, blank runs included, so that a follower pair is
    // not split when the store is nearly full.
    int32_t need = (a > b ? 1 : 0) + 1 + (pair ? (c > a + 1 ? 1 : 0) + 1 : 0);
    if (heldCount_ + need > kMaxHeld) break;
    if (a > b) AddItem(L' ', a - b, position(b));
    AddItem(s[a], 1, position(a));
    items += (a > b ? 1 : 0) + 1;
    if (!pair) {
      b = a + 1;
      break;
    }
    if (c > a + 1) AddItem(L' ', c - (a + 1), position(a + 1));
    AddItem(s[c], 1, position(c));
    items += (c > a + 1 ? 1 : 0) + 1;
    b = c + 1;
  }
  *itemsOut = items;
  return b;
}

// Empties the store after copying, so that HoldTail or TakeHead can fill it again for the next
// piece while the old items are being written.
void CAimai4::TakeStore(HeldItems* items) {
  items->count = heldCount_;
  std::memcpy(items->chars, heldChars_, sizeof(QlasChar) * size_t(heldCount_));
  std::memcpy(items->lengths, heldLengths_, sizeof(int32_t) * size_t(heldCount_));
  std::memcpy(items->positions, heldPositions_, sizeof(int32_t) * size_t(heldCount_));
  heldCount_ = 0;
  heldChars_[0] = 0;
}

// Writes the items into the caller's text (and positions) from index at on, and reports their
// source lengths.
void CAimai4::Reinsert(const HeldItems& items, QlasChar* s, int32_t* pos, int32_t at,
                       NormalizeRequest& request) {
  for (int32_t m = 0; m < items.count; ++m) {
    s[at + m] = items.chars[m];
    if (pos) pos[at + m] = items.positions[m];
    // A blank run takes one slot in the text but reports its full length, which lets the caller
    // get back to source positions.
    reinserted_[m] = items.lengths[m];
  }
  request.reinsertedCount = items.count;
}

int32_t CAimai4::Normalize(NormalizeRequest& request) {
  request_ = &request;
  request.outText = out_;
  request.outLength = 0;
  request.covered = 0;
  request.reinsertedCount = 0;
  request.reinsertedLengths = reinserted_;
  request.outMap = nullptr;
  request.outCallerPositions = request.callerPositions;
  outLength_ = 0;
  const int32_t length = request.length > 0 ? request.length : 0;
  // Done before any held item moves, so a failure here leaves the store as it was.
  if (!Reserve(heldCount_ + length, request.wantMap == 1)) {
    status_ = kQlas4ErrMemory;
    request_ = nullptr;
    return 0;
  }
  QlasChar* s = request.text;
  int32_t* pos = request.callerPositions;
  int32_t begin = 0;
  int32_t end = length;
  // A text given whole, with nothing held, skips all the holding and is folded where it lies.
  const bool pieces = heldCount_ > 0 || !request.lastPiece;
  if (pieces && request.forward == 1) {
    const int32_t previous = heldCount_;
    int32_t taken = 0;
    if (previous > 0) begin = TakeHead(s, pos, length, &taken);
    if (begin < length || request.lastPiece) {
      // Write every held item in front of the rest of the piece (the caller keeps room).
      HeldItems items;
      TakeStore(&items);
      // Runs after TakeStore, so the tail enters an empty store, and starts at begin, so
      // characters already taken from the head are not held twice.
      if (!request.lastPiece) HoldTail(s, pos, begin, &end);
      // begin can become negative. With two items held and one taken from the head, begin goes
      // from 1 to 1 - 3 = -2, and the items fill s[-2] to s[0].
      begin -= items.count;
      Reinsert(items, s, pos, begin, request);
    } else {
      end = begin;  // used up: the taken items stay held, nothing is folded
    }
  } else if (pieces) {
    // Backward: this piece lies before the one folded last. Its tail may join the characters
    // held from the start of that piece; they follow it in the text.
    if (heldCount_ > 0) {
      HeldItems later;
      TakeStore(&later);
      // later.count is reserved so that the items put back below still fit. The tail is added
      // first because it comes before them in the text.
      HoldTail(s, pos, 0, &end, later.count);
      for (int32_t m = 0; m < later.count; ++m)
        AddItem(later.chars[m], later.lengths[m], later.positions[m]);
    }
    if (end > 0 || request.lastPiece) {
      // Write every held item directly behind the rest of the piece (the caller keeps room).
      HeldItems items;
      TakeStore(&items);
      const int32_t rest = end;
      if (!request.lastPiece) {
        int32_t taken = 0;
        // In this direction the head is what waits for the next call. It goes into the store only
        // after TakeStore has emptied it.
        begin = TakeHead(s, pos, rest, &taken);
      }
      Reinsert(items, s, pos, rest, request);
      end = rest + items.count;
    } else {
      begin = end = 0;  // used up: the taken items stay held, nothing is folded
    }
  }
  // The map counts from here, so index 0 is s[begin], which may be a reinserted item.
  sourceStart_ = s + begin;
  request.outCallerPositions = pos ? pos + begin : nullptr;
  const int32_t n = end - begin;
  if (!Reserve(n, true) || !FoldRange(s + begin, n, map_)) {
    status_ = kQlas4ErrMemory;
    request_ = nullptr;
    return 0;
  }
  // Set again because Reserve and Append may have moved out_ since the start of the call.
  request.outText = out_;
  request.outLength = outLength_;
  request.covered = n;
  request.outMap = request.wantMap == 1 ? map_ : nullptr;
  if (flags_ & AimaiIterationMarks) {
    if (request.lastPiece) {
      remembered_[0] = 0;
    } else if (outLength_ > 0) {
      // A half-width kana with its mark is remembered as two characters, so that an iteration mark
      // opening the next piece repeats both. A piece without output leaves the earlier memory in
      // place.
      if (outLength_ >= 2 && CheckVoicedPair(out_[outLength_ - 2], out_[outLength_ - 1]) == 2 &&
          out_[outLength_ - 2] >= 0xFF61) {
        remembered_[0] = out_[outLength_ - 2];
        remembered_[1] = out_[outLength_ - 1];
        remembered_[2] = 0;
      } else {
        remembered_[0] = out_[outLength_ - 1];
        remembered_[1] = 0;
      }
    }
  }
  if (request.lastPiece) {
    heldCount_ = 0;
    heldChars_[0] = 0;
  }
  status_ = 0;
  request_ = nullptr;
  return 1;
}

uint32_t CAimai4::AnalyzeTerm(uint32_t flags, const QlasChar* term, int32_t* attributes,
                              int32_t* boundary) {
  // Just the options in 0x1B000 are applied here, and they stay set on the object afterwards. The
  // full flags are used below to work out the boundary bits.
  SetOptions(AimaiOptions{level_, flags & 0x1B000});
  const int32_t length = int32_t(std::wcslen(term));
  NormalizeRequest request = {};
  // The folding may move held characters; fold a private copy of the term.
  QlasChar* copy = static_cast<QlasChar*>(QlasAlloc(sizeof(QlasChar) * size_t(length + 1)));
  // The terminator is folded too, so folded counts it. If the copy or the folding fails, the term
  // itself is examined with the same count.
  int32_t folded = length + 1;
  const QlasChar* foldedText = term;
  if (copy) {
    std::memcpy(copy, term, sizeof(QlasChar) * size_t(length + 1));
    request.text = copy;
    request.length = length + 1;
    request.wantMap = 1;
    request.lastPiece = 1;
    request.forward = 1;
    if (Normalize(request)) {
      folded = request.outLength;
      foldedText = request.outText;
    }
  }
  *attributes = 0;
  *boundary = 0;
  // Each of these stays true until a character disproves it, so an empty term gets all three
  // attributes, 0xE00.
  bool allKanji = true, noVariant = true, noMark = true;
  for (int32_t i = 0; i < length; ++i) {
    const QlasChar c = term[i];
    if (!((c >= 0x4E00 && c <= 0xABFF) || c == 0xF929 || c == 0xF9DC || (c >= 0xFA0E && c <= 0xFA2D)))
      allKanji = false;
    if (IsVariantKanji(c) || IsVariantStandard(c)) noVariant = false;
    if (In(L"々ゝゞヽヾ", c)) noMark = false;
  }
  if (allKanji) *attributes |= 0x200;
  if (noVariant) *attributes |= 0x800;
  if (noMark) *attributes |= 0x400;
  uint32_t a = flags;
  if (allKanji) {
    // For a term made of kanji alone, the flags are cut to this mask and boundary stays 0.
    a &= 0x3E03F000;
  } else {
    // Boundary options: the folds that could join the term's first or last characters to
    // the text around a hit.
    const int32_t n = folded - 1;  // without the terminator
    uint32_t r = 0;
    const bool blanks = (a & AimaiDropBlanks) != 0;
    auto skip = [&](QlasChar c) { return blanks && QlasIsBlank(c); };
    int32_t last = n - 1;
    while (last >= 0 && skip(foldedText[last])) --last;
    int32_t before = last - 1;
    while (before >= 0 && skip(foldedText[before])) --before;
    bool done = false;
    if (last >= 0 && before >= 0)
      done = LookPair(kEndPairs, foldedText[before], foldedText[last], a, &r);
    if (!done && last >= 0) {
      // Both tables are consulted because they overlap: つ adds 0x200 from the first and, if 0x800
      // is on, 0x880 from the second, 0xA80 together. The final AND with a removes options the
      // caller did not choose.
      LookSingle(kEndFirst, foldedText[last], a, &r);
      LookSingle(kEndSecond, foldedText[last], a, &r);
    }
    int32_t first = 0;
    while (first < n && skip(foldedText[first])) ++first;
    int32_t next = first + 1;
    while (next < n && skip(foldedText[next])) ++next;
    if (first < n) {
      if (!(next < n && LookPair(kStartPairs, foldedText[first], foldedText[next], a, &r)))
        LookSingle(kStartFirst, foldedText[first], a, &r);
    }
    *boundary = int32_t(a & r);
  }
  if (noVariant) a &= ~uint32_t(AimaiKanjiVariants);
  // The boundary bits were worked out before this, so they may still name options removed here.
  if (folded - 1 <= 1) a &= ~uint32_t(0x80000 | 0x100000 | 0x400000 | 0x800000);
  QlasFree(copy);
  return a;
}

// Returns one block with the pointers first and the characters behind them, so a single QlasFree
// releases it. Each set starts with the character itself and ends with 0. Null means either flags
// outside 0x3F000 or no memory.
QlasChar** CAimai4::BuildAlternatives(uint32_t flags, const QlasChar* text) {
  if (flags & ~0x3F000u) return nullptr;
  const int32_t n = int32_t(std::wcslen(text));
  // Starts with room for four characters per position and tries again with one more each time the
  // pool overflows.
  for (int32_t perChar = 4;; ++perChar) {
    const size_t pool = size_t(n) * size_t(perChar) + 1;
    void* block = QlasAlloc(sizeof(QlasChar*) * size_t(n ? n : 1) + sizeof(QlasChar) * pool);
    if (!block) return nullptr;
    QlasChar** sets = static_cast<QlasChar**>(block);
    QlasChar* chars = reinterpret_cast<QlasChar*>(sets + (n ? n : 1));
    size_t used = 0;
    bool overflow = false;
    auto put = [&](QlasChar c) {
      if (used >= pool) overflow = true; else chars[used++] = c;
    };
    for (int32_t j = 0; j < n && !overflow; ++j) {
      const QlasChar c = text[j];
      sets[j] = chars + used;
      put(c);
      if (flags & AimaiKanjiVariants) {
        const QlasChar standard = VariantStandard(c);
        if (standard != c) put(standard);
        QlasChar variants[8];
        const int32_t count = QlasVariantsOf(standard, variants, 8);
        // count may exceed 8, but only 8 were stored, hence the second limit.
        for (int32_t v = 0; v < count && v < 8; ++v)
          if (variants[v] != c) put(variants[v]);
      }
      if ((flags & AimaiLongVowelIsHyphen) && !(flags & AimaiDropLongVowel)) {
        if (c == L'-') put(0xFF70);
        else if (c == 0xFF70) put(L'-');
        else if (c == 0x30FC) put(0xFF0D);
        else if (c == 0xFF0D) put(0x30FC);
      }
      put(0);
    }
    if (!overflow) return sets;
    QlasFree(block);
  }
}

// Flags of 0 stand for the current options. The result lies in skip_ and is overwritten by the
// next call. At most 3 + 8 + 4 characters and a terminator are written, so skip_ needs 16 slots.
const QlasChar* CAimai4::GetSkipChars(uint32_t flags) {
  const uint32_t f = flags ? flags : flags_;
  int32_t n = 0;
  auto add = [&](const wchar_t* chars) {
    for (; *chars; ++chars) skip_[n++] = *chars;
  };
  if (f & AimaiDropBlanks) add(L" \t\u3000");
  if (f & AimaiDropSymbols) add(L".･_/．・＿／");
  switch (f & 0x13000) {
    case 0x1000: add(L"ｰー"); break;
    case 0x10000: add(L"－-"); break;
    case 0x3000: case 0x11000: case 0x13000: add(L"－-ｰー"); break;
    default: break;
  }
  skip_[n] = 0;
  return skip_;
}

const QlasChar* CAimai4::GetIterationMarks(uint32_t flags) const {
  const uint32_t f = flags ? flags : flags_;
  return (f & AimaiIterationMarks) ? L"ヽヾゝゞ々" : nullptr;
}

// Returns 2 when next is a half-width mark that fits previous, -1 when the mark has nothing before
// it, and 1 otherwise. 0xFF76 with 0xFF9E gives 2, with 0xFF9F 1. Full-width marks also give 1.
int32_t CAimai4::CheckVoicedPair(QlasChar previous, QlasChar next) {
  if (next == 0xFF9E) {
    if (previous == 0) return -1;
    return previous == 0xFF73 || (previous >= 0xFF76 && previous <= 0xFF84) ||
                   (previous >= 0xFF8A && previous <= 0xFF8E) ? 2 : 1;
  }
  if (next == 0xFF9F) {
    if (previous == 0) return -1;
    return previous >= 0xFF8A && previous <= 0xFF8E ? 2 : 1;
  }
  return 1;
}
