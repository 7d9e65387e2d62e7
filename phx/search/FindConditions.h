// The conditions of the find command: each tests one property of a photo entry (file name,
// memo, keywords, file date, shooting date) or, in album-name mode, of an album or group.
// They are joined left to right with OR and AND over a three-valued result, without
// precedence: rows A, B (OR), C (AND) give (A or B) and C. Text conditions match through
// the fuzzy text-search library, compiled afresh for every run with the options of the
// moment. One list for the whole program keeps the conditions of the last OK of the find
// dialog. Window thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/base/SearchSettingsDefaults.h"

class CQlas4System;
class PhxCategory;
class PhxErrorLog;
class PhxGroup;
class PhxItemInfo;

// Three-valued result of a condition.
constexpr int32_t kFindFalse = 0;
constexpr int32_t kFindTrue = 1;
constexpr int32_t kFindNotApplicable = 2;

// Combination words.
constexpr int32_t kJoinNone = 0;
constexpr int32_t kJoinOr = 1;
constexpr int32_t kJoinAnd = 2;

// Date modes.
constexpr int32_t kDateOnOrAfter = 0;
constexpr int32_t kDateSameDay = 1;
constexpr int32_t kDateOnOrBefore = 2;

// The search block of the preferences file in force.
SearchSettings& GetSearchSettings();

struct FindDate {
  uint16_t year = 0, month = 0, day = 0;
  // Taken from the stored words as they are, so that an impossible date compares by its
  // numbers.
  static FindDate FromDosDate(uint16_t word);
  static FindDate FromExifDate(uint32_t packed);
  bool IsOnOrBefore(const FindDate& o) const;
  bool IsOnOrAfter(const FindDate& o) const;
  bool Equals(const FindDate& o) const { return year == o.year && month == o.month && day == o.day; }
};

// What a condition writes back into a find-dialog row.
class FindRow {
 public:
  virtual ~FindRow() = default;
  virtual void SetCombination(int32_t word) = 0;
  virtual void ResetValues() = 0;
  virtual void SetDate(const FindDate& date, int32_t mode) = 0;
  virtual void SetText(const char* text, int32_t negation) = 0;
  // "名前", "ﾒﾓ", "ｷｰﾜｰﾄﾞ", "日付" or "撮影日".
  virtual void SetType(const char* type) = 0;
};

class FindCondition {
 public:
  explicit FindCondition(int32_t combination) : combination_(combination) {}
  virtual ~FindCondition() = default;
  virtual bool Prepare() { return true; }
  virtual void Release() {}
  virtual void ToControls(FindRow& row) const;
  virtual int32_t MatchItem(PhxItemInfo& entry) = 0;
  virtual int32_t MatchAlbum(PhxCategory& /*album*/) { return kFindNotApplicable; }
  virtual int32_t MatchGroup(PhxGroup& /*group*/) { return kFindNotApplicable; }
  int32_t Combination() const { return combination_; }

 private:
  int32_t combination_;
};

class FindDateCondition : public FindCondition {
 public:
  FindDateCondition(int32_t combination, FindDate date, int32_t mode)
      : FindCondition(combination), date_(date), mode_(mode) {}
  void ToControls(FindRow& row) const override;
  int32_t MatchItem(PhxItemInfo& entry) override;
  int32_t MatchAlbum(PhxCategory& album) override;
  int32_t MatchGroup(PhxGroup&) override { return kFindNotApplicable; }
  int32_t Compare(const FindDate& date) const;
  const FindDate& Date() const { return date_; }
  int32_t Mode() const { return mode_; }

 private:
  FindDate date_;
  int32_t mode_;
};

class FindExifCondition : public FindDateCondition {
 public:
  using FindDateCondition::FindDateCondition;
  void ToControls(FindRow& row) const override;
  int32_t MatchItem(PhxItemInfo& entry) override;
  int32_t MatchAlbum(PhxCategory&) override { return kFindNotApplicable; }
};

