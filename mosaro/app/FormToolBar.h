// The small tool bars of the stages' settings: 22 × 22 pictures on 29 × 28 buttons, made
// from a table of entries, placed over a hidden placeholder beside the control they serve,
// their buttons enabled and checked at idle time by the commands' enablers.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/classlib/docview/CToolBarCtrl.h"

namespace mosaro {

// One entry of a tool bar: a button (its picture and command) or a separator (its width in
// the picture field, and the id of a window that may lie over it in the command field).
struct ToolButtonEntry {
  uint8_t button;  // 1 button, 0 separator
  int32_t command;
  int32_t image;
};

class CFormToolBarCtrl : public CToolBarCtrl {
 public:
  static constexpr DWORD kFlatStyle = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP;
  CFormToolBarCtrl(TWindow* parent, int id, DWORD style = kFlatStyle) : CToolBarCtrl(parent, id, style) {}
  void SetupWindow() override;

  // 1 when every entry was added, 0 as soon as one was not.
  int AddButtonEntries(int count, const ToolButtonEntry* entries);
  // Moves the bar to the placeholder's corner (the placeholder in the parent's client
  // coordinates), `buttons` button widths wide and a button high plus `extraHeight`; the
  // bar no longer sizes or aligns itself.
  void PlaceAt(HWND placeholder, int buttons, int extraHeight);
};

}  // namespace mosaro
