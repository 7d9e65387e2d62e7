/*
 * Prepares slides in the background, one at a time, for the window that shows them. The window
 * files a request; the thread makes the slide, holds it until the ready signal, posts it together
 * with its ownership and then waits for the taken signal. Events carry this exchange and a
 * critical section guards the request. Quit and a newer request take precedence over finishing the
 * slide in hand. Pausing is cooperative: a suspended thread runs on to its next checkpoint.
 */
#include "phx/slideshow/PhxSlideThread.h"
#include "phx/slideshow/SlideThreads.h"

#include "phx/core/base/PhxException.h"
#include "phx/slideshow/SlideShowMessages.h"
#include "phx/slideshow/PhxSlideDraw.h"

PhxSlideThread::PhxSlideThread(HWND window, UINT message, PhxSlideMaker maker)
    : window_(window), message_(message), maker_(std::move(maker)) {
  Init();
}

PhxSlideThread::PhxSlideThread(HWND window, UINT message, PhxSlideCursorMaker maker)
    : window_(window), message_(message), cursorMaker_(std::move(maker)) {
  Init();
}

void PhxSlideThread::Init() {
  InitializeCriticalSection(&lock_);
  // The events are manual-reset, so testing or waiting on one does not clear it; a cancelled maker
  // and Run can both see the same item_ signal.
  item_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  quit_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  taken_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  running_ = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // The destructor does not run when a constructor throws, so whatever was made is freed here.
  if (!item_ || !quit_ || !ready_ || !taken_ || !running_) {
    for (HANDLE h : {item_, quit_, ready_, taken_, running_})
      if (h) CloseHandle(h);
    DeleteCriticalSection(&lock_);
    throw PhxException(kMsgCannotShow);
  }
}

PhxSlideThread::~PhxSlideThread() {
  Stop();
  for (HANDLE h : {item_, quit_, ready_, taken_, running_}) CloseHandle(h);
  DeleteCriticalSection(&lock_);
  if (thread_) CloseHandle(thread_);
}

DWORD WINAPI PhxSlideThread::Entry(void* self) { return DWORD(static_cast<PhxSlideThread*>(self)->Run()); }

bool PhxSlideThread::Start() {
  return StartSlideThread(Entry, this, &thread_, &threadId_);
}

bool PhxSlideThread::IsRunning() const {
  DWORD code = 0;
  return thread_ && GetExitCodeThread(thread_, &code) && code == STILL_ACTIVE;
}

int PhxSlideThread::Suspend() {
  if (!IsRunning()) return -1;
  const int previous = pauses_++;
  if (previous == 0) {
    ResetEvent(running_);
    // Until it reaches its checkpoint it takes no time from the transition.
    SetThreadPriority(thread_, THREAD_PRIORITY_LOWEST);
  }
  return previous;
}

int PhxSlideThread::Resume() {
  if (!IsRunning()) return -1;
  const int previous = pauses_;
  // Suspends nest: after two of them the first Resume takes pauses_ from 2 to 1 and the thread
  // stays held; the second reaches 0 and frees it.
  if (pauses_ > 0 && --pauses_ == 0) {
    SetThreadPriority(thread_, THREAD_PRIORITY_NORMAL);
    SetEvent(running_);
  }
  return previous;
}

bool PhxSlideThread::Replace(const Request& request) {
  EnterCriticalSection(&lock_);
  const bool changed = request.entry != requested_.entry || request.cursor.index != requested_.cursor.index;
  if (changed) {
    requested_ = request;
    SetEvent(item_);
  }
  LeaveCriticalSection(&lock_);
  return changed;
}

bool PhxSlideThread::RequestItem(PhxItemInfo* entry) {
  Request r;
  r.entry = entry;
  return Replace(r);
}

bool PhxSlideThread::RequestSlide(const SlideCursor& cursor) {
  Request r;
  if (cursor.settings) r.cursor = cursor;
  return Replace(r);
}

PhxItemInfo* PhxSlideThread::CurrentItem() {
  EnterCriticalSection(&lock_);
  PhxItemInfo* e = requested_.entry;
  LeaveCriticalSection(&lock_);
  return e;
}

PhxSlideThread::Request PhxSlideThread::TakeRequest() {
  EnterCriticalSection(&lock_);
  const Request r = requested_;
  ResetEvent(item_);
  LeaveCriticalSection(&lock_);
  return r;
}

void PhxSlideThread::Stop() {
  if (!IsRunning()) return;
  // Set before running_, so that a paused thread finds quit_ set when it wakes.
  SetEvent(quit_);
  pauses_ = 0;
  SetEvent(running_);
  SetThreadPriority(thread_, THREAD_PRIORITY_NORMAL);
  WaitForSingleObject(thread_, INFINITE);
}

HANDLE PhxSlideThread::WaitAny(HANDLE a, HANDLE b, HANDLE c) const {
  const HANDLE handles[3] = {a, b, c};
  const DWORD n = c ? 3 : 2;
  const DWORD r = WaitForMultipleObjects(n, handles, FALSE, INFINITE);
  // When several events are set, the lowest index wins, so callers pass quit_ first. A failed wait
  // counts as quit.
  return r < WAIT_OBJECT_0 + n ? handles[r - WAIT_OBJECT_0] : quit_;
}

void PhxSlideThread::WaitWhilePaused() {
  if (IsSet(running_)) return;
  WaitAny(quit_, item_, running_);
}

void PhxSlideThread::ThrowIfCancelled() {
  WaitWhilePaused();
  if (IsSet(quit_) || IsSet(item_)) throw Cancelled{};
}

int PhxSlideThread::Run() {
  for (;;) {
    if (WaitAny(quit_, item_) == quit_) return 0;
    int failed = 0;
    PhxSlideDraw* slide = nullptr;
    const Request request = TakeRequest();
    if (!request.Empty()) {
      try {
        slide = request.entry ? maker_(*request.entry, *this) : cursorMaker_(request.cursor, *this);
      } catch (...) {
        // A cancelled slide ends here too, but its failure is not posted, because quit_ or item_
        // is then set and the check below drops it.
        slide = nullptr;
      }
      if (!slide) failed = 1;
    }
    const HANDLE first = WaitAny(quit_, item_, ready_);
    if (first == ready_) WaitWhilePaused();
    if (first != ready_ || IsSet(quit_) || IsSet(item_)) {
      delete slide;
      continue;
    }
    ResetEvent(ready_);
    ResetEvent(taken_);
    if (!PostMessageA(window_, message_, WPARAM(failed), reinterpret_cast<LPARAM>(slide))) {
      delete slide;
      continue;
    }
    if (WaitAny(quit_, taken_) == quit_) return 0;
  }
}
