/*
 * Runs a small tool window that edits the settings of a selection by colour: a basis, a tolerance
 * and three flags. A changed basis, tolerance or shape flag is stored, then Changed either repeats
 * the selection through the registered action or leaves it pending for the button. loading_ keeps
 * values set by code from counting as user changes. The free functions reach the window through
 * its slot, and until SetSameColourReselectAction has supplied an action a repeat selects nothing.
 */
#include "rtx/toolwindows/palettes/SameColourSettings.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TListBox.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/toolwindows/palettes/PanelControls.h"
#include "rtx/tools/EdBase.h"

namespace {

void (*gReselect)() = nullptr;

SameColorPickupToolSet* SameColourWindow() {
  return dynamic_cast<SameColorPickupToolSet*>(ToolWindowAt(kDetailWindowSlot));
}

// The order is part of the stored setting: an entry's index goes into ColourRangeKind, and index 0
// has its own maximum.
constexpr const char* kBases[] = {"色相", "彩度", "明度", "近い色"};

}  // namespace

int ToleranceMaximum(int basis) { return basis == 0 ? 90 : 64; }

// Answers the value held to the maximum but leaves storing it to the caller. A stored 80 taken
// from basis 0 (maximum 90) to basis 1 comes back as 64.
int FitToleranceToBasis(HWND window, RNumEdit* edit, int labelId, int basis, int stored) {
  const int maximum = ToleranceMaximum(basis);
  const int shown = std::min(stored, maximum);
  edit->SetRange(0, maximum);
  edit->SetValue(shown);
  char label[32];
  std::snprintf(label, sizeof label, "(0～%d)", maximum);
  ::SetDlgItemTextA(window, labelId, label);
  return shown;
}

DEFINE_RESPONSE_TABLE1(SameColorPickupToolSet, ToolWin)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

SameColorPickupToolSet::SameColorPickupToolSet() : ToolWin("同色選択 感度設定", true, kDetailWindowSlot, kDetailWindowSlot) {
  Attr.W = 246;
  Attr.H = PanelWindowHeight(100);
  SetHelpId(5785);
  new TStatic(this, -1, "基準", 6, 8, 28, 12);
  basis_ = new TComboBox(this, kSameColourBasis, 40, 6, 68, 100, CBS_DROPDOWNLIST);
  new TButton(this, kSameColourReselect, "再選択", 178, 6, 56, 21);
  new TStatic(this, -1, "範囲", 6, 33, 24, 12);
  slider_ = new RHSlider(this, kSameColourSlider, 40, 33, 85, 17);
  slider_->snapToTicks = 0;
  slider_->tickStep = 1;
  edit_ = new RNumEdit(this, kSameColourEdit, 130, 33, 30, 17);
  edit_->Attr.Style |= ES_NUMBER;
  edit_->SetClamp(true);
  auto* upDown = new TUpDown(this, 5293, 160, 33, 15, 17, edit_);
  // With UDS_ALIGNRIGHT the up-down would move to the edit's right edge and take width from it;
  // without it both keep the places given here.
  upDown->Attr.Style &= ~UDS_ALIGNRIGHT;
  edit_->AttachUpDown(upDown);
  edit_->AttachSlider(slider_);
  new TStatic(this, kSameColourRangeLabel, "", 178, 34, 56, 17);
  inside_ = new TCheckBox(this, kSameColourInside, "内側をとる", 6, 56, 90, 13);
  smooth_ = new TCheckBox(this, kSameColourSmooth, "なめらかにする", 6, 75, 110, 13);
  automatic_ = new TCheckBox(this, kSameColourAutomatic, "自動選択", 160, 75, 80, 13);
}

void SameColorPickupToolSet::SetupWindow() {
  loading_ = true;
  ToolWin::SetupWindow();
  SettleNumberEdits(HWindow);
  for (const char* basis : kBases) basis_->AddString(basis);
  const int basis = ColourRangeKind.Get() <= 3 ? ColourRangeKind.Get() : 0;
  basis_->SetSelIndex(basis);
  const uint8_t flags = ColourSelectFlags.Get();
  inside_->SetCheck(flags & 1 ? BST_CHECKED : BST_UNCHECKED);
  smooth_->SetCheck(flags & 2 ? BST_CHECKED : BST_UNCHECKED);
  automatic_->SetCheck(flags & 4 ? BST_CHECKED : BST_UNCHECKED);
  reselect_ = ::GetDlgItem(HWindow, kSameColourReselect);
  UpdateRange();
  UpdateButton();
  loading_ = false;
}

