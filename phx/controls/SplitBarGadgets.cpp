#include "phx/controls/SplitBarGadgets.h"

#include <algorithm>

#include "phx/controls/BarDrawing.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/dialogs/PhxDesign.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/Scoped.h"

namespace {

constexpr COLORREF kSplitBlack = RGB(0, 0, 0), kSplitGrey = RGB(128, 128, 128), kSplitLightGrey = RGB(192, 192, 192),
                   kSplitWhite = RGB(255, 255, 255);

void SolidRect(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  RECT r{x, y, x + w, y + h};
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// A line from (x0, y0) up to, not including, (x1, y1).
void PenLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, c));
  ScopedSelectObject select(dc, pen.Get());
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

}  // namespace

// ---- buttons ---------------------------------------------------------------------------

PhxSinkImageGadget::PhxSinkImageGadget(int bitmapId, int command, int pressedBitmapId, HINSTANCE module)
    : PhxFlatButtonGadget(bitmapId, command, nullptr, kBarMaskColour, module) {
  pressedPicture_ = LoadBarPicture(module ? module : ProgramModule(), pressedBitmapId);
}

PhxSinkImageGadget::~PhxSinkImageGadget() = default;

void PhxSinkImageGadget::Draw(HDC dc, int w, int h) {
  if (!(pressed_ || state_ == 1)) {
    PhxFlatButtonGadget::Draw(dc, w, h);
    return;
  }
  HIMAGELIST own = picture_;
  picture_ = *pressedPicture_;
  PhxFlatButtonGadget::Draw(dc, w, h);
  picture_ = own;
}

PhxBlackLineGadget::PhxBlackLineGadget(int bitmapId, int command, int pressedBitmapId, HINSTANCE module,
                                       bool lineOnRight)
    : PhxSinkImageGadget(bitmapId, command, pressedBitmapId, module), lineOnRight_(lineOnRight ? 1 : 0) {}

void PhxBlackLineGadget::Draw(HDC dc, int w, int h) {
  PhxSinkImageGadget::Draw(dc, w, h);
  if (lineOnRight_)
    SolidRect(dc, w - 1, 0, 1, h, kSplitBlack);
  else
    SolidRect(dc, 0, h - 1, w, 1, kSplitBlack);
}

PhxSplitGadget::PhxSplitGadget(int bitmapId, int command, HINSTANCE module, bool horizontal)
    : PhxFlatButtonGadget(bitmapId, command, nullptr, kBarMaskColour, module), horizontal_(horizontal ? 1 : 0) {}

void PhxSplitGadget::Draw(HDC dc, int w, int h) {
  PhxFlatButtonGadget::Draw(dc, w, h);
  if (horizontal_)
    SolidRect(dc, w - 2, 0, 1, h, kSplitBlack);
  else
    SolidRect(dc, 0, h - 2, w, 1, kSplitBlack);
}

// ---- the slanted piece and the start line ---------------------------------------------

PhxPaddingGadget::PhxPaddingGadget(bool horizontal) : TGadget(0, None), horizontal_(horizontal ? 1 : 0) {}

void PhxPaddingGadget::GetDesiredSize(TSize& size) { size = horizontal_ ? TSize(34, 22) : TSize(22, 34); }

void PhxPaddingGadget::Paint(TDC& dc) { Draw(dc, Bounds.Width(), Bounds.Height()); }

