/*
 * Does the pixel arithmetic for dialogs and for the album window's place. Template rectangles and
 * dialog sizes are scaled from the system's base units to units of 8 by 16; combo boxes are made
 * taller by their item count; and the album window is centred, put at the cursor or clamped. Only
 * GrowComboLists touches windows; the rest works on the numbers it is given.
 */
#include "framework/DialogGeometry.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace {

// Small template controls (lines, frames) would vanish when scaled down; they keep two
// pixels so that they still show.
void ScaleSpan(LONG& low, LONG& high, int unit, int designUnit) {
  // Measured before scaling, since the edges are overwritten below. The span 10 to 13 counts as 4
  // and is tiny; 10 to 14 counts as 5 and is not.
  const bool tiny = high - low + 1 < 5;
  // Multiplying first keeps the precision: 50 * 8 / 10 is 40, while 8 / 10 alone would be 0.
  low = low * designUnit / unit;
  high = high * designUnit / unit;
  if (tiny) high = low + 1;
}

}  // namespace

RECT ScaleTemplateRect(const RECT& r, int bx, int by) {
  RECT out = r;
  ScaleSpan(out.left, out.right, bx, 8);
  ScaleSpan(out.top, out.bottom, by, 16);
  return out;
}

SIZE ScaleDialogSize(int width, int height, const RECT& client, int bx, int by) {
  const int cw = client.right - client.left + 1;
  const int ch = client.bottom - client.top + 1;
  // Only the client part is scaled; the borders and caption keep their size. A width of 408 with a
  // client of 400 at bx 10 gives 8 + 320 = 328.
  return SIZE{width - cw + cw * 8 / bx, height - ch + ch * 16 / by};
}

int GrownComboHeight(int windowHeight, int items, int areaHeight) {
  return std::min(windowHeight + 1 + 18 * items, areaHeight);
}

void GrowComboLists(HWND dialog, int maxCount, int areaHeight) {
  int seen = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child && seen < maxCount;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "ComboBox") != 0) continue;
    // Counted before the item check, so an empty combo box also uses up one of maxCount.
    ++seen;
    LRESULT items = SendMessageA(child, CB_GETCOUNT, 0, 0);
    if (items <= 0) continue;
    RECT wr{};
    GetWindowRect(child, &wr);
    SetWindowPos(child, nullptr, 0, 0, wr.right - wr.left + 1,
                 GrownComboHeight(wr.bottom - wr.top, (int)items, areaHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

RECT AlbumUsableArea(const RECT& screen, const RECT* taskBar) {
  RECT area = screen;
  if (!taskBar) return area;
  RECT bar{};
  // A bar that does not overlap the screen takes nothing from it.
  if (!IntersectRect(&bar, taskBar, &screen)) return area;
  const int halfW = (screen.right - screen.left) / 2;
  const int halfH = (screen.bottom - screen.top) / 2;
  // A bar along the bottom or top starts at 0 and reaches past the half width, so neither side is
  // cut.
  if (bar.left > 0) {
    area.right = bar.left;
  } else if (bar.right < halfW) {
    area.left = bar.right;
  }
  if (bar.top > 0) {
    area.bottom = bar.top;
  } else if (bar.bottom < halfH) {
    area.top = bar.bottom;
  }
  return area;
}

void PlaceAlbumWindow(int& x, int& y, int width, int height, const RECT& area,
                      const POINT* cursor) {
  const int W = area.right - area.left;
  const int H = area.bottom - area.top;
  if (x == 0x40000000 || (x == 0x20000000 && !cursor)) {
    x = (W - width) / 2;
    y = (H - height) / 2;
    return;
  }
  if (x == 0x20000000) {
    x = cursor->x - width / 2;
    // Centred on the cursor across, 16 pixels below centre down; the clamp below still applies.
    y = cursor->y - height / 2 + 16;
  }
  if (x < area.left) x = area.left; else if (x >= W - width) x = W - width;
  if (y < area.top) y = area.top; else if (y >= H - height) y = H - height;
}
