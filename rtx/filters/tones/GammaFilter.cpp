/*
 * Maps a picture through gamma curves held as 256-entry tables and runs the dialog that edits
 * them. The dialog works directly on the filter object: a new coefficient is clamped and stored,
 * that channel's table is rebuilt, then the graph and the sample are redrawn from it. RunDialog
 * loads the settings before the dialog opens and writes them back only on OK. Apply and the
 * preview take their curves from the tables alone, so a coefficient changed without
 * BuildGammaTable leaves the pixels as they were.
 */
#include "rtx/filters/tones/GammaFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/tones/GradationBelt.h"

namespace {

// 0 to 2 are red, green and blue, 3 is luminance. Kept in memory only, not in the settings.
int32_t gGammaChannel = 3;

// The button for channel n is kFirstChannel + n, so the four ids must stay consecutive.
constexpr int kGraph = 3122, kEdit = 3123, kSlider = 3124, kBelt = 3125, kUpDown = 3126, kReset = 3128,
              kFirstChannel = 3131;

// The lower bound also keeps the division in BuildGammaTable away from zero.
int32_t ClampCoefficient(int32_t g) { return std::clamp(g, 10, 400); }

}  // namespace

int32_t RememberedGammaChannel() { return gGammaChannel; }
void SetRememberedGammaChannel(int32_t channel) { gGammaChannel = std::clamp(channel, 0, 3); }

// Coefficients above 100 brighten the midtones: 200 gives exponent 0.5, so entry 64 becomes
// 127.75, rounded to 128. The coefficient itself is not stored here; callers keep coefficients[]
// in step.
void BuildGammaTable(GammaTransForm* filter, int32_t channel, int32_t coefficient) {
  const double exponent = 100.0 / ClampCoefficient(coefficient);
  for (int i = 0; i < 256; ++i)
    filter->tables[channel][i] = (uint8_t)std::lround(255.0 * std::pow(i / 255.0, exponent));
}

// Anything under 24 bits counts as grey even with the flag clear. Needs target to be set.
bool GammaTransForm::IsGrey() const { return grey != 0 || target->bits < 24; }

void GammaTransForm::LoadCoefficients() {
  for (int c = 0; c < 4; ++c) {
    coefficients[c] = ClampCoefficient(GammaCoefficient(c).Get());
    BuildGammaTable(this, c, coefficients[c]);
  }
}

void GammaTransForm::StoreCoefficients() const {
  // The dialog keeps its values within 10..400, so the narrowing to 16 bits loses nothing.
  for (int c = 0; c < 4; ++c) GammaCoefficient(c).Set((int16_t)coefficients[c]);
}

int32_t GammaTransForm::RunDialog(HWND) {
  channel = IsGrey() ? 3 : gGammaChannel;
  LoadCoefficients();
  GammaTFdialog dialog(this);
  // On cancel the settings and the remembered channel stay untouched, though this object keeps the
  // edited coefficients and tables.
  if (dialog.Execute() != IDOK) return 0;
  // A grey run is forced to channel 3, so it must not overwrite the choice made on a colour
  // picture.
  if (!IsGrey()) gGammaChannel = channel;
  StoreCoefficients();
  return 1;
}

// The tables must already be filled, by LoadCoefficients or by the dialog run.
int32_t GammaTransForm::Apply(FilterProgress progress) {
  if (IsGrey()) {
    // a grey picture takes the luminance curve alone
    ToneTable only[4];
    for (int c = 0; c < 3; ++c) IdentityToneTable(only[c]);
    std::copy(tables[3], tables[3] + 256, only[3]);
    return MapToneTables(only, target, backup, target->rowBytes, progress);
  }
  return MapToneTables(tables, target, backup, target->rowBytes, progress);
}

// ---- GammaGraph ----