void PhxPaddingGadget::Draw(HDC dc, int W, int H) {
  ScopedGdiObject<HPEN> black(::CreatePen(PS_SOLID, 1, kSplitBlack));
  if (horizontal_) {
    PenLine(dc, 0, 0, H, 0, kSplitLightGrey);
    PenLine(dc, 0, 1, H - 1, 1, kSplitWhite);
    PenLine(dc, W, 0, W - H, H, kSplitWhite);
    PenLine(dc, W - H + 1, H - 1, W, H - 1, kSplitGrey);
    const POINT outline[] = {{0, H}, {H, 0}, {W - 2, 0}, {W - H - 1, H - 1}, {0, H}};
    ScopedSelectObject select(dc, black.Get());
    ::Polyline(dc, outline, 5);
  } else {
    PenLine(dc, W - 1, 0, W - 1, W, kSplitGrey);
    PenLine(dc, 0, H - W + 1, 0, H, kSplitLightGrey);
    PenLine(dc, 1, 1, W + 1, W + 1, kSplitWhite);
    PenLine(dc, W + 1, H + 1, -1, H - W - 1, kSplitWhite);
    const POINT outline[] = {{0, 1}, {W - 1, W}, {W - 1, H - 2}, {0, H - W - 1}, {0, 1}};
    ScopedSelectObject select(dc, black.Get());
    ::Polyline(dc, outline, 5);
  }
}

PhxOneLineGadget::PhxOneLineGadget(bool verticalLine) : TGadget(0, None), verticalLine_(verticalLine ? 1 : 0) {}

void PhxOneLineGadget::GetDesiredSize(TSize& size) { size = verticalLine_ ? TSize(1, 22) : TSize(22, 1); }

void PhxOneLineGadget::Paint(TDC& dc) {
  if (verticalLine_)
    PenLine(dc, 0, 0, 0, 22, kSplitBlack);
  else
    PenLine(dc, 0, 0, 22, 0, kSplitBlack);
}

// ---- the album-name gadget's rules ------------------------------------------------------

int AlbumIconNumber(int32_t iconNumber, uint16_t kind, uint16_t subKind) {
  if (iconNumber != 0) return iconNumber;
  switch (kind) {
    case 0: return 3;   // folder album
    case 1: return 7;   // reference album
    case 2: return subKind == 0 ? 11 : subKind == 1 ? 15 : 19;  // parts album
    default: return 19;
  }
}

int AlbumOverlay(uint32_t flags, uint16_t kind, int32_t driveType) {
  if (flags & 0x80000000u) return 4;
  if (kind == 1) return 0;
  switch (driveType) {
    case DRIVE_CDROM: return 1;
    case DRIVE_REMOTE:
    case -1: return 2;
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK: return 3;
    default: return 0;
  }
}

int CategoryNameLength(bool hasText, int textWidth, int barLength) {
  const int a = hasText ? std::max(22, textWidth + 36) : 22;
  const int b = std::max(22, barLength / 2 - 94);
  return 22 + std::min(a, b);
}

// ---- the album-name gadget --------------------------------------------------------------


PhxCategoryNameGadget::PhxCategoryNameGadget(bool firstPlace, bool horizontal)
    : TTextGadget(0, None, Left, 0, nullptr, nullptr),
      firstPlace_(firstPlace ? 1 : 0),
      horizontal_(horizontal ? 1 : 0),
      alignment_(horizontal ? 0 : firstPlace ? 8 : 2) {
  Margins = TMargins(TMargins::Pixels, 0, 0, 0, 0);
  const int escapement = horizontal ? 0 : firstPlace ? 2700 : 900;
  const int bitmap = horizontal ? 301 : firstPlace ? 303 : 304;
  font_ = ::CreateFontA(-14, 0, escapement, escapement, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  HBITMAP picture = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0,
                                          LR_CREATEDIBSECTION);
  bool made = false;
  if (picture) {
    BITMAP info{};
    ::GetObjectA(picture, sizeof info, &info);
    const int cw = info.bmWidth / 47, ch = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (cw > 0) {
      images_ = std::make_unique<TImageList>(TSize(cw, ch), ILC_COLOR24 | ILC_MASK, 47, 1);
      if ((HIMAGELIST)*images_ && images_->Add(picture, TColor(kSplitLightGrey)) >= 0) {
        images_->SetBkColor(TColor(CLR_NONE));
        const int overlays[] = {23, 24, 35, 36};
        for (int i = 0; i < 4; ++i) ImageList_SetOverlayImage(*images_, overlays[i], i + 1);
        made = true;
      }
    }
    ::DeleteObject(picture);
  }
  if (!made) {
    // Without its pictures the gadget shows neither icon nor text.
    images_.reset();
    if (font_) ::DeleteObject(font_);
    font_ = nullptr;
  }
}

