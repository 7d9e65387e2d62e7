// RSlider: the horizontal slider a numeric edit can be linked to. It keeps its range and
// position and tells its parent about thumb moves as a scroll bar does (WM_HSCROLL). A
// linked edit is moved with the slider and the link is cleared when the edit goes.
#pragma once
#include "framework/RNumEdit.h"
#include "rtx/controls/RControl.h"

class RSlider : public RControl, public NumEditSlider {
 public:
  RSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  RSlider(TWindow* parent, int resourceId, TModule* module = nullptr);
  ~RSlider() override;

  const char* GetClassName() override;
  void SetupWindow() override;
  void SetRange(int minimum, int maximum, bool redraw) override;
  void SetPosition(int position, bool redraw) override;
  // Notifies the parent as if the thumb moved: code 4 is the thumb released at position.
  void ScrollAction(int code, int position) override;

  void AttachNumEdit(RNumEdit* edit) override;
  void ForgetNumEdit(RNumEdit* edit) override;
  RNumEdit* GetNumEdit() const { return edit_; }
  int GetPosition() const { return position_; }
  int GetMinimum() const { return minimum_; }
  int GetMaximum() const { return maximum_; }

 private:
  int minimum_ = 0, maximum_ = 100, position_ = 0;
  RNumEdit* edit_ = nullptr;
};

using RHSlider = RSlider;
