#include "rtx/core/ToolWindowState.h"

#include "framework/DialogGeometry.h"
#include "framework/SharedFont.h"

namespace {

constexpr int kMaxToolWindows = 11;
HWND gToolWindows[kMaxToolWindows] = {};
// When each registered tool window came to its place (GetTickCount), by slot.
DWORD gPlacedAt[kMaxToolWindows] = {};
int gModalDepth = 0;

SharedFont gDialogFont(15, "ＭＳ Ｐゴシック");
SharedFont gWindowFont(12, "ＭＳ Ｐゴシック");

}  // namespace

namespace {
HWND gCommandPalette = nullptr;
}  // namespace

void SetCommandPaletteWindow(HWND window) { gCommandPalette = window; }
HWND CommandPaletteWindow() { return gCommandPalette && ::IsWindow(gCommandPalette) ? gCommandPalette : nullptr; }

bool RegisterToolWindow(HWND window) {
  for (HWND& slot : gToolWindows) {
    if (slot == window) return true;
  }
  for (HWND& slot : gToolWindows) {
    if (!slot) {
      slot = window;
      gPlacedAt[&slot - gToolWindows] = ::GetTickCount();
      if (gModalDepth > 0) EnableWindow(window, FALSE);
      return true;
    }
  }
  return false;
}

void UnregisterToolWindow(HWND window) {
  for (HWND& slot : gToolWindows) {
    if (slot == window) slot = nullptr;
  }
}

int ShowingToolWindowsAnew::depth_ = 0;

namespace {

int ToolWindowSlot(HWND window) {
  for (int i = 0; i < kMaxToolWindows; ++i)
    if (window && gToolWindows[i] == window) return i;
  return -1;
}

void NotePlaced(HWND window) {
  const int slot = ToolWindowSlot(window);
  if (slot >= 0) gPlacedAt[slot] = ::GetTickCount();
}

}  // namespace

void NoteToolWindowPlaced(HWND window, const WINDOWPOS& change) {
  if (ShowingToolWindowsAnew::Active()) return;
  if ((change.flags & SWP_SHOWWINDOW) || !(change.flags & SWP_NOMOVE) || !(change.flags & SWP_NOSIZE))
    NotePlaced(window);
}

bool RouteClickToToolWindowOnTop(MSG& msg) {
  const bool client = msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK;
  const bool nonClient = msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK;
  if ((!client && !nonClient) || !msg.hwnd || GetCapture()) return false;
  // The palettes lie above their frame: the highest one of the frame's that takes in the
  // point and lay there before the press.
  HWND frame = GetAncestor(msg.hwnd, GA_ROOT);
  if (ToolWindowSlot(frame) >= 0) return false;
  HWND palette = nullptr;
  for (HWND h = GetTopWindow(nullptr); h && !palette; h = GetWindow(h, GW_HWNDNEXT)) {
    const int slot = ToolWindowSlot(h);
    RECT r{};
    if (slot >= 0 && IsWindowVisible(h) && IsWindowEnabled(h) && GetWindow(h, GW_OWNER) == frame &&
        GetWindowRect(h, &r) && PtInRect(&r, msg.pt) && (LONG)(msg.time - gPlacedAt[slot]) > 0)
      palette = h;
  }
  if (!palette) return false;
  // Its window under the point.
  HWND target = palette;
  for (;;) {
    POINT at = msg.pt;
    ScreenToClient(target, &at);
    HWND child = ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (!child || child == target) break;
    target = child;
  }
  const UINT button = client ? msg.message : msg.message - WM_NCLBUTTONDOWN + WM_LBUTTONDOWN;
  const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(msg.pt.x, msg.pt.y));
  // A press asks the palette how it takes the activation, as the system asks it of the
  // window clicked.
  if (button == WM_LBUTTONDOWN || button == WM_RBUTTONDOWN || button == WM_MBUTTONDOWN ||
      button == WM_LBUTTONDBLCLK || button == WM_RBUTTONDBLCLK || button == WM_MBUTTONDBLCLK) {
    const LRESULT how = SendMessageA(target, WM_MOUSEACTIVATE, (WPARAM)palette, MAKELPARAM(hit, button));
    if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
      msg.message = WM_NULL;
      return true;
    }
  }
  msg.hwnd = target;
  if (hit == HTCLIENT) {
    POINT at = msg.pt;
    ScreenToClient(target, &at);
    msg.message = button;
    msg.lParam = MAKELPARAM(at.x, at.y);
    if (!client) {
      // The keys held come with a client message.
      WPARAM keys = 0;
      if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
      if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
      if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
      if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
      if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
      msg.wParam = keys;
    }
  } else {
    msg.message = button - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    msg.wParam = (WPARAM)hit;
    msg.lParam = MAKELPARAM(msg.pt.x, msg.pt.y);
  }
  return true;
}

void ShowToolWindows(bool show) {
  if (!show) {
    for (HWND w : gToolWindows)
      if (w && IsWindow(w)) ShowWindow(w, SW_HIDE);
    return;
  }
  ShowingToolWindowsAnew anew;
  for (HWND w : gToolWindows) {
    if (!w || !IsWindow(w)) continue;
    // Shown and raised above the frame without activation: a frame brought to the front
    // must not cover its palettes. Under Wine the display's own stacking can leave the
    // frame over a palette that the window order already has above it; showing the
    // palette again puts it on top there too.
    const bool visible = IsWindowVisible(w) != 0;
    if (visible) ShowWindow(w, SW_HIDE);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (!visible) NotePlaced(w);
  }
}

int RegisteredToolWindows(HWND* out, int capacity) {
  int n = 0;
  for (HWND w : gToolWindows)
    if (w && n < capacity) out[n++] = w;
  return n;
}

void SetToolWindowsModalState(bool closing) {
  if (!closing) {
    if (gModalDepth++ != 0) return;
  } else {
    if (gModalDepth == 0 || --gModalDepth != 0) return;
  }
  for (HWND w : gToolWindows) {
    if (w && IsWindow(w)) EnableWindow(w, closing ? TRUE : FALSE);
  }
}

int ModalDialogDepth() { return gModalDepth; }

HFONT DialogFont() { return gDialogFont.Get(); }
HFONT SmallWindowFont() { return gWindowFont.Get(); }

void FitDialogComboLists(HWND dialog) {
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  GrowComboLists(dialog, 20, area.bottom - area.top);
}
