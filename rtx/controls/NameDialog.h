// The name-entry dialog: asks for a new name, showing the present one. OK stays disabled
// until the text is edited; an emptied field can be confirmed (callers decide what an empty
// name means). Opens at the mouse cursor like every own dialog.
#pragma once
#include <windows.h>

#include <string>

#include "framework/RDialog.h"

class TEdit;
class TStatic;

class NameInDilg : public RDialog {
 public:
  // presentName: shown in the label and taken as the start text when non-empty; else the
  // label is hidden and startText fills the field. textLimit: bytes of the name.
  NameInDilg(const char* presentName, const char* startText, UINT textLimit, TWindow* parent);

  void SetupWindow() override;
  void NameChanged();
  const std::string& AcceptedName() const { return accepted_; }

 private:
  TEdit* field_;
  TStatic* presentLabel_;
  std::string present_;
  std::string accepted_;
  UINT limit_;

  DECLARE_RESPONSE_TABLE(NameInDilg);
};

// Runs the dialog. buffer holds the start text on entry and, on OK, the accepted name (it
// must hold textLimit + 1 bytes); true then. Cancel and failures (reported with their
// message, or "未知のエラー") leave the buffer as it was and answer false.
bool AskNameDialog(const char* presentName, char* buffer, UINT textLimit, TWindow* parent);
