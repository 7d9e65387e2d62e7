/*
 * Ties a numeric edit, an up-down control and a slider to one number. The edit holds the value
 * that is read back; Set writes it there first, then moves the other two only where they differ.
 * Scroll messages pass through SliderMoved, whose result tells the dialog when to take the value.
 */
#include "rtx/filters/dialogs/LinkedValue.h"

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"

LinkedValue::LinkedValue(TWindow* dialog, int editId, int upDownId, int sliderId, RNumEdit* madeEdit,
                         RHSlider* madeSlider)
    : edit(madeEdit ? madeEdit : new RNumEdit(dialog, editId)),
      upDown(new TUpDown(dialog, upDownId, nullptr)),
      slider(madeSlider ? madeSlider : new RHSlider(dialog, sliderId)) {
  edit->AttachUpDown(upDown);
}

void LinkedValue::Setup(int32_t minimum, int32_t maximum, int32_t value) {
  slider->tickStep = 1;
  slider->snapToTicks = 0;
  slider->AttachNumEdit(edit);
  edit->SetRange(minimum, maximum);
  upDown->SetRange(minimum, maximum);
  Set(value);
}

void LinkedValue::Set(int32_t value) {
  edit->SetValue(value);
  if (slider->GetPosition() != value) slider->SetPosition(value);
  if (upDown->GetHandle() && upDown->GetPos() != value) upDown->SetPos(value);
}

int32_t LinkedValue::Value() const { return edit->GetValue(); }

bool LinkedValue::IsSlider(HWND control) const { return control && control == slider->GetHandle(); }

bool LinkedValue::SliderMoved(TWindow* dialog, UINT code, UINT position, HWND control, int32_t* value) {
  // the slider object takes its own line, page and thumb codes first
  dialog->TWindow::EvHScroll(code, position, control);
  *value = slider->GetPosition();
  // Codes 5 (SB_THUMBTRACK) and 8 (SB_ENDSCROLL) return false although *value is filled; the
  // thumb's release, SB_THUMBPOSITION, returns true.
  return code != 5 && code != 8 && code != kSliderDragStart;
}
