/*
 * Judges items, albums and groups against a list of date and text conditions joined by "and" and
 * "or". Text conditions must first be compiled by PrepareAll, which fixes the search options in
 * force at that moment; the Match calls then run the compiled expression on one text after
 * another, and ReleaseAll frees it. Failures in the text library travel as exceptions inside this
 * code, but Compile and Match catch them, write them to the log and answer null or false. The
 * list, the log shower and the last expression and flags are globals without locking.
 */
#include "phx/search/FindConditions.h"

#include <windows.h>

#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/SearchStrings.h"
#include "phx/core/catalog/SearchText.h"
#include "phx/search/qlas/Qlas4.h"
#include "platform/Sjis.h"

namespace {

constexpr int32_t kUnknownFailureCode = 0x7FFF;
constexpr unsigned kOutOfMemoryId = 32761;

std::wstring gLastExpression;
uint32_t gLastFlags = 0;


std::wstring ToSearchText(const char* text) {
  std::wstring out;
  // A failed conversion is an error only when there was text to convert; null and empty text give
  // an empty string.
  if (!SjisToSearchText(text, -1, &out) && text && *text) ThrowMessage(kOutOfMemoryId);
  return out;
}

}  // namespace

SearchSettings& GetSearchSettings() {
  static_assert(sizeof(PreferenceBlocks::search) == sizeof(SearchSettings), "the search block is the record");
  // The reference lies directly over the preference block, so a write through it changes the
  // preferences. The assertion above guards the size only, not the order of the fields.
  return *reinterpret_cast<SearchSettings*>(GetPreferenceBlocks().search);
}

// ---- dates -------------------------------------------------------------------------------

FindDate FindDate::FromDosDate(uint16_t word) {
  // The year sits in the top 7 bits counted from 1980, the month in the next 4 and the day in the
  // low 5: 0x3021 gives 1980 + 24 = 2004, month 1, day 1. A word of 0 gives 1980 with month and
  // day 0, which sorts before any real date.
  FindDate d;
  d.year = static_cast<uint16_t>(1980 + (word >> 9));
  d.month = static_cast<uint16_t>((word >> 5) & 0x0F);
  d.day = static_cast<uint16_t>(word & 0x1F);
  return d;
}

FindDate FindDate::FromExifDate(uint32_t packed) {
  // The year is the high 16 bits, then one byte each for month and day: 0x07D40C1F gives 2004, 12,
  // 31.
  FindDate d;
  d.year = static_cast<uint16_t>(packed >> 16);
  d.month = static_cast<uint16_t>((packed >> 8) & 0xFF);
  d.day = static_cast<uint16_t>(packed & 0xFF);
  return d;
}

namespace {
int32_t Order(const FindDate& a, const FindDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}
}  // namespace

bool FindDate::IsOnOrBefore(const FindDate& o) const { return Order(*this, o) <= 0; }
bool FindDate::IsOnOrAfter(const FindDate& o) const { return Order(*this, o) >= 0; }

// ---- conditions --------------------------------------------------------------------------

void FindCondition::ToControls(FindRow& row) const {
  row.SetCombination(combination_);
  row.ResetValues();
}

void FindDateCondition::ToControls(FindRow& row) const {
  FindCondition::ToControls(row);
  row.SetDate(date_, mode_);
  row.SetType("日付");
}

int32_t FindDateCondition::Compare(const FindDate& date) const {
  switch (mode_) {
    case kDateOnOrAfter: return date.IsOnOrAfter(date_) ? 1 : 0;
    case kDateSameDay: return date.Equals(date_) ? 1 : 0;
    case kDateOnOrBefore: return date.IsOnOrBefore(date_) ? 1 : 0;
    default: return 0;
  }
}

int32_t FindDateCondition::MatchItem(PhxItemInfo& entry) {
  // A part is not judged by its date; Combine then lets the other conditions decide.
  if (entry.Record().flags & kItemPart) return kFindNotApplicable;
  return Compare(FindDate::FromDosDate(entry.Record().date));
}

int32_t FindDateCondition::MatchAlbum(PhxCategory& album) {
  return Compare(FindDate::FromDosDate(album.Record().libraryDate));
}

void FindExifCondition::ToControls(FindRow& row) const {
  FindDateCondition::ToControls(row);
  // Must follow the base call, which has just set the type of the plain date condition.
  row.SetType("撮影日");
}

