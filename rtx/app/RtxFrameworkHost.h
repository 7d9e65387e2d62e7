// RtxFrameworkHost: the retouch program's answers to the shared framework. The program
// registers the one instance at start-up (SetFrameworkHost(&RtxFrameworkHost::Instance()))
// before its first window; the answers come from the program's settings, tool windows,
// help tables and image-window colours.
#pragma once
#include "framework/FrameworkHost.h"

class RtxFrameworkHost : public FrameworkHost {
 public:
  static RtxFrameworkHost& Instance();

  HFONT DialogFont() override;
  HFONT WindowFont() override;

  // Dialogs without a parent belong to the main window.
  TWindow* DialogParent(TWindow* given) override;
  void PlaceWindow(int& x, int& y, int width, int height) override;
  void FitComboLists(HWND dialog) override;

  int ShowHelp(HWND window, int key, int command) override;

  // The first dialog hides the text tool's editing state, and every dialog keeps the tool
  // windows disabled; the last one to close brings both back.
  void ModalDialogOpening(bool first) override;
  void ModalDialogClosed(bool last) override;

  bool OneShotMode() override;
  void EnterOneShotMode() override;
  COLORREF OneShotBackground() override;
  COLORREF WindowBackground() override;

  COLORREF PictureSurround(bool activeWindow) override;

  bool RulersShown() override;
  int RulerUnit() override;
  void SetRulerUnit(int unit) override;
  bool CenterPicture() override;
  bool DarkScheme() override;
  bool GreyScheme() override;
  bool FrameMaximized() override;
  // The write-mode bar, shown with the full menu.
  TWindow* MakeStatusBarTool(TWindow* statusWindow) override;
  bool StatusBarToolShown() override;
};
