// PhxDrawSplitter: the drag of a split line. While the mouse button is down it shows an
// inverted tracking rectangle over its parent, moving along one axis inside limits; when
// the drag ends it posts "PhxDrawSplitter_Done" to the window that asked for it (wParam 1
// committed, 0 cancelled) and moves nothing itself: that window reads TrackRect() and then
// destroys the splitter.
//
// The rectangle is drawn on the parent's window DC with the parent's clip-children style
// off. A call-window-procedure hook on the thread hides it before the parent handles a
// message sent to it (a repaint would otherwise leave it half inverted) and a zero timer
// shows it again. One hook at a time: the splitter that installed it owns it.
#pragma once
#include <windows.h>

#include "platform/classlib/TWindow.h"

class PhxDrawSplitter : public TWindow {
 public:
  static constexpr UINT kShowTimer = 199;

  PhxDrawSplitter(TWindow* parent, TWindow* notify, bool vertical);
  ~PhxDrawSplitter() override;

  void SetupWindow() override;
  void CleanupWindow() override;

  void BeginDrag(POINT start, const RECT& rect, bool show);
  void MoveTo(int x, int y);
  POINT MoveBy(int dx, int dy);
  void Show();
  void Hide();
  void End(bool commit);

  void SetLimits(const RECT& limits) { limits_ = limits; }
  const RECT& StartRect() const { return start_; }
  const RECT& TrackRect() const { return track_; }
  bool IsShown() const { return shown_ != 0; }
  bool OwnsHook() const;
  static UINT DoneMessage();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Invert();
  void PaintTrack();
  static LRESULT CALLBACK HookProc(int code, WPARAM wp, LPARAM lp);

  RECT start_{};
  TWindow* notify_;
  POINT last_{};
  int32_t vertical_;
  TWindow* parent_;
  uint8_t shown_ = 0;
  // Between BeginDrag and End: only then may the hook hide the line and its timer show it.
  uint8_t dragging_ = 0;
  RECT track_{};
  UINT doneMessage_;
  DWORD savedStyle_ = 0;
  RECT limits_{};
  HWND focusBefore_ = nullptr;
};
