// Iconbitmap: a dialog control that shows a bitmap resource of the program, owned by the
// control, on the host's window background. The retouch build frames it with a sunken
// one-pixel edge (IconbitmapRetouch.cpp).
#pragma once
#include <windows.h>

#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"

// The base differs between the builds (a static control in the album program, a plain
// control in the retouch program); the build's own header, found on that build's include
// path (framework/album or framework/retouch), names it IconbitmapBase.
#include "IconbitmapBase.h"

class Iconbitmap : public IconbitmapBase {
 public:
  Iconbitmap(TWindow* parent, int controlId, int bitmapId);
  void EvPaint();
  HBITMAP GetBitmap() const { return bitmap_.Get(); }

 private:
  // The edge around a bitmap of the given size drawn at (1, 1).
  void PaintFrame(HDC dc, int width, int height);

  ScopedGdiObject<HBITMAP> bitmap_;
  DECLARE_RESPONSE_TABLE(Iconbitmap);
};
