/*
 * Paints a button face in one colour, filled directly until SetPalette has made a palette and
 * through that palette afterwards, when Color is read as an index.
 */
#include "rtx/filters/dialogs/OneColorBtn.h"

#include <cstdlib>

#include "rtx/core/base/DcDrawing.h"

OneColorBtn::OneColorBtn(TWindow* parent, int controlId)
    : TWindow(parent, nullptr, nullptr), RButton(parent, controlId) {}

void OneColorBtn::SetPalette(const PalletDef* entries) {
  palette_.Reset();
  // LOGPALETTE already contains one entry, so 255 more make room for 256.
  auto* description = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY)));
  if (!description) return;
  description->palVersion = 0x300;
  description->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    description->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, 0};
  palette_.Reset(::CreatePalette(description));
  std::free(description);
}

void OneColorBtn::PaintFace(HDC dc, const RECT& face) {
  if (!palette_) {
    FillRectColor(dc, Color, face.left, face.top, face.right, face.bottom);
    return;
  }
  ScopedSelectPalette selected(dc, palette_.Get(), false);
  ::RealizePalette(dc);
  // PALETTEINDEX takes a 16-bit index, hence the mask; the palette must be selected and realized
  // before the fill.
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(PALETTEINDEX(Color & 0xFFFF)));
  ::FillRect(dc, &face, brush.Get());
}