DEFINE_RESPONSE_TABLE1(GammaGraph, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

GammaGraph::GammaGraph(TWindow* parent, int controlId, const GammaTransForm* filter, bool grey)
    : TWindow(parent, nullptr, nullptr), RControl(parent, controlId), filter_(filter), grey_(grey) {}

void GammaGraph::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const COLORREF colours[4] = {RGB(255, 63, 63), RGB(63, 255, 63), RGB(63, 63, 255), RGB(0, 0, 0)};
  int32_t order[4];
  int n = 0;
  if (grey_) {
    order[n++] = 3;
  } else {
    // The current channel goes last so that its pixels cover the others where curves meet; with
    // all coefficients at 100 the four coincide and only it shows.
    for (int ch = 0; ch < 4; ++ch)
      if (ch != channel_) order[n++] = ch;
    order[n++] = channel_;
  }
  const int32_t w = c.right, h = c.bottom;
  for (int k = 0; k < n; ++k) {
    const int32_t ch = order[k];
    // Scales the column to a table index: at width 128, column 64 reads entry 127.
    for (int32_t x = 0; x < w; ++x)
      ::SetPixelV(dc, x, CurveY(filter_->tables[ch][x * 255 / (w > 0 ? w : 1)], h), colours[ch]);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- GammaTFdialog ----

DEFINE_RESPONSE_TABLE1(GammaTFdialog, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kEdit, 0x190, EvEditCommitted),
  EV_COMMAND(kFirstChannel, CmChannel),
  EV_COMMAND(kFirstChannel + 1, CmChannel),
  EV_COMMAND(kFirstChannel + 2, CmChannel),
  EV_COMMAND(kFirstChannel + 3, CmChannel),
  EV_COMMAND(kReset, CmReset),
END_RESPONSE_TABLE;

GammaTFdialog::GammaTFdialog(GammaTransForm* filter)
    : FilterDialogEx(nullptr, kFilterGamma, filter, true, true),
      filter_(filter),
      grey_(filter->IsGrey()),
      graph_(new GammaGraph(this, kGraph, filter, filter->IsGrey())),
      edit_(new RFixNumEdit(this, kEdit)),
      slider_(new RHSlider(this, kSlider)),
      upDown_(new TUpDown(this, kUpDown, nullptr)),
      belt_(new GradationBelt(this, kBelt)) {
  edit_->AttachUpDown(upDown_);
  AttachLivePreview(filter);
}

void GammaTFdialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  slider_->tickStep = 1;
  slider_->snapToTicks = 0;
  slider_->AttachNumEdit(edit_);
  edit_->SetShowDecimals(true);
  edit_->SetRange(10, 400);
  // The ranges are set before ShowCoefficient, because an up-down control limits a position to its
  // current range.
  upDown_->SetRange(10, 400);
  graph_->SetChannel(filter_->channel);
  ShowCoefficient();
  if (grey_) {
    ::CheckRadioButton(HWindow, kFirstChannel, kFirstChannel + 3, kFirstChannel + 3);
    for (int i = 0; i < 3; ++i) ::EnableWindow(::GetDlgItem(HWindow, kFirstChannel + i), FALSE);
  } else {
    ::CheckRadioButton(HWindow, kFirstChannel, kFirstChannel + 3, kFirstChannel + filter_->channel);
  }
  belt_->SetMode(filter_->channel);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

// Only the controls are written here. If one of them reports the value back, OnCoefficientChanged
// finds it equal to the stored one and stops.
void GammaTFdialog::ShowCoefficient() {
  const int32_t v = filter_->coefficients[filter_->channel];
  edit_->SetValue(v);
  slider_->SetPosition(v);
  upDown_->SetPos(v);
}

// Follows the same grey and colour split as Apply, so the sample matches the final result.
void GammaTFdialog::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                            int32_t zoom) {
  if (grey_) {
    ToneTable only[4];
    for (int c = 0; c < 3; ++c) IdentityToneTable(only[c]);
    std::copy(filter_->tables[3], filter_->tables[3] + 256, only[3]);
    PreviewToneTables(only, source, visible, preview, zoom);
  } else {
    PreviewToneTables(filter_->tables, source, visible, preview, zoom);
  }
}

void GammaTFdialog::Changed() {
  // InvalidateRect with a null handle would redraw every window on the screen, hence the check.
  if (graph_->GetHandle()) ::InvalidateRect(graph_->GetHandle(), nullptr, TRUE);
  Sample()->Refresh();
  UpdateLivePreview();
}

void GammaTFdialog::OnCoefficientChanged(int32_t value) {
  const int32_t v = ClampCoefficient(value);
  const int32_t c = filter_->channel;
  // Ends the loop between controls that notify each other. The test is on the clamped value, so
  // 450 typed while 400 is stored changes nothing.
  if (v == filter_->coefficients[c]) return;
  // Stored before the controls are moved, so a notification they send back meets the test above.
  filter_->coefficients[c] = v;
  if (upDown_->GetPos() != v) upDown_->SetPos(v);
  if (slider_->GetPosition() != v) slider_->SetPosition(v);
  BuildGammaTable(filter_, c, v);
  Changed();
}

void GammaTFdialog::EvHScroll(UINT code, UINT position, HWND control) {
  // A null control means the window's own scroll bar, which goes to the base class.
  if (control && control == slider_->GetHandle()) {
    // the slider object takes its own line, page and thumb codes first
    TWindow::EvHScroll(code, position, control);
    // the thumb's travel shows in the edit; the value counts when it is let go
    if (code != 5 && code != 8 && code != kSliderDragStart) OnCoefficientChanged(slider_->GetPosition());
    return;
  }
  FilterDialogEx::EvHScroll(code, position, control);
}

void GammaTFdialog::EvEditCommitted() { OnCoefficientChanged(edit_->GetValue()); }

// No table is rebuilt, since all four are kept current whichever channel is shown. If no button is
// checked, the previous channel stays.
void GammaTFdialog::OnChannel() {
  if (grey_) return;
  for (int i = 0; i < 4; ++i)
    if (::IsDlgButtonChecked(HWindow, kFirstChannel + i) == BST_CHECKED) {
      filter_->channel = i;
      break;
    }
  ShowCoefficient();
  graph_->SetChannel(filter_->channel);
  belt_->SetMode(filter_->channel);
  // SetMode redraws the ramp only in memory, so the control has to be invalidated as well.
  if (belt_->GetHandle()) ::InvalidateRect(belt_->GetHandle(), nullptr, TRUE);
  Changed();
}

void GammaTFdialog::OnReset() {
  // Resets all four channels, not just the one shown, to the identity curve.
  for (int c = 0; c < 4; ++c) {
    filter_->coefficients[c] = 100;
    BuildGammaTable(filter_, c, 100);
  }
  ShowCoefficient();
  Changed();
}
