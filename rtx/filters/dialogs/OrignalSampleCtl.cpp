/*
 * Shows a private copy of a picture in the middle of a control. SetPicture replaces the copy and
 * asks for a repaint; EvPaint draws it with the parent dialog's display palette, if the parent is
 * a FilterDialog. The pixels are owned here, but the palette is only pointed to and must outlive
 * its use.
 */
#include "rtx/filters/dialogs/OrignalSampleCtl.h"

#include <cstring>

#include "platform/Scoped.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/raster/PixelEngines.h"

DEFINE_RESPONSE_TABLE1(OrignalSampleCtl, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

OrignalSampleCtl::OrignalSampleCtl(TWindow* parent, int controlId) : RControl(parent, controlId) {}

OrignalSampleCtl::~OrignalSampleCtl() { FreeBlock(picture_.pixels); }

void OrignalSampleCtl::SetPicture(bool keepOutsideMask, const Colorpctldef* picture, const PalletDef* palette) {
  // The old copy goes first, so the argument must not be this control's own Picture().
  FreeBlock(picture_.pixels);
  picture_ = *picture;
  const uint32_t bytes = (uint32_t)picture->rowBytes * picture->height;
  picture_.pixels = static_cast<unsigned char*>(AllocZeroed(bytes));
  if (!picture_.pixels) {
    picture_ = Colorpctldef{};
    return;
  }
  std::memcpy(picture_.pixels, picture->pixels, bytes);
  if (!keepOutsideMask && (picture->flags & 0x200) && (picture->flags & 0x1000) && picture->mask)
    BlendOutsideMask(0xFFFFFF, &picture_, picture->pixels);
  palette_ = palette;
  // Cleared only after the blend, since picture_ still carries the caller's mask pointer until
  // here.
  picture_.mask = nullptr;
  picture_.maskRowBytes = 0;
  picture_.flags &= ~(0x1000u | 0x200u);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void OrignalSampleCtl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (picture_.pixels) {
    RECT client{};
    ::GetClientRect(HWindow, &client);
    auto* dialog = dynamic_cast<FilterDialog*>(Parent);
    ScopedSelectPalette selected(dc, dialog ? dialog->DisplayPalette() : nullptr, false);
    if (dialog && dialog->DisplayPalette()) ::RealizePalette(dc);
    // Signed arithmetic: a picture 60 wide in a client 100 wide starts at 20, one 140 wide at -20.
    DrawPicture(dc, (client.right - (int32_t)picture_.width) / 2, (client.bottom - (int32_t)picture_.height) / 2,
                &picture_, palette_);
  }
  ::EndPaint(HWindow, &ps);
}
