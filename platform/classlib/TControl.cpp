/*
 * Wraps the platform's standard controls as window objects and adds a button that draws a bitmap
 * beside its text. A control is built either from a position and size, which fill Attr for its
 * later creation, or from a resource id, when a dialog template supplies the window. Transfer
 * copies a control's value to or from a raw buffer and returns the bytes it occupies there. Clicks
 * travel from a check box or radio button through its group box to the parent, and drawing
 * requests go from DrawItem to the ODA methods.
 */
#include "platform/classlib/TControl.h"

#include <cstring>

#include "platform/classlib/TDC.h"

// ---- TControl -----------------------------------------------------------------------

TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                   TModule* module)
    : TWindow(parent, title, module) {
  // TWindow is a virtual base, so the initializer above counts only when TControl is the most
  // derived type. Init receives the arguments in every case.
  Init(parent, title, module);
  InitControl(id, x, y, w, h);
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module) {
  Init(parent, nullptr, module);
  InitResource(resourceId);
}

TControl::~TControl() {}

void TControl::InitControl(int id, int x, int y, int w, int h) {
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  // Derived constructors run after this and adjust the style, so they must change bits and not
  // rely on an empty value.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
}

// Sets no style or position, because the template decides them; automatic creation is switched off
// since the template already makes the window.
void TControl::InitResource(int resourceId) {
  Attr.Id = resourceId;
  SetFlag(wfFromResource);
  DisableAutoCreate();
}

int TControl::CompareItem(COMPAREITEMSTRUCT&) { return 0; }
void TControl::DeleteItem(DELETEITEMSTRUCT&) {}
void TControl::MeasureItem(MEASUREITEMSTRUCT&) {}
void TControl::ODADrawEntire(DRAWITEMSTRUCT&) {}
void TControl::ODAFocus(DRAWITEMSTRUCT&) {}
void TControl::ODASelect(DRAWITEMSTRUCT&) {}

void TControl::DrawItem(DRAWITEMSTRUCT& dis) {
  switch (dis.itemAction) {
    case ODA_DRAWENTIRE: ODADrawEntire(dis); break;
    case ODA_FOCUS: ODAFocus(dis); break;
    case ODA_SELECT: ODASelect(dis); break;
  }
}

// ---- TStatic ------------------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 UINT textLimit, TModule* module)
    : TWindow(parent, title, module), TControl(parent, id, title, x, y, w, h, module),
      TextLimit(textLimit) {
  Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module),
      TextLimit(textLimit) {
  // Without a limit the text has no fixed size in the transfer buffer, so the control takes part
  // only when one is given.
  if (textLimit) EnableTransfer();
}

// The space used is TextLimit bytes however short the text is: with a limit of 20, a three-letter
// text still takes 20. A direction other than get or set moves nothing and just reports the size.
UINT TStatic::Transfer(void* buffer, TTransferDirection direction) {
  if (!TextLimit) return 0;
  char* p = static_cast<char*>(buffer);
  if (direction == tdGetData)
    GetText(p, (int)TextLimit);
  else if (direction == tdSetData)
    SetText(p);
  return TextLimit;
}

// ---- TButton ------------------------------------------------------------------------

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                 bool isDefault, TModule* module)
    : TWindow(parent, text, module), TControl(parent, id, text, x, y, w, h, module) {
  Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {}

// ---- TCheckBox, TRadioButton, TGroupBox ----------------------------------------------

DEFINE_RESPONSE_TABLE1(TCheckBox, TButton)
  EV_NOTIFY_AT_CHILD(BN_CLICKED, BNClicked),
END_RESPONSE_TABLE;

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                     TGroupBox* group, TModule* module)
    : TWindow(parent, title, module), TButton(parent, id, title, x, y, w, h, false, module),
      Group(group) {
  Attr.Style = (Attr.Style & ~BS_PUSHBUTTON) | BS_AUTOCHECKBOX;
  EnableTransfer();
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TWindow(parent, nullptr, module), TButton(parent, resourceId, module), Group(group) {
  EnableTransfer();
}

UINT TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
  uint16_t v;
  if (direction == tdGetData) {
    v = (uint16_t)GetCheck();
    // Copied bytewise because the field may lie at an odd address in the buffer.
    std::memcpy(buffer, &v, sizeof v);
  } else if (direction == tdSetData) {
    std::memcpy(&v, buffer, sizeof v);
    SetCheck(v);
  }
  return sizeof(uint16_t);
}

