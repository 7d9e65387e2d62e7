// The program's own tool tips (window class "RtxToolTip"). At most one tip is active in the
// whole program: a tip that becomes active closes the one before it. RToolTip shows a text
// given by the caller, QuorToolTip up to four lines of a string resource.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"

class RToolTip {
 public:
  RToolTip();
  virtual ~RToolTip();
  RToolTip(const RToolTip&) = delete;
  RToolTip& operator=(const RToolTip&) = delete;

  virtual void Close();
  // Shows the tip at point (screen) when the pointer is over the owner's client area.
  virtual void Show(HINSTANCE instance, HWND owner, POINT point, const RECT* trigger);
  virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  virtual void Paint();
  virtual void OnTimer(UINT id);

  void Hide();
  bool IsValid() const { return window_ && ::IsWindow(window_); }
  bool IsVisible() const { return visible_ != 0; }
  void SetText(const char* text);
  void SetTipId(int32_t id) { tipId_ = id; }
  bool SetDelayedShow(bool on);
  HWND Window() const { return window_; }
  RECT WindowRect() const { return rect_; }

  int32_t extraWidth = 0, extraHeight = 0;
  int32_t fixedWidth = -1, fixedHeight = -1;
  uint8_t closable = 1;
  uint8_t pointerCheck = 1;
  uint8_t closeOnSetCursor = 1;

 protected:
  bool ParentHasPointer(HWND owner, POINT pointer);
  bool Prepare(HINSTANCE instance, HWND owner);
  void Measure(POINT point);
  void ShowOrDelay();
  void Reset();
  HFONT StatusFont();

  char newText_[81] = "";
  char shownText_[81] = "";
  int32_t tipId_ = -1;
  int32_t shownId_ = -1;
  RECT trigger_{};
  RECT rect_{};
  uint8_t visible_ = 0;
  uint8_t delayedShow_ = 1;
  UINT_PTR showTimer_ = 0;
  int32_t showDelay_ = 500;
  int32_t textWidth_ = 0, textHeight_ = 0;
  HINSTANCE instance_ = nullptr;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  int32_t lineHeight_ = 0;
  ScopedGdiObject<HFONT> font_;
};

class QuorToolTip : public RToolTip {
 public:
  void Close() override;
  void Show(HINSTANCE instance, HWND owner);
  void Paint() override;
  void OnTimer(UINT id) override;
  int32_t SetTextId(int32_t id);
  const char* Line(int i) const { return lines_[i]; }
  SIZE TipSize() const { return SIZE{width_, height_}; }

  void LoadLines();
  void Place(POINT pointer);

 private:
  char lines_[4][81] = {};
  int32_t width_ = 0, height_ = 0;
};

void CloseActiveToolTip();
HWND ActiveToolTipWindow();
LRESULT CALLBACK ToolTipWndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);

// The extra-bytes slot that finds the object of the active tip: a pointer needs 8 bytes in
// the 64-bit build, so it moves from 28 to 24 of the 32 bytes there.
#if defined(_WIN64)
constexpr int kToolTipActiveSlot = 24;
#else
constexpr int kToolTipActiveSlot = 28;
#endif

// Shifts and grows a child window (in its parent's client coordinates), without repainting.
void MoveChildWindowBy(HWND parent, HWND child, int dx, int dy, int dw, int dh);
void MoveDlgItemBy(HWND parent, int id, int dx, int dy, int dw, int dh);

// The colour around the picture: black, or grey 0x969696 in the grey scheme, for the active
// window; dark grey 0x333333 for the others and for the one-shot run's frame.
COLORREF PictureSurroundColour(bool active);
// Fills the rectangle with the surround colour (the frame's and the client's background in
// a one-shot run, a document window's surround).
void FillAroundImage(HDC dc, const RECT& rect, bool active);
