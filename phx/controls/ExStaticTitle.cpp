/*
 * Holds a title in a fixed buffer and paints it on a coloured band across the window. One bounded
 * copy helper serves both for storing the title and for handing it out, so the two share the same
 * cutting rule. Painting measures the current font each time, places the band from that height,
 * and draws the text from a shorter local copy.
 */
#include "phx/controls/ExStaticTitle.h"

#include <cstring>

#include "albumbase/PhxSjis.h"
#include "platform/Scoped.h"

void CopyWholeCharacters(char* buffer, size_t size, const char* text) {
  if (!buffer || size == 0) return;
  if (!text) text = "";
  size_t n = std::strlen(text);
  // With size 4 and a text of "ab" plus a two-byte character, 4 bytes do not fit in 3, and the cut
  // falls back from 3 to 2.
  if (n > size - 1) n = sjis::CharStart(text, size - 1);  // a cut character is left out
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

DEFINE_RESPONSE_TABLE1(ExStaticTitle, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

ExStaticTitle::ExStaticTitle(TWindow* parent, const char* title, TModule* module)
    : TStatic(parent, -1, nullptr, 0, 0, 0, 0, 0, module) {
  CopyWholeCharacters(title_, sizeof title_, title);
  SetBkgndColor(TColor(::GetSysColor(COLOR_3DFACE)));
}

void ExStaticTitle::SetTitle(const char* title) {
  CopyWholeCharacters(title_, sizeof title_, title);
  // Before the window exists the title is only stored; the first paint picks it up.
  if (GetHandle()) Invalidate(true);
}

int ExStaticTitle::GetText(char* buffer, int size) const {
  if (buffer && size > 0) CopyWholeCharacters(buffer, size < (int)kTitleSize ? size : kTitleSize, title_);
  // The stored length is returned even when the copy was cut, so a result of size or more tells
  // the caller that text is missing.
  return (int)std::strlen(title_);
}

RECT ExStaticTitle::BandRect(const RECT& client, int h) {
  RECT band = client;
  const int height = client.bottom - client.top;
  // For a height of 30 and h of 12 the band is 14 high and starts at (30 - 14) / 2 = 8. If h + 2
  // reaches the height, the band keeps the full height.
  if (h + 2 < height) {
    band.top = client.top + (height - h - 2) / 2;
    band.bottom = band.top + h + 2;
  }
  band.left += 5;
  band.right -= 5;
  return band;
}

void ExStaticTitle::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  const RECT band = BandRect(client, tm.tmHeight);
  // The static class erases with no brush of its own: the face colour is painted here.
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(bandColour_));
  ::FillRect(dc, &band, brush.Get());
  RECT textRect = band;
  textRect.left += 2;
  char text[kPaintSize];
  GetText(text, sizeof text);
  const COLORREF oldColour = ::SetTextColor(dc, kTextColour);
  ::DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW)));
  // The old pen goes back before the scope ends, because GDI does not delete a pen that is still
  // selected.
  HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
  ::MoveToEx(dc, band.left, band.bottom, nullptr);
  ::LineTo(dc, band.left, band.top);
  ::LineTo(dc, band.right, band.top);
  ::SelectObject(dc, oldPen);
  ::EndPaint(GetHandle(), &ps);
}
