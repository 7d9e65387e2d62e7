// The program's help file, named by a string resource ("RTX.HLP") and kept in the program
// folder, shown in the help window type PROC1.
#pragma once

#include <windows.h>

// Loads the help name once (at most 13 characters); empty when the string is missing.
void LoadProgramHelpName(HINSTANCE module);
const char* ProgramHelpName();
// Opens the help with the command and data; nothing without a help name or help file.
// True when the help was asked.
bool ShowHelp(HWND window, UINT command, ULONG_PTR data);
bool CloseHelp(HWND window);
