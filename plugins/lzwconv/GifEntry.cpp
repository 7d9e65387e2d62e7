// Lzwconv's commands and format record: the plug-in contract's commands turned into calls
// of the GIF reader, writer and save-options dialog (exports and request entry are the
// shared plug-in library side).
#include <windows.h>

#include <cstring>

#include "GifReader.h"
#include "GifSaveDialog.h"
#include "GifWriter.h"
#include "common/XtdPlugin.h"

namespace {

using xtd::XtdError;

using xtd::Done;

bool ReadInto(const char* path, char* name, XTNDPicture* picture, uint32_t* options,
              XTNDProgressProc progress, XtdError& error) {
  xtd::XtdImage image = xtd::ImageFromRecord(*picture);
  xtd::HostPictureSink sink(picture);
  const bool ok = gif::ReadGif(path, image, sink, options, name, (xtd::XtdProgress)progress, error);
  if (ok) {
    // Settled from the colour tables after the allocation callback filled the record.
    picture->paletteEntries = (uint32_t)image.colours;
    picture->background = image.key;
  }
  return ok;
}

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, "");
  if (!a.picture) return Done(request, true, xtd::kErrCancelled);
  XtdError error = xtd::kErrRead;
  // The read must finish before its code is taken.
  const bool ok = ReadInto(a.path, a.name, a.picture, a.options, a.progress, error);
  return Done(request, ok, error);
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  xtd::SetName(name, "");
  request->error = 0;
  if (preview) {
    uint32_t options = 0;
    XtdError error = xtd::kErrRead;
    if (!ReadInto(path, nullptr, preview, &options, nullptr, error)) request->error = (uint16_t)error;
  }
  if (!info && !name) return 1;
  xtd::XtdImage image;
  uint32_t options = 0;
  XtdError error = xtd::kErrRead;
  bool pictureSeen = false;
  if (!gif::ScanGif(path, image, options, name, error, &pictureSeen)) {
    request->error = (uint16_t)error;
    return 0;
  }
  if (info && pictureSeen) xtd::InfoToRecord(image, info);
  return 1;
}

int32_t Write(XTNDRequest* request, const xtd::PictureArgs& a) {
  if (!a.picture) return Done(request, false, xtd::kErrWrite);
  const xtd::XtdImage image = xtd::ImageFromRecord(*a.picture);
  const uint32_t word = a.command == XTND_CMD_WRITE_WITH_OPTION ? a.optionValue : (a.options ? *a.options : 0);
  gif::GifWriteChoice choice = gif::ChoiceFromWord(word, &image);
  if (a.command == XTND_CMD_WRITE && a.dialog == 1 &&
      !gif::RunGifSaveDialog(xtd::PluginModule(), a.owner, image.colourType, image.colours, choice)) {
    return Done(request, false, xtd::kErrCancelled);
  }
  bool tableWhole = true;
  uint8_t transparentIndex = 0;
  XtdError error = xtd::kErrWrite;
  const bool ok = gif::WriteGif(a.path, image, choice, (xtd::XtdProgress)a.progress, tableWhole,
                                transparentIndex, error);
  if (ok && a.options) *a.options = gif::WordAfterWrite(*a.options, choice, tableWhole, transparentIndex);
  return Done(request, ok, error);
}

int32_t OptionsDialog(XTNDRequest* request, HWND owner, uint32_t* options) {
  const uint32_t word = options ? *options : 0;
  gif::GifWriteChoice choice = gif::ChoiceFromWord(word, nullptr);
  if (!gif::RunGifSaveDialog(xtd::PluginModule(), owner, xtd::kFullColour, 1 << 24, choice)) {
    request->error = xtd::kErrCancelled;
    return 0;
  }
  if (options) *options = gif::WordAfterWrite(word, choice, !choice.compressTable, 0);
  return 1;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = {&Read, &Write, &Information, &gif::GifFileTypeFlags, &OptionsDialog};

// The plug-in keeps its format records in a table and hands out a copy of entry `index`
// (one entry; any other index leaves the record cleared).
bool DescribeFormat(int32_t index, XTNDInfo& record) {
  if (index != 0) return false;
  std::strcpy(record.description, "GIF ﾌｧｲﾙ");
  std::strcpy(record.formatName, "GIF");
  record.versionMajor = 2;
  record.versionMinor = 1;
  record.flags = XTND_KIND_BITMAP | XTND_FLAG_256_COLORS | XTND_FLAG_16_COLORS;
  return true;
}

}  // namespace xtd
