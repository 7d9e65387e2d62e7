// The Video for Windows drawing handle two movie plug-ins draw their frames through, closed
// when it goes. Header only: the plug-in that uses it links the platform's msvfw32.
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

}  // namespace xtd
