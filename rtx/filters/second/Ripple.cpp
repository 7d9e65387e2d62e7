/*
 * Displaces a picture's pixels in rings round a centre and lets the user set strength, ring
 * spacing and centre in a dialog. RippleImage does the pixel work, both for the full picture
 * through Apply and for the dialog's sample through Preview. The filter object is the shared
 * state: the dialog writes its values there and Apply reads them. RunDialog loads the stored
 * settings before building the dialog and stores them again only after OK. A click in the sample
 * reaches the dialog as a posted command, which turns the mark into picture coordinates.
 */
#include "rtx/filters/second/Ripple.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/OrignalSampleCtl.h"
#include "rtx/filters/second/SecondSetDialogs.h"

// Works backwards, finding for each target pixel the source point to show there. source must be a
// separate copy, since it is read at other rows after target rows have been overwritten. With
// sampleBilinear an undisplaced pixel is not written at all, so target must already hold it.
int32_t RippleImage(FilterProgress progress, const uint8_t* source, Colorpctldef* target, bool sampleBilinear,
                    int32_t amplitude, int32_t wavelength, int32_t cx, int32_t cy) {
  if (amplitude < 1 || wavelength < 1) return 0;
  const int32_t w = (int32_t)target->width, h = (int32_t)target->height;
  // The factor is 1 / pi, making the wave sin(pi * d / wavelength): with wavelength 10 it crosses
  // zero at distances 10, 20 and 30.
  const double k = wavelength * 0.31830988654751274;
  // A 100 x 60 picture with its centre at 20, 30 gives rx 80, ry 30 and so radius 30.
  const int32_t rx = cx >= w / 2 ? cx : w - cx, ry = cy >= h / 2 ? cy : h - cy;
  const double radius = std::min(rx, ry);
  const int32_t bytes = target->bits == 24 ? 3 : 1;
  Colorpctldef from = *target;
  from.pixels = const_cast<uint8_t*>(source);
  // The distance and the wave's height depend on |dx| alone: worked out once for the two
  // pixels of a row at cx - |dx| and cx + |dx|, the row they were last worked out for kept
  // beside.
  const int32_t reach = std::max(std::abs(cx), std::abs(w - 1 - cx)) + 1;
  std::vector<double> distances, heights;
  std::vector<int32_t> workedRow;
  try {
    distances.resize((size_t)reach);
    heights.resize((size_t)reach);
    // No row is numbered -1, so each slot is worked out on its first use.
    workedRow.assign((size_t)reach, -1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    const uint8_t* srcRow = source + (size_t)y * (uint32_t)target->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = x - cx, dy = y - cy;
      const size_t a = (size_t)std::abs(dx);
      // Columns cx - 3 and cx + 3 share slot 3: the first one fills it, the second finds it
      // current. A height is left stale at distance 0 or from the radius on, where the same test
      // below keeps it from being read.
      if (workedRow[a] != y) {
        workedRow[a] = y;
        distances[a] = std::sqrt((double)dx * dx + (double)dy * dy);
        if (distances[a] != 0 && distances[a] < radius)
          heights[a] = (1 - distances[a] / radius) * std::sin(distances[a] / k) * amplitude;
      }
      const double d = distances[a];
      int64_t sx = -1, sy = -1;
      if (d != 0 && d < radius) {
        const double t = heights[a];
        // Positions are in 1/1024 pixel. The point moves by t along the ray from the centre and by
        // t more on both axes: dx 3, dy 4, d 5 and t 2 give 3 * 7 / 5 + 2 = 6.2 columns, stored as
        // 6348. Distance 0 is excluded above, as it would divide by zero.
        sx = (int64_t)cx * 1024 + (int64_t)((dx * (t + d) / d + t) * 1024);
        sy = (int64_t)cy * 1024 + (int64_t)((dy * (t + d) / d + t) * 1024);
        // the last column and row lie inside the picture; a point at w or h would be read
        // past the row or the plane by the nearest-pixel path
        if (sx < 0 || sx >= (int64_t)w * 1024 || sy < 0 || sy >= (int64_t)h * 1024) sx = sy = -1;
      }
      if (sx < 0) {
        if (!sampleBilinear) {
          if (target->bits == 1) {
            // Eight pixels share a byte, so only this pixel's bit may change: x = 10 is mask 0x20
            // in byte 1.
            const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
            row[x >> 3] = (uint8_t)((row[x >> 3] & ~bit) | (srcRow[x >> 3] & bit));
          } else {
            row[x] = srcRow[x];
          }
        }
        continue;
      }
      if (sampleBilinear && bytes == 3) {
        SampleBilinear24(&from, (int32_t)sx, (int32_t)sy, row + x * 3);
      } else if (sampleBilinear) {
        // bytes is 1 here, 24-bit pictures having taken the branch above, so the loop runs once.
        for (int32_t c = 0; c < bytes; ++c) {
          Colorpctldef channel = from;
          channel.pixels = from.pixels + c;
          row[x * bytes + c] = (uint8_t)SampleBilinear(&channel, (int32_t)sx, (int32_t)sy);
        }
      } else {
        // The shift drops the fraction, 6348 becoming column 6. Values are copied unblended, so
        // palette pictures get only indexes they already contain.
        const int32_t px = (int32_t)(sx >> 10), py = (int32_t)(sy >> 10);
        const uint8_t* s = source + (size_t)py * (uint32_t)target->rowBytes;
        if (target->bits == 1) {
          const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
          const bool on = (s[px >> 3] & (0x80 >> (px & 7))) != 0;
          row[x >> 3] = (uint8_t)((row[x >> 3] & ~bit) | (on ? bit : 0));
        } else {
          row[x] = s[px];
        }
      }
    }
    // A stop leaves the rows finished so far in target; restoring them is up to the caller.
    if (ReportFilterProgress(progress, y + 1, h)) return 0;
  }
  return 1;
}

