// RDocItem: a small status button on one of a pane's item bars. It behaves as a push
// button for both mouse buttons: a left click reaches the pane's ItemClicked with the
// item's id, a right click released over the item reaches RightClicked.
#pragma once
#include "platform/classlib/TGadget.h"

class RDocData;
class RDocPane;
class RDocView;

class RDocItem : public TGadget {
 public:
  RDocItem(RDocPane* pane, int id);

  void Paint(TDC& dc) override;
  void MouseMove(UINT modKeys, const TPoint& p) override;
  void LButtonDown(UINT modKeys, const TPoint& p) override;
  void RButtonDown(UINT modKeys, const TPoint& p) override;
  void LButtonUp(UINT modKeys, const TPoint& p) override;
  void RButtonUp(UINT modKeys, const TPoint& p) override;
  virtual void Invalidate(bool updateNow);
  virtual void PaintFace(TDC& dc);
  virtual void RightClicked(UINT modKeys, const TPoint& p) {
    (void)modKeys;
    (void)p;
  }

  bool IsPressed() const { return pressed_; }
  RDocPane* GetPane() const { return pane_; }

 protected:
  void SetPressed(bool pressed);
  RDocPane* pane_;
  RDocView* view_;
  RDocData* document_;
  bool pressed_ = false;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
};
