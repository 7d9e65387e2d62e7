// The first video frame of an AVI file through Video for Windows: the stream's format for the
// information, and the frame itself decompressed by a frame getter and drawn with DrawDib.
#pragma once
#include <windows.h>

#include <cstdint>

#include "common/MovieFrame.h"
#include "common/XtdImage.h"

namespace riff {

// The result codes of the AVIFile error values: bad format 6, memory 4, no data 5, else 1.
xtd::XtdError ErrorFromResult(HRESULT result);
// The code of a failure to open the first video stream: a file without one gives 1.
xtd::XtdError ErrorFromOpen(HRESULT result);

// Whether the file's first video stream opens.
bool CanOpenAvi(const char* path, xtd::XtdError& error);

// Reads the format of the first video stream at its start (header and colour entries).
bool ReadAviFormat(const char* path, xtd::FrameFormat& format, xtd::XtdError& error);

// Draws the first frame at full size or, for the preview, fitted into 96 × 96 with the
// plug-in's icon, into `record` through the host's allocation callback.
bool ReadAviFrame(const char* path, bool preview, HINSTANCE module, XTNDPicture* record, xtd::XtdError& error);

}  // namespace riff
