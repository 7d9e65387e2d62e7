/*
 * Draws the gadgets of the split bars: buttons with a pressed picture or a dividing line, a
 * slanted filler, a single line, and the album name with its icon. Most shapes have a horizontal
 * and a vertical form chosen at construction, the bar being 22 pixels thick either way. For the
 * name gadget, SetAlbum turns album facts into an icon, an overlay and a text; GetDesiredSize then
 * works out the length and Draw paints the three, edge lines last. The rules for icon, overlay and
 * length are plain functions that need no window.
 */
#include "phx/controls/SplitBarGadgets.h"

#include <algorithm>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/PhxDesign.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/Scoped.h"

namespace {

constexpr COLORREF kSplitBlack = RGB(0, 0, 0), kSplitGrey = RGB(128, 128, 128), kSplitLightGrey = RGB(192, 192, 192),
                   kSplitWhite = RGB(255, 255, 255);

// An opaque text call without any text fills the rectangle with the background colour, which saves
// creating a brush. Empty or negative sizes draw nothing.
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
  // Declared after the pen, so it is destroyed first: the pen is out of the device context by the
  // time it is deleted.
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
  // The second picture serves both while the button is held down and while its state is 1.
  if (!(pressed_ || state_ == 1)) {
    PhxFlatButtonGadget::Draw(dc, w, h);
    return;
  }
  // The base class draws whatever picture_ names, so the pressed picture is lent to it for one
  // call. The own handle must go back afterwards, or later drawing would stay on the pressed
  // picture.
  HIMAGELIST own = picture_;
  picture_ = *pressedPicture_;
  PhxFlatButtonGadget::Draw(dc, w, h);
  picture_ = own;
}

PhxBlackLineGadget::PhxBlackLineGadget(int bitmapId, int command, int pressedBitmapId, HINSTANCE module,
                                       bool lineOnRight)
    : PhxSinkImageGadget(bitmapId, command, pressedBitmapId, module), lineOnRight_(lineOnRight ? 1 : 0) {}

// The line goes over the finished button, on its last column or last row.
void PhxBlackLineGadget::Draw(HDC dc, int w, int h) {
  PhxSinkImageGadget::Draw(dc, w, h);
  if (lineOnRight_)
    SolidRect(dc, w - 1, 0, 1, h, kSplitBlack);
  else
    SolidRect(dc, 0, h - 1, w, 1, kSplitBlack);
}

PhxSplitGadget::PhxSplitGadget(int bitmapId, int command, HINSTANCE module, bool horizontal)
    : PhxFlatButtonGadget(bitmapId, command, nullptr, kBarMaskColour, module), horizontal_(horizontal ? 1 : 0) {}

// Here the line sits one pixel in from the edge, at w - 2 or h - 2, and leaves the last column or
// row as the button drew it.
void PhxSplitGadget::Draw(HDC dc, int w, int h) {
  PhxFlatButtonGadget::Draw(dc, w, h);
  if (horizontal_)
    SolidRect(dc, w - 2, 0, 1, h, kSplitBlack);
  else
    SolidRect(dc, 0, h - 2, w, 1, kSplitBlack);
}

// ---- the slanted piece and the start line ---------------------------------------------

PhxPaddingGadget::PhxPaddingGadget(bool horizontal) : TGadget(0, None), horizontal_(horizontal ? 1 : 0) {}

// 34 is the 22 of a 45-degree slant across the bar plus 12 for the flat part.
void PhxPaddingGadget::GetDesiredSize(TSize& size) { size = horizontal_ ? TSize(34, 22) : TSize(22, 34); }

void PhxPaddingGadget::Paint(TDC& dc) { Draw(dc, Bounds.Width(), Bounds.Height()); }

