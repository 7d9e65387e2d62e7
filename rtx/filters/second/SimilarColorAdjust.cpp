/*
 * Shifts hue, saturation and lightness by colour family: six hues 60 degrees apart, plus the
 * colourless pixels. SetValue stores one family's amount and rebuilds that attribute's curve, a
 * table by hue degree which CorrectColour reads; amounts written straight into values reach no
 * pixel until the curve is rebuilt. ApplyRect runs CorrectColour over a rectangle, for the
 * dialog's preview as well as for Apply. The dialog edits one attribute at a time, directly in the
 * filter, and colours its swatches through the same CorrectColour.
 */
#include "rtx/filters/second/SimilarColorAdjust.h"

#include <algorithm>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

// A full turn of hue in units of 1/4096 degree: 360 * 4096.
constexpr int32_t kFamilyTurn = 1474560;
constexpr COLORREF kFamilyColours[7] = {RGB(255, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 0),    RGB(0, 255, 255),
                                        RGB(0, 0, 255),   RGB(255, 0, 255), RGB(128, 128, 128)};

// The remainder of a negative number is negative in C++, hence the added turn: -60 gives 300.
int32_t Wrap360(int32_t i) { return ((i % 360) + 360) % 360; }

}  // namespace

void SimilarColorAdjust::SetValue(int32_t attribute, int32_t family, int32_t value) {
  values[attribute][family] = value;
  BuildCurve(attribute);
}

// Families 0 to 5 add a triangle each: full at the family's own hue, nothing 60 degrees to either
// side, so neighbours blend linearly. With yellow (k = 1) alone at 40 percent, c[1] is 1638:
// degree 60 gets 1638, degrees 30 and 90 get 819.
void SimilarColorAdjust::BuildCurve(int32_t a) {
  int32_t c[7];
  // Hue amounts are degrees; the other two are percent, where 4096 stands for 100.
  for (int k = 0; k < 7; ++k) c[k] = a == 0 ? values[a][k] * 4096 : values[a][k] * 4096 / 100;
  colourless[a] = c[6];
  // The families add onto this column, so it must start at zero; the other attributes' columns
  // stay valid.
  for (auto& entry : curves) entry[a] = 0;
  for (int32_t k = 0; k < 6; ++k) {
    if (!c[k]) continue;
    for (int32_t i = 0; i < 60; ++i) curves[Wrap360(k * 60 - 60 + i)][a] += i * c[k] / 60;
    for (int32_t i = 0; i < 60; ++i) curves[Wrap360(k * 60 + i)][a] += (60 - i) * c[k] / 60;
  }
}

void SimilarColorAdjust::CorrectColour(int32_t* red, int32_t* green, int32_t* blue) const {
  int32_t h = 0, l = 0, s = 0;
  RgbToHlsFixed(*red, *green, *blue, &h, &l, &s);
  // Without saturation there is no hue to look up, so only the colourless lightness amount
  // applies.
  if (s == 0) {
    if (!colourless[2]) return;
    l = std::clamp(l + colourless[2], 0, 4096);
  } else {
    // Rounded to the nearest degree; from 359.5 up this gives 360, which wraps to entry 0.
    const int32_t* e = curves[Wrap360((h + 2048) / 4096)];
    // Leaving here keeps the exact input, with no rounding from the trip through HLS.
    if (!e[0] && !e[1] && !e[2]) return;
    h += e[0];
    // One correction is enough: the dialog limits hue amounts to 180 degrees, and a blend never
    // exceeds the larger neighbour.
    if (h < 0) h += kFamilyTurn;
    else if (h >= kFamilyTurn) h -= kFamilyTurn;
    s = std::clamp(s + e[1], 0, 4096);
    l = std::clamp(l + e[2], 0, 4096);
  }
  HlsToRgbFixed(h, l, s, red, green, blue);
}

