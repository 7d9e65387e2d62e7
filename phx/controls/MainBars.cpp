/*
 * Turns the saved bar layout into gadgets for the tool bar and the command bar, paints both, and
 * gives the frame functions to make and find them. Each constructor walks the layout record's
 * index bytes, looks them up in a command table and inserts one gadget per usable entry. The same
 * tables later answer tool tip requests. The tool bar is parented to a pager, which takes it in
 * once its window is set up, while the command bar sits directly in the frame. The command bar
 * reads the layout record again when it arranges its gadgets, so record and gadgets have to agree
 * at that point.
 */
#include "phx/controls/MainBars.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "framework/GadgetPager.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/BarCommands.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/BarGadgets.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/PhxDesign.h"
#include "platform/Scoped.h"
#include "platform/classlib/TSystem.h"

namespace {

// Shared by the pager's constructor and FindToolBar, which looks the pager up by this id.
constexpr int kPagerId = 104;

// An opaque ExtTextOutA with no characters fills the rectangle with the background colour, so no
// brush or pen is created. The old background colour is put back for later drawing.
void HLine(HDC dc, int x, int y, int w, COLORREF c) {
  if (w <= 0) return;
  RECT r{x, y, x + w, y + 1};
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void VLine(HDC dc, int x, int y, int h, COLORREF c) {
  if (h <= 0) return;
  RECT r{x, y, x + 1, y + h};
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}


// The table ends at the entry with command 0, so every table passed in needs one. An entry without
// a tip does not stop the search; a later entry with the same command may still supply it.
const char* TipOf(const BarCommandEntry* table, UINT id) {
  for (const BarCommandEntry* e = table; e->command != 0; ++e)
    if (e->command == (int32_t)id && e->tip && *e->tip) return e->tip;
  return nullptr;
}

LRESULT AnswerTip(NMHDR& nm, const char* tip) {
  auto& tt = reinterpret_cast<NMTTDISPINFOA&>(nm);
  // With no instance given, the tool tip control takes lpszText as a pointer to text and not as a
  // resource id. The text must outlive this call.
  tt.hinst = nullptr;
  tt.lpszText = const_cast<char*>(tip);  // static table text
  return 0;
}

// Inserts a gadget made by `make`; a failure deletes what was made and goes on to the caller.
template <typename Make>
TGadget* InsertMade(TGadgetWindow& bar, Make make) {
  std::unique_ptr<TGadget> g(make());
  bar.Insert(*g);
  // The bar has the gadget once Insert returns, so the pointer given back is for use only and the
  // caller must not delete it.
  return g.release();
}

}  // namespace

HINSTANCE PictureModule(int32_t designFlag) {
  const PhxDesign* design = GetCurrentDesign();
  // The module is tested as well as the flag, so a design that claims the pictures but has no
  // module falls back to null.
  if (design && design->IsActive() && (design->Flags() & designFlag) && design->Module()) return design->Module();
  return nullptr;
}

// ---- PhxFlatToolBar ----------------------------------------------------------------------

PhxFlatToolBar::PhxFlatToolBar(TWindow* parent, int kind, bool framed)
    : TWindow(parent, nullptr), TControlBar(parent, kind >= 2 ? Vertical : Horizontal, new TGadgetWindowFont(10)),
      kind_(kind), framed_(framed ? 1 : 0) {
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  SetHintMode(EnterHints);
  // The 3-D look's etched edges need room of their own.
  if (TSystem::Has3dUI()) {
    // Kind 1 gets no adjustment here. A framed bar of kind 2 or 3 loses 2 pixels left and right
    // and gains them back below, ending at the control bar's defaults on those sides.
    if (kind == 0) {
      Margins.Top += 2;
      Margins.Bottom += 2;
    } else if (kind >= 2) {
      Margins.Left -= 2;
      Margins.Right -= 2;
    }
  }
  // Two pixels on each side hold the two nested one-pixel frames that Paint draws.
  if (framed) {
    Margins.Left += 2;
    Margins.Right += 2;
    Margins.Top += 2;
    Margins.Bottom += 2;
  }
}

void PhxFlatToolBar::GetWindowClass(WNDCLASSA& wc) {
  TControlBar::GetWindowClass(wc);
  wc.style |= CS_HREDRAW;
  // Without a class brush Windows does not erase the window, so each Paint has to cover the whole
  // background itself.
  wc.hbrBackground = nullptr;
}

void PhxFlatToolBar::PaintSeparators(HDC dc) {
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  const bool horizontal = Direction == Horizontal;
  // The first pass finds the largest inner size across the bar, because the lines drawn in the
  // second pass all share that length.
  int extent = 0;
  for (TGadget* g = FirstGadget(); g; g = NextGadget(*g)) {
    TRect inner;
    g->GetInnerRect(inner);
    extent = std::max(extent, horizontal ? inner.Height() : inner.Width());
  }
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  for (TGadget* g = FirstGadget(); g; g = NextGadget(*g)) {
    if (!dynamic_cast<PhxFlatSeparatorGadget*>(g)) continue;
    const TRect& b = g->GetBounds();
    if (horizontal) {
      // With bounds from 20 to 26 the shadow falls on x 22 and the light on 23. A client height of
      // 30 and an extent of 22 start both at y 4, centring them.
      const int x = b.left + b.Width() / 2 - 1, y = (client.bottom - extent) / 2;
      VLine(dc, x, y, extent, shadow);
      VLine(dc, x + 1, y, extent, light);
    } else {
      const int y = b.top + b.Height() / 2 - 1, x = (client.right - extent) / 2;
      HLine(dc, x, y, extent, shadow);
      HLine(dc, x, y + 1, extent, light);
    }
  }
}

void PhxFlatToolBar::Paint(TDC& dc, bool erase, TRect& rect) {
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  // One routine serves both the memory bitmap and the direct path. The fill comes first because
  // gadgets, frame and separators are painted over it.
  auto draw = [&](HDC target) {
    const COLORREF old = ::SetBkColor(target, ::GetSysColor(COLOR_BTNFACE));
    ::ExtTextOutA(target, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ::SetBkColor(target, old);
    TDC gadgets(target);
    PaintGadgets(gadgets, erase, rect);
    if (framed_) {
      const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
      DrawButtonFrame(target, client, shadow, light, false);
      RECT inner = client;
      ::InflateRect(&inner, -1, -1);
      // The second frame lies one pixel further in with the colours swapped, which makes the pair
      // look like an engraved groove.
      DrawButtonFrame(target, inner, light, shadow, false);
    }
    PaintSeparators(target);
  };
  // The bitmap covers the whole client area, so drawing uses the same coordinates as the window
  // and only the invalid rectangle is copied at the end.
  ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, client.right, client.bottom));
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  // If either object cannot be made, the bar is drawn straight to the window: it may flicker but
  // is still complete.
  if (!bitmap || !memory) {
    draw(dc);
    return;
  }
  // Declared last and so destroyed first, before the DC and bitmap; GDI cannot delete a bitmap
  // while it is selected into a DC.
  ScopedSelectObject select(memory.Get(), bitmap.Get());
  draw(memory.Get());
  ::BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), memory.Get(), rect.left, rect.top, SRCCOPY);
}

