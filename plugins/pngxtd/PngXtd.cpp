// The PNG format plug-in: one format "PNG" through the plug-in contract. The option word a
// host hands over (the album program's mobile pictures send 0x83001) is taken as it comes
// and changes nothing here: the plug-in always writes a plain, non-interlaced file packed
// at zlib's default level and returns the word unchanged. There is no options dialog.
#include <windows.h>

#include <cstring>

#include "PngCodec.h"
#include "common/XtdPlugin.h"

namespace {

using xtd::XtdError;

const char* const kExtensions[] = {".PNG"};

using xtd::Fail;

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, "");
  if (!a.picture) return 1;
  xtd::XtdImage image = xtd::ImageFromRecord(*a.picture);
  xtd::HostPictureSink sink(a.picture);
  XtdError error;
  if (!png::ReadPng(a.path, image, sink, (xtd::XtdProgress)a.progress, error)) return Fail(request, error);
  xtd::InfoToRecord(image, a.picture);
  return 1;
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  return xtd::InformationFromReaders(request, path, name, info, preview, png::ReadPngInfo, Read);
}

int32_t Write(XTNDRequest* request, const xtd::PictureArgs& a) {
  if (!a.picture) return Fail(request, xtd::kErrWrite);
  const xtd::XtdImage image = xtd::ImageFromRecord(*a.picture);
  XtdError error;
  if (!png::WritePng(a.path, image, (xtd::XtdProgress)a.progress, error)) return Fail(request, error);
  return 1;
}

bool FileType(const char* path, uint32_t& flags, XtdError& error) {
  xtd::XtdImage image;
  if (!png::ReadPngInfo(path, image, error)) return false;
  flags = XTND_KIND_BITMAP | (image.bits == 24 ? XTND_FLAG_FULL_COLOR
                              : image.bits == 1 ? XTND_FLAG_2_COLORS
                              : image.colourType == xtd::kGrey ? XTND_FLAG_GREY
                                                               : XTND_FLAG_256_COLORS);
  return true;
}

// Nothing to choose: the word stays as the host sent it.
int32_t OptionsDialog(XTNDRequest*, HWND, uint32_t*) { return 1; }

bool Extension(int32_t i, char* buffer) {
  if (i < 0 || i >= int32_t(sizeof kExtensions / sizeof kExtensions[0]) || !buffer) return false;
  std::strcpy(buffer, kExtensions[i]);
  return true;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = {&Read, &Write, &Information, &FileType, &OptionsDialog, &Extension};

bool DescribeFormat(int32_t index, XTNDInfo& info) {
  if (index != 0) return false;
  std::strcpy(info.description, "PNGﾌｧｲﾙ");
  std::memcpy(info.formatName, "PNG", 4);
  info.versionMajor = 1;
  info.versionMinor = 0;
  info.flags = XTND_KIND_BITMAP | XTND_FLAG_FULL_COLOR | XTND_FLAG_256_COLORS | XTND_FLAG_GREY | XTND_FLAG_2_COLORS;
  return true;
}

}  // namespace xtd
