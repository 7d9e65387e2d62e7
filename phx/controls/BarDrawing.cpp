/*
 * Paints the shared look of the bars: background, button frames and disabled pictures. A gadget
 * paints into a bitmap through PaintOffScreen, whose DC starts at (0, 0), so it hands its
 * GadgetTileOffset to PaintBarBackground to keep the tiled picture in line with its neighbours.
 * PaintBarBackground asks CurrentBarLook for the look at each call and then either tiles the
 * picture or fills with the face colour. The functions here that change a DC's colours, clipping
 * or brush origin put them back, so calls can follow each other in any order.
 */
#include "phx/controls/BarDrawing.h"

#include <cstdlib>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "framework/ButtonFrame.h"
#include "phx/controls/PhxDesign.h"
#include "platform/Scoped.h"
#include "platform/classlib/TGadget.h"
#include "platform/classlib/TGadgetWindow.h"

void DrawButtonFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b, bool chamfered) {
  if (chamfered) {
    DrawChamferedFrame(dc, r, a, b);
    return;
  }
  DrawFlatButtonFrame(dc, r, a, b);
}

// LineTo leaves out its end pixel, so each stroke starts on the pixel the last one stopped short
// of. For a 20 x 20 rectangle at the origin colour A runs (2,18), (0,16), (0,3), (3,0) and along
// the top to x 15; colour B runs (17,1), (19,3), (19,16), (16,19) and back along the bottom to x
// 4.
void DrawChamferedFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
  ScopedGdiObject<HPEN> penA(::CreatePen(PS_SOLID, 1, a));
  ScopedGdiObject<HPEN> penB(::CreatePen(PS_SOLID, 1, b));
  POINT old{};
  ::MoveToEx(dc, r.left + 2, r.bottom - 2, &old);
  {
    // The pens are declared outside these blocks, so each is deselected before it is deleted; GDI
    // does not delete a pen that is still selected.
    ScopedSelectObject select(dc, penA.Get());
    ::LineTo(dc, r.left, r.bottom - 4);
    ::LineTo(dc, r.left, r.top + 3);
    ::LineTo(dc, r.left + 3, r.top);
    ::LineTo(dc, r.right - 4, r.top);
  }
  {
    ScopedSelectObject select(dc, penB.Get());
    ::MoveToEx(dc, r.right - 3, r.top + 1, nullptr);
    ::LineTo(dc, r.right - 1, r.top + 3);
    ::LineTo(dc, r.right - 1, r.bottom - 4);
    ::LineTo(dc, r.right - 4, r.bottom - 1);
    ::LineTo(dc, r.left + 3, r.bottom - 1);
  }
  ::MoveToEx(dc, old.x, old.y, nullptr);
}

// Answers 0 x 0 for a null list, which callers can use as "no picture".
SIZE PictureSize(HIMAGELIST pictures) {
  int w = 0, h = 0;
  if (pictures) ImageList_GetIconSize(pictures, &w, &h);
  return SIZE{w, h};
}

void DrawDisabledPicture(HDC dc, int x, int y, HIMAGELIST pictures, int index, bool maskOnly) {
  const SIZE s = PictureSize(pictures);
  if (s.cx <= 0 || s.cy <= 0) return;
  ScopedGdiObject<HBITMAP> mono(::CreateBitmap(s.cx, s.cy, 1, 1, nullptr));
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  if (!mono || !memory) return;
  {
    // The one-bit bitmap starts white, so the pixels the picture leaves transparent stay white and
    // just its dark parts turn black.
    ScopedSelectObject selectMono(memory.Get(), mono.Get());
    ::PatBlt(memory.Get(), 0, 0, s.cx, s.cy, WHITENESS);
    ImageList_Draw(pictures, index, memory.Get(), 0, 0, maskOnly ? ILD_MASK : ILD_NORMAL);
    // When a monochrome bitmap is copied to a colour DC, 0 bits take the text colour and 1 bits
    // the background colour. Black and white keep the silhouette exact, whatever colours the
    // caller had set.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    if (!maskOnly) {
      // The highlight goes first, one pixel right and down, so the shadow drawn next lies over it.
      // It is one pixel narrower and lower to stay inside the picture: at 16 x 16 it covers 1 to
      // 15.
      ScopedGdiObject<HBRUSH> light(::CreateSolidBrush(::GetSysColor(COLOR_BTNHIGHLIGHT)));
      ScopedSelectObject selectBrush(dc, light.Get());
      ::BitBlt(dc, x + 1, y + 1, s.cx - 1, s.cy - 1, memory.Get(), 0, 0, 0xB8074A);
    }
    ScopedGdiObject<HBRUSH> shadow(::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW)));
    ScopedSelectObject selectBrush(dc, shadow.Get());
    ::BitBlt(dc, x, y, s.cx, s.cy, memory.Get(), 0, 0, 0xB8074A);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
  }
}

