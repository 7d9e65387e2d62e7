#include "phx/controls/SplitBarGadgets.h"

#include <algorithm>

#include "phx/controls/BarDrawing.h"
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
