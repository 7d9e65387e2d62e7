/*
 * Holds a list of gadgets in one window, lays them out in a row, a column or a grid, and passes
 * painting, mouse, idle and tooltip events to them. LayoutSession is the centre: it fits the
 * window to its gadgets where it shrink-wraps, tells the parent, then places the gadgets and
 * registers their tooltip areas again. Insertion, removal and size changes lead there, and it does
 * nothing until the window exists. Mouse events go to the capturing gadget first, else to the one
 * under the pointer, in that gadget's own coordinates.
 */
#include "platform/classlib/TGadgetWindow.h"

#include <algorithm>

#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TDecoratedFrame.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TStatusBar.h"

// Points become pixels at 96 to the inch, so 9 points give 12. The minus sign makes GDI take the
// value as character height rather than cell height.
TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont("ＭＳ Ｐゴシック", -::MulDiv(pointSize, 96, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
            DEFAULT_PITCH | FF_SWISS, italic, 0, 0, SHIFTJIS_CHARSET) {}

namespace {
// A point of the window in the gadget's own coordinates.
TPoint Local(const TGadget* g, const TPoint& p) {
  return TPoint(p.x - g->GetBounds().left, p.y - g->GetBounds().top);
}
}  // namespace

DEFINE_RESPONSE_TABLE1(TGadgetWindow, TWindow)
  EV_WM_SIZE,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_SYSCOLORCHANGE,
  EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave),
END_RESPONSE_TABLE;

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font,
                             TModule* module)
    : TWindow(parent, nullptr, module) {
  // A more derived class such as TControlBar constructs the virtual TWindow base itself and the
  // initializer above is then skipped; Init gets the parent and module in both cases.
  Init(parent, nullptr, module);
  InitGadgetWindow(direction, font);
}

// Takes ownership of the font, or makes the default one. A horizontal bar shrinks in height only
// and leaves its width to the parent; a vertical one does the reverse. The size of 20 is just a
// start until the first layout.
void TGadgetWindow::InitGadgetWindow(TTileDirection direction, TFont* font) {
  Direction = direction;
  Font.reset(font ? font : new TGadgetWindowFont);
  fontHeight_ = Font->GetHeight();
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 2, 2, 2, 2);
  ShrinkWrapWidth = direction != Horizontal;
  ShrinkWrapHeight = direction == Horizontal;
  Attr.Style |= WS_CLIPCHILDREN;
  Attr.W = Attr.H = 20;
  SetBkgndColor(TColor::Sys(COLOR_BTNFACE));
}

TGadgetWindow::~TGadgetWindow() {
  while (first_) {
    TGadget* g = first_;
    // Unlinking first clears the gadget's Window, so its destructor does not call Remove again,
    // and Removed() still reaches the derived class.
    Remove(*g);
    delete g;
  }
}

// Links the gadget in and takes ownership. Without a sibling it goes first or, with After, last; a
// sibling that is not in the list also means last. With A and B in the list, inserting X after A
// gives A, X, B.
void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  // A gadget can be in one list only, as it has a single Next pointer.
  if (gadget.Window) gadget.Window->Remove(gadget);
  gadget.Window = this;
  TGadget** link = &first_;
  if (sibling) {
    while (*link && *link != sibling) link = &(*link)->Next;
    if (*link && placement == After) link = &(*link)->Next;
  } else if (placement == After) {
    while (*link) link = &(*link)->Next;
  }
  gadget.Next = *link;
  *link = &gadget;
  gadget.Inserted();
  // Before the window exists Created() is left to SetupWindow.
  if (HWindow) {
    gadget.Created();
    LayoutSession();
  }
}

// Unlinks the gadget without deleting it, so the caller owns it afterwards. Answers null when it
// is not in this window.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
  TGadget** link = &first_;
  while (*link && *link != &gadget) link = &(*link)->Next;
  if (!*link) return nullptr;
  *link = gadget.Next;
  gadget.Next = nullptr;
  // Capture and hover pointers must be dropped here, or later mouse messages would go to a gadget
  // that may be deleted.
  if (capture_ == &gadget) GadgetReleaseCapture(gadget);
  if (atMouse_ == &gadget) atMouse_ = nullptr;
  // Called while Window is still set, so an override can use the window.
  gadget.Removed();
  gadget.Window = nullptr;
  if (HWindow) {
    InvalidateRect(gadget.Bounds, true);
    LayoutSession();
  }
  return &gadget;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (TGadget* g = first_; g; g = g->Next)
    if (g->GetId() == id) return g;
  return nullptr;
}