std::unique_ptr<TImageList> LoadBarPicture(HINSTANCE module, int bitmapId, COLORREF mask) {
  ScopedGdiObject<HBITMAP> bitmap(
      (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) throw PhxException(32767u);
  BITMAP info{};
  ::GetObjectA(bitmap.Get(), sizeof info, &info);
  auto pictures = std::make_unique<TImageList>(TSize(info.bmWidth, std::abs(info.bmHeight)), ILC_COLOR24 | ILC_MASK, 1, 1);
  if (!(HIMAGELIST)*pictures || pictures->Add(bitmap.Get(), TColor(mask)) < 0) throw PhxException(32767u);
  // Without a background colour ILD_NORMAL draws through the mask, so the bar's background shows
  // in the transparent pixels.
  pictures->SetBkColor(TColor(CLR_NONE));
  return pictures;
}

// Answers (0, 0) when there is no window or no main window yet, so the tiling then starts at the
// window's own corner.
POINT MainWindowOffset(HWND window) {
  POINT p{0, 0};
  HWND main = GetMainWindowHandle();
  if (window && main) ::MapWindowPoints(window, main, &p, 1);
  return p;
}

void TileBitmap(HDC dc, const RECT& r, HBITMAP bitmap, POINT origin) {
  BITMAP info{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0) {
    ::FillRect(dc, &r, (HBRUSH)(COLOR_WINDOW + 1));
    return;
  }
  const int bw = info.bmWidth, bh = std::abs(info.bmHeight);
  // A bitmap of at most 8 pixels each way becomes a pattern brush: one fill replaces a great many
  // tiny copies. The brush origin is moved to keep the same alignment as the tiles below.
  if (bw < 9 && bh < 9) {
    ScopedGdiObject<HBRUSH> brush(::CreatePatternBrush(bitmap));
    POINT old{};
    ::SetBrushOrgEx(dc, origin.x % bw, origin.y % bh, &old);
    ::FillRect(dc, &r, brush.Get());
    ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
    return;
  }
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  if (!memory) {
    ::FillRect(dc, &r, (HBRUSH)(COLOR_WINDOW + 1));
    return;
  }
  ScopedSelectObject select(memory.Get(), bitmap);
  ScopedGdiObject<HRGN> previous(::CreateRectRgn(0, 0, 0, 0));
  // Anything but 1 means that the DC had no clip region, and the end must then remove clipping
  // rather than select an empty region, which would hide all later drawing.
  const bool hadClip = ::GetClipRgn(dc, previous.Get()) == 1;
  ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // The first tile at or left of and above r that lies on the pattern from origin, on
  // whichever side of r the origin lies.
  const int x0 = r.left - (((int)r.left - origin.x) % bw + bw) % bw;
  // The remainder of a negative number is negative in C++, hence the added bh and second
  // remainder. With r.top 0, origin.y 5 and bh 16: -5 becomes 11, so y0 is -11, and -11 + 16 is 5,
  // the origin.
  const int y0 = r.top - (((int)r.top - origin.y) % bh + bh) % bh;
  for (int y = y0; y < r.bottom; y += bh)
    for (int x = x0; x < r.right; x += bw) ::BitBlt(dc, x, y, bw, bh, memory.Get(), 0, 0, SRCCOPY);
  ::SelectClipRgn(dc, hadClip ? previous.Get() : nullptr);
}

BarLook CurrentBarLook() {
  BarLook look;
  look.face = ::GetSysColor(COLOR_BTNFACE);
  look.text = RGB(0, 0, 0);
  const PhxDesign* design = GetCurrentDesign();
  if (!design || !design->IsActive()) return look;
  look.design = true;
  look.text = design->Info().textColour;
  look.picture = design->BarPicture();
  // With a picture the face colour stays the system's, so code that falls back to a plain fill, as
  // PaintOffScreen does, uses the button face.
  if (!look.picture) look.face = design->Info().barColour;
  return look;
}

void PaintBarBackground(HDC dc, const RECT& r, POINT tileOffset) {
  const BarLook look = CurrentBarLook();
  if (look.picture) {
    // The pattern starts at the main window's client origin.
    TileBitmap(dc, r, look.picture, POINT{-tileOffset.x, -tileOffset.y});
    return;
  }
  // An opaque text output without text fills the rectangle in the background colour, with no brush
  // to create and free.
  const COLORREF old = ::SetBkColor(dc, look.face);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void PaintPaneBackground(HDC dc, const RECT& r, POINT tileOffset) { PaintBarBackground(dc, r, tileOffset); }

// The target's origin must be the gadget's corner. An exception from the paint callback ends here
// too; since the copy comes last, a half-finished picture does not reach the target. An empty size
// counts as painted.
bool PaintOffScreen(HDC target, int width, int height, const std::function<void(HDC, int, int)>& paint) {
  const RECT all{0, 0, width, height};
  try {
    if (width <= 0 || height <= 0) return true;
    // Made from the target, not from the memory DC: a fresh memory DC holds a one-bit bitmap, and
    // a bitmap compatible with it would be monochrome.
    ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(target, width, height));
    ScopedCreateDC memory(::CreateCompatibleDC(target));
    if (!bitmap || !memory) throw PhxException(32767u);
    ScopedSelectObject select(memory.Get(), bitmap.Get());
    paint(memory.Get(), width, height);
    ::BitBlt(target, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
    return true;
  } catch (...) {
    const COLORREF old = ::SetBkColor(target, CurrentBarLook().face);
    ::ExtTextOutA(target, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    ::SetBkColor(target, old);
    return false;
  }
}

// A gadget at (30, 2) in a window whose client area starts at (0, 40) of the main window gets (30,
// 42).
POINT GadgetTileOffset(TGadget& gadget) {
  POINT p{gadget.GetBounds().left, gadget.GetBounds().top};
  if (TGadgetWindow* w = gadget.GetGadgetWindow()) {
    const POINT o = MainWindowOffset(w->GetHandle());
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}
