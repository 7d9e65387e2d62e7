/*
 * Passes a dialog's size messages to its DialogSizing member, which is set up with the window,
 * limits tracking and works out the change handed to LayoutControls. Separately, the combo
 * functions walk a window's direct children and size each drop-down from the screen room around
 * it.
 */
#include "phx/controls/PhxSizableDialog.h"

#include <algorithm>

DEFINE_RESPONSE_TABLE1(PhxSizableDialog, PhxDialogBase)
  EV_WM_SIZE,
  EV_WM_GETMINMAXINFO,
END_RESPONSE_TABLE;

PhxSizableDialog::PhxSizableDialog(TResId resId, TWindow* parent, bool withMessageBar)
    : PhxDialogBase(resId, parent), sizing_(withMessageBar, "ＭＳ Ｐゴシック", true) {}

// Size limits are measured here, so a derived dialog sets its starting size before calling this.
void PhxSizableDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  sizing_.Setup(GetHandle(), *GetModule());
}

void PhxSizableDialog::EvSize(UINT, const TSize& size) {
  DefaultProcessing();
  int dx, dy;
  if (sizing_.Resized(GetHandle(), size.cx, size.cy, dx, dy)) {
    LayoutControls(dx, dy);
    ::InvalidateRect(GetHandle(), nullptr, TRUE);
  }
}

void PhxSizableDialog::EvGetMinMaxInfo(MINMAXINFO& info) {
  DefaultProcessing();
  sizing_.LimitTracking(info);
}

namespace {
constexpr int kComboRowHeight = 18;
}

int FittedComboHeight(int closedHeight, int items, int room) {
  if (items < 1) items = 1;
  if (room >= items * kComboRowHeight) return closedHeight;
  // Integer division keeps whole rows: closed height 24, 30 items and room 200 give 24 + 11 * 18 +
  // 1 = 223.
  return closedHeight + room / kComboRowHeight * kComboRowHeight + 1;
}

void FitComboDropDowns(HWND parent) {
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  for (HWND combo = ::FindWindowExA(parent, nullptr, "ComboBox", nullptr); combo;
       combo = ::FindWindowExA(parent, combo, "ComboBox", nullptr)) {
    const int count = (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0);
    RECT r;
    ::GetWindowRect(combo, &r);
    // The list can open below or above the box, so the larger gap counts.
    const int room = std::max(desktop.bottom - r.bottom, r.top - desktop.top);
    const int height = r.bottom - r.top;
    const int fitted = FittedComboHeight(height, count, room);
    if (fitted != height) {
      ::SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, fitted,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}
