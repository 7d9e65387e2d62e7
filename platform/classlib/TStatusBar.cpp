/*
 * Builds a row of gadgets around a message field and keeps the stored message apart from a hint
 * that covers it for a time. TStatusBar adds indicators and a size grip behind the message and
 * remembers the first of them, so later program fields can go in front. Idle calls refresh the
 * lock-key indicators, and hit testing lets the grip's area through to the frame.
 */
#include "platform/classlib/TStatusBar.h"

// ---- TMessageBar ---------------------------------------------------------------------

TMessageBar::TMessageBar(TWindow* parent, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), TGadgetWindow(parent, Horizontal, font, module) {
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 2, 2, 3, 2);
  auto* msg = new TTextGadget(IDG_MESSAGE, TGadget::None, TTextGadget::Left, 10);
  msg->WideAsPossible = true;
  TGadgetWindow::Insert(*msg);
}

TTextGadget* TMessageBar::MessageGadget() {
  return dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE));
}

void TMessageBar::SetText(const char* text) {
  text_ = text ? text : "";
  // While a hint is showing, the new message is only stored; it appears when SetHintText gets
  // nullptr.
  if (!hinting_)
    if (TTextGadget* g = MessageGadget()) g->SetText(text_.c_str());
}

const char* TMessageBar::GetText() const { return text_.c_str(); }

void TMessageBar::SetHintText(const char* text) {
  TTextGadget* g = MessageGadget();
  if (!g) return;
  // Only nullptr ends the hint; an empty string counts as one and blanks the field.
  hinting_ = text != nullptr;
  g->SetText(text ? text : text_.c_str());
  if (HWindow) g->Update();
}

void TMessageBar::PaintGadgets(TDC& dc, bool erase, TRect& rect) {
  // Draws a highlight one pixel high along the top edge, before the gadgets.
  if (HighlightLine) {
    TRect r = GetClientRect();
    dc.FillSolidRect(TRect(r.left, r.top, r.right, r.top + 1), TColor::Sys(COLOR_BTNHIGHLIGHT));
  }
  TGadgetWindow::PaintGadgets(dc, erase, rect);
}

// ---- TSizeGripGadget -----------------------------------------------------------------

void TSizeGripGadget::GetDesiredSize(TSize& size) {
  size = TSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
}

void TSizeGripGadget::Paint(TDC& dc) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  ::DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

// ---- TStatusBar ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TStatusBar, TMessageBar)
  EV_WM_NCHITTEST,
END_RESPONSE_TABLE;

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle borderStyle, UINT modeIndicators,
                       TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), TMessageBar(parent, font, module), BorderStyle(borderStyle) {
  if (TTextGadget* g = MessageGadget()) g->SetBorderStyle(borderStyle);
  InsertIndicators(modeIndicators);
}

void TStatusBar::InsertIndicators(UINT modeIndicators) {
  struct {
    UINT flag;
    const char* text;
  } indicators[] = {{ExtendSelection, "EXT"}, {CapsLock, "CAPS"}, {NumLock, "NUM"},
                    {ScrollLock, "SCRL"}, {Overtype, "OVR"}, {RecordingMacro, "REC"}};
  for (auto& ind : indicators) {
    if (!(modeIndicators & ind.flag)) continue;
    // The flag doubles as the gadget id, by which SetModeIndicator finds it again. No flag is 0,
    // so none clashes with IDG_MESSAGE.
    auto* g = new TTextGadget((int)ind.flag, BorderStyle, TTextGadget::Center, 4, ind.text);
    g->SetEnabled(false);
    // Calls the base version on purpose: the override would put NUM in front of CAPS once CAPS is
    // the first indicator.
    TGadgetWindow::Insert(*g);
    if (!firstIndicator_) firstIndicator_ = g;
  }
  if (modeIndicators & SizeGrip) {
    grip_ = new TSizeGripGadget;
    TGadgetWindow::Insert(*grip_);
    if (!firstIndicator_) firstIndicator_ = grip_;
  }
}

void TStatusBar::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  // Without a sibling the placement is ignored here. Adding A and then B gives message, A, B,
  // indicators.
  if (!sibling && firstIndicator_)
    TGadgetWindow::Insert(gadget, Before, firstIndicator_);
  else
    TGadgetWindow::Insert(gadget, placement, sibling);
}

void TStatusBar::SetModeIndicator(TModeIndicator indicator, bool on) {
  // The bit is recorded even when the bar has no gadget for that mode.
  if (on) modeOn_ |= indicator; else modeOn_ &= ~indicator;
  if (TGadget* g = GadgetWithId((int)indicator)) g->SetEnabled(on);
}

bool TStatusBar::IdleAction(long idleCount) {
  // Reads the keys once per idle period, on its first call. The low bit of GetKeyState is the
  // toggle state, not whether the key is held down.
  if (idleCount == 0) {
    SetModeIndicator(CapsLock, (::GetKeyState(VK_CAPITAL) & 1) != 0);
    SetModeIndicator(NumLock, (::GetKeyState(VK_NUMLOCK) & 1) != 0);
    SetModeIndicator(ScrollLock, (::GetKeyState(VK_SCROLL) & 1) != 0);
  }
  return TMessageBar::IdleAction(idleCount);
}

bool TStatusBar::IsOverSizeGrip(const TPoint& screen) const {
  if (!grip_ || !HWindow) return false;
  // Works on a copy, because ScreenToClient converts in place and the grip's bounds are in client
  // coordinates.
  TPoint p(screen);
  ScreenToClient(p);
  return grip_->GetBounds().Contains(p);
}

// The size grip belongs to the frame: the point passes through to it, and a decorated
// frame answers it as its bottom-right sizing corner.
UINT TStatusBar::EvNCHitTest(const TPoint& screen) {
  if (IsOverSizeGrip(screen)) return (UINT)HTTRANSPARENT;
  return TWindow::EvNCHitTest(screen);
}
