/*
 * Sizes, paints and runs the gadgets of a gadget window and turns mouse presses on picture buttons
 * into posted commands. A gadget works through its Window pointer: changes of size go to the
 * window for a new layout, changes of look only invalidate the gadget's bounds, and without a
 * window both do nothing. A press captures the mouse through the window, moves then show whether a
 * release would count, and the release posts the command. On the first idle call a button sends
 * its enabler through the window's command routing, and the answers come back as enabled and
 * pressed state.
 */
#include "platform/classlib/TGadget.h"

#include "platform/classlib/TGadgetWindow.h"

namespace {
UINT BorderWidth(TGadget::TBorderStyle s) {
  switch (s) {
    case TGadget::None: return 0;
    case TGadget::Plain: case TGadget::Raised: case TGadget::Recessed: return 1;
    default: return 2;
  }
}
}  // namespace

// ---- TGadget -------------------------------------------------------------------------

TGadget::TGadget(int id, TBorderStyle style) : Id(id), BorderStyle(None) { SetBorderStyle(style); }

// Unlinks the gadget from its window, so the list never holds a deleted one. The derived part is
// already gone here, so the Removed() call made by the window reaches only TGadget's empty
// version.
TGadget::~TGadget() {
  if (Window) Window->Remove(*this);
}

void TGadget::SetBounds(const TRect& r) {
  if (r == Bounds) return;
  // The old area is invalidated before Bounds changes and the new one after it; otherwise the
  // place the gadget left would keep its picture.
  if (Window && Window->GetHandle()) Window->InvalidateRect(Bounds, true);
  Bounds = r;
  Invalidate();
}

// Keeps Borders in step with the style: the size methods read Borders, while PaintBorder reads
// BorderStyle.
void TGadget::SetBorderStyle(TBorderStyle style) {
  BorderStyle = style;
  UINT w = BorderWidth(style);
  Borders.Left = Borders.Right = Borders.Top = Borders.Bottom = w;
}

void TGadget::SetMargins(const TMargins& m) {
  Margins = m;
  if (Window) Window->GadgetChangedSize(*this);
}

// Only stores the flags; they take effect at the window's next layout.
void TGadget::SetShrinkWrap(bool width, bool height) {
  ShrinkWrapWidth = width;
  ShrinkWrapHeight = height;
}

void TGadget::SetEnabled(bool enabled) {
  // Enablers call this again in each idle period, so an unchanged state must not cause a repaint.
  if (Enabled == enabled) return;
  Enabled = enabled;
  Invalidate(true);
}

void TGadget::SetVisible(bool visible) {
  if (Visible == visible) return;
  Visible = visible;
  // A hidden gadget takes no room, so the others have to be laid out again.
  if (Window) Window->GadgetChangedSize(*this);
}

void TGadget::GetOuterSizes(int& left, int& right, int& top, int& bottom) const {
  int unit = 1;
  // Layout units follow the font: a height of 16 gives 2 pixels a unit, 12 gives 1 by integer
  // division, and 2 is used while there is no window. The other units count as one pixel each.
  if (Margins.Units == TMargins::LayoutUnits) unit = Window ? Window->GetFontHeight() / 8 : 2;
  left = Borders.Left + Margins.Left * unit;
  right = Borders.Right + Margins.Right * unit;
  top = Borders.Top + Margins.Top * unit;
  bottom = Borders.Bottom + Margins.Bottom * unit;
}

// A shrink-wrapped axis needs just borders and margins, as a plain gadget has no content: a Plain
// border without margins gives 2 by 2. The other axis keeps its present size from Bounds, to which
// nothing is added.
void TGadget::GetDesiredSize(TSize& size) {
  int l, r, t, b;
  GetOuterSizes(l, r, t, b);
  size.cx = (ShrinkWrapWidth ? 0 : Bounds.Width()) + l + r;
  size.cy = (ShrinkWrapHeight ? 0 : Bounds.Height()) + t + b;
  if (!ShrinkWrapWidth) size.cx = Bounds.Width();
  if (!ShrinkWrapHeight) size.cy = Bounds.Height();
}

