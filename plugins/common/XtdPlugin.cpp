#include "XtdPlugin.h"

#include <cstdarg>
#include <cstring>

namespace {
HINSTANCE gModule = nullptr;
}  // namespace

namespace xtd {

HINSTANCE PluginModule() { return gModule; }

}  // namespace xtd

extern "C" {

int32_t XtdRequestEntry(XTNDRequest* request, ...) {
  va_list args;
  va_start(args, request);
  const int32_t result = xtd::RunRequest(xtd::kPluginCommands, request, args);
  va_end(args);
  return result;
}

int32_t _CountXTND(void) { return xtd::kPluginCommands.count ? xtd::kPluginCommands.count() : 1; }

void _GetXTNDInfo(int32_t index, XTNDInfo* info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  if (xtd::DescribeFormat(index, *info)) info->entry = &XtdRequestEntry;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    DisableThreadLibraryCalls(instance);
    if (xtd::kPluginCommands.attach) xtd::kPluginCommands.attach();
  }
  return TRUE;
}

}  // extern "C"
