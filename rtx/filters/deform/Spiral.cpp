/*
 * Twists the picture about its centre and runs the dialog that sets the angle. Slider and edit
 * changes both end in SetAngle, which stores the angle in the filter and refreshes the sample; the
 * refresh calls Preview, and OK leaves the angle for Apply. Preview and Apply share Render, which
 * reads one set of pixels and writes another.
 */
#include "rtx/filters/deform/Spiral.h"

#include <algorithm>
#include <cmath>

#include "rtx/filters/effects/PixelAccess.h"

using namespace filterpixels;

namespace {

constexpr int kSpiralSlider = 2071, kSpiralEdit = 2072, kSpiralUpDown = 2073;

}  // namespace

int32_t Spiral::Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const {
  const double theta = std::clamp(angle, -999, 999) * 3.14159265358979323846 / 180;
  const int32_t width = (int32_t)destination->width, height = (int32_t)destination->height;
  const int32_t cx = width / 2, cy = height / 2, r0 = std::min(cx, cy);
  Colorpctldef from = *destination;
  from.pixels = (unsigned char*)source;
  const bool interpolate = destination->bits == 8 && (grey || IsGrey(destination));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      // The circle reaches the nearer pair of edges; pixels on or beyond its rim, and the centre
      // itself, are copied in place.
      if (d == 0 || d >= r0) {
        CopyPixel(&from, x, y, destination, x, y);
        continue;
      }
      // The turn shrinks linearly with distance: at 90 degrees and a radius of 100, a pixel 50
      // from the centre is turned by 45. The factor 1024 makes sx and sy source positions in
      // 1/1024 pixel.
      const double phi = theta - d * theta / r0, s = std::sin(phi) * 1024, c = std::cos(phi) * 1024;
      const int32_t sx = (int32_t)(dx * c + dy * s + cx * 1024.0), sy = (int32_t)(dy * c - dx * s + cy * 1024.0);
      SamplePixel(&from, sx, sy, interpolate, destination, x, y);
    }
    if (ReportFilterProgress(progress, y + 1, height)) return 0;
  }
  return 1;
}

int32_t Spiral::RunDialog(HWND) {
  angle = 0;
  SpiralDialog dialog(this);
  return dialog.Execute() == IDOK ? 1 : 0;
}

int32_t Spiral::Apply(FilterProgress progress) { return Render(progress, backup, target); }

DEFINE_RESPONSE_TABLE1(SpiralDialog, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kSpiralEdit, 0x190, OnEdited),
END_RESPONSE_TABLE;

SpiralDialog::SpiralDialog(Spiral* filter)
    : FilterDialog(nullptr, kFilterSpiral, filter->target, filter->palette),
      filter_(filter),
      value_(this, kSpiralEdit, kSpiralUpDown, kSpiralSlider) {
  AttachLivePreview(filter);
}

void SpiralDialog::SetupWindow() {
  FilterDialog::SetupWindow();
  value_.Setup(-720, 720, filter_->angle);
  // Until this is set SetAngle ignores notifications, so filling the controls cannot change the
  // filter.
  ready_ = true;
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

void SpiralDialog::SetAngle(int32_t angle) {
  if (!ready_) return;
  angle = std::clamp(angle, -720, 720);
  if (angle == filter_->angle) return;
  filter_->angle = angle;
  Sample()->Refresh();
  UpdateLivePreview();
}

void SpiralDialog::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (!value_.IsSlider(control)) TWindow::EvHScroll(code, position, control);
  else if (value_.SliderMoved(this, code, position, control, &v)) SetAngle(v);
}

void SpiralDialog::OnEdited() { SetAngle(value_.Value()); }

void SpiralDialog::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  if (filter_->Render(nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
}
