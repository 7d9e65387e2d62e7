// ShowContextHelp: the album program's help for dialogs and controls. The dialog base calls
// it (through the framework host) for a dialog's help button, for help on a control, and
// to close the help window when a dialog that showed help ends.
#pragma once
#include <windows.h>

// command 0 closes the help file; 1, 2 and 3 look the key up in the help tables 6150
// (commands), 6151 (dialog ids) and 6152 (control ids, shown as a pop-up). Answers the help
// engine's result, or 0 when the key has no context, the command is unknown or the help
// file is not installed.
int ShowContextHelp(HWND window, int key, int command);
