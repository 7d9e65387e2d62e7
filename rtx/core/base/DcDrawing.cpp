/*
 * Draws lines, frames, fills and one-bit pictures through GDI, steered by a colour and mode that
 * SetDrawColor keeps for the whole program. The line helpers use the pen and raster operation
 * selected in the dc, so SetDrawColor has to come first; the pattern and one-bit drawing read the
 * recorded state instead. Transparent drawing takes two blits: one clears the destination under
 * the set bits, the next exclusive-ors the colour into the cleared place. Several fills call
 * SetDrawColor themselves and so leave a new colour and mode behind.
 */
#include "rtx/core/base/DcDrawing.h"

#include <vector>

#include "platform/Scoped.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PictureRecord.h"

COLORREF UiBackColor = RGB(192, 192, 192);

const MonoPattern kBackgroundPattern = {1, 8, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

namespace {

COLORREF gDrawColor = 0;
uint32_t gDrawMode = kDrawCopy;
DWORD gCellRop = PATCOPY;

// Indexed by draw mode, so only modes 0 to 2 may reach it.
const int kLineRop[3] = {R2_COPYPEN, R2_XORPEN, R2_NOT};

// A width of MakeMonoBitmap: the pixel count and the source row bytes.
int32_t MonoWidth(uint32_t width) { return static_cast<int32_t>(width & 0x7FFFFFFF); }
// For 9 pixels, padded rows take (9 + 31) / 32 * 4 = 4 bytes and tight rows (9 + 7) / 8 = 2.
int32_t SourceRowBytes(uint32_t width) {
  const int32_t w = MonoWidth(width);
  return (width & 0x80000000u) ? (w + 31) / 32 * 4 : (w + 7) / 8;
}

// Monochrome rows put on the dc with text colour black and background colour background.
void BlitMono(HDC dc, int32_t x, int32_t y, HBITMAP bitmap, int32_t w, int32_t h,
              COLORREF background, DWORD rop) {
  // When GDI copies a monochrome bitmap to a colour dc, clear bits take the text colour and set
  // bits the background colour. Set bits therefore arrive as background and clear bits as black.
  // The dc keeps both colours afterwards, so the callers restore them.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, background);
  BlitBitmap(dc, bitmap, x, y, w, h, rop);
}

// Draws the polyline with the selected pen.
void Lines(HDC dc, std::initializer_list<POINT> points) {
  auto it = points.begin();
  // LineTo leaves out its end point, but the next segment starts there, so a joint is drawn once
  // and only the last point of the list stays undrawn. The list needs at least one point.
  MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
}

}  // namespace

int32_t SetDrawColor(HDC dc, uint32_t value) {
  const uint32_t mode = value >> 24;
  gDrawColor = SwapRedBlue(value & 0xFFFFFF);
  gDrawMode = mode;
  // Higher modes are only recorded: the dc, its pen and gCellRop stay as they were.
  if (mode > 2) return static_cast<int32_t>(mode);
  // The stock DC pen and brush take the colour: nothing is created that would have to be
  // deleted while still selected into some dc.
  SelectObject(dc, GetStockObject(DC_PEN));
  SelectObject(dc, GetStockObject(DC_BRUSH));
  SetDCPenColor(dc, gDrawColor);
  SetDCBrushColor(dc, gDrawColor);
  gCellRop = mode == kDrawXor ? PATINVERT : PATCOPY;
  return SetROP2(dc, kLineRop[mode]);
}

COLORREF DrawColor() { return gDrawColor; }
uint32_t DrawMode() { return gDrawMode; }
DWORD CellRasterOperation() { return gCellRop; }

void DrawLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Lines(dc, {{x1, y1}, {x2, y2}}); }

void DrawRectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // GDI leaves out the right and bottom edges, hence the added 1: corners (1, 1) and (4, 3) cover
  // 4 x 3 pixels. The inside is filled with the selected brush.
  Rectangle(dc, left, top, right + 1, bottom + 1);
}

void DrawFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t l = left + k, t = top + k, r = right - k, b = bottom - k;
    // Returning to the first corner closes the outline, because the undrawn last point was already
    // drawn as the first one.
    Lines(dc, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
  }
}

void DrawDoubleFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetDrawColor(dc, 0xFFFFFF);
  DrawFrame(dc, left, top, right, bottom, 1);
  // The inner blue is also the draw colour that remains after the call.
  SetDrawColor(dc, 0x0000FF);
  DrawFrame(dc, left + 1, top + 1, right - 1, bottom - 1, 1);
}

