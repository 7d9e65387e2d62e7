// The CD-R library (PHXCDR.DLL in the program folder) bound at run time, the user's choice
// of CD-writing program (the options dialog offers the programs it lists) and the staging
// folders "CDR%05X" in the program's "TMP" folder that a data CD's files are gathered in.
//
// The library is optional: without it, or without an export, every wrapper answers as if no
// writing program were installed, and the CD-R commands tell the user so (12829).
// Window thread only.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Scoped.h"

// The library's exports as the program calls them.
using CdrLibInitFn = int (*)();
using CdrNumToolKeysFn = int (*)();
using CdrEnumToolKeyFn = char* (*)(int index, char* buffer);
using CdrFindToolKeyFn = int (*)(const char* key);
using CdrGetToolNameFn = char* (*)(const char* key, char* buffer);
using CdrCheckFileNameFn = int (*)(const char* key, const char* name);
using CdrIdleFn = void (*)();
using CdrCreateDataCDFn = int (*)(const char* key, int count, const char* const* paths, HWND owner, CdrIdleFn idle);

// One program-wide record, all zero while the library is not loaded; a missing export
// leaves its member zero. Tests fill it with fakes to play answers no writer gives.
struct CdrFunctionTable {
  HMODULE library;
  CdrLibInitFn libInit;
  CdrNumToolKeysFn numToolKeys;
  CdrEnumToolKeyFn enumToolKey;
  CdrFindToolKeyFn findToolKey;
  CdrGetToolNameFn getToolName;
  CdrCheckFileNameFn checkFileName;
  CdrCreateDataCDFn createDataCD;
};
CdrFunctionTable& GetCdrFunctionTable();

// Loads the library from the program folder by its full path (never by a bare name, whose
// search would take whatever lies in the current folder first), binds the exports, calls
// its initialisation once and clears the writer key; the destructor frees it. One object
// lives for the program's run.
class PhxCDRModule {
 public:
  PhxCDRModule();
  ~PhxCDRModule();
  PhxCDRModule(const PhxCDRModule&) = delete;
  PhxCDRModule& operator=(const PhxCDRModule&) = delete;

 private:
  ScopedModule library_;  // the table lends it
};

HMODULE IsCdrLibraryLoaded();

// The wrappers: the export's answer when bound, else 0, 0, -1, 0, 0 and 5.
int CdrNumToolKeys();
char* CdrEnumToolKey(int index, char* buffer);  // buffer of 16 bytes
int CdrFindToolKey(const char* key);
char* CdrGetToolName(const char* key, char* buffer);  // buffer of 260 bytes
int CdrCheckFileName(const char* key, const char* name);
// Hands the paths to the chosen program with the main window and the idle pump.
int CdrCreateDataCD(const char* key, int count, const char* const* paths);
// Lets the program's windows repaint while the writing program runs.
void CdrIdlePump();

bool IsCdWritingAvailable();

// The chosen writer's key, 16 bytes inside the general settings (NUL-terminated,
// zero-filled behind it); empty when none is chosen.
constexpr size_t kCdWriterKeySize = 16;
char* CdWriterKey();
void SetCdWriterKey(const char* key);  // zero-filled, then copied (15 bytes at most)
// The stored key as a terminated text (the stored bytes may fill all 16).
std::string CurrentCdWriterKey();

// At the end of start-up, after the preferences were read: the only tool, a key taken over
// from the old "PHXCDR.INI" of the "DOC" folder, the stored key while its tool is there, or
// the first tool.
void ChooseDefaultCdWriter();
// The key of the old settings file when it is still to be taken over and names a tool; the
// file is marked as taken over and deleted. Empty otherwise (the file left as it is).
std::string MigrateCdrIniKey();

// A new folder "CDR%05X" (the lowest free number) in the program's "TMP" folder, made
// here; its path without a trailing backslash, or empty when none could be made.
std::string MakeCdStagingFolder();
