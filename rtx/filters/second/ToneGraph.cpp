/*
 * Edits tone curves held as 128 samples of 0 to 127 per component, with a parallel list of control
 * points. A left press picks or inserts a point, or starts a freehand stroke; each mouse move then
 * rewrites the samples, and the release applies the last position before telling the parent. The
 * samples are what is painted and stored, while the points serve as handles from which the two
 * point methods recompute them. Index 0 and index count - 1 of a point list are guards outside the
 * grid, so the usable points run from 1 to count - 2. Freehand strokes leave the points behind,
 * which a stale flag records until they are rebuilt.
 */
#include "rtx/filters/second/ToneGraph.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/DcDrawing.h"

namespace {

constexpr int32_t kOrigin = 6;  // the grid's top-left pixel
constexpr int kPenCursor = 19, kShiftCursor = 22;

int32_t Clamp127(int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
// Rounds to the nearest multiple of 16, halves upward: 7 gives 0, 8 gives 16, and 120 to 127 give
// 128, one past the last sample.
int32_t Snap16(int32_t column) { return (column + 8) / 16 * 16; }
// Zero at s = 0 and s = 1, so the curvature terms vanish at the control points and the spline
// passes through them.
float SplineBasis(float s) { return s * s * s - s; }

HCURSOR ProgramCursor(int id, LPCSTR fallback) {
  HCURSOR c = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  return c ? c : ::LoadCursorA(nullptr, fallback);
}

}  // namespace

void DrawLevelLine(LineEnds line, uint8_t* table) {
  // LineEnds lists both x values before both y values, whereas StepLine takes them point by point.
  // The table must cover each x on the line.
  StepLine(line.x1, line.y1, line.x2, line.y2, true, [table](int32_t x, int32_t y) { table[x] = (uint8_t)y; });
}

void RegisterToneGraphClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // A second call finds the class already registered and leaves it alone.
  if (::GetClassInfoA(module, "ToneGraph", &wc)) return;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "ToneGraph";
  ::RegisterClassA(&wc);
}