void DrawRaisedFrame(HDC dc, int32_t x, int32_t y, int32_t x2, int32_t y2, bool raised) {
  const int previous = GetROP2(dc);
  SetROP2(dc, raised ? R2_BLACK : R2_WHITE);
  // Each polyline omits its last point, so the two share the corners without overlap: (x2, y)
  // belongs to the first and (x, y2) to the second. Both raster operations ignore the pen's
  // colour.
  Lines(dc, {{x2, y}, {x, y}, {x, y2}});
  SetROP2(dc, raised ? R2_WHITE : R2_BLACK);
  Lines(dc, {{x, y2}, {x2, y2}, {x2, y}});
  SetROP2(dc, previous);
}

void Draw3dLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags) {
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor((flags & 0x8000) ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
  const COLORREF first = (flags & 1) ? highlight : shadow;
  const COLORREF second = (flags & 1) ? shadow : highlight;
  int32_t dx = 0, dy = 0;
  // The second line lies beside the first, one row down for a horizontal line and one column right
  // for a vertical one. With bit 15 the offsets stay 0 and it covers the first.
  if (!(flags & 0x8000)) (x1 != x2 ? dy : dx) = 1;
  ScopedGdiObject<HPEN> pen1(CreatePen(PS_SOLID, 1, first));
  ScopedGdiObject<HPEN> pen2(CreatePen(PS_SOLID, 1, second));
  HGDIOBJ old = SelectObject(dc, pen1.Get());
  DrawLine(dc, x1, y1, x2, y2);
  SelectObject(dc, pen2.Get());
  DrawLine(dc, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
  // The pen has to leave the dc before its owner deletes it.
  SelectObject(dc, old);
}

// The second colour of each line is the one that shows.
void Draw3dRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised) {
  // Both values carry bit 15, so the second colour covers the first: 0x8000 ends with the
  // highlight and 0x8001 with the shadow. The far ends get 1 added because DrawLine omits the end
  // point. The left side is drawn last and decides both left corners.
  const uint32_t lit = 0x8000, dark = 0x8001;
  Draw3dLine(dc, left, top, right + 1, top, raised ? lit : dark);
  Draw3dLine(dc, right, top, right, bottom + 1, raised ? dark : lit);
  Draw3dLine(dc, left, bottom, right + 1, bottom, raised ? dark : lit);
  Draw3dLine(dc, left, top, left, bottom + 1, raised ? lit : dark);
}

void FillRectBackground(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(UiBackColor));
  const RECT r{left, top, right + 1, bottom + 1};
  FillRect(dc, &r, brush.Get());
}

void FillRectWithPattern(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const MonoPattern& pattern) {
  if (gDrawMode == kDrawPatternOnBlack) {
    // This replaces the recorded state with black in copy mode, so the pattern below is drawn in
    // black as well and the caller's colour is gone afterwards.
    SetDrawColor(dc, 0);
    Rectangle(dc, left, top, right, bottom);
  }
  const int32_t w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0) return;
  ScopedGdiObject<HBITMAP> tile(MakeMonoBitmap(pattern.widthBytes * 8u, pattern.height, pattern.rows));
  if (!tile) return;
  ScopedGdiObject<HBRUSH> brush(CreatePatternBrush(tile.Get()));
  ScopedGdiObject<HBITMAP> work(CreateBitmap(w, h, 1, 1, nullptr));
  ScopedCreateDC workDC(CreateCompatibleDC(dc));
  if (!brush || !work || !workDC) return;
  {
    // The pattern is laid out from the work bitmap's corner, so it starts at the rectangle's top
    // left wherever that lies. The inner scope ends the selections before BlitMono, because a
    // bitmap can be selected into only one dc at a time.
    ScopedSelectObject selectWork(workDC.Get(), work.Get());
    ScopedSelectObject selectBrush(workDC.Get(), brush.Get());
    PatBlt(workDC.Get(), 0, 0, w, h, PATCOPY);
  }
  const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  // Set bits arrive white and clear the destination to 0, then exclusive-or with the draw colour
  // leaves exactly that colour. Clear bits arrive black in both passes and change nothing.
  BlitMono(dc, left, top, work.Get(), w, h, RGB(255, 255, 255), kAndNotSource);
  BlitMono(dc, left, top, work.Get(), w, h, gDrawColor, SRCINVERT);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

void FillRectBackgroundPattern(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // UiBackColor is a platform colour while SetDrawColor expects a program colour, so it is swapped
  // here and swapped back there.
  SetDrawColor(dc, SwapRedBlue(UiBackColor));
  FillRectWithPattern(dc, left, top, right, bottom, kBackgroundPattern);
}

