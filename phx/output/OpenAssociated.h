// Movies in albums (AVI, video and QuickTime files read through the movie converters) are
// opened with the program the shell associates with their file type, wherever a photo would
// be opened for editing or viewing.
#pragma once
#include <windows.h>

#include <string>

class PhxItemInfo;

// 1 when the entry is a movie with a path (whether or not a program started: one that did
// not start is told to the user with the movie's file name), else 0. With
// `out` the started program's process information is handed over, handles open.
int OpenWithAssociatedProgram(PhxItemInfo* entry, PROCESS_INFORMATION* out);
// The open command of the path's file type (HKEY_CLASSES_ROOT), empty when there is none.
std::string GetOpenCommand(const char* path);
// The command with the path put in place of its placeholder: the long path where the
// placeholder is quoted, else the short path (the system's, or the one given), in quotes
// when it holds a space; without a placeholder the command as it is.
std::string BuildOpenCommandLine(const char* command, const char* path, const char* shortPath = nullptr);
// The path in double quotes when it holds a space (a short form that could not be made),
// else as it is, so that a command line keeps it whole.
std::string QuoteIfSpaced(const std::string& path);
// Message 12838 "%sを起動することができませんでした。" with the name of what did not start.
void ShowProgramNotStarted(const char* name, HWND owner = nullptr);
// Starts the open command for the path; true when the program started.
bool RunOpenCommand(const char* path, PROCESS_INFORMATION* out);
// A value under HKEY_CLASSES_ROOT (the default value when valueName is none); empty when
// missing.
std::string ReadClassesRootString(const char* keyName, const char* valueName);
