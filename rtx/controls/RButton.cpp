/*
 * Draws small push buttons in answer to owner-draw requests. DrawEntire paints background,
 * outline, face and marks in a fixed order, while DrawFocus and DrawSelect touch only what
 * changed, so they must use the same rectangles. The face goes through the virtual PaintFace,
 * which the bitmap button overrides to show what LoadBitmaps loaded. The latched look is read from
 * flags at each paint.
 */
#include "rtx/controls/RButton.h"

#include "platform/Scoped.h"
#include "rtx/core/base/DcDrawing.h"

namespace {

// The shared 12-pixel font of the program's small buttons, made on first use.
HFONT SmallButtonFont() {
  // Lives until the program ends and is shared, so callers select it but must not delete it.
  static ScopedGdiObject<HFONT> font(::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                   DEFAULT_PITCH, "ＭＳ Ｐゴシック"));
  return font.Get();
}

}  // namespace

RButton::RButton(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TButton(parent, resourceId, module) {
  SetBkgndColor(TColor(UiBackColor));
}

RButton::RButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TButton(parent, id, text, x, y, w, h, false, module) {
  // The button type is a number in the low four bits, not a set of flags, so the old type is
  // cleared first: 7 | 0x0B would give 0x0F, another type.
  Attr.Style = (Attr.Style & ~(WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON | 0x0F)) | BS_OWNERDRAW;
}

void RButton::SetLatched(bool latched) {
  if (latched) flags |= kButtonLatched;
  else flags &= ~kButtonLatched;
}

bool RButton::IsDefaultButton() const {
  HWND parent = HWindow ? ::GetParent(HWindow) : nullptr;
  if (!parent) return false;
  const LRESULT id = ::SendMessageA(parent, DM_GETDEFID, 0, 0);
  // Only the low 16 bits of the id come back, so a control id above 65535 never matches.
  return HIWORD(id) == DC_HASDEFID && LOWORD(id) == ::GetDlgCtrlID(HWindow);
}

void RButton::DrawOutline(HDC dc, const RECT& item, bool pressed) {
  DrawRaisedFrame(dc, item.left, item.top, item.right - 1, item.bottom - 1, pressed);
}

void RButton::DrawEntire(DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  RECT client{};
  ::GetClientRect(HWindow, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  DrawOutline(dc, dis.rcItem, PressedIn());
  RECT inner = dis.rcItem;
  ::InflateRect(&inner, -1, -1);
  // Drawn before the face, so a PaintFace that fills its whole rectangle covers this frame.
  if (IsDefaultButton()) ::FrameRect(dc, &inner, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  PaintFace(dc, inner);
  if (dis.itemState & ODS_DISABLED) FillRectBackgroundPattern(dc, inner.left, inner.top, inner.right - 1, inner.bottom - 1);
  if ((dis.itemState & ODS_FOCUS) && !(flags & kButtonNoFocus)) ::DrawFocusRect(dc, &inner);
}

// DrawFocusRect inverts pixels, so a second call on the same rectangle removes the first. The
// rectangle must stay the one DrawEntire uses, or losing the focus leaves dots behind.
void RButton::DrawFocus(DRAWITEMSTRUCT& dis) {
  if (flags & kButtonNoFocus) return;
  RECT inner = dis.rcItem;
  ::InflateRect(&inner, -1, -1);
  ::DrawFocusRect(dis.hDC, &inner);
}

// Redraws the outline alone and leaves the face. An unlatched button held down gives false !=
// true, pressed; a latched two-state one gives true != true, raised, until the release brings its
// pressed look back.
void RButton::DrawSelect(DRAWITEMSTRUCT& dis) {
  // A click shows the opposite of the latched look.
  DrawOutline(dis.hDC, dis.rcItem, PressedIn() != ((dis.itemState & ODS_SELECTED) != 0));
}

void RButton::PaintFace(HDC dc, const RECT& face) {
  ScopedSelectObject font(dc, SmallButtonFont());
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  char text[30] = {};
  ::GetWindowTextA(HWindow, text, sizeof text);
  RECT r = face;
  // Without DT_SINGLELINE the text is laid out from the top of the rectangle, so this offset sets
  // its vertical place.
  r.top += 3;
  ::DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER);
}

// ---- BmpButton ----

BmpButton::BmpButton(int bitmap, TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), RButton(parent, resourceId, module) {
  LoadBitmaps(bitmap, 0);
}

BmpButton::BmpButton(int bitmap, TWindow* parent, int id, int x, int y, TModule* module)
    : TWindow(parent, nullptr, module), RButton(parent, id, nullptr, x, y, 1, 1, module) {
  LoadBitmaps(bitmap, 0);
}

BmpButton::BmpButton(int bitmap, TWindow* parent, int resourceId, int cellWidth, TModule* module)
    : TWindow(parent, nullptr, module), RButton(parent, resourceId, module) {
  LoadBitmaps(bitmap, cellWidth);
}

BmpButton::BmpButton(int bitmap, TWindow* parent, int id, int cellWidth, int x, int y, TModule* module)
    : TWindow(parent, nullptr, module), RButton(parent, id, nullptr, x, y, 1, 1, module) {
  LoadBitmaps(bitmap, cellWidth);
}

BmpButton::~BmpButton() = default;

void BmpButton::LoadBitmaps(int bitmap, int cellWidth) {
  HINSTANCE module = GetModule() ? GetModule()->GetHandle() : ::GetModuleHandleA(nullptr);
  if (cellWidth == 0) {
    bitmap_.Reset(::LoadBitmapA(module, MAKEINTRESOURCEA(bitmap)));
    BITMAP info{};
    if (bitmap_ && ::GetObjectA(bitmap_.Get(), sizeof info, &info)) {
      // A bitmap 16 wide gives a button 20 wide: the face spans 1 to 19, and the picture, 2
      // further in, covers 3 to 19.
      Attr.W = info.bmWidth + 4;
      Attr.H = info.bmHeight + 4;
    }
    return;
  }
  images_ = std::make_unique<TImageList>(module, MAKEINTRESOURCEA(bitmap), cellWidth, 1, TColor(0xC0C0C0),
                                         IMAGE_BITMAP, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS);
  images_->Remove(0);
  ScopedGdiObject<HBITMAP> whole(::LoadBitmapA(module, MAKEINTRESOURCEA(bitmap)));
  BITMAP info{};
  if (whole && ::GetObjectA(whole.Get(), sizeof info, &info)) {
    images_->Add(whole.Get(), TColor(0xC0C0C0));
    Attr.W = info.bmWidth + 4;
    Attr.H = info.bmHeight + 4;
  }
}

void BmpButton::PaintFace(HDC dc, const RECT& face) {
  if (bitmap_) {
    BITMAP info{};
    ::GetObjectA(bitmap_.Get(), sizeof info, &info);
    // White parts of the bitmap show the face.
    BlitBitmap(dc, bitmap_.Get(), face.left + 2, face.top + 2, info.bmWidth, info.bmHeight, SRCAND);
  } else if (images_) {
    images_->Draw(0, dc, face.left + 1, face.top + 1);
  }
}
