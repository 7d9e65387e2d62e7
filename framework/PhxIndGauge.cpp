/*
 * Shows progress as a percentage, drawn at once from SetValue and again on WM_PAINT. Both ways go
 * through DrawNow, which reads the stored percentage, so SetValue must store it before drawing.
 * Draw works from its arguments alone and needs no gauge object.
 */
#include "framework/PhxIndGauge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"

PhxIndGauge::PhxIndGauge(TWindow* statusBar, bool visible) : TWindow(statusBar, nullptr) {
  Attr.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  Attr.ExStyle = WS_EX_CLIENTEDGE;
}

void PhxIndGauge::SetValue(int done, int total) {
  // The outer max wins, so a negative total still gives a done of 0.
  done = std::max(0, std::min(done, total));
  if (done == done_ && total == total_) return;
  // MulDiv rounds to the nearest whole number and multiplies in 64 bits: 199 of 200 already shows
  // 100%, and large counts do not overflow. A total of zero or less shows 0%.
  const int percent = total > 0 ? ::MulDiv(100, done, total) : 0;
  if (percent != percent_) {
    percent_ = percent;
    if (GetHandle()) {
      ScopedGetDC dc(GetHandle());
      DrawNow(dc.Get());
    }
  }
  // Stored even when the percentage is unchanged, so Done() and Total() stay exact between
  // repaints.
  done_ = done;
  total_ = total;
}

void PhxIndGauge::DrawNow(HDC dc) {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  HFONT font = Parent && Parent->GetHandle()
                   ? (HFONT)::SendMessageA(Parent->GetHandle(), WM_GETFONT, 0, 0)
                   : nullptr;
  Draw(dc, r, percent_, font);
  ++draws_;
}

void PhxIndGauge::Draw(HDC dc, const RECT& rect, int percent, HFONT font) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  const int len = (int)std::strlen(text);
  ::SetBkMode(dc, TRANSPARENT);
  ScopedSelectObject selectFont(dc, font);
  SIZE s{};
  ::GetTextExtentPoint32A(dc, text, len, &s);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Centred; a text wider or taller than the gauge keeps the left or top edge.
  const int x = rect.left + std::max(0, (width - (int)s.cx) / 2);
  const int y = rect.top + std::max(0, (height - (int)s.cy) / 2);
  // Rounds down to whole pixels: 37% of a width of 150 is 55.
  const int filled = width * percent / 100;

  // Each call writes the whole figure at the same x and y but clipped to its own rectangle, so a
  // digit crossed by the split changes colour partway through.
  auto part = [&](const RECT& r, int back, int fore) {
    ::SetBkColor(dc, ::GetSysColor(back));
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);  // fills without a brush
    ::SetTextColor(dc, ::GetSysColor(fore));
    ::ExtTextOutA(dc, x, y, ETO_CLIPPED, &r, text, (UINT)len, nullptr);
  };
  if (filled <= 0) {
    part(rect, COLOR_WINDOW, COLOR_WINDOWTEXT);
  } else if (filled >= width) {
    part(rect, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
  } else {
    const int split = rect.left + filled;
    part(RECT{rect.left, rect.top, split, rect.bottom}, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
    part(RECT{split, rect.top, rect.right, rect.bottom}, COLOR_WINDOW, COLOR_WINDOWTEXT);
  }
}

LRESULT PhxIndGauge::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      HDC dc = ::BeginPaint(GetHandle(), &ps);
      DrawNow(dc);
      ::EndPaint(GetHandle(), &ps);
      return 0;
    }
    default:
      return TWindow::WindowProc(msg, wp, lp);
  }
}
