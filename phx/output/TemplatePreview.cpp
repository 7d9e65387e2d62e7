/*
 * Implements a window class that shows a template's sample picture, centred where it is smaller
 * than the window and scrollable where it is larger. Each window owns a Preview record, kept in
 * its user data from WM_NCCREATE to WM_NCDESTROY, and layout, scrolling and painting share the
 * offsets in it. SetTemplatePreview loads a picture and lays it out anew; scroll bar messages and
 * arrow keys both pass through OnScroll to ScrollTo. The class must be registered before a window
 * of it is created.
 */
#include "phx/output/TemplatePreview.h"

#include <memory>

#include "albumbase/PhxSjis.h"
#include "albumpicture/Drawing.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"

namespace {

constexpr char kClassName[] = "PhxPreview";

struct Preview {
  ScopedImage picture;
  // The picture point at the client's top left corner: positive when scrolled, negative when
  // centred.
  int x = 0, y = 0;
  std::string name;
  // Borrowed: it is not deleted here, so it must outlive its use in Paint.
  HPALETTE palette = nullptr;
};

Preview* Of(HWND w) { return reinterpret_cast<Preview*>(::GetWindowLongPtrA(w, GWLP_USERDATA)); }

// One direction: a picture smaller than the client is centred (negative offset, no bar);
// a larger one is scrolled within its size.
void LayoutDirection(HWND w, int bar, int picture, int client, int& offset) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS};
  if (picture < client) {
    // A picture 100 wide in a client of 300 gives -100, and Paint then draws it from x = 100.
    offset = (picture - client) / 2;
    si.nMin = si.nMax = 0;
    si.nPage = 0;
    si.nPos = 0;
    ::SetScrollInfo(w, bar, &si, TRUE);
    ::ShowScrollBar(w, bar, FALSE);
    return;
  }
  // The upper limit comes first, then zero: picture 500 and client 300 turn 350 into 200, and a
  // negative offset left from centring into 0.
  if (offset > picture - client) offset = picture - client;
  if (offset < 0) offset = 0;
  si.nMin = 0;
  // The range includes nMax, so it ends one below the size.
  si.nMax = picture - 1;
  si.nPage = UINT(client);
  si.nPos = offset;
  ::ShowScrollBar(w, bar, TRUE);
  ::SetScrollInfo(w, bar, &si, TRUE);
}

// Showing or hiding one bar changes the client area for the other direction. The width is
// therefore laid out again once the vertical bar is settled.
void Layout(HWND w) {
  Preview* p = Of(w);
  if (!p) return;
  RECT r;
  ::GetClientRect(w, &r);
  LayoutDirection(w, SB_HORZ, p->picture->width, r.right, p->x);
  ::GetClientRect(w, &r);
  LayoutDirection(w, SB_VERT, p->picture->height, r.bottom, p->y);
  ::GetClientRect(w, &r);
  LayoutDirection(w, SB_HORZ, p->picture->width, r.right, p->x);
}

void ScrollTo(HWND w, int bar, int position) {
  Preview* p = Of(w);
  SCROLLINFO si{sizeof si, SIF_ALL};
  // A page of 0 is what LayoutDirection sets for a centred direction, which must not scroll.
  if (!p || !::GetScrollInfo(w, bar, &si) || si.nPage == 0) return;
  const int most = si.nMax + 1 - int(si.nPage);
  if (position > most) position = most;
  if (position < 0) position = 0;
  int& offset = bar == SB_HORZ ? p->x : p->y;
  // The content moves against the position: going from 40 to 100 gives -60, which shifts the
  // pixels up or left and invalidates the strip uncovered.
  const int delta = offset - position;
  if (!delta) return;
  offset = position;
  ::SetScrollPos(w, bar, position, TRUE);
  ::ScrollWindowEx(w, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE | SW_ERASE);
}

