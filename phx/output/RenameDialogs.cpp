/*
 * Runs the batch rename command from the user's choice to the confirmed settings. RunBatchRename
 * builds the rule object, whose Run calls Setup; for the title, date and time rules Setup shows a
 * dialog, asks for confirmation and writes the settings to the preference blocks. Each dialog
 * holds a reference to its rule and changes the rule's settings while the user types, so the
 * example comes from the same MakeName that later names the files. The ready_ flag keeps edit
 * notifications from writing back before the controls are filled.
 */
#include "phx/output/RenameDialogs.h"

#include "phx/controls/PhxComboBox.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxItemNameEdit.h"
#include "phx/output/OutputShared.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEdit.h"

namespace {

// Null-ended, as the source list fills itself.
constexpr const char* kDateSources[] = {"画像が撮影または作成された日付", "現在の日付", nullptr};
constexpr const char* kTimeSources[] = {"画像が撮影または作成された時刻", "現在の時刻", nullptr};

// Gives null when no application object exists; the set-up dialogs then get a null parent.
TWindow* MainWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

// '?' is let through although file names refuse it, because InsertDecoration replaces it by the
// date or time. A lead byte at the very end has no partner and is tested as a single byte.
bool PhxDecorationValidator::IsValid(const char* text) {
  for (const char* p = text; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (sjis::IsLeadByte(c) && p[1]) {
      p += 2;
      continue;
    }
    if (c != '?' && IsBadFileNameChar(c)) return false;
    ++p;
  }
  return true;
}

bool PhxDecorationValidator::IsValidInput(char* text, bool) { return IsValid(text); }

void SetFittedText(HWND control, const std::string& text) {
  RECT r;
  ::GetClientRect(control, &r);
  ScopedGetDC dc(control);
  // The width has to be measured in the control's own font, since a fresh DC carries the system
  // font. The old font goes back before the DC is released.
  HGDIOBJ old = ::SelectObject(dc.Get(), HGDIOBJ(::SendMessageA(control, WM_GETFONT, 0, 0)));
  const std::string fitted = FitTextWithEllipsis(text.c_str(), dc.Get(), r.right - r.left);
  ::SelectObject(dc.Get(), old);
  ::SetWindowTextA(control, fitted.c_str());
}

// ---- title and number -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(RenameTitleDialog, PhxDialogBase)
  EV_CHILD_NOTIFY(kRenameTitle, EN_CHANGE, EnChange),
  EV_CHILD_NOTIFY(kRenameStart, EN_CHANGE, EnChange),
  EV_CHILD_NOTIFY(kRenameDigits, EN_CHANGE, EnChange),
END_RESPONSE_TABLE;

RenameTitleDialog::RenameTitleDialog(TWindow* parent, PhxRenameToTitleEnum& rule)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(kRenameTitleDialog, parent), rule_(rule) {
  new PhxItemNameEdit(this, kRenameTitle, false, 255);
}

void RenameTitleDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  ::SetDlgItemTextA(dialog, kRenameTitle, rule_.settings.title.c_str());
  SendDlgItemMessage(kRenameStartSpin, UDM_SETRANGE32, 0, 32767);
  SendDlgItemMessage(kRenameDigitsSpin, UDM_SETRANGE32, 1, 10);
  ::SetDlgItemInt(dialog, kRenameStart, UINT(rule_.settings.start), FALSE);
  ::SetDlgItemInt(dialog, kRenameDigits, UINT(rule_.settings.digits), FALSE);
  ::SetDlgItemTextA(dialog, kRenameTitleCount, rule_.CountText().c_str());
  // Filling the edits above already sends EN_CHANGE. Were ready_ set earlier, EnChange would read
  // half-filled controls back into the rule's settings.
  ready_ = true;
  ShowExample();
}

void RenameTitleDialog::ShowExample() {
  if (!GetHandle() || rule_.Count() == 0) return;
  SetFittedText(GetDlgItem(kRenameTitleExample), rule_.MakeName(0));
}

void RenameTitleDialog::EnChange() {
  if (!ready_) return;
  HWND dialog = GetHandle();
  const TitleEnumSettings before = rule_.settings;
  std::string title = DialogItemText(dialog, kRenameTitle);
  // The cut to 255 bytes falls between characters, so a double-byte character at the limit is
  // dropped whole.
  rule_.settings.title = title.substr(0, sjis::WholeCharsLength(title.c_str(), title.size(), 255));
  BOOL ok = FALSE;
  const int start = int(::GetDlgItemInt(dialog, kRenameStart, &ok, FALSE));
  // An empty or unreadable number leaves ok false and the former value stands. Otherwise the value
  // is clamped: 40000 becomes 32767 here, and 0 digits become 1 below.
  if (ok) rule_.settings.start = std::min(32767, std::max(0, start));
  const int digits = int(::GetDlgItemInt(dialog, kRenameDigits, &ok, FALSE));
  if (ok) rule_.settings.digits = std::min(10, std::max(1, digits));
  if (before.title != rule_.settings.title || before.start != rule_.settings.start ||
      before.digits != rule_.settings.digits)
    ShowExample();
}

void RenameTitleDialog::CmOk() {
  // The typed numbers count even when the edit was not left.
  ready_ = true;
  EnChange();
  PhxDialogBase::CmOk();
}