int32_t FindExifCondition::MatchItem(PhxItemInfo& entry) {
  const ItemRecord& r = entry.Record();
  // The shot date counts as missing only when date and time are both 0; the time plays no part in
  // the comparison itself.
  if (r.shotDate == 0 && r.shotTime == 0) return kFindNotApplicable;
  return Compare(FindDate::FromExifDate(r.shotDate));
}

FindStringCondition::FindStringCondition(int32_t combination, PhxErrorLog* log, int32_t negation, const char* text)
    : FindCondition(combination), log_(log), negation_(negation) {
  // Longer text is cut. strncpy leaves the last byte alone, so text_ must already be zeroed for a
  // cut text to stay terminated.
  std::strncpy(text_, text ? text : "", sizeof text_ - 1);
}

FindStringCondition::~FindStringCondition() { Release(); }

// An expression already compiled is kept, so changed search options take effect only after
// Release. A failed compile leaves system_ null and is tried again on the next call.
bool FindStringCondition::Prepare() {
  if (!system_) system_ = QlasFunctions::Compile(text_, log_);
  return system_ != nullptr;
}

void FindStringCondition::Release() {
  QlasFunctions::Delete(system_);
  system_ = nullptr;
}

void FindStringCondition::ToControls(FindRow& row) const {
  FindCondition::ToControls(row);
  row.SetText(text_, negation_);
}

int32_t FindStringCondition::MatchItem(PhxItemInfo& entry) {
  const bool t = TestItem(entry);
  return negation_ == 1 ? (t ? 0 : 1) : (t ? 1 : 0);
}

int32_t FindStringCondition::Negate(int32_t r) const {
  if (negation_ != 1) return r;
  // Results other than 0 and 1 pass unchanged, so negation cannot turn "not applicable" into a
  // hit.
  return r == 0 ? 1 : r == 1 ? 0 : r;
}

int32_t FindStringCondition::MatchAlbum(PhxCategory& album) { return Negate(TestAlbum(album)); }
int32_t FindStringCondition::MatchGroup(PhxGroup& group) { return Negate(TestGroup(group)); }

bool FindStringCondition::MatchText(const char* text) { return QlasFunctions::Match(system_, text, log_); }

void FindKeywordCondition::ToControls(FindRow& row) const {
  FindStringCondition::ToControls(row);
  row.SetType("ｷｰﾜｰﾄﾞ");
}

// Keywords are tested one at a time, so the whole expression has to be met by a single keyword.
bool FindKeywordCondition::TestItem(PhxItemInfo& entry) {
  // The walk goes on while keywords do not match and stops at the first that does.
  return !entry.Keywords().ForEach(
      [](const std::string& keyword, void* self) {
        return !static_cast<FindKeywordCondition*>(self)->MatchText(keyword.c_str());
      },
      this);
}

void FindMemoCondition::ToControls(FindRow& row) const {
  FindStringCondition::ToControls(row);
  row.SetType("ﾒﾓ");
}

// The memo as it lies in memory: a search over the whole catalog makes no string of each.
// An empty memo is no string to be made either.
bool FindMemoCondition::TestItem(PhxItemInfo& entry) {
  // An item with an empty memo fails here without asking the library, so a negated memo condition
  // accepts it.
  const char* memo = entry.MemoText();
  return (*memo || !entry.Memo().empty()) && MatchText(memo);
}

void FindNameCondition::ToControls(FindRow& row) const {
  FindStringCondition::ToControls(row);
  row.SetType("名前");
}

int32_t FindNameCondition::TestAlbum(PhxCategory& album) { return MatchText(album.Name()) ? 1 : 0; }
int32_t FindNameCondition::TestGroup(PhxGroup& group) { return MatchText(group.Name()) ? 1 : 0; }
bool FindNameCondition::TestItem(PhxItemInfo& entry) { return MatchText(entry.Record().name); }

// ---- the list ----------------------------------------------------------------------------

FindConditions::FindConditions() { list_.reserve(5); }
FindConditions::~FindConditions() { Clear(); }

FindCondition* FindConditions::Get(int32_t index) const {
  return index >= 0 && index < Count() ? list_[static_cast<size_t>(index)].get() : nullptr;
}

// Takes ownership: the list deletes the condition in Clear, and pointers from Get are dead after
// that.
int32_t FindConditions::Add(FindCondition* condition) {
  list_.emplace_back(condition);
  return Count() - 1;
}

void FindConditions::Clear() { list_.clear(); }

bool FindConditions::EnsureLog() {
  if (log_) return true;
  // Failure to build the log is answered as false, so callers need not catch anything.
  try {
    log_.reset(new PhxErrorLog(true, false));
  } catch (...) {
    return false;
  }
  return true;
}