// ---- PhxToolBar --------------------------------------------------------------------------

PhxToolBar::PhxToolBar(TWindow* parent, int id) : TWindow(parent, nullptr), PhxFlatToolBar(parent, 0, false) {
  Attr.Id = id;
  // The bar names its buttons in tool tips (its TTN_NEEDTEXT answer below).
  EnableTooltip(true);
  if (GetGeneralSettingsA().treePosition == kTreeTop) Margins.Top += 2;
  // These add to what the base constructor did. With the 3-D look the net change is +1 at the top
  // and -2 at the bottom, without it -1 and -4; a tree at the top adds 2 more to the top.
  Margins.Top -= 1;
  Margins.Bottom -= 4;
  HINSTANCE module = PictureModule(kDesignToolBarPictures);
  const BarLayoutRecord& layout = GetBarLayout();
  // A negative count becomes 0 and a large one stops at kToolBarSlots, so a bad record cannot run
  // the loop past the slots.
  const int count = std::min(std::max(layout.toolCount, 0), kToolBarSlots);
  for (int i = 0; i < count; ++i) {
    const uint8_t index = layout.tool[i];
    // The separator marker is not a table index, so it is tested before the byte is range checked
    // and used as one.
    if (index == kBarSeparator) {
      InsertMade(*this, [] { return new PhxFlatSeparatorGadget; });
      continue;
    }
    if (index >= kToolBarTableSize) continue;  // the preferences reader lets none through
    const BarCommandEntry& e = ToolBarCommandTable[index];
    if (e.command == kLabelCommand) {
      // The remainder keeps the index within six labels: a value of 7 picks label 1.
      InsertMade(*this, [&] { return new PhxTextGadget(ToolBarLabels[e.value % 6]); });
    } else if (e.command == CM_SORT_BUTTON) {
      auto* sort = static_cast<PhxDropDownButtonGadget*>(InsertMade(*this, [&] {
        // The first command belongs to the main part of the button, the second to its arrow.
        return new PhxDropDownButtonGadget(e.value, CM_SORT_BUTTON, CM_SORT_POPUP, nullptr,
                                           kBarMaskColour, module);
      }));
      sort->SetPicture(CM_SORT_NAME);
      // With several sort entries in the layout the last one wins, and SortButton returns that
      // one.
      sortButton_ = sort;
    } else {
      InsertMade(*this, [&] { return new PhxFlatButtonGadget(e.value, e.command, nullptr, kBarMaskColour, module); });
    }
  }
}

