// A filter dialog with the zoomed sample and one value, typed, stepped or slid (a numeric
// edit, its up-down control and its slider), which the sample and the live preview follow.
// The filters with one setting derive their dialogs from it and draw their own preview.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"

struct OneValueIds {
  int resource, edit, upDown, slider;
};

class OneValueDialog : public FilterDialogEx {
 public:
  // value: the filter's field, held within low .. high; scale: the slider shows its marks.
  OneValueDialog(const OneValueIds& ids, FilterClass* filter, int32_t* value, int32_t low, int32_t high,
                 bool scale = false);
  void SetupWindow() override;
  // The value held in range; a change refreshes the sample and the live preview.
  void SetValue(int32_t value);

 protected:
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void EvHScroll(UINT code, UINT position, HWND control);
  // After the value or another setting changed (once the dialog is set up).
  void Changed();
  bool Ready() const { return ready_; }

 private:
  LinkedValue value_;
  int editId_;
  int32_t* field_;
  int32_t low_, high_;
  bool scale_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(OneValueDialog);
};
