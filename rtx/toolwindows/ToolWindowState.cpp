/*
 * Keeps the set of open tool windows and disables them together while modal dialogs are up.
 * Registration and the modal depth work on shared state, so a window that registers during a
 * dialog is disabled as well. Two shared fonts are created at first use and deleted at program
 * end.
 */
#include "rtx/toolwindows/ToolWindowState.h"

#include "framework/DialogGeometry.h"

namespace {

constexpr int kMaxToolWindows = 11;
HWND gToolWindows[kMaxToolWindows] = {};
int gModalDepth = 0;

// Owns a shared font for the life of the program.
class SharedFont {
 public:
  explicit SharedFont(int height) : height_(height) {}
  ~SharedFont() {
    if (font_) DeleteObject(font_);
  }
  HFONT Get() {
    if (!font_) {
      font_ = CreateFontA(-height_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, "ＭＳ Ｐゴシック");
    }
    return font_;
  }

 private:
  int height_;
  HFONT font_ = nullptr;
};

SharedFont gDialogFont(15);
SharedFont gWindowFont(12);

}  // namespace

bool RegisterToolWindow(HWND window) {
  for (HWND& slot : gToolWindows) {
    if (slot == window) return true;
  }
  // Searched only after the whole array had no match, since unregistering leaves gaps and an early
  // free slot could cause a double entry. With all 11 slots taken the answer is false.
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

// Only the outermost dialog has an effect: opening takes the depth from 0 to 1 and disables, a
// nested one goes to 2 and back unnoticed, and the step from 1 to 0 enables again. A surplus close
// is ignored.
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