void PhxToolBar::Paint(TDC& dc, bool erase, TRect& rect) {
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  // The offset within the main window lines up a tiled design picture with the neighbouring areas,
  // so no seam shows.
  PaintBarBackground(dc, rect, MainWindowOffset(GetHandle()));
  PaintGadgets(dc, erase, rect);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const int tree = GetGeneralSettingsA().treePosition;
  const bool etched = TSystem::Has3dUI();
  int innerTop = 0;
  if (etched && tree != kTreeTop) {
    HLine(dc, 0, 0, client.right, shadow);
    HLine(dc, 0, 1, client.right, light);
    // Separators start below the two etched rows when these are drawn.
    innerTop = 2;
  }
  // Both side positions draw a shadow line at the left edge. The second line is black and beside
  // it for a tree at the left, but light and at the far right edge for a tree at the right.
  if (etched && (tree == kTreeLeft || tree == kTreeRight)) {
    VLine(dc, 0, 2, client.bottom - 2, shadow);
    if (tree == kTreeLeft) VLine(dc, 1, 2, client.bottom - 2, RGB(0, 0, 0));
    else VLine(dc, client.right - 1, 2, client.bottom - 2, light);
  }
  for (TGadget* g = FirstGadget(); g; g = NextGadget(*g)) {
    if (!dynamic_cast<PhxFlatSeparatorGadget*>(g)) continue;
    const TRect& b = g->GetBounds();
    const int x = b.left + b.Width() / 2;
    // For a client height of 40 under etched rows, top is 4 and h is 34, so the line fills rows 4
    // to 37 and leaves 2 free at each end.
    const int top = innerTop + 2, h = client.bottom - 2 - top;
    VLine(dc, x - 2, top, h, shadow);
    VLine(dc, x - 1, top, h, light);
  }
}

LRESULT PhxToolBar::EvNeedText(NMHDR& nm) {
  if (const char* tip = TipOf(ToolBarCommandTable, (UINT)nm.idFrom)) return AnswerTip(nm, tip);
  return TGadgetWindow::EvNeedText(nm);
}

// ---- PhxCommandBar -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxCommandBar, TControlBar)
  EV_WM_SIZE,
END_RESPONSE_TABLE;

PhxCommandBar::PhxCommandBar(TWindow* parent)
    : TWindow(parent, nullptr), TControlBar(parent, Vertical, new TGadgetWindowFont(10)) {
  if (TSystem::Has3dUI()) {  // room for the etched lines
    Margins.Top += 2;
    Margins.Left -= 2;
    Margins.Right -= 3;
  }
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  SetHintMode(EnterHints);
  EnableTooltip(true);
  HINSTANCE module = PictureModule(kDesignCommandBarPictures);
  const BarLayoutRecord& layout = GetBarLayout();
  const int count = std::min(std::max(layout.commandCount, 0), kCommandBarSlots);
  for (int i = 0; i < count; ++i) {
    const uint8_t index = layout.command[i];
    if (index >= kCommandBarTableSize) continue;  // the preferences reader lets none through
    const BarCommandEntry& e = CommandBarCommandTable[index];
    // A negative command marks a section picture; LayoutGadgets uses the same sign test for its
    // spacing.
    if (e.command < 0) {
      InsertMade(*this, [&] { return new PhxBitmapGadget(e.value, e.command, module); });
    } else if (e.command == kHelpButtonCommand) {
      auto* help = static_cast<PhxChangeButtonGadget*>(InsertMade(*this, [&] {
        // The help button gets no module, so its picture does not come from the design even when
        // the other buttons' pictures do.
        return new PhxChangeButtonGadget(201, kHelpButtonCommand, nullptr, kBarMaskColour, nullptr);
      }));
      help->SetHoverCursor(4);
    } else {
      InsertMade(*this, [&] {
        // The disabled picture's id is the normal one plus 30, for example 213 and 243, and both
        // are looked up in the same module.
        return new PhxChangeDisableButtonGadget(e.value, e.value + 30, e.command, nullptr, kBarMaskColour, module);
      });
    }
  }
}

void PhxCommandBar::Paint(TDC& dc, bool erase, TRect& rect) {
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  PaintBarBackground(dc, rect, MainWindowOffset(GetHandle()));
  PaintGadgets(dc, erase, rect);
  if (!TSystem::Has3dUI()) return;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  HLine(dc, 0, 1, client.right, shadow);
  HLine(dc, 0, 2, client.right, light);
  // At a client height of 40 these are rows 37 and 38; the outermost row at top and bottom keeps
  // the background.
  HLine(dc, 0, client.bottom - 3, client.right, shadow);
  HLine(dc, 0, client.bottom - 2, client.right, light);
}