// Takes window coordinates; where bounds overlap, the gadget earlier in the list wins.
TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& p) const {
  for (TGadget* g = first_; g; g = g->Next)
    if (g->IsVisible() && g->Bounds.Contains(p)) return g;
  return nullptr;
}

UINT TGadgetWindow::GadgetCount() const {
  UINT n = 0;
  for (TGadget* g = first_; g; g = g->Next) ++n;
  return n;
}

void TGadgetWindow::SetDirection(TTileDirection direction) {
  if (Direction == direction) return;
  Direction = direction;
  // The shrinking axis turns with the bar: a row that shrinks in height becomes a column that
  // shrinks in width.
  std::swap(ShrinkWrapWidth, ShrinkWrapHeight);
  LayoutSession();
}

void TGadgetWindow::SetMargins(const TGadget::TMargins& m) {
  Margins = m;
  LayoutSession();
}

// Takes ownership of the font, which must not be null because its height is read at once.
void TGadgetWindow::SetFont(TFont* font, bool redraw) {
  Font.reset(font);
  fontHeight_ = Font->GetHeight();
  LayoutSession();
  if (redraw && HWindow) Invalidate();
}

void TGadgetWindow::SetShrinkWrap(bool width, bool height) {
  ShrinkWrapWidth = width;
  ShrinkWrapHeight = height;
}

void TGadgetWindow::SetHintCommand(int id) {
  // The nearest decorated frame above this window shows the hint as it shows a menu item's:
  // the id as a selected item, or (id <= 0) the menu closed.
  for (TWindow* w = Parent; w; w = w->Parent) {
    if (auto* frame = dynamic_cast<TDecoratedFrame*>(w)) {
      if (frame->GetHandle())
        ::SendMessageA(frame->GetHandle(), WM_MENUSELECT, id > 0 ? MAKEWPARAM(id, 0) : MAKEWPARAM(0, 0xFFFF), 0);
      return;
    }
  }
}

void TGadgetWindow::EnableTooltip(bool enable) {
  TooltipEnabled = enable;
  if (enable && !Tooltip) {
    Tooltip = new TTooltip(this);
    // Before the window exists the tooltip is only allocated; SetupWindow creates it.
    if (HWindow) Tooltip->Create();
  }
  if (HWindow) RegisterTools();
}

void TGadgetWindow::SetTooltip(TTooltip* tooltip) {
  Tooltip = tooltip;
  TooltipEnabled = tooltip != nullptr;
  if (HWindow) RegisterTools();
}

void TGadgetWindow::RegisterTools() {
  if (!Tooltip || !Tooltip->HWindow || !TooltipEnabled) return;
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->GetId()) continue;
    // Deleting first replaces the old area, since the bounds may have moved. The callback text
    // makes the tooltip ask when it is about to show, which arrives in EvNotify.
    Tooltip->DelTool(HWindow, g->GetId());
    Tooltip->AddTool(HWindow, g->GetId(), g->Bounds, LPSTR_TEXTCALLBACKA);
  }
}

LRESULT TGadgetWindow::EvNotify(UINT id, NMHDR& nm) {
  // Tip requests carry the gadget's id: any id, answered from the gadgets' strings.
  if (nm.code == TTN_NEEDTEXTA && !(Tooltip && nm.hwndFrom != Tooltip->HWindow)) {
    TEventInfo info(TResponseTableEntry::Notify, WM_NOTIFY, id, nm.code);
    if (Find(info)) return Dispatch(info, CurrentEvent.WParam, (LPARAM)&nm);
    return EvNeedText(nm);
  }
  return TWindow::EvNotify(id, nm);
}

namespace {

// Takes the text an enabling handler gives a command; its other answers do not matter.
class TTipTextEnabler : public TCommandEnabler {
 public:
  TTipTextEnabler(UINT id, HWND receiver) : TCommandEnabler(id, receiver) {}
  void Enable(bool) override {}
  void SetText(const char* text) override {
    // Null does not count as an answer, but an empty text does and gives an empty tip.
    if (!text) return;
    Text = text;
    HasText = true;
  }
  void SetCheck(int) override {}
  std::string Text;
  bool HasText = false;
};

}  // namespace

