/*
 * Computes cell rectangles and handles the bit sets without needing a window. LayOutSelector fits
 * the configured cell into its share of the client, then places the cells row by row. The bit
 * functions number bits from the top of each byte and check the index before touching memory.
 */
#include "rtx/controls/SelectorLayout.h"

#include <cstring>

SIZE SelectorWindowSize(const SelectorLayout& l) {
  SIZE s{(l.gapX + l.cellWidth) * l.columns, (l.gapY + l.cellHeight) * l.rows};
  if (l.flags & kSelectorButtons) {
    // Three pixels per column cover the 2 that LayOutSelector adds to a button and the 1 it leaves
    // between buttons.
    s.cx += 3 * l.columns + 4;
    s.cy += 3 * l.rows + 4;
  }
  return s;
}

SelectorCells LayOutSelector(const SelectorLayout& l, int32_t W, int32_t H) {
  SelectorCells out;
  const int32_t columns = l.columns > 0 ? l.columns : 1;
  const int32_t rows = l.rows > 0 ? l.rows : 1;
  const int32_t a = (W - (columns - 1) * l.gapX) / columns;
  const int32_t b = (H - (rows - 1) * l.gapY) / rows;
  int32_t cw = l.cellWidth, ch = l.cellHeight;
  const bool indicator = (l.flags & kSelectorIndicator) != 0;
  const bool buttons = !indicator && (l.flags & kSelectorButtons);
  if (indicator) {
    if (ch == 0 || ch > b) ch = b;
    out.indicator = (l.flags & kSelectorPictures) ? (ch < 16 ? ch : 16) : ch;
    cw = out.indicator + cw + 7;
    // A configured width of zero or less means the whole share, as does one too wide for it.
    if (cw <= out.indicator + 7 || cw > a) cw = a;
  } else if (l.flags & (kSelectorButtons | kSelectorFrames)) {
    cw += 2;
    ch += 2;
    if (cw < 3 || cw > a) cw = a;
    if (ch < 3 || ch > b) ch = b;
  }
  out.cellWidth = cw;
  out.cellHeight = ch;
  // For four 25 x 21 buttons without gaps in 116 x 28, b is 28 and ch 23, so d is 2; cells are 27
  // wide and start 28 apart.
  const int32_t d = (b - ch) / 2;
  const int32_t e = buttons ? 0 : 1;
  for (int32_t i = 0; i < l.count; ++i) {
    RECT r;
    r.left = (i % columns) * (cw + l.gapX + 1 - e);
    r.top = d + (i / columns) * (ch + l.gapY + 1 - e);
    r.right = r.left + cw - e;
    r.bottom = r.top + ch - e;
    out.rects.push_back(r);
  }
  return out;
}

bool SelectorSelectedBit(int32_t selection, int32_t index) {
  if (index < 0 || index >= 32) return false;
  uint8_t bytes[4];
  // Going through the bytes fixes the order in memory: on little-endian Windows, index 9 is mask
  // 0x40 of byte 1, so the value 0x4000.
  std::memcpy(bytes, &selection, 4);
  return (bytes[index / 8] >> (7 - index % 8)) & 1;
}

int32_t ToggleSelectorBit(int32_t selection, int32_t index) {
  if (index < 0 || index >= 32) return selection;
  uint8_t bytes[4];
  std::memcpy(bytes, &selection, 4);
  bytes[index / 8] ^= uint8_t(0x80u >> (index % 8));
  std::memcpy(&selection, bytes, 4);
  return selection;
}

bool SelectorEnabledBit(const uint8_t (&enabled)[8], int32_t index) {
  if (index < 0) return false;
  if (index >= 64) return true;
  return (enabled[index / 8] >> (7 - index % 8)) & 1;
}

void PutSelectorEnabledBit(uint8_t (&enabled)[8], int32_t index, bool on) {
  if (index < 0 || index >= 64) return;
  const uint8_t mask = uint8_t(0x80u >> (index % 8));
  enabled[index / 8] = on ? uint8_t(enabled[index / 8] | mask) : uint8_t(enabled[index / 8] & ~mask);
}
