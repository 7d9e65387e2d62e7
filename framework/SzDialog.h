// SzDialog: the base of the dialogs the user may resize.
//
// It remembers the size the dialog had after its set-up and refuses to become smaller than
// two thirds of it, optionally keeps a status bar with a size grip along its bottom edge,
// and hands every change of the client size to OnResized, in which the derived dialog
// moves its controls. The size rules themselves are DialogSizing's.
#pragma once
#include "framework/DialogSizing.h"
#include "framework/RDialog.h"

class SzDialog : public RDialog {
 public:
  SzDialog(TResId resId, TWindow* parent, bool withStatusBar);

  void SetupWindow() override;
  virtual void OnResized(int dWidth, int dHeight) = 0;

  void SetMessage(const char* text) { sizing_.SetMessage(text); }
  void PlaceMessageBar() { sizing_.PlaceMessageBar(GetHandle()); }
  void MoveControl(int id, int dx, int dy, int dWidth, int dHeight) {
    DialogSizing::MoveControl(GetHandle(), id, dx, dy, dWidth, dHeight);
  }

  int MinimumWidth() const { return sizing_.MinimumWidth(); }
  int MinimumHeight() const { return sizing_.MinimumHeight(); }
  HWND StatusBar() const { return sizing_.MessageBar(); }

  void EvSize(UINT sizeType, const TSize& size);
  void EvGetMinMaxInfo(MINMAXINFO& info);

 protected:
  DialogSizing sizing_;

  // The build's own parts (SzDialogRetouch.cpp, SzDialogAlbum.cpp): the face of the
  // message bar's font, and whether the dialog is never dragged larger than the screen.
  static const char* const kStatusFontFace;
  static const bool kLimitToScreen;

  DECLARE_RESPONSE_TABLE(SzDialog);
};
