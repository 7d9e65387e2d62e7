// The setup dialogs of the batch rename's title, date and time rules: each shows an
// example of the first marked photo's new name and how many files the rename touches.
#pragma once
#include <windows.h>

#include <string>

#include "phx/controls/PhxDialogBase.h"
#include "phx/output/RenameRules.h"
#include "platform/classlib/TValidator.h"

enum RenameDialogIds : int {
  kRenameTitleDialog = 19000,
  kRenameTitle = 19001,
  kRenameStart = 19002,
  kRenameStartSpin = 19003,
  kRenameDigits = 19004,
  kRenameDigitsSpin = 19005,
  kRenameTitleExample = 19006,
  kRenameTitleCount = 19007,
  kRenameDateDialog = 19010,
  kRenameTimeDialog = 19020,
  // The date dialog's controls; the time dialog's are 10 above.
  kRenameSource = 19011,
  kRenameFormat = 19012,
  kRenameDecoration = 19013,
  kRenameStampExample = 19014,
  kRenameStampCount = 19015,
};

// Single-byte characters allowed in file names and '?'; double-byte characters always.
class PhxComboBox;

class PhxDecorationValidator : public TValidator {
 public:
  bool IsValidInput(char* text, bool suppressFill) override;
  bool IsValid(const char* text) override;
};

class RenameTitleDialog : public PhxDialogBase {
 public:
  RenameTitleDialog(TWindow* parent, PhxRenameToTitleEnum& rule);
  void SetupWindow() override;
  void CmOk() override;
  void EnChange();

 private:
  void ShowExample();
  PhxRenameToTitleEnum& rule_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(RenameTitleDialog);
};

class RenameStampDialog : public PhxDialogBase {
 public:
  RenameStampDialog(TWindow* parent, PhxRenameToStamp& rule);
  void SetupWindow() override;
  void CbnSource();
  void CbnFormat();
  void EnDecoration();

 private:
  int Id(int dateId) const { return rule_.IsTime() ? dateId + 10 : dateId; }
  void FillFormats();
  void ShowExample();
  PhxRenameToStamp& rule_;
  PhxComboBox* sources_ = nullptr;  // the date's or the time's source
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(RenameStampDialog);
};

// The example's text fitted to a static's width with "..." at its end.
void SetFittedText(HWND control, const std::string& text);
