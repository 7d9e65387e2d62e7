/*
 * Shows the find conditions as rows of controls, lets the user add, delete and change rows, and on
 * OK builds a new condition list from them. SetupWindow fills the rows from the list through
 * ToControls; CmOk goes the other way through MakeCondition, then stores the settings and the word
 * history. The controls themselves hold a row's state: a visible type list means the row is in
 * use, an enabled year field means it has the date layout, and the label text is its combination
 * word. Rows in use stand together from row 0 without gaps, and current_ names the row that insert
 * and delete work on. A 100 ms timer keeps the buttons in step with focus and typing.
 */
#include "albumbase/PhxStrings.h"
#include "phx/search/FindDialog.h"

#include <windows.h>
#include <imm.h>

#include <cstring>
#include <exception>
#include <functional>

#include "framework/RNumEdit.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/PhxSizableDialog.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/string_list.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/search/SearchRun.h"

namespace {

// The name type must stay first: FillTypes(false), used for album-name mode, adds just the first
// entry.
const char* const kTypes[5] = {"名前", "ｷｰﾜｰﾄﾞ", "ﾒﾓ", "日付", "撮影日"};
constexpr UINT kRowTimer = 1;

// The length Windows reports can be larger than the text it then copies, so the result is cut at
// its first NUL.
std::string TextOf(HWND h) {
  const int n = ::GetWindowTextLengthA(h);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  ::GetWindowTextA(h, &text[0], n + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

bool IsDateType(const std::string& type) {
  return lstrcmpiA(type.c_str(), "日付") == 0 || lstrcmpiA(type.c_str(), "撮影日") == 0;
}

}  // namespace

// ---- history -------------------------------------------------------------------------------

string_list& SearchHistory() {
  static string_list history;
  return history;
}

// The field holds NUL-terminated words one after another, closed by an empty word. "ab", NUL, "c",
// NUL, NUL gives the word at 0, then the one at 3, and stops at 5. A list that already has words
// is left alone, so a later dialog keeps the history of the running program instead of reading the
// field again.
void LoadSearchHistory(const char* field) {
  string_list& h = SearchHistory();
  if (h.Count() > 0) return;
  size_t at = 0;
  while (at < kSearchHistorySize && field[at]) {
    size_t n = 0;
    while (at + n < kSearchHistorySize && field[at + n]) ++n;
    const std::string word(field + at, n);
    h.Add(word);  // replaces equal words and appends
    at += n + 1;
  }
}

// Words are written from the front of the list, which holds the latest ones, so when the field is
// full the oldest are lost. Writing stops at the first word that does not fit, even if a shorter
// one follows. An empty list leaves a field of zeros, which loads as no words.
void SaveSearchHistory(char* field) {
  std::memset(field, 0, kSearchHistorySize);
  const string_list& h = SearchHistory();
  size_t at = 0;
  for (int i = 0; i < h.Count(); ++i) {
    const std::string& w = h.At(i);
    // The word and its NUL must leave a byte for the closing empty string.
    if (at + w.size() + 1 >= kSearchHistorySize) break;
    std::memcpy(field + at, w.c_str(), w.size() + 1);
    at += w.size() + 1;
  }
  field[at] = '\0';
}

// ---- one row ---------------------------------------------------------------------------------

FindControls::FindControls(TWindow* dialog, int index)
    : dialog_(dialog), first_(FindDialog::kFirstRowId + FindDialog::kRowPitchIds * index) {
  year_ = new RNumEdit(dialog, Id(kYear));
  month_ = new RNumEdit(dialog, Id(kMonth));
  day_ = new RNumEdit(dialog, Id(kDay));
}

// A control's id is kFirstRowId + kRowPitchIds * row + offset. EvCommand and UpdateRowButtons
// divide by the same pitch to get the row back, so the ids in the dialog resource must keep this
// spacing.
HWND FindControls::Item(int offset) const { return ::GetDlgItem(dialog_->HWindow, first_ + offset); }

// Without a selection the result is empty, and GetType, GetNegation and GetDateMode then fall to
// their last alternative.
std::string FindControls::SelectedText(int offset) const {
  HWND h = Item(offset);
  const LRESULT i = ::SendMessageA(h, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return std::string();
  const LRESULT n = ::SendMessageA(h, CB_GETLBTEXTLEN, i, 0);
  if (n == CB_ERR) return std::string();
  std::string text(static_cast<size_t>(n) + 1, '\0');
  ::SendMessageA(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A text that is not in the list leaves the selection as it was.
void FindControls::Select(int offset, const char* text) {
  HWND h = Item(offset);
  const LRESULT i = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (i != CB_ERR) ::SendMessageA(h, CB_SETCURSEL, i, 0);
}

// Emptying the list also drops its selection, so callers must select an entry afterwards.
void FindControls::FillTypes(bool all) {
  HWND h = Item(kType);
  ::SendMessageA(h, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < (all ? 5 : 1); ++i) ::SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTypes[i]));
}

void FindControls::Setup(const string_list& history) {
  FillTypes(true);
  ::SendMessageA(Item(kType), CB_SETCURSEL, 0, 0);
  // The lists and the numbers take no input method; the two text fields keep it.
  for (int off : {kType, kNegation, kDateMode, kYear, kMonth, kDay}) ::ImmAssociateContext(Item(off), nullptr);
  ::SendMessageA(Item(kTextCombo), CB_LIMITTEXT, 511, 0);
  ::SendMessageA(Item(kTextEdit), EM_LIMITTEXT, 511, 0);
  // Each row has both a combo and a plain edit field for its text, and this decides which of them
  // serves while the dialog lives: the combo if there are words to offer, otherwise the edit
  // field. SearchHistory must therefore be loaded before Setup runs. The rows get the same list
  // and so agree in their choice, which CopyFrom relies on.
  if (history.Count() > 0) {
    for (int i = 0; i < history.Count(); ++i)
      ::SendMessageA(Item(kTextCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(history.At(i).c_str()));
    textOffset_ = kTextCombo;
  } else {
    textOffset_ = kTextEdit;
  }
  ::ShowWindow(Item(textOffset_ == kTextCombo ? kTextEdit : kTextCombo), SW_HIDE);
  ::EnableWindow(Item(textOffset_ == kTextCombo ? kTextEdit : kTextCombo), FALSE);
  for (const char* s : {"含む", "含まない"}) ::SendMessageA(Item(kNegation), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // The three ranges are independent: day 31 lies within its range whatever the month is.
  year_->SetRange(1850, 2250);
  month_->SetRange(1, 12);
  day_->SetRange(1, 31);
  for (const char* s : {"当日", "以前", "以降"}) ::SendMessageA(Item(kDateMode), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

void FindControls::Show(int offset, bool on) {
  ::ShowWindow(Item(offset), on ? SW_SHOWNA : SW_HIDE);
  ::EnableWindow(Item(offset), on);
}

// The label's text is the one place where the word is kept, and GetCombination reads it back by
// comparing, so a changed label must be changed in both. An unknown word leaves the label
// untouched.
void FindControls::SetCombination(int32_t word) {
  const char* label = word == kJoinNone ? "" : word == kJoinOr ? "または" : word == kJoinAnd ? "かつ" : nullptr;
  if (!label) return;
  ::SetWindowTextA(Item(kLabel), label);
  ::ShowWindow(Item(kLabel), word == kJoinNone ? SW_HIDE : SW_SHOWNA);
}

int32_t FindControls::GetCombination() const {
  const std::string t = TextOf(Item(kLabel));
  return t == "かつ" ? kJoinAnd : t == "または" ? kJoinOr : kJoinNone;
}

// Selecting by message sends no notification to the dialog, so the layout has to be switched here.
// Either layout also makes the row visible.
void FindControls::SetType(const char* type) {
  Select(kType, type);
  if (IsDateType(type))
    ShowDateLayout();
  else
    ShowTextLayout();
}

// These numbers are the cases of MakeCondition and do not follow the order of kTypes. A missing
// selection counts as 3, the file date.
int32_t FindControls::GetType() const {
  const std::string t = SelectedText(kType);
  if (t == "ｷｰﾜｰﾄﾞ") return 0;
  if (t == "ﾒﾓ") return 1;
  if (t == "名前") return 2;
  if (t == "撮影日") return 4;
  return 3;
}

int32_t FindControls::GetNegation() const { return SelectedText(kNegation) == "含む" ? 0 : 1; }

int32_t FindControls::GetDateMode() const {
  const std::string t = SelectedText(kDateMode);
  return t == "当日" ? kDateSameDay : t == "以前" ? kDateOnOrBefore : kDateOnOrAfter;
}

// Typed text is committed first so that the values read below are those now in the fields.
FindDate FindControls::GetDate() const {
  FindDate d;
  year_->CommitText(true), month_->CommitText(true), day_->CommitText(true);
  d.year = static_cast<uint16_t>(year_->GetValue());
  d.month = static_cast<uint16_t>(month_->GetValue());
  d.day = static_cast<uint16_t>(day_->GetValue());
  return d;
}

std::string FindControls::GetText() const {
  std::string t = TextOf(TextControl());
  // 511 bytes and the closing NUL fill the 512-byte text of a string condition.
  if (t.size() > 511) t.resize(511);
  return t;
}

void FindControls::SetDate(const FindDate& date, int32_t mode) {
  year_->SetValue(date.year);
  month_->SetValue(date.month);
  day_->SetValue(date.day);
  Select(kDateMode, mode == kDateSameDay ? "当日" : mode == kDateOnOrBefore ? "以前" : "以降");
}

void FindControls::SetText(const char* text, int32_t negation) {
  ::SetWindowTextA(TextControl(), text);
  Select(kNegation, negation == 0 ? "含む" : "含まない");
}

// Sets values without touching the layout: the type goes back to the first entry, but a row in
// date layout keeps its date fields until the caller switches it.
void FindControls::ResetValues() {
  ::SendMessageA(Item(kType), CB_SETCURSEL, 0, 0);
  // With a history the row starts with the first word of the list; without one it starts empty,
  // and UpdateOkButton holds OK back until something is typed.
  if (textOffset_ == kTextCombo) {
    char first[512] = {};
    ::SendMessageA(Item(kTextCombo), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    ::SetWindowTextA(Item(kTextCombo), first);
  } else {
    ::SetWindowTextA(Item(kTextEdit), "");
  }
  Select(kNegation, "含む");
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  year_->SetValue(now.wYear);
  month_->SetValue(now.wMonth);
  day_->SetValue(now.wDay);
  Select(kDateMode, "当日");
}

// The unused fields are disabled as well as hidden, because UpdateLayout and DateValid tell the
// layout from the year field being enabled, and UpdateOkButton skips a text field that is
// disabled.
void FindControls::ShowTextLayout() {
  for (int off : {kLabel, kType, kGa}) ::EnableWindow(Item(off), TRUE);
  ::ShowWindow(Item(kType), SW_SHOWNA);
  ::ShowWindow(Item(kGa), SW_SHOWNA);
  if (GetCombination() != kJoinNone) ::ShowWindow(Item(kLabel), SW_SHOWNA);
  for (int off : {kYear, kNen, kMonth, kGatsu, kDay, kNichi, kDateMode}) Show(off, false);
  for (int off : {textOffset_, static_cast<int>(kWo), static_cast<int>(kNegation)}) Show(off, true);
}

void FindControls::ShowDateLayout() {
  for (int off : {kLabel, kType, kGa}) ::EnableWindow(Item(off), TRUE);
  ::ShowWindow(Item(kType), SW_SHOWNA);
  ::ShowWindow(Item(kGa), SW_SHOWNA);
  if (GetCombination() != kJoinNone) ::ShowWindow(Item(kLabel), SW_SHOWNA);
  for (int off : {textOffset_, static_cast<int>(kWo), static_cast<int>(kNegation)}) Show(off, false);
  for (int off : {kYear, kNen, kMonth, kGatsu, kDay, kNichi, kDateMode}) Show(off, true);
}

// Switches only when the type and the layout disagree: from name to memo nothing happens, from
// memo to file date the text fields give way to the date fields.
void FindControls::UpdateLayout() {
  const bool date = IsDateType(SelectedText(kType));
  const bool yearOn = ::IsWindowEnabled(Item(kYear)) != 0;
  if (date && !yearOn)
    ShowDateLayout();
  else if (!date && yearOn)
    ShowTextLayout();
}

// Values stay in the hidden controls. Hiding the type list is what takes the row out of use.
void FindControls::Hide() {
  for (int off = 0; off < kCount; ++off) Show(off, false);
}

void FindControls::Reset(int32_t word) {
  Hide();
  SetCombination(word);
  ResetValues();
  // ResetValues knows nothing of album-name mode, so the type list is cut down to the name again;
  // refilling drops the selection, which is then set anew.
  if (albumNameMode_) {
    FillTypes(false);
    ::SendMessageA(Item(kType), CB_SETCURSEL, 0, 0);
  }
  ShowTextLayout();
}

// SetType comes last because it brings the hidden row back with the layout of the copied type.
// savedType_ travels along so that a row moved during album-name mode gets its own type back when
// the mode ends.
void FindControls::CopyFrom(const FindControls& other) {
  Hide();
  SetCombination(other.GetCombination());
  ::SetWindowTextA(TextControl(), TextOf(other.TextControl()).c_str());
  Select(kNegation, other.GetNegation() == 0 ? "含む" : "含まない");
  SetDate(other.GetDate(), other.GetDateMode());
  savedType_ = other.savedType_;
  SetType(other.SelectedText(kType).c_str());
}

// A row in text layout passes, whatever its hidden date fields hold.
bool FindControls::DateValid() const {
  if (!::IsWindowEnabled(Item(kYear))) return true;
  return year_->CanClose() && month_->CanClose() && day_->CanClose();
}

// Windows reports a control as visible only while its parent windows are visible too, so this is
// false for each row as long as the dialog itself is hidden.
bool FindControls::IsShown() const { return ::IsWindowVisible(Item(kType)) != 0; }

// Turning the mode on must save the type before the list is refilled, since refilling drops the
// selection. A shooting-date row becomes a name row with the text layout, and gets its type and
// date fields back when the mode is turned off. Rows not shown have just their selection changed,
// because SetType would make them appear.
void FindControls::SetAlbumNameMode(bool on) {
  if (on) {
    savedType_ = SelectedText(kType);
    FillTypes(false);
    if (IsShown())
      SetType("名前");
    else
      ::SendMessageA(Item(kType), CB_SETCURSEL, 0, 0);
  } else {
    FillTypes(true);
    const std::string type = savedType_.empty() ? std::string("名前") : savedType_;
    if (IsShown())
      SetType(type.c_str());
    else
      Select(kType, type.c_str());
  }
  albumNameMode_ = on ? 1 : 0;
}

// Moves the row's text to the front: with 海, 山 in the history, the text 山 gives 山, 海. The words
// are copied out before the list is cleared. Date rows and empty texts add nothing; an empty word
// would also end the stored history early.
void FindControls::AddTextToHistory(string_list& history) const {
  if (IsDateType(SelectedText(kType))) return;
  const std::string text = GetText();
  if (text.empty()) return;
  std::vector<std::string> words{text};
  for (int i = 0; i < history.Count(); ++i)
    if (history.At(i) != text) words.push_back(history.At(i));
  history.Clear();
  for (const std::string& w : words) history.Add(w);
}

// The caller owns the result. On a failure the result is null and the reason is in the log.
FindCondition* MakeCondition(const FindControls& row, PhxErrorLog* log) {
  try {
    const int32_t word = row.GetCombination();
    switch (row.GetType()) {
      case 0: return new FindKeywordCondition(word, log, row.GetNegation(), row.GetText().c_str());
      case 1: return new FindMemoCondition(word, log, row.GetNegation(), row.GetText().c_str());
      case 2: return new FindNameCondition(word, log, row.GetNegation(), row.GetText().c_str());
      case 4: return new FindExifCondition(word, row.GetDate(), row.GetDateMode());
      default: return new FindDateCondition(word, row.GetDate(), row.GetDateMode());
    }
  } catch (...) {
    LogCurrentFailure(log);
  }
  return nullptr;
}

// ---- the dialog -----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(FindDialog, PhxDialogBase)
  EV_COMMAND(FindDialog::kAlbumNames, ApplyAlbumNameMode),
  EV_COMMAND(FindDialog::kOr, CmOr),
  EV_COMMAND(FindDialog::kAnd, CmAnd),
  EV_COMMAND(FindDialog::kDelete, CmDelete),
  EV_WM_TIMER,
  EV_WM_MOVE,
END_RESPONSE_TABLE;

FindDialog::FindDialog(TWindow* parent, PhxData* catalog, FindConditions& conditions, uint32_t nodeId)
    : PhxDialogBase(kDialogId, parent), catalog_(catalog), conditions_(conditions), nodeId_(nodeId) {
  for (int i = 0; i < kRows; ++i) rows_.emplace_back(new FindControls(this, i));
  // The combo gets the address of this record, and ScopeId and WholeCatalog read the choice from
  // it, so it is filled before the combo is made and has to live as long as the combo.
  scopeSetup_.rootText = kAllAlbumsText;
  scopeSetup_.selectedId = static_cast<int32_t>(nodeId);
  scopeSetup_.selectAll = nodeId == kRootGroupId ? 1 : 0;
  scopeSetup_.callerByte = 1;
  scopeSetup_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  scopeSetup_.showEmpty = 1;
  scopeSetup_.closed = GroupComboChanged;
  scopeSetup_.twoTree = 1;
  scope_ = new GroupTreeCombo(this, kScope, catalog, &scopeSetup_);
  LoadSearchHistory(GetSearchSettings().history);
}

FindDialog::~FindDialog() = default;

// The scope combo offers the whole catalog as its "ﾌｫﾙﾀﾞ" node: the record's flag.
uint32_t FindDialog::ScopeId() const {
  return scopeSetup_.selectedId < 0 ? kRootGroupId : static_cast<uint32_t>(scopeSetup_.selectedId);
}

bool FindDialog::WholeCatalog() const { return scopeSetup_.selectAll != 0; }

// Called by the scope combo when its list closes; a cancelled choice changes nothing. The dialog
// is found through the combo's parent.
void FindDialog::GroupComboChanged(GroupTreeCombo* combo, bool cancelled) {
  if (cancelled || !combo) return;
  if (auto* dialog = dynamic_cast<FindDialog*>(combo->GetParentO())) dialog->UpdateSubgroupCheck();
}

void FindDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  for (int i = 0; i < kRows; ++i) {
    Row(i).Setup(SearchHistory());
    if (i == 0)
      Row(i).Reset(kJoinNone);
    else
      Row(i).Hide();
  }
  // The distance between the first two rows is the height the dialog gains or loses with each row.
  // It has to be measured before the first GrowBy below.
  RECT r0, r1;
  ::GetWindowRect(Row(0).Item(FindControls::kType), &r0);
  ::GetWindowRect(Row(1).Item(FindControls::kType), &r1);
  POINT p0{r0.left, r0.top}, p1{r1.left, r1.top};
  ::ScreenToClient(HWindow, &p0);
  ::ScreenToClient(HWindow, &p1);
  top_ = p0.y;
  pitch_ = p1.y - p0.y;
  const SearchSettings& s = GetSearchSettings();
  ::CheckDlgButton(HWindow, kCase, s.caseSensitive ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kAmbiguous, s.ambiguous ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kSubgroups, s.includeSubgroups ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kAlbumNames, s.albumNameSearch ? BST_CHECKED : BST_UNCHECKED);
  FitComboLists();
  FitComboDropDowns(HWindow);
  Row(0).ResetValues();
  for (int i = 0; i < conditions_.Count() && i < kRows; ++i) {
    if (i > 0) GrowBy(pitch_);
    conditions_.Get(i)->ToControls(Row(i));
  }
  ::SetTimer(HWindow, kRowTimer, 100, nullptr);
  HWND text = Row(0).TextControl();
  if (::IsWindowEnabled(text) && ::GetWindowTextLengthA(text) == 0) ::SetFocus(text);
  // Comes after the rows are filled, so that switching to album names saves the types the
  // conditions have just set.
  ApplyAlbumNameMode();
  UpdateRowButtons();
  UpdateOkButton();
}

// The room for the drop-down lists changes with the dialog's place on the screen.
void FindDialog::EvMove(const TPoint& origin) {
  PhxDialogBase::EvMove(origin);
  FitComboDropDowns(HWindow);
}

// Counting stops at the first hidden row; InsertRow and CmDelete shift rows so that no gap arises.
int FindDialog::ShownRows() const {
  int n = 0;
  while (n < kRows && rows_[static_cast<size_t>(n)]->IsShown()) ++n;
  return n;
}

// Stretches the row frame and the dialog by dy and moves the three row buttons along; a negative
// dy shrinks them. The rows themselves stay in place and are merely shown or hidden.
void FindDialog::GrowBy(int dy) {
  auto move = [this](int id, int dx, int dy, int dw, int dh) {
    HWND h = ::GetDlgItem(HWindow, id);
    RECT r;
    ::GetWindowRect(h, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(HWindow, &p);
    ::SetWindowPos(h, nullptr, p.x + dx, p.y + dy, r.right - r.left + dw, r.bottom - r.top + dh,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  move(kRowFrame, 0, 0, 0, dy);
  for (int id : {kOr, kAnd, kDelete}) move(id, 0, dy, 0, 0);
  RECT w;
  ::GetWindowRect(HWindow, &w);
  ::SetWindowPos(HWindow, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Typing and focus changes have no handler of their own here, so the buttons are brought up to
// date by polling. The timer is stopped during the update, and the next 100 ms start after it.
void FindDialog::EvTimer(UINT id) {
  if (id != kRowTimer) return;
  ::KillTimer(HWindow, kRowTimer);
  UpdateRowButtons();
  UpdateOkButton();
  ::SetTimer(HWindow, kRowTimer, 100, nullptr);
}

void FindDialog::UpdateRowButtons() {
  const int shown = ShownRows();
  ::EnableWindow(::GetDlgItem(HWindow, kOr), shown < kRows);
  ::EnableWindow(::GetDlgItem(HWindow, kAnd), shown < kRows);
  HWND focus = ::GetFocus();
  int id = 0;
  if (focus) {
    HWND parent = ::GetParent(focus);
    // The focus may be in the edit field inside a combo, whose parent is the combo and not the
    // dialog; the id of the combo is then the one that tells the row.
    id = parent == HWindow ? ::GetDlgCtrlID(focus) : (parent ? ::GetDlgCtrlID(parent) : 0);
  }
  const int last = kFirstRowId + kRowPitchIds * kRows - 1;
  bool enable = false;
  // Delete needs two rows, and the focus in a row or on the button itself. Without the second
  // case, clicking the button would take the focus out of the row and the next timer tick would
  // disable it. current_ still holds the row that had the focus before.
  if (shown >= 2) {
    if (id >= kFirstRowId && id <= last) {
      current_ = (id - kFirstRowId) / kRowPitchIds;
      enable = true;
    } else if (id == kDelete) {
      enable = true;
    }
  }
  ::EnableWindow(::GetDlgItem(HWindow, kDelete), enable);
}

// Each shown text row needs at least one character. Date rows do not count, as their text field is
// disabled.
void FindDialog::UpdateOkButton() {
  bool ok = true;
  for (int i = 0; i < kRows && Row(i).IsShown(); ++i) {
    HWND text = Row(i).TextControl();
    if (::IsWindowEnabled(text) && ::GetWindowTextLengthA(text) == 0) ok = false;
  }
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), ok);
}

// Keeps a row that is shown, otherwise takes the last shown one, or -1 if there is none.
int FindDialog::ValidRow(int row) const {
  if (row >= 0 && row < kRows && rows_[static_cast<size_t>(row)]->IsShown()) return row;
  const int shown = ShownRows();
  return shown > 0 ? shown - 1 : -1;
}

void FindDialog::InsertRow(int32_t word) {
  current_ = ValidRow(current_);
  const int shown = ShownRows();
  if (current_ < 0 || current_ == kRows - 1 || shown >= kRows) return;
  GrowBy(pitch_);
  // The rows below the current one move down from the bottom up, so that none is overwritten
  // before it is copied. With A, B, C and the current row 0, C goes to row 3, B to row 2, and row
  // 1 becomes the new row.
  for (int i = shown - 1; i > current_; --i) Row(i + 1).CopyFrom(Row(i));
  ++current_;
  Row(current_).Reset(word);
  ::SetFocus(Row(current_).Item(FindControls::kType));
}

void FindDialog::CmDelete() {
  if (!Row(1).IsShown()) return;
  current_ = ValidRow(current_);
  if (current_ < 0) return;
  // The rows below move up by one, and the last one shown is hidden. With A, B, C and the current
  // row 1, C goes to row 1, then row 3 is found hidden and row 2 is hidden as well.
  for (int i = current_ + 1; i < kRows; ++i) {
    if (!Row(i).IsShown()) {
      Row(i - 1).Hide();
      break;
    }
    Row(i - 1).CopyFrom(Row(i));
  }
  // Needed when each row was in use: the loop then meets no hidden row and ends without hiding the
  // last one.
  Row(kRows - 1).Hide();
  // The row that moved up to the top brought its OR or AND along, but the first row has nothing
  // before it to be joined to.
  if (current_ == 0) Row(0).SetCombination(kJoinNone);
  current_ = ValidRow(current_);
  GrowBy(-pitch_);
  if (ShownRows() == 1) ::SetFocus(Row(0).Item(FindControls::kType));
}

void FindDialog::OnTypeChanged() {
  if (current_ >= 0 && current_ < kRows && Row(current_).IsShown()) Row(current_).UpdateLayout();
}

LRESULT FindDialog::EvCommand(UINT id, HWND control, UINT code) {
  const int last = kFirstRowId + kRowPitchIds * kRows - 1;
  // The type lists have no entries in the response table; they are recognised by their offset
  // within the row, and the quotient gives the row whose layout may have to change.
  if (control && id >= kFirstRowId && id <= last && (id - kFirstRowId) % kRowPitchIds == FindControls::kType &&
      code == CBN_SELENDOK) {
    current_ = static_cast<int>(id - kFirstRowId) / kRowPitchIds;
    OnTypeChanged();
    return 0;
  }
  return PhxDialogBase::EvCommand(id, control, code);
}

void FindDialog::UpdateSubgroupCheck() {
  const uint32_t id = ScopeId();
  const bool names = ::IsDlgButtonChecked(HWindow, kAlbumNames) == BST_CHECKED;
  // ScopeId also gives the root group for a negative selection, so the root counts as a choice
  // here only together with the whole-catalog flag. The box is just disabled; its check mark stays
  // and OK stores it.
  const bool off = names || id < 0x100000 || (id == kRootGroupId && !WholeCatalog());
  ::EnableWindow(::GetDlgItem(HWindow, kSubgroups), !off);
}

void FindDialog::ApplyAlbumNameMode() {
  UpdateSubgroupCheck();
  const bool on = ::IsDlgButtonChecked(HWindow, kAlbumNames) == BST_CHECKED;
  // Rows are switched together, so row 0 speaks for them. Switching on a second time must be
  // avoided: it would save the name type over the remembered one.
  if (on != Row(0).AlbumNameMode())
    for (int i = 0; i < kRows; ++i) Row(i).SetAlbumNameMode(on);
  HWND scope = ::GetDlgItem(HWindow, kScope);
  ::EnableWindow(scope, !on);
  ::InvalidateRect(scope, nullptr, TRUE);
  ::UpdateWindow(scope);
}

// Only the date fields a shown row uses are checked: hidden rows keep whatever they had.
bool FindDialog::CanClose() {
  for (int i = 0; i < kRows && Row(i).IsShown(); ++i)
    if (!Row(i).DateValid()) return false;
  return true;
}

// The old conditions are dropped before the new ones are made. If a row fails, the list is left
// empty, the reason is in the log, and the dialog stays open with the focus on that row.
void FindDialog::CmOk() {
  SearchSettings& s = GetSearchSettings();
  s.caseSensitive = ::IsDlgButtonChecked(HWindow, kCase) == BST_CHECKED;
  s.ambiguous = ::IsDlgButtonChecked(HWindow, kAmbiguous) == BST_CHECKED;
  conditions_.Clear();
  for (int i = 0; i < kRows && Row(i).IsShown(); ++i) {
    FindCondition* c = MakeCondition(Row(i), conditions_.Log());
    if (!c) {
      conditions_.Clear();
      ::SetFocus(Row(i).Item(FindControls::kType));
      return;
    }
    conditions_.Add(c);
  }
  s.includeSubgroups = ::IsDlgButtonChecked(HWindow, kSubgroups) == BST_CHECKED;
  s.albumNameSearch = ::IsDlgButtonChecked(HWindow, kAlbumNames) == BST_CHECKED;
  s.scopeId = static_cast<int32_t>(ScopeId());
  s.allAlbums = WholeCatalog() ? 1 : 0;
  // Each word goes to the front, so the text of a lower row ends up before that of a higher one.
  for (int i = 0; i < kRows; ++i) Row(i).AddTextToHistory(SearchHistory());
  SaveSearchHistory(s.history);
  ::KillTimer(HWindow, kRowTimer);
  CloseWindow(IDOK);
}

// A failure gives false just as a cancelled dialog does; the log of the conditions tells them
// apart.
bool RunFindDialog(PhxData& catalog, FindConditions& conditions, uint32_t nodeId) {
  try {
    FindDialog dialog(nullptr, &catalog, conditions, nodeId);
    return dialog.Execute() == IDOK;
  } catch (...) {
    LogCurrentFailure(conditions.Log());
  }
  return false;
}
