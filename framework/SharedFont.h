// A font shared by the windows of the program: made on first use, deleted when the
// program ends.
#pragma once
#include <windows.h>

class SharedFont {
 public:
  SharedFont(int pixelHeight, const char* face, int escapement = 0)
      : height_(pixelHeight), face_(face), escapement_(escapement) {}
  ~SharedFont() {
    if (font_) DeleteObject(font_);
  }
  SharedFont(const SharedFont&) = delete;
  SharedFont& operator=(const SharedFont&) = delete;

  HFONT Get() {
    if (!font_) {
      font_ = CreateFontA(-height_, 0, escapement_, escapement_, FW_NORMAL, FALSE, FALSE, FALSE,
                          SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face_);
    }
    return font_;
  }

 private:
  int height_;
  const char* face_;
  int escapement_;
  HFONT font_ = nullptr;
};
