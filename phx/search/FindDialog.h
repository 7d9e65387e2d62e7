// The find dialog: the scope, four options and one to five condition rows that read as
// sentences (名前 が … を 含む; 日付 が … 年 … 月 … 日 当日), joined by "または" and "かつ".
// OK turns the rows into the conditions of the program's list, stores the options in the
// settings and puts the typed words into the search-word history. The conditions of the
// last OK come back at the next opening.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/search/FindConditions.h"

class PhxData;
class RNumEdit;
class string_list;

// One condition row: 14 controls from 10512 + 15 * index.
class FindControls : public FindRow {
 public:
  enum : int {
    kLabel = 0, kType, kGa, kTextCombo, kTextEdit, kWo, kNegation,
    kYear, kNen, kMonth, kGatsu, kDay, kNichi, kDateMode, kCount
  };
  FindControls(TWindow* dialog, int index);
  int Id(int offset) const { return first_ + offset; }
  HWND Item(int offset) const;
  void Setup(const string_list& history);

  // FindRow
  void SetCombination(int32_t word) override;
  void ResetValues() override;
  void SetDate(const FindDate& date, int32_t mode) override;
  void SetText(const char* text, int32_t negation) override;
  void SetType(const char* type) override;

  int32_t GetCombination() const;
  int32_t GetType() const;
  int32_t GetNegation() const;
  int32_t GetDateMode() const;
  FindDate GetDate() const;
  std::string GetText() const;
  HWND TextControl() const { return Item(textOffset_); }

  void ShowTextLayout();
  void ShowDateLayout();
  void UpdateLayout();
  void Hide();
  void Reset(int32_t word);
  void CopyFrom(const FindControls& other);
  bool IsShown() const;
  // The shown date fields hold numbers in their ranges (a message says which does not).
  bool DateValid() const;
  void SetAlbumNameMode(bool on);
  bool AlbumNameMode() const { return albumNameMode_ != 0; }
  void AddTextToHistory(string_list& history) const;

 private:
  std::string SelectedText(int offset) const;
  void Select(int offset, const char* text);
  void FillTypes(bool all);
  void Show(int offset, bool on);

  TWindow* dialog_;
  int first_;
  int textOffset_ = kTextEdit;
  RNumEdit* year_;
  RNumEdit* month_;
  RNumEdit* day_;
  uint8_t albumNameMode_ = 0;
  std::string savedType_;
};

class FindDialog : public PhxDialogBase {
 public:
  enum : int {
    kDialogId = 10500, kScopeFrame = 10501, kAlbumNames = 10502, kScope = 10503, kSubgroups = 10504,
    kOptionFrame = 10505, kCase = 10506, kAmbiguous = 10507, kRowFrame = 10508, kOr = 10509,
    kAnd = 10510, kDelete = 10511, kFirstRowId = 10512, kRowPitchIds = 15, kRows = 5
  };
  FindDialog(TWindow* parent, PhxData* catalog, FindConditions& conditions, uint32_t nodeId);
  ~FindDialog() override;

  void SetupWindow() override;
  FindControls& Row(int i) { return *rows_[static_cast<size_t>(i)]; }
  int ShownRows() const;
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row) { current_ = row; }

  void InsertRow(int32_t word);
  void CmOr() { InsertRow(kJoinOr); }
  void CmAnd() { InsertRow(kJoinAnd); }
  void CmDelete();
  void CmOk() override;
  bool CanClose() override;
  void ApplyAlbumNameMode();
  void UpdateRowButtons();
  void UpdateOkButton();
  void UpdateSubgroupCheck();
  void GrowBy(int dy);
  int RowPitch() const { return pitch_; }
  // The scope the combo's record holds: its id and the whole-catalog flag.
  uint32_t ScopeId() const;
  bool WholeCatalog() const;
  GroupTreeCombo* ScopeCombo() const { return scope_; }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvTimer(UINT id);
  void EvMove(const TPoint& origin);

 private:
  static void GroupComboChanged(GroupTreeCombo* combo, bool cancelled);
  int ValidRow(int row) const;
  void OnTypeChanged();

  PhxData* catalog_;
  FindConditions& conditions_;
  uint32_t nodeId_;
  GroupComboSetup scopeSetup_{};
  GroupTreeCombo* scope_;
  std::vector<std::unique_ptr<FindControls>> rows_;
  int current_ = -1;
  int top_ = 0, pitch_ = 0;

  DECLARE_RESPONSE_TABLE(FindDialog);
};

// The program's search-word history (most recent first), kept in the settings' 192 bytes.
string_list& SearchHistory();
void LoadSearchHistory(const char* field);
void SaveSearchHistory(char* field);
// The condition a row describes; none after a failure, which goes to the log.
FindCondition* MakeCondition(const FindControls& row, PhxErrorLog* log);
// Runs the dialog on the main window: true when it ended with OK.
bool RunFindDialog(PhxData& catalog, FindConditions& conditions, uint32_t nodeId);
