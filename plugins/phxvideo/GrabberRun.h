// A frame of a video file, taken by the grabber process PHXVGRAB.EXE beside this plug-in
// within a fixed time.
//
// Why a process: a damaged or hostile movie can keep the media framework busy for good
// inside `RenderFile`, the seek or the pause (its demultiplexers wait on threads of their
// own that nothing in the interfaces can stop), and a graph stuck there can be neither
// aborted nor released. A process can always be ended: when the grabber has not answered
// within kGrabBoundMs it is terminated with everything it made (threads, graph, handles),
// and the command is refused with the framework's timeout code. The host's window thread
// waits for at most that bound.
//
// The grabber writes one reply on its standard output, a named pipe only this plug-in
// reads: a GrabReply, then `bytes` bytes of the packed bitmap when `kind` is kImage. The
// plug-in trusts none of it: the bitmap is checked like any outside file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "VideoGrab.h"
#include "common/XtdImage.h"

namespace phxvideo {

constexpr char kGrabberName[] = "PHXVGRAB.EXE";
// The most a grab may take, start of the grabber included. A sound movie's frame takes 1 to
// 2 seconds here on a machine loaded twice over (most of it starting the grabber and the
// framework); a host asks its three commands of one file within the mutation run's limit
// of 5 seconds.
constexpr DWORD kGrabBoundMs = 4000;

enum GrabReplyKind : uint32_t { kImage = 0, kMediaFailure = 1, kNoImage = 2 };

struct GrabReply {
  uint32_t magic;  // kReplyMagic
  uint32_t kind;   // GrabReplyKind
  int32_t failure;  // the framework's result for kMediaFailure
  uint32_t bytes;  // the bitmap's size for kImage
};
constexpr uint32_t kReplyMagic = 0x31475650;  // "PVG1"

// The grabber's full path: the folder of `module` (this plug-in) and kGrabberName.
std::string GrabberPath(HMODULE module);

// Grabs the frame of `path` through the grabber beside `module`. On a media-framework
// failure (the grabber's, or no answer within the bound: VFW_E_TIMEOUT) returns false with
// the error 0xF000 and the failure in `failure`; on any other failure (no path, no grabber,
// a damaged image) with error 1.
bool GrabFrame(HMODULE module, const char* path, GrabbedFrame& frame, xtd::XtdError& error, HRESULT& failure);

}  // namespace phxvideo
