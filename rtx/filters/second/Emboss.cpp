/*
 * Raises or presses in a picture by convolving it with a kernel built from a direction, a size and
 * a centre weight. BuildEmbossKernel lays out one of two base patterns and turns it into place;
 * EmbossPicture rebuilds the filter's kernel on each call and runs it, so the dialog's preview and
 * Apply share one path. RunDialog loads the settings into the filter, the dialog changes the
 * filter's fields directly, and only OK writes them back.
 */
#include "rtx/filters/second/Emboss.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

// The size slider's positions 0 .. 3 index this table. The largest entry squared is 121, the
// length of the kernel arrays, so a larger size needs larger arrays too.
constexpr int32_t kSizes[4] = {5, 7, 9, 11};
constexpr uint32_t kGreyPicture = 0x100000;

// One quarter turn: row r, column c goes to row n - 1 - c, column r.
void Turn(int32_t* k, int32_t n) {
  // The turn needs a second buffer, since in place it would overwrite cells not yet read. With n =
  // 5 the upper left cell goes to row 4, column 0, the lower left: a counterclockwise turn.
  int32_t t[121];
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) t[(n - 1 - c) * n + r] = k[r * n + c];
  std::memcpy(k, t, sizeof(int32_t) * (size_t)(n * n));
}

}  // namespace

void BuildEmbossKernel(int32_t kernel[121], int32_t direction, int32_t n, int32_t centre) {
  // The weights are packed with a row stride of n, not 11. The branch for the straight directions
  // writes only its +1 and -1 cells and relies on this clearing for the rest.
  std::fill_n(kernel, 121, 0);
  int32_t turns = 0;
  if (direction == 0 || direction == 2 || direction == 5 || direction == 7) {
    // Two opposite corner triangles with three empty diagonals between them. For n = 5, sums 0 ..
    // 2 give six cells of +1 and sums 6 .. 8 six of -1, so the two sides cancel.
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c) kernel[r * n + c] = r + c < n - 2 ? 1 : r + c > n ? -1 : 0;
    turns = direction == 0 ? 0 : direction == 5 ? 1 : direction == 7 ? 2 : 3;
  } else {
    // Two wedges pointing at the centre from the left and right sides. For n = 5, column 0 gets
    // rows 1 .. 3 and column 1 row 2, with the right side mirrored in -1; for larger i the row
    // range is empty.
    for (int32_t i = 0; i <= n - 4; ++i)
      for (int32_t r = i + 1; r <= n - 2 - i; ++r) {
        kernel[r * n + i] = 1;
        kernel[r * n + n - 1 - i] = -1;
      }
    turns = direction == 3 ? 0 : direction == 6 ? 1 : direction == 4 ? 2 : 3;
  }
  for (int32_t t = 0; t < turns; ++t) Turn(kernel, n);
  // Set after the turns, which leave the middle cell in place. As the other weights add up to 0,
  // the kernel's sum is the centre weight, and dividing by that same weight keeps flat areas at
  // their level.
  kernel[(n / 2) * n + n / 2] = centre;
}

bool EmbossPicture(DecoBoko* filter, FilterProgress progress, const Colorpctldef* source, const PalletDef* palette,
                   const FilterRect* rect, Colorpctldef* target, int32_t zoom) {
  BuildEmbossKernel(filter->kernel, filter->direction, filter->size, filter->centre);
  return ConvolvePreviewRect(progress, source, filter->paletteCount, palette, rect, target, filter->kernel,
                             filter->size, filter->centre, 0, filter->fill, zoom);
}

void DecoBoko::LoadSettings() {
  direction = std::clamp<int32_t>(FilterSettingsEmbossDirection.Get(), 0, 7);
  centre = std::clamp<int32_t>(FilterSettingsEmbossCentre.Get(), 1, 10);
  const int32_t n = std::clamp<int32_t>(FilterSettingsEmbossSize.Get(), 5, 11);
  // For example 8 becomes 8 - 3 % 2 = 7, while 11 stays 11. An odd size is needed for the kernel
  // to have a middle cell.
  size = n - (n - 5) % 2;  // an even size goes to the odd one below
}

void DecoBoko::StoreSettings() const {
  FilterSettingsEmbossDirection.Set((int16_t)direction);
  FilterSettingsEmbossCentre.Set((int16_t)centre);
  FilterSettingsEmbossSize.Set((int16_t)size);
}

int32_t DecoBoko::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  // Reading from the backup keeps the neighbours of each pixel unfiltered while the target is
  // being written.
  source.pixels = backup;
  if (target->bits == 8 && grey) source.flags |= kGreyPicture;
  return EmbossPicture(this, progress, &source, palette, nullptr, target, 16) ? 1 : 0;
}