// ---- date and time -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(RenameStampDialog, PhxDialogBase)
  EV_CHILD_NOTIFY(kRenameSource, CBN_SELCHANGE, CbnSource),
  EV_CHILD_NOTIFY(kRenameSource + 10, CBN_SELCHANGE, CbnSource),
  EV_CHILD_NOTIFY(kRenameFormat, CBN_SELCHANGE, CbnFormat),
  EV_CHILD_NOTIFY(kRenameFormat + 10, CBN_SELCHANGE, CbnFormat),
  EV_CHILD_NOTIFY(kRenameDecoration, EN_CHANGE, EnDecoration),
  EV_CHILD_NOTIFY(kRenameDecoration + 10, EN_CHANGE, EnDecoration),
END_RESPONSE_TABLE;

// One class serves both dialogs: the rule picks the template, and Id() adds 10 to the date
// dialog's control numbers for the time dialog, so 19013 becomes 19023. Controls must be addressed
// through Id().
RenameStampDialog::RenameStampDialog(TWindow* parent, PhxRenameToStamp& rule)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(rule.IsTime() ? kRenameTimeDialog : kRenameDateDialog, parent),
      rule_(rule) {
  (new TEdit(this, Id(kRenameDecoration), 31))->SetValidator(new PhxDecorationValidator);
  sources_ = new PhxComboBox(this, Id(kRenameSource));
}

void RenameStampDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  sources_->FillStrings(rule_.IsTime() ? kTimeSources : kDateSources);
  sources_->SetSelIndex(rule_.settings.source);
  FillFormats();
  SendDlgItemMessage(Id(kRenameDecoration), EM_LIMITTEXT, 30);
  ::SetDlgItemTextA(dialog, Id(kRenameDecoration), rule_.settings.decoration.c_str());
  ::SetDlgItemTextA(dialog, Id(kRenameStampCount), rule_.CountText().c_str());
  ready_ = true;
  ShowExample();
}

// Each line shows the first marked photo's stamp in one format, so the list depends on the source
// and is rebuilt when that changes. The line's index is taken as the format number, so the lines
// must stay in the order 0 to 3.
void RenameStampDialog::FillFormats() {
  HWND formats = GetDlgItem(Id(kRenameFormat));
  ::SendMessageA(formats, CB_RESETCONTENT, 0, 0);
  for (int f = 0; f < 4; ++f) {
    const std::string line = rule_.Count() > 0 ? rule_.StampTextIn(f, 0) : std::string();
    ::SendMessageA(formats, CB_ADDSTRING, 0, LPARAM(line.c_str()));
  }
  ::SendMessageA(formats, CB_SETCURSEL, rule_.settings.format, 0);
}

void RenameStampDialog::ShowExample() {
  if (!GetHandle() || rule_.Count() == 0) return;
  SetFittedText(GetDlgItem(Id(kRenameStampExample)), rule_.MakeName(0));
}

// Needs no ready_ test, unlike EnDecoration: selecting a line by message, as FillFormats does,
// sends no CBN_SELCHANGE.
void RenameStampDialog::CbnSource() {
  const int sel = int(SendDlgItemMessage(Id(kRenameSource), CB_GETCURSEL));
  // CB_GETCURSEL gives -1 when nothing is selected; that must not get into the settings.
  if (sel < 0) return;
  rule_.settings.source = sel;
  FillFormats();
  ShowExample();
}

void RenameStampDialog::CbnFormat() {
  const int sel = int(SendDlgItemMessage(Id(kRenameFormat), CB_GETCURSEL));
  if (sel < 0) return;
  rule_.settings.format = sel;
  ShowExample();
}

void RenameStampDialog::EnDecoration() {
  if (!ready_) return;
  const std::string text = DialogItemText(GetHandle(), Id(kRenameDecoration));
  if (text == rule_.settings.decoration) return;
  rule_.settings.decoration = text;
  ShowExample();
}

// ---- the rules' set-up and the command ------------------------------------------------------

bool PhxRenameToTitleEnum::Setup() {
  try {
    RenameTitleDialog dialog(MainWindow(), *this);
    // The question comes after OK, when the dialog has already put its values into settings.
    // Cancel or a "no" returns before the write below, so the preference block keeps its former
    // values.
    if (dialog.Execute() != IDOK || !Confirm()) return false;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
  WriteTitleEnumSettings(settings, GetPreferenceBlocks().renameRules);
  return true;
}

bool PhxRenameToStamp::Setup() {
  try {
    RenameStampDialog dialog(MainWindow(), *this);
    if (dialog.Execute() != IDOK || !Confirm()) return false;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
  // Date and time share the record layout but have separate blocks, so each rule remembers its own
  // source, format and decoration.
  WriteStampSettings(settings, IsTime() ? GetPreferenceBlocks().renameTime : GetPreferenceBlocks().renameDate);
  return true;
}

void RunBatchRename(PhxPane& pane, int rule) {
  // Lives until the function returns and so spans the dialog, the question and the whole renaming.
  PhxMonitoringLock monitoring;
  if (!CanBatchRename(&pane) || !pane.Album()->CheckReachable(true)) return;
  try {
    switch (rule) {
      // Each rule is a temporary that collects the marked photos as it is built, so the marks that
      // count are those at this moment. The two case rules have no dialog and go straight to the
      // question.
      case 0: PhxRenameToTitleEnum(pane).Run(); break;
      case 1: PhxRenameToStamp(pane, false).Run(); break;
      case 2: PhxRenameToStamp(pane, true).Run(); break;
      case 3: PhxRenameToCase(pane, true).Run(); break;
      case 4: PhxRenameToCase(pane, false).Run(); break;
      default: break;
    }
  } catch (...) {
    // Setup and the single renames catch their own failures; what arrives here comes from building
    // the rule or from the rest of the run.
    ShowCaughtException();
  }
}
