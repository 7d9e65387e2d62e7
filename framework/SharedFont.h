// A font shared by the windows of the program: made on first use, deleted when the
// program ends.
#pragma once
#include <windows.h>

#include "platform/Scoped.h"

class SharedFont {
 public:
  SharedFont(int pixelHeight, const char* face, int escapement = 0)
      : height_(pixelHeight), face_(face), escapement_(escapement) {}
  SharedFont(const SharedFont&) = delete;
  SharedFont& operator=(const SharedFont&) = delete;

  HFONT Get() {
    if (!font_) {
      font_.Reset(CreateFontA(-height_, 0, escapement_, escapement_, FW_NORMAL, FALSE, FALSE,
                              FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_));
    }
    return font_.Get();
  }

 private:
  int height_;
  const char* face_;
  int escapement_;
  ScopedGdiObject<HFONT> font_;
};
