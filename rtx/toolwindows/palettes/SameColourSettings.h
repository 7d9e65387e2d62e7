// The detail window of slot 6: "同色選択 感度設定", the sensitivity of the same-colour
// selection (tool 20): the colour property that decides what is the same colour, the
// tolerance, taking the inside, a smoothed edge, and whether a change selects again at once
// or waits for "再選択". It opens while tool 20 is current and closes with another tool.
#pragma once
#include <windows.h>

#include "rtx/toolwindows/palettes/ToolWin.h"

class RHSlider;
class RNumEdit;
class TCheckBox;
class TComboBox;

enum : int {
  kSameColourBasis = 5292,
  kSameColourReselect = 5297,
  kSameColourSlider = 5291,
  kSameColourEdit = 5290,
  kSameColourRangeLabel = 5296,
  kSameColourInside = 5294,
  kSameColourSmooth = 5295,
  kSameColourAutomatic = 5298,
};

// The largest tolerance of a basis: 90 for hue (0), 64 for the others.
int ToleranceMaximum(int basis);
// A tolerance edit and its range label "(0～max)" follow the basis: the edit's range becomes
// 0 to the basis's maximum and shows the stored value held to it. Answers the value shown,
// which the caller stores, so that the next selection runs with what the window shows.
int FitToleranceToBasis(HWND window, RNumEdit* edit, int labelId, int basis, int stored);

class SameColorPickupToolSet : public ToolWin {
 public:
  SameColorPickupToolSet();
  void SetupWindow() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void EvHScroll(UINT code, UINT position, HWND control);
  void SetReselectable(bool on);
  // The tool whose window this is (0: none).
  int toolId = 0;

 private:
  void UpdateRange();
  void Changed();
  void SelectAgain();
  void UpdateButton();
  TComboBox* basis_;
  HWND reselect_ = nullptr;
  RHSlider* slider_;
  RNumEdit* edit_;
  TCheckBox* inside_;
  TCheckBox* smooth_;
  TCheckBox* automatic_;
  bool pending_ = false;
  bool reselectable_ = false;
  bool loading_ = false;

  DECLARE_RESPONSE_TABLE(SameColorPickupToolSet);
};

void OpenSameColorPickupSettings();
void CloseSameColorPickupSettings();
void SetSameColorPickupMode(bool reselectable);
// Closes the detail window unless it serves the current tool (tool 20's stays).
void CloseDetailToolWindow();
// The same-colour selection runs again with the new settings (installed by the program;
// without it "再選択" and the automatic selection wait for the next click).
void SetSameColourReselectAction(void (*action)());
