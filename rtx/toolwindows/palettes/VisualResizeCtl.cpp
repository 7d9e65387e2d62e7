/*
 * Turns mouse drags in a small child window into a pen tip or a spray radius. The base class runs
 * the drag: a press records the pointer and lets the subclass place its anchor, captured moves
 * hand the shifted corner to ResizeTo, and a release or a lost capture ends it with a last notice
 * to the parent. Painting reads radius_, which the subclasses keep in step with their size. The
 * pen tip itself is not stored here but fetched again at each paint, so Update has to follow a tip
 * change made elsewhere.
 */
#include "rtx/toolwindows/palettes/VisualResizeCtl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Scoped.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/raster/PenTips.h"

namespace {

constexpr int kLargestTip = 64, kSmallestSpray = 4, kLargestSpray = 50;
constexpr COLORREF kHandleColour = RGB(0, 0, 160);


// Both corners are inclusive: FillRect leaves out its right and bottom edge, hence the + 1, and
// equal corners paint one pixel.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right + 1, bottom + 1};
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &r, brush.Get());
}

HCURSOR ResizeCursor(int id) {
  HCURSOR cursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  return cursor ? cursor : ::LoadCursorA(nullptr, id == kResizeCursorNesw ? IDC_SIZENESW : IDC_SIZENWSE);
}

}  // namespace

// The + 1 counts the centre dot, so a drag gives odd sides, or 64 at the stop: 18 makes 21, and -4
// makes 65, cut to 64.
int DraggedTipSide(int at) { return std::min(2 * std::abs(VisualResizeCtl::kCentre - at) + 1, kLargestTip); }

int DraggedSprayRadius(int x, int y) {
  const int dx = VisualResizeCtl::kCentre - x, dy = VisualResizeCtl::kCentre - y;
  const int64_t squared = (int64_t)dx * dx + (int64_t)dy * dy;
  // Counts up to the largest r whose square still fits: offsets of 3 and 4 give 25 and so 5;
  // offsets of 2 and 2 give 2, which the clamp lifts to 4.
  int64_t r = 0;
  while ((r + 1) * (r + 1) <= squared) ++r;
  return (int)std::clamp<int64_t>(r, kSmallestSpray, kLargestSpray);
}

void DrawTipPicture(HDC dc, const Colorpctldef* tip, int x0, int y0) {
  if (!tip || !tip->pixels || !tip->width || !tip->height) return;
  const int w = (int)tip->width, h = (int)tip->height;
  BITMAPINFO bi{};
  // The negative height makes the section top-down, so row y of the tip is row y of the bits;
  // 32-bit rows need no padding.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  ScopedGdiObject<HBITMAP> dib(::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  if (!dib || !memory) return;
  // Declared last and so destroyed first, before the DC and the bitmap it refers to.
  ScopedSelectObject chosen(memory.Get(), dib.Get());
  ::BitBlt(memory.Get(), 0, 0, w, h, dc, x0, y0, SRCCOPY);
  ::GdiFlush();
  // GDI may batch the copy of the background; the flush above completes it before the bits are
  // touched directly.
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = tip->pixels + (size_t)y * (uint32_t)tip->rowBytes;
    for (int x = 0; x < w; ++x) {
      // Coverage through the inverted grey ramp: full coverage black.
      const int coverage = tip->bits == 8 ? row[x] : (GetBit(row, x) ? 255 : 0);
      // Dots without coverage keep the background copied from the target.
      if (coverage == 0) continue;
      const uint32_t grey = (uint32_t)(255 - coverage);
      out[(size_t)y * w + x] = grey << 16 | grey << 8 | grey;
    }
  }
  ::BitBlt(dc, x0, y0, w, h, memory.Get(), 0, 0, SRCCOPY);
}

// ---- VisualResizeCtl ----

DEFINE_RESPONSE_TABLE1(VisualResizeCtl, RControl)
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureLost),
  EV_MESSAGE(WM_CANCELMODE, EvCaptureLost),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so the most derived class initialises it; that is why both subclasses