// The edit, the slider and the label follow the basis; a tolerance above the maximum is
// held to it, shown and stored alike (the next selection runs with what is shown).
void SameColorPickupToolSet::UpdateRange() {
  ColourRangeWidth.Set(
      (uint16_t)FitToleranceToBasis(HWindow, edit_, kSameColourRangeLabel, ColourRangeKind.Get(), ColourRangeWidth.Get()));
}

void SameColorPickupToolSet::UpdateButton() {
  // Needs the mode set from outside, a change not yet applied, and automatic selection (bit value
  // 4) off.
  if (reselect_) ::EnableWindow(reselect_, reselectable_ && pending_ && !(ColourSelectFlags.Get() & 4));
}

void SameColorPickupToolSet::SetReselectable(bool on) {
  reselectable_ = on;
  UpdateButton();
}

void SameColorPickupToolSet::SelectAgain() {
  // A range still waiting in the field counts: it is what the user sees.
  if (edit_ && !loading_) edit_->CommitPending();
  // Cleared after the commit, because a change reported by the commit would set it again through
  // Changed.
  pending_ = false;
  if (gReselect) gReselect();
  UpdateButton();
}

void SameColorPickupToolSet::Changed() {
  if (ColourSelectFlags.Get() & 4) {
    SelectAgain();
    return;
  }
  pending_ = true;
  UpdateButton();
}

void SameColorPickupToolSet::EvHScroll(UINT code, UINT position, HWND control) {
  ToolWin::EvHScroll(code, position, control);
  // Thumb tracking is skipped, so that in automatic mode a drag does not select again at each
  // step.
  if (loading_ || control != slider_->GetHandle() || code == SB_THUMBTRACK) return;
  const int value = std::clamp(slider_->GetPosition(), 0, ToleranceMaximum(ColourRangeKind.Get()));
  // A repeated notice of the same value ends here and starts no second selection.
  if (value == ColourRangeWidth.Get()) return;
  ColourRangeWidth.Set((uint16_t)value);
  Changed();
}

LRESULT SameColorPickupToolSet::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return ToolWin::EvCommand(id, control, notifyCode);
  switch (id) {
    case kSameColourBasis: {
      if (notifyCode != CBN_SELCHANGE) return ToolWin::EvCommand(id, control, notifyCode);
      const int basis = basis_->GetSelIndex();
      if (basis < 0 || basis == ColourRangeKind.Get()) return 0;
      ColourRangeKind.Set((uint8_t)basis);
      // UpdateRange sets the edit, and any scroll notice from that must not count as the user's;
      // Changed then runs once, below.
      loading_ = true;
      UpdateRange();
      loading_ = false;
      Changed();
      return 0;
    }
    case kSameColourInside:
    case kSameColourSmooth: {
      // Replaces bit values 1 and 2 and keeps 4. From flags 5 with both boxes ticked, 5 & ~3 is 4,
      // and 4 | 1 | 2 gives 7.
      const uint8_t flags = (uint8_t)((ColourSelectFlags.Get() & ~3) | (inside_->IsChecked() ? 1 : 0) |
                                      (smooth_->IsChecked() ? 2 : 0));
      if (flags == ColourSelectFlags.Get()) return 0;
      ColourSelectFlags.Set(flags);
      Changed();
      return 0;
    }
    case kSameColourAutomatic:
      // Switching this on runs no selection: an earlier change stays pending behind the disabled
      // button, and switching it off can enable the button again.
      ColourSelectFlags.Set((uint8_t)(automatic_->IsChecked() ? ColourSelectFlags.Get() | 4 : ColourSelectFlags.Get() & ~4));
      UpdateButton();
      return 0;
    case kSameColourReselect:
      SelectAgain();
      return 0;
    default:
      return ToolWin::EvCommand(id, control, notifyCode);
  }
}

void OpenSameColorPickupSettings() {
  // A window of another kind in the slot also prevents the opening.
  if (ToolWindowAt(kDetailWindowSlot)) return;
  TWindow* owner = ToolWindowOwner();
  if (owner && !owner->GetHandle()) return;
  auto* window = new SameColorPickupToolSet;
  window->toolId = 20;
  window->Create();
  ActivateFrameUnderToolWindows();
}

void CloseSameColorPickupSettings() {
  if (SameColorPickupToolSet* window = SameColourWindow()) {
    window->Destroy();
    delete window;
  }
}

void SetSameColorPickupMode(bool reselectable) {
  // Without an open window the mode is dropped, not remembered, so it has to be sent after the
  // opening.
  if (SameColorPickupToolSet* window = SameColourWindow()) window->SetReselectable(reselectable);
}

void CloseDetailToolWindow() {
  // While tool 20 is current its open window stays.
  if (ToolEvents.toolId == 20 && SameColourWindow()) return;
  CloseSameColorPickupSettings();
}

void SetSameColourReselectAction(void (*action)()) { gReselect = action; }
