// The cancel-key watch of long operations (search, similar-picture search, sending,
// printing to a print service): a keyboard hook on the main window's thread sets a flag
// whenever the watched key (Esc) goes down or up; the operation asks the flag between
// items while it pumps waiting messages. One watch per process.
#pragma once
#include <windows.h>

// Nothing when a watch is installed; otherwise remembers the key, clears the flag and
// installs the hook (the main window's thread, or the calling thread before it exists).
void StartCancelKeyWatch(WORD key = VK_ESCAPE);
void StopCancelKeyWatch();
bool IsCancelKeyWatched();
// The pressed flag; it stays set until the next start.
bool CancelKeyPressed();
// Sets the flag as the hook would (for tests of operations that poll it).
void SetCancelKeyPressed(bool pressed);