void TGadget::GetInnerRect(TRect& r) {
  int l, rr, t, b;
  GetOuterSizes(l, rr, t, b);
  r = TRect(l, t, Bounds.Width() - rr, Bounds.Height() - b);
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::PaintBorder(TDC& dc) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  switch (BorderStyle) {
    case None: break;
    case Plain: dc.FrameRect(r, TBrush(TColor::Sys(COLOR_WINDOWFRAME))); break;
    case Raised: dc.DrawEdge(r, BDR_RAISEDINNER, BF_RECT); break;
    case Recessed: dc.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT); break;
    case Embossed: dc.DrawEdge(r, EDGE_BUMP, BF_RECT); break;
    case Grooved: dc.DrawEdge(r, EDGE_ETCHED, BF_RECT); break;
    case ButtonUp: case WndRaised: dc.DrawEdge(r, EDGE_RAISED, BF_RECT); break;
    case ButtonDn: case WndRecessed: case WellSet: dc.DrawEdge(r, EDGE_SUNKEN, BF_RECT); break;
  }
}

void TGadget::Invalidate(bool erase) {
  if (Window && Window->GetHandle()) Window->InvalidateRect(Bounds, erase);
}

void TGadget::InvalidateRect(const TRect& r, bool erase) {
  // The rectangle is in the gadget's own coordinates and the window expects its own, hence the
  // offset by the top-left corner.
  if (Window && Window->GetHandle()) Window->InvalidateRect(TRect(r).Offset(Bounds.left, Bounds.top), erase);
}

void TGadget::Update() {
  if (Window && Window->GetHandle()) Window->UpdateWindow();
}

bool TGadget::PtIn(const TPoint& p) const {
  return Visible && TRect(0, 0, Bounds.Width(), Bounds.Height()).Contains(p);
}

void TGadget::MouseEnter(UINT, const TPoint&) {
  if (Window) Window->GadgetEntered(*this);
}
void TGadget::MouseMove(UINT, const TPoint&) {}
void TGadget::MouseLeave(UINT, const TPoint&) {
  if (Window) Window->GadgetLeft(*this);
}
// Capture makes the window send later moves and the release here even when the pointer is outside
// the gadget.
void TGadget::LButtonDown(UINT, const TPoint&) {
  if (TrackMouse && Window) Window->GadgetSetCapture(*this);
}
void TGadget::LButtonUp(UINT, const TPoint&) {
  if (TrackMouse && Window) Window->GadgetReleaseCapture(*this);
}
void TGadget::RButtonDown(UINT, const TPoint&) {}
void TGadget::RButtonUp(UINT, const TPoint&) {}

// Asks for the command state once per idle period, on count 0. The gadget window ignores the
// result.
bool TGadget::IdleAction(long idleCount) {
  if (idleCount == 0) CommandEnable();
  return false;
}

// ---- TSeparatorGadget ----------------------------------------------------------------

TSeparatorGadget::TSeparatorGadget(int size) : TGadget(0, None), size_(size) {
  // A disabled gadget gets no left presses from the window and shows no hint on entering.
  Enabled = false;
}

// The same size on both axes, so the gap works in a horizontal and a vertical bar alike.
void TSeparatorGadget::GetDesiredSize(TSize& size) { size = TSize(size_, size_); }

// ---- TTextGadget ---------------------------------------------------------------------

TTextGadget::TTextGadget(int id, TBorderStyle style, TAlign align, UINT numChars,
                         const char* text, HFONT font)
    : TGadget(id, style), Align(align), text_(text ? text : ""), numChars_(numChars), font_(font) {
  Margins = TMargins(TMargins::Pixels, 2, 2, 1, 1);
}

