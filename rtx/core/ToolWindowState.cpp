#include "rtx/core/ToolWindowState.h"

#include "framework/DialogGeometry.h"
#include "framework/SharedFont.h"

namespace {

constexpr int kMaxToolWindows = 11;
HWND gToolWindows[kMaxToolWindows] = {};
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

void ShowToolWindows(bool show) {
  for (HWND w : gToolWindows) {
    if (!w || !IsWindow(w)) continue;
    if (!show) {
      ShowWindow(w, SW_HIDE);
      continue;
    }
    // Shown and raised above the frame without activation: a frame brought to the front
    // must not cover its palettes. Under Wine the display's own stacking can leave the
    // frame over a palette that the window order already has above it; showing the
    // palette again puts it on top there too.
    if (IsWindowVisible(w)) ShowWindow(w, SW_HIDE);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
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