void OnScroll(HWND w, int bar, int code) {
  SCROLLINFO si{sizeof si, SIF_ALL | SIF_TRACKPOS};
  if (!::GetScrollInfo(w, bar, &si)) return;
  // A sixth of the page, 50 for a page of 300, and at least 1 so that a tiny window still moves.
  const int line = int(si.nPage) / 6 > 0 ? int(si.nPage) / 6 : 1;
  int to = si.nPos;
  switch (code) {
    case SB_LINEUP: to -= line; break;
    case SB_LINEDOWN: to += line; break;
    case SB_PAGEUP: to -= int(si.nPage); break;
    case SB_PAGEDOWN: to += int(si.nPage); break;
    case SB_TOP: to = 0; break;
    // Beyond the last valid position; ScrollTo cuts it back.
    case SB_BOTTOM: to = si.nMax; break;
    case SB_THUMBTRACK:
    // Taken from the scroll info because the message itself carries just 16 bits of position.
    case SB_THUMBPOSITION: to = si.nTrackPos; break;
    default: return;
  }
  ScrollTo(w, bar, to);
}

void OnKey(HWND w, WPARAM key) {
  const bool vertical = key == VK_UP || key == VK_DOWN;
  if (!vertical && key != VK_LEFT && key != VK_RIGHT) return;
  const bool back = key == VK_UP || key == VK_LEFT;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  // Ctrl is tested first, so it wins when Shift is held as well.
  const int code = (::GetKeyState(VK_CONTROL) & 0x8000) ? (back ? SB_TOP : SB_BOTTOM)
                   : (::GetKeyState(VK_SHIFT) & 0x8000) ? (back ? SB_PAGEUP : SB_PAGEDOWN)
                                                         : (back ? SB_LINEUP : SB_LINEDOWN);
  OnScroll(w, bar, code);
}

void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(w, &ps);
  ::FillRect(dc, &ps.rcPaint, ::GetSysColorBrush(COLOR_3DFACE));
  Preview* p = Of(w);
  if (p && p->picture->width > 0 && p->picture->height > 0 && p->picture->pixels) {
    HPALETTE old = p->palette ? ::SelectPalette(dc, p->palette, FALSE) : nullptr;
    if (p->palette) ::RealizePalette(dc);
    const RECT at = {-p->x, -p->y, -p->x + p->picture->width, -p->y + p->picture->height};
    DrawImage(dc, at, *p->picture);
    if (old) ::SelectPalette(dc, old, FALSE);
  }
  ::EndPaint(w, &ps);
}

LRESULT CALLBACK PreviewProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Breaks instead of returning, since DefWindowProc must still handle the message for creation
    // to go on.
    case WM_NCCREATE: ::SetWindowLongPtrA(w, GWLP_USERDATA, LONG_PTR(new Preview)); break;
    case WM_NCDESTROY: delete Of(w); ::SetWindowLongPtrA(w, GWLP_USERDATA, 0); break;
    case WM_PAINT: Paint(w); return 0;
    // Paint fills the background itself, so erasing here would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(w); break;
    case WM_HSCROLL: OnScroll(w, SB_HORZ, LOWORD(wp)); return 0;
    case WM_VSCROLL: OnScroll(w, SB_VERT, LOWORD(wp)); return 0;
    case WM_KEYDOWN: OnKey(w, wp); return 0;
    // Without this a dialog would use the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: ::SetFocus(w); return 0;
  }
  return ::DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

void RegisterTemplatePreviewClass() {
  WNDCLASSA c{};
  // Makes repeated calls harmless.
  if (::GetClassInfoA(::GetModuleHandleA(nullptr), kClassName, &c)) return;
  c.lpfnWndProc = PreviewProc;
  c.hInstance = ::GetModuleHandleA(nullptr);
  c.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  c.lpszClassName = kClassName;
  ::RegisterClassA(&c);
}

void SetTemplatePreview(HWND control, XTDList* formats, const std::string& root, const std::string& name,
                        HPALETTE palette) {
  Preview* p = Of(control);
  // The same non-empty name keeps the picture on show, even with another root or palette. An empty
  // name always goes on and clears it.
  if (!p || (p->name == name && !name.empty())) return;
  p->name = name;
  p->palette = palette;
  FreeImage(*p->picture);
  ClearImage(*p->picture);
  p->x = p->y = 0;
  if (formats && !name.empty()) {
    const std::string path = root + "\\" + name + "\\__sample.jpg";
    try {
      // A sample that cannot be read leaves an empty picture, for which Paint draws just the
      // background. The name is already stored, so the same name does not try again.
      ReadImageFile(*formats, path.c_str(), nullptr, *p->picture, 0, nullptr, control);
    } catch (...) {
      ClearImage(*p->picture);
    }
  }
  Layout(control);
  ::InvalidateRect(control, nullptr, TRUE);
}
