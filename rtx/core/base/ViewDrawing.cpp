/*
 * Draws the tools' marks and small pictures into the shared gViewDC and keeps the cursor that
 * follows the pointer. A position goes from gViewPointerPoint through SetTrackPointFromView to
 * picture pixels in gCurrentPoint, may be moved by ShiftLockPoint or SnapTrackPointToGrid, and
 * returns as view pixels to MoveTrackCursor. The cursor's cross-hair and pen-tip ghost are drawn
 * by XOR, so a second draw at the same place removes them. gTrack and gTrackAt record what is
 * drawn and where, and must change in step with the drawing.
 */
#include "rtx/core/base/ViewDrawing.h"

#include <algorithm>

#include "platform/Scoped.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/MaskDither.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PlaneRows.h"

HWND gViewWindow = nullptr;
HDC gViewDC = nullptr;
LongPoint gCurrentPoint = {0, 0};
// The picture point before snapping or the shift lock moves gCurrentPoint; SetTrackPointFromView
// sets both.
LongPoint gRawPoint = {0, 0};
LongPoint gViewPointerPoint = {0, 0};
bool gShiftDown = false;
const Colorpctldef* gPenTipPicture = nullptr;

namespace {

// Side in view pixels of one picture pixel, as last set by SetPixelCellSize.
int32_t gCellSize = 1;

// Track cursor state: bit 0 cross-hair, bit 1 ghost, bit 6 tracking, bit 7 drawn.
enum : uint8_t { kCrossHair = 0x01, kGhost = 0x02, kTracking = 0x40, kDrawn = 0x80 };
uint8_t gTrack = 0;
// Where the cursor was last put, in view pixels; -1, -1 stands for nowhere.
LongPoint gTrackAt = {-1, -1};
// Allocated by SetViewCursor when a mode asks for a ghost, freed by DestroyGhostImage.
GhostImage* gGhost = nullptr;
int32_t gCursorMode = 0;

// Draws the parts that are on at the position (cross-hair first, then the ghost).
void DrawTrackParts(int32_t x, int32_t y) {
  // kGhost is set only while a ghost record with a bitmap exists and is cleared before the record
  // is freed, so gGhost needs no null test here.
  if (gTrack & kGhost) {
    gGhost->x = x - gGhost->hotX;
    gGhost->y = y - gGhost->hotY;
    DrawGhost();
    gTrack |= kDrawn;
  }
  if (gTrack & kCrossHair) {
    DrawCrossHair(x, y);
    gTrack |= kDrawn;
  }
}

// Truncates toward zero: at scale 4, 30 gives 7. The 64-bit product keeps large values from
// overflowing.
int32_t Scaled(int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * gViewScale / 16); }

}  // namespace

int32_t SetViewDrawColor(uint32_t colour, uint32_t mode) {
  if (!gViewDC) return 0;
  // The mode travels in the top byte, so the colour is masked first to keep its own high bits out
  // of it.
  return SetDrawColor(gViewDC, (colour & 0xFFFFFF) + (mode << 24));
}

// R2_NOT inverts what lies under the line whatever the pen colour, so the same call again removes
// it.
void DrawXorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!gViewDC) return;
  const int previous = SetROP2(gViewDC, R2_NOT);
  DrawLine(gViewDC, x1, y1, x2, y2);
  SetROP2(gViewDC, previous);
}

void FillViewRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t mode) {
  if (!gViewDC) return;
  // Both corners belong to the rectangle: from 2 to 5 is 4 dots.
  const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  // Mode 1 inverts and ignores the colour; repeating the call restores the view.
  if (mode == 1) {
    PatBlt(gViewDC, x1, y1, w, h, DSTINVERT);
    return;
  }
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(SwapRedBlue(colour & 0xFFFFFF)));
  ScopedSelectObject select(gViewDC, brush.Get());
  PatBlt(gViewDC, x1, y1, w, h, PATCOPY);
}

// The cell size does not follow gViewScale by itself: call this after the scale changes and before
// PaintPixelCell. At 1:1 and below a cell is one dot.
void SetPixelCellSize() {
  switch (gViewScale) {
    case 32: gCellSize = 2; break;
    case 64: gCellSize = 4; break;
    case 96: gCellSize = 6; break;
    case 128: gCellSize = 8; break;
    case 256: gCellSize = 16; break;
    default: gCellSize = 1;
  }
}

int32_t PixelCellSize() { return gCellSize; }

