// The slide show's worker threads (the transition thread and the slide reader) start the same
// way: made suspended with a small committed stack that the thread grows as it needs, kept
// through the process's own duplicate of the handle, at normal priority, then resumed.
#pragma once
#include <windows.h>

// The thread's handle (the caller closes it) and id are stored in `handle` and `id` before
// the thread runs, so that it finds them set; false, with both left alone, when it could
// not start.
bool StartSlideThread(LPTHREAD_START_ROUTINE entry, void* self, HANDLE* handle, DWORD* id);
