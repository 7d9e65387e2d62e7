/*
 * Runs a worker that turns the latest request into a slide and posts it to the window. The
 * window's thread and the worker share one request under lock_ and speak through five manual-reset
 * events: a new request, quit, window ready, slide taken and not paused. Each round of Run takes a
 * request, makes the slide, waits until the window is ready, posts, and waits until the slide is
 * taken. A newer request drops a slide that has not been posted yet.
 */
#include "slideengine/PhxSlideThread.h"
#include "slideengine/SlideThreads.h"

#include "albumbase/PhxException.h"
#include "slideengine/SlideShowMessages.h"
#include "slideengine/PhxSlideDraw.h"

PhxSlideThread::PhxSlideThread(HWND window, UINT message, PhxSlideMaker maker)
    : window_(window), message_(message), maker_(std::move(maker)) {
  Init();
}

PhxSlideThread::PhxSlideThread(HWND window, UINT message, PhxSlideCursorMaker maker)
    : window_(window), message_(message), cursorMaker_(std::move(maker)) {
  Init();
}

void PhxSlideThread::Init() {
  // Comes before the events because the failure path below deletes it. The destructor does not run
  // when a constructor throws.
  InitializeCriticalSection(&lock_);
  item_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  quit_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ready_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  taken_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // Starts set, since the worker begins unpaused.
  running_.Reset(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  if (!item_.Get() || !quit_.Get() || !ready_.Get() || !taken_.Get() || !running_.Get()) {
    // The events' owners close those made.
    DeleteCriticalSection(&lock_);
    throw PhxException(kMsgCannotShow);
  }
}

PhxSlideThread::~PhxSlideThread() {
  Stop();
  DeleteCriticalSection(&lock_);
}

DWORD WINAPI PhxSlideThread::Entry(void* self) { return DWORD(static_cast<PhxSlideThread*>(self)->Run()); }

bool PhxSlideThread::Start() {
  HANDLE started = nullptr;
  const bool ok = StartSlideThread(Entry, this, &started, &threadId_);
  // The handle is kept even when the start is reported as failed, so that it still gets closed.
  if (started) thread_.Reset(started);
  return ok;
}

bool PhxSlideThread::IsRunning() const {
  DWORD code = 0;
  return thread_.Get() && GetExitCodeThread(thread_.Get(), &code) && code == STILL_ACTIVE;
}

int PhxSlideThread::Suspend() {
  if (!IsRunning()) return -1;
  // Pauses nest: only the first one stops the worker, and only the matching last Resume lets it go
  // on.
  const int previous = pauses_++;
  if (previous == 0) {
    ResetEvent(running_.Get());
    // Until it reaches its checkpoint it takes no time from the transition.
    SetThreadPriority(thread_.Get(), THREAD_PRIORITY_LOWEST);
  }
  return previous;
}

int PhxSlideThread::Resume() {
  if (!IsRunning()) return -1;
  const int previous = pauses_;
  if (pauses_ > 0 && --pauses_ == 0) {
    SetThreadPriority(thread_.Get(), THREAD_PRIORITY_NORMAL);
    SetEvent(running_.Get());
  }
  return previous;
}

bool PhxSlideThread::Replace(const Request& request) {
  EnterCriticalSection(&lock_);
  // Entries are compared by address and cursors by slide index alone, so repeating a request does
  // not cancel the work already under way.
  const bool changed = request.entry != requested_.entry || request.cursor.index != requested_.cursor.index;
  if (changed) {
    requested_ = request;
    // Set inside the lock, as TakeRequest copies and resets inside it. Otherwise a request
    // arriving between its copy and its reset would lose its signal.
    SetEvent(item_.Get());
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
  ResetEvent(item_.Get());
  LeaveCriticalSection(&lock_);
  return r;
}

void PhxSlideThread::Stop() {
  if (!IsRunning()) return;
  // Quit is set before the pause is lifted, so a paused worker finds it at its checkpoint instead
  // of carrying on. The wait below lasts until the step under way has ended.
  SetEvent(quit_.Get());
  pauses_ = 0;
  SetEvent(running_.Get());
  SetThreadPriority(thread_.Get(), THREAD_PRIORITY_NORMAL);
  WaitForSingleObject(thread_.Get(), INFINITE);
}

HANDLE PhxSlideThread::WaitAny(HANDLE a, HANDLE b, HANDLE c) const {
  const HANDLE handles[3] = {a, b, c};
  const DWORD n = c ? 3 : 2;
  const DWORD r = WaitForMultipleObjects(n, handles, FALSE, INFINITE);
  // When several events are set, the lowest index wins, so callers list quit first. A failed wait
  // counts as quit.
  return r < WAIT_OBJECT_0 + n ? handles[r - WAIT_OBJECT_0] : quit_.Get();
}

void PhxSlideThread::WaitWhilePaused() {
  if (IsSet(running_.Get())) return;
  WaitAny(quit_.Get(), item_.Get(), running_.Get());
}

void PhxSlideThread::ThrowIfCancelled() {
  WaitWhilePaused();
  // item_ stays set here, so Run takes the new request as soon as it is back at the top of its
  // loop.
  if (IsSet(quit_.Get()) || IsSet(item_.Get())) throw Cancelled{};
}

int PhxSlideThread::Run() {
  for (;;) {
    if (WaitAny(quit_.Get(), item_.Get()) == quit_.Get()) return 0;
    int failed = 0;
    PhxSlideDraw* slide = nullptr;
    const Request request = TakeRequest();
    if (!request.Empty()) {
      try {
        slide = request.entry ? maker_(*request.entry, *this) : cursorMaker_(request.cursor, *this);
      } catch (...) {
        slide = nullptr;
      }
      if (!slide) failed = 1;
    }
    const HANDLE first = WaitAny(quit_.Get(), item_.Get(), ready_.Get());
    if (first == ready_.Get()) WaitWhilePaused();
    // Checked again because a quit or a new request can arrive during the pause. The slide is
    // still the worker's here, so it is deleted.
    if (first != ready_.Get() || IsSet(quit_.Get()) || IsSet(item_.Get())) {
      delete slide;
      continue;
    }
    // Both are reset before posting, because the window may answer at once and a later reset would
    // wipe out its signal.
    ResetEvent(ready_.Get());
    ResetEvent(taken_.Get());
    if (!PostMessageA(window_, message_, WPARAM(failed), reinterpret_cast<LPARAM>(slide))) {
      delete slide;
      continue;
    }
    // A posted slide belongs to the window, so it is not deleted on quit. A new request does not
    // end this wait; it is picked up after the slide is taken.
    if (WaitAny(quit_.Get(), taken_.Get()) == quit_.Get()) return 0;
  }
}
