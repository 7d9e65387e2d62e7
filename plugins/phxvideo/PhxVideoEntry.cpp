// PhxVideo's commands and format record: a frame of any video the media framework renders,
// as a picture, with the framework's own error texts (exports and request entry are the
// shared plug-in library side).
#include <windows.h>
#include <errors.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "GrabberRun.h"
#include "VideoExtensions.h"
#include "common/XtdPlugin.h"

namespace {

using xtd::XtdError;

const char kName[] = "Videoﾌｧｲﾙ";
constexpr uint16_t kMediaError = 0xF000;

// Whether `_CountXTND` could make a filter graph (-1: not asked yet).
int gFilterGraph = -1;

char gExtensions[phxvideo::kExtensionArea];

// The instances handed out by command 0: each holds the last media-framework result. The
// instance value is a number (not the block's address, which does not fit the 32-bit field
// on every target); values not handed out, or closed, name no block.
std::vector<std::unique_ptr<HRESULT>> gInstances;

HRESULT* Instance(uint32_t value) {
  if (value == 0 || value > gInstances.size()) return nullptr;
  return gInstances[value - 1].get();
}

int32_t Count() {
  if (gFilterGraph < 0) {
    CoInitialize(nullptr);
    gFilterGraph = phxvideo::FilterGraphAvailable() ? 1 : 0;
  }
  return gFilterGraph;
}

bool Supports(uint32_t command) {
  switch (command) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 8: case 9: case 12: return true;
  }
  return false;
}

int32_t Open(XTNDRequest* request) {
  std::unique_ptr<HRESULT> block(new (std::nothrow) HRESULT(S_OK));
  if (!block) {
    request->error = xtd::kErrMemory;
    return 0;
  }
  for (size_t i = 0; i < gInstances.size(); ++i) {
    if (!gInstances[i]) {
      gInstances[i] = std::move(block);
      request->instance = (uint32_t)(i + 1);
      return 1;
    }
  }
  gInstances.push_back(std::move(block));
  request->instance = (uint32_t)gInstances.size();
  return 1;
}

int32_t Close(XTNDRequest* request) {
  if (Instance(request->instance)) gInstances[request->instance - 1].reset();
  return 1;
}

int32_t ErrorText(XTNDRequest* request, char* buffer) {
  const HRESULT* last = Instance(request->instance);
  if (!last || !buffer) return 0;
  buffer[0] = '\0';
  const DWORD length = AMGetErrorTextA(*last, buffer, 256);
  buffer[255] = '\0';
  return length != 0 && buffer[0] ? 1 : 0;
}

using xtd::Done;

// Grabs the frame through the grabber process; a media-framework failure is kept in the
// instance for command 6.
bool Grab(XTNDRequest* request, const char* path, phxvideo::GrabbedFrame& frame, XtdError& error) {
  HRESULT failure = S_OK;
  if (phxvideo::GrabFrame(xtd::PluginModule(), path, frame, error, failure)) return true;
  if (error == kMediaError) {
    if (HRESULT* last = Instance(request->instance)) *last = failure;
  }
  return false;
}

// The grabbed image drawn at full size or as the preview into the record; every failure
// here is a memory or drawing failure.
bool DrawFrame(const phxvideo::GrabbedFrame& frame, bool preview, XTNDPicture* record) {
  const xtd::FrameFormat target = xtd::TargetFormat(frame.format, preview);
  xtd::FrameCanvas canvas;
  if (!canvas.Create(target)) return false;
  const int32_t height = frame.format.header.biHeight < 0 ? -frame.format.header.biHeight : frame.format.header.biHeight;
  SetStretchBltMode(canvas.Dc(), COLORONCOLOR);
  if (!StretchDIBits(canvas.Dc(), 0, 0, target.header.biWidth, target.header.biHeight, 0, 0, frame.format.header.biWidth,
                     height, frame.image.data() + frame.pixelOffset,
                     reinterpret_cast<const BITMAPINFO*>(&frame.format), DIB_RGB_COLORS, SRCCOPY)) {
    return false;
  }
  if (preview) xtd::DrawPreviewIcon(canvas.Dc(), xtd::PluginModule());
  return xtd::DeliverFrame(frame.format, target, canvas, record);
}

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  xtd::SetName(a.name, a.command == XTND_CMD_READ_WITH_OPTION ? "" : kName);
  phxvideo::GrabbedFrame frame;
  XtdError error = xtd::kErrRead;
  if (!Grab(request, a.path, frame, error)) return Done(request, false, error);
  return Done(request, DrawFrame(frame, false, a.picture), xtd::kErrMemory);
}

int32_t Information(XTNDRequest* request, const char* path, char* name, XTNDPicture* info, XTNDPicture* preview) {
  xtd::SetName(name, kName);
  if (!info && !preview) return Done(request, true, xtd::kErrRead);
  phxvideo::GrabbedFrame frame;
  XtdError error = xtd::kErrRead;
  if (!Grab(request, path, frame, error)) return Done(request, false, error);
  xtd::DescribeFrame(frame.format, info);
  if (preview && !DrawFrame(frame, true, preview)) return Done(request, false, xtd::kErrMemory);
  return Done(request, true, error);
}

// The file-type command has no instance to keep a failure in.
bool FileType(const char* path, uint32_t& flags, XtdError& error) {
  XTNDRequest none = {};
  phxvideo::GrabbedFrame frame;
  if (!Grab(&none, path, frame, error)) return false;
  flags = xtd::MovieFileTypeFlags(frame.format);
  return true;
}

bool Extension(int32_t index, char* buffer) { return phxvideo::ExtensionAt(gExtensions, index, buffer); }

void Attach() { phxvideo::BuildExtensionList(gExtensions); }

xtd::FormatCommands MakeCommands() {
  xtd::FormatCommands c = {};
  c.read = &Read;
  c.information = &Information;
  c.fileType = &FileType;
  c.extension = &Extension;
  c.supports = &Supports;
  c.readWithOption = true;
  c.open = &Open;
  c.close = &Close;
  c.errorText = &ErrorText;
  c.count = &Count;
  c.attach = &Attach;
  return c;
}

}  // namespace

namespace xtd {

const FormatCommands kPluginCommands = MakeCommands();

// The format name is this plug-in's own ("VID"): the host tells converters apart by it and
// takes the extensions from command 8.
bool DescribeFormat(int32_t, XTNDInfo& record) {
  DescribeMovieFormat(record, kName, "VID", XTND_FLAG_FULL_COLOR | XTND_FLAG_256_COLORS | XTND_FLAG_16_COLORS | XTND_FLAG_2_COLORS);
  return true;
}

}  // namespace xtd
