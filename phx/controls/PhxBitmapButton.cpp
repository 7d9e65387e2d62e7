/*
 * Draws an owner-drawn picture button. Select, focus and full redraw requests all go through
 * ODADrawEntire, which paints the edge, then the content inside it, then the focus rectangle. The
 * content is built off screen: face colour, optional text strip, then a recoloured copy of the
 * picture. The stored picture is left unchanged, so every paint starts from its original pixels
 * and picks up the current system colours.
 */
#include "phx/controls/PhxBitmapButton.h"

#include <algorithm>
#include <string>

#include "phx/controls/BarDrawing.h"
#include "phx/imaging/DrawShapes.h"
#include "platform/Scoped.h"

namespace {


// COLORREF keeps red in the low byte, a 32-bit DIB pixel keeps blue there, so the two are swapped:
// RGB(31, 95, 191) becomes 0x1F5FBF.
inline uint32_t Bgr(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }

// The picture's pixels recoloured: disabled, light grey becomes the face and everything
// else the shadow; enabled, the fixed grey, black, grey and white become the user's face,
// text, shadow and highlight colours (unless the picture keeps its own colours).
void Recolour(uint32_t* pixels, size_t count, bool disabled, bool ownColours) {
  const uint32_t face = Bgr(::GetSysColor(COLOR_BTNFACE)), shadow = Bgr(::GetSysColor(COLOR_BTNSHADOW));
  const uint32_t text = Bgr(::GetSysColor(COLOR_BTNTEXT)), light = Bgr(::GetSysColor(COLOR_BTNHIGHLIGHT));
  for (size_t i = 0; i < count; ++i) {
    // The top byte carries no colour and is masked off before comparing. Each test uses this
    // original value, so a pixel already replaced is never matched again.
    const uint32_t p = pixels[i] & 0xFFFFFF;
    if (disabled) {
      pixels[i] = p == 0xC0C0C0 ? face : shadow;
    } else if (!ownColours) {
      if (p == 0xC0C0C0) pixels[i] = face;
      else if (p == 0x000000) pixels[i] = text;
      else if (p == 0x808080) pixels[i] = shadow;
      else if (p == 0xFFFFFF) pixels[i] = light;
    }
  }
}

}  // namespace

void PaintBitmapButtonContent(HDC dc, const RECT& rect, UINT itemState, const TDib& picture, int32_t style,
                              const char* text, HFONT font) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const bool disabled = (itemState & ODS_DISABLED) != 0;
  POINT old;
  ::OffsetViewportOrgEx(dc, rect.left, rect.top, &old);
  PaintOffScreen(dc, w, h, [&](HDC m, int mw, int mh) {
    RECT all{0, 0, mw, mh};
    const COLORREF bk = ::SetBkColor(m, ::GetSysColor(COLOR_BTNFACE));
    ::ExtTextOutA(m, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    ::SetBkColor(m, bk);
    int pictureBottom = mh;
    if (style & PhxBitmapButton::kShowText) {
      ScopedSelectObject select(m, font ? font : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
      TEXTMETRICA tm{};
      ::GetTextMetricsA(m, &tm);
      // With a text height of 13 and no external leading the strip is 19 pixels, leaving 28 of 47
      // for the picture. The clamp below stops a low button from giving a negative height.
      const int strip = tm.tmHeight + tm.tmExternalLeading + 6;
      pictureBottom = std::max(0, mh - strip);
      RECT r{0, pictureBottom, mw, mh};
      ::SetBkMode(m, TRANSPARENT);
      const UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
      // Disabled text is embossed: a highlight copy one pixel right and down, then the shadow copy
      // over it.
      if (disabled) {
        RECT s = r;
        ::OffsetRect(&s, 1, 1);
        ::SetTextColor(m, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextEllipsis(m, s, text, format, true);
        ::SetTextColor(m, ::GetSysColor(COLOR_BTNSHADOW));
      } else {
        ::SetTextColor(m, ::GetSysColor(COLOR_BTNTEXT));
      }
      DrawTextEllipsis(m, r, text, format, true);
    }
    // The picture through a 32-bit copy whose pixels are recoloured.
    const int pw = picture.Width(), ph = picture.Height();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = pw;
    bi.bmiHeader.biHeight = -ph;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> copy(::CreateDIBSection(m, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedCreateDC copyDc(::CreateCompatibleDC(m));
    // This leaves only the lambda, so the viewport origin is still restored; face and text are
    // already drawn.
    if (!copy || !copyDc || !bits) return;
    ScopedSelectObject selectCopy(copyDc.Get(), copy.Get());
    // GDI may batch drawing, so it is flushed before the pixels are accessed directly.
    picture.StretchBlt(copyDc.Get(), TRect(0, 0, pw, ph));
    ::GdiFlush();
    Recolour(static_cast<uint32_t*>(bits), (size_t)pw * ph, disabled, (style & PhxBitmapButton::kOwnColours) != 0);
    // A 51 x 27 picture in 71 x 47 lands at (10, 10). A larger one gets negative offsets and loses
    // its outer parts.
    const int x = (mw - pw) / 2, y = (pictureBottom - ph) / 2;
    ::BitBlt(m, x, y, pw, ph, copyDc.Get(), 0, 0, SRCCOPY);
  });
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

PhxBitmapButton::PhxBitmapButton(TWindow* parent, int id, int bitmapId, TModule* module, int32_t style)
    : TWindow(parent, nullptr, module), TButton(parent, id, module), style_(style) {
  TModule* from = module ? module : GetModule();
  picture_ = std::make_unique<TDib>(*from, TResId(bitmapId));
}

PhxBitmapButton::~PhxBitmapButton() = default;

void PhxBitmapButton::SetupWindow() {
  TButton::SetupWindow();
  // The button type is a value in the low four bits, not separate flags, so the old one is cleared
  // first.
  ModifyStyle(0x0F, BS_OWNERDRAW);
}

// BF_ADJUST shrinks rect to the inside of the edge, which keeps the content off it; with kNoFace
// the content fills the whole item.
void PhxBitmapButton::PaintFace(HDC dc, RECT& rect, bool pressed) {
  if (style_ & kNoFace) return;
  ::DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
}

void PhxBitmapButton::PaintContent(HDC dc, const RECT& rect, UINT itemState) {
  char text[1025] = {};
  ::GetWindowTextA(GetHandle(), text, sizeof text);
  PaintBitmapButtonContent(dc, rect, itemState, *picture_, style_, text,
                           (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
}

void PhxBitmapButton::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  RECT r = dis.rcItem;
  PaintFace(dis.hDC, r, (dis.itemState & ODS_SELECTED) != 0);
  PaintContent(dis.hDC, r, dis.itemState);
  if ((dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_SELECTED)) {
    RECT f = dis.rcItem;
    ::InflateRect(&f, -1, -1);
    ::DrawFocusRect(dis.hDC, &f);
  }
}

// DrawFocusRect works by XOR, so repainting everything removes an old focus rectangle without
// tracking whether one was shown.
void PhxBitmapButton::ODAFocus(DRAWITEMSTRUCT& dis) { ODADrawEntire(dis); }
void PhxBitmapButton::ODASelect(DRAWITEMSTRUCT& dis) { ODADrawEntire(dis); }
