// The built-in viewers' settings dialog "ビューア設定" (command 10423 of the main window):
// bar position, follow delay and background for both viewers, following, fitting and linked
// scrolling for each. It edits copies of the two records; OK applies them to the panes and
// the program's settings block.
#pragma once
#include <windows.h>

#include "phx/windows/BackCombo.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/core/settings/ViewerSettings.h"

class TColorButton;

class PhxBiDialog : public PhxDialogBase {
 public:
  static constexpr int kTemplate = 15600;

  PhxBiDialog(TWindow* parent, const ViewerSettings& first, const ViewerSettings& second);

  void SetupWindow() override;
  void CmOk() override;
  void GetSettings(int n, ViewerSettings& out) const { out = records_[n ? 1 : 0]; }

  void FillControls();
  void UpdateStates();
  void CmReset();
  void CmColour();
  LRESULT EvDrawItem(WPARAM wp, LPARAM lp);

 private:
  bool Checked(int id) const;
  void Check(int id, bool on);
  ViewerSettings records_[2];
  TColorButton* colourButton_;  // a child of the dialog
  BackCombo wallpapers_;

  DECLARE_RESPONSE_TABLE(PhxBiDialog);
};

// Runs the dialog and, on OK with the viewer area there, applies it (command 10423).
void BuiltInViewerSettingsCommand();
