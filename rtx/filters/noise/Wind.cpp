/*
 * Draws sideways streaks from bright pixels, with a random reach for each row. Render serves both
 * the whole picture and the dialog's sample: it marks the bright source pixels in a bit plane,
 * then rebuilds each destination row from the source and blends marked neighbours from one side
 * over it. RunDialog loads the settings into the filter's fields, the dialog edits those same
 * fields while it is open, and only OK writes them back to the settings. Apply then renders from
 * the backup into the target.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/effects/PixelAccess.h"
#include "rtx/filters/noise/NoiseFilters.h"

using namespace filterpixels;

namespace {

constexpr int kLengthEdit = 3281, kLengthSlider = 3282, kThresholdEdit = 3283, kThresholdSlider = 3284,
              kLeft = 3285, kRight = 3286, kLengthUpDown = 3145, kThresholdUpDown = 3146;

}  // namespace

int32_t EffectWind::Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const {
  const int32_t w = (int32_t)destination->width, h = (int32_t)destination->height;
  const int32_t k = destination->bits == 24 ? 3 : 1;
  if (destination->bits != 8 && destination->bits != 24) return 0;
  // One bit a pixel, rounded up to whole bytes: a row of 10 pixels takes (10 + 7) / 8 = 2 bytes.
  const int32_t planeRow = (w + 7) / 8;
  std::vector<uint8_t> bright;
  try {
    bright.assign((size_t)planeRow * h, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const bool masked = (destination->flags & 0x200) && destination->mask;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = source + (size_t)y * (uint32_t)destination->rowBytes;
    const uint8_t* mask = masked ? destination->mask + (size_t)y * (uint32_t)destination->maskRowBytes : nullptr;
    uint8_t* plane = bright.data() + (size_t)y * planeRow;
    for (int32_t x = 0; x < w; ++x) {
      // a colour's HSV value is its largest component
      const bool on = k == 1 ? in[x] > threshold
                             : std::max({in[3 * x], in[3 * x + 1], in[3 * x + 2]}) >= threshold;
      if (on && (!mask || mask[x])) PutBit(plane, x, true);
    }
  }
  int32_t half = length / 2;
  // A preview shortens the reach with the sample's scale: length 100 gives 50 without a scale, and
  // (100 * 60 + 60) / 120 / 2 = 25 with previewScale 60.
  if (previewScale) half = ((length * previewScale + 60) / 120) / 2;
  // Length 1 halves to 0, which the remainder below cannot divide by. With half = 1, o is 1, the
  // inner loop does not run and the row is a plain copy.
  half = std::max(half, 1);
  for (int32_t y = 0; y < h; ++y) {
    int32_t r[6];
    for (int32_t& v : r) v = NextRandom();
    // C's remainder keeps the dividend's sign: o lies in 1 .. 2 half - 1
    const int32_t o = half + (r[0] + r[1] - r[2] - r[3] + r[4] - r[5]) % half;
    const uint8_t* in = source + (size_t)y * (uint32_t)destination->rowBytes;
    const uint8_t* plane = bright.data() + (size_t)y * planeRow;
    uint8_t* out = RowOf(destination, y);
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = out + k * x;
      std::memcpy(p, in + k * x, (size_t)k);
      for (int32_t d = 1; d < o; ++d) {
        // Direction 1 looks to the right of x, so the streak of a bright pixel runs to its left.
        const int32_t c = direction ? x + d : x - d;
        if (c < 0 || c >= w || !GetBit(plane, c)) continue;
        // The weight falls with distance down to 0 at d = o - 1: for o = 10 it is 8 * 255 / 11 =
        // 185 at d = 1 and 0 at d = 9. The colour is read from the source, so streaks do not build
        // on streaks.
        const uint32_t a = (uint32_t)((o - d - 1) * 255 / (o + 1));
        if (k == 1) BlendBytePixel(p, in[c], a);
        else BlendRgbPixel(p, ReadRgb(in + 3 * c), a);
      }
    }
    // A stop returns 0 but leaves the rows already done in the destination.
    if (ReportFilterProgress(progress, y, h)) return 0;
  }
  return 1;
}

int32_t EffectWind::RunDialog(HWND) {
  threshold = std::clamp<int32_t>(WindThreshold.Get(), 0, 255);
  length = std::clamp<int32_t>(WindLength.Get(), 1, 100);
  direction = WindDirection.Get() ? 1 : 0;
  {
    EffWindDlg dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  WindThreshold.Set((int16_t)threshold);
  WindLength.Set((int16_t)length);
  WindDirection.Set((int16_t)direction);
  return 1;
}

int32_t EffectWind::Apply(FilterProgress progress) {
  // The dialog's preview leaves the sample's scale in this field; 0 makes Render use the full
  // length.
  previewScale = 0;
  return Render(progress, backup, target);
}

// ---- EffWindDlg ----

DEFINE_RESPONSE_TABLE1(EffWindDlg, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kLengthEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kThresholdEdit, 0x190, OnEdited),
  EV_COMMAND(kLeft, OnDirection),
  EV_COMMAND(kRight, OnDirection),
END_RESPONSE_TABLE;

EffWindDlg::EffWindDlg(EffectWind* filter)
    : FilterDialog(nullptr, kFilterWind, filter->target, filter->palette),
      filter_(filter),
      length_(this, kLengthEdit, kLengthUpDown, kLengthSlider),
      threshold_(this, kThresholdEdit, kThresholdUpDown, kThresholdSlider) {
  AttachLivePreview(filter);
}

void EffWindDlg::SetupWindow() {
  FilterDialog::SetupWindow();
  ::CheckRadioButton(HWindow, kLeft, kRight, filter_->direction ? kLeft : kRight);
  length_.Setup(1, 100, filter_->length);
  threshold_.Setup(0, 255, filter_->threshold);
  // Changed returns early until this is set, so a notification raised while the controls are being
  // filled cannot copy half-set values into the filter.
  ready_ = true;
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

void EffWindDlg::Changed() {
  if (!ready_) return;
  filter_->length = std::clamp(length_.Value(), 1, 100);
  filter_->threshold = std::clamp(threshold_.Value(), 0, 255);
  Sample()->Refresh();
  UpdateLivePreview();
}

void EffWindDlg::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (length_.IsSlider(control)) {
    if (length_.SliderMoved(this, code, position, control, &v)) Changed();
  } else if (threshold_.IsSlider(control)) {
    if (threshold_.SliderMoved(this, code, position, control, &v)) Changed();
  } else {
    TWindow::EvHScroll(code, position, control);
  }
}

void EffWindDlg::OnEdited() { Changed(); }

void EffWindDlg::OnDirection() {
  filter_->direction = ::IsDlgButtonChecked(HWindow, kLeft) == BST_CHECKED ? 1 : 0;
  Changed();
}

void EffWindDlg::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  const HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  filter_->previewScale = Sample()->Scale();
  // The result is masked only after a complete render.
  if (filter_->Render(nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
  ::SetCursor(old);
}
