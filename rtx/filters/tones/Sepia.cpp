/*
 * Tints a picture with one hue and saturation chosen in a dialog. Sliders, edits and the sepia
 * button all lead to SepiaDlg::Changed, which stores the values in the filter and refreshes the
 * sample. RenderRect does the drawing for both the sample and Apply, through a table that
 * TintPixel fills. RunDialog loads the values from the settings and writes them back on OK only.
 */
#include "rtx/filters/tones/Sepia.h"

#include <algorithm>

#include "rtx/controls/ColourRamp.h"
#include "rtx/controls/RColorSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"

namespace {

constexpr int kHueSlider = 1061, kHueEdit = 1062, kHueUpDown = 1063, kSaturationSlider = 1064,
              kSaturationEdit = 1065, kSaturationUpDown = 1066, kSepiaButton = 1067;

}  // namespace

void Sepia::TintPixel(const uint8_t* in, uint8_t* out) const {
  const int32_t y = (299 * in[2] + 587 * in[1] + 114 * in[0] + 5) / 1000;
  int32_t t[3] = {y, y, y};
  RgbToHls(t);
  t[0] += hue;
  // One subtraction is enough while t[0] and hue are both below 360: 300 + 90 is 390 and becomes
  // 30.
  if (t[0] > 359) t[0] -= 360;
  t[1] = std::min(t[1] + saturation, 255);
  HlsToRgb(t);
  out[2] = (uint8_t)t[0], out[1] = (uint8_t)t[1], out[0] = (uint8_t)t[2];
}

int32_t Sepia::RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                          Colorpctldef* destination, int32_t zoom) const {
  if (source->bits != 24) return 0;
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t step = PreviewStep(zoom), height = r.bottom - r.top;
  // one tint a luminance: 256 entries instead of a colour conversion a pixel
  uint8_t table[256][3];
  // The luminance of a grey is the grey itself, (1000 * 124 + 5) / 1000 = 124, so entry v holds
  // the tint for exactly luminance v.
  for (int32_t v = 0; v < 256; ++v) {
    const uint8_t grey[3] = {(uint8_t)v, (uint8_t)v, (uint8_t)v};
    TintPixel(grey, table[v]);
  }
  if (ReportFilterProgress(progress, 0, height)) return 0;
  int32_t dy = 0;
  // Source positions advance by step and destination positions by one: with step 4, source rows 0,
  // 4 and 8 fill rows 0, 1 and 2. Either picture's edge ends the loop.
  for (int32_t y = r.top; y < r.bottom && dy < (int32_t)destination->height; y += step, ++dy) {
    const uint8_t* in = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    uint8_t* out = destination->pixels + (size_t)dy * (uint32_t)destination->rowBytes;
    int32_t dx = 0;
    for (int32_t x = r.left; x < r.right && dx < (int32_t)destination->width; x += step, ++dx) {
      const uint8_t* p = in + 3 * x;
      const uint8_t* c = table[(299 * p[2] + 587 * p[1] + 114 * p[0] + 5) / 1000];
      out[3 * dx] = c[0], out[3 * dx + 1] = c[1], out[3 * dx + 2] = c[2];
    }
    // The last step may pass the end, so the report is capped: row 2 at step 4 in a height of 10
    // reports 10, not 12.
    if (ReportFilterProgress(progress, std::min((dy + 1) * step, height), height)) return 0;
  }
  return 1;
}

int32_t Sepia::RunDialog(HWND) {
  hue = std::clamp<int32_t>(SepiaHue.Get(), 0, 359);
  saturation = std::clamp<int32_t>(SepiaSaturation.Get(), 0, 255);
  {
    SepiaDlg dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  SepiaHue.Set((int16_t)hue);
  SepiaSaturation.Set((int16_t)saturation);
  return 1;
}

int32_t Sepia::Apply(FilterProgress progress) {
  // The copied record keeps the target's layout and only swaps in the backup pixels, so a repeated
  // run does not tint a tinted picture.
  Colorpctldef source = *target;
  source.pixels = backup;
  return RenderRect(progress, &source, nullptr, target, 16);
}

// ---- SepiaDlg ----

DEFINE_RESPONSE_TABLE1(SepiaDlg, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kHueEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kSaturationEdit, 0x190, OnEdited),
  EV_COMMAND(kSepiaButton, OnSepia),
END_RESPONSE_TABLE;

SepiaDlg::SepiaDlg(Sepia* filter)
    : FilterDialogEx(nullptr, kFilterSepia, filter, false, true),
      filter_(filter),
      hue_(this, kHueEdit, kHueUpDown, kHueSlider, nullptr, new RColorSlider(kRampHueCircle, this, kHueSlider)),
      saturation_(this, kSaturationEdit, kSaturationUpDown, kSaturationSlider, nullptr,
                  new RColorSlider(kRampSaturation, this, kSaturationSlider)) {
  AttachLivePreview(filter);
}

void SepiaDlg::SetupWindow() {
  FilterDialogEx::SetupWindow();
  hue_.Setup(0, 359, filter_->hue);
  saturation_.Setup(0, 255, filter_->saturation);
  SaturationRamp()->SetHue(filter_->hue);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  // Set last, so that a notification sent while the fields are being filled cannot make Changed
  // store half-set values in the filter.
  ready_ = true;
}

void SepiaDlg::Changed() {
  if (!ready_) return;
  const int32_t h = hue_.Value(), s = saturation_.Value();
  if (h == filter_->hue && s == filter_->saturation) return;
  filter_->hue = h;
  filter_->saturation = s;
  // The saturation ramp is the one of the hue chosen.
  SaturationRamp()->SetHue(h);
  Sample()->Refresh();
  UpdateLivePreview();
}

void SepiaDlg::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (hue_.IsSlider(control)) {
    if (hue_.SliderMoved(this, code, position, control, &v)) Changed();
  } else if (saturation_.IsSlider(control)) {
    if (saturation_.SliderMoved(this, code, position, control, &v)) Changed();
  } else {
    FilterDialogEx::EvHScroll(code, position, control);
  }
}

void SepiaDlg::OnEdited() { Changed(); }

// The cast relies on the constructor, which gives saturation_ an RColorSlider as its slider.
RColorSlider* SepiaDlg::SaturationRamp() const { return static_cast<RColorSlider*>(saturation_.slider); }

void SepiaDlg::OnSepia() {
  // Both values are set before Changed is called; if a notification has already stored them, its
  // equality test drops the extra call.
  hue_.Set(kSepiaHue);
  saturation_.Set(kSepiaSaturation);
  Changed();
}

void SepiaDlg::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                       int32_t zoom) {
  if (!filter_->RenderRect(nullptr, source, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
}
