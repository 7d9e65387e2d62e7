/* The start-up guide's library holds resources only: the guide dialog's template, its page
   pictures and its buttons. The album program loads it as a module while the guide runs. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
