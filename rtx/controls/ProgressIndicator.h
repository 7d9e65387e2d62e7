// The program-wide progress indicator of the retouch program: a small captionless dialog
// with a text line, a percentage bar and, for work that can be stopped, a stop button.
//
// Long operations run on the window thread and report between their steps. Every report
// empties the thread's message queue: paint, DDE and the program's own messages
// (WM_USER ... WM_USER + 30) are served, all other input is dropped, so the user cannot
// start anything else while the work runs. A report returns 1 when the user asked to stop
// (the stop button, Escape, or Alt+T); work that ignores the result cannot be stopped.
//
// One indicator at most exists. The common image library gets SetProgressRange and
// SetProgressPosition as its progress callbacks.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/RDialog.h"

class ProgressIndicator;

// The text line (dialog client pixels).
class ProgressText {
 public:
  explicit ProgressText(ProgressIndicator* owner) : owner_(owner) {}
  // Repaints only a changed text.
  void SetText(const char* text);
  const char* GetText() const { return text_; }
  void Draw(HDC dc);
  RECT Rect() const { return rect_; }

 private:
  ProgressIndicator* owner_;
  RECT rect_{12, 12, 390, 28};
  char text_[256] = "";
};

class ProgressBar {
 public:
  ProgressBar(ProgressIndicator* owner, bool withStop)
      : owner_(owner), rect_{12, 34, withStop ? 296 : 388, 60} {}
  // Repaints only a changed percentage.
  void SetPercent(int32_t percent);
  int32_t Percent() const { return percent_; }
  void DrawFrame(HDC dc);
  void DrawFill(HDC dc);
  RECT Rect() const { return rect_; }

 private:
  ProgressIndicator* owner_;
  RECT rect_;
  int32_t percent_ = 0;
};

class StopButton : public TWindow {
 public:
  explicit StopButton(TWindow* parent);
  // True once the user asked to stop: a click on the button waiting in the queue, or
  // Alt+T or Escape held down.
  bool CheckStop();
  bool Pressed() const { return pressed_ != 0; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;

 private:
  void DrawButton(HDC dc);
  SIZE size_{80, 26};
  int32_t pressed_ = 0;
};

class ProgressIndicator : public RDialog {
 public:
  // The top bit of end asks for a stop button; it is not part of the range.
  ProgressIndicator(TWindow* parent, const char* text, int32_t start, int32_t end, int32_t position);
  ~ProgressIndicator() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMessage);
  void CmNothing() {}

  // Moves to position; empties the message queue; 1 when the user asked to stop.
  int Update(int32_t position);

  ProgressText& Text() { return text_; }
  ProgressBar& Bar() { return bar_; }
  StopButton* Stop() { return stop_; }
  int32_t Start() const { return start_; }
  int32_t End() const { return end_; }
  int32_t Position() const { return position_; }
  void SetRange(int32_t start, int32_t end) { start_ = start; end_ = end; }
  bool busyCursorBegun = false;

 private:
  ProgressText text_;
  int32_t start_;
  int32_t end_;
  int32_t position_;
  ProgressBar bar_;
  StopButton* stop_ = nullptr;

  DECLARE_RESPONSE_TABLE(ProgressIndicator);
};

// A scope of a long operation. Scopes do not nest: an inner one updates and then closes
// the one indicator.
class Progress {
 public:
  Progress(const char* text, int32_t start, int32_t end, int32_t position);
  // 0 ... 100, with a stop button when cancellable.
  Progress(const char* text, bool cancellable);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
};

// The top bit of an end that asks for a stop button.
constexpr uint32_t kProgressStoppable = 0x80000000u;

void ShowProgress(const char* text, int32_t start, int32_t end, int32_t position);
void CloseProgress();
void ShowProgressWindow();
void SetProgressText(const char* text);
int SetProgressRange(int32_t start, int32_t end);
int SetProgressPosition(int32_t position);
bool IsProgressShown();
// The open indicator, none when no progress is open.
ProgressIndicator* CurrentProgress();

// For readers and writers: shows the indicator, sets the range 0 ... total and moves to
// done; the phases start over. 1 when the user asked to stop.
int ProgressCallback(int32_t done, int32_t total);
// The same without touching the phases (the filters').
int PlainProgressCallback(int32_t done, int32_t total);
// Work in passes that each count from 0: the position within the passes so far, with
// SetProgressPosition's stop state; the callback form cannot be stopped (always 0).
int PhasedProgressPosition(int32_t position);
int PhasedProgressCallback(int32_t position, int32_t ignored);

// Where the stop check reads the keyboard (GetAsyncKeyState unless replaced; none restores
// it): tests hold keys down without a real keyboard.
using ProgressKeyReader = SHORT(WINAPI*)(int key);
void SetProgressKeyReader(ProgressKeyReader reader);

// The common image library's callbacks (its range and position calls return nothing).
void LibraryProgressRange(int32_t start, int32_t end);
void LibraryProgressPosition(int32_t position);
