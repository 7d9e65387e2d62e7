// The numeric value trio of the stage forms: an edit showing the value, coupled with a spin
// button and a slider that move it. The edit keeps the value and its range; a movement of
// the spin or the slider changes it continuously and, once the movement has ended, the edit
// tells its parent with a WM_COMMAND of its own id and notification code 0, so a value
// that is dragged through many steps is applied once.
#pragma once
#include <windows.h>

#include "platform/classlib/docview/CCtrls.h"

namespace mosaro {

class CSpinEditButton;
class CValueSliderCtrl;

// The notification code of the edit's value-changed command.
constexpr UINT kValueChanged = 0;

class CSpinEditCtrl : public CEdit {
 public:
  static constexpr int kLimit = 32767;
  CSpinEditCtrl(TWindow* parent, int id, int x, int y, int w, int h);
  // The controls of a form's template.
  CSpinEditCtrl(TWindow* parent, int resourceId);

  // Couples a spin button and a slider (either may be null); false, coupling nothing,
  // when one given is not of its kind.
  bool Couple(TWindow* spin, TWindow* slider);
  // Refused when max < min, outside ±32767 or wider than 32767; the value is moved into it.
  bool SetRange(int minimum, int maximum);
  // False outside the range; the text shows the value (taken when the text comes back).
  bool SetValue(int value);
  int GetValue() const { return value_; }
  int GetMinimum() const { return min_; }
  int GetMaximum() const { return max_; }

  // A movement of the spin or the slider is under way / has ended.
  void BeginChange() { changing_ = true; }
  void Commit();
  CValueSliderCtrl* Slider() const { return slider_; }

 private:
  int value_ = 0;
  int min_ = 0;
  int max_ = 100;
  bool changing_ = false;
  CSpinEditButton* spin_ = nullptr;
  CValueSliderCtrl* slider_ = nullptr;
  void EnUpdate();
  DECLARE_RESPONSE_TABLE(CSpinEditCtrl);
};

class CSpinEditButton : public CSpinButtonCtrl {
 public:
  CSpinEditButton(TWindow* parent, int id, int x, int y, int w, int h);
  CSpinEditButton(TWindow* parent, int resourceId);
  // Its scroll notifications, as its parent hands them on.
  void Scrolled(UINT code);

 private:
  DECLARE_RESPONSE_TABLE(CSpinEditButton);
};

class CValueSliderCtrl : public CSliderCtrl {
 public:
  CValueSliderCtrl(TWindow* parent, int id, int x, int y, int w, int h);
  CValueSliderCtrl(TWindow* parent, int resourceId);
  // True and coupled when the edit is a value edit.
  bool Bind(TWindow* edit);
  CSpinEditCtrl* Edit() const { return edit_; }
  void Scrolled(UINT code);

 private:
  CSpinEditCtrl* edit_ = nullptr;
  DECLARE_RESPONSE_TABLE(CValueSliderCtrl);
};

}  // namespace mosaro
