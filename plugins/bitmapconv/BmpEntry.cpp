// Bitmapconv's commands and format record: the plug-in contract's commands turned into
// calls of the BMP reader, writer and save-options dialog (exports and request entry are
// the shared plug-in library side).
#include <windows.h>

#include <cstring>

#include "BmpReader.h"
#include "BmpSaveDialog.h"
#include "BmpWriter.h"
#include "common/XtdPlugin.h"

namespace {

using xtd::XtdError;

using xtd::Fail;

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, "");
  if (!a.picture) return 1;
  xtd::XtdImage image = xtd::ImageFromRecord(*a.picture);
  xtd::HostPictureSink sink(a.picture);
  XtdError error;
  if (!bmp::ReadBmp(a.path, image, sink, a.options, (xtd::XtdProgress)a.progress, error)) {
    return Fail(request, error);
  }
  return 1;
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  return xtd::InformationFromReaders(request, path, name, info, preview, bmp::ReadBmpInfo, Read);
}

int32_t Write(XTNDRequest* request, const xtd::PictureArgs& a) {
  if (!a.picture) return Fail(request, xtd::kErrWrite);
  const xtd::XtdImage image = xtd::ImageFromRecord(*a.picture);
  bmp::BmpWriteChoice choice;
  if (a.command == XTND_CMD_WRITE_WITH_OPTION) {
    choice = bmp::ChooseForWriteWithOptions(a.optionValue);
  } else {
    choice = bmp::ChooseForWrite(image, a.options ? *a.options : 0);
    if (a.dialog == 1) {
      uint32_t depth = choice.depth, compression = choice.compression;
      if (!bmp::RunBmpSaveDialog(xtd::PluginModule(), a.owner, depth, compression)) {
        request->error = xtd::kErrCancelled;
        return 0;
      }
      choice.depth = depth;
      choice.compression = compression;
      choice.chosen = true;
    }
  }
  XtdError error;
  const bool ok = bmp::WriteBmp(a.path, image, choice, (xtd::XtdProgress)a.progress, error);
  if (a.options) *a.options = choice.Word();
  return ok ? 1 : Fail(request, error);
}

int32_t OptionsDialog(XTNDRequest* /*request*/, HWND owner, uint32_t* options) {
  const uint32_t word = options ? *options : 0;
  uint32_t depth = word ? (word & 15) : 1, compression = word ? ((word >> 4) & 15) : 1;
  // A cancel leaves the error word as the host sent it (0), which the host takes as a cancel.
  if (!bmp::RunBmpSaveDialog(xtd::PluginModule(), owner, depth, compression)) return 0;
  if (options) *options = (depth & 15) | ((compression & 15) << 4);
  return 1;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = {&Read, &Write, &Information, &bmp::BmpFileTypeFlags, &OptionsDialog};

// One format; the index is not looked at.
bool DescribeFormat(int32_t /*index*/, XTNDInfo& record) {
  std::strcpy(record.description, "BMPﾌｧｲﾙ");
  std::strcpy(record.formatName, "BMP");
  record.versionMajor = 1;
  record.versionMinor = 1;
  record.flags = XTND_KIND_BITMAP | XTND_FLAG_FULL_COLOR | XTND_FLAG_256_COLORS | XTND_FLAG_16_COLORS |
                 XTND_FLAG_2_COLORS;
  return true;
}

}  // namespace xtd
