// Iconbitmap: a dialog control that shows a bitmap resource of the program, owned by the
// control, on the host's window background. The retouch build frames it with a sunken
// one-pixel edge (IconbitmapRetouch.cpp).
#pragma once
#include <windows.h>

#include "platform/classlib/TControl.h"

// The base differs between the builds and cannot move out of this header: in the album
// build the control is a static control that takes part in its dialog's transfer buffer,
// in the retouch build a plain control that does not.
#ifdef FRAMEWORK_ALBUM_BUILD
using IconbitmapBase = TStatic;
#else
using IconbitmapBase = TControl;
#endif

class Iconbitmap : public IconbitmapBase {
 public:
  Iconbitmap(TWindow* parent, int controlId, int bitmapId);
  ~Iconbitmap() override;
  void EvPaint();
  HBITMAP GetBitmap() const { return bitmap_; }

 private:
  // The edge around a bitmap of the given size drawn at (1, 1).
  void PaintFrame(HDC dc, int width, int height);

  HBITMAP bitmap_ = nullptr;  // owned
  DECLARE_RESPONSE_TABLE(Iconbitmap);
};