// Light and shadow lines come first and the black outline last, so black wins where they meet.
void PhxPaddingGadget::Draw(HDC dc, int W, int H) {
  ScopedGdiObject<HPEN> black(::CreatePen(PS_SOLID, 1, kSplitBlack));
  if (horizontal_) {
    PenLine(dc, 0, 0, H, 0, kSplitLightGrey);
    PenLine(dc, 0, 1, H - 1, 1, kSplitWhite);
    PenLine(dc, W, 0, W - H, H, kSplitWhite);
    PenLine(dc, W - H + 1, H - 1, W, H - 1, kSplitGrey);
    // At 34 by 22 the outline runs (0,22), (22,0), (32,0), (11,21) and back: a band leaning to the
    // right. The first point repeats at the end because Polyline does not close a shape.
    const POINT outline[] = {{0, H}, {H, 0}, {W - 2, 0}, {W - H - 1, H - 1}, {0, H}};
    ScopedSelectObject select(dc, black.Get());
    ::Polyline(dc, outline, 5);
  } else {
    PenLine(dc, W - 1, 0, W - 1, W, kSplitGrey);
    PenLine(dc, 0, H - W + 1, 0, H, kSplitLightGrey);
    PenLine(dc, 1, 1, W + 1, W + 1, kSplitWhite);
    PenLine(dc, W + 1, H + 1, -1, H - W - 1, kSplitWhite);
    // At 22 by 34 the points are (0,1), (21,22), (21,32), (0,11) and back: a band that falls from
    // left to right.
    const POINT outline[] = {{0, 1}, {W - 1, W}, {W - 1, H - 2}, {0, H - W - 1}, {0, 1}};
    ScopedSelectObject select(dc, black.Get());
    ::Polyline(dc, outline, 5);
  }
}

PhxOneLineGadget::PhxOneLineGadget(bool verticalLine) : TGadget(0, None), verticalLine_(verticalLine ? 1 : 0) {}

void PhxOneLineGadget::GetDesiredSize(TSize& size) { size = verticalLine_ ? TSize(1, 22) : TSize(22, 1); }

// The line has a fixed length of 22, the thickness of the bar, whatever the bounds are.
void PhxOneLineGadget::Paint(TDC& dc) {
  if (verticalLine_)
    PenLine(dc, 0, 0, 0, 22, kSplitBlack);
  else
    PenLine(dc, 0, 0, 22, 0, kSplitBlack);
}

// ---- the album-name gadget's rules ------------------------------------------------------

int AlbumIconNumber(int32_t iconNumber, uint16_t kind, uint16_t subKind) {
  // A number stored with the album wins over its kind; zero means none was stored.
  if (iconNumber != 0) return iconNumber;
  switch (kind) {
    case 0: return 3;   // folder album
    case 1: return 7;   // reference album
    case 2: return subKind == 0 ? 11 : subKind == 1 ? 15 : 19;  // parts album
    default: return 19;
  }
}

int AlbumOverlay(uint32_t flags, uint16_t kind, int32_t driveType) {
  // The top flag bit is tested first, so it decides even for a reference album, which otherwise
  // gets no overlay.
  if (flags & 0x80000000u) return 4;
  if (kind == 1) return 0;
  switch (driveType) {
    case DRIVE_CDROM: return 1;
    case DRIVE_REMOTE:
    // A drive type of -1 is shown like a network drive.
    case -1: return 2;
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK: return 3;
    default: return 0;
  }
}

// The text wants its width plus 36, but gets no more than half the bar less 94; neither share
// falls below 22. With a text of 100, a bar of 600 gives 22 + min(136, 206) = 158 and a bar of 300
// gives 22 + min(136, 56) = 78. The smallest result is 44, also for a bar length of 0.
int CategoryNameLength(bool hasText, int textWidth, int barLength) {
  const int a = hasText ? std::max(22, textWidth + 36) : 22;
  const int b = std::max(22, barLength / 2 - 94);
  return 22 + std::min(a, b);
}

// ---- the album-name gadget ----------------------------------------------------------------