// Writes the result packed from the destination's top left corner; a null rect means the whole
// source. Zoom 16 is full size and zoom 8 gives step 2, taking every second pixel and row; larger
// zooms keep step 1. Zoom must be above 0. Returns 0 when the progress report asks to stop, else
// 1.
int32_t SimilarColorAdjust::ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                                      Colorpctldef* destination, int32_t zoom) const {
  const FilterRect all{0, 0, (int32_t)source->width, (int32_t)source->height};
  const FilterRect& r = rect ? *rect : all;
  const int32_t step = zoom < 16 ? 16 / zoom : 1, height = r.bottom - r.top;
  ReportFilterProgress(progress, 0, height);
  // Other depths count as done, with the destination untouched.
  if (source->bits != 24) return 1;
  int32_t done = 0;
  for (int32_t y = r.top, row = 0; y < r.bottom; y += step, ++row) {
    const uint8_t* from = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    uint8_t* to = destination->pixels + (size_t)row * (uint32_t)destination->rowBytes;
    for (int32_t x = r.left; x < r.right; x += step, to += 3) {
      const uint8_t* px = from + (size_t)x * 3;
      int32_t red = px[2], green = px[1], blue = px[0];
      CorrectColour(&red, &green, &blue);
      to[0] = (uint8_t)blue, to[1] = (uint8_t)green, to[2] = (uint8_t)red;
    }
    done += step;
    if (ReportFilterProgress(progress, done, height)) return 0;
  }
  return 1;
}

// Reads the backup with the target's size and row length, so applying again does not add to the
// previous result.
int32_t SimilarColorAdjust::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  source.pixels = backup;
  return ApplyRect(progress, &source, nullptr, target, 16);
}

SCAColorSlider::SCAColorSlider(TWindow* parent, int resourceId) : RColorSlider(kRampHueCircle, parent, resourceId) {}

void SCAColorSlider::ShowRamp(bool show) {
  if (show == showRamp_) return;
  showRamp_ = show;
  if (HWindow) Invalidate(true);
}

void SCAColorSlider::PaintTrack(HDC dc) {
  if (showRamp_)
    RColorSlider::PaintTrack(dc);
  else
    RHSlider::PaintTrack(dc);
}

namespace {

constexpr int kFamilyHue = 4351, kColourlessLabel = 4382, kFamilyReset = 4383;
// Blocks of seven consecutive ids, one per family: slider 4363 is family 2.
constexpr int kFamilySwatch = 4354, kFamilySlider = 4361, kFamilyEdit = 4368, kFamilySpin = 4375;

class SimilarColorAdjustDlg : public FilterDialogEx {
 public:
  SimilarColorAdjustDlg(TWindow* parent, SimilarColorAdjust* filter)
      : FilterDialogEx(parent, kFilterSimilarColor, filter, true, true), filter_(filter) {
    for (int k = 0; k < 7; ++k) {
      swatches_[k] = new FDrawColorControl(this, kFamilySwatch + k);
      sliders_[k] = new SCAColorSlider(this, kFamilySlider + k);
      edits_[k] = new RNumEdit(this, kFamilyEdit + k);
      edits_[k]->AttachUpDown(new TUpDown(this, kFamilySpin + k, edits_[k]));
    }
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    for (int k = 0; k < 7; ++k) {
      ::SendDlgItemMessageA(HWindow, kFamilyEdit + k, EM_LIMITTEXT, 5, 0);
      sliders_[k]->AttachNumEdit(edits_[k]);
      if (k < 6) CentreHueRamp(sliders_[k], kFamilyColours[k]);
    }
    ::CheckRadioButton(HWindow, kFamilyHue, kFamilyHue + 2, kFamilyHue + attribute_);
    LoadAttribute();
    ShowSwatches();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Until now, change notifications could only come from filling the controls, not from the
    // user.
    ready_ = true;
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    CopyPreviewRect(source, visible, preview, zoom);
    filter_->ApplyRect(nullptr, source, visible, preview, zoom);
  }

