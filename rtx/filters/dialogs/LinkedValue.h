// The numeric edit, its up-down control and its slider of a filter dialog held as one
// value: the slider and the up-down follow the edit, and the dialog hears of a committed
// value once, whether it was typed, stepped or slid.
#pragma once

#include <windows.h>

#include <cstdint>

class RNumEdit;
class RHSlider;
class TUpDown;
class TWindow;

class LinkedValue {
 public:
  // The controls of the dialog's template; the edit and the slider may be subclasses made
  // by the caller (null: a plain RNumEdit, a plain RHSlider).
  LinkedValue(TWindow* dialog, int editId, int upDownId, int sliderId, RNumEdit* edit = nullptr,
              RHSlider* slider = nullptr);
  // From the dialog's SetupWindow: ranges, the slider's marks at every unit, the value.
  void Setup(int32_t minimum, int32_t maximum, int32_t value);
  void Set(int32_t value);
  int32_t Value() const;
  bool IsSlider(HWND control) const;
  // A scroll message of the slider, handed to the slider first. True when it ends a move
  // (not while the thumb is dragged), with the slider's value.
  bool SliderMoved(TWindow* dialog, UINT code, UINT position, HWND control, int32_t* value);

  RNumEdit* edit;
  TUpDown* upDown;
  RHSlider* slider;
};
