// The menu-mode dialog: the user chooses between the simple paint menu (0), the simple
// retouch menu (1) and the full menu (2). Shown at the first start and by the View menu's
// menu switch; the caller applies the answer.
#pragma once
#include <windows.h>

#include "framework/RDialog.h"

class SelectMenuModeDlg : public RDialog {
 public:
  // mode: the caller's value, preset in the dialog and replaced by the choice on OK.
  SelectMenuModeDlg(int& mode, TWindow* parent);

  void SetupWindow() override;
  void CmOk() override;

 private:
  int& mode_;

  DECLARE_RESPONSE_TABLE(SelectMenuModeDlg);
};

// Runs the dialog modally preset to mode; answers the chosen mode after OK, else mode (a
// cancelled dialog, or one that could not be shown, changes nothing).
int ChooseMenuMode(int mode, TWindow* parent = nullptr);
