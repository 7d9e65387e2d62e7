/*
 * Paints a colour ramp from a 24-bit picture kept in memory. SetMode chooses the colour and
 * rebuilds the pixels; painting copies them, building them first if the window did not exist when
 * the mode was set.
 */
#include "rtx/filters/tones/GradationBelt.h"

#include "rtx/core/base/DcPictures.h"

DEFINE_RESPONSE_TABLE1(GradationBelt, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

GradationBelt::GradationBelt(TWindow* parent, int controlId)
    : TWindow(parent, nullptr, nullptr), RControl(parent, controlId) {}

void GradationBelt::SetMode(int32_t channel) {
  // Types 3, 4 and 5 are red, green and blue, 2 is grey; luminance, channel 3, therefore shows
  // grey.
  type_ = channel >= 0 && channel <= 2 ? channel + 3 : 2;
  Rebuild();
}

void GradationBelt::Rebuild() {
  if (!HWindow) return;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const int32_t w = c.right > 0 ? c.right : 1, h = c.bottom > 0 ? c.bottom : 1;
  picture_ = Colorpctldef{};
  picture_.bits = 24;
  picture_.width = (uint32_t)w;
  picture_.height = (uint32_t)h;
  // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
  picture_.rowBytes = (3 * w + 3) & ~3;
  picture_.planeSize = (uint32_t)picture_.rowBytes * (uint32_t)h;
  bits_.assign(picture_.planeSize, 0);
  // Taken after assign, which may move the buffer.
  picture_.pixels = bits_.data();
  for (int32_t x = 0; x < w; ++x) {
    const uint8_t v = (uint8_t)(x * 256 / w);
    // bytes blue, green, red
    const uint8_t px[3] = {(uint8_t)(type_ == 2 || type_ == 5 ? v : 0), (uint8_t)(type_ == 2 || type_ == 4 ? v : 0),
                           (uint8_t)(type_ == 2 || type_ == 3 ? v : 0)};
    for (int32_t y = 0; y < h; ++y)
      for (int i = 0; i < 3; ++i) bits_[(size_t)y * picture_.rowBytes + 3 * x + i] = px[i];
  }
}

void GradationBelt::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (bits_.empty()) Rebuild();
  if (!bits_.empty()) DrawPicture(dc, 0, 0, &picture_, nullptr);
  ::EndPaint(HWindow, &ps);
}