void FindConditions::ClearLog() {
  if (log_) log_->Clear();
}

namespace {
SearchLogShower gShower = nullptr;
}

void SetSearchLogShower(SearchLogShower shower) { gShower = shower; }

void FindConditions::ShowAndClearLog() {
  if (!log_ || !log_->HasSomethingToShow()) return;
  if (gShower)
    gShower(*log_);
  else
    log_->Show();
  // Cleared whichever way it was shown, so the same failures do not come up again with the next
  // search.
  log_->Clear();
}

// Stops at the first failure; conditions compiled before it stay compiled until ReleaseAll.
bool FindConditions::PrepareAll() {
  for (auto& c : list_)
    if (!c->Prepare()) return false;
  return true;
}

void FindConditions::ReleaseAll() {
  for (auto& c : list_) c->Release();
}

// Works strictly from left to right, with no precedence of "and" over "or": with A = 1, B = 0, C =
// 0, "A or B and C" is taken as (A or B) and C, which is 0. A condition that cannot change the
// value is not tested at all, and one joined by kJoinNone starts afresh, dropping what came
// before.
template <class F>
bool FindConditions::Combine(F test) {
  int32_t v = 0;
  for (auto& c : list_) {
    switch (c->Combination()) {
      case kJoinNone: v = test(*c); break;
      case kJoinOr:
        // After a 0 only a clear 1 counts, so a result of 2 leaves the value at 0. If the value so
        // far is 2, the next result replaces it.
        if (v == 0) v = test(*c) == 1 ? 1 : 0;
        else if (v == 2) v = test(*c);
        break;
      case kJoinAnd:
        // After a 1 only a clear 0 refuses, so a result of 2 leaves the value at 1.
        if (v == 1) v = test(*c) == 0 ? 0 : 1;
        else if (v == 2) v = test(*c);
        break;
      default: break;
    }
  }
  // A value still at 2 is no match, and neither is an empty list, which leaves the starting 0.
  return v == 1;
}

bool FindConditions::MatchItem(PhxItemInfo& entry) {
  return Combine([&](FindCondition& c) { return c.MatchItem(entry); });
}
bool FindConditions::MatchAlbum(PhxCategory& album) {
  return Combine([&](FindCondition& c) { return c.MatchAlbum(album); });
}
bool FindConditions::MatchGroup(PhxGroup& group) {
  return Combine([&](FindCondition& c) { return c.MatchGroup(group); });
}

namespace {
std::unique_ptr<FindConditions> gConditions;
}

FindConditions& GetFindConditions() {
  if (!gConditions) gConditions.reset(new FindConditions);
  return *gConditions;
}

// References got from GetFindConditions end here; a later call would build a new, empty list.
void DestroySearchGlobals() { gConditions.reset(); }

// ---- the text-search library -------------------------------------------------------------

void EscapeBackslashes(char* dest, const char* source) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  while (*s) {
    // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash, as in 0x95
    // 0x5C. Pairs are therefore copied whole, and only a backslash standing alone is doubled.
    if (sjis::IsLeadByte(*s)) {
      *dest++ = static_cast<char>(*s++);
      // Text cut off after a lead byte ends here, before the terminator could be taken for the
      // second byte and stepped over.
      if (!*s) break;
      *dest++ = static_cast<char>(*s++);
      continue;
    }
    if (*s == '\\') *dest++ = '\\';
    *dest++ = static_cast<char>(*s++);
  }
  *dest = '\0';
}

void RaiseQlasError(int32_t code) {
  // Code 0 returns without throwing. ThrowMessage must not return, or case 1 would run on into
  // case 2.
  switch (code) {
    case 0: return;
    case 1: ThrowMessage(kOutOfMemoryId);
    case 2: throw PhxException(std::string("検索式が不正です。"));
    case 3: throw PhxException(FormatSearchText(kStrLibraryVersion, "OVQLAS.DLL"));
    case 5: throw PhxException(std::string("検索式と検索オプションに矛盾があります。"));
    default: throw PhxException(std::string("検索できませんでした。"));
  }
}

