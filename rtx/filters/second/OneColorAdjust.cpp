/*
 * Shifts the colours of pixels near a chosen colour, and runs the dialog that sets the shift.
 * CorrectColour works on one colour; ApplyRect calls it for the pixels in range, for both the
 * final picture and the live preview. Pixels are read from the backup or the preview's source and
 * written elsewhere, so repeated runs don't build on each other. The dialog edits the filter's own
 * values directly, and RunDialog carries them from one opening to the next.
 */
#include "rtx/filters/second/OneColorAdjust.h"

#include <algorithm>
#include <cmath>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtx/raster/RowBands.h"

OneColorValues LastOneColorValues;

namespace {

// One full turn of hue, 360 * 4096: hues are counted in 4096ths of a degree.
constexpr int32_t kOneColourTurn = 1474560;

// Multiplies in 64 bits; the largest range, 255, gives 16581375, which fits the result.
int32_t Cube(int64_t v) { return (int32_t)(v * v * v); }

}  // namespace

// Works in hue, lightness and saturation, then blends the result with the original by n / d.
// ApplyRect passes d 0 when the range is 0, and the exact matches then get the full correction
// instead of a division by zero.
COLORREF OneColorAdjust::CorrectColour(COLORREF colour, int32_t n, int32_t d) const {
  if (d == 0) n = d = 1;
  const int32_t r0 = GetRValue(colour), g0 = GetGValue(colour), b0 = GetBValue(colour);
  int32_t h = 0, l = 0, s = 0;
  RgbToHlsFixed(r0, g0, b0, &h, &l, &s);
  // A grey has no hue to turn, and raising its saturation would tint it, so only its lightness
  // moves.
  if (s != 0) {
    h += values.hue * 4096;
    // One wrap is enough because the hue moves by at most half a turn: 350 degrees + 20 becomes
    // 10.
    if (h < 0) h += kOneColourTurn;
    else if (h >= kOneColourTurn) h -= kOneColourTurn;
    // A positive percentage covers that share of the way to 4096, a negative one that share of the
    // way to 0: from 1024, +50 gives 2560 and -50 gives 512. Lightness below follows the same
    // rule.
    s = std::clamp(s + (values.saturation >= 0 ? 4096 - s : s) * values.saturation / 100, 0, 4096);
  }
  l = std::clamp(l + (values.lightness >= 0 ? 4096 - l : l) * values.lightness / 100, 0, 4096);
  int32_t r = 0, g = 0, b = 0;
  HlsToRgbFixed(h, l, s, &r, &g, &b);
  if (n != d) {
    const double w = (double)n / (double)d;
    // The cast drops the fraction of the change, so rounding leans towards the original colour.
    r = r0 + (int32_t)((r - r0) * w);
    g = g0 + (int32_t)((g - g0) * w);
    b = b0 + (int32_t)((b - b0) * w);
  }
  return RGB(r, g, b);
}

// Writes only the pixels within range. The others are left as they are in destination, so the
// caller must have filled it beforehand.
int32_t OneColorAdjust::ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                                  Colorpctldef* destination, int32_t zoom) const {
  const FilterRect all{0, 0, (int32_t)source->width, (int32_t)source->height};
  const FilterRect& r = rect ? *rect : all;
  const int32_t step = zoom < 16 ? 16 / zoom : 1, height = r.bottom - r.top;
  const int32_t range = values.range, limit = range * range, cube = Cube(range);
  const int32_t cr = GetRValue(values.colour), cg = GetGValue(values.colour), cb = GetBValue(values.colour);
  const int32_t bytes = source->bits == 24 ? 3 : 1;
  // Each output row reads its own source row only: the rows are shared among threads.
  const int32_t rows = height > 0 ? (height + step - 1) / step : 0;
  const auto band = [&](int32_t top, int32_t bottom) {
    for (int32_t row = top; row < bottom; ++row) {
      const int32_t y = r.top + row * step;
      const uint8_t* from = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
      uint8_t* to = destination->pixels + (size_t)row * (uint32_t)destination->rowBytes;
      for (int32_t x = r.left, col = 0; x < r.right; x += step, ++col) {
        const uint8_t* px = from + (size_t)x * bytes;
        // Pixels are stored blue first. A grey level stands for all three channels, so against a
        // grey colour its difference counts three times: range 30 reaches 17 levels, as 3 * 17 *
        // 17 = 867 is within 900 and 3 * 18 * 18 = 972 is not.
        const int32_t red = bytes == 3 ? px[2] : px[0], green = bytes == 3 ? px[1] : px[0], blue = px[0];
        const int32_t distance = (red - cr) * (red - cr) + (green - cg) * (green - cg) + (blue - cb) * (blue - cb);
        if (distance > limit) continue;
        // The weight is 1 - (distance / range) cubed: at range 100 a distance of 50 gives 875000 /
        // 1000000, and a distance of 100 gives 0, which leaves the pixel's colour as it was.
        const int32_t t = Cube((int32_t)std::sqrt((double)distance));
        const COLORREF c = CorrectColour(RGB(red, green, blue), cube - t, cube);
        uint8_t* out = to + (size_t)col * bytes;
        if (bytes == 3) {
          out[0] = GetBValue(c), out[1] = GetGValue(c), out[2] = GetRValue(c);
        } else {
          out[0] = GetRValue(c);
        }
      }
    }
  };
  return RunRowBands(rows, (int64_t)(r.right - r.left) * bytes * 16, progress, band);
}