// name it again.
VisualResizeCtl::VisualResizeCtl(TWindow* parent, int id, int x, int y)
    : TWindow(parent, nullptr), RControl(parent, id, "", x, y, kSize, kSize) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void VisualResizeCtl::GetWindowClass(WNDCLASSA& wc) {
  RControl::GetWindowClass(wc);
  // With a class cursor, the default WM_SETCURSOR handling would put it back over the one
  // EvMouseMove sets.
  wc.hCursor = nullptr;
}

void VisualResizeCtl::NotifyParent(UINT code) {
  if (Parent && Parent->GetHandle())
    ::SendMessageA(Parent->GetHandle(), WM_COMMAND, MAKEWPARAM(Attr.Id, code), (LPARAM)HWindow);
}

LRESULT VisualResizeCtl::EvPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  FillBox(dc, 0, 0, kSize - 1, kSize - 1, ::GetSysColor(COLOR_WINDOW));
  // At the largest shown half-side, 25, the frame lies at 2 and 54 and the handles reach 1 and 55,
  // which leaves the outermost dots for the raised frame.
  const int r = std::min(radius_, kLargestShown);
  const RECT square{kCentre - r, kCentre - r, kCentre + r, kCentre + r};
  {
    // The clip crops a tip larger than the square; it must be undone before the frame and handles,
    // which lie outside it.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, square.left, square.top, square.right + 1, square.bottom + 1);
    DrawShape(dc, square, r);
    ::RestoreDC(dc, saved);
  }
  // A one-pixel frame just outside the square, and a handle at each of its corners; handles
  // with centre dots tell that the square stands for a larger size.
  const int f = r + 1;
  FillBox(dc, kCentre - f, kCentre - f, kCentre + f, kCentre - f, RGB(0, 0, 0));
  FillBox(dc, kCentre - f, kCentre + f, kCentre + f, kCentre + f, RGB(0, 0, 0));
  FillBox(dc, kCentre - f, kCentre - f, kCentre - f, kCentre + f, RGB(0, 0, 0));
  FillBox(dc, kCentre + f, kCentre - f, kCentre + f, kCentre + f, RGB(0, 0, 0));
  const bool larger = radius_ > kLargestShown;
  for (const int cx : {kCentre - f, kCentre + f})
    for (const int cy : {kCentre - f, kCentre + f}) {
      FillBox(dc, cx - 1, cy - 1, cx + 1, cy + 1, larger ? kHandleColour : RGB(0, 0, 0));
      if (larger) FillBox(dc, cx, cy, cx, cy, RGB(255, 255, 255));
    }
  DrawRaisedFrame(dc, 0, 0, kSize - 1, kSize - 1, true);
  ::EndPaint(HWindow, &ps);
  return 0;
}

LRESULT VisualResizeCtl::EvLButtonDown(WPARAM keys, LPARAM lp) {
  if (dragging_) return 0;
  keys_ = (UINT)keys;
  ::SetCapture(HWindow);
  // Read as signed, since captured moves can lie left of or above the control. BeginDrag needs
  // press_ to choose the corner.
  press_ = POINT{(short)LOWORD(lp), (short)HIWORD(lp)};
  BeginDrag();
  dragging_ = true;
  return 0;
}

LRESULT VisualResizeCtl::EvMouseMove(WPARAM keys, LPARAM lp) {
  keys_ = (UINT)keys;
  const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  if (dragging_) {
    // Only the distance moved since the press counts, so a grab beside the corner makes no jump:
    // anchor 18, press at 5 and pointer at 3 give 16, a tip side of 25. Painting fills the whole
    // control, so no erase is asked.
    if (ResizeTo(anchor_.x + p.x - press_.x, anchor_.y + p.y - press_.y)) ::InvalidateRect(HWindow, nullptr, FALSE);
    return 0;
  }
  const bool nesw = (p.x < kCentre && p.y > kCentre) || (p.x > kCentre && p.y < kCentre);
  ::SetCursor(ResizeCursor(nesw ? kResizeCursorNesw : kResizeCursorNwse));
  return 0;
}