LRESULT TGadgetWindow::EvNeedText(NMHDR& nm) {
  auto& tt = reinterpret_cast<NMTTDISPINFOA&>(nm);
  // The tooltip reads the pointer after this method has returned, so the text must outlive the
  // call.
  static std::string text;
  // The enabling handlers on the command's route (the frame's) may give the text; else
  // the tip is the command's string, the part after the line break when there is one.
  TTipTextEnabler ce((UINT)nm.idFrom, HWindow);
  HandleMessage(WM_COMMAND_ENABLE, 0, (LPARAM)&ce);
  if (ce.HasText) {
    text = ce.Text;
  } else {
    text = GetModule()->LoadString((UINT)nm.idFrom);
    // For "Open a file\nOpen" the tip is "Open"; a string without a break is used whole.
    size_t nl = text.find('\n');
    if (nl != std::string::npos) text = text.substr(nl + 1);
  }
  tt.lpszText = const_cast<char*>(text.c_str());
  return 0;
}

// The widest width and highest height of the visible gadgets, which may come from two different
// ones.
TSize TGadgetWindow::MaxGadgetSize() {
  TSize m;
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->IsVisible()) continue;
    TSize s;
    g->GetDesiredSize(s);
    m.cx = std::max(m.cx, s.cx);
    m.cy = std::max(m.cy, s.cy);
  }
  return m;
}

// Adds the sizes along the direction and takes the largest across it. Three buttons of 23 x 22 in
// a row with margins of 2 and no border need 73 x 26. An axis that does not shrink-wrap keeps the
// window's present size.
void TGadgetWindow::GetDesiredSize(TSize& size) {
  int along = 0;
  TSize across = MaxGadgetSize();
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->IsVisible()) continue;
    TSize s;
    g->GetDesiredSize(s);
    along += Direction == Horizontal ? s.cx : s.cy;
  }
  int border = (Attr.Style & WS_BORDER) ? 2 : 0;
  int mw = Margins.Left + Margins.Right + border;
  int mh = Margins.Top + Margins.Bottom + border;
  if (Direction == Horizontal)
    size = TSize(along + mw, across.cy + mh);
  else
    size = TSize(across.cx + mw, along + mh);
  if (HWindow) {
    TRect r = GetWindowRect();
    if (!ShrinkWrapWidth) size.cx = r.Width();
    if (!ShrinkWrapHeight) size.cy = r.Height();
  }
}

void TGadgetWindow::GetInnerRect(TRect& r) {
  r = GetClientRect();
  r.left += Margins.Left;
  r.right -= Margins.Right;
  r.top += Margins.Top;
  r.bottom -= Margins.Bottom;
}

void TGadgetWindow::LayoutSession() {
  if (!HWindow) return;
  if (ShrinkWrapWidth || ShrinkWrapHeight) {
    TSize want;
    GetDesiredSize(want);
    TRect r = GetWindowRect();
    if (want != r.Size()) {
      // The new size comes back through EvSize, which calls LayoutGadgets and not this method, so
      // a size set by the parent does not start another round with it.
      SetWindowPos(nullptr, 0, 0, want.cx, want.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The parent places its decorations and clients by their sizes: tell it.
      if (auto* lw = dynamic_cast<TLayoutWindow*>(Parent))
        lw->Layout();
      else if (auto* fw = dynamic_cast<TFrameWindow*>(Parent))
        if (fw->GetClientWindow() == this) fw->ResizeClientWindow();
    }
  }
  // Still needed when the window size did not change, as gadgets may have been added, hidden or
  // resized within it.
  LayoutGadgets();
  RegisterTools();
  Invalidate(true);
}

// The first pass adds up the fixed sizes, the second hands out places and shares the rest among
// the wide gadgets. With 300 pixels inside, 69 of them fixed and two wide gadgets, each gets 115
// and one pixel stays free.
void TGadgetWindow::LayoutGadgets() {
  TRect inner;
  GetInnerRect(inner);
  TSize across = MaxGadgetSize();
  int fixed = 0, wide = 0;
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->IsVisible()) continue;
    if (g->WideAsPossible) {
      ++wide;
      continue;
    }
    TSize s;
    g->GetDesiredSize(s);
    fixed += Direction == Horizontal ? s.cx : s.cy;
  }
  int room = (Direction == Horizontal ? inner.Width() : inner.Height()) - fixed;
  int pos = Direction == Horizontal ? inner.left : inner.top;
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->IsVisible()) {
      // Empty bounds invalidate the old place and leave no tooltip area behind.
      g->SetBounds(TRect());
      continue;
    }
    TSize s;
    g->GetDesiredSize(s);
    if (g->WideAsPossible) {
      // When the fixed gadgets already overfill the bar the room is negative, and wide gadgets get
      // no width. The divisor is at least 1 here, as this gadget was counted.
      int w = std::max(0, room / wide);
      if (Direction == Horizontal) s.cx = w; else s.cy = w;
    }
    TRect b;
    if (Direction == Horizontal) {
      int h = ShrinkWrapHeight ? across.cy : inner.Height();
      b = TRect(pos, inner.top, pos + s.cx, inner.top + h);
      pos += s.cx;
    } else {
      int w = ShrinkWrapWidth ? across.cx : inner.Width();
      b = TRect(inner.left, pos, inner.left + w, pos + s.cy);
      pos += s.cy;
    }
    g->SetBounds(b);
  }
}

