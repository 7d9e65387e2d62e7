// Riffconv's commands and format record: the first frame of an AVI file as a picture (exports
// and request entry are the shared plug-in library side).
#include <windows.h>

#include <cstring>

#include "AviFrame.h"
#include "common/XtdPlugin.h"

namespace {

using xtd::XtdError;

const char kName[] = "AVIﾌｧｲﾙ";

using xtd::Done;

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, a.command == XTND_CMD_READ_WITH_OPTION ? "" : kName);
  XtdError error = xtd::kErrRead;
  const bool ok = riff::ReadAviFrame(a.path, false, xtd::PluginModule(), a.picture, error);
  return Done(request, ok, error);
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  // The stream must open before anything is written; then the name, the preview and the
  // information from the stream's format, in this order.
  XtdError error = xtd::kErrRead;
  if (!riff::CanOpenAvi(path, error)) return Done(request, false, error);
  xtd::SetName(name, kName);
  if (preview && !riff::ReadAviFrame(path, true, xtd::PluginModule(), preview, error)) {
    return Done(request, false, error);
  }
  xtd::FrameFormat format;
  if (!riff::ReadAviFormat(path, format, error)) return Done(request, false, error);
  xtd::DescribeFrame(format, info);
  return Done(request, true, error);
}

bool FileType(const char* path, uint32_t& flags, XtdError& error) {
  xtd::FrameFormat format;
  if (!riff::ReadAviFormat(path, format, error)) return false;
  flags = xtd::MovieFileTypeFlags(format);
  return true;
}

bool Supports(uint32_t command) {
  switch (command) {
    case 0: case 1: case 2: case 3: case 5: case 9: case 12: return true;
  }
  return false;
}

xtd::FormatCommands MakeCommands() {
  xtd::FormatCommands c = {};
  c.read = &Read;
  c.information = &Information;
  c.fileType = &FileType;
  c.supports = &Supports;
  c.readWithOption = true;
  return c;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = MakeCommands();

bool DescribeFormat(int32_t, XTNDInfo& record) {
  DescribeMovieFormat(record, kName, "AVI", XTND_FLAG_FULL_COLOR | XTND_FLAG_256_COLORS | XTND_FLAG_16_COLORS | XTND_FLAG_2_COLORS);
  return true;
}

}  // namespace xtd
