// PhxIndGauge: the album status bar's progress gauge, a child window over the gauge pane
// that shows a percentage as a bar in the highlight colour with the figure centred on it.
// The figure changes colour where the bar ends. It repaints only when the whole
// percentage changes, so a caller may set it for every item of a long operation.
#pragma once
#include <windows.h>

#include "platform/classlib/TWindow.h"

class PhxIndGauge : public TWindow {
 public:
  PhxIndGauge(TWindow* statusBar, bool visible);

  void SetValue(int done, int total);
  int Percent() const { return percent_; }
  int Done() const { return done_; }
  int Total() const { return total_; }
  // How often the gauge was drawn since it was made (the window's own paints included).
  unsigned DrawCount() const { return draws_; }

  // Draws the gauge of `percent` into the rectangle with `font` (none: the DC's own).
  static void Draw(HDC dc, const RECT& rect, int percent, HFONT font);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void DrawNow(HDC dc);
  int percent_ = 0;
  int done_ = 0;
  int total_ = 100;
  unsigned draws_ = 0;
};
