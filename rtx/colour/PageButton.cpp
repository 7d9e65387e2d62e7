/*
 * Draws a 20 x 16 picture in the middle of a button face, chosen by the page number that also
 * serves as the button's control id. The button does not switch pages itself: a dialog holding
 * several of them compares Page() with the page it shows and latches the one that matches.
 */
#include "rtx/colour/PageButton.h"

#include "platform/Scoped.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/core/base/ColorModels.h"

PageButton::PageButton(TWindow* parent, int page, int x, int y) : RButton(parent, page, "", x, y, 26, 24), page_(page) {
  flags = kButtonTwoState | kButtonNoFocus;
}

void PageButton::PaintFace(HDC dc, const RECT& face) {
  const int x = face.left + (face.right - face.left - 20) / 2, y = face.top + (face.bottom - face.top - 16) / 2;
  static const uint32_t kCells[8] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x000000, 0xFFFFFF};
  switch (page_) {
    case IDC_PAGE_PALETTE:
    case IDC_PAGE_LAST_USED:
      for (int i = 0; i < 8; ++i) {
        const int cx = x + (i % 4) * 5, cy = y + (i / 4) * 8;
        FillRgb(dc, RECT{cx, cy, cx + 4, cy + 7}, page_ == IDC_PAGE_LAST_USED && i >= 6 ? 0xC0C0C0 : kCells[i]);
      }
      if (page_ == IDC_PAGE_LAST_USED) {  // the pipette across the lower right
        const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
        // Declared after the pen, so it goes out of scope first, while the pen still exists.
        ScopedSelectObject keep(dc, pen.Get());
        ::MoveToEx(dc, x + 10, y + 16, nullptr);
        ::LineTo(dc, x + 20, y + 6);
      }
      break;
    case IDC_PAGE_SLIDERS:
      for (int i = 0; i < 3; ++i) {
        const uint32_t c = 0xFF0000u >> (8 * i);
        FillRgb(dc, RECT{x, y + 1 + i * 5, x + 20, y + 4 + i * 5}, c);
        FillRgb(dc, RECT{x + 4 + 5 * i, y + i * 5, x + 7 + 5 * i, y + 5 + i * 5}, 0x000000);
      }
      break;
    case IDC_PAGE_GRADATION:
      for (int i = 0; i < 20; ++i) {
        // Runs from 0 at i = 0 to 255 at i = 19, so the upper ramp goes from blue to red and the
        // lower from black to cyan.
        const uint32_t up = uint32_t(i * 255 / 19);
        FillRgb(dc, RECT{x + i, y, x + i + 1, y + 7}, up << 16 | (255 - up));
        FillRgb(dc, RECT{x + i, y + 9, x + i + 1, y + 16}, up << 8 | up);
      }
      break;
    default:
      SelectColorModelConverters(0);
      for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 16; j += 2) {
          // Hue steps by 18 from 0 to 342, and the value falls from 255 to 59 at j = 14. HsvToRgb
          // replaces the three numbers with red, green and blue in place.
          int32_t v[3] = {i * 18, 255, 255 - j * 14};
          HsvToRgb(v);
          FillRgb(dc, RECT{x + i, y + j, x + i + 1, y + j + 2}, uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | uint32_t(v[2]));
        }
      break;
  }
}
