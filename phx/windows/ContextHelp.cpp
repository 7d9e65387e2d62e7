/*
 * Looks up a key in the help table the command selects and passes the context found to the
 * program's help; without a path or match it returns 0.
 */
#include "phx/windows/ContextHelp.h"

#include "phx/core/base/HelpContext.h"

int ShowContextHelp(HWND window, int key, int command) {
  if (HelpContext::HelpPath().empty()) return 0;
  if (command == 0) return CallProgramHelp(window, HELP_QUIT, 0);
  WORD table = 0;
  UINT call = HELP_CONTEXT;
  switch (command) {
    case 1: table = kHelpTableCommands; break;
    case 2: table = kHelpTableDialogs; break;
    case 3: table = kHelpTablePopups; call = HELP_CONTEXTPOPUP; break;
    default: return 0;
  }
  // A null window, or one without an instance, falls back to the executable's module.
  HMODULE module = window ? (HMODULE)::GetWindowLongPtrA(window, GWLP_HINSTANCE) : nullptr;
  if (!module) module = ::GetModuleHandleA(nullptr);
  LONG context = 0;
  if (!LookUpHelpTable(module, table, key, context)) return 0;
  return CallProgramHelp(window, call, (ULONG_PTR)(LONG_PTR)context);
}
