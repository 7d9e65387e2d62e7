// The selection tools' panel "選択範囲" (option panel kind 17: the selection tools 17-20 and
// the shadow commands 135, 136): two columns of picture buttons that run the floating
// selection's editing commands (scale, rotate, numeric, deform, register as a part, shadows,
// transparency, background colour through, grow or shrink, fit). The full menu shows all
// 14, the simple menus the first 6. The button of the running transform stays latched.
#pragma once
#include <windows.h>

#include "platform/classlib/TGadgetWindow.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"

class SelectionEditBox;

// The panel's commands in button order and their tip strings (6850 + index).
inline constexpr int kSelectionEditCommands[14] = {6, 7, 9, 24, 22, 23, 29, 26, 135, 136, 137, 27, 139, 140};
inline constexpr int kSelectionEditTipFirst = 6850;

// Whether a button of the panel can be pressed: panel available (a selection tool holds a
// selection) and the command's own rule on the picture (bits, grey, read-only) and the
// floating selection (there, and whether its image carries a mask).
bool SelectionEditCommandEnabled(int command, bool available, bool selectionExists, bool selectionMasked,
                                 uint32_t bits, uint32_t pictureFlags);

class EditITool : public SubToolBase {
 public:
  EditITool();
  const char* GetClassName() override { return "RtxSelectionPanel"; }
  void SetupWindow() override;
  void Refresh() override;  // the menu mode changed
  void RefreshForTool() override;
  bool IdleAction(long idleCount) override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

  void SetAvailability(bool available);
  // 0: available again; -1: none latched; a command: its button latched.
  void ShowCommand(int command);
  bool Available() const { return available_; }
  int Latched() const { return latched_; }
  int Rows() const;
  TGadgetWindow* Box() const;

 private:
  void BuildBox();
  void SizeForMenuMode();
  SelectionEditBox* box_ = nullptr;
  bool available_ = false;
  int latched_ = -1;
  int seenMode_ = -1;
};

// Registers the panel for kind 17.
void RegisterSelectionEditPanel();
