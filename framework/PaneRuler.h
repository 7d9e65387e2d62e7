// PaneRuler: a ruler along the top or the left of a pane's view frame. It measures the
// picture in the chosen unit (dots, centimetres, inches) at the view's zoom and the
// picture's resolution, picks tick steps that stay readable (RulerScale), labels the major
// ticks, shows the unit in a box the user clicks to change it, and draws a mark that
// follows the cursor.
#pragma once
#include <windows.h>

#include "framework/RulerScale.h"
#include "platform/classlib/TRect.h"

class RDocPane;

class PaneRuler {
 public:
  static constexpr int kNoMark = (int)0x80000000;

  PaneRuler(RDocPane* pane, bool horizontal);
  virtual ~PaneRuler() = default;

  void Measure();
  void Clear();
  void Paint(HDC dc, const RECT& update);
  void MoveMark(int position);

  void SetRect(const TRect& r) { rect_ = r; }
  const TRect& GetRect() const { return rect_; }
  void SetRightLimit(int x) { rightLimit_ = x; }
  const TRect& UnitBox() const { return unitBox_; }
  TRect UnitHitArea() const;
  int Zoom() const { return zoom_; }
  const RulerSteps& Steps() const { return steps_; }
  int Mark() const { return mark_; }

  static HFONT RulerFont();
  static HFONT VerticalRulerFont();

 private:
  void DrawMark(HDC dc);
  void PaintUnitBox(HDC dc, int unit);
  int ValueAt(int paneCoord, int unit) const;   // ruler value at a pane coordinate
  int PaneAt(long long value, int unit) const;  // pane coordinate of a ruler value

  RDocPane* pane_;
  TRect rect_;
  bool horizontal_;
  int zoom_ = 0;
  int resolution_ = 0;
  TRect visible_;
  int originX_ = 0, originY_ = 0;
  RulerSteps steps_;
  int majorTick_ = 12, minorTick_ = 4;
  SIZE labelSize_{0, 0};
  int rightLimit_ = 0;
  int mark_ = kNoMark;
  TRect unitBox_;
};
