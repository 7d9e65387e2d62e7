// CAimai4: the ambiguity matcher. It folds UTF-16 text into a canonical form under an
// option word (two texts that fold alike count as equal), records for every source
// character where its folded form went (or why it was dropped), and serves the pattern
// builder with the option word that matters for a term, per-character alternative sets,
// the characters the options drop and the iteration marks. The output buffer and the
// position map belong to the object and stay valid until its next Normalize or AnalyzeTerm.
#pragma once
#include <cstddef>
#include <cstdint>

#include "phx/search/qlas/Qlas4.h"

struct NormalizeRequest {
  QlasChar* text;  // the piece to fold; need not be terminated
  int32_t length;
  int32_t wantMap;
  int32_t lastPiece;
  int32_t* callerPositions;  // optional, one per source character
  int32_t forward;
  QlasChar* outText;
  int32_t outLength;
  int32_t covered;
  int32_t* outMap;
  int32_t* reinsertedLengths;
  int32_t reinsertedCount;
  int32_t* outCallerPositions;
};

// Drop codes in position maps.
enum : int32_t {
  kDropPeriod = -100,
  kDropHyphen = -101,
  kDropLongVowel = -102,
  kDropUnderscore = -103,
  kDropMiddleDot = -104,
  kDropSlash = -105,
  kDropBlank = -106,
  kDropTab = -107,
  kDropControl = -108,
};

// Allocation used by the library; tests swap in a failing one to reach the memory paths.
void* QlasAlloc(size_t bytes);
void QlasFree(void* block);
typedef bool (*QlasAllocHook)(size_t bytes);  // false makes the allocation fail
void QlasSetAllocHook(QlasAllocHook hook);

bool QlasIsBlank(QlasChar c);  // tab, space, ideographic space
// Writes the variants whose standard form is the given kanji; returns how many there are.
int32_t QlasVariantsOf(QlasChar standard, QlasChar* out, int32_t max);

class CAimai4 {
 public:
  static constexpr int kMaxHeld = 32;

  CAimai4(int32_t level, uint32_t flags, int32_t* status);
  ~CAimai4();
  CAimai4(const CAimai4&) = delete;
  CAimai4& operator=(const CAimai4&) = delete;

  static int32_t LevelCode(int32_t level);  // 200, 300, 400, or 0 when refused
  int32_t SetOptions(const AimaiOptions& options);
  int32_t GetOptions(AimaiOptions* options) const;
  int32_t Normalize(NormalizeRequest& request);
  uint32_t AnalyzeTerm(uint32_t flags, const QlasChar* term, int32_t* attributes,
                       int32_t* boundary);
  QlasChar** BuildAlternatives(uint32_t flags, const QlasChar* text);
  const QlasChar* GetSkipChars(uint32_t flags);
  const QlasChar* GetIterationMarks(uint32_t flags) const;
  static int32_t CheckVoicedPair(QlasChar previous, QlasChar next);

  int32_t Status() const { return status_; }
  void SetStatus(int32_t status) { status_ = status; }
  uint32_t Flags() const { return flags_; }
  int32_t Level() const { return level_; }
  // Where the characters of the last Normalize began (held characters re-inserted in front
  // of the caller's text move it back).
  const QlasChar* SourceStart() const { return sourceStart_; }
  int32_t HeldCount() const { return heldCount_; }
  // Forgets held characters and remembered output: the next Normalize starts a new text.
  void ClearPieces() {
    heldCount_ = 0;
    heldChars_[0] = 0;
    remembered_[0] = 0;
  }

  // Single-character lookups the rules and the tests share.
  static bool IsVariantKanji(QlasChar c);
  static bool IsVariantStandard(QlasChar c);
  static QlasChar VariantStandard(QlasChar c);

 private:
  bool Reserve(int32_t n, bool wantMap);
  bool Append(QlasChar c);
  bool Replace(QlasChar c);
  void SelectTables();
  bool FoldRange(const QlasChar* s, int32_t n, int32_t* map);
  int32_t FoldOne(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok);
  int32_t TrySequence(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok);
  int32_t TryHalfSequence(const QlasChar* s, int32_t n, int32_t i, int32_t* map, bool* ok);
  QlasChar Symbol(QlasChar c) const;
  QlasChar HalfKana(QlasChar c) const;
  bool IsBlank(QlasChar c) const;
  int32_t NextNonBlank(const QlasChar* s, int32_t n, int32_t i) const;
  int32_t PrevNonBlank(const QlasChar* s, int32_t i) const;
  struct HeldItems {
    QlasChar chars[kMaxHeld];
    int32_t lengths[kMaxHeld];
    int32_t positions[kMaxHeld];
    int32_t count;
  };
  // Holds the tail of [begin, *end); reserved items of the store are spoken for already.
  void HoldTail(QlasChar* s, int32_t* pos, int32_t begin, int32_t* end, int32_t reserved = 0);
  void TakeStore(HeldItems* items);
  void Reinsert(const HeldItems& items, QlasChar* s, int32_t* pos, int32_t at,
                NormalizeRequest& request);
  int32_t TakeHead(QlasChar* s, int32_t* pos, int32_t n, int32_t* itemsOut);
  void AddItem(QlasChar c, int32_t length, int32_t position);

  int32_t status_ = 0;
  int32_t level_ = 400;
  uint32_t flags_ = 0;
  NormalizeRequest* request_ = nullptr;
  QlasChar* out_ = nullptr;
  int32_t outCapacity_ = 0;
  int32_t* map_ = nullptr;
  int32_t mapCapacity_ = 0;
  QlasChar remembered_[3] = {};
  QlasChar heldChars_[kMaxHeld + 1] = {};
  int32_t heldLengths_[kMaxHeld] = {};
  int32_t heldCount_ = 0;
  int32_t heldPositions_[kMaxHeld] = {};
  const QlasChar* latin_ = nullptr;
  bool greek_ = false;
  const QlasChar* hiragana_ = nullptr;
  const QlasChar* halfVoiced_ = nullptr;
  bool symbolWide_ = false;
  const QlasChar* small_ = nullptr;
  QlasChar skip_[16] = {};
  // Beyond the record: the reinserted lengths reported to the caller and the last start.
  int32_t reinserted_[kMaxHeld * 2] = {};
  const QlasChar* sourceStart_ = nullptr;
  int32_t outLength_ = 0;
};