Wave::Wave(Colorpctldef* target, PalletDef* palette, void* backup)
    : FilterClass(target, palette, backup), cx(target->width / 2), cy(target->height / 2) {}

void Wave::LoadSettings() {
  amplitude = std::clamp<int32_t>(RippleAmplitude.Get(), 1, 999);
  wavelength = std::clamp<int32_t>(RippleWavelength.Get(), 1, 999);
}

void Wave::StoreSettings() const {
  // The dialog holds both values within 1 .. 999, so the narrowing loses nothing.
  RippleAmplitude.Set((int16_t)amplitude);
  RippleWavelength.Set((int16_t)wavelength);
}

int32_t Wave::Apply(FilterProgress progress) {
  // Palette indexes cannot be averaged into meaningful colours, so only 24-bit and grey 8-bit
  // pictures are interpolated.
  const bool bilinear = target->bits == 24 || (target->bits == 8 && grey);
  return RippleImage(progress, backup, target, bilinear, amplitude, wavelength, (int32_t)cx, (int32_t)cy);
}

namespace {

// kSampleId is both the sample control's id and the command it posts when a new centre has been
// chosen.
constexpr int kSampleId = 4503, kOriginal = 4502, kAmplitudeSlider = 2081, kAmplitudeEdit = 2082,
              kAmplitudeSpin = 2083, kWavelengthSlider = 2084, kWavelengthEdit = 2085, kWavelengthSpin = 2086;

class WaveDialog;

// The sample's control: a click sets the ripples' centre, shown by an XOR cross.
class WaveSample : public TControl {
 public:
  WaveSample(WaveDialog* dialog, FilterSample* sample);
  const char* GetClassName() override { return "WAVESAMPLE"; }
  POINT Mark() const { return mark_; }
  void CentreIn(int32_t width, int32_t height, int32_t* x, int32_t* y) const;

 protected:
  void EvLButtonDown(UINT, const POINT& point);
  void EvMouseMove(UINT, const POINT& point);
  void EvLButtonUp(UINT, const POINT& point);

 private:
  void Cross();
  POINT Limited(const POINT& point) const;

  WaveDialog* dialog_;
  FilterSample* sample_;
  // 1 from a button press inside the picture until release; during that time one cross is on
  // screen at mark_.
  uint8_t tracking_ = 0;
  // In the control's client coordinates. A mark outside the picture's rectangle counts as none,
  // and CentreIn then gives the middle.
  POINT mark_{-1, -1};