int32_t OneColorAdjust::Apply(FilterProgress progress) {
  // Copies the record only, to describe the backup with the target's size and layout; the pixels
  // themselves are not duplicated.
  Colorpctldef source = *target;
  source.pixels = backup;
  return ApplyRect(progress, &source, nullptr, target, 16);
}

// Reads the backup, so a pick gives the uncorrected colour even after the target has changed.
// Points outside the picture give black.
COLORREF OneColorAdjust::SourceColour(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= (int32_t)target->width || y >= (int32_t)target->height) return 0;
  if (target->bits != 24) {
    const uint8_t v = backup[(size_t)y * (uint32_t)target->rowBytes + (size_t)x];
    return RGB(v, v, v);
  }
  const uint8_t* px = backup + (size_t)y * (uint32_t)target->rowBytes + (size_t)x * 3;
  return RGB(px[2], px[1], px[0]);
}

void OneColorAdjust::RedEye() {
  values.hue = 0;
  // Takes out all saturation, turning reds near the preset colour to grey of the same lightness.
  values.saturation = -100;
  values.lightness = 0;
  values.range = 200;
  values.colour = RGB(200, 100, 100);
}

namespace {

constexpr int kOneColourBefore = 4311, kOneColourAfter = 4312, kOneColourRedEye = 4329, kOneColourReset = 4330;
struct OneColourRow {
  int label, edit, spin, slider, minimum, maximum, limit;
};
// Row order is shared with ValueOf, edits_ and sliders_: hue, saturation, lightness, range. Take
// relies on index 3 being the range.
constexpr OneColourRow kOneColourRows[4] = {
    {4313, 4314, 4315, 4316, -180, 180, 5},
    {4317, 4318, 4319, 4320, -100, 100, 5},
    {4321, 4322, 4323, 4324, -100, 100, 5},
    {4325, 4326, 4327, 4328, 0, 255, 4},
};
int32_t& ValueOf(OneColorValues& v, int i) {
  return i == 0 ? v.hue : i == 1 ? v.saturation : i == 2 ? v.lightness : v.range;
}

class OneColorAdjustDlg : public FilterDialogEx {
 public:
  OneColorAdjustDlg(TWindow* parent, OneColorAdjust* filter)
      : FilterDialogEx(parent, kFilterOneColor, filter, false, true), filter_(filter) {
    picker_ = new FColorPickerControl(this, Sample());
    SetColorPicker(picker_);
    before_ = new FDrawColorControl(this, kOneColourBefore);
    after_ = new FDrawColorControl(this, kOneColourAfter);
    hueSlider_ = new RColorSlider(kRampHueCircle, this, kOneColourRows[0].slider);
    sliders_[0] = hueSlider_;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) sliders_[i] = new RHSlider(this, kOneColourRows[i].slider);
      edits_[i] = new RNumEdit(this, kOneColourRows[i].edit);
      edits_[i]->AttachUpDown(new TUpDown(this, kOneColourRows[i].spin, edits_[i]));
    }
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    const bool grey = filter_->target->bits != 24;
    // A grey picture has one byte per pixel, so hue and saturation can't apply. Values kept from a
    // colour picture are neutralised here, and the colour is made grey for the distance test.
    if (grey) {
      filter_->values.hue = filter_->values.saturation = 0;
      const int v = GetRValue(filter_->values.colour);
      filter_->values.colour = RGB(v, v, v);
    }
    for (int i = 0; i < 4; ++i) {
      ::SendDlgItemMessageA(HWindow, kOneColourRows[i].edit, EM_LIMITTEXT, (WPARAM)kOneColourRows[i].limit, 0);
      sliders_[i]->AttachNumEdit(edits_[i]);
      SetupSliderRange(edits_[i], sliders_[i], kOneColourRows[i].minimum, kOneColourRows[i].maximum, ValueOf(filter_->values, i));
    }
    if (grey) {
      for (int i = 0; i < 2; ++i)
        for (int id : {kOneColourRows[i].label, kOneColourRows[i].edit, kOneColourRows[i].spin, kOneColourRows[i].slider})
          ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
      for (int id = 4331; id <= 4336; ++id) ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
      ::EnableWindow(::GetDlgItem(HWindow, kOneColourRedEye), FALSE);
    }
    before_->SetColor(filter_->values.colour);
    CentreHueRamp(hueSlider_, filter_->values.colour);
    after_->SetColor(filter_->CorrectColour(filter_->values.colour, 1, 1));
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last, so that notifications raised while the controls are being filled don't write back
    // into the values.
    ready_ = true;
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    // Must come first: ApplyRect skips pixels out of range, and these would otherwise be missing
    // from the preview.
    CopyPreviewRect(source, visible, preview, zoom);
    filter_->ApplyRect(nullptr, source, visible, preview, zoom);
  }

 protected:
  void EvPick() {
    int32_t point[2];
    picker_->GetPoint(point);
    // A click where the mask is 0 keeps the colour chosen before.
    if (TargetMaskAt(filter_->target, point[0], point[1]) == 0) return;
    filter_->values.colour = filter_->SourceColour(point[0], point[1]);
    before_->SetColor(filter_->values.colour);
    CentreHueRamp(hueSlider_, filter_->values.colour);
    Update();
  }
  void EvReset() {
    // The chosen colour stays. With range 0, only pixels of exactly that colour are still matched.
    for (int i = 0; i < 4; ++i) ValueOf(filter_->values, i) = 0;
    ShowValues();
    Update();
  }
  void EvRedEye() {
    if (filter_->target->bits != 24) return;
    filter_->RedEye();
    ShowValues();
    before_->SetColor(filter_->values.colour);
    CentreHueRamp(hueSlider_, filter_->values.colour);
    Update();
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    // The zoom slider belongs to the base dialog; it is no value of this filter.
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    if (code == 5 || !ready_) return;
    for (int i = 0; i < 4; ++i)
      if (id == kOneColourRows[i].slider) Take(i, sliders_[i]->GetPosition());
  }
  // Reads all four edits whichever one changed; Take ignores those whose value is the same.
  void EditChanged() {
    if (!ready_) return;
    for (int i = 0; i < 4; ++i) Take(i, edits_[i]->GetValue());
  }
  void CmOk() override {
    // Typed numbers still pending are committed and read before the base class handles OK, so the
    // last entry counts.
    for (RNumEdit* edit : edits_)
      edit->CommitPending();
    EditChanged();
    FilterDialogEx::CmOk();
  }

 private:
  void Take(int i, int32_t value) {
    value = std::clamp(value, kOneColourRows[i].minimum, kOneColourRows[i].maximum);
    // Stops here when nothing changed, which also ends the echo between a slider and its edit.
    if (value == ValueOf(filter_->values, i)) return;
    ValueOf(filter_->values, i) = value;
    // The range doesn't affect the full-weight sample in after_, so only the views are redrawn.
    if (i == 3) {
      Sample()->Refresh();
      UpdateLivePreview();
    } else {
      Update();
    }
  }
  void ShowValues() {
    const bool was = ready_;
    // Without this, a notification from the first edit would make EditChanged read the other
    // edits' old numbers back over the new values.
    ready_ = false;
    for (int i = 0; i < 4; ++i) {
      edits_[i]->SetValue(ValueOf(filter_->values, i));
      sliders_[i]->SetPosition(ValueOf(filter_->values, i), true);
    }
    ready_ = was;
  }
  void Update() {
    after_->SetColor(filter_->CorrectColour(filter_->values.colour, 1, 1));
    Sample()->Refresh();
    UpdateLivePreview();
  }

  OneColorAdjust* filter_;
  FColorPickerControl* picker_;
  FDrawColorControl* before_;
  FDrawColorControl* after_;
  RColorSlider* hueSlider_;  // sliders_[0]
  RHSlider* sliders_[4];
  RNumEdit* edits_[4];
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(OneColorAdjustDlg);
};

// The four notify ids repeat the edit ids in kOneColourRows and must change along with them.
DEFINE_RESPONSE_TABLE1(OneColorAdjustDlg, FilterDialogEx)
  EV_COMMAND(kFilterOriginId, EvPick),
  EV_COMMAND(kOneColourReset, EvReset),
  EV_COMMAND(kOneColourRedEye, EvRedEye),
  EV_CHILD_NOTIFY(4314, 400, EditChanged),
  EV_CHILD_NOTIFY(4318, 400, EditChanged),
  EV_CHILD_NOTIFY(4322, 400, EditChanged),
  EV_CHILD_NOTIFY(4326, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

int32_t OneColorAdjust::RunDialog(HWND) {
  values = LastOneColorValues;
  {
    OneColorAdjustDlg dialog(nullptr, this);
    // Anything but OK leaves LastOneColorValues alone, so the next opening starts from the last
    // accepted values.
    if (dialog.Execute() != IDOK) return 0;
  }
  LastOneColorValues = values;
  return 1;
}
