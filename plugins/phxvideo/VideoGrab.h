// One frame of a video file through the platform's media framework (DirectShow): the file is
// rendered into a filter graph, the position set to 0.2 seconds (or the end of a shorter
// video) and the renderer's current image taken as a packed device-independent bitmap.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/MovieFrame.h"
#include "common/XtdImage.h"

namespace phxvideo {

// Where the frame is taken, in seconds.
constexpr double kGrabPosition = 0.2;

// Whether the filter graph can be created on the calling thread (COM initialised there).
bool FilterGraphAvailable();

// COM for one command: initialised on a thread other than `homeThread` (the thread on which
// the plug-in initialised it, 0 for none) and uninitialised again at the end.
class CommandCom {
 public:
  explicit CommandCom(DWORD homeThread);
  ~CommandCom();
  CommandCom(const CommandCom&) = delete;
  CommandCom& operator=(const CommandCom&) = delete;

 private:
  bool initialised_ = false;
};

// The grabbed image and its checked format.
struct GrabbedFrame {
  std::vector<uint8_t> image;  // header, colours or masks, rows
  xtd::FrameFormat format = {};  // header (height as stored) and clamped colours
  size_t pixelOffset = 0;
};

// Grabs the frame of `path`. On a media-framework failure returns false with the error
// 0xF000 and its result in `failure`; on any other failure (no path, a damaged image)
// with error 1.
bool GrabFrame(const char* path, GrabbedFrame& frame, xtd::XtdError& error, HRESULT& failure);

}  // namespace phxvideo
