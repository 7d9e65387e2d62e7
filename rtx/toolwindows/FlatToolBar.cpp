/*
 * Paints flat buttons, etched separators and the bars that hold them, and supplies the tool tips.
 * A button keeps a hover flag that its mouse handlers set before asking for a repaint, and its
 * border painting turns that flag into a raised, sunken or blank edge. Both bars let the gadgets
 * paint first and then draw the separators over them, since a flat separator has no painting of
 * its own here. Tip requests are answered from the command tables, and commands not found there go
 * on to the base class.
 */
#include "rtx/toolwindows/FlatToolBar.h"

#include <commctrl.h>

#include <string>

#include "rtx/controls/ToolTables.h"

// ---- RFlatButtonGadget ----

RFlatButtonGadget::RFlatButtonGadget(TResId picture, int command, TType type, bool enabled, TState state)
    : TButtonGadget(picture, command, type, enabled, state),
      pictureId_(picture.IsString() ? 0 : (int)picture.GetInt()) {}

// The pressed state is tested before the hover flag, so a button held down under the pointer is
// sunken, not raised. The flat case returns without reaching the base class, which draws only the
// two real borders.
void RFlatButtonGadget::PaintBorder(TDC& dc) {
  if (Pressed || State == Down) {
    BorderStyle = ButtonDn;
  } else if (hot_ && Enabled) {
    BorderStyle = ButtonUp;
  } else {
    // No border: the two-pixel ring keeps the face colour, so the button looks flat.
    const int w = Bounds.Width(), h = Bounds.Height();
    const TColor face = TColor::Sys(COLOR_BTNFACE);
    // The side strips fill only the rows between the top and bottom strips: on a button 22 pixels
    // high they cover rows 2 to 19.
    dc.FillSolidRect(TRect(0, 0, w, 2), face);
    dc.FillSolidRect(TRect(0, h - 2, w, h), face);
    dc.FillSolidRect(TRect(0, 2, 2, h - 2), face);
    dc.FillSolidRect(TRect(w - 2, 2, w, h - 2), face);
    return;
  }
  TButtonGadget::PaintBorder(dc);
}

void RFlatButtonGadget::MouseEnter(UINT modKeys, const TPoint& p) {
  // The flag is kept even while the button is disabled, so one that is enabled under a resting
  // pointer is raised at its next paint. Only an enabled button needs the immediate repaint,
  // because a disabled one never looks hot.
  hot_ = true;
  if (Enabled) {
    Invalidate(true);
    Update();
  }
  TButtonGadget::MouseEnter(modKeys, p);
}

void RFlatButtonGadget::MouseLeave(UINT modKeys, const TPoint& p) {
  hot_ = false;
  if (Enabled) {
    Invalidate(true);
    Update();
  }
  TButtonGadget::MouseLeave(modKeys, p);
}

// ---- separators ----

namespace {

// Fills a rectangle by drawing an empty string with an opaque background, which needs no brush.
// The old background colour is put back for whoever paints next on this DC.
void Line(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  RECT r{x, y, x + w, y + h};
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

}  // namespace

void DrawFlatSeparators(HDC dc, TGadgetWindow& window, const RECT& area) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const bool vertical = window.GetDirection() == TGadgetWindow::Vertical;
  for (TGadget* g = window.FirstGadget(); g; g = window.NextGadget(*g)) {
    // Ordinary separators are passed over; only the flat class gets the etched pair.
    if (!dynamic_cast<RFlatSeparatorGadget*>(g)) continue;
    const TRect& b = g->GetBounds();
    if (vertical) {
      // A separator with top 10 and height 8 gives y = 13: shadow on row 13, highlight on row 14.
      const int y = b.top + b.Height() / 2 - 1;
      Line(dc, area.left + 2, y, area.right - area.left - 4, 1, shadow);
      Line(dc, area.left + 2, y + 1, area.right - area.left - 4, 1, light);
    } else {
      // Here the shadow lies one pixel before x: with left 10 and width 8, x is 13 and the pair
      // takes columns 12 and 13.
      const int x = b.left + b.Width() / 2 - 1;
      Line(dc, x - 1, area.top + 2, 1, area.bottom - area.top - 4, shadow);
      Line(dc, x, area.top + 2, 1, area.bottom - area.top - 4, light);
    }
  }
}

// ---- RFlatToolBar ----

