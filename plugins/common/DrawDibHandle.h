// The Video for Windows drawing handle two movie plug-ins draw their frames through, closed
// when it goes, and the drawing of a frame through it. Header only: the plug-in that uses it links the platform's msvfw32.
#pragma once
#include <windows.h>
#include <vfw.h>

namespace xtd {

class DrawDib {
 public:
  DrawDib() : dib_(DrawDibOpen()) {}
  ~DrawDib() {
    if (dib_) DrawDibClose(dib_);
  }
  DrawDib(const DrawDib&) = delete;
  DrawDib& operator=(const DrawDib&) = delete;
  HDRAWDIB Get() const { return dib_; }

 private:
  HDRAWDIB dib_;
};

// Draws an uncompressed frame (its header followed by its colours, rows bottom first) into
// the device context at (0, 0), width × height, through DrawDib. DrawDib takes a frame of
// 8 bits or fewer drawn at another size through halftone colours of its own, darker and in
// fewer colours than the frame's: such a frame goes through StretchDIBits, colour for colour.
inline bool DrawFrameAt(HDRAWDIB dib, HDC dc, int width, int height, BITMAPINFOHEADER* frame, void* rows) {
  const int frameHeight = frame->biHeight < 0 ? -frame->biHeight : frame->biHeight;
  if (frame->biBitCount <= 8 && (width != frame->biWidth || height != frameHeight)) {
    SetStretchBltMode(dc, COLORONCOLOR);
    return StretchDIBits(dc, 0, 0, width, height, 0, 0, frame->biWidth, frameHeight, rows,
                         reinterpret_cast<const BITMAPINFO*>(frame), DIB_RGB_COLORS, SRCCOPY) != 0;
  }
  return DrawDibDraw(dib, dc, 0, 0, width, height, frame, rows, 0, 0, frame->biWidth, frame->biHeight, 0) != FALSE;
}

}  // namespace xtd
