// The one-line text tool's editing state, hidden while a dialog is open.
#pragma once

// 0 hides, 1 shows the editing state of the current tool when it is the one-line text tool;
// nothing otherwise.
void ShowTextToolCaret(int show);

// The text tool registers how its editing state is shown while it is the current tool, and
// clears it (null) when it stops being current.
void SetTextToolCaretHandler(void (*handler)(int show));
