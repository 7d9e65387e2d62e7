// Iconbitmap: a dialog control that shows a bitmap resource of the program, owned by the
// control. The retouch program frames it with a sunken one-pixel edge.
#pragma once
#include <windows.h>

#ifdef FRAMEWORK_ALBUM_BUILD
#include "platform/classlib/TControl.h"
using IconbitmapBase = TStatic;
#else
#include "rtx/controls/RControl.h"
using IconbitmapBase = RControl;
#endif

class Iconbitmap : public IconbitmapBase {
 public:
  Iconbitmap(TWindow* parent, int controlId, int bitmapId);
  ~Iconbitmap() override;
  void EvPaint();
  HBITMAP GetBitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_ = nullptr;  // owned
  DECLARE_RESPONSE_TABLE(Iconbitmap);
};
