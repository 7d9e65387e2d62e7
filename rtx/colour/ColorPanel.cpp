/*
 * Paints the current picture's colours as a grid of cells and turns mouse input into a selected
 * cell, a colour and a notice to the parent. The geometry and a private copy of the entries belong
 * together: the layout is fetched first, because filling the entries depends on its entry count. A
 * press on a cell selects it and takes the capture, and the notice goes out at the release, once
 * the colour and the ground flag are set. The copy does not follow the picture by itself, so
 * Relayout or Refresh has to be called after a palette change.
 */
#include "rtx/colour/ColorPanel.h"

#include "rtx/colour/ColourSlots.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/PictureRecord.h"

DEFINE_RESPONSE_TABLE1(ColorPanel, CCWin)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_MOUSEMOVE,
END_RESPONSE_TABLE;

namespace {
uint32_t EntryRgb(const PalletDef& e) { return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue; }
}  // namespace

ColorPanel::ColorPanel(TWindow* parent, int id, int x, int y, bool large, int mode)
    : CCWin(parent, id, x, y, 0, 0), mode_(mode), large_(large) {
  layout_ = GridLayoutFor(gCurrentPicture, large_);
  FillEntries();
  Attr.W = layout_.Width(), Attr.H = layout_.Height();
}

void ColorPanel::FillEntries() {
  const vdatadef* p = gCurrentPicture;
  if (layout_.entries == 2) {
    entries_[0] = {0, 0, 0, 0};
    entries_[1] = {1, 255, 255, 255};
    return;
  }
  // A full-colour picture read from a file may carry no palette of its own: its grid then
  // offers the standard colours.
  bool emptyPalette = p && p->bits == 24;
  for (int i = 0; p && emptyPalette && i < 256; ++i)
    emptyPalette = !p->palette[i].red && !p->palette[i].green && !p->palette[i].blue;
  vdatadef standard{};
  if (emptyPalette) {
    standard.bits = 24;
    MakeStandardPalette(&standard);
  }
  for (int i = 0; i < 256; ++i) {
    // Without a picture, or while a plane is edited, cell 128 is the grey 128, 128, 128. Otherwise
    // the stored index is overwritten with the cell number, so NearestPaletteIndex answers a
    // position in the palette whatever index the picture carried.
    if (!p || (PlaneEditing(*p) && p->bits != 1))
      entries_[i] = {uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
    else
      entries_[i] = emptyPalette ? standard.palette[i] : p->palette[i], entries_[i].index = uint8_t(i);
  }
}

bool ColorPanel::Relayout() {
  const ColourGridLayout was = layout_;
  layout_ = GridLayoutFor(gCurrentPicture, large_);
  FillEntries();
  const bool changed = was.Width() != layout_.Width() || was.Height() != layout_.Height() || was.entries != layout_.entries;
  if (changed && HWindow) {
    ::SetWindowPos(HWindow, nullptr, 0, 0, layout_.Width(), layout_.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After a change from 256 entries to 2, a selection of 200 would lie outside the grid.
    if (selected_ >= layout_.entries) selected_ = 0;
    Invalidate(true);
  }
  return changed;
}

void ColorPanel::Refresh() {
  FillEntries();
  Invalidate(false);
}

void ColorPanel::SetColor(uint32_t value) {
  colour_ = value & ~kColourIsIndex;
  const vdatadef* p = gCurrentPicture;
  if (value & kColourIsIndex) {
    // The remainder keeps the selection inside a small grid: index 200 with 2 entries selects cell
    // 0.
    selected_ = int(value & 0xFF) % layout_.entries;
    colour_ = EntryRgb(entries_[selected_]);
  } else if (p && PlaneEditing(*p)) {
    selected_ = int(value & 0xFF) % layout_.entries;
  } else {
    // Only the selection goes to the nearest entry; the colour keeps the exact value passed in,
    // which may not be in the palette.
    selected_ = NearestColorIndex(layout_.entries, entries_, colour_ >> 16 & 0xFF, colour_ >> 8 & 0xFF, colour_ & 0xFF);
  }
  // The background is erased too, since the old frame lies outside its cell and filling the cells
  // would not remove it.
  if (HWindow) Invalidate(true);
}

int ColorPanel::NearestPaletteIndex() { return entries_[selected_].index; }

void ColorPanel::PaintCell(HDC dc, int entry) {
  const int x = layout_.CellLeft(entry), y = layout_.CellTop(entry);
  const RECT r{x, y, x + layout_.cell, y + layout_.cell};
  FillRgb(dc, r, EntryRgb(entries_[entry]));
}

void ColorPanel::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  for (int i = 0; i < layout_.entries; ++i) PaintCell(dc, i);
  const int x = layout_.CellLeft(selected_), y = layout_.CellTop(selected_);
  DrawDoubleFrame(dc, x - 2, y - 2, x + layout_.cell + 1, y + layout_.cell + 1);
  ::EndPaint(HWindow, &ps);
}

void ColorPanel::PickAt(const POINT& p) {
  const int entry = GridHitEntry(layout_, p.x, p.y);
  if (entry < 0) return;
  if (entry != selected_) {
    selected_ = entry;
    Invalidate(true);
  }
  // Set even when the cell was already selected: after SetColor the colour may differ from the
  // framed entry, and a click makes them agree.
  colour_ = EntryRgb(entries_[entry]);
}

void ColorPanel::EvLButtonDown(UINT, const TPoint& p) {
  doubleClick_ = false;
  if (GridHitEntry(layout_, p.x, p.y) < 0) return;
  PickAt(p);
  SetCapture();
  captured_ = true;
}

void ColorPanel::SetEntryColor(uint32_t rgb) {
  PalletDef& e = entries_[selected_];
  e.red = uint8_t(rgb >> 16), e.green = uint8_t(rgb >> 8), e.blue = uint8_t(rgb);
  colour_ = rgb & 0xFFFFFF;
  if (!HWindow) return;
  const int x = layout_.CellLeft(selected_), y = layout_.CellTop(selected_);
  const RECT r{x, y, x + layout_.cell, y + layout_.cell};
  ::InvalidateRect(HWindow, &r, false);
}

void ColorPanel::EvMouseMove(UINT, const TPoint& p) {
  if (!captured_ || mode_ != kRearrangeMode) return;
  const int entry = GridHitEntry(layout_, p.x, p.y);
  if (!dragging_) {
    // A drag starts only once another cell is reached, so a small movement inside the pressed cell
    // remains a plain pick.
    if (entry < 0 || entry == selected_) return;
    dragging_ = true;
    if (HCURSOR drag = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(13))) ::SetCursor(drag);
  }
}