PhxCategoryNameGadget::~PhxCategoryNameGadget() {
  if (font_) ::DeleteObject(font_);
}

void PhxCategoryNameGadget::SetAlbum(PhxCategory* album) {
  if (!album) {
    icon_ = -1;
    overlay_ = 0;
    SetText(nullptr);
  } else {
    const AlbumRecord& r = album->Record();
    icon_ = AlbumIconNumber(r.iconNumber, r.kind, r.subKind);
    overlay_ = AlbumOverlay(r.flags, r.kind, album->Location().DriveType());
    SetText(album->Name());
  }
  Invalidate(true);
}

void PhxCategoryNameGadget::GetDesiredSize(TSize& size) {
  int textWidth = 0;
  const bool hasText = !text_.empty();
  if (hasText && font_) {
    HDC screen = ::GetDC(nullptr);
    // The straight twin of the font measures the same length along the text.
    HFONT straight = ::CreateFontA(-14, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
    HGDIOBJ old = ::SelectObject(screen, straight);
    SIZE s{};
    ::GetTextExtentPoint32A(screen, text_.c_str(), (int)text_.size(), &s);
    ::SelectObject(screen, old);
    ::DeleteObject(straight);
    ::ReleaseDC(nullptr, screen);
    textWidth = s.cx;
  }
  int barLength = 0;
  if (Window && Window->GetHandle()) {
    RECT c;
    ::GetClientRect(Window->GetHandle(), &c);
    barLength = horizontal_ ? c.right - c.left : c.bottom - c.top;
  }
  const int length = CategoryNameLength(hasText, textWidth, barLength);
  size = horizontal_ ? TSize(length, 22) : TSize(22, length);
}

void PhxCategoryNameGadget::Paint(TDC& dc) { Draw(dc, Bounds.Width(), Bounds.Height()); }

void DrawDisabledIcon(HDC dc, int x, int y, HIMAGELIST images, int image, int overlay) {
  int iw = 0, ih = 0;
  if (!ImageList_GetIconSize(images, &iw, &ih) || iw <= 0 || ih <= 0) return;
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP mono = ::CreateBitmap(iw, ih, 1, 1, nullptr);
  HGDIOBJ oldBitmap = ::SelectObject(mem, mono);
  RECT all{0, 0, iw, ih};
  ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ImageList_Draw(images, image, mem, 0, 0, ILD_TRANSPARENT | (overlay ? INDEXTOOVERLAYMASK(overlay) : 0));
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  HBRUSH high = ::CreateSolidBrush(::GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldBrush = ::SelectObject(dc, high);
  ::BitBlt(dc, x + 1, y + 1, iw - 1, ih - 1, mem, 0, 0, 0xB8074A);
  HBRUSH shadow = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
  ::SelectObject(dc, shadow);
  ::BitBlt(dc, x, y, iw, ih, mem, 0, 0, 0xB8074A);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(high);
  ::DeleteObject(shadow);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(mono);
  ::DeleteDC(mem);
}

void PhxCategoryNameGadget::Draw(HDC dc, int W, int H) {
  int iw = 0, ih = 0;
  if (images_) ImageList_GetIconSize(*images_, &iw, &ih);
  // 1. The icon.
  if (images_ && icon_ >= 0) {
    int x, y;
    if (horizontal_) {
      x = 0;
      y = (H - ih) / 2;
    } else {
      x = (W - iw) / 2;
      y = firstPlace_ ? 0 : H - ih;
    }
    if (GetEnabled())
      ImageList_Draw(*images_, icon_, dc, x, y, ILD_TRANSPARENT | (overlay_ ? INDEXTOOVERLAYMASK(overlay_) : 0));
    else
      DrawDisabledIcon(dc, x, y, *images_, icon_, overlay_);
  }
  // 2, 3. The text, drawn off screen over a copy of what the screen shows there.
  if (!text_.empty() && font_) {
    RECT t;
    if (horizontal_)
      t = RECT{iw + 4, (H - 14) / 2, W, (H - 14) / 2 + 14};
    else if (firstPlace_)
      t = RECT{(W - 14) / 2, ih + 4, (W - 14) / 2 + 14, H};
    else
      t = RECT{(W - 14) / 2, 4, (W - 14) / 2 + 14, H - ih};
    const int tw = t.right - t.left, th = t.bottom - t.top;
    if (tw > 0 && th > 0) {
      HDC mem = ::CreateCompatibleDC(dc);
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, tw, th);
      HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
      ::BitBlt(mem, 0, 0, tw, th, dc, t.left, t.top, SRCCOPY);
      HGDIOBJ oldFont = ::SelectObject(mem, font_);
      ::SetBkMode(mem, TRANSPARENT);
      ::SetTextAlign(mem, alignment_);
      ::SetROP2(mem, R2_COPYPEN);
      COLORREF colour = ::GetSysColor(COLOR_BTNTEXT);
      if (!GetEnabled()) {
        colour = ::GetSysColor(COLOR_GRAYTEXT);
      } else if (const PhxDesign* design = GetCurrentDesign()) {
        if (design->IsActive()) colour = design->Info().textColour;
      }
      ::SetTextColor(mem, colour);
      RECT draw{0, 0, tw, th};
      if (!horizontal_ && !firstPlace_) {
        SIZE s{};
        ::GetTextExtentPoint32A(mem, text_.c_str(), (int)text_.size(), &s);
        draw.top = th - s.cx;
      }
      // On a vertical bar the alignment puts the reference point at the rectangle's left
      // edge: the glyphs' bottom for the first place's downward text, the end of the text
      // for the second place's upward text.
      if (horizontal_)
        ::DrawTextA(mem, text_.c_str(), (int)text_.size(), &draw, DT_SINGLELINE | DT_NOPREFIX);
      else
        ::ExtTextOutA(mem, draw.left, draw.top, ETO_CLIPPED, &draw, text_.c_str(), (UINT)text_.size(), nullptr);
      ::SelectObject(mem, oldFont);
      ::BitBlt(dc, t.left, t.top, tw, th, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, oldBitmap);
      ::DeleteObject(bitmap);
      ::DeleteDC(mem);
    }
  }
  // 4. The edge lines.
  if (horizontal_ && firstPlace_) {
    SolidRect(dc, 0, 0, W, 1, kSplitLightGrey);
    SolidRect(dc, 0, 1, W, 1, kSplitWhite);
    SolidRect(dc, 0, 0, 1, H, kSplitWhite);
    SolidRect(dc, 1, H - 1, W - 1, 1, kSplitBlack);
  } else if (horizontal_) {
    SolidRect(dc, 0, 0, W, 1, kSplitBlack);
    SolidRect(dc, 0, 1, W, 1, kSplitWhite);
    SolidRect(dc, 0, H - 1, W, 1, kSplitGrey);
    SolidRect(dc, W - 1, 0, 1, H, kSplitGrey);
  } else if (firstPlace_) {
    SolidRect(dc, 0, 0, 1, H, kSplitLightGrey);
    SolidRect(dc, 0, H - 1, W, 1, kSplitGrey);
    SolidRect(dc, W - 1, 0, 1, H, kSplitBlack);
  } else {
    SolidRect(dc, 0, 0, 1, H, kSplitBlack);
    SolidRect(dc, 1, 0, 1, H, kSplitWhite);
    SolidRect(dc, W - 1, 0, 1, H, kSplitGrey);
  }
}
