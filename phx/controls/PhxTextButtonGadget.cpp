/*
 * Draws and runs a text push button inside a gadget window, and provides the window class for
 * etched frames. A press on the enabled gadget sinks it, moving off and back raises and sinks it
 * again, and a release while it is sunk posts WM_COMMAND with the gadget's id to the window. The
 * enabled state comes back the other way: CommandEnable sends an enabler to the window, and its
 * Enable switches the gadget. The button and the frame class share just the small fill and frame
 * helpers.
 */
#include "phx/controls/PhxTextButtonGadget.h"

#include "phx/controls/BarDrawing.h"
#include "platform/Scoped.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/classlib/TSystem.h"

namespace {

// An opaque ExtTextOut without text fills the rectangle in the background colour, so no brush has
// to be made or freed. Empty sizes are dropped, which lets callers pass what is left after
// subtracting borders.
void Fill(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  RECT r{x, y, x + w, y + h};
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// A one-pixel frame around x, y, w, h: colour a along the top and left, b along the
// bottom and right.
void Frame(HDC dc, int x, int y, int w, int h, COLORREF a, COLORREF b) {
  // The order decides the corners: the b lines come last, so the top right and bottom left pixels
  // get colour b.
  Fill(dc, x, y, w, 1, a);
  Fill(dc, x, y, 1, h, a);
  Fill(dc, x, y + h - 1, w, 1, b);
  Fill(dc, x + w - 1, y, 1, h, b);
}

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
                   kLightGrey = RGB(192, 192, 192);

}  // namespace

PhxTextButtonGadget::PhxTextButtonGadget(int id, const char* text, const SIZE* fixedSize, HFONT font)
    : TGadget(id, None), text_(text ? text : ""), font_(font) {
  if (fixedSize) {
    fixedWidth_ = fixedSize->cx;
    fixedHeight_ = fixedSize->cy;
  }
  SetShrinkWrap(true, true);
  TrackMouse = true;  // follows the pointer while pressed
}

// The font given at construction wins, then the window's; before the gadget is in a window the
// stock font lets it be measured and drawn all the same.
HFONT PhxTextButtonGadget::Font() const {
  if (font_) return font_;
  return Window ? (HFONT)Window->GetFont() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

void PhxTextButtonGadget::SetText(const char* text) {
  const std::string next = text ? text : "";
  if (next == text_) return;
  text_ = next;
  // The window is told first, since a new text can change the desired size and with it the places
  // of other gadgets.
  if (Window) Window->GadgetChangedSize(*this);
  Invalidate(true);
}

// A hidden gadget takes no room, even with a fixed size. Otherwise each fixed dimension replaces
// the computed one by itself: 80 x 0 gives width 80 and the height of the text plus 2 plus the
// base class's share.
void PhxTextButtonGadget::GetDesiredSize(TSize& size) {
  if (!Visible) {
    size = TSize(0, 0);
    return;
  }
  if (fixedWidth_ && fixedHeight_) {
    size = TSize(fixedWidth_, fixedHeight_);
    return;
  }
  TGadget::GetDesiredSize(size);
  SIZE extent{};
  {
    // Measures on the screen's context, so a size can be had before any window exists.
    ScopedGetDC dc(nullptr);
    ScopedSelectObject select(dc.Get(), Font());
    ::GetTextExtentPoint32A(dc.Get(), text_.c_str(), (int)text_.size(), &extent);
  }
  size.cx += extent.cx + 2;
  size.cy += extent.cy + 2;
  if (fixedWidth_) size.cx = fixedWidth_;
  if (fixedHeight_) size.cy = fixedHeight_;
}

void PhxTextButtonGadget::Draw(HDC dc, int w, int h) {
  Frame(dc, 0, 0, w, h, kBlack, kWhite);
  if (pressed_)
    Frame(dc, 1, 1, w - 2, h - 2, kBlack, kWhite);
  else
    Frame(dc, 1, 1, w - 2, h - 2, kWhite, kBlack);
  // Two frames of one pixel on each side take 4 from both dimensions: a 40 x 24 button leaves 36 x
  // 20 for the text.
  const int iw = w - 4, ih = h - 4;
  if (iw <= 0 || ih <= 0) return;
  HFONT font = Font();
  const std::string& text = text_;
  // PaintOffScreen gets a size but no position, so the origin is moved inside the frames for the
  // call and put back afterwards.
  POINT old;
  ::OffsetViewportOrgEx(dc, 2, 2, &old);
  PaintOffScreen(dc, iw, ih, [&](HDC m, int mw, int mh) {
    Fill(m, 0, 0, mw, mh, kGrey);
    ScopedSelectObject select(m, font);
    ::SetBkMode(m, TRANSPARENT);
    const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX;
    RECT r{0, 0, mw, mh};
    if (Enabled) {
      // The shadow is the same text one pixel right and down, and it must be drawn first so that
      // the white text covers it.
      RECT s{1, 1, mw + 1, mh + 1};
      ::SetTextColor(m, kBlack);
      ::DrawTextA(m, text.c_str(), (int)text.size(), &s, format);
      ::SetTextColor(m, kWhite);
    } else {
      ::SetTextColor(m, kLightGrey);
    }
    ::DrawTextA(m, text.c_str(), (int)text.size(), &r, format);
  });
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void PhxTextButtonGadget::Paint(TDC& dc) {
  if (!Visible) return;
  Draw(dc, Bounds.Width(), Bounds.Height());
}

void PhxTextButtonGadget::SetPressed(bool on) {
  // Mouse moves call this again and again while the button is held; without a change nothing is
  // repainted. A real change is painted at once through Update.
  if ((pressed_ != 0) == on) return;
  pressed_ = on ? 1 : 0;
  Invalidate(false);
  Update();
}

void PhxTextButtonGadget::CommandEnable() {
  if (!Window || !Window->GetHandle()) return;
  // The enabler can live on the stack because SendMessage returns after the window has dealt with
  // it.
  PhxTextButtonGadgetEnabler enabler(Window->GetHandle(), this);
  Window->SendMessage(WM_COMMAND_ENABLE, 0, (LPARAM)&enabler);
}

void PhxTextButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  // Repaints on a change alone, so repeated enabling passes do not make the button flicker.
  if (gadget_->GetEnabled() != enable) {
    gadget_->SetEnabled(enable);
    gadget_->Invalidate(false);
  }
}

void PhxTextButtonGadget::LButtonDown(UINT modKeys, const TPoint& p) {
  TGadget::LButtonDown(modKeys, p);
  if (Enabled) SetPressed(true);
}

void PhxTextButtonGadget::MouseMove(UINT modKeys, const TPoint& p) {
  TGadget::MouseMove(modKeys, p);
  // Without the capture the move does not belong to a press on this gadget, so passing over it
  // with a button held elsewhere does not sink it.
  if (!Window || Window->GetCapture() != this) return;
  SetPressed(PtIn(p));
}

void PhxTextButtonGadget::LButtonUp(UINT modKeys, const TPoint& p) {
  TGadget::LButtonUp(modKeys, p);
  // Moving off the gadget has already cleared pressed_, so a release outside ends here and posts
  // nothing.
  if (!pressed_) return;
  SetPressed(false);
  // Posted, not sent, so the command is handled after this mouse message is finished.
  if (Enabled && Window && Window->GetHandle())
    ::PostMessageA(Window->GetHandle(), WM_COMMAND, (WPARAM)(UINT)GetId(), 0);
}

// ---- "PhxGrayFrame" -----------------------------------------------------------------

void PaintGrayFrame(HDC dc, const RECT& r, bool look3d) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (look3d) {
    RECT e = r;
    // DrawEdge does the whole job when it succeeds; the lines below serve the flat look and a
    // failed call.
    if (::DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT)) return;
  }
  const COLORREF shadow = look3d ? ::GetSysColor(COLOR_BTNSHADOW) : kBlack;
  const COLORREF light = look3d ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : kBlack;
  const COLORREF dark = look3d ? ::GetSysColor(COLOR_3DDKSHADOW) : kBlack;
  // Too thin for a frame, so it becomes a separator: 200 x 4 gets rows 0 and 1 over its full
  // width, 3 x 50 gets columns 0 and 1.
  if (w < 10 || h < 10) {
    // A line along the longer side: a highlight line and a dark one below (right of) it.
    if (w >= h) {
      Fill(dc, r.left, r.top, w, 1, light);
      Fill(dc, r.left, r.top + 1, w, 1, dark);
    } else {
      Fill(dc, r.left, r.top, 1, h, light);
      Fill(dc, r.left + 1, r.top, 1, h, dark);
    }
    return;
  }
  Frame(dc, r.left, r.top, w, h, shadow, light);
}

namespace {

// Keeps no state: the frame is drawn afresh from the client rectangle at each paint, and other
// messages get the default handling.
LRESULT CALLBACK GrayFrameProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return ::DefWindowProcA(window, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  RECT r;
  ::GetClientRect(window, &r);
  PaintGrayFrame(dc, r, TSystem::Has3dUI());
  ::EndPaint(window, &ps);
  return 0;
}

}  // namespace

bool RegisterGrayFrameClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // Registering a class name twice fails, so a class that is already there counts as success and
  // the function can be called repeatedly.
  if (::GetClassInfoA(module, "PhxGrayFrame", &wc)) return true;
  // The right and bottom lines move with the size, so a resize has to repaint the whole window and
  // not just the newly uncovered strip.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GrayFrameProc;
  wc.cbWndExtra = 4;
  wc.hInstance = module;
  wc.lpszClassName = "PhxGrayFrame";
  return ::RegisterClassA(&wc) != 0;
}