namespace {

// Serves both as the font's character height and as the thickness of the strip the text is drawn
// in.
constexpr int kNameTextHeight = 14;

// Loads a bitmap of 47 pictures side by side. Returns null when the bitmap is missing, narrower
// than 47 pixels or cannot be added.
std::unique_ptr<TImageList> LoadIconStrip(HINSTANCE module, int bitmapId) {
  ScopedGdiObject<HBITMAP> strip(static_cast<HBITMAP>(
      ::LoadImageA(module, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!strip) return nullptr;
  BITMAP info{};
  ::GetObjectA(strip.Get(), sizeof info, &info);
  std::unique_ptr<TImageList> list;
  if (info.bmWidth >= 47 && info.bmHeight > 0) {
    list = std::make_unique<TImageList>(TSize(info.bmWidth / 47, info.bmHeight), ILC_COLOR24 | ILC_MASK, 47, 1);
    // Light grey pixels become the transparent part of each picture.
    if (ImageList_AddMasked(*list, strip.Get(), kSplitLightGrey) < 0) list.reset();
  }
  // The image list holds its own copy of the pixels, so the bitmap can go.
  strip.Reset();
  if (!list) return nullptr;
  ImageList_SetBkColor(*list, CLR_NONE);
  // Registers these four pictures as overlays 1 to 4, the numbers AlbumOverlay returns; 0 stands
  // for no overlay. A change of order here must be matched there.
  const int overlays[4] = {23, 24, 35, 36};
  for (int i = 0; i < 4; ++i) ImageList_SetOverlayImage(*list, overlays[i], i + 1);
  return list;
}

}  // namespace

PhxCategoryNameGadget::PhxCategoryNameGadget(bool firstPlace, bool horizontal, HINSTANCE module)
    : TTextGadget(0, None, Left, 10, nullptr, nullptr),
      firstPlace_(firstPlace ? 1 : 0),
      horizontal_(horizontal ? 1 : 0),
      textAlign_(horizontal ? 0 : firstPlace ? TA_BOTTOM : TA_RIGHT) {
  // Tenths of a degree, counted anticlockwise: 2700 makes the text run downwards, 900 upwards.
  const int escapement = horizontal ? 0 : firstPlace ? 2700 : 900;
  ownFont_.Reset(::CreateFontA(-kNameTextHeight, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                               0, 0, 0, "ＭＳ Ｐゴシック"));
  TApplication* app = TApplication::Current();
  if (!module) module = app ? app->GetInstance() : ::GetModuleHandleA(nullptr);
  // The strip depends on the layout: one for the horizontal bar, and one for each of the two
  // places on a vertical bar.
  images_ = LoadIconStrip(module,
                          horizontal ? 301 : firstPlace ? 303 : 304);
  // Without its icons the gadget draws neither icon nor text.
  if (!images_) ownFont_.Reset();
  // Lends the font to the base class; ownFont_ stays the owner.
  font_ = ownFont_.Get();
}

PhxCategoryNameGadget::~PhxCategoryNameGadget() {
  // ownFont_ deletes the font after this body, so the base class destructor must not find the
  // handle any more.
  font_ = nullptr;
}

// A null album empties the gadget: icon -1 and an empty text make Draw leave both out. Otherwise
// the icon and overlay are worked out once here, not at each paint.
void PhxCategoryNameGadget::SetAlbum(const CategoryNameFacts* album) {
  if (!album) {
    icon_ = -1;
    overlay_ = 0;
    text_.clear();
  } else {
    icon_ = AlbumIconNumber(album->iconNumber, album->kind, album->subKind);
    overlay_ = AlbumOverlay(album->flags, album->kind, album->driveType);
    text_ = album->name ? album->name : "";
  }
  // Repaints the present bounds only; a length that fits the new name comes from GetDesiredSize at
  // the next layout.
  if (Window) InvalidateRect(TRect(0, 0, Bounds.Width(), Bounds.Height()));
}

void PhxCategoryNameGadget::GetDesiredSize(TSize& size) {
  int textWidth = 0;
  if (!text_.empty() && ownFont_) {
    // Measuring needs no window, so the screen's context serves. The extent is given as if the
    // text were horizontal, so cx is the length along the bar for the turned fonts too.
    ScopedGetDC screen(nullptr);
    HGDIOBJ old = ::SelectObject(screen.Get(), ownFont_.Get());
    SIZE extent{};
    ::GetTextExtentPoint32A(screen.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent);
    ::SelectObject(screen.Get(), old);
    textWidth = extent.cx;
  }
  // Stays 0 until the window exists, which yields the shortest length, 44.
  int barLength = 0;
  if (Window && Window->HWindow) {
    RECT c;
    ::GetClientRect(Window->HWindow, &c);
    barLength = horizontal_ ? c.right : c.bottom;
  }
  const int length = CategoryNameLength(!text_.empty(), textWidth, barLength);
  size = horizontal_ ? TSize(length, 22) : TSize(22, length);
}

void PhxCategoryNameGadget::Paint(TDC& dc) { Draw(dc, Bounds.Width(), Bounds.Height()); }

void PhxCategoryNameGadget::Draw(HDC dc, int W, int H) {
  int iw = 0, ih = 0;
  if (images_) ImageList_GetIconSize(*images_, &iw, &ih);
  if (icon_ >= 0 && images_) {
    // Across the bar the icon is centred. Along it, the icon stands at the left end, or on a
    // vertical bar at the top in the first place and at the bottom in the other.
    const int x = horizontal_ ? 0 : (W - iw) / 2;
    const int y = horizontal_ ? (H - ih) / 2 : firstPlace_ ? 0 : H - ih;
    if (GetEnabled())
      ImageList_Draw(*images_, icon_, dc, x, y, ILD_TRANSPARENT | (overlay_ ? INDEXTOOVERLAYMASK(overlay_) : 0));
    else
      DrawDisabledIcon(dc, x, y, *images_, icon_, overlay_);
  }
  if (!text_.empty() && ownFont_) {
    RECT r;
    if (horizontal_) {
      // The text starts 4 pixels after the icon and is centred in the thickness: for a height of
      // 22 it takes rows 4 to 17.
      r = RECT{iw + 4, (H - kNameTextHeight) / 2, W, (H - kNameTextHeight) / 2 + kNameTextHeight};
    } else {
      const int x = (W - kNameTextHeight) / 2;
      // In the other place the icon is at the bottom, so the text's strip ends where the icon
      // begins.
      r = firstPlace_ ? RECT{x, ih + 4, x + kNameTextHeight, H} : RECT{x, 4, x + kNameTextHeight, H - ih};
    }
    const int tw = r.right - r.left, th = r.bottom - r.top;
    if (tw > 0 && th > 0) {
      // Off screen over a copy of what shows there, so that the turned text never flickers.
      ScopedCreateDC mem(::CreateCompatibleDC(dc));
      ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, tw, th));
      HGDIOBJ oldBitmap = ::SelectObject(mem.Get(), bitmap.Get());
      ::BitBlt(mem.Get(), 0, 0, tw, th, dc, r.left, r.top, SRCCOPY);
      HGDIOBJ oldFont = ::SelectObject(mem.Get(), ownFont_.Get());
      ::SetBkMode(mem.Get(), TRANSPARENT);
      ::SetTextAlign(mem.Get(), textAlign_);
      ::SetROP2(mem.Get(), R2_COPYPEN);
      COLORREF colour = ::GetSysColor(COLOR_BTNTEXT);
      // Disabled comes first, then the colour of an active design; the system's button text colour
      // is what remains.
      if (!GetEnabled()) {
        colour = ::GetSysColor(COLOR_GRAYTEXT);
      } else if (PhxDesign* design = GetCurrentDesign()) {
        if (design->IsActive()) colour = design->Info().textColour;
      }
      ::SetTextColor(mem.Get(), colour);
      RECT draw{0, 0, tw, th};
      if (!horizontal_ && !firstPlace_) {
        SIZE extent{};
        ::GetTextExtentPoint32A(mem.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent);
        // This text runs upwards and is anchored at its end, which is its upper tip. Moving the
        // anchor down by the unused room makes the name begin at the icon: in a strip 100 high, a
        // text 60 long gets top 40. For a text longer than the strip the value is negative, and
        // the end of the name is cut off.
        draw.top = th - extent.cx;
      }
      ::DrawTextA(mem.Get(), text_.c_str(), static_cast<int>(text_.size()), &draw, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      ::SelectObject(mem.Get(), oldFont);
      ::BitBlt(dc, r.left, r.top, tw, th, mem.Get(), 0, 0, SRCCOPY);
      ::SelectObject(mem.Get(), oldBitmap);
    }
  }
  // The edge lines are drawn even without an album, and after the text, whose background copy
  // would otherwise cover them.
  if (horizontal_ && firstPlace_) {
    PenLine(dc, 0, 0, W, 0, kSplitLightGrey);
    PenLine(dc, 0, 1, W, 1, kSplitWhite);
    PenLine(dc, 0, 0, 0, H, kSplitWhite);
    // Starts at column 1 so that the white line on the left keeps its lowest pixel.
    PenLine(dc, 1, H - 1, W, H - 1, kSplitBlack);
  } else if (horizontal_) {
    PenLine(dc, 0, 0, W, 0, kSplitBlack);
    PenLine(dc, 0, 1, W, 1, kSplitWhite);
    PenLine(dc, 0, H - 1, W, H - 1, kSplitGrey);
    PenLine(dc, W - 1, 0, W - 1, H, kSplitGrey);
  } else if (firstPlace_) {
    PenLine(dc, 0, 0, 0, H, kSplitLightGrey);
    PenLine(dc, 0, H - 1, W, H - 1, kSplitGrey);
    PenLine(dc, W - 1, 0, W - 1, H, kSplitBlack);
  } else {
    PenLine(dc, 0, 0, 0, H, kSplitBlack);
    PenLine(dc, 1, 0, 1, H, kSplitWhite);
    PenLine(dc, 1, -1, W, -1, kSplitWhite);
    PenLine(dc, W - 1, 0, W - 1, H, kSplitGrey);
  }
}

// Draws a picture as an embossed grey shape: its outline is captured in a one-bit mask, then
// painted twice with system colours. A missing list or one without a usable picture size draws
// nothing.
void DrawDisabledIcon(HDC dc, int x, int y, HIMAGELIST images, int image, int overlay) {
  int w = 0, h = 0;
  if (!images || !ImageList_GetIconSize(images, &w, &h) || w <= 0 || h <= 0) return;
  // The picture's shape: black where it draws, white elsewhere.
  ScopedCreateDC mask(::CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> bits(::CreateBitmap(w, h, 1, 1, nullptr));
  HGDIOBJ oldBits = ::SelectObject(mask.Get(), bits.Get());
  ::PatBlt(mask.Get(), 0, 0, w, h, WHITENESS);
  ::SetBkColor(mask.Get(), RGB(255, 255, 255));
  ImageList_Draw(images, image, mask.Get(), 0, 0, ILD_TRANSPARENT | (overlay ? INDEXTOOVERLAYMASK(overlay) : 0));
  // Destination where the mask is white, the brush where it is black.
  const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
  // A one-bit source copied to a colour context takes the text colour for its 0 bits and the
  // background colour for its 1 bits. Black and white pass the mask on unchanged; the caller's
  // colours are put back at the end.
  const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
  // The highlight goes first, one pixel right and down, and the shadow covers it except for a
  // bright rim. Shrinking by 1 keeps the highlight inside the picture's area: at x 10 with a width
  // of 16 it spans 11 to 25, and the shadow 10 to 25.
  const struct {
    int colour, dx, shrink;
  } passes[] = {{COLOR_BTNHIGHLIGHT, 1, 1}, {COLOR_BTNSHADOW, 0, 0}};
  for (const auto& p : passes) {
    ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(::GetSysColor(p.colour)));
    // The old brush is selected back before the pass ends, because the new one is deleted with it.
    HGDIOBJ oldBrush = ::SelectObject(dc, brush.Get());
    ::BitBlt(dc, x + p.dx, y + p.dx, w - p.shrink, h - p.shrink, mask.Get(), 0, 0, 0xB8074A);
    ::SelectObject(dc, oldBrush);
  }
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SelectObject(mask.Get(), oldBits);
}