  DECLARE_RESPONSE_TABLE(WaveSample);
};

// Edits the filter in place: Take and TakeCentre write each change into filter_ before the sample
// and live preview are redrawn.
class WaveDialog : public FilterDialog {
 public:
  WaveDialog(TWindow* parent, Wave* filter)
      : FilterDialog(parent, kFilterRipple, filter->target, filter->palette), filter_(filter) {
    original_ = new OrignalSampleCtl(this, kOriginal);
    amplitude_ = new RHSlider(this, kAmplitudeSlider);
    wavelength_ = new RHSlider(this, kWavelengthSlider);
    amplitudeEdit_ = new RNumEdit(this, kAmplitudeEdit);
    amplitudeEdit_->AttachUpDown(new TUpDown(this, kAmplitudeSpin, amplitudeEdit_));
    wavelengthEdit_ = new RNumEdit(this, kWavelengthEdit);
    wavelengthEdit_->AttachUpDown(new TUpDown(this, kWavelengthSpin, wavelengthEdit_));
    wave_ = new WaveSample(this, Sample());
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    // A copy of the record, so pointing it at the unfiltered pixels leaves the sample's own record
    // alone.
    Colorpctldef shown = *Sample()->Picture();
    shown.pixels = const_cast<uint8_t*>(Sample()->Unfiltered());
    original_->SetPicture(filter_->wholeDocument != 0, &shown, Sample()->Palette());
    ::SendDlgItemMessageA(HWindow, kAmplitudeEdit, EM_LIMITTEXT, 4, 0);
    ::SendDlgItemMessageA(HWindow, kWavelengthEdit, EM_LIMITTEXT, 4, 0);
    amplitude_->AttachNumEdit(amplitudeEdit_);
    wavelength_->AttachNumEdit(wavelengthEdit_);
    SetupSliderRange(amplitudeEdit_, amplitude_, 1, 999, filter_->amplitude);
    SetupSliderRange(wavelengthEdit_, wavelength_, 1, 999, filter_->wavelength);
    TakeCentre();
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last, so notifications raised while the controls are being filled do not write back into
    // the filter.
    ready_ = true;
  }

  // Lengths shrink with the sample: at scale 60 an amplitude of 30 becomes 15. A value that rounds
  // down to 0 makes RippleImage return 0, and the masking is skipped too. The centre is worked out
  // afresh in the sample's size, because filter_->cx and cy are in full-picture pixels.
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    const int32_t s = Sample()->Scale();
    int32_t x = 0, y = 0;
    wave_->CentreIn((int32_t)sample->width, (int32_t)sample->height, &x, &y);
    const bool bilinear = sample->bits == 24 || (sample->bits == 8 && filter_->grey);
    if (RippleImage(nullptr, unfiltered, sample, bilinear, s * filter_->amplitude / 120, s * filter_->wavelength / 120,
                    x, y) == 1)
      MaskFilterResult(filter_, sample, unfiltered);
  }

  void CentreChanged() {
    TakeCentre();
    Sample()->Refresh();
    UpdateLivePreview();
  }

 protected:
  void EvHScroll(UINT code, UINT, HWND) {
    if (code == 5 || !ready_) return;
    Take(amplitude_->GetPosition(), wavelength_->GetPosition());
  }
  void EditChanged() {
    if (ready_) Take(amplitudeEdit_->GetValue(), wavelengthEdit_->GetValue());
  }
  void CmOk() override {
    // Typed but uncommitted text must be settled before EditChanged reads the values, and both
    // must happen before the base class handles OK.
    for (RNumEdit* edit : {amplitudeEdit_, wavelengthEdit_}) edit->CommitPending();
    EditChanged();
    FilterDialog::CmOk();
  }

 private:
  void Take(int32_t amplitude, int32_t wavelength) {
    amplitude = std::clamp(amplitude, 1, 999);
    wavelength = std::clamp(wavelength, 1, 999);
    // A slider and its edit may report the same change; the second report stops here without
    // another redraw.
    if (amplitude == filter_->amplitude && wavelength == filter_->wavelength) return;
    filter_->amplitude = amplitude;
    filter_->wavelength = wavelength;
    Sample()->Refresh();
    UpdateLivePreview();
  }
  void TakeCentre() {
    int32_t x = 0, y = 0;
    wave_->CentreIn((int32_t)filter_->target->width, (int32_t)filter_->target->height, &x, &y);
    filter_->cx = (uint32_t)x;
    filter_->cy = (uint32_t)y;
  }

