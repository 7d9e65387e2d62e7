// One frame of a video file through the platform's media framework (DirectShow): the file is
// rendered into a filter graph, the position set to 0.2 seconds (or the end of a shorter
// video) and the renderer's current image taken as a packed device-independent bitmap.
//
// The grab itself (GrabImage) runs in the grabber process PHXVGRAB.EXE, never in the host:
// a damaged movie can keep the framework busy for good, and only a process can be ended
// whatever it is doing. The plug-in asks for the frame through GrabFrame (GrabberRun.h).
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/MovieFrame.h"
#include "common/XtdImage.h"

namespace phxvideo {

// Where the frame is taken, in seconds.
constexpr double kGrabPosition = 0.2;
// The largest image taken from the renderer.
constexpr uint64_t kLargestImage = xtd::kMaxPlaneBytes;

// Whether the filter graph can be created on the calling thread (COM initialised there).
bool FilterGraphAvailable();

// The grabbed image and its checked format.
struct GrabbedFrame {
  std::vector<uint8_t> image;  // header, colours or masks, rows
  xtd::FrameFormat format = {};  // header (height as stored) and clamped colours
  size_t pixelOffset = 0;
};

// Grabs the image of `path` in this process (COM initialised on the calling thread). True
// with the packed bitmap in `image`; false with the framework's failure in `failure`, or
// with `failure` S_OK when the renderer's answer was no image at all.
bool GrabImage(const char* path, std::vector<uint8_t>& image, HRESULT& failure);

// Whether `frame.image` holds what its header says (header, colours or masks, rows); fills
// the frame's format and pixel offset from it.
bool CheckImage(GrabbedFrame& frame);

}  // namespace phxvideo
