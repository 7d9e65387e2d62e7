/*
 * Keeps one setting of a filter in step with its controls. Typed values arrive through EvCommand
 * and scrolling through EvHScroll; both end in SetValue, which writes the filter's field and
 * refreshes the sample and live preview. Nothing is written or refreshed until SetupWindow has
 * finished.
 */
#include "rtx/filters/dialogs/OneValueDialog.h"

#include <algorithm>

#include "rtx/controls/RSlider.h"

DEFINE_RESPONSE_TABLE1(OneValueDialog, FilterDialogEx)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

OneValueDialog::OneValueDialog(const OneValueIds& ids, FilterClass* filter, int32_t* value, int32_t low,
                               int32_t high, bool scale)
    : FilterDialogEx(nullptr, ids.resource, filter, false, true),
      value_(this, ids.edit, ids.upDown, ids.slider),
      editId_(ids.edit),
      field_(value),
      low_(low),
      high_(high),
      scale_(scale) {
  AttachLivePreview(filter);
}

void OneValueDialog::SetupWindow() {
  if (scale_) value_.slider->showScale = 1;
  FilterDialogEx::SetupWindow();
  value_.Setup(low_, high_, *field_);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  // Set last, so that notifications raised while the controls are being filled cannot write the
  // field.
  ready_ = true;
}

void OneValueDialog::SetValue(int32_t value) {
  if (!ready_) return;
  value = std::clamp(value, low_, high_);
  // Compared after clamping: with a range of 0 to 100 and the field at 100, a typed 150 causes no
  // refresh.
  if (value == *field_) return;
  *field_ = value;
  Changed();
}

void OneValueDialog::Changed() {
  if (!ready_) return;
  Sample()->Refresh();
  UpdateLivePreview();
}

LRESULT OneValueDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // The numeric edit says 0x190 when a typed value is committed.
  if ((int)id == editId_ && notifyCode == 0x190) {
    SetValue(value_.Value());
    return 0;
  }
  return FilterDialogEx::EvCommand(id, control, notifyCode);
}

void OneValueDialog::EvHScroll(UINT code, UINT position, HWND control) {
  if (!value_.IsSlider(control)) {
    FilterDialogEx::EvHScroll(code, position, control);
    return;
  }
  int32_t v = 0;
  if (value_.SliderMoved(this, code, position, control, &v)) SetValue(v);
}