LRESULT VisualResizeCtl::EvLButtonUp(WPARAM keys, LPARAM) {
  keys_ = (UINT)keys;
  if (!dragging_) return 0;
  // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and
  // EvCaptureLost would otherwise notify the parent a second time.
  dragging_ = false;
  ::ReleaseCapture();
  NotifyParent(0);
  return 0;
}

LRESULT VisualResizeCtl::EvCaptureLost(WPARAM, LPARAM) {
  if (dragging_) {
    dragging_ = false;
    // On WM_CANCELMODE the capture can still be held here; on WM_CAPTURECHANGED it has already
    // gone.
    if (::GetCapture() == HWindow) ::ReleaseCapture();
    NotifyParent(0);
  }
  return 0;
}

// ---- VisualPenResize ----

DEFINE_RESPONSE_TABLE1(VisualPenResize, VisualResizeCtl)
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
END_RESPONSE_TABLE;

VisualPenResize::VisualPenResize(TWindow* parent, int id, int x, int y) : TWindow(parent, nullptr), VisualResizeCtl(parent, id, x, y) {
  radius_ = std::max(CurrentTipWidth(), CurrentTipHeight()) / 2;
}

void VisualPenResize::Update() {
  radius_ = std::max(CurrentTipWidth(), CurrentTipHeight()) / 2;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

LRESULT VisualPenResize::EvRButtonDown(WPARAM, LPARAM) {
  if (Parent && Parent->GetHandle()) ::PostMessageA(Parent->GetHandle(), kPenTipMenuMessage, 0, 0);
  return 0;
}

void VisualPenResize::BeginDrag() {
  const int w = CurrentTipWidth(), h = CurrentTipHeight();
  // The centre line counts as the left or upper side. Each axis uses its own half-side, as a tip
  // need not be square.
  anchor_.x = press_.x < kCentre + 1 ? kCentre - w / 2 : kCentre + w / 2;
  anchor_.y = press_.y < kCentre + 1 ? kCentre - h / 2 : kCentre + h / 2;
}

bool VisualPenResize::ResizeTo(int x, int y) {
  int w = DraggedTipSide(x), h = DraggedTipSide(y);
  // The larger side wins: 21 by 9 becomes 21 by 21.
  if ((keys_ & MK_SHIFT) || lock_) w = h = std::max(w, h);
  radius_ = std::max(w, h) / 2;
  MakePenTip(false, w, h);
  // Sent after radius_ and the tip are set, so the owner's handler finds the new size.
  NotifyParent(0x300);
  return true;
}

void VisualPenResize::DrawShape(HDC dc, const RECT&, int) {
  const Colorpctldef* tip = CurrentPenTip();
  if (!tip) return;
  DrawTipPicture(dc, tip, kCentre - (int)tip->width / 2, kCentre - (int)tip->height / 2);
}

// ---- VisualAirResize ----

VisualAirResize::VisualAirResize(TWindow* parent, int id, int x, int y) : TWindow(parent, nullptr), VisualResizeCtl(parent, id, x, y) {
  radius_ = kSmallestSpray;
}

void VisualAirResize::SetRadius(int radius) {
  radius_ = std::clamp(radius, kSmallestSpray, kLargestSpray);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void VisualAirResize::SetSquare(bool square) {
  square_ = square;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void VisualAirResize::BeginDrag() {
  anchor_.x = press_.x < kCentre + 1 ? kCentre - radius_ : kCentre + radius_;
  anchor_.y = press_.y < kCentre + 1 ? kCentre - radius_ : kCentre + radius_;
}

bool VisualAirResize::ResizeTo(int x, int y) {
  const int r = DraggedSprayRadius(x, y);
  // Moves that leave the whole-number radius unchanged neither notify the owner nor repaint.
  if (r == radius_) return false;
  radius_ = r;
  NotifyParent(0);
  return true;
}

void VisualAirResize::DrawShape(HDC dc, const RECT& square, int) {
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  // The null brush keeps the background, and the + 1 brings the outline onto the inclusive edge of
  // the square.
  if (square_) ::Rectangle(dc, square.left, square.top, square.right + 1, square.bottom + 1);
  else ::Ellipse(dc, square.left, square.top, square.right + 1, square.bottom + 1);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
}
