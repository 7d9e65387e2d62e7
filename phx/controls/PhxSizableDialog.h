// PhxSizableDialog: a PhxDialogBase the user may resize, between two thirds of its size
// after set-up and the screen size, with an optional message bar (size grip) along the
// bottom edge. Each change of the client size goes to LayoutControls, where the derived
// dialog moves and stretches its controls. The size rules are DialogSizing's, the same
// SzDialog follows.
//
// FitComboDropDowns lengthens the drop-down lists of a window's combo boxes to the room
// the screen leaves them.
#pragma once
#include "framework/DialogSizing.h"
#include "phx/controls/PhxDialogBase.h"

class PhxSizableDialog : public PhxDialogBase {
 public:
  PhxSizableDialog(TResId resId, TWindow* parent, bool withMessageBar);

  void SetupWindow() override;
  virtual void LayoutControls(int dx, int dy) = 0;

  void MoveControl(int id, int dx, int dy, int dWidth, int dHeight) {
    DialogSizing::MoveControl(GetHandle(), id, dx, dy, dWidth, dHeight);
  }
  void SetMessage(const char* text) { sizing_.SetMessage(text); }
  const DialogSizing& Sizing() const { return sizing_; }

  void EvSize(UINT sizeType, const TSize& size);
  void EvGetMinMaxInfo(MINMAXINFO& info);

 private:
  DialogSizing sizing_;

  DECLARE_RESPONSE_TABLE(PhxSizableDialog);
};

// The drop-down height a combo box gets: unchanged when `items` rows of 18 pixels fit in
// `room`, else the closed height plus as many whole rows as the room holds, plus 1.
int FittedComboHeight(int closedHeight, int items, int room);
void FitComboDropDowns(HWND parent);
