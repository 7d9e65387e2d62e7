/*
 * Keeps a gradation as a ready picture and paints a button's face from it. RenderGradationSwatch
 * fills the swatch, and PaintFace draws it, or nothing before a first successful render. The
 * button owns the swatch's pixels and the grey palette and frees both in its destructor.
 */
#include "rtx/controls/GradationBtn.h"

#include <cstring>

#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/ShapePens.h"

GradationBtn::GradationBtn(TWindow* parent, int controlId)
    : TWindow(parent, nullptr, nullptr), RButton(parent, controlId) {}

GradationBtn::~GradationBtn() {
  FreeBlock(Swatch.pixels);
  FreeBlock(Palette);
}

void GradationBtn::UseGreyPalette() {
  // Allocated before anything changes, so a failure leaves the old palette and depth in force.
  auto* entries = static_cast<PalletDef*>(AllocZeroed(256 * sizeof(PalletDef)));
  if (!entries) return;
  FreeBlock(Palette);
  Palette = entries;
  Grey = 1;
  for (int i = 0; i < 256; ++i) Palette[i] = PalletDef{0, (uint8_t)i, (uint8_t)i, (uint8_t)i};
}

void GradationBtn::PaintFace(HDC dc, const RECT& face) {
  if (Swatch.pixels) DrawPicture(dc, face.left, face.top, &Swatch, Palette);
}

void RenderGradationSwatch(GradationBtn* button, const GradationDef& gradation) {
  RECT window{};
  if (button->GetHandle()) ::GetWindowRect(button->GetHandle(), &window);
  Colorpctldef& s = button->Swatch;
  const bool grey = button->Grey != 0;
  // The first successful render settles size and depth, so UseGreyPalette has to come before it.
  if (!s.pixels) {
    const int32_t w = window.right - window.left, h = window.bottom - window.top;
    if (w < 1 || h < 1) return;
    s = Colorpctldef{};
    s.bits = grey ? 8 : 24;
    s.flags = grey ? CPF_GREY : 0;
    s.width = (uint32_t)w;
    s.height = (uint32_t)h;
    // Rows are padded to a multiple of 4 bytes: 50 pixels take 52 bytes in grey, 152 in 24-bit.
    s.rowBytes = grey ? ((w + 3) & ~3) : ((3 * w + 3) & ~3);
    s.planeSize = (uint32_t)s.rowBytes * (uint32_t)h;
    s.pixels = static_cast<unsigned char*>(AllocZeroed(s.planeSize));
    if (!s.pixels) {
      s = Colorpctldef{};
      return;
    }
  } else {
    std::memset(s.pixels, 0, s.planeSize);
  }
  // The gradation laid left to right over the whole swatch by the fill engine.
  FillImageWithCurrentFill(&s, kFillLinear, 50, 50, 0, button->Reverse ? 1 : 0, gradation);
}