  Wave* filter_;
  OrignalSampleCtl* original_;
  WaveSample* wave_;
  RHSlider* amplitude_;
  RHSlider* wavelength_;
  RNumEdit* amplitudeEdit_;
  RNumEdit* wavelengthEdit_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(WaveDialog);
};

DEFINE_RESPONSE_TABLE1(WaveDialog, FilterDialog)
  EV_COMMAND(kSampleId, CentreChanged),
  EV_CHILD_NOTIFY(kAmplitudeEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kWavelengthEdit, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

DEFINE_RESPONSE_TABLE1(WaveSample, TControl)
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived class has to initialise it itself.
WaveSample::WaveSample(WaveDialog* dialog, FilterSample* sample)
    : TWindow(dialog, nullptr, nullptr), TControl(dialog, kSampleId), dialog_(dialog), sample_(sample) {}

// Scales the mark from the shown rectangle to a width x height picture: 25 pixels into a 100 wide
// rectangle is column 160 of 640. The result stays below width and height, since right and bottom
// are exclusive.
void WaveSample::CentreIn(int32_t width, int32_t height, int32_t* x, int32_t* y) const {
  const RECT r = CenterSampleRect(sample_);
  if (mark_.x >= r.left && mark_.x < r.right && mark_.y >= r.top && mark_.y < r.bottom && r.right > r.left &&
      r.bottom > r.top) {
    *x = (mark_.x - r.left) * width / (r.right - r.left);
    *y = (mark_.y - r.top) * height / (r.bottom - r.top);
  } else {
    *x = width / 2;
    *y = height / 2;
  }
}

// With the mouse captured, points can arrive from outside the control. The rectangle must not be
// empty, which the press that started the drag has established.
POINT WaveSample::Limited(const POINT& point) const {
  const RECT r = CenterSampleRect(sample_);
  return POINT{std::clamp<LONG>(point.x, r.left, r.right - 1), std::clamp<LONG>(point.y, r.top, r.bottom - 1)};
}

// Drawing twice at the same mark restores the pixels, so one routine both shows and erases. LineTo
// omits its end point, hence + 4 for arms of three pixels; the middle pixel is inverted twice and
// keeps its colour.
void WaveSample::Cross() {
  ScopedGetDC dc(HWindow);
  const int old = ::SetROP2(dc.Get(), R2_XORPEN);
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
  HGDIOBJ was = ::SelectObject(dc.Get(), pen.Get());
  ::MoveToEx(dc.Get(), mark_.x - 3, mark_.y, nullptr);
  ::LineTo(dc.Get(), mark_.x + 4, mark_.y);
  ::MoveToEx(dc.Get(), mark_.x, mark_.y - 3, nullptr);
  ::LineTo(dc.Get(), mark_.x, mark_.y + 4);
  ::SelectObject(dc.Get(), was);
  ::SetROP2(dc.Get(), old);
}

void WaveSample::EvLButtonDown(UINT, const POINT& point) {
  const RECT r = CenterSampleRect(sample_);
  if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return;
  ::SetCapture(HWindow);
  tracking_ = 1;
  mark_ = point;
  Cross();
}

void WaveSample::EvMouseMove(UINT, const POINT& point) {
  if (!tracking_) return;
  const POINT p = Limited(point);
  if (p.x == mark_.x && p.y == mark_.y) return;
  // Erase at the old mark before changing it, or the old cross would stay on screen.
  Cross();
  mark_ = p;
  Cross();
}

void WaveSample::EvLButtonUp(UINT, const POINT& point) {
  if (!tracking_) return;
  // Must run while tracking_ is still set, or the final position would be ignored. The Cross below
  // then erases the mark, and the command is posted so that CentreChanged runs after this handler
  // has returned.
  EvMouseMove(0, point);
  tracking_ = 0;
  Cross();
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  ::PostMessageA(dialog_->HWindow, WM_COMMAND, MAKEWPARAM(kSampleId, 0), (LPARAM)HWindow);
}

}  // namespace

int32_t Wave::RunDialog(HWND) {
  LoadSettings();
  {
    // The inner block destroys the dialog before the settings are stored. Cancel returns early and
    // leaves the stored settings unchanged.
    WaveDialog dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  StoreSettings();
  return 1;
}