namespace QlasFunctions {

uint32_t OptionFlags(const SearchSettings& settings) {
  uint32_t flags = 0;
  // The two masks share no bits, so each setting acts on its own: with case ignored and ambiguous
  // search on, the flags are 0x48 | 0x1FFFFB4 = 0x1FFFFFC.
  if (settings.caseSensitive == 0) flags |= 0x48;
  if (settings.ambiguous != 0) flags |= 0x1FFFFB4;
  return flags;
}

// The library answers non-zero when it took the options. On a conflict (error 5) the bits the
// expression contradicts are dropped and the rest set again; the flags then in force are given
// back.
void SetOptions(CQlas4System* system, int32_t level, uint32_t* flags) {
  AimaiOptions options{level, *flags};
  if (Qlas4SystemSetOptions(system, &options) != 0) return;
  const int32_t e = Qlas4SystemGetError(system);
  if (e != kQlas4ErrConflict) RaiseQlasError(e);
  int32_t count = 0;
  const Qlas4Conflict* conflicts = Qlas4SystemGetConflicts(system, &count);
  // Flags of 0x1FFFFFC with a conflict on 0x48 become 0x1FFFFB4. A null conflict list drops
  // nothing.
  for (int32_t i = 0; conflicts && i < count; ++i) options.flags &= ~conflicts[i].bits;
  *flags = options.flags;
  if (Qlas4SystemSetOptions(system, &options) == 0) RaiseQlasError(Qlas4SystemGetError(system));
}

CQlas4System* Compile(const char* text, PhxErrorLog* log) {
  // Declared outside the try so that the handler can delete a system whose options were refused.
  CQlas4System* system = nullptr;
  try {
    const size_t n = std::strlen(text ? text : "");
    // In the worst case each byte is a backslash and doubles; the extra byte is for the
    // terminator.
    std::vector<char> escaped(2 * n + 1);
    EscapeBackslashes(escaped.data(), text ? text : "");
    const std::wstring expression = ToSearchText(escaped.data());
    // Kept before compiling, so LastExpression also tells of an expression the library refused.
    gLastExpression = expression;
    int32_t error = 0;
    system = Qlas4SystemCreate(expression.c_str(), -1, &error);
    // A missing system must throw even when the library reports 0, so 4 stands in and reaches the
    // default message.
    if (!system) RaiseQlasError(error ? error : 4);
    uint32_t flags = OptionFlags(GetSearchSettings());
    // Set twice: the flags asked for stay on record if SetOptions throws, otherwise those in force
    // replace them below.
    gLastFlags = flags;
    SetOptions(system, -1, &flags);
    gLastFlags = flags;
    return system;
  } catch (...) {
    LogCurrentFailure(log);
    Delete(system);
    return nullptr;
  }
}

bool Match(CQlas4System* system, const char* text, PhxErrorLog* log) {
  if (!system) return false;
  try {
    const std::wstring converted = ToSearchText(text ? text : "");
    // The library works with room for 32 characters on either side of the text.
    std::wstring buffer(32, L'\0');
    buffer += converted;
    // For a text of 5 characters the buffer holds 32 + 5 + 33 = 70, the last one serving as
    // terminator. Index 32 exists even for an empty text.
    buffer.append(33, L'\0');
    // The same system serves one text after another, so it is reset before each match.
    Qlas4SystemReset(system);
    static const int32_t kKinds[1] = {1};
    Qlas4MatchRequest request{};
    request.kindCount = 1;
    request.kinds = kKinds;
    request.text = &buffer[32];
    request.length = static_cast<int32_t>(converted.size());
    request.lastPiece = 1;
    request.matchKind = 0;
    const int32_t r = Qlas4SystemMatch(system, &request);
    if (r == -1) RaiseQlasError(Qlas4SystemGetError(system));
    // Found pieces alone do not make a hit: the expression as a whole is then evaluated, and only
    // 1 or 5 counts.
    if (r > 0) {
      const int32_t e = Qlas4SystemEvaluate(system);
      return e == 1 || e == 5;
    }
    return false;
  } catch (...) {
    LogCurrentFailure(log);
    return false;
  }
}

void Delete(CQlas4System* system) {
  if (system) Qlas4SystemDelete(system);
}

const std::wstring& LastExpression() { return gLastExpression; }
uint32_t LastOptionFlags() { return gLastFlags; }

}  // namespace QlasFunctions

// Call it only from within a catch block: the bare throw below raises the current exception again
// to learn its type, and without one the program would terminate. With a null log the failure is
// dropped silently.
void LogCurrentFailure(PhxErrorLog* log) {
  if (!log) return;
  try {
    throw;
  } catch (const std::exception& e) {
    // The program's words for it, never a library's English text.
    const std::string text = ExceptionText(e);
    if (!text.empty()) log->AddText(text.c_str());
    else log->AddCode(kUnknownFailureCode);
  } catch (...) {
    log->AddCode(kUnknownFailureCode);
  }
}
