#include "phx/core/base/HelpContext.h"

#include "phx/core/base/PhxEnvironment.h"
#include "phx/core/base/PhxException.h"
#include "phx/core/base/PhxFileSystem.h"
#include "phx/core/base/PhxStrings.h"

namespace {

constexpr WORD kHelpTableId = 6151;
HelpEngine gEngine = nullptr;
std::string gHelpFile;  // the file alone, without the window type

BOOL Call(HWND window, UINT command, ULONG_PTR data) {
  const std::string& path = HelpContext::HelpPath();
  if (path.empty() || !FileExists(gHelpFile.c_str())) return FALSE;
  if (gEngine) return gEngine(window, path.c_str(), command, data);
  return WinHelpA(window, path.c_str(), command, data);
}

}  // namespace

void SetHelpEngine(HelpEngine engine) { gEngine = engine; }

const std::string& HelpContext::HelpPath() {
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
  if (id >= 0x10000) return 0;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kHelpTableId), "HELPTBL");
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(module, found);
  const WORD* pairs = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
  if (!pairs) return 0;
  DWORD words = SizeofResource(module, found) / sizeof(WORD);
  for (DWORD i = 0; i + 1 < words && pairs[i] != 0xFFFF; i += 2)
    if (pairs[i] == id) return pairs[i + 1];
  return 0;
}
