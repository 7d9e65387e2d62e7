/*
 * Carries the host's calls into the plug-in's own tables: a request goes through the
 * variable-argument entry to RunRequest with kPluginCommands, and a format record is cleared,
 * filled by DescribeFormat and then given that entry.
 */
#include "XtdPlugin.h"

#include <cstdarg>
#include <cstring>

namespace {
HINSTANCE gModule = nullptr;
}  // namespace

namespace xtd {

HINSTANCE PluginModule() { return gModule; }

int32_t InformationFromReaders(XTNDRequest* request, const char* path, char* name, XTNDPicture* info,
                               XTNDPicture* preview, HeaderReader readHeader,
                               int32_t (*read)(XTNDRequest* request, const PictureArgs& args)) {
  SetName(name, "");
  if (!path) return 1;
  // The header is read first, so a file that fails here never reaches the preview's read.
  if (info) {
    XtdImage image;
    XtdError error;
    if (!readHeader(path, image, error)) return Fail(request, error);
    InfoToRecord(image, info);
  }
  if (preview) {
    // The read command takes its options through a pointer, so it gets a zero word that lives only
    // for this call.
    uint32_t options = 0;
    PictureArgs a;
    a.command = XTND_CMD_READ;
    a.path = path;
    a.picture = preview;
    a.options = &options;
    return read(request, a);
  }
  return 1;
}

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
    // Runs after gModule is set, so an attach handler can already use PluginModule.
    if (xtd::kPluginCommands.attach) xtd::kPluginCommands.attach();
  }
  return TRUE;
}

}  // extern "C"
