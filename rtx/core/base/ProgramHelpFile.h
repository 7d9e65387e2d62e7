// The program's help file, named by a string resource ("RTX.HLP") and kept in the program
// folder, shown in the help window type PROC1.
#pragma once

#include <windows.h>

// Loads the help name once (at most 13 characters); empty when the string is missing.
void LoadProgramHelpName(HINSTANCE module);
const char* ProgramHelpName();
// Opens the help with the command and data; nothing without a help name or help file.
// Pop-up help (HELP_CONTEXTMENU, HELP_WM_HELP) is asked without the window type. True when
// the help was asked.
bool ShowHelp(HWND window, UINT command, ULONG_PTR data);
bool CloseHelp(HWND window);
// The help file as such, without the window type (the Help menu's contents page).
bool ShowHelpFile(HWND window, UINT command, ULONG_PTR data);
// Whether the help file is there: the one question every help entry asks, and what the
// Help menu's enabling follows.
bool ProgramHelpInstalled();

// The call that reaches the help viewer, and the folder the help file is looked for in
// (tests stand in for both; null puts back the platform's call and the program's folder).
using HelpViewerCall = BOOL (*)(HWND window, LPCSTR file, UINT command, ULONG_PTR data);
void SetHelpViewer(HelpViewerCall call, const char* folder);