void TGadgetWindow::GadgetChangedSize(TGadget&) { LayoutSession(); }

void TGadgetWindow::GadgetSetCapture(TGadget& gadget) {
  capture_ = &gadget;
  TWindow::SetCapture();
}

void TGadgetWindow::GadgetReleaseCapture(TGadget& gadget) {
  // Only the holder can end the capture; a release from another gadget changes nothing.
  if (capture_ != &gadget) return;
  capture_ = nullptr;
  // The capture may have passed to another window by now, and that one must keep it.
  if (::GetCapture() == HWindow) ::ReleaseCapture();
}

void TGadgetWindow::GadgetEntered(TGadget& gadget) {
  if (HintMode == EnterHints && gadget.GetEnabled()) SetHintCommand(gadget.GetId());
}

void TGadgetWindow::GadgetLeft(TGadget&) {
  if (HintMode == EnterHints) SetHintCommand(-1);
}

void TGadgetWindow::SetupWindow() {
  TWindow::SetupWindow();
  // The tooltip must exist before the layout, because RegisterTools does nothing without its
  // handle.
  if (TooltipEnabled && Tooltip && !Tooltip->HWindow) Tooltip->Create();
  for (TGadget* g = first_; g; g = g->Next) g->Created();
  LayoutSession();
}

bool TGadgetWindow::IdleAction(long idleCount) {
  for (TGadget* g = first_; g; g = g->Next) g->IdleAction(idleCount);
  // A pointer that left the window while no mouse message came: the gadget leaves.
  if (atMouse_ && !capture_ && HWindow) {
    TPoint p;
    ::GetCursorPos(&p);
    if (::WindowFromPoint(p) != HWindow) {
      TGadget* g = atMouse_;
      // Cleared before the call, so the gadget is told only once.
      atMouse_ = nullptr;
      ScreenToClient(p);
      g->MouseLeave(0, Local(g, p));
    }
  }
  return TWindow::IdleAction(idleCount);
}

void TGadgetWindow::Paint(TDC& dc, bool erase, TRect& rect) { PaintGadgets(dc, erase, rect); }

void TGadgetWindow::PaintGadgets(TDC& dc, bool, TRect& rect) {
  for (TGadget* g = first_; g; g = g->Next) {
    if (!g->IsVisible() || !g->Bounds.Touches(rect)) continue;
    // Saving and restoring the DC keeps one gadget's fonts, colours and clipping from reaching the
    // next.
    int saved = dc.SaveDC();
    // Puts the origin at the gadget's corner, so it paints from (0, 0); the clip rectangle below
    // relies on this.
    TPoint old = dc.SetViewportOrg(g->Bounds.TopLeft());
    if (g->Clip) dc.IntersectClipRect(TRect(0, 0, g->Bounds.Width(), g->Bounds.Height()));
    g->Paint(dc);
    dc.SetViewportOrg(old);
    dc.RestoreDC(saved);
  }
}

void TGadgetWindow::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  LayoutGadgets();
  RegisterTools();
}

void TGadgetWindow::EvMouseMove(UINT modKeys, const TPoint& p) {
  // During a capture no gadget is entered or left, even when the pointer passes over others.
  if (capture_) {
    capture_->MouseMove(modKeys, Local(capture_, p));
    return;
  }
  TGadget* g = GadgetFromPoint(p);
  if (g != atMouse_) {
    if (atMouse_) atMouse_->MouseLeave(modKeys, Local(atMouse_, p));
    atMouse_ = g;
    if (g) {
      g->MouseEnter(modKeys, Local(g, p));
      // The system sends one WM_MOUSELEAVE for each request, so it is asked for again whenever a
      // gadget is entered.
      TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, HWindow, 0};
      ::TrackMouseEvent(&tme);
    }
  }
  if (g) g->MouseMove(modKeys, Local(g, p));
}

// The message carries no position, so the gadget gets a point outside itself. A leave during a
// capture is passed over here and found by IdleAction once the capture has ended.
LRESULT TGadgetWindow::EvMouseLeave(WPARAM, LPARAM) {
  if (atMouse_ && !capture_) {
    TGadget* g = atMouse_;
    atMouse_ = nullptr;
    g->MouseLeave(0, TPoint(-1, -1));
  }
  return 0;
}

