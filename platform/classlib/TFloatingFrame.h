// TFloatingFrame: a small tool window that floats above its owner: a caption of the
// platform's tool-window height (the tiny caption) with a close box, optionally a
// palette-style pop-up (no sizing border), usually shrunk to its client (a tool box).
#pragma once
#include "platform/classlib/TFrameWindow.h"

class TFloatingFrame : public TFrameWindow {
 public:
  enum { DefaultCaptionHeight = 100 };  // percent of a normal caption
  TFloatingFrame(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
                 bool shrinkToClient = false, int captionHeight = DefaultCaptionHeight,
                 bool popupPalette = false, TModule* module = nullptr);

 private:
  int captionHeight_;
  bool popupPalette_;
};