void FillRectColor(HDC dc, uint32_t value, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
  // Without a current picture the value counts as a colour; otherwise a picture below 24 bits
  // makes it an index into the palette selected in the dc.
  const bool fullColour = !gCurrentPicture || gCurrentPicture->bits >= 24;
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(
      fullColour ? SwapRedBlue(value & 0xFFFFFF) : PALETTEINDEX(value & 0xFFFF)));
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush.Get());
}

void GetWorkArea(RECT* area) {
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, area, 0))
    *area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void KeepWholeOnWorkArea(int& x, int& y, int width, int height) {
  RECT area{};
  GetWorkArea(&area);
  KeepWholeInArea(x, y, width, height, area);
}

void KeepWholeInArea(int& x, int& y, int width, int height, const RECT& area) {
  // For an area from 0 to 1000, a width of 1200 at x = 50 first gives x = -200, which the
  // left-edge test then raises to 0.
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
}

int ClampTopToScreen(int top, int height) {
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 768 high, a top of 700 with height 200 becomes 568; a pop-up taller than the
  // screen ends at 0.
  if (top + height > screen) top = screen - height;
  return top < 0 ? 0 : top;
}

HBITMAP MakeMonoBitmap(uint32_t width, int32_t height, const unsigned char* bits) {
  const int32_t w = MonoWidth(width);
  if (w <= 0 || height <= 0) return nullptr;
  // CreateBitmap wants rows of whole 16-bit words. At 17 pixels a tight source row has 3 bytes and
  // the copy 4, the last staying 0; the source's own padding is not copied.
  const int32_t from = SourceRowBytes(width), to = (w + 15) / 16 * 2;
  std::vector<unsigned char> rows(static_cast<size_t>(to) * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t k = 0; k < (w + 7) / 8; ++k) rows[y * to + k] = bits[y * from + k];
  return CreateBitmap(w, height, 1, 1, rows.data());
}

void DrawBitmapRop(HDC dc, int32_t x, int32_t y, HBITMAP bitmap, DWORD rop) {
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return;
  ScopedCreateDC memory(CreateCompatibleDC(dc));
  if (!memory) return;
  SetMapMode(memory.Get(), GetMapMode(dc));
  ScopedSelectObject select(memory.Get(), bitmap);
  POINT size{info.bmWidth, info.bmHeight};
  // BitBlt takes logical units, so the pixel size is converted through the dc's mapping.
  DPtoLP(dc, &size, 1);
  BitBlt(dc, x, y, size.x, size.y, memory.Get(), 0, 0, rop);
}

void BlitBitmap(HDC dc, HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) {
  ScopedCreateDC memory(CreateCompatibleDC(dc));
  if (!memory) return;
  ScopedSelectObject select(memory.Get(), bitmap);
  BitBlt(dc, x, y, w, h, memory.Get(), 0, 0, rop);
}

void DrawMonoBits(HDC dc, int32_t x, int32_t y, uint32_t width, int32_t height,
                  const unsigned char* bits) {
  ScopedGdiObject<HBITMAP> bitmap(MakeMonoBitmap(width, height, bits));
  if (!bitmap) return;
  const int32_t w = MonoWidth(width);
  const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  switch (gDrawMode) {
    case kDrawCopy:
      BlitMono(dc, x, y, bitmap.Get(), w, height, RGB(255, 255, 255), kAndNotSource);
      BlitMono(dc, x, y, bitmap.Get(), w, height, gDrawColor, SRCINVERT);
      break;
    case kDrawXor:
      // The draw colour plays no part here: a destination of 0x808080 under a set bit becomes
      // 0x404040, and drawing the same bits again restores it.
      BlitMono(dc, x, y, bitmap.Get(), w, height, RGB(192, 192, 192), SRCINVERT);
      break;
    case kDrawInvert:
      BlitMono(dc, x, y, bitmap.Get(), w, height, RGB(255, 255, 255), kAndNotSource);
      break;
    default:
      // Each mode above 2 ends here, and clear bits paint black.
      BlitMono(dc, x, y, bitmap.Get(), w, height, gDrawColor, SRCCOPY);
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

void DrawMaskedBitmap(HDC dc, int32_t x, int32_t y, HBITMAP image, HBITMAP mask) {
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
  // The mask has to go first, so that the image meets zeros under it. Outside the mask only black
  // image pixels leave the destination unchanged.
  DrawBitmapRop(dc, x, y, mask, kAndNotSource);
  DrawBitmapRop(dc, x, y, image, SRCINVERT);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}
