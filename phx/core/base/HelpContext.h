// HelpContext: context help of the album program's dialogs through the platform's help
// engine. The help file path (program folder, string 6153 "PHX.HLP", window type
// ">PROC1") is built once; every call does nothing when it is empty or when the help file
// is not installed (the engine would otherwise show its own error box).
#pragma once
#include <windows.h>

#include <string>

class HelpContext {
 public:
  // topic 0: none; controlTable: pairs {control id, topic} ended by 0, or none.
  HelpContext(DWORD topic, const DWORD* controlTable);

  void Quit(HWND window) const;
  void ShowTopic(HWND window) const;
  void OnHelp(const HELPINFO* info) const;
  void OnContextMenu(HWND window) const;

  // The help file path shared by all instances ("" when none).
  static const std::string& HelpPath();

 private:
  DWORD topic_;
  const DWORD* controlTable_;
};

// The topic of the first pair for command id in the "HELPTBL" resource 6151; 0 when none
// and for ids of 0x10000 and above.
DWORD HelpTopicForControl(UINT id);

// The help tables: "HELPTBL" resources of records {key, help context}, two signed 16-bit
// values each, ended by the key -1. 6150 maps commands, 6151 dialog resource ids and 6152
// control ids (pop-up help) to contexts.
enum : WORD { kHelpTableCommands = 6150, kHelpTableDialogs = 6151, kHelpTablePopups = 6152 };
// The context of the first record for key in the module's table (sign-extended); false when
// the table cannot be had or holds no such key.
bool LookUpHelpTable(HMODULE module, WORD table, int key, LONG& context);

// One call of the help engine on the program's help file; FALSE without doing anything when
// the help file is not installed.
BOOL CallProgramHelp(HWND window, UINT command, ULONG_PTR data);
// The program's help menu: in the help file's own window (">PROC1") or the file alone.
BOOL CallProgramHelpFile(HWND window, bool inWindow, UINT command, ULONG_PTR data);
// Whether the help file is installed in the program folder.
bool IsProgramHelpInstalled();

// The platform's help engine (WinHelpA) unless a test puts its own.
using HelpEngine = BOOL (*)(HWND window, const char* path, UINT command, ULONG_PTR data);
void SetHelpEngine(HelpEngine engine);