void TCheckBox::BNClicked() {
  if (Group) Group->SelectionChanged(Attr.Id);
}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w,
                           int h, TGroupBox* group, TModule* module)
    : TWindow(parent, title, module), TCheckBox(parent, id, title, x, y, w, h, group, module) {
  // The button type is a number in the low bits, not a set of flags, so the old one must be
  // cleared: 3 (auto check box) combined with 9 (auto radio button) would give 0xB, which is
  // owner-draw. Dropping WS_GROUP keeps the radio buttons in the group begun by an earlier
  // control.
  Attr.Style = (Attr.Style & ~(BS_AUTOCHECKBOX | WS_GROUP)) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TWindow(parent, nullptr, module), TCheckBox(parent, resourceId, group, module) {}

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                     TModule* module)
    : TWindow(parent, text, module), TControl(parent, id, text, x, y, w, h, module),
      NotifyParent(true) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module), NotifyParent(true) {}

// Reports a click on a member as a BN_CLICKED from the group box itself. The member's id is not
// passed on, so the parent has to ask the buttons which one is checked.
void TGroupBox::SelectionChanged(int) {
  if (NotifyParent && Parent && Parent->HWindow)
    Parent->HandleMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, BN_CLICKED), (LPARAM)HWindow);
}

// ---- TScrollBar ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TScrollBar, TControl)
  EV_NOTIFY_AT_CHILD(SB_LINEUP, EvLineUp),
  EV_NOTIFY_AT_CHILD(SB_LINEDOWN, EvLineDown),
  EV_NOTIFY_AT_CHILD(SB_PAGEUP, EvPageUp),
  EV_NOTIFY_AT_CHILD(SB_PAGEDOWN, EvPageDown),
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, SB_THUMBPOSITION, self_.EvThumb(LOWORD(wp_), HIWORD(wp_)); return 0;),
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, SB_THUMBTRACK, self_.EvThumb(LOWORD(wp_), HIWORD(wp_)); return 0;),
  EV_NOTIFY_AT_CHILD(SB_TOP, EvTop),
  EV_NOTIFY_AT_CHILD(SB_BOTTOM, EvBottom),
END_RESPONSE_TABLE;

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
                       TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module),
      LineMagnitude(1), PageMagnitude(10) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | (isHScrollBar ? SBS_HORZ : SBS_VERT);
  // A thickness of zero stands for the system's standard scroll bar size.
  if (isHScrollBar && h == 0) Attr.H = ::GetSystemMetrics(SM_CYHSCROLL);
  if (!isHScrollBar && w == 0) Attr.W = ::GetSystemMetrics(SM_CXVSCROLL);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module),
      LineMagnitude(1), PageMagnitude(10) {}

void TScrollBar::SetupWindow() {
  TControl::SetupWindow();
  int a, b;
  GetRange(a, b);
  // An empty range of 0 to 0 is taken as not set; a range that is already there is kept.
  if (a == 0 && b == 0) SetRange(0, 100);
}

void TScrollBar::SetPosition(int pos, bool redraw) {
  int a, b;
  GetRange(a, b);
  // Keeps the position inside the current range: with 0 to 100, 130 becomes 100 and -5 becomes 0.
  pos = pos < a ? a : (pos > b ? b : pos);
  ::SetScrollPos(HWindow, SB_CTL, pos, redraw);
}

void TScrollBar::EvThumb(UINT code, UINT pos16) {
  // The 32-bit tracked position while the user drags; the message's 16 bits otherwise.
  SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  // The message carries only 16 bits, so position 70000 would arrive as 4464. The tracked value is
  // used only while the mouse is captured, as it is during a drag.
  int pos = ::GetScrollInfo(HWindow, SB_CTL, &si) && ::GetCapture() ? si.nTrackPos : (int)pos16;
  if (code == SB_THUMBTRACK)
    SBThumbTrack(pos);
  else
    SBThumbPosition(pos);
}

UINT TScrollBar::Transfer(void* buffer, TTransferDirection direction) {
  TScrollBarData d;
  if (direction == tdGetData) {
    GetRange(d.LowValue, d.HighValue);
    d.Position = GetPosition();
    std::memcpy(buffer, &d, sizeof d);
  } else if (direction == tdSetData) {
    std::memcpy(&d, buffer, sizeof d);
    // The range goes first because SetPosition clamps to it: position 150 would be cut to 100 if
    // an old range of 0 to 100 were still in force.
    SetRange(d.LowValue, d.HighValue);
    SetPosition(d.Position);
  }
  return sizeof d;
}

// ---- TGlyphButton -------------------------------------------------------------------

bool TGlyphButton::RegisterClass() {
  WNDCLASSA wc{};
  if (::GetClassInfoA(nullptr, kClassName, &wc)) return true;
  // Takes over the standard button's class record, window procedure included, so the new class
  // behaves as a button under its own name.
  if (!::GetClassInfoA(nullptr, "BUTTON", &wc)) return false;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  // A global class can be found by dialogs of other modules in the process too.
  wc.style |= CS_GLOBALCLASS;
  return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

TGlyphButton::TGlyphButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                           TModule* module)
    : TWindow(parent, text, module), TButton(parent, id, text, x, y, w, h, false, module) {
  Attr.Style = (Attr.Style & ~BS_PUSHBUTTON) | BS_OWNERDRAW;
}

