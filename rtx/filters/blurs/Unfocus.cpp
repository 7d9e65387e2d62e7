/*
 * Picks the side of a blur window by dialog and runs the blur on the target. The filter object is
 * the shared state: RunDialog loads the remembered size into it, a radio click rewrites it while
 * the dialog is open, and both the preview and Apply read it from there. Cancel leaves the clicked
 * size in the filter but not in the settings.
 */
#include "rtx/filters/blurs/Unfocus.h"

#include <algorithm>

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/blurs/BlurFilters.h"

namespace {

constexpr int kStrong = 3031, kMedium = 3032, kWeak = 3033;

// 3, 5 or 7: anything else a settings file may hold comes back as the nearest of them.
int32_t HeldSize(int32_t size) { return size <= 3 ? 3 : size <= 5 ? 5 : 7; }

}  // namespace

int32_t Unfocus::RunDialog(HWND) {
  size = HeldSize(UnfocusSize.Get());
  {
    UnfocusDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  // Reached on OK alone, once the dialog is gone; size is 3, 5 or 7 here, so the cast loses
  // nothing.
  UnfocusSize.Set((int16_t)size);
  return 1;
}

int32_t Unfocus::Apply(FilterProgress progress) {
  // The grey flag is set on a copy of the record, so the target's own flags stay as they were.
  Colorpctldef picture = *target;
  if (picture.bits == 8 && grey) picture.flags |= 0x100000;
  return UnfocusPicture(progress, &picture, paletteCount, palette, backup, HeldSize(size), fill);
}

// ---- UnfocusDialog ----

DEFINE_RESPONSE_TABLE1(UnfocusDialog, FilterDialogEx)
  EV_COMMAND(kStrong, OnStrength),
  EV_COMMAND(kMedium, OnStrength),
  EV_COMMAND(kWeak, OnStrength),
END_RESPONSE_TABLE;

UnfocusDialog::UnfocusDialog(Unfocus* filter)
    : FilterDialogEx(nullptr, kFilterUnfocus, filter, false, true), filter_(filter) {
  AttachLivePreview(filter);
}

void UnfocusDialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  const int checked = filter_->size == 3 ? kWeak : filter_->size == 5 ? kMedium : kStrong;
  ::CheckRadioButton(HWindow, kStrong, kWeak, checked);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

void UnfocusDialog::OnStrength() {
  if (::IsDlgButtonChecked(HWindow, kWeak) == BST_CHECKED) filter_->size = 3;
  else if (::IsDlgButtonChecked(HWindow, kMedium) == BST_CHECKED) filter_->size = 5;
  else if (::IsDlgButtonChecked(HWindow, kStrong) == BST_CHECKED) filter_->size = 7;
  Sample()->Refresh();
  UpdateLivePreview();
}

void UnfocusDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible,
                            Colorpctldef* preview, int32_t zoom) {
  // A refused blur still has to fill the preview, so the source is then copied there unblurred.
  if (!UnfocusRect(nullptr, source, filter_->paletteCount, palette, visible, preview, filter_->size, filter_->fill,
                   zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}
