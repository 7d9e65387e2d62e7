// The library side that every format plug-in shares: the module handle kept when the
// library is attached, the two exports and the one request entry of the format record.
// Each plug-in supplies only what is its own: the commands it implements and the values
// of its format record.
#pragma once
#include <windows.h>

#include <cstdint>

#include "XtdGlue.h"

namespace xtd {

// Supplied by each plug-in.
extern const FormatCommands kPluginCommands;
// Fills format record `index` (cleared before, the request entry set after); false when
// the plug-in has no such record, which then stays cleared.
bool DescribeFormat(int32_t index, XTNDInfo& record);

// The plug-in's own module: its resources and the folder of its help file.
HINSTANCE PluginModule();

// A command's answer to the host: 1 on success; 0 with the error code in the request.
inline int32_t Done(XTNDRequest* request, bool ok, XtdError error) {
  request->error = ok ? (uint16_t)0 : (uint16_t)error;
  return ok ? 1 : 0;
}

// A command's failure: 0, with the error code in the request; a cancel leaves the code as
// it stands (the host knows its own cancel).
inline int32_t Fail(XTNDRequest* request, XtdError error) {
  if (error != kErrCancelled) request->error = (uint16_t)error;
  return 0;
}

// Command 5 for a plug-in whose header reader gives the picture's information and whose read
// command fills the preview: the name is always empty, a null path asks nothing.
using HeaderReader = bool (*)(const char* path, XtdImage& image, XtdError& error);
int32_t InformationFromReaders(XTNDRequest* request, const char* path, char* name, XTNDPicture* info,
                               XTNDPicture* preview, HeaderReader readHeader,
                               int32_t (*read)(XTNDRequest* request, const PictureArgs& args));

}  // namespace xtd

extern "C" {
// The request entry of the plug-in's format record (commands through RunRequest).
int32_t XtdRequestEntry(XTNDRequest* request, ...);
// The exports: every plug-in offers one format.
int32_t _CountXTND(void);
void _GetXTNDInfo(int32_t index, XTNDInfo* info);
}
