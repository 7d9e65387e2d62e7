// PhxSlimBar: a strip 7 pixels across that stands in for a window the user has folded
// away. Along it lies a button range painted in the accent colour; a click in the range and
// a click elsewhere on the strip run two separately registered handlers, each showing its
// own cursor. SwapWith folds a partner window into the strip or unfolds it again.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/classlib/TWindow.h"

class PhxSlimBar : public TWindow {
 public:
  using Handler = void (*)(PhxSlimBar* strip, void* userData);
  enum Part { kButton = 0, kRest = 1 };
  static constexpr int kThickness = 7;

  // vertical: 1 for a vertical strip (the range runs along y), 0 horizontal.
  PhxSlimBar(TWindow* parent, int vertical);

  void SetVertical(int vertical) { vertical_ = vertical; }
  int IsVertical() const { return vertical_; }
  void SetPosition(int start, int end);
  // The range from a rectangle in the strip's client coordinates: its top and bottom on a
  // vertical strip, its left and right on a horizontal one.
  void SetPosition(const RECT& r);
  // The range over a tool-bar button (TB_GETRECT) or a window, mapped into the strip's
  // client area; false, the range kept, when there is no such button or window.
  bool SetPositionOfButton(HWND toolBar, int command);
  bool SetPositionOfWindow(HWND window);
  void SetButton(int which, Handler handler, void* userData, HINSTANCE module, int cursorId);
  // 0 none, 1 edge lines along the long sides, 2 a raised frame.
  void SetFrameStyle(int style) { frameStyle_ = style; }
  void SetFrameBackground(bool on) { frameBackground_ = on ? 1 : 0; }

  virtual void GetButtonRect(RECT& r) const;
  // Side 0-6: where the partner goes relative to the strip (unfolding) or the strip inside
  // the partner's place (folding); 0 only swaps visibility.
  virtual void SwapWith(TWindow* partner, int side);

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);

 private:
  struct HandlerSet {
    Handler handler = nullptr;
    void* userData = nullptr;
    HINSTANCE module = nullptr;
    int cursorId = 32512;  // IDC_ARROW
  };
  const HandlerSet& SetAt(POINT clientPoint) const;

  int32_t rangeStart_ = 0;
  int32_t rangeEnd_ = 0;
  int32_t vertical_;
  HandlerSet sets_[2];
  int32_t frameStyle_ = 1;
  uint8_t frameBackground_ = 0;

  DECLARE_RESPONSE_TABLE(PhxSlimBar);
};

// The grip at the left end of a control bar: a 9-pixel band in the 3-D face colour whose
// click posts the fold command to the target window.
class PhxSlimButton : public TWindow {
 public:
  static constexpr int kWidth = 9;
  PhxSlimButton(TWindow* parent, TWindow* target, UINT command);
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);

 private:
  TWindow* target_;
  UINT command_;
  DECLARE_RESPONSE_TABLE(PhxSlimButton);
};

// The strip's rectangle inside a partner's rectangle for a side (folding).
RECT SlimBarPlace(const RECT& partner, int side);
// The partner's rectangle of size (w, h) placed against the strip for a side (unfolding).
RECT PartnerPlace(const RECT& strip, int w, int h, int side);
