// The gradation editor "ｸﾞﾗﾃﾞｰｼｮﾝ作成": the stored gradations listed, one built stop by
// stop on a colour bar, stored by name in "RTX_GRAD.PTN".
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/colour/GradStopEdit.h"
#include "rtx/controls/RControl.h"

// The colour bar (window class "GradMixBar"): 312 pixels wide, centred; a strip of stop
// markers at the top, the ramp below. A click on the ramp picks a colour for the stop
// there (or adds one); the inner stops are dragged along the strip (with Ctrl any stop is
// copied); a right click removes an inner stop. Every change tells the parent (WM_COMMAND,
// code kBarChanged).
constexpr UINT kBarChanged = 100;

class GMixingBar : public RControl {
 public:
  GMixingBar(TWindow* parent, int resourceId);
  ~GMixingBar() override;
  const char* GetClassName() override { return "GradMixBar"; }
  void SetupWindow() override;

  void Bind(GradationDef* gradation);
  GradStopEdit& Stops() { return stops_; }
  int Margin() const { return margin_; }
  // 0..100 for a client x.
  int PositionAtX(int x) const;
  // The stop at x (-1 none; -2 outside the bar).
  int HitStop(int x) const;
  // The colour for the stop at the last clicked x, from the one-colour chooser.
  void PickColorAt();

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);
  void EvRButtonDown(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  bool EvSetCursor(HWND window, UINT hitTest, UINT message);
  void EvCancelMode();

 private:
  void Changed();
  void EndDrag();
  void SetBarCursor(int code);

  GradStopEdit stops_;
  int margin_ = 0;
  int clickX_ = 0;
  uint32_t lastColour_ = 0;
  int dragOrigin_ = -1;
  int dragNow_ = 0;
  bool copyDrag_ = false;
  int cursor_ = 0;

  DECLARE_RESPONSE_TABLE(GMixingBar);
};

// Runs the editor with the stored gradation at listIndex preselected (-1 none); true once
// it is closed (it always closes through OK).
bool RunGradationSetDialog(HWND parent, int listIndex);
void RegisterGradMixBarClass(HINSTANCE module);
// Set when a gradation was stored or deleted (the gradation panel lists them again).
extern bool gStoredGradationsChanged;