void TGadgetWindow::EvLButtonDown(UINT modKeys, const TPoint& p) {
  TGadget* g = capture_ ? capture_ : GadgetFromPoint(p);
  // Disabled gadgets get no press, but one that holds the capture gets it in any state.
  if (g && (g->GetEnabled() || capture_)) {
    if (HintMode == PressHints) SetHintCommand(g->GetId());
    g->LButtonDown(modKeys, Local(g, p));
  }
}

void TGadgetWindow::EvLButtonUp(UINT modKeys, const TPoint& p) {
  TGadget* g = capture_ ? capture_ : GadgetFromPoint(p);
  if (g) g->LButtonUp(modKeys, Local(g, p));
  if (HintMode == PressHints) SetHintCommand(-1);
}

// The second press of a quick pair arrives as a double click; handling it as a press makes both
// clicks count.
void TGadgetWindow::EvLButtonDblClk(UINT modKeys, const TPoint& p) { EvLButtonDown(modKeys, p); }

void TGadgetWindow::EvRButtonDown(UINT modKeys, const TPoint& p) {
  TGadget* g = capture_ ? capture_ : GadgetFromPoint(p);
  if (g) g->RButtonDown(modKeys, Local(g, p));
}

void TGadgetWindow::EvRButtonUp(UINT modKeys, const TPoint& p) {
  TGadget* g = capture_ ? capture_ : GadgetFromPoint(p);
  // Outside the gadgets the default handling goes on, in which the system turns the release into
  // WM_CONTEXTMENU.
  if (g) g->RButtonUp(modKeys, Local(g, p));
  else DefaultProcessing();
}

void TGadgetWindow::EvSysColorChange() {
  // Buttons load their pictures again here for the new colours, before the window repaints.
  for (TGadget* g = first_; g; g = g->Next) g->SysColorChange();
  Invalidate();
}

// ---- TControlBar ---------------------------------------------------------------------

TControlBar::TControlBar(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), TGadgetWindow(parent, direction, font, module) {
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 4, 4, 2, 2);
  Attr.Style |= WS_CLIPSIBLINGS;
}

// ---- TToolBox ------------------------------------------------------------------------

TToolBox::TToolBox(TWindow* parent, int numColumns, int numRows, TTileDirection direction,
                   TModule* module)
    : TWindow(parent, nullptr, module),
      TGadgetWindow(parent, direction, nullptr, module),
      NumColumns(numColumns), NumRows(numRows) {
  // A tool box fits its grid on both axes, whatever its direction.
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 1, 1, 1, 1);
}

// Swaps columns and rows instead of the shrink flags, which are both set: two columns become two
// rows.
void TToolBox::SetDirection(TTileDirection direction) {
  if (Direction == direction) return;
  Direction = direction;
  std::swap(NumColumns, NumRows);
  LayoutSession();
}

int TToolBox::GetColumns() const {
  int n = (int)GadgetCount();
  if (NumColumns != AsManyAsNeeded) return NumColumns;
  int rows = NumRows > 0 ? NumRows : 1;
  // Rounds up, so a partly filled column counts: 7 gadgets in 2 rows need 4 columns. Hidden
  // gadgets count too.
  return (n + rows - 1) / rows;
}

int TToolBox::GetRows() const {
  int n = (int)GadgetCount();
  if (NumRows != AsManyAsNeeded) return NumRows;
  int cols = NumColumns > 0 ? NumColumns : 1;
  return (n + cols - 1) / cols;
}

// Every cell is as large as the largest gadget. With cells of 23 x 22, 4 columns, 2 rows, margins
// of 1 and no border the box is 94 x 46.
void TToolBox::GetDesiredSize(TSize& size) {
  TSize cell = MaxGadgetSize();
  int border = (Attr.Style & WS_BORDER) ? 2 * ::GetSystemMetrics(SM_CXBORDER) : 0;
  size = TSize(Margins.Left + Margins.Right + border + GetColumns() * cell.cx,
               Margins.Top + Margins.Bottom + border + GetRows() * cell.cy);
}

void TToolBox::LayoutGadgets() {
  TRect inner;
  GetInnerRect(inner);
  TSize cell = MaxGadgetSize();
  int cols = std::max(1, GetColumns());
  int i = 0;
  for (TGadget* g = first_; g; g = g->NextGadget(), ++i) {
    // Fills row by row in list order: with 4 columns, gadget 5 (counted from 0) lands in column 1
    // of row 1.
    int col = i % cols, row = i / cols;
    g->SetBounds(TRect(TPoint(inner.left + col * cell.cx, inner.top + row * cell.cy), cell));
  }
}
