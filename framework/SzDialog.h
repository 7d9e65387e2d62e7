// SzDialog: the base of the dialogs the user may resize.
//
// It remembers the size the dialog had after its set-up and refuses to become smaller than
// two thirds of it, optionally keeps a status bar with a size grip along its bottom edge,
// and hands every change of the client size to OnResized, in which the derived dialog
// moves its controls.
#pragma once
#include "framework/RDialog.h"

class SzDialog : public RDialog {
 public:
  SzDialog(TResId resId, TWindow* parent, bool withStatusBar);

  void SetupWindow() override;
  virtual void OnResized(int dWidth, int dHeight) = 0;

  void SetMessage(const char* text);
  void PlaceMessageBar();
  void MoveControl(int id, int dx, int dy, int dWidth, int dHeight);

  int MinimumWidth() const { return minWidth_; }
  int MinimumHeight() const { return minHeight_; }
  HWND StatusBar() const { return statusBar_; }

  void EvSize(UINT sizeType, const TSize& size);
  void EvGetMinMaxInfo(MINMAXINFO& info);

 protected:
  int minWidth_ = 0, minHeight_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
  bool laidOut_ = false;
  bool wantStatusBar_;
  HWND statusBar_ = nullptr;  // a child of the dialog: destroyed with it
  ScopedGdiObject<HFONT> statusFont_;
  int screenWidth_ = 0, screenHeight_ = 0;

  // The build's own parts (SzDialogRetouch.cpp, SzDialogAlbum.cpp): the face of the
  // message bar's font, and the largest size the dialog may be dragged to.
  static const char* const kStatusFontFace;
  void LimitMaximumTrackSize(MINMAXINFO& info);

  DECLARE_RESPONSE_TABLE(SzDialog);
};
