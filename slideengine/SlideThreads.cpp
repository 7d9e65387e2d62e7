/*
 * Creates a worker suspended, stores its handle and id, then lets it run.
 */
#include "slideengine/SlideThreads.h"

#include "platform/Scoped.h"

bool StartSlideThread(LPTHREAD_START_ROUTINE entry, void* self, HANDLE* handle, DWORD* id) {
  DWORD made = 0;
  ScopedHandle h(CreateThread(nullptr, 4096, entry, self, CREATE_SUSPENDED, &made));
  if (!h) return false;
  HANDLE dup = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h.Get(), GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    // Still suspended, the thread has run none of `entry`, so ending it interrupts no work.
    TerminateThread(h.Get(), 1);
    return false;
  }
  h.Reset();
  *handle = dup;
  *id = made;
  SetThreadPriority(dup, THREAD_PRIORITY_NORMAL);
  ResumeThread(dup);
  return true;
}
