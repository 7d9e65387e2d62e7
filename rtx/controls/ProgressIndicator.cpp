/*
 * Shows one program-wide progress window with a text line, a percentage bar and an optional stop
 * button, driven by work that runs on the window's own thread. The indicator registers itself in
 * gIndicator, and the free functions act on that one. Position reports end in Update, which
 * repaints the bar, polls the stop button and lets a few kinds of message through; its result of 1
 * asks the work to stop. CloseProgress destroys the window and ends the wait cursor. The raster
 * engine reaches the same functions through a reporter installed during start-up.
 */
#include "rtx/controls/ProgressIndicator.h"

#include <vector>

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtx/controls/ControlDrawing.h"
#include "rtx/controls/ProgressCore.h"
#include "rtx/controls/RtxControlsIds.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/raster/RasterProgress.h"
#include "rtx/core/ToolWindowState.h"

namespace {

// Set by the constructor and cleared by the destructor, so it is null whenever no indicator
// exists.
ProgressIndicator* gIndicator = nullptr;
// Shared by the phased functions; ProgressCallback resets it.
ProgressPhases gPhases;
ProgressKeyReader gKeyReader = ::GetAsyncKeyState;

// A frame one pixel thick; right and bottom are exclusive, hence the - 1.
void Outline(HDC dc, const RECT& r, COLORREF colour) {
  FillSolidRect(dc, r.left, r.top, r.right - r.left, 1, colour);
  FillSolidRect(dc, r.left, r.bottom - 1, r.right - r.left, 1, colour);
  FillSolidRect(dc, r.left, r.top, 1, r.bottom - r.top, colour);
  FillSolidRect(dc, r.right - 1, r.top, 1, r.bottom - r.top, colour);
}

// UpdateWindow paints at once, as the working thread is not in its message loop to do it later.
// Before the window exists only the stored values change, which lets the constructor set text and
// percentage early.
void Invalidate(ProgressIndicator* owner, const RECT& r) {
  if (owner && owner->GetHandle()) {
    ::InvalidateRect(owner->GetHandle(), &r, FALSE);
    ::UpdateWindow(owner->GetHandle());
  }
}

}  // namespace

// ---- Text line --------------------------------------------------------------------------

void ProgressText::SetText(const char* text) {
  if (!text) text = "";
  // Compares only as much as the buffer can hold, so a long text that is cut to the same start
  // causes no repaint.
  if (std::strncmp(text, text_, sizeof text_ - 1) == 0) return;
  std::snprintf(text_, sizeof text_, "%s", text);
  Invalidate(owner_, rect_);
}

void ProgressText::Draw(HDC dc) {
  // In this mode the line is white on the program window's background instead of the dialog
  // colours.
  const bool oneShot = OneShotMode != 0;
  HGDIOBJ oldFont = ::SelectObject(dc, DialogFont());
  ::SetTextColor(dc, oneShot ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNTEXT));
  ::SetBkColor(dc, oneShot ? ProgramWindowBackground() : ::GetSysColor(COLOR_BTNFACE));
  ::SetBkMode(dc, OPAQUE);
  RECT r = rect_;
  ::DrawTextA(dc, text_, -1, &r, DT_SINGLELINE);
  ::SelectObject(dc, oldFont);
}

// ---- Bar --------------------------------------------------------------------------------

void ProgressBar::SetPercent(int32_t percent) {
  // Many positions share one percentage, so most reports of a long run can end here without
  // painting.
  if (percent == percent_) return;
  percent_ = percent;
  Invalidate(owner_, rect_);
}

// Dark edges at the top and left and light ones at the bottom and right make the bar look sunken.
// Two face-coloured outlines follow inside, the 2 pixels by which DrawFill insets its area.
void ProgressBar::DrawFrame(HDC dc) {
  const int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
  const int width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  FillSolidRect(dc, rect_.left, rect_.top, width, by, shadow);
  FillSolidRect(dc, rect_.left, rect_.top + by, bx, height - by, shadow);
  FillSolidRect(dc, rect_.left + bx, rect_.bottom - by, width - bx, by, light);
  FillSolidRect(dc, rect_.right - bx, rect_.top + by, bx, height - 2 * by, light);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  RECT r{rect_.left + bx, rect_.top + by, rect_.right - bx, rect_.bottom - by};
  Outline(dc, r, face);
  ::InflateRect(&r, -1, -1);
  Outline(dc, r, face);
}