// x and y are the cell's top left corner in view pixels, not picture pixels.
void PaintPixelCell(int32_t x, int32_t y) {
  if (gViewDC) PatBlt(gViewDC, x, y, gCellSize, gCellSize, CellRasterOperation());
}

void DrawPictureZoomed(const Colorpctldef* picture, int32_t x, int32_t y) {
  if (!gViewDC) return;
  const PalletDef* palette = gCurrentPicture ? gCurrentPicture->palette : nullptr;
  if (gViewScale == 16) {
    DrawPicture(gViewDC, x, y, picture, palette);
    return;
  }
  BITMAPINFO* info = MakeBitmapInfo(picture, palette);
  if (!info) return;
  const int32_t w = static_cast<int32_t>(picture->width), h = static_cast<int32_t>(picture->height);
  // A negative height tells the platform that the rows run from the top down.
  info->bmiHeader.biHeight = -h;
  // COLORONCOLOR drops rows and columns when shrinking instead of combining them, so no dots merge
  // into wrong colours.
  const int previous = SetStretchBltMode(gViewDC, COLORONCOLOR);
  StretchDIBits(gViewDC, x, y, Scaled(w), Scaled(h), 0, 0, w, h, picture->pixels, info,
                DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(gViewDC, previous);
  FreeBlock(info);
}

void DrawMonoPicture(const Colorpctldef* picture, int32_t x, int32_t y) {
  if (!gViewDC) return;
  const int32_t w = static_cast<int32_t>(picture->width), h = static_cast<int32_t>(picture->height);
  const COLORREF own = SwapRedBlue(picture->color1 & 0xFFFFFF);
  BITMAPINFO* info = MakeBitmapInfo(picture, nullptr);
  if (!info) return;
  info->bmiHeader.biHeight = -h;
  // Clear bits take the first colour of the table (black), set bits the second.
  auto pass = [&](COLORREF setColour, DWORD rop) {
    // RGBQUAD holds blue first, the reverse of a COLORREF, so the components are placed one by
    // one.
    info->bmiColors[1] = RGBQUAD{GetBValue(setColour), GetGValue(setColour), GetRValue(setColour), 0};
    StretchDIBits(gViewDC, x, y, Scaled(w), Scaled(h), 0, 0, w, h, picture->pixels, info,
                  DIB_RGB_COLORS, rop);
  };
  const int previous = SetStretchBltMode(gViewDC, COLORONCOLOR);
  switch (picture->dispKind) {
    case 0:
      // The first pass blackens the dots under set bits, so the XOR of the second leaves exactly
      // the picture's own colour there. Clear bits are black in the table, and an XOR with black
      // changes nothing.
      pass(RGB(255, 255, 255), kAndNotSource);
      pass(own, SRCINVERT);
      break;
    case 1:
      // A single XOR, so drawing the picture again at the same place takes it away.
      pass(RGB(0xE0, 0xE0, 0xE0), SRCINVERT);
      break;
    case 2:
      pass(RGB(255, 255, 255), kAndNotSource);
      break;
    default:
      // A plain copy is opaque: clear bits paint black over the view.
      pass(own, SRCCOPY);
  }
  SetStretchBltMode(gViewDC, previous);
  FreeBlock(info);
}

void SetViewCursorCode(int32_t code) { SetWindowCursorByCode(gViewWindow, code); }

const GhostImage* CurrentGhost() { return gGhost; }

// The ghost of the pen-tip picture: a 1-bit tip as it is; an 8-bit tip (a soft brush or a
// stamp) first reduced to the view scale when that is below 1:1, so the dither is seen at
// screen size and the ghost needs no stretching, then dithered to a 1-bit outline.
void BuildGhostImage() {
  // The early returns leave the previous bitmap and measures in place; the ghost record changes
  // only once the new outline is complete.
  if (!gGhost || !gPenTipPicture) return;
  const Colorpctldef* tip = gPenTipPicture;
  if (tip->bits != 1 && tip->bits != 8) return;
  bool stretched = gViewScale != 16;
  // A copy of the record that still points at the tip's own pixels; a 1-bit tip is used this way
  // without a plane of its own.
  Colorpctldef mono = *tip;
  unsigned char* reduced = nullptr;
  unsigned char* outline = nullptr;
  if (tip->bits == 8) {
    Colorpctldef grey = *tip;
    if (gViewScale < 16) {
      // A 3-pixel tip at scale 4 would scale to 0, so at least one pixel is kept.
      grey.width = static_cast<uint32_t>(std::max(1, Scaled(static_cast<int32_t>(tip->width))));
      grey.height = static_cast<uint32_t>(std::max(1, Scaled(static_cast<int32_t>(tip->height))));
      grey.rowBytes = static_cast<int32_t>(PlaneRowBytes(static_cast<int32_t>(grey.width), 8));
      // The reduced plane is made without a mask, so the copied record must not go on pointing at
      // the full-size mask of the tip.
      grey.flags &= ~(CPF_MASK | CPF_MASK8);
      grey.mask = nullptr;
      reduced = static_cast<unsigned char*>(AllocZeroed(static_cast<uint32_t>(grey.rowBytes) * grey.height));
      if (!reduced || !ExptoMEM(tip, static_cast<int>(grey.width), static_cast<int>(grey.height),
                                reinterpret_cast<char*>(reduced), nullptr)) {
        FreeBlock(reduced);
        return;
      }
      grey.pixels = reduced;
      // The reduced tip already has screen size; stretching it again in DrawGhost would shrink it
      // twice.
      stretched = false;
    }
    mono = grey;
    mono.bits = 1;
    mono.rowBytes = static_cast<int32_t>(PlaneRowBytes(static_cast<int32_t>(grey.width), 1));
    outline = static_cast<unsigned char*>(AllocZeroed(static_cast<uint32_t>(mono.rowBytes) * mono.height));
    if (!outline) {
      FreeBlock(reduced);
      return;
    }
    ConvertMaskToCurrentPalette(&grey, outline);
    mono.pixels = outline;
  }
  gGhost->stretched = stretched;
  gGhost->width = static_cast<int32_t>(mono.width);
  gGhost->height = static_cast<int32_t>(mono.height);
  if (stretched) {
    // The hot spot is in view pixels in both branches. A 20-pixel tip at scale 32 is drawn 40
    // wide, so its middle is 20.
    gGhost->hotX = Scaled(static_cast<int32_t>(tip->width)) / 2;
    gGhost->hotY = Scaled(static_cast<int32_t>(tip->height)) / 2;
  } else {
    gGhost->hotX = gGhost->width / 2;
    gGhost->hotY = gGhost->height / 2;
  }
  if (gGhost->bitmap) DeleteObject(gGhost->bitmap);
  gGhost->bitmap = MakeMonoBitmap(0x80000000u | mono.width, gGhost->height, mono.pixels);
  // mono.pixels points into outline for an 8-bit tip, so the planes are released only after the
  // bitmap is made.
  FreeBlock(outline);
  FreeBlock(reduced);
}

// Set bits invert the view, clear bits leave it.
void DrawGhost() {
  // Draws at the position stored in the ghost record, which lets XorTrackCursor erase it where it
  // was last drawn.
  if (!gViewDC || !gGhost || !gGhost->bitmap) return;
  ScopedCreateDC memory(CreateCompatibleDC(gViewDC));
  if (!memory) return;
  ScopedSelectObject select(memory.Get(), gGhost->bitmap);
  // In a blit from a 1-bit bitmap, clear bits take the text colour and set bits the background
  // colour. Black leaves the view under SRCINVERT and white inverts it, so these colours must be
  // set whatever the context held.
  const COLORREF text = SetTextColor(gViewDC, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(gViewDC, RGB(255, 255, 255));
  if (gGhost->stretched)
    StretchBlt(gViewDC, gGhost->x, gGhost->y, Scaled(gGhost->width), Scaled(gGhost->height),
               memory.Get(), 0, 0, gGhost->width, gGhost->height, SRCINVERT);
  else
    BitBlt(gViewDC, gGhost->x, gGhost->y, gGhost->width, gGhost->height, memory.Get(), 0, 0,
           SRCINVERT);
  SetTextColor(gViewDC, text);
  SetBkColor(gViewDC, back);
}

void DestroyGhostImage() {
  gTrack &= static_cast<uint8_t>(~kGhost);
  if (!gGhost) return;
  // The ghost record is raw memory from the block allocator, where no owner's destructor
  // would run: its bitmap is deleted by hand, here and where it is replaced.
  if (gGhost->bitmap) DeleteObject(gGhost->bitmap);
  FreeBlock(gGhost);
  gGhost = nullptr;
}

// Bit 0x80 of the mode asks for the ghost and the low seven bits are the cursor code, 60 when they
// are zero: 0x85 gives code 5, 0x80 gives 60. The previous mode is returned so that a caller can
// put it back.
int32_t SetViewCursor(int32_t mode) {
  const int32_t previous = gCursorMode;
  gCursorMode = mode;
  int32_t code;
  if (mode & 0x80) {
    if (!gGhost) {
      gGhost = static_cast<GhostImage*>(AllocZeroed(sizeof(GhostImage)));
      if (gGhost) {
        // A cursor already on screen was drawn without the ghost. It is erased with the old set of
        // parts and drawn again at the same place with the new one; setting kGhost first would
        // make the erasing XOR draw a ghost that was not there.
        const bool drawn = (gTrack & kDrawn) != 0;
        if (drawn) {
          XorTrackCursor();
          gTrack &= static_cast<uint8_t>(~kDrawn);
        }
        BuildGhostImage();
        if (gGhost->bitmap) gTrack |= kGhost;
        if (drawn) DrawTrackParts(gTrackAt.x, gTrackAt.y);
      }
    }
    code = (mode & 0x7F) ? (mode & 0x7F) : 60;
    // A ghost that already exists is used as it is; after a change of tip or scale BuildGhostImage
    // has to be called separately.
    if (gGhost && gGhost->bitmap) gTrack |= kGhost;
  } else {
    // Erasing needs the bitmap that was drawn, so it comes before the ghost is destroyed.
    if (gTrack & kGhost) EraseTrackCursor();
    DestroyGhostImage();
    code = mode;
  }
  SetViewCursorCode(code);
  return previous;
}

void EnableTrackCursor() {
  gTrack |= kTracking;
  if (gGhost && gGhost->bitmap) gTrack |= kGhost;
}

void ShowTrackCursor() {
  int32_t vx, vy;
  PictureToView(gCurrentPoint.x, gCurrentPoint.y, &vx, &vy);
  // Tracking must be on first, as MoveTrackCursor does nothing without it.
  EnableTrackCursor();
  MoveTrackCursor(vx, vy);
}

bool HideTrackCursor() {
  const bool was = (gTrack & kTracking) != 0;
  // Erased while tracking is still on, for the same reason. The result tells a caller whether to
  // show the cursor again.
  MoveTrackCursor(-1, -1);
  gTrack &= static_cast<uint8_t>(~kTracking);
  return was;
}

void EraseTrackCursor() {
  if (gTrack & kDrawn) MoveTrackCursor(-1, -1);
}

// Leaves kDrawn alone, so two calls in a row restore the screen; a caller that means to erase
// clears the bit itself.
void XorTrackCursor() {
  if (!(gTrack & kDrawn)) return;
  if (gTrack & kCrossHair) DrawCrossHair(gTrackAt.x, gTrackAt.y);
  if ((gTrack & kGhost) && gGhost) DrawGhost();
}

void MoveTrackCursor(int32_t x, int32_t y) {
  // An unchanged position returns at once, which avoids flicker but also means that a part
  // switched on meanwhile is not drawn until the pointer moves.
  if (!(gTrack & kTracking) || (x == gTrackAt.x && y == gTrackAt.y)) return;
  // The old place is erased first, because DrawTrackParts overwrites the ghost position that the
  // erasing draw relies on.
  if (gTrackAt.x != -1) {
    XorTrackCursor();
    gTrack &= static_cast<uint8_t>(~kDrawn);
  }
  if (x != -1 && y != -1) DrawTrackParts(x, y);
  gTrackAt = LongPoint{x, y};
}

// Changes the bit without drawing. Since XorTrackCursor goes by the current bits, erase the cursor
// before switching the cross-hair.
void SetCrossHairCursor(bool on) {
  if (on)
    gTrack |= kCrossHair;
  else
    gTrack &= static_cast<uint8_t>(~kCrossHair);
}

bool CrossHairCursorOn() { return (gTrack & kCrossHair) != 0; }

bool TrackCursorDrawn() { return (gTrack & kDrawn) != 0; }

// Inverted with a striped brush, so drawing it twice at one place erases it.
void DrawCrossHair(int32_t x, int32_t y) {
  if (!gViewDC || !gCurrentPicture) return;
  int32_t right, bottom;
  // The lines run over the picture's extent in the view, not over the whole window.
  PictureToView(gCurrentPicture->width, gCurrentPicture->height, &right, &bottom);
  static const unsigned char kStripe[8] = {0xE1, 0xC3, 0x87, 0x0E, 0x1C, 0x38, 0x70, 0xE0};
  ScopedGdiObject<HBITMAP> tile(MakeMonoBitmap(8, 8, kStripe));
  ScopedGdiObject<HBRUSH> brush(CreatePatternBrush(tile.Get()));
  if (!brush) return;
  // A brush made from a 1-bit tile takes its two colours from the context. XOR with black leaves a
  // dot and XOR with 0xC0C0C0 changes it, giving the stripes; the erasing draw needs the same two
  // colours.
  const COLORREF text = SetTextColor(gViewDC, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(gViewDC, RGB(0xC0, 0xC0, 0xC0));
  {
    ScopedSelectObject select(gViewDC, brush.Get());
    PatBlt(gViewDC, 0, y, right, 1, PATINVERT);
    PatBlt(gViewDC, x, 0, 1, bottom, PATINVERT);
  }
  SetTextColor(gViewDC, text);
  SetBkColor(gViewDC, back);
  SetROP2(gViewDC, R2_NOT);
}

// At scale 32 the view position 37 becomes picture pixel 18: the division drops the position
// inside the pixel.
void SetTrackPointFromView() {
  gCurrentPoint.x = gViewPointerPoint.x * 16 / gViewScale;
  gCurrentPoint.y = gViewPointerPoint.y * 16 / gViewScale;
  gRawPoint = gCurrentPoint;
}

namespace {

// One axis: v in pixels at resolution dpi.
int32_t SnapAxis(int32_t v, int32_t step, uint32_t unit, int32_t dpi) {
  // A step of zero or less means no grid on this axis and also keeps the modulo below from
  // dividing by zero.
  if (step <= 0) return v;
  auto round = [step](int32_t m) {
    const int32_t r = m % step;
    // Rounds to the nearest multiple, an exact half going down: with step 10, 15 gives 10 and 16
    // gives 20.
    return m - r + (step / 2 < r ? step : 0);
  };
  switch (unit) {
    case 0:
      return round(v);
    case 1:
      if (dpi <= 0) return v;
      // The step counts tenths of a millimetre, 254 to the inch. At 300 dpi with step 50, pixel
      // 100 is 84 tenths, rounds to 100 and comes back as pixel 118.
      return dpi * round(v * 254 / dpi) / 254;
    case 2:
      if (dpi <= 0) return v;
      // Here the step counts hundredths of an inch: at 300 dpi with step 25, pixel 100 is 33,
      // rounds to 25 and comes back as 75.
      return dpi * round(v * 100 / dpi) / 100;
    default:
      return v;
  }
}

}  // namespace

void SnapTrackPointToGrid(const GridSettings& grid) {
  if ((grid.flags & 0x40) && gCurrentPicture) {
    const EdRect picture{0, gCurrentPicture->width - 1, 0, gCurrentPicture->height - 1};
    // A point outside the picture is not snapped, so dragging beyond the edge stays free.
    if (PointInRect(gCurrentPoint.x, gCurrentPoint.y, &picture)) {
      const uint32_t unit = grid.flags & 3;
      if (grid.flags & 0x10)
        gCurrentPoint.x = SnapAxis(gCurrentPoint.x, grid.stepX, unit, gCurrentPicture->xDpi);
      if (grid.flags & 0x20)
        gCurrentPoint.y = SnapAxis(gCurrentPoint.y, grid.stepY, unit, gCurrentPicture->yDpi);
    }
  }
  // This runs with the grid off too: the pointer position is derived again from the picture point,
  // so at scale 32 a pointer at 37 moves to 36, the start of its pixel.
  int32_t vx, vy;
  PictureToView(gCurrentPoint.x, gCurrentPoint.y, &vx, &vy);
  gViewPointerPoint = LongPoint{vx, vy};
  MoveTrackCursor(vx, vy);
}

// Moves gCurrentPoint only; the view pointer and the drawn cursor stay where they are. Returns 1
// when shift is down, even if the point was already in line.
int32_t ShiftLockPoint(int32_t mode, int32_t anchorX, int32_t anchorY) {
  if (!gShiftDown) return 0;
  int32_t dx = gCurrentPoint.x - anchorX, dy = gCurrentPoint.y - anchorY;
  if (mode == 1) {
    const int32_t ax = Abs(dx), ay = Abs(dy);
    // The longer distance is used on both axes, which gives a square or a 45-degree line. From
    // anchor (10, 10) the point (13, 4) becomes (16, 4).
    const int32_t d = ax > ay ? ax : ay;
    gCurrentPoint.x = anchorX + (dx < 0 ? -d : d);
    gCurrentPoint.y = anchorY + (dy < 0 ? -d : d);
  } else if (Abs(dx) < Abs(dy)) {
    // The axis with the smaller offset is held at the anchor; on a tie y is held and the line runs
    // horizontally.
    gCurrentPoint.x = anchorX;
  } else {
    gCurrentPoint.y = anchorY;
  }
  return 1;
}
