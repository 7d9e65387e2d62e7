// The auto-browse grid: the model's cells row by row, moved one row at a time by a 60 ms
// timer at the model's speed; the mouse, the wheel and the keys stop it, pick a photo and
// close the view.
#pragma once
#include <windows.h>

#include "phx/panels/ExhibitData.h"
#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"

namespace PhxExhibit {

constexpr UINT_PTR kScrollTimer = 101;
constexpr UINT kScrollTickMs = 60;
constexpr int kPictureSize = 96;

// Timer ticks per automatic row step at a speed level (1 fastest .. 9 slowest).
int TicksPerStep(int speed);

// The grid's geometry over a client area.
struct ExhibitGeometry {
  int cellWidth = kPictureSize + 20;
  int cellHeight = kPictureSize + 20;
  int columns = 0;
  int rows = 0;
  int leftMargin = 0;

  static ExhibitGeometry For(int clientWidth, int clientHeight, bool names, int labelHeight);
  // The cell under a client point; -1 below the last row or right of the last column.
  int HitTest(int x, int y) const;
  RECT CellRect(int i) const;
};

// Posts a command (IDOK: close and jump, IDCANCEL: close) to the first dialog up the
// window's parents and owners; false when there is none.
bool PostToOwnerDialog(HWND window, int id);

class ExhibitPane : public TWindow {
 public:
  ExhibitPane(TWindow* parent, ExhibitData* model, const RECT& r);
  ~ExhibitPane() override;

  void SetNames(bool on);
  const ExhibitGeometry& Geometry() const { return geometry_; }
  int TickCounter() const { return ticks_; }
  // The palette every drawing selects and realises: the catalog's, taken when made.
  void SetPalette(HPALETTE palette) { palette_ = palette; }
  HPALETTE Palette() const { return palette_; }

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // Paints the cells that touch r (edges included) into dc.
  void PaintCells(HDC dc, const RECT& r);

  LRESULT EvVScrollMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDblClkMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvTimerMsg(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseWheelMsg(WPARAM wp, LPARAM lp);
  LRESULT EvOldWheelMsg(WPARAM wp, LPARAM lp);

 private:
  void Recompute(int width, int height);
  void StartTimer();
  void StopTimer();
  void MoveRows(int r);
  void Wheel(int delta);
  void SelectAndShow(int i);
  void DrawCellNow(int i);
  void MoveBack(int n);
  void MoveForward(int n);

  ExhibitData* model_;
  ScopedGdiObject<HFONT> labelFont_;
  HPALETTE palette_ = nullptr;
  int labelHeight_ = 12;
  ExhibitGeometry geometry_;
  int ticks_ = 0;

  DECLARE_RESPONSE_TABLE(ExhibitPane);
};

}  // namespace PhxExhibit