// Draws the percentage at one fixed place in each part, clipped to that part, so a digit crossing
// the end of the fill changes colour partway through.
void ProgressBar::DrawFill(HDC dc) {
  const int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
  RECT inner{rect_.left + bx + 2, rect_.top + by + 2, rect_.right - bx - 2, rect_.bottom - by - 2};
  const int innerWidth = inner.right - inner.left;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d%%", int(percent_));
  HGDIOBJ oldFont = ::SelectObject(dc, DialogFont());
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, text, length, &extent);
  int x = inner.left + (innerWidth - extent.cx) / 2;
  int y = inner.top + (inner.bottom - inner.top - extent.cy) / 2;
  // A text larger than the bar starts at the edge instead of outside it.
  if (x < inner.left) x = inner.left;
  if (y < inner.top) y = inner.top;
  // An inner width of 200 at 37 percent fills 74 pixels.
  const int fill = innerWidth * percent_ / 100;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), faceText = ::GetSysColor(COLOR_BTNTEXT);
  const COLORREF high = ::GetSysColor(COLOR_HIGHLIGHT), highText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  auto part = [&](const RECT& r, COLORREF back, COLORREF fore) {
    FillSolidRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, back);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, fore);
    ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &r, text, length, nullptr);
  };
  // At either end a single part covers the bar, so no part of zero width is drawn.
  if (fill <= 0) {
    part(inner, face, faceText);
  } else if (fill >= innerWidth) {
    part(inner, high, highText);
  } else {
    const int split = inner.left + fill;
    part(RECT{inner.left, inner.top, split, inner.bottom}, high, highText);
    part(RECT{split + 1, inner.top, inner.right, inner.bottom}, face, faceText);
  }
  ::SelectObject(dc, oldFont);
}

// ---- Stop button ------------------------------------------------------------------------

StopButton::StopButton(TWindow* parent) : TWindow(parent, "中止(&T)") {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = 308;
  Attr.Y = 34;
  Attr.W = size_.cx;
  Attr.H = size_.cy;
}