DEFINE_RESPONSE_TABLE1(ToneGraph, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_CONTEXTMENU,
  EV_WM_SETCURSOR,
END_RESPONSE_TABLE;

ToneGraph::ToneGraph(TWindow* parent, int controlId, const uint8_t* tables)
    : TWindow(parent, nullptr, nullptr), RControl(parent, controlId) {
  // LoadComponent works on the current component, so the member itself is the loop counter. It
  // ends at 4, which is no valid index, and has to be set back before anything else uses it.
  for (component_ = 0; component_ < 4; ++component_) LoadComponent(tables);
  component_ = 0;
  // The end points take their levels from the samples, so the tables must be loaded first.
  ResetPoints();
}

void ToneGraph::SelectComponent(int32_t component) { component_ = std::clamp(component, 0, 3); }

void ToneGraph::LoadComponent(const uint8_t* tables) {
  const uint8_t* table = tables + 256 * component_;
  // Takes the even entries and halves them, so the low bit is lost: an entry of 255 becomes sample
  // 127 and is stored back as 254.
  for (int i = 0; i < 128; ++i) samples_[component_][i] = (uint8_t)(table[2 * i] >> 1);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ToneGraph::StoreComponent(uint8_t* tables) const {
  uint8_t* table = tables + 256 * component_;
  for (int i = 0; i < 128; ++i) table[2 * i] = table[2 * i + 1] = (uint8_t)(2 * samples_[component_][i]);
}

void ToneGraph::ResetPoints() {
  for (int c = 0; c < 4; ++c) {
    Point* p = points_[c];
    p[0] = {-100, 0};
    p[1] = {0, samples_[c][0]};
    // The right end sits at x = 128 although the samples stop at 127, which keeps the point
    // spacing a multiple of 16. Code that indexes samples by a point's x has to limit it to 127.
    p[2] = {128, samples_[c][127]};
    p[3] = {300, 0};
    counts_[c] = 4;
  }
  selected_ = 0;
  pointsStale_ = 0;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ToneGraph::SetMethod(int32_t method) {
  method_ = std::clamp(method, 0, 2);
  if (method_ == kToneTrace) smoothing_ = 11;
  // After a freehand stroke the old points no longer lie on the curve. The reset covers all four
  // components and leaves the samples as they are.
  if (pointsStale_) ResetPoints();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ToneGraph::Invert() {
  for (uint8_t& s : samples_[component_]) s = (uint8_t)(127 - s);
  if (method_ != kToneTrace)
    for (int i = 1; i <= counts_[component_] - 2; ++i)
      points_[component_][i].level = (int16_t)(127 - points_[component_][i].level);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ToneGraph::PointsFromCurve(int32_t k) {
  Point* p = points_[component_];
  const uint8_t* s = samples_[component_];
  // The guards lie far above or below the grid, on the side the curve's end is nearer to. The
  // right one is a knot of the spline and so bends its last stretch; MakeSpline does not read the
  // left one.
  p[0] = {-100, (int16_t)(s[0] > 63 ? 256 : -128)};
  for (int32_t j = 0; j <= k - 3; ++j) {
    // k counts the two guards, so k - 2 points lie on the curve. The callers' 11, 7 and 5 give
    // steps of 16, 32 and 64, which divide 128 exactly and put the last point at x = 128.
    const int32_t x = 128 / (k - 3) * j;
    p[j + 1] = {(int16_t)x, s[std::min(x, 127)]};
  }
  p[k - 1] = {300, (int16_t)(s[127] > 63 ? 256 : -128)};
  counts_[component_] = k;
}

void ToneGraph::Smooth() {
  if (method_ != kToneTrace) return;
  PointsFromCurve(smoothing_);
  MakeSpline();
  for (int32_t i = 0; i < 128; ++i) samples_[component_][i] = (uint8_t)Clamp127(EvalSpline(i));
  // Each further call uses fewer points and so flattens the curve more, staying at 5 until a new
  // stroke or SetMethod starts again at 11.
  smoothing_ = smoothing_ == 11 ? 7 : 5;
  // The points were just taken from the curve, so a later change of method can keep them.
  pointsStale_ = 0;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// A natural cubic spline through points 1 .. n (n = count - 1: from the x = 0 point to the
// right guard): the tridiagonal system solved with integer diagonals as the editor always
// has, so that the same drag gives the same curve.
void ToneGraph::MakeSpline() {
  const Point* pt = points_[component_];
  const int32_t n = counts_[component_] - 1;
  int32_t d[kMaxPoints + 1]{}, u[kMaxPoints + 1]{};
  float w[kMaxPoints + 1]{};
  for (int32_t i = 1; i <= n - 1; ++i) u[i] = pt[i + 1].x - pt[i].x;
  for (int32_t i = 2; i <= n - 1; ++i) {
    // For a fresh list with x = 0, 128, 300 there is one unknown: d[2] = 2 * (300 - 0) = 600, with
    // u[1] = 128 and u[2] = 172.
    d[i] = 2 * (pt[i + 1].x - pt[i - 1].x);
    w[i] = 6.0f * ((float)(pt[i + 1].level - pt[i].level) / (float)u[i] -
                   (float)(pt[i].level - pt[i - 1].level) / (float)u[i - 1]);
  }
  // Clearing the array also sets the second derivatives at points 1 and n to zero, the natural end
  // condition; the back substitution starts from that zero at n.
  std::fill(second_, second_ + kMaxPoints, 0.0f);
  // Forward elimination; each row must be final before it is used to reduce the next.
  for (int32_t i = 2; i <= n - 2; ++i) {
    w[i + 1] -= w[i] * (float)u[i] / (float)d[i];
    d[i + 1] -= u[i] * u[i] / d[i];
  }
  for (int32_t i = n - 1; i >= 2; --i) second_[i] = (w[i] - (float)u[i] * second_[i + 1]) / (float)d[i];
}

int32_t ToneGraph::EvalSpline(int32_t v) const {
  const Point* pt = points_[component_];
  const int32_t count = counts_[component_];
  int32_t i = 1;
  // Finds the segment whose right end is at or beyond v. With the last usable point at 128,
  // columns 0 to 127 never reach the -1.
  while (v > pt[i + 1].x) {
    if (++i + 1 >= count) return -1;
  }
  const float u = (float)(pt[i + 1].x - pt[i].x);
  const float t = ((float)v - (float)pt[i].x) / u;
  // Linear interpolation between the two points plus the curvature correction, cut to an integer.
  // The result may leave 0 to 127, so callers that store it clamp it.
  const float r = t * (float)pt[i + 1].level + (1.0f - t) * (float)pt[i].level +
                  u * u * (SplineBasis(t) * second_[i + 1] + SplineBasis(1.0f - t) * second_[i]) / 6.0f;
  return (int32_t)r;
}

// ---- the window ----

HCURSOR ToneGraph::RestingCursor() const {
  return method_ == kToneTrace ? ProgramCursor(kPenCursor, IDC_CROSS) : ::LoadCursorA(nullptr, IDC_ARROW);
}

bool ToneGraph::EvSetCursor(HWND, UINT hitTest, UINT) {
  if (hitTest != HTCLIENT) return false;
  // During a drag the cursor chosen at the button press stays.
  if (!dragging_) ::SetCursor(RestingCursor());
  return true;
}

void ToneGraph::EvLButtonDown(UINT modKeys, const POINT& point) {
  dragging_ = 1;
  int32_t column = Clamp127(point.x - kOrigin);
  const int32_t row = Clamp127(point.y - kOrigin);
  if (method_ == kToneTrace) {
    pointsStale_ = 1;
    smoothing_ = 11;
  } else {
    column = Snap16(column);
    Point* p = points_[component_];
    int32_t& count = counts_[component_];
    int32_t found = -1, before = 0;
    for (int32_t i = 1; i <= count - 2; ++i) {
      if (p[i].x == column) {
        found = i;
        break;
      }
      // Points are kept in ascending x, so this ends as the last point left of the column, after
      // which a new one belongs.
      if (p[i].x < column) before = i;
    }
    // Snapping leaves nine possible columns, 0 to 128 in steps of 16, so with two guards a list
    // reaches 11 of its 14 places.
    if (found < 0 && count < kMaxPoints) {
      // Shifts the right-hand points and the guard up one place. In a fresh list of 4, column 64
      // gives before = 1, so two points move and the new one gets index 2.
      std::memmove(p + before + 2, p + before + 1, sizeof(Point) * (size_t)(count - before - 1));
      p[before + 1] = {(int16_t)column, samples_[component_][std::min(column, 127)]};
      ++count;
      found = before + 1;
    }
    // Index 0 is the left guard and stands for no selection.
    selected_ = found < 0 ? 0 : found;
  }
  anchorX_ = lastX_ = column;
  anchorY_ = lastY_ = row;
  // The modifiers at the press decide the whole drag; Move reads this copy, not the current keys.
  keys_ = modKeys;
  if (keys_ & MK_CONTROL)
    ::SetCursor(ProgramCursor(kShiftCursor, IDC_SIZEALL));
  else if (method_ != kToneTrace)
    ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENS));
  ::SetCapture(HWindow);
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

void ToneGraph::Move(const POINT& point) {
  // Leaving before the last position is updated means that a stroke coming back into range is
  // joined to where it left.
  if (method_ == kToneTrace && (point.x < 5 || point.x > 135)) return;
  const int32_t column = Clamp127(point.x - kOrigin);
  int32_t row = Clamp127(point.y - kOrigin);
  uint8_t* s = samples_[component_];
  Point* p = points_[component_];
  const int32_t count = counts_[component_];
  if (keys_ & MK_CONTROL) {
    // Rows grow downward, so moving up gives a positive shift. It is measured from the previous
    // move, not from the press.
    const int32_t d = lastY_ - row;
    if (d) {
      // Clamping works on the stored samples, so parts pushed against an edge stay flat when the
      // curve is moved back.
      for (int i = 0; i < 128; ++i) s[i] = (uint8_t)Clamp127(s[i] + d);
      if (method_ != kToneTrace) {
        for (int32_t i = 1; i <= count - 3; ++i) p[i].level = s[std::clamp<int32_t>(p[i].x, 0, 127)];
        p[count - 2].level = s[127];
      }
    }
  } else if (method_ == kToneTrace) {
    if (keys_ & MK_SHIFT) row = anchorY_;
    // Joining the previous position to this one fills the columns that a fast pointer skips. 127 -
    // row turns a pixel row into a level.
    DrawLevelLine(LineEnds{lastX_, column, 127 - lastY_, 127 - row}, s);
  } else if (method_ == kToneCurve) {
    if (selected_ > 0) {
      p[selected_].level = (int16_t)(127 - row);
      MakeSpline();
      for (int32_t i = 0; i < 128; ++i) s[i] = (uint8_t)Clamp127(EvalSpline(i));
    }
  } else if (selected_ > 0) {
    const int32_t x = p[selected_].x, level = 127 - row;
    // The end points have a segment on one side only; skipping the other keeps the guards, whose x
    // is no valid sample index, out of the drawing.
    if (x != 0) {
      const Point& left = p[selected_ - 1];
      DrawLevelLine(LineEnds{left.x, x == 128 ? 127 : x, left.level, level}, s);
      // A steep line can write several levels into its first column, so the neighbour's own level
      // is put back.
      s[left.x] = (uint8_t)left.level;
    }
    if (x != 128) {
      const int32_t e = std::min<int32_t>(p[selected_ + 1].x, 127);
      const uint8_t h = s[e];
      DrawLevelLine(LineEnds{x, e, level, h}, s);
      s[e] = h;
    }
    // The steep right-hand line may have changed this column too; reading the level back keeps the
    // handle on the drawn curve.
    p[selected_].level = s[std::min(x, 127)];
  }
  lastX_ = method_ == kToneStraight && selected_ > 0 ? p[selected_].x : column;
  lastY_ = row;
}

void ToneGraph::EvMouseMove(UINT, const POINT& point) {
  if (!dragging_) return;
  Move(point);
  // the curve follows the pointer; the whole control is painted again on release
  ::InvalidateRect(HWindow, nullptr, FALSE);
  ::UpdateWindow(HWindow);
}

void ToneGraph::EvLButtonUp(UINT, const POINT& point) {
  if (!dragging_) return;
  Move(point);
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  // Cleared before the message, which is sent synchronously: the parent's handler runs with the
  // stroke finished and the samples final.
  dragging_ = 0;
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), 0), (LPARAM)HWindow);
  ::SetCursor(RestingCursor());
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ToneGraph::EvRButtonDown(UINT, const POINT& point) {
  if (method_ == kToneTrace || dragging_) return;
  const int32_t column = Snap16(Clamp127(point.x - kOrigin));
  Point* p = points_[component_];
  int32_t& count = counts_[component_];
  // The bounds leave out the guards and the end points at 0 and 128. Removing a point does not
  // change the samples; the curve takes its new shape at the next drag.
  for (int32_t i = 2; i <= count - 3; ++i)
    if (p[i].x == column) {
      std::memmove(p + i, p + i + 1, sizeof(Point) * (size_t)(count - i - 1));
      --count;
      // Later points move down one index, so the selection follows its point, or becomes 0 when
      // that point was removed.
      if (selected_ >= i) selected_ = selected_ > i ? selected_ - 1 : 0;
      ::InvalidateRect(HWindow, nullptr, TRUE);
      return;
    }
}

void ToneGraph::EvContextMenu(HWND, int, int) {}

void ToneGraph::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // drawn off screen so that a drag does not flicker
  RECT c{};
  ::GetClientRect(HWindow, &c);
  ScopedCreateDC mem(::CreateCompatibleDC(dc));
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give a
  // monochrome copy.
  ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, c.right, c.bottom));
  // The former bitmap is selected back at the end, since a bitmap cannot be deleted while a DC
  // holds it.
  HGDIOBJ old = ::SelectObject(mem.Get(), bitmap.Get());
  if (OneShotMode) {
    ScopedGdiObject<HBRUSH> dark(::CreateSolidBrush(kOneShotBackground));
    ::FillRect(mem.Get(), &c, dark.Get());
  } else {
    ::FillRect(mem.Get(), &c, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  Paint(mem.Get());
  ::BitBlt(dc, 0, 0, c.right, c.bottom, mem.Get(), 0, 0, SRCCOPY);
  ::SelectObject(mem.Get(), old);
  ::EndPaint(HWindow, &ps);
}

void ToneGraph::Paint(HDC dc) {
  RECT grid{kOrigin, kOrigin, kOrigin + 128, kOrigin + 128};
  ::FillRect(dc, &grid, (HBRUSH)::GetStockObject(OneShotMode ? BLACK_BRUSH : WHITE_BRUSH));
  Draw3dRect(dc, 4, 4, 134, 134, false);
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, RGB(160, 160, 170)));
  HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
  for (int at : {37, 69, 101}) {
    ::MoveToEx(dc, at, 6, nullptr);
    ::LineTo(dc, at, 133);
    ::MoveToEx(dc, 6, at, nullptr);
    ::LineTo(dc, 133, at);
  }
  ::SelectObject(dc, oldPen);
  const COLORREF colours[4] = {RGB(255, 63, 63), RGB(63, 255, 63), RGB(63, 63, 255),
                               OneShotMode ? RGB(255, 255, 255) : RGB(0, 0, 0)};
  auto curve = [&](int c) {
    // Level 0 is drawn at row 133 and level 127 at row 6, the inverse of the mouse conversion.
    for (int i = 0; i < 128; ++i) ::SetPixelV(dc, i + kOrigin, 133 - samples_[c][i], colours[c]);
  };
  if (luminanceOnly_) {
    curve(3);
  } else {
    for (int c = 0; c < 4; ++c)
      if (c != component_) curve(c);
    // Drawn last so that the other curves do not cover it.
    curve(component_);
  }
  if (method_ != kToneTrace) {
    const Point* p = points_[component_];
    // Handles are drawn for inner points; the fixed end points have none.
    for (int32_t i = 2; i <= counts_[component_] - 3; ++i) {
      const int32_t x = p[i].x + kOrigin, y = 133 - p[i].level;
      RECT r{x - 2, y - 2, x + 3, y + 3};
      ::InvertRect(dc, &r);
    }
  }
}