HFONT TTextGadget::GetFont() const {
  if (font_) return font_;
  return Window ? (HFONT)Window->GetFont() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

void TTextGadget::SetText(const char* text) {
  std::string t = text ? text : "";
  if (t == text_) return;
  text_ = t;
  // The width depends on the text only when it shrink-wraps and no character count is set; in the
  // other cases a repaint is enough.
  if (Window && ShrinkWrapWidth && numChars_ == 0) Window->GadgetChangedSize(*this);
  Invalidate(true);
}

// Measures on a screen DC, so it works before the window exists. With a count the width is that
// many average characters whatever the text: 10 characters of 6 pixels, a border of 1 and a margin
// of 2 on each side give 66.
void TTextGadget::GetDesiredSize(TSize& size) {
  int l, r, t, b;
  GetOuterSizes(l, r, t, b);
  TScreenDC dc;
  TFont font(GetFont(), false);
  dc.SelectObject(font);
  TEXTMETRICA tm = {};
  dc.GetTextMetrics(tm);
  int w = numChars_ ? (int)numChars_ * tm.tmAveCharWidth : dc.GetTextExtent(text_.c_str()).cx;
  size.cx = ShrinkWrapWidth ? w + l + r : Bounds.Width();
  size.cy = ShrinkWrapHeight ? tm.tmHeight + t + b : Bounds.Height();
}

void TTextGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TRect inner;
  GetInnerRect(inner);
  TFont font(GetFont(), false);
  dc.SelectObject(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(TColor::Sys(Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
             (Align == Center ? DT_CENTER : Align == Right ? DT_RIGHT : DT_LEFT);
  dc.DrawText(text_.c_str(), -1, inner, fmt);
  dc.RestoreFont();
}

// ---- TButtonGadget -------------------------------------------------------------------

TButtonGadget::TButtonGadget(TResId glyphResId, int id, TType type, bool enabled, TState state,
                             bool repeat)
    : TGadget(id, ButtonUp), GlyphResId(glyphResId), Type(type), State(state), Repeat(repeat) {
  Enabled = enabled;
  // Needed for clicks: LButtonUp ignores a release unless this gadget held the capture.
  TrackMouse = true;
}

TButtonGadget::~TButtonGadget() {}

// Loads the picture only now because the module comes from the window. A picture already set is
// kept.
void TButtonGadget::Inserted() {
  if (!Glyph && !GlyphResId.IsNull() && Window) {
    Glyph.reset(new TDib(*Window->GetModule(), GlyphResId));
    Glyph->MapUIColors(TDib::MapFace | TDib::MapText | TDib::MapShadow | TDib::MapHighlight);
  }
}

void TButtonGadget::SetGlyph(const TDib& dib) {
  Glyph.reset(new TDib(dib));
  if (Window) Window->GadgetChangedSize(*this);
}

void TButtonGadget::SysColorChange() {
  if (!GlyphResId.IsNull() && Window) {
    // The picture is loaded afresh because the colour mapping must start from the resource's own
    // colours, not from those mapped before.
    Glyph.reset();
    Inserted();
  }
}

// Without a picture the size is worked out as for one of 16 x 15.
void TButtonGadget::GetDesiredSize(TSize& size) {
  TSize g = Glyph ? Glyph->Size() : TSize(16, 15);
  // Picture, two-pixel button borders and a pixel of room: 23 x 22 for a 16 x 15 picture.
  size = TSize(g.cx + 7, g.cy + 7);
}

void TButtonGadget::SetButtonState(TState state) {
  if (State == state) return;
  State = state;
  if (State == Down && Type == Exclusive) PopExclusiveNeighbours();
  Invalidate(true);
}

// Finds the start of the run of exclusive buttons that holds this one, then releases the others in
// that run. In A B | C D, with a separator at the bar, pressing D starts the group at C and leaves
// A and B alone.
void TButtonGadget::PopExclusiveNeighbours() {
  if (!Window) return;
  // The group: the exclusive buttons next to this one, up to anything else.
  TGadget* groupStart = nullptr;
  for (TGadget* g = Window->FirstGadget(); g; g = g->NextGadget()) {
    auto* b = dynamic_cast<TButtonGadget*>(g);
    bool member = b && b->Type == Exclusive;
    if (!member) {
      // Something else ends the run, so the next exclusive button starts a new one.
      groupStart = nullptr;
      continue;
    }
    if (!groupStart) groupStart = g;
    if (g == this) break;
  }
  for (TGadget* g = groupStart; g; g = g->NextGadget()) {
    auto* b = dynamic_cast<TButtonGadget*>(g);
    if (!b || b->Type != Exclusive) break;
    if (b != this && b->State == Down) {
      b->State = Up;
      b->Invalidate(true);
    }
  }
}

void TButtonGadget::Paint(TDC& dc) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  bool down = Pressed || State == Down;
  if (State == Indeterminate && !Pressed) {
    dc.FillSolidRect(r, TColor::Sys(COLOR_BTNHIGHLIGHT));
  } else {
    dc.FillSolidRect(r, TColor::Sys(COLOR_BTNFACE));
  }
  // Set directly, without SetBorderStyle, since both styles have two-pixel borders and Borders
  // stays right.
  BorderStyle = down ? ButtonDn : ButtonUp;
  PaintBorder(dc);
  if (!Glyph) return;
  // A pressed picture moves one pixel right and down: 16 pixels in a width of 23 start at 3, or at
  // 4 when down.
  int shift = down ? 1 : 0;
  TRect g(TPoint((r.Width() - Glyph->Width()) / 2 + shift, (r.Height() - Glyph->Height()) / 2 + shift),
          Glyph->Size());
  if (Enabled) {
    Glyph->StretchBlt(dc, g);
  } else {
    PaintDisabledGlyph(dc, g);
  }
}

// The picture's outline, embossed: a mask of what is neither face nor highlight colour,
// painted in the highlight colour one pixel down and right, then in the shadow colour.
void TButtonGadget::PaintDisabledGlyph(TDC& dc, const TRect& g) {
  int w = Glyph->Width(), h = Glyph->Height();
  TMemoryDC color(dc);
  TBitmap colorBm(dc, w, h);
  color.SelectObject(colorBm);
  Glyph->StretchBlt(color, TRect(0, 0, w, h));
  TMemoryDC mono(dc);
  TBitmap monoBm(w, h, 1, 1, nullptr);
  mono.SelectObject(monoBm);
  color.SetBkColor(TColor::Sys(COLOR_BTNFACE));
  // Copying colour to monochrome turns pixels of the background colour white and the others black.
  // The first pass whitens the face colour and the second adds the highlight colour by OR, so
  // black is left for the outline.
  mono.BitBlt(0, 0, w, h, color, 0, 0, SRCCOPY);
  color.SetBkColor(TColor::Sys(COLOR_BTNHIGHLIGHT));
  mono.BitBlt(0, 0, w, h, color, 0, 0, SRCPAINT);
  const DWORD kPaintWhereMaskIsBlack = 0x00B8074A;
  // Text and background colours decide how a monochrome source expands on a colour DC; black and
  // white make the mask work bit for bit in the raster operation.
  COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
  TBrush hilite(TColor::Sys(COLOR_BTNHIGHLIGHT));
  dc.SelectObject(hilite);
  dc.BitBlt(g.left + 1, g.top + 1, w, h, mono, 0, 0, kPaintWhereMaskIsBlack);
  TBrush shadow(TColor::Sys(COLOR_BTNSHADOW));
  dc.SelectObject(shadow);
  dc.BitBlt(g.left, g.top, w, h, mono, 0, 0, kPaintWhereMaskIsBlack);
  // Takes the local brushes out of the DC before they are destroyed.
  dc.RestoreBrush();
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBk);
}

void TButtonGadget::CommandEnable() {
  if (!Window || !Window->GetHandle()) return;
  // The enabler may live on the stack because SendMessage returns only after the handlers have
  // run.
  TButtonGadgetEnabler ge(Window->GetHandle(), this);
  Window->SendMessage(WM_COMMAND_ENABLE, 0, (LPARAM)&ge);
}

void TButtonGadget::LButtonDown(UINT modKeys, const TPoint& p) {
  if (!Enabled) return;
  TGadget::LButtonDown(modKeys, p);
  Pressed = true;
  Invalidate(true);
  Update();
}

void TButtonGadget::MouseMove(UINT modKeys, const TPoint& p) {
  TGadget::MouseMove(modKeys, p);
  // Only a captured button follows the pointer; it springs up outside and goes down again on
  // return.
  if (!Window || Window->GetCapture() != this) return;
  bool inside = PtIn(p);
  if (inside != Pressed) {
    Pressed = inside;
    Invalidate(true);
    Update();
  }
}

void TButtonGadget::LButtonUp(UINT modKeys, const TPoint& p) {
  // Read before the base class call, which releases the capture.
  bool wasCaptured = Window && Window->GetCapture() == this;
  TGadget::LButtonUp(modKeys, p);
  if (!wasCaptured) return;
  bool click = Pressed && PtIn(p);
  Pressed = false;
  Invalidate(true);
  if (click) Activate(p);
}

void TButtonGadget::Activate(const TPoint&) {
  if (Type == Exclusive)
    SetButtonState(Down);
  else if (Type == NonExclusive)
    SetButtonState(State == Down ? Up : Down);
  // Posted, not sent, so the handler runs after the mouse handling has returned. The button's own
  // state has already changed by then.
  if (Window && Window->GetHandle()) Window->PostMessage(WM_COMMAND, MAKEWPARAM(Id, 0), 0);
}

void TButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  Gadget->SetEnabled(enable);
}

// Checking an exclusive button also releases its neighbours, through SetButtonState.
void TButtonGadgetEnabler::SetCheck(int check) {
  Gadget->SetButtonState(check == Checked ? TButtonGadget::Down
                         : check == Indeterminate ? TButtonGadget::Indeterminate
                                                  : TButtonGadget::Up);
}