// Sections stand 6 pixels apart from what is above them and the first button under a
// section 2 pixels below it.
void PhxCommandBar::LayoutGadgets() {
  // The base layout supplies widths, heights and the starting top; the loop below only restacks
  // the gadgets vertically.
  TControlBar::LayoutGadgets();
  const BarLayoutRecord& layout = GetBarLayout();
  laidOutCount_ = layout.commandCount;
  // Gadgets are matched to layout entries by position. If an entry was skipped or the record's
  // count has changed since the bar was built, the pairing would be wrong, so the base layout
  // stays.
  if ((int)GadgetCount() != laidOutCount_ || !FirstGadget()) return;
  int y = FirstGadget()->GetBounds().top;
  bool afterSection = false;
  int i = 0;
  for (TGadget* g = FirstGadget(); g; g = NextGadget(*g), ++i) {
    const uint8_t index = layout.command[i];
    const bool section = index < kCommandBarTableSize && CommandBarCommandTable[index].command < 0;
    // A section 20 high starting at y 4 moves to 10 to 30. A button 48 high then takes 32 to 80,
    // and the next button starts at 80. A section directly after a section gets only the 6.
    if (section) {
      y += 6;
      afterSection = true;
    } else {
      if (afterSection) y += 2;
      afterSection = false;
    }
    TRect b = g->GetBounds();
    const int h = b.Height();
    b.top = y;
    y += h;
    b.bottom = y;
    g->SetBounds(b);
  }
}

void PhxCommandBar::EvSize(UINT sizeType, const TSize& size) {
  TGadgetWindow::EvSize(sizeType, size);
  // The lower lines move with the height, so the whole bar is repainted, without erasing because
  // Paint covers the background. The handle is tested because InvalidateRect with a null window
  // would repaint every window on the screen.
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

LRESULT PhxCommandBar::EvNeedText(NMHDR& nm) {
  if (const char* tip = TipOf(CommandBarCommandTable, (UINT)nm.idFrom)) return AnswerTip(nm, tip);
  return TGadgetWindow::EvNeedText(nm);
}

// ---- the frame's makers ------------------------------------------------------------------

namespace {

// The pager at the top of the frame that holds the tool bar: it takes the bar as its child
// once both windows exist and answers its own size and scroll questions.
class ToolBarPager : public GadgetPager {
 public:
  // TWindow is a virtual base, so this most derived class has to construct it.
  explicit ToolBarPager(TWindow* frame) : TWindow(frame, nullptr), GadgetPager(frame, kPagerId, false) {}
  void SetupWindow() override {
    GadgetPager::SetupWindow();
    // The bar field must be set before the pager's window is created; MakeMainToolBar fills it in
    // right after construction.
    SetChild(bar, true);
  }
  LRESULT EvPagerNotify(NMHDR& nm) { return HandleNotify(nm) ? 0 : DefaultProcessing(); }
  PhxToolBar* bar = nullptr;
  DECLARE_RESPONSE_TABLE(ToolBarPager);
};

DEFINE_RESPONSE_TABLE1(ToolBarPager, GadgetPager)
  EV_NOTIFY_REFLECT(PGN_CALCSIZE, EvPagerNotify),
  EV_NOTIFY_REFLECT(PGN_SCROLL, EvPagerNotify),
END_RESPONSE_TABLE;

}  // namespace

TWindow* MakeMainToolBar(TWindow* frame, PhxData*) {
  ToolBarPager* pager = nullptr;
  try {
    pager = new ToolBarPager(frame);
    // The bar needs the pager as its parent, so the pager comes first. If the bar's constructor
    // throws, for instance over a missing picture, the handler deletes the pager, and deleting
    // null is harmless if the pager itself failed.
    pager->bar = new PhxToolBar(pager, IDW_TOOLBAR);
    return pager;
  } catch (...) {
    delete pager;
    ShowCaughtException(frame ? frame->GetHandle() : nullptr);
  }
  return nullptr;
}

TWindow* MakeMainCommandBar(TWindow* frame, PhxData*) {
  try {
    // A constructor that throws has its memory released by the language, so the handler has
    // nothing to delete.
    return new PhxCommandBar(frame);
  } catch (...) {
    ShowCaughtException(frame ? frame->GetHandle() : nullptr);
  }
  return nullptr;
}


PhxToolBar* FindToolBar(TWindow* frame) {
  if (!frame || !frame->GetHandle()) return nullptr;
  // The bar is a child of the pager and not of the frame, hence two lookups. A missing window or
  // one of another type ends as null through the dynamic_cast.
  HWND pager = ::GetDlgItem(frame->GetHandle(), kPagerId);
  TWindow* w = pager ? TWindow::GetWindowPtr(::GetDlgItem(pager, IDW_TOOLBAR)) : nullptr;
  return dynamic_cast<PhxToolBar*>(w);
}
