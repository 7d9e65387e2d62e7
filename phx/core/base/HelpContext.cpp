/*
 * Sends the help requests of dialogs and menus to one engine call, CallProgramHelpFile, which
 * first checks that the help file is there. The path is made on the first HelpPath call and shared
 * by all objects; the same call fills gHelpFile, so HelpPath has to run before that is read. Apart
 * from this, LookUpHelpTable searches the help tables in a module's resources.
 */
#include "phx/core/base/HelpContext.h"

#include <cstdint>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxStrings.h"

namespace {

HelpEngine gEngine = nullptr;
std::string gHelpFile;  // the file alone, without the window type

BOOL Call(HWND window, UINT command, ULONG_PTR data) { return CallProgramHelp(window, command, data); }

}  // namespace

BOOL CallProgramHelp(HWND window, UINT command, ULONG_PTR data) {
  return CallProgramHelpFile(window, true, command, data);
}

// The order matters: HelpPath() fills gHelpFile on its first call, and the right side reads it.
bool IsProgramHelpInstalled() { return !HelpContext::HelpPath().empty() && FileExists(gHelpFile.c_str()); }

BOOL CallProgramHelpFile(HWND window, bool inWindow, UINT command, ULONG_PTR data) {
  if (!IsProgramHelpInstalled()) return FALSE;
  const std::string path = inWindow ? HelpContext::HelpPath() : gHelpFile;
  if (gEngine) return gEngine(window, path.c_str(), command, data);
  return WinHelpA(window, path.c_str(), command, data);
}

void SetHelpEngine(HelpEngine engine) { gEngine = engine; }

const std::string& HelpContext::HelpPath() {
  // Runs once per process; a program folder set later does not change the path.
  static const std::string path = [] {
    std::string name = LoadMessageText(kMsgHelpFileName);
    if (name.empty()) return std::string();
    gHelpFile = GetProgramFolder() + name;
    return gHelpFile + ">PROC1";
  }();
  return path;
}

HelpContext::HelpContext(DWORD topic, const DWORD* controlTable)
    : topic_(topic), controlTable_(controlTable) {
  HelpPath();
}

void HelpContext::Quit(HWND window) const { Call(window, HELP_QUIT, 0); }

void HelpContext::ShowTopic(HWND window) const {
  if (topic_) Call(window, HELP_CONTEXT, topic_);
}

void HelpContext::OnHelp(const HELPINFO* info) const {
  if (!info || !controlTable_ || info->iContextType != HELPINFO_WINDOW) return;
  Call((HWND)info->hItemHandle, HELP_WM_HELP, (ULONG_PTR)controlTable_);
}

void HelpContext::OnContextMenu(HWND window) const {
  if (controlTable_) Call(window, HELP_CONTEXTMENU, (ULONG_PTR)controlTable_);
}

DWORD HelpTopicForControl(UINT id) {
  LONG context = 0;
  // The range is tested before the cast to int: 0xFFFF8000 would become -32768, a key that
  // LookUpHelpTable accepts.
  if (id >= 0x10000 || !LookUpHelpTable(GetModuleHandleA(nullptr), kHelpTableDialogs, (int)id, context)) return 0;
  return (DWORD)context;
}

bool LookUpHelpTable(HMODULE module, WORD table, int key, LONG& context) {
  // Keys are 16-bit: an id above 0x7FFF is stored as its negative twin; -1 ends the table.
  if (key < -32768 || key > 0xFFFF) return false;
  // Example: 40000 (0x9C40) becomes -25536, the value the record holds.
  const int16_t wanted = (int16_t)(uint16_t)key;
  if (wanted == -1) return false;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(table), "HELPTBL");
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const int16_t* records = loaded ? static_cast<const int16_t*>(LockResource(loaded)) : nullptr;
  if (!records) return false;
  const DWORD values = SizeofResource(module, found) / sizeof(int16_t);
  // i + 1 < values keeps both halves of a record inside the resource, even when the end key is
  // absent or the count is odd.
  for (DWORD i = 0; i + 1 < values && records[i] != -1; i += 2) {
    if (records[i] == wanted) {
      context = records[i + 1];
      return true;
    }
  }
  return false;
}