 protected:
  void AttributeClicked() {
    for (int a = 0; a < 3; ++a)
      if (::IsDlgButtonChecked(HWindow, kFamilyHue + a) == BST_CHECKED) {
        if (a != attribute_) {
          attribute_ = a;
          LoadAttribute();
        }
        return;
      }
  }
  // Clears the shown attribute only. LoadAttribute suppresses notifications, so the swatches and
  // preview are refreshed explicitly.
  void EvReset() {
    for (int k = 0; k < 7; ++k) filter_->SetValue(attribute_, k, 0);
    LoadAttribute();
    ShowSwatches();
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    // Code 5 is SB_THUMBTRACK: positions passed while dragging are skipped, sparing a
    // recalculation per mouse move.
    if (code == 5 || !ready_ || id < kFamilySlider || id > kFamilySlider + 6) return;
    Take(id - kFamilySlider, sliders_[id - kFamilySlider]->GetPosition());
  }
  // Reads all seven edits, whichever one notified; Take drops the unchanged ones before any
  // redraw.
  void EditChanged() {
    if (!ready_) return;
    for (int k = 0; k < 7; ++k) Take(k, edits_[k]->GetValue());
  }
  void CmOk() override {
    // Pending text must be committed before the values are read and the base class handles OK.
    for (RNumEdit* edit : edits_)
      edit->CommitPending();
    EditChanged();
    FilterDialogEx::CmOk();
  }

 private:
  void Take(int k, int32_t value) {
    const int32_t limit = attribute_ == 0 ? 180 : 100;
    value = std::clamp(value, -limit, limit);
    // CorrectColour uses the colourless amount for lightness alone.
    if (k == 6 && attribute_ != 2) return;
    if (value == filter_->values[attribute_][k]) return;
    filter_->SetValue(attribute_, k, value);
    ShowSwatches();
  }
  void LoadAttribute() {
    const bool was = ready_;
    // Filling the rows can raise change notifications, which would store a half-loaded mix of two
    // attributes. The old state is restored afterwards because SetupWindow calls this before the
    // dialog is ready.
    ready_ = false;
    const int32_t limit = attribute_ == 0 ? 180 : 100;
    for (int k = 0; k < 7; ++k) SetupSliderRange(edits_[k], sliders_[k], -limit, limit, filter_->values[attribute_][k]);
    for (int k = 0; k < 6; ++k) sliders_[k]->ShowRamp(attribute_ == 0);
    for (int id : {kColourlessLabel, kFamilySwatch + 6, kFamilySlider + 6, kFamilyEdit + 6, kFamilySpin + 6})
      ::EnableWindow(::GetDlgItem(HWindow, id), attribute_ == 2);
    ready_ = was;
  }
  // Shows what all three attributes together make of each family's pure colour, not just the
  // attribute being edited.
  void ShowSwatches() {
    for (int k = 0; k < 7; ++k) {
      int32_t r = GetRValue(kFamilyColours[k]), g = GetGValue(kFamilyColours[k]), b = GetBValue(kFamilyColours[k]);
      filter_->CorrectColour(&r, &g, &b);
      swatches_[k]->SetColor(RGB(r, g, b));
    }
    Sample()->Refresh();
    UpdateLivePreview();
  }

  SimilarColorAdjust* filter_;
  // 0 hue, 1 saturation, 2 lightness: the column in curves and the radio button's offset from
  // kFamilyHue.
  int attribute_ = 1;
  FDrawColorControl* swatches_[7];
  SCAColorSlider* sliders_[7];
  RNumEdit* edits_[7];
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(SimilarColorAdjustDlg);
};

DEFINE_RESPONSE_TABLE1(SimilarColorAdjustDlg, FilterDialogEx)
  EV_COMMAND(kFamilyHue, AttributeClicked),
  EV_COMMAND(kFamilyHue + 1, AttributeClicked),
  EV_COMMAND(kFamilyHue + 2, AttributeClicked),
  EV_COMMAND(kFamilyReset, EvReset),
  EV_CHILD_NOTIFY(kFamilyEdit + 0, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 1, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 2, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 3, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 4, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 5, 400, EditChanged),
  EV_CHILD_NOTIFY(kFamilyEdit + 6, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// The amounts are already in the filter when the dialog closes; cancelling returns 0 but does not
// restore them here.
int32_t SimilarColorAdjust::RunDialog(HWND) {
  SimilarColorAdjustDlg dialog(nullptr, this);
  return dialog.Execute() == IDOK ? 1 : 0;
}
