// The album program's status bar (PhxStatusBar) with its selection-mode tool: while the
// program asks the user to pick photos for an action, two equal text buttons stand at the
// left end of the bar, the action's name (command 10092) and " ｶﾞｲﾄﾞﾒﾆｭｰに戻る " (command
// 2012, the start-up guide). Their commands go to the frame like any gadget window's.
#pragma once
#include <windows.h>

#include "framework/StatusWindow.h"
#include "phx/core/base/PhxIds.h"
#include "platform/Scoped.h"
#include "platform/classlib/TGadgetWindow.h"

class PhxTextButtonGadget;

class SelModeTool : public TGadgetWindow {
 public:

  explicit SelModeTool(StatusWindow* status);
  void SetupWindow() override;
  // The action's name on the label button; the tool takes its new size and place.
  void SetText(const char* text);
  PhxTextButtonGadget* Label() const { return label_; }
  // The caption the status bar gives the tool as its window text.
  LRESULT EvSetTextMsg(WPARAM wp, LPARAM lp);

 private:
  StatusWindow* status_;
  PhxTextButtonGadget* label_ = nullptr;
  // The copy of the status bar's font the buttons draw with, kept as long as they live.
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(SelModeTool);
};

class PhxStatusBar : public StatusWindow {
 public:
  PhxStatusBar(TWindow* parent, int id);

 protected:
  TWindow* MakeIndicatorBar() override;
};
