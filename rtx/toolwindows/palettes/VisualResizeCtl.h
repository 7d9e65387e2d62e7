// The visual size controls of the pen panels: a 57 x 57 square with its centre at (28, 28)
// that shows a size as a centred square (half-side at most 25; handles with centre dots
// tell a larger size) and sets it when a corner is dragged. VisualPenResize shows and sets
// the pen tip (Shift or the lock keeps it square; the right button asks its sub-panel for
// the turn and mirror menu), VisualAirResize the spray's radius (4-50). The owner hears
// WM_COMMAND with the control's id: notification 0x300 while a pen tip is dragged, 0 for
// each spray radius and, for both, 0 when the button is released.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/controls/RControl.h"
#include "rtxcom3/rtxcom3.h"

// The pen panel's right-button request for the turn and mirror menu.
constexpr UINT kPenTipMenuMessage = WM_USER + 11;
// The diagonal-resize cursors: 46 for the upper-left and lower-right quarters, 47 for the
// others.
constexpr int kResizeCursorNwse = 46, kResizeCursorNesw = 47;

class VisualResizeCtl : public RControl {
 public:
  static constexpr int kSize = 57, kCentre = 28, kLargestShown = 25;

  VisualResizeCtl(TWindow* parent, int id, int x, int y);
  const char* GetClassName() override { return "RtxVisualResize"; }
  // No class cursor: the control shows the resize cursor of the quarter under the pointer.
  void GetWindowClass(WNDCLASSA& wc) override;
  int Radius() const { return radius_; }
  bool Dragging() const { return dragging_; }

  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvLButtonUp(WPARAM, LPARAM);
  // The capture taken away or the press cancelled (a right click's menu, Alt+Tab): the drag
  // ends where it got to, as a release there ends it.
  LRESULT EvCaptureLost(WPARAM, LPARAM);

 protected:
  // The size shown inside the square (left, top, right, bottom inclusive) of half-side
  // min(radius, 25).
  virtual void DrawShape(HDC dc, const RECT& square, int radius) = 0;
  // The dragged corner is at (x, y): true when the control must be painted again.
  virtual bool ResizeTo(int x, int y) = 0;
  // Sets the anchor: the corner of the size on the side of the press.
  virtual void BeginDrag() = 0;
  void NotifyParent(UINT code);

  int radius_ = 0;
  bool dragging_ = false;
  POINT press_{};
  POINT anchor_{};
  UINT keys_ = 0;  // the mouse message's key flags (MK_SHIFT ...)

  DECLARE_RESPONSE_TABLE(VisualResizeCtl);
};

class VisualPenResize : public VisualResizeCtl {
 public:
  VisualPenResize(TWindow* parent, int id, int x, int y);
  // Width and height locked together (the sub-panel's lock).
  void SetLock(bool on) { lock_ = on; }
  // The radius follows the current tip again.
  void Update();
  LRESULT EvRButtonDown(WPARAM, LPARAM);

 protected:
  void DrawShape(HDC dc, const RECT& square, int radius) override;
  bool ResizeTo(int x, int y) override;
  void BeginDrag() override;

 private:
  bool lock_ = false;

  DECLARE_RESPONSE_TABLE(VisualPenResize);
};

class VisualAirResize : public VisualResizeCtl {
 public:
  VisualAirResize(TWindow* parent, int id, int x, int y);
  void SetRadius(int radius);
  void SetSquare(bool square);

 protected:
  void DrawShape(HDC dc, const RECT& square, int radius) override;
  bool ResizeTo(int x, int y) override;
  void BeginDrag() override;

 private:
  bool square_ = true;
};

// The side of a pen tip dragged to (x, y) from the centre: 2 |28 - x| + 1, at most 64.
int DraggedTipSide(int at);
// The spray radius dragged to (x, y): the integer square root of the squared distance from
// the centre, held to 4-50.
int DraggedSprayRadius(int x, int y);
// A tip picture drawn with its top-left at (x, y): set dots black, soft coverage as grey
// (full coverage black).
void DrawTipPicture(HDC dc, const Colorpctldef* tip, int x, int y);