class FindStringCondition : public FindCondition {
 public:
  // The log is the list's, not owned.
  FindStringCondition(int32_t combination, PhxErrorLog* log, int32_t negation, const char* text);
  ~FindStringCondition() override;
  bool Prepare() override;
  void Release() override;
  void ToControls(FindRow& row) const override;
  int32_t MatchItem(PhxItemInfo& entry) override;
  int32_t MatchAlbum(PhxCategory& album) override;
  int32_t MatchGroup(PhxGroup& group) override;
  virtual int32_t TestAlbum(PhxCategory&) { return kFindNotApplicable; }
  virtual int32_t TestGroup(PhxGroup&) { return kFindNotApplicable; }
  virtual bool TestItem(PhxItemInfo& entry) = 0;
  bool MatchText(const char* text);
  const char* Text() const { return text_; }
  int32_t Negation() const { return negation_; }

 private:
  int32_t Negate(int32_t r) const;

  PhxErrorLog* log_;
  int32_t negation_;
  char text_[512] = {};
  CQlas4System* system_ = nullptr;
};

class FindKeywordCondition : public FindStringCondition {
 public:
  using FindStringCondition::FindStringCondition;
  void ToControls(FindRow& row) const override;
  bool TestItem(PhxItemInfo& entry) override;
};

class FindMemoCondition : public FindStringCondition {
 public:
  using FindStringCondition::FindStringCondition;
  void ToControls(FindRow& row) const override;
  bool TestItem(PhxItemInfo& entry) override;
};

class FindNameCondition : public FindStringCondition {
 public:
  using FindStringCondition::FindStringCondition;
  void ToControls(FindRow& row) const override;
  int32_t TestAlbum(PhxCategory& album) override;
  int32_t TestGroup(PhxGroup& group) override;
  bool TestItem(PhxItemInfo& entry) override;
};

class FindConditions {
 public:
  FindConditions();
  ~FindConditions();
  FindConditions(const FindConditions&) = delete;
  FindConditions& operator=(const FindConditions&) = delete;

  int32_t Count() const { return static_cast<int32_t>(list_.size()); }
  FindCondition* Get(int32_t index) const;
  int32_t Add(FindCondition* condition);
  void Clear();

  bool EnsureLog();
  PhxErrorLog* Log() const { return log_.get(); }
  void ClearLog();
  void ShowAndClearLog();

  bool PrepareAll();
  void ReleaseAll();
  bool MatchItem(PhxItemInfo& entry);
  bool MatchAlbum(PhxCategory& album);
  bool MatchGroup(PhxGroup& group);

 private:
  template <class F>
  bool Combine(F test);

  std::vector<std::unique_ptr<FindCondition>> list_;
  std::unique_ptr<PhxErrorLog> log_;
};

// How the search's error list is shown (the list dialog unless another is put in place).
using SearchLogShower = void (*)(PhxErrorLog& log);
void SetSearchLogShower(SearchLogShower shower);

// The one list of the program (made on first use, destroyed by DestroySearchGlobals).
FindConditions& GetFindConditions();
void DestroySearchGlobals();

namespace QlasFunctions {
// The option record of the current settings: 0x48 without case sensitivity, 0x1FFFFB4 with
// ambiguous matching.
uint32_t OptionFlags(const SearchSettings& settings);
// A compiled system, or none with the failure in the log.
CQlas4System* Compile(const char* text, PhxErrorLog* log);
// Sets the options, dropping those the expression contradicts.
void SetOptions(CQlas4System* system, int32_t level, uint32_t* flags);
bool Match(CQlas4System* system, const char* text, PhxErrorLog* log);
void Delete(CQlas4System* system);
// What Compile last handed to the library (UTF-16 expression and option flags).
const std::wstring& LastExpression();
uint32_t LastOptionFlags();
}  // namespace QlasFunctions

// Copies source, doubling every single-byte backslash; double-byte characters are copied
// whole. dest needs room for twice the source's length plus 1.
void EscapeBackslashes(char* dest, const char* source);
// Throws the exception of a library error code (0: nothing).
void RaiseQlasError(int32_t code);

// Inside a catch block: the caught failure into the log, its text, or else the code of an
// unknown failure (none without a log).
void LogCurrentFailure(PhxErrorLog* log);
