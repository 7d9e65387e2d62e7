// DialogSizing: what every resizable dialog shares, whichever dialog base it stands on.
//
// After the dialog's set-up it keeps two thirds of the dialog's size as the smallest the
// user may drag it to (and, when asked, the screen size as the largest), keeps an optional
// message bar with a size grip along the bottom edge, and turns each WM_SIZE into the
// change of the client size since the last one, which the dialog hands to its layout.
// Sizes before the set-up has finished are only remembered. The message bar is a child of
// the dialog (destroyed with it); its font is owned here.
#pragma once
#include <windows.h>

#include "platform/Scoped.h"

class DialogSizing {
 public:
  DialogSizing(bool withMessageBar, const char* fontFace, bool limitToScreen);

  // After the dialog's own set-up: makes the message bar when wanted and records the sizes.
  void Setup(HWND dialog, HINSTANCE instance);
  // WM_SIZE with the new client size: true (with the change) once the set-up has finished;
  // the new size is remembered in every case.
  bool Resized(HWND dialog, int clientWidth, int clientHeight, int& dx, int& dy);
  // WM_GETMINMAXINFO after the platform's handling.
  void LimitTracking(MINMAXINFO& info) const;

  void SetMessage(const char* text);
  void PlaceMessageBar(HWND dialog);
  // Moves a control by (dx, dy) and grows it by (dWidth, dHeight) without repainting it.
  static void MoveControl(HWND dialog, int id, int dx, int dy, int dWidth, int dHeight);

  bool Ready() const { return ready_; }
  int MinimumWidth() const { return minWidth_; }
  int MinimumHeight() const { return minHeight_; }
  HWND MessageBar() const { return messageBar_; }

 private:
  int minWidth_ = 0, minHeight_ = 0;
  int maxWidth_ = 0, maxHeight_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
  bool ready_ = false;
  bool wantMessageBar_;
  bool limitToScreen_;
  HWND messageBar_ = nullptr;
  ScopedGdiObject<HFONT> messageFont_;
};