// Polls for a stop request, because no message loop delivers the click while the work runs. Once
// pressed the answer stays true for the life of the button.
bool StopButton::CheckStop() {
  if (pressed_) return true;
  bool request = false;
  MSG msg;
  // Takes only button-down messages of this window out of the queue and leaves the others to
  // Update.
  if (HWindow && ::PeekMessageA(&msg, HWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
    // The message holds its point in screen coordinates, so it is converted before the comparison
    // with the button's size.
    POINT p = msg.pt;
    ::ScreenToClient(HWindow, &p);
    request = p.x >= 0 && p.x <= size_.cx - 1 && p.y >= 0 && p.y <= size_.cy - 1;
  } else {
    // Reached when no click was waiting. The high bit means the key is down now: Alt together with
    // T, or Escape alone.
    request = ((gKeyReader(VK_MENU) & 0x8000) && (gKeyReader('T') & 0x8000)) ||
              (gKeyReader(VK_ESCAPE) & 0x8000);
  }
  if (!request) return false;
  // Set before drawing, since DrawButton picks the raised or pressed frame from it.
  pressed_ = 1;
  if (HWindow) {
    // Drawn directly so that the pressed look appears without waiting for a paint message.
    DrawButton(ScopedGetDC(HWindow).Get());
  }
  return true;
}

void StopButton::Paint(TDC& dc, bool, TRect&) { DrawButton(dc); }

void StopButton::DrawButton(HDC dc) {
  // Fills only the inside; the frame is drawn last, over the outermost pixels.
  FillSolidRect(dc, 1, 1, size_.cx - 2, size_.cy - 2, ::GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldFont = ::SelectObject(dc, DialogFont());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  RECT r{1, 1, size_.cx - 2, size_.cy - 2};
  ::DrawTextA(dc, "中止(&T)", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, oldFont);
  // Raised until pressed, then pressed in.
  DrawRaisedFrame(dc, 0, 0, size_.cx - 1, size_.cy - 1, pressed_ == 0);
}

// ---- Indicator --------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ProgressIndicator, RDialog)
  EV_WM_SETCURSOR,
  EV_COMMAND(IDOK, CmNothing),
  EV_COMMAND(IDCANCEL, CmNothing),
END_RESPONSE_TABLE;

// The end carries a flag bit, kProgressStoppable. It is masked out of end_ and decides whether
// there is a stop button and how the bar is set up, so kProgressStoppable | 100 means a range
// ending at 100 with a button.
ProgressIndicator::ProgressIndicator(TWindow* parent, const char* text, int32_t start, int32_t end,
                                     int32_t position)
    : RDialog(parent, IDD_RTX_PROGRESS),
      text_(this),
      start_(start),
      end_(int32_t(uint32_t(end) & ~kProgressStoppable)),
      position_(position),
      bar_(this, (uint32_t(end) & kProgressStoppable) != 0) {
  SetPlacementByte(kPlaceCentre);
  text_.SetText(text);
  if (uint32_t(end) & kProgressStoppable) stop_ = new StopButton(this);
  // The window does not exist yet, so this only stores the percentage for the first paint.
  bar_.SetPercent(ProgressPercent(position_, start_, end_));
  gIndicator = this;
}

ProgressIndicator::~ProgressIndicator() {
  // The test keeps a different indicator registered if one has taken this one's place.
  if (gIndicator == this) gIndicator = nullptr;
}

void ProgressIndicator::SetupWindow() {
  RDialog::SetupWindow();
  if (stop_ && stop_->GetHandle())
    ::SendMessageA(stop_->GetHandle(), WM_SETFONT, (WPARAM)DialogFont(), 0);
}

// The order matters: the base class paints first, then the text, frame and fill go over it, and
// the raised edge closes the client area.
void ProgressIndicator::Paint(TDC& paintDc, bool erase, TRect& rect) {
  RDialog::Paint(paintDc, erase, rect);
  HDC dc = paintDc;
  text_.Draw(dc);
  bar_.DrawFrame(dc);
  bar_.DrawFill(dc);
  RECT client;
  ::GetClientRect(HWindow, &client);
  DrawRaisedClientEdge(dc, client);
}

bool ProgressIndicator::EvSetCursor(HWND, UINT, UINT) {
  // Without a stop button there is nothing to click, so the hourglass stays. Returning true keeps
  // the default handling from replacing it.
  if (!stop_ && IsWaitCursor()) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    return true;
  }
  return DefaultProcessing() != 0;
}

// Returns 1 when the user asked to stop. The button is polled only when the position changes; a
// repeated position answers 0 but still serves the messages.
int ProgressIndicator::Update(int32_t position) {
  int stop = 0;
  if (position != position_) {
    position_ = position;
    bar_.SetPercent(ProgressPercent(position_, start_, end_));
    // Must come before the loop below, which would otherwise take the click on the button out of
    // the queue itself.
    if (stop_) stop = stop_->CheckStop() ? 1 : 0;
  }
  // The only place the window thread serves others while the work runs: paint, DDE and
  // the program's own messages pass, every input is dropped. Other posted messages (a
  // window's close posted before the work began, say) are not lost: they go back into the
  // queue for the message loop once the work is over.
  MSG msg;
  // Held back until the loop is over: posted again inside it, they would be found by the next
  // PeekMessage and the loop would never end.
  std::vector<MSG> kept;
  // A null window takes messages for all windows of the thread as well as those posted to the
  // thread itself.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Messages meant for the indicator or its controls are dealt with entirely by this call.
    if (HWindow && ::IsDialogMessageA(HWindow, &msg)) continue;
    const UINT m = msg.message;
    const bool input = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
                       (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK) || m == WM_INPUT;
    if (m == WM_PAINT || (m >= 0x03E0 && m <= 0x03E8) || (m >= WM_USER && m <= WM_USER + 30)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    } else if (m == WM_QUIT) {
      // Leave the end of the program to the message loop.
      ::PostQuitMessage(int(msg.wParam));
      // Going on would fetch the quit message just posted again, without end.
      break;
    } else if (!input && m != WM_TIMER && m != 0x0118 /* the system's timer */) {
      kept.push_back(msg);
    }
  }
  // Goes through them in the order they were taken, so they keep their sequence; those without a
  // window return to the thread.
  for (const MSG& k : kept) {
    if (k.hwnd) ::PostMessageA(k.hwnd, k.message, k.wParam, k.lParam);
    else ::PostThreadMessageA(::GetCurrentThreadId(), k.message, k.wParam, k.lParam);
  }
  return stop;
}

// ---- Program-wide functions -------------------------------------------------------------

ProgressIndicator* CurrentProgress() { return gIndicator; }
// Null brings back GetAsyncKeyState, so CheckStop has a reader to call at any time.
void SetProgressKeyReader(ProgressKeyReader reader) { gKeyReader = reader ? reader : ::GetAsyncKeyState; }
bool IsProgressShown() { return gIndicator != nullptr; }

// Creates the indicator on the first call and reuses it afterwards with new text, range and
// position.
void ShowProgress(const char* text, int32_t start, int32_t end, int32_t position) {
  if (!gIndicator) {
    ProgressIndicator* made = new ProgressIndicator(nullptr, text, start, end, position);
    try {
      made->Create();
    } catch (...) {
      // When the window cannot be created, deleting the object also clears gIndicator. Later calls
      // then find no indicator and the work runs on without one.
      made->Destroy();
      delete made;
      return;
    }
    return;
  }
  gIndicator->Text().SetText(text);
  end = ProgressRangeEnd(start, end);
  if (start != gIndicator->Start() || end != gIndicator->End()) {
    gIndicator->SetRange(start, end);
    // Brings the old position into the new range before the new one is set.
    gIndicator->Update(ClampProgressPosition(gIndicator->Position(), start, end));
  }
  gIndicator->Update(position);
}

