// Where the retouch program keeps its files: the program folder (the folder of RTX.EXE)
// with its data folders "DOC", "TMP" and "BUHIN", the three INI files it reads, and the
// small path and file-name functions of its file dialogs. Every path text is Shift-JIS and
// every scan steps over whole characters (a trail byte 0x5C is never a separator).
#pragma once
#include <windows.h>

#include <string>

#include "platform/Sjis.h"

// The program folder with its trailing backslash, null until it is set. Owned here.
extern char* ProgramFolder;
// Sets the program folder from the program's own path (its drive and folder); a path
// without a folder leaves it unset. Answers whether it is set.
bool SetProgramFolderFromPath(const char* programPath);
void FreeProgramFolder();

std::string ProgramFolderPath();   // exactly one trailing backslash
std::string DocFolderPath();       // program folder + "DOC\"
std::string DataFolderPath();      // the same folder
std::string TempFolderPath();      // program folder + "TMP\"
std::string PartsFolderPath();     // program folder + "BUHIN\"
// The DOC folder when it exists as a folder, else the program folder, joined with name.
std::string ProgramIniFolderPath(const char* name);

// Makes sure the DOC folder exists; false when it cannot be made (or a file has its name).
bool EnsureDocFolder();

// ---- INI files ----
const std::string& ProgramIniPath();   // RTX.INI
int ReadIniInt(const char* section, const char* key, int defaultValue);
int ReadIniString(const char* section, const char* key, char* buffer, int size,
                  const char* defaultValue = nullptr);
void WriteIniInt(const char* section, const char* key, int value);
// A null text deletes the key.
void WriteIniString(const char* section, const char* key, const char* text);
// The album program's group tree (read only, through the suite's one reader of it).
std::string AlbumTreeIniPath();
bool AlbumTreeIniExists();
// The picture frames' settings; the path is worked out into the caller's buffer on first
// use (an empty buffer means not yet).
int ReadFrameIni(std::string& path, const char* section, const char* key, char* buffer,
                 int size, const char* defaultValue = nullptr);

// ---- path functions ----
// (a path's folder, file name, extension and join are the suite's: platform/Sjis.h)
void AppendBackslash(std::string& folder);
std::string LowerCaseExtension(const char* path);
void TrimTrailingSpaces(std::string& text);
bool IsValidFileName(const char* name, bool strict);
// The extension (with its dot) of the n-th pattern of a file dialog's filter list, or
// empty; and the 1-based filter index of the default extension (0: none).
std::string FilterExtension(const char* filterList, int n);
int FindFilterIndex(const char* filterList, const char* defaultExtension);

