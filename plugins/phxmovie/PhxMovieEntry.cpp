// PHXMOVIE's commands and format record: a frame of a QuickTime movie, made by the outside
// converter, as a picture (exports and request entry are the shared plug-in library side).
#include <windows.h>
#include <vfw.h>

#include <cstring>

#include "MovieConverter.h"
#include "common/DrawDibHandle.h"
#include "common/XtdPlugin.h"
#include "platform/Scoped.h"

namespace {

using xtd::XtdError;

const char kName[] = "MOVIEﾌｧｲﾙ";

// Whether QuickTime is installed: its library can be loaded as data (none of its code runs).
bool QuickTimePresent() {
  ScopedModule library(LoadLibraryExA("QuickTime.qts", nullptr, LOAD_LIBRARY_AS_DATAFILE));
  return library.IsValid();
}

int gQuickTime = -1;           // the answer of the first count, kept for the process
bool gReadsUnsupported = false;  // set for good once command 2 found QuickTime missing

int32_t Count() {
  if (gQuickTime < 0) gQuickTime = QuickTimePresent() ? 1 : 0;
  return gQuickTime;
}

bool Supports(uint32_t command) {
  if (!QuickTimePresent()) gReadsUnsupported = true;
  switch (command) {
    case 0: case 1: case 2: case 9: case 12: return true;
    case 3: case 5: return !gReadsUnsupported;
  }
  return false;
}

using xtd::Done;

// The frame in the block drawn at full size or as the preview into the record.
bool DrawFrame(const phxmovie::ConverterRun& run, bool preview, XTNDPicture* record, XtdError& error) {
  const xtd::FrameFormat& frame = run.Format();
  const xtd::FrameFormat target = xtd::TargetFormat(frame, preview);
  xtd::FrameCanvas canvas;
  xtd::DrawDib dib;
  error = xtd::kErrMemory;
  if (!dib.Get() || !canvas.Create(target)) return false;
  xtd::FrameFormat source = frame;  // the stored height, with the colour count checked
  source.header.biHeight = run.StoredHeader().biHeight;
  const xtd::UprightRows rows(source.header, run.Pixels());
  if (!xtd::DrawFrameAt(dib.Get(), canvas.Dc(), target.header.biWidth, target.header.biHeight, &source.header,
                        const_cast<uint8_t*>(rows.Pixels()))) {
    return false;
  }
  if (preview) xtd::DrawPreviewIcon(canvas.Dc(), xtd::PluginModule());
  return xtd::DeliverFrame(frame, target, canvas, record);
}

// The information straight from the stored header: its height as stored, no palette.
void DescribeStored(const BITMAPINFOHEADER& h, XTNDPicture* record) {
  xtd::XtdImage image;
  image.width = h.biWidth;
  image.height = h.biHeight;
  image.xDpi = (int32_t)(((int64_t)h.biXPelsPerMeter * 254 + 5000) / 10000);
  image.yDpi = (int32_t)(((int64_t)h.biYPelsPerMeter * 254 + 5000) / 10000);
  switch (h.biBitCount) {
    case 1: image.colourType = xtd::kMono, image.bits = 1, image.colours = 1, image.rowBytes = (h.biWidth + 7) / 8; break;
    case 4: image.colourType = xtd::kIndexed, image.bits = 4, image.colours = 16, image.rowBytes = (h.biWidth + 1) / 2; break;
    case 8: image.colourType = xtd::kIndexed, image.bits = 8, image.colours = 256, image.rowBytes = h.biWidth; break;
    default: image.colourType = xtd::kFullColour, image.bits = 24, image.colours = 1 << 24, image.rowBytes = 3 * h.biWidth;
  }
  xtd::InfoToRecord(image, record);
}

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, a.command == XTND_CMD_READ_WITH_OPTION ? "" : kName);
  if (!a.picture) return Done(request, true, xtd::kErrRead);
  phxmovie::ConverterRun run;
  if (!run.Run(xtd::PluginModule(), a.path)) return Done(request, false, xtd::kErrRead);
  XtdError error = xtd::kErrRead;
  const bool ok = DrawFrame(run, false, a.picture, error);
  return Done(request, ok, error);
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  xtd::SetName(name, kName);
  if (!info && !preview) return Done(request, true, xtd::kErrRead);
  phxmovie::ConverterRun run;
  if (!run.Run(xtd::PluginModule(), path)) return Done(request, false, xtd::kErrRead);
  if (info) DescribeStored(run.StoredHeader(), info);
  XtdError error = xtd::kErrRead;
  if (preview && !DrawFrame(run, true, preview, error)) return Done(request, false, error);
  return Done(request, true, error);
}

bool FileType(const char* path, uint32_t& flags, XtdError& error) {
  phxmovie::ConverterRun run;
  if (!run.Run(xtd::PluginModule(), path)) {
    error = xtd::kErrRead;
    return false;
  }
  flags = XTND_KIND_VIDEO | XTND_FLAG_FULL_COLOR;
  return true;
}

xtd::FormatCommands MakeCommands() {
  xtd::FormatCommands c = {};
  c.read = &Read;
  c.information = &Information;
  c.fileType = &FileType;
  c.supports = &Supports;
  c.readWithOption = true;
  c.count = &Count;
  return c;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = MakeCommands();

bool DescribeFormat(int32_t, XTNDInfo& record) {
  DescribeMovieFormat(record, kName, "MOV", XTND_FLAG_FULL_COLOR);
  return true;
}

}  // namespace xtd