void CloseProgress() {
  // A local copy, because the destructor sets gIndicator to null.
  ProgressIndicator* indicator = gIndicator;
  if (!indicator) return;
  // Read before the delete; the wait cursor is ended only if ShowProgressWindow began one, which
  // keeps the two calls paired.
  const bool busy = indicator->busyCursorBegun;
  indicator->Destroy();
  delete indicator;
  if (busy) EndWaitCursor();
}

void ShowProgressWindow() {
  ProgressIndicator* indicator = gIndicator;
  // Does nothing once the window is visible, so the callbacks can call this on each report.
  if (!indicator || !indicator->GetHandle() || ::IsWindowVisible(indicator->GetHandle())) return;
  ::ShowWindow(indicator->GetHandle(), SW_SHOW);
  ::UpdateWindow(indicator->GetHandle());
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // The flag makes the wait cursor begin once per indicator, even if the window is hidden and
  // shown again.
  if (!indicator->busyCursorBegun) {
    indicator->busyCursorBegun = true;
    BeginWaitCursor();
  }
}

void SetProgressText(const char* text) {
  if (gIndicator) gIndicator->Text().SetText(text);
}

// Answers 0 without an indicator or when the range stays the same, else the stop answer of Update.
int SetProgressRange(int32_t start, int32_t end) {
  if (!gIndicator) return 0;
  end = ProgressRangeEnd(start, end);
  if (start == gIndicator->Start() && end == gIndicator->End()) return 0;
  gIndicator->SetRange(start, end);
  return gIndicator->Update(ClampProgressPosition(gIndicator->Position(), start, end));
}

// Without an indicator the answer is 0, so the work carries on.
int SetProgressPosition(int32_t position) {
  return gIndicator ? gIndicator->Update(position) : 0;
}

// Takes absolute positions, so it also drops what earlier passes had added up in gPhases.
int ProgressCallback(int32_t done, int32_t total) {
  ShowProgressWindow();
  SetProgressRange(0, total);
  const int stop = SetProgressPosition(done);
  gPhases.Reset();
  return stop;
}

// Like ProgressCallback, but leaves the passes counted in gPhases as they are.
int PlainProgressCallback(int32_t done, int32_t total) {
  ShowProgressWindow();
  SetProgressRange(0, total);
  return SetProgressPosition(done);
}

// Reports of 100, 0 and 40 show as 100, 100 and 140.
int PhasedProgressPosition(int32_t position) { return SetProgressPosition(gPhases.Advance(position)); }

// Ignores the stop answer and the second argument; its caller is told 0 each time.
int PhasedProgressCallback(int32_t position, int32_t) {
  PhasedProgressPosition(position);
  return 0;
}

// These two return nothing, so a stop request does not reach their callers.
void LibraryProgressRange(int32_t start, int32_t end) { SetProgressRange(start, end); }
void LibraryProgressPosition(int32_t position) { SetProgressPosition(position); }

// ---- Scope ------------------------------------------------------------------------------

Progress::Progress(const char* text, int32_t start, int32_t end, int32_t position) {
  ShowProgress(text, start, end, position);
}

Progress::Progress(const char* text, bool cancellable) {
  // The flag travels in the end of the range, and the indicator's constructor separates it again.
  ShowProgress(text, 0, cancellable ? int32_t(kProgressStoppable | 100u) : 100, 0);
}

Progress::~Progress() { CloseProgress(); }

// ---- The raster engine's reporter ---------------------------------------------------------

namespace {

// The raster engine shows its progress on this indicator. It installs itself while the
// program starts, so every program that carries the indicator shows the engine's work on it
// and the engine itself links no window.
class IndicatorReporter final : public RasterProgress {
 public:
  // The start serves as the first position too, so the bar opens at 0 percent.
  void Open(const char* text, int32_t start, int32_t end) override { ShowProgress(text, start, end, start); }
  void Move(int32_t position) override { SetProgressPosition(position); }
  void MovePhased(int32_t position) override { PhasedProgressCallback(position, 0); }
  void Close() override { CloseProgress(); }
};

// Defined before gReporterInstalled because objects in one source file are initialised in the
// order they are written.
IndicatorReporter gReporter;
// The comma expression runs the installation as a side effect of initialising the constant; the
// value true itself carries no information.
const bool gReporterInstalled = (SetRasterProgress(&gReporter), true);

}  // namespace