namespace {

// The direction buttons, 3372 + direction.
constexpr int kUpperLeft = 3372, kUp = 3373, kUpperRight = 3374, kLeft = 3375, kRight = 3376, kLowerLeft = 3377,
              kDown = 3378, kLowerRight = 3379;
constexpr int kFirstDirection = kUpperLeft, kStrengthSlider = 3381, kStrengthEdit = 3382, kStrengthSpin = 3383,
              kSizeSlider = 3385, kSizeText = 3386;

class DekoBokoDlg : public FilterDialogEx {
 public:
  DekoBokoDlg(TWindow* parent, DecoBoko* filter)
      : FilterDialogEx(parent, kFilterEmboss, filter, false, true), filter_(filter) {
    strength_ = new RHSlider(this, kStrengthSlider);
    edit_ = new RNumEdit(this, kStrengthEdit);
    edit_->AttachUpDown(new TUpDown(this, kStrengthSpin, edit_));
    sizes_ = new RHSlider(this, kSizeSlider);
    strength_->showScale = 1;
    sizes_->showScale = 1;
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    ::SendDlgItemMessageA(HWindow, kStrengthEdit, EM_LIMITTEXT, 3, 0);
    strength_->AttachNumEdit(edit_);
    // The control shows the strength, the reverse of the centre weight: centre 9 stands at 2. A
    // smaller centre weight means a smaller divisor and so a stronger relief.
    SetupSliderRange(edit_, strength_, 1, 10, 11 - filter_->centre);
    sizes_->tickStep = 1;
    sizes_->snapToTicks = 0;
    sizes_->SetRange(0, 3, true);
    for (int i = 0; i < 4; ++i)
      if (kSizes[i] == filter_->size) sizes_->SetPosition(i, true);
    ShowSize();
    ::CheckRadioButton(HWindow, kFirstDirection, kFirstDirection + 7, kFirstDirection + filter_->direction);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last, so that scroll messages arriving while the sliders are being set up change nothing
    // in the filter.
    ready_ = true;
  }

  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    Colorpctldef from = *source;
    if (from.bits == 8 && filter_->grey) from.flags |= kGreyPicture;
    // When the convolution fails the preview shows the unfiltered picture instead of a
    // half-written one.
    if (!EmbossPicture(filter_, nullptr, &from, palette, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
  }

 protected:
  void DirectionClicked() {
    // One handler serves all eight buttons and finds the checked one itself; a click on the
    // direction already in use causes no new preview.
    for (int i = 0; i < 8; ++i)
      if (::IsDlgButtonChecked(HWindow, kFirstDirection + i) == BST_CHECKED && i != filter_->direction) {
        filter_->direction = i;
        Changed();
      }
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    if (code == 5 || !ready_) return;
    if (id == kStrengthSlider && 11 - strength_->GetPosition() != filter_->centre) {
      filter_->centre = 11 - strength_->GetPosition();
      Changed();
    } else if (id == kSizeSlider && kSizes[std::clamp(sizes_->GetPosition(), 0, 3)] != filter_->size) {
      filter_->size = kSizes[std::clamp(sizes_->GetPosition(), 0, 3)];
      ShowSize();
      Changed();
    }
  }
  void CmOk() override {
    // A number still being typed is committed first, then read from the edit and clamped, because
    // the scroll handler sees only slider movement.
    edit_->CommitPending();
    filter_->centre = 11 - std::clamp(edit_->GetValue(), 1, 10);
    FilterDialogEx::CmOk();
  }

 private:
  void ShowSize() { ::SetDlgItemInt(HWindow, kSizeText, (UINT)filter_->size, FALSE); }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  DecoBoko* filter_;
  RHSlider* strength_;
  RNumEdit* edit_;
  RHSlider* sizes_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(DekoBokoDlg);
};

DEFINE_RESPONSE_TABLE1(DekoBokoDlg, FilterDialogEx)
  EV_COMMAND(kUpperLeft, DirectionClicked),
  EV_COMMAND(kUp, DirectionClicked),
  EV_COMMAND(kUpperRight, DirectionClicked),
  EV_COMMAND(kLeft, DirectionClicked),
  EV_COMMAND(kRight, DirectionClicked),
  EV_COMMAND(kLowerLeft, DirectionClicked),
  EV_COMMAND(kDown, DirectionClicked),
  EV_COMMAND(kLowerRight, DirectionClicked),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

int32_t DecoBoko::RunDialog(HWND) {
  LoadSettings();
  DekoBokoDlg dialog(nullptr, this);
  if (dialog.Execute() != IDOK) return 0;
  StoreSettings();
  return 1;
}
