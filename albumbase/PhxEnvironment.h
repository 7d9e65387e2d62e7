// Where the album program finds things: its program folder and the data folders the
// installation lays out beside it, the maker's shared folders from the registry, the other
// programs of the suite, and its own catalog and album index file names.
//
// Every function reports a missing value or file by its result and never throws.
#pragma once
#include <cstdint>
#include <string>

// The program file's path as stored at start-up (by default the running module's file).
void SetProgramFilePath(const char* path);
std::string GetProgramFilePath();
// The program folder, ending in '\'.
std::string GetProgramFolder();

std::string GetDocFolder();          // "%sDOC\"
std::string GetTempFolder();         // "%sTMP\"
std::string GetPartsFolder();        // "%sBUHIN\"
std::string GetPrintPhotoFolder();   // "%sPRINT\PHOTO" (no trailing '\')
std::string GetPrintFrameFolder();   // "%sPRINT\FRAME\"
std::string GetPrintLabelFolder();   // "%sPRINT\LABEL" (no trailing '\')
std::string GetLabelFrameFolder();   // "%sPRINT\FRAME\"
std::string GetPrintAlbumFolder();   // "%sPRINT\ALBUM\"

// The registry key of the maker's shared folders (HKEY_LOCAL_MACHINE).
constexpr const char* kSharedFolderKey = "SOFTWARE\\Orvanta\\Common\\SETUP\\Folder";
// "Ovlib32User", with a trailing '\'; the program folder when missing.
std::string GetUserFolder();
// "Ovlib32UserTintora", with a trailing '\'; false when missing.
bool GetOlderProductFolder(std::string& out);

// The programs of the suite in the program folder, remembered once found; false while missing.
bool GetRetouchProgramPath(std::string& out);      // "RTX.EXE"
bool GetRetouchExtPath(std::string& out);          // "RTXEXT.EXE"
bool GetCompositionProgramPath(std::string& out);  // "Mosaro.EXE"
// Forgets the remembered program paths (the program folder changed).
void ForgetProgramPaths();

// The start directory of the process, kept once at start-up; empty when it did not fit.
void RememberStartDirectory();
bool GetStartDirectory(std::string& out);

// The class id under which the online-disk client registers its in-process server.
constexpr const char* kOnlineDiskClientClsid = "{5B1F40C2-63A8-4D57-9E0B-1C7A3A2D6F10}";
// The local folder that mirrors the user's online disk, from the maker's online-disk client
// when it is installed; false (silently) when it is not.
bool GetMirrorFolderPath(std::string& out);