void ColorPanel::EvLButtonUp(UINT, const TPoint& p) {
  if (captured_) {
    captured_ = false;
    ReleaseCapture();
    if (dragging_) {
      dragging_ = false;
      ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
      // Dropped on another entry: the dragged colour goes there, in the grid and in the
      // picture's palette, and the target becomes the selected entry.
      const int target = GridHitEntry(layout_, p.x, p.y);
      vdatadef* picture = gCurrentPicture;
      if (target >= 0 && target != selected_) {
        const PalletDef from = entries_[selected_];
        PalletDef& to = entries_[target];
        to.red = from.red, to.green = from.green, to.blue = from.blue;
        // The two-colour grid and the grey ramp are not the picture's palette, so a drop there
        // changes the panel's copy alone.
        if (picture && layout_.entries > 2 && !PlaneEditing(*picture)) {
          PalletDef& e = picture->palette[to.index];
          e.red = from.red, e.green = from.green, e.blue = from.blue;
        }
        selected_ = target;
        colour_ = EntryRgb(to);
        Invalidate(true);
      }
    }
    ground_ = 0;
    Notify(kPanelPicked);
  } else if (doubleClick_) {
    // The second release of a double-click ends up here because the double-click took no capture;
    // the first release has already sent kPanelPicked.
    doubleClick_ = false;
    if (mode_ == kPickMode) Notify(kPanelPickedAndClose);
  }
}

void ColorPanel::EvLButtonDblClk(UINT, const TPoint& p) {
  if (GridHitEntry(layout_, p.x, p.y) < 0) return;
  PickAt(p);
  doubleClick_ = true;
}

void ColorPanel::EvRButtonDown(UINT, const TPoint& p) {
  if (GridHitEntry(layout_, p.x, p.y) < 0) return;
  PickAt(p);
  SetCapture();
  captured_ = true;
}

void ColorPanel::EvRButtonUp(UINT, const TPoint&) {
  if (!captured_) return;
  captured_ = false;
  ReleaseCapture();
  ground_ = 1;
  Notify(kPanelPicked);
}