// A dialog's template may name the class: it is there before the dialog is made.
TGlyphButton::TGlyphButton(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TButton(parent, resourceId, module) {
  RegisterClass();
}

TGlyphButton::~TGlyphButton() {
  if (owned_ && glyph_) ::DeleteObject(glyph_);
  if (disabledOwned_ && disabledGlyph_) ::DeleteObject(disabledGlyph_);
}

void TGlyphButton::SetupWindow() {
  TButton::SetupWindow();
  // A template may give the button another type. The low four bits hold that type and are
  // replaced, so that the parent is asked to draw the button.
  if (IsFlagSet(wfFromResource)) ModifyStyle(0x0F, BS_OWNERDRAW);
}

void TGlyphButton::SetGlyph(TResId resId, TModule* module) {
  SetGlyph((module ? module : GetModule())->LoadBitmap(resId), true);
}

// A bitmap passed with owned set is deleted by the button when it is replaced or the button is
// destroyed; otherwise it stays the caller's and must outlive its use here.
void TGlyphButton::SetGlyph(HBITMAP bitmap, bool owned) {
  if (owned_ && glyph_) ::DeleteObject(glyph_);
  glyph_ = bitmap;
  owned_ = owned;
  if (HWindow) Invalidate();
}

void TGlyphButton::SetDisabledGlyph(HBITMAP bitmap, bool owned) {
  if (disabledOwned_ && disabledGlyph_) ::DeleteObject(disabledGlyph_);
  disabledGlyph_ = bitmap;
  disabledOwned_ = owned;
  if (HWindow) Invalidate();
}

void TGlyphButton::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  TDC dc(dis.hDC);
  TRect r(dis.rcItem);
  bool pressed = (dis.itemState & ODS_SELECTED) != 0;
  bool disabled = (dis.itemState & ODS_DISABLED) != 0;
  dc.FillSolidRect(r, TColor::Sys(COLOR_BTNFACE));
  dc.DrawEdge(r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int shift = pressed ? 1 : 0;
  std::string text = GetWindowText();
  // The 4 is the gap between glyph and text, counted only when there is text.
  int textW = text.empty() ? 0 : dc.GetTextExtent(text.c_str()).cx + 4;
  int x = r.left + shift;
  HBITMAP glyph = (disabled && disabledGlyph_) ? disabledGlyph_ : glyph_;
  if (glyph) {
    BITMAP bm = {};
    ::GetObjectA(glyph, sizeof bm, &bm);
    // Centres glyph, gap and text as one block. In a button 100 wide with a 16-wide bitmap and 30
    // of text, textW is 34 and the glyph starts at 25; the text then starts at 45 and ends at 75,
    // leaving 25 on each side.
    x = r.left + (r.Width() - bm.bmWidth - textW) / 2 + shift;
    int y = r.top + (r.Height() - bm.bmHeight) / 2 + shift;
    // With no bitmap of its own for the disabled state, the normal one is drawn greyed by the
    // platform.
    if (disabled && !disabledGlyph_) {
      ::DrawStateA(dis.hDC, nullptr, nullptr, (LPARAM)glyph_, 0, x, y, bm.bmWidth, bm.bmHeight,
                   DST_BITMAP | DSS_DISABLED);
    } else {
      TMemoryDC mem(dis.hDC);
      // Wrapped without ownership, so the glyph survives the end of this block and can be drawn
      // again.
      TBitmap borrowed(glyph, false);
      mem.SelectObject(borrowed);
      dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0);
    }
    x += bm.bmWidth + 4;
  }
  if (!text.empty()) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(TColor::Sys(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    TRect tr(x, r.top + shift, r.right, r.bottom + shift);
    // Without a glyph the text has the whole face to be centred in.
    if (!glyph_) tr = TRect(r).Offset(shift, shift);
    dc.DrawText(text.c_str(), -1, tr, DT_SINGLELINE | DT_VCENTER | (glyph_ ? DT_LEFT : DT_CENTER));
  }
  if (dis.itemState & ODS_FOCUS) dc.DrawFocusRect(TRect(r).Inflate(-3, -3));
}

// Focus and selection changes repaint the whole face. DrawFocusRect inverts pixels, so the old
// frame has to be painted over and not drawn a second time.
void TGlyphButton::ODAFocus(DRAWITEMSTRUCT& dis) { ODADrawEntire(dis); }
void TGlyphButton::ODASelect(DRAWITEMSTRUCT& dis) { ODADrawEntire(dis); }
