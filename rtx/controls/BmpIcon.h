// BmpIcon: a picture beside a dialog's control (window class "BmpIcon"), taken from a bitmap
// resource. With an image width of 0 the whole bitmap is painted over the control's
// background with SRCAND (its white parts leave the background); otherwise the bitmap is
// cut into an image list of that width, light grey transparent, and its first image is
// painted. A press on the picture clicks for it: the parent gets a command with the
// control's id, as from a button.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/Scoped.h"
#include "rtx/controls/RControl.h"

class BmpIcon : public RControl {
 public:
  BmpIcon(TWindow* parent, int resourceId, int bitmapId, int imageWidth, TModule* module = nullptr);
  ~BmpIcon() override;
  const char* GetClassName() override { return "BmpIcon"; }

 protected:
  void EvPaint();
  void EvLButtonDown(UINT keys, const POINT& p);

 private:
  bool whole_;
  ScopedGdiObject<HBITMAP> bitmap_;
  ScopedImageList images_;

  DECLARE_RESPONSE_TABLE(BmpIcon);
};

void RegisterBmpIconClass(HINSTANCE module);
