// The platform's common controls as class-library controls: tool tips, up-down, gauge
// (progress bar), slider (track bar), tab control, column header and image lists.
// Constructing any of them makes sure the common-control classes are registered; a
// failure there is a TXCommCtrl.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/classlib/TControl.h"

void EnsureCommonControls(DWORD classes);

class TTooltip : public TControl {
 public:
  explicit TTooltip(TWindow* parent, bool alwaysTip = true, TModule* module = nullptr);
  const char* GetClassName() override { return TOOLTIPS_CLASSA; }
  bool PerformCreate(INT_PTR menuOrId) override;
  bool AddTool(HWND owner, UINT id, const TRect& rect, const char* text);
  bool AddTool(HWND owner, HWND tool, const char* text);  // a window as the tool
  void DelTool(HWND owner, UINT id);
  void Activate(bool activate = true) { SendMessage(TTM_ACTIVATE, activate); }
  int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
};
