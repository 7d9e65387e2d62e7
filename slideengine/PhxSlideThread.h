// PhxSlideThread: prepares the slide of one requested photo entry at a time on a worker and
// posts the finished PhxSlideDraw to its window with "Phx_Setup_SlideDraw" (wParam 1 when
// making it failed, lParam the slide, which the receiver then owns), but only after the
// window has said it is ready (SignalReady). After handling a posted slide the window says
// SignalTaken. A new request or quit cancels a preparation under way.
//
// The window pauses the worker while a transition plays. The pause is cooperative: the
// worker stops at its next checkpoint (between the heavy steps of a preparation, and
// before posting), never inside an allocation or a GDI call, so a window thread that takes
// a lock after pausing it cannot meet the worker holding it. Quit and a new request still
// end a paused wait.
#pragma once
#include <windows.h>

#include <functional>

#include "slidefiles/SqvDocData.h"
#include "platform/Scoped.h"

class PhxItemInfo;
class PhxSlideDraw;
class PhxSlideThread;

// What the worker makes of an entry: the slide, or none when making it failed. The maker
// calls thread.ThrowIfCancelled() between its heavy steps.
using PhxSlideMaker = std::function<PhxSlideDraw*(PhxItemInfo& entry, PhxSlideThread& thread)>;
// The player's: the slide a cursor of a data file stands on.
using PhxSlideCursorMaker = std::function<PhxSlideDraw*(const SlideCursor& cursor, PhxSlideThread& thread)>;

class PhxSlideThread {
 public:
  // Raises 11202 when an event cannot be made.
  PhxSlideThread(HWND window, UINT message, PhxSlideMaker maker);
  // The player's build: requests are cursors of a data file, copied in and compared by
  // slide index; a cursor without settings record is the empty request.
  PhxSlideThread(HWND window, UINT message, PhxSlideCursorMaker maker);
  virtual ~PhxSlideThread();
  PhxSlideThread(const PhxSlideThread&) = delete;
  PhxSlideThread& operator=(const PhxSlideThread&) = delete;

  // The window that receives the slides, once it exists.
  void SetWindow(HWND window) { window_ = window; }
  bool Start();
  bool IsRunning() const;
  // Previous pause count, or -1 when the thread does not run.
  int Suspend();
  int Resume();
  bool IsPaused() const { return pauses_ > 0; }
  // True when the entry differs from the one requested (which it then replaces).
  bool RequestItem(PhxItemInfo* entry);
  PhxItemInfo* CurrentItem();
  // True when the cursor's slide differs from the one requested (which it then replaces).
  bool RequestSlide(const SlideCursor& cursor);
  void SignalReady() { SetEvent(ready_.Get()); }
  void SignalTaken() { SetEvent(taken_.Get()); }
  void Stop();

  // On the worker: waits while paused, then throws SlideCancelled when a new request or
  // quit has come.
  void ThrowIfCancelled();
  struct Cancelled {};

 private:
  static DWORD WINAPI Entry(void* self);
  // One request: an album's entry, or a data file's slide (player); none when both are empty.
  struct Request {
    PhxItemInfo* entry = nullptr;
    SlideCursor cursor;
    bool Empty() const { return !entry && !cursor.settings; }
  };
  void Init();
  bool Replace(const Request& request);
  int Run();
  Request TakeRequest();
  // Waits while paused; a new request or quit ends the wait. Worker only.
  void WaitWhilePaused();
  bool IsSet(HANDLE h) const { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }
  HANDLE WaitAny(HANDLE a, HANDLE b, HANDLE c = nullptr) const;

  HWND window_;
  UINT message_;
  PhxSlideMaker maker_;
  PhxSlideCursorMaker cursorMaker_;
  Request requested_;
  ScopedHandle item_, quit_, ready_, taken_;
  ScopedHandle running_;  // set while not paused
  CRITICAL_SECTION lock_;
  int pauses_ = 0;            // window thread only
  ScopedHandle thread_;
  DWORD threadId_ = 0;
};
