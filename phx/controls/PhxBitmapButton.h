// PhxBitmapButton: an owner-drawn push button of a dialog showing a picture (and, with
// style 0x01, its text in a strip below), recoloured to the user's 3-D colours and shown
// as a shadow silhouette while disabled.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/classlib/TControl.h"
#include "platform/classlib/TDib.h"

class PhxBitmapButton : public TButton {
 public:
  enum Style : int32_t { kShowText = 0x01, kNoFace = 0x02, kOwnColours = 0x04 };
  // The dialog's item `id`, the bitmap resource of module (none: the window's module).
  PhxBitmapButton(TWindow* parent, int id, int bitmapId, TModule* module = nullptr, int32_t style = 0);
  ~PhxBitmapButton() override;

  void SetupWindow() override;
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override;
  void ODASelect(DRAWITEMSTRUCT& dis) override;
  virtual void PaintContent(HDC dc, const RECT& rect, UINT itemState);
  virtual void PaintFace(HDC dc, RECT& rect, bool pressed);

 private:
  std::unique_ptr<TDib> picture_;
  int32_t style_;
};

// The button's content into dc over rect: the face colour, the text strip (style 0x01),
// and the picture recoloured for the item state (ODS_DISABLED: the silhouette).
void PaintBitmapButtonContent(HDC dc, const RECT& rect, UINT itemState, const TDib& picture, int32_t style,
                              const char* text, HFONT font);
