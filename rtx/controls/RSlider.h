// The retouch program's sliders: owner-painted scroll-bar controls. RSlider holds the value
// logic, the mouse, the keyboard and the coupling with a numeric edit; RHSlider (window
// class "RHSlider") and RVSlider ("RVSlider") give the geometry and the painting.
//
// A slider talks to its parent exactly like a scroll bar: every action goes to the parent
// as WM_HSCROLL (RHSlider) or WM_VSCROLL (RVSlider) with the code in the low word and the
// value in the high word. The class library hands a scroll message back to the slider
// first (line codes move it by 1, page codes by 10, thumb codes to the value carried), so
// the parent reads the new position with GetPosition. Codes the slider sends: 4 thumb
// released at a value, 5 thumb tracking, 8 end, 9 drag start, and for keys 0, 1, 2, 3, 6, 7.
#pragma once
#include <windows.h>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"

enum : int { kSliderDragStart = 9 };

class RSlider : public TScrollBar, public NumEditSlider {
 public:
  ~RSlider() override;

  void GetRange(int& minimum, int& maximum) const { minimum = minimum_, maximum = maximum_; }
  int GetPosition() const { return position_; }
  int GetMinimum() const { return minimum_; }
  int GetMaximum() const { return maximum_; }
  int GetSpan() const { return span_; }
  void SetRange(int minimum, int maximum, bool redraw = true) override;
  void SetPosition(int position, bool redraw = true) override;
  void SetupWindow() override;
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  void AttachNumEdit(RNumEdit* edit) override;
  void ForgetNumEdit(RNumEdit* edit) override;
  RNumEdit* GetNumEdit() const { return edit_; }

  // Geometry and painting of the subclass.
  virtual int PointToValue(POINT p) = 0;
  virtual POINT ValueToThumbPos(int value) = 0;
  void ScrollAction(int code, int position) override = 0;
  virtual void Layout();
  virtual int HitTest(POINT p) = 0;  // 5 on the thumb, 4 elsewhere
  virtual void MoveThumb(HDC dc, int value);
  virtual void PaintScale(HDC dc) = 0;
  virtual void PaintTrack(HDC dc) = 0;
  virtual void PaintThumb(HDC dc);
  // Draws the image of the tool image list (a ToolImageListKind) at the thumb's top-left;
  // false when the list is not loaded or lacks the image.
  bool DrawThumbImage(HDC dc, int list, int image);
  void DrawPlainThumb(HDC dc, bool pressed);

  int Snap(int value) const;
  RECT ThumbRect() const { return thumb_; }
  bool Dragging() const { return dragging_ != 0; }

  // Set by the owner right after construction.
  int32_t tickStep = 10;
  int32_t snapToTicks = 1;
  int32_t showScale = 0;
  int32_t fullHeightTrack = 0;
  int32_t compactTrack = 0;

 protected:
  RSlider(TWindow* parent, int id, int x, int y, int w, int h, bool horizontal, int thumbW,
          int thumbH, bool snap, int thumbImage, TModule* module);
  RSlider(TWindow* parent, int resourceId, int thumbW, int thumbH, int thumbImage, TModule* module);

  void SBLineUp() override { SetPosition(position_ - 1); }
  void SBLineDown() override { SetPosition(position_ + 1); }
  void SBPageUp() override { SetPosition(position_ - 10); }
  void SBPageDown() override { SetPosition(position_ + 10); }
  void SBThumbPosition(int pos) override { SetPosition(pos); }
  void SBThumbTrack(int pos) override { SetPosition(pos); }
  void SBTop() override { SetPosition(minimum_); }
  void SBBottom() override { SetPosition(maximum_); }

  void EvSize(UINT type, const SIZE& size);
  UINT EvGetDlgCode(const MSG* msg);
  bool EvEraseBkgnd(HDC dc);
  void EvPaint();
  void EvLButtonDown(UINT modKeys, const POINT& p);
  void EvMouseMove(UINT modKeys, const POINT& p);
  void EvLButtonUp(UINT modKeys, const POINT& p);
  void EvLButtonDblClk(UINT, const POINT&) {}
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvEnable(bool enabled);

  void QueryColors(HDC dc);
  void TellEdit();
  void FillColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
  SIZE Client() const;

  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t span_ = 100;
  int32_t position_ = 0;
  int32_t thumbImage_ = 0;
  RECT thumb_{0, 0, 0, 0};
  ScopedGdiObject<HRGN> thumbRegion_;
  int32_t trackEdge_ = 0;
  int32_t dragging_ = 0;
  int32_t guard_ = 0;
  int32_t forceRepaint_ = 1;
  COLORREF background_;
  HDC dragDc_ = nullptr;
  RNumEdit* edit_ = nullptr;

  DECLARE_RESPONSE_TABLE(RSlider);
};

class RHSlider : public RSlider {
 public:
  RHSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr,
           int thumbImage = 0);
  RHSlider(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "RHSlider"; }

  int PointToValue(POINT p) override;
  POINT ValueToThumbPos(int value) override;
  void ScrollAction(int code, int position) override;
  void Layout() override;
  int HitTest(POINT p) override;
  void PaintScale(HDC dc) override;
  void PaintTrack(HDC dc) override;
  void PaintThumb(HDC dc) override;

 private:
  int TrackHeight() const;
};

class RVSlider : public RSlider {
 public:
  RVSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr,
           int thumbImage = 4);
  RVSlider(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "RVSlider"; }

  int PointToValue(POINT p) override;
  POINT ValueToThumbPos(int value) override;
  void ScrollAction(int code, int position) override;
  void Layout() override;
  int HitTest(POINT p) override;
  void PaintScale(HDC) override {}
  void PaintTrack(HDC dc) override;
  void PaintThumb(HDC dc) override;
};

// Registers "RHSlider" and "RVSlider" so that dialog templates can name them.
void RegisterSliderClasses(HINSTANCE module);
