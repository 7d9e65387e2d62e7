// Full-screen dialogs with a frame: the exhibit view's and the slide show's dialogs are
// overlapped windows (with a caption and borders) whose client area alone covers the screen,
// the frame lying outside it.
#pragma once
#include <windows.h>

// Places the window so that its client area covers the screen exactly.
void CoverScreenWithClient(HWND window);
// WM_GETMINMAXINFO after the default answer: the window may grow past the screen by its
// frame, which the system's default tracking size would cut off at the bottom.
void AllowFrameOutsideScreen(HWND window, MINMAXINFO& info);
