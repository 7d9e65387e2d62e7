/*
 * Shows the picture's recently used colours as swatches and turns a click into a colour for the
 * parent. Painting and picking both go through EntryRgb, so the colour handed over is the one
 * shown. A mouse handler first lets PickAt store the entry and its colour, then sets the ground
 * and only then notifies, so the parent finds all three ready.
 */
#include "rtx/colour/LastUseColorPanel.h"

#include <algorithm>

#include "rtx/colour/ColourSlots.h"
#include "rtx/core/base/DcDrawing.h"

DEFINE_RESPONSE_TABLE1(LastUseColorPanel, CCWin)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;

namespace {
constexpr int kColumns = 5, kRows = 4;

int ListCount() {
  return gCurrentPicture ? std::min<int>(ColoursOf(*gCurrentPicture).lastUsedCount, kLastUsedColours) : 0;
}
bool FullColour() { return gCurrentPicture && gCurrentPicture->bits == 24; }
// A 24-bit picture stores the colour itself, others a palette index in the low byte. The outside
// colours are indexed by list position, not by palette index. Callers keep entry below ListCount,
// which also ensures there is a current picture.
uint32_t EntryRgb(int entry, const PalletDef* outside) {
  const uint32_t v = ColoursOf(*gCurrentPicture).lastUsed[entry];
  if (FullColour()) return v & 0xFFFFFF;
  if (outside) return uint32_t(outside[entry].red) << 16 | uint32_t(outside[entry].green) << 8 | outside[entry].blue;
  return PaletteEntryRGB(int(v & 0xFF));
}
}  // namespace

LastUseColorPanel::LastUseColorPanel(TWindow* parent, int id, int x, int y, bool large)
    : CCWin(parent, id, x, y, kColumns * (large ? 32 : 27), kRows * (large ? 32 : 27)), cell_(large ? 32 : 27) {}

int LastUseColorPanel::NearestPaletteIndex() {
  if (FullColour() || selected_ < 0 || !gCurrentPicture) return 1;
  return int(ColoursOf(*gCurrentPicture).lastUsed[selected_] & 0xFF);
}

void LastUseColorPanel::SelectFirst() {
  selected_ = ListCount() > 0 ? 0 : -1;
  if (HWindow) Invalidate(true);
}

int LastUseColorPanel::HitEntry(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const int column = x / cell_;
  // Without this check a point right of the grid would count into the next row. With 27-pixel
  // cells, (60, 30) gives column 2, row 1 and so entry 7.
  if (column >= kColumns) return -1;
  const int entry = column + (y / cell_) * kColumns;
  return entry < ListCount() ? entry : -1;
}

void LastUseColorPanel::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  const int count = ListCount();
  for (int i = 0; i < kLastUsedColours; ++i) {
    const int x = (i % kColumns) * cell_, y = (i / kColumns) * cell_;
    if (i < count) {
      FillRgb(dc, RECT{x, y, x + cell_, y + cell_}, EntryRgb(i, outside_));
      if (i == selected_) DrawDoubleFrame(dc, x, y, x + cell_ - 2, y + cell_ - 2);
    } else {
      const ScopedGdiObject<HBRUSH> grey(::CreateSolidBrush(RGB(0x88, 0x88, 0x88)));
      const RECT r{x, y, x + cell_ - 2, y + cell_ - 2};
      ::FrameRect(dc, &r, grey.Get());
    }
  }
  ::EndPaint(HWindow, &ps);
}

bool LastUseColorPanel::PickAt(const POINT& p) {
  const int entry = HitEntry(p.x, p.y);
  if (entry < 0) return false;
  selected_ = entry;
  colour_ = EntryRgb(entry, outside_);
  Invalidate(true);
  return true;
}

void LastUseColorPanel::EvLButtonDown(UINT, const TPoint& p) {
  if (!PickAt(p)) return;
  ground_ = 0;
  Notify(kPanelPicked);
}

// Windows sends a button-down before the double-click, so the parent has already had kPanelPicked
// for the first press.
void LastUseColorPanel::EvLButtonDblClk(UINT, const TPoint& p) {
  if (!PickAt(p)) return;
  ground_ = 0;
  Notify(kPanelPickedAndClose);
}

void LastUseColorPanel::EvRButtonDown(UINT, const TPoint& p) {
  if (!PickAt(p)) return;
  ground_ = 1;
  Notify(kPanelPicked);
}
