// The curve editor of the tone-curve dialog: four curves (red, green, blue, luminance) on a
// 128 x 128 grid at half the tables' resolution. The current curve is drawn freehand, or
// bent by dragging control points that are joined by straight segments or by a natural
// cubic spline. The parent hears a WM_COMMAND with the control's id when a stroke ends.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/controls/RControl.h"
#include "rtx/core/base/Lines.h"

enum : int32_t { kToneTrace = 0, kToneStraight = 1, kToneCurve = 2 };

// Writes table[x] = y along the line {x1, x2, y1, y2}; where several steps land on one x
// the last one stays.
void DrawLevelLine(LineEnds line, uint8_t* table);

// "ToneGraph", once per module.
void RegisterToneGraphClass(HINSTANCE module);

class ToneGraph : public RControl {
 public:
  struct Point {
    int16_t x;
    int16_t level;
  };
  static constexpr int kMaxPoints = 14;

  // Loads all four components from the 1,024-byte tables, resets the points and selects
  // component 0.
  ToneGraph(TWindow* parent, int controlId, const uint8_t* tables);
  const char* GetClassName() override { return "ToneGraph"; }

  void SelectComponent(int32_t component);
  void LoadComponent(const uint8_t* tables);
  // Entries 2i and 2i + 1 of the current component's table both become 2 x sample i.
  void StoreComponent(uint8_t* tables) const;
  void ResetPoints();
  void SetMethod(int32_t method);
  void Invert();
  // The trace method only: the curve through 11, then 7, then 5 of its own samples.
  void Smooth();
  void SetLuminanceOnly(bool on) { luminanceOnly_ = on ? 1 : 0; }

  int32_t Component() const { return component_; }
  int32_t Method() const { return method_; }
  int32_t PointCount() const { return counts_[component_]; }
  const Point* Points() const { return points_[component_]; }
  const uint8_t* Samples() const { return samples_[component_]; }

  // The spline of the current component's points, and its value at column v (-1 past the
  // last point).
  void MakeSpline();
  int32_t EvalSpline(int32_t v) const;

 protected:
  void EvPaint();
  void EvLButtonDown(UINT modKeys, const POINT& point);
  void EvMouseMove(UINT modKeys, const POINT& point);
  void EvLButtonUp(UINT modKeys, const POINT& point);
  void EvRButtonDown(UINT modKeys, const POINT& point);
  void EvContextMenu(HWND window, int x, int y);
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);

 private:
  void Move(const POINT& point);
  void PointsFromCurve(int32_t count);
  void Paint(HDC dc);
  HCURSOR RestingCursor() const;

  int32_t component_ = 0;
  int32_t method_ = kToneCurve;
  int32_t dragging_ = 0;
  int32_t pointsStale_ = 0;
  int32_t luminanceOnly_ = 0;
  uint8_t samples_[4][128]{};
  int32_t anchorX_ = 0, anchorY_ = 0;
  int32_t lastX_ = 0, lastY_ = 0;
  uint32_t keys_ = 0;
  int32_t selected_ = 0;
  int32_t counts_[4]{};
  int32_t smoothing_ = 11;
  float second_[kMaxPoints]{};
  Point points_[4][kMaxPoints]{};

  DECLARE_RESPONSE_TABLE(ToneGraph);
};