RFlatToolBar::RFlatToolBar(TWindow* parent, int id, int kind)
    : TWindow(parent, nullptr),
      TControlBar(parent, kind >= 2 ? Vertical : Horizontal, new TGadgetWindowFont(10)),
      kind_(kind) {
  Attr.Id = id;
  Attr.Style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SetHintMode(EnterHints);
  if (kind == 0) {
    Margins.Top += 2;
    Margins.Bottom -= 1;
  } else if (kind >= 2) {
    Margins.Left -= 2;
    Margins.Right -= 2;
  }
  EnableTooltip(true);
}

void RFlatToolBar::GetWindowClass(WNDCLASSA& wc) {
  TControlBar::GetWindowClass(wc);
  wc.style |= CS_HREDRAW | CS_VREDRAW;
  // Without a class brush the system does not erase the background first; Paint fills the
  // rectangle itself, which avoids flicker.
  wc.hbrBackground = nullptr;
}

void RFlatToolBar::Paint(TDC& dc, bool erase, TRect& rect) {
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  dc.FillSolidRect(rect, TColor::Sys(COLOR_BTNFACE));
  PaintGadgets(dc, erase, rect);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  RECT inside = client;
  // A top bar has only the upper edge pair, a bottom bar only the lower one, and side bars both.
  // The inner rectangle loses those two rows so that separators stay clear of the edge: in a
  // bottom bar 30 pixels high the edge takes rows 28 and 29, and separators run from row 2 to 25.
  if (kind_ != 1) {
    Line(dc, 0, 0, client.right, 1, shadow);
    Line(dc, 0, 1, client.right, 1, light);
    inside.top += 2;
  }
  if (kind_ != 0) {
    Line(dc, 0, client.bottom - 2, client.right, 1, shadow);
    Line(dc, 0, client.bottom - 1, client.right, 1, light);
    inside.bottom -= 2;
  }
  DrawFlatSeparators(dc, *this, inside);
}

LRESULT RFlatToolBar::EvNeedText(NMHDR& nm) {
  const int index = MainToolBarIndexOf((int)nm.idFrom);
  if (index < 0) return TControlBar::EvNeedText(nm);
  // The notification receives only a pointer, so the text has to outlive this call. The next
  // request overwrites it.
  static std::string text;
  text = GetModule()->LoadString((UINT)(kMainToolBarNameFirst + index));
  auto& tip = reinterpret_cast<NMTTDISPINFOA&>(nm);
  // With no module given, the text pointer is taken as a string and not as a resource id.
  tip.hinst = nullptr;
  tip.lpszText = const_cast<char*>(text.c_str());
  return 0;
}

// ---- RFlatICToolBox ----

RFlatICToolBox::RFlatICToolBox(TWindow* parent, const ToolBoxItem* items, int columns, int rows, bool flat,
                               TButtonGadget::TType type)
    : TWindow(parent, nullptr), TToolBox(parent, columns, rows), items_(items), count_(columns * rows) {
  SetHintMode(EnterHints);
  // The table must hold columns times rows entries, separators included, because each cell is read
  // without an end mark.
  for (int i = 0; i < count_; ++i) {
    const ToolBoxItem& item = items_[i];
    TGadget* g = nullptr;
    if (item.bitmap == 0xFFFF)
      g = flat ? static_cast<TGadget*>(new RFlatSeparatorGadget) : new TSeparatorGadget;
    else if (flat)
      g = new RFlatButtonGadget(TResId(item.bitmap), item.command, type);
    else
      g = new TButtonGadget(TResId(item.bitmap), item.command, type);
    Insert(*g);
  }
  EnableTooltip(true);
}

void RFlatICToolBox::Paint(TDC& dc, bool erase, TRect& rect) {
  TToolBox::Paint(dc, erase, rect);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  DrawFlatSeparators(dc, *this, client);
}

LRESULT RFlatICToolBox::EvNeedText(NMHDR& nm) {
  for (int i = 0; i < count_; ++i) {
    // Separator cells are skipped before their command counts, so a command value stored in one
    // cannot claim the tip of a real button.
    if (items_[i].bitmap == 0xFFFF || items_[i].command != nm.idFrom) continue;
    static std::string text;
    text = GetModule()->LoadString(items_[i].tip);
    auto& tip = reinterpret_cast<NMTTDISPINFOA&>(nm);
    tip.hinst = nullptr;
    tip.lpszText = const_cast<char*>(text.c_str());
    return 0;
  }
  return TToolBox::EvNeedText(nm);
}
