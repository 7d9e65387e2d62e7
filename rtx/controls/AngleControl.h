// RAngleControl: a circular dial on which the user sets a direction in whole degrees by
// pointing or dragging (window class "QUORANGLECONTROL"). Angles count counter-clockwise
// from the positive x axis: 0 right, 90 up, 180 left, 270 down. A drag ended with the
// button released tells the parent (WM_COMMAND, code 0); moves are mirrored into a linked
// numeric edit.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/controls/RControl.h"

class RNumEdit;

// The dial's arithmetic, kept apart from the window.
struct AngleDial {
  int32_t centreX = 0, centreY = 0;
  RECT dial{};
  int32_t radius = 1;
  void Layout(const RECT& client);
  POINT AngleToPoint(int32_t angle) const;
  int32_t PointToAngle(int32_t x, int32_t y, int32_t minimum, int32_t maximum) const;
};

class RAngleControl : public RControl {
 public:
  RAngleControl(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "QUORANGLECONTROL"; }
  void SetupWindow() override;

  int GetAngle() const { return angle_; }
  bool SetAngle(int angle);
  bool SetRange(int minimum, int maximum);
  bool SetStyle(int style);
  void AttachNumEdit(RNumEdit* edit) { edit_ = edit; }
  bool Dragging() const { return dragging_ != 0; }
  const AngleDial& Dial() const { return dial_; }

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  void EvCancelMode();
  void PaintDial(HDC dc);
  void RepaintNow();
  void TellEdit();

  int32_t angle_ = 0;
  int32_t maximum_ = 359;
  int32_t minimum_ = 0;
  AngleDial dial_;
  int32_t style_ = 0;
  uint8_t dragging_ = 0;
  POINT last_{};
  int32_t startAngle_ = 0;
  RNumEdit* edit_ = nullptr;

  DECLARE_RESPONSE_TABLE(RAngleControl);
};

void RegisterAngleControlClass(HINSTANCE module);
