/*
 * Bends pictures as a lens, a ripple or a polar unrolling: for each pixel to be written it works
 * out where in the unfiltered picture it comes from, in 1/1024 pixel, and samples there. The lens
 * and ripple dialogs write their values straight into the filter object and have it render the
 * sample; RunDialog stores settings only after OK. Apply then renders from the backup into the
 * target. A nonzero answer to a progress report ends the work with 0, leaving the target partly
 * written.
 */
#include "rtx/filters/deform/Distortion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/effects/PixelAccess.h"
#include "rtx/raster/Geometry.h"

using namespace filterpixels;

namespace {

// EnableMultiple walks every id from 2038 to kStagger, so controls of the multiple lenses must
// stay in that range and all others outside it.
constexpr int kStrengthEdit = 2031, kStrengthSlider = 2032, kStrengthUpDown = 2033, kCutEdges = 2035,
              kMultiple = 2037, kRadiusEdit = 2039, kRadiusUpDown = 2040, kRadiusSlider = 2041, kSpacingEdit = 2043,
              kSpacingUpDown = 2044, kSpacingSlider = 2045, kStagger = 2046;
constexpr int kRippleEdit = 2061, kRippleUpDown = 2062, kRippleSlider = 2063;

// The copy shares the given pixels and owns nothing. It may serve only as a source, because the
// cast drops their const.
Colorpctldef WithPixels(const Colorpctldef* picture, const uint8_t* pixels) {
  Colorpctldef p = *picture;
  p.pixels = (unsigned char*)pixels;
  return p;
}

}  // namespace

// ---- Lens ----

int32_t Lens::WarpCircle(FilterProgress progress, const uint8_t* source, Colorpctldef* destination,
                         const FilterRect& rect, int32_t cx, int32_t cy, double r0) const {
  const Colorpctldef from = WithPixels(destination, source);
  // Bytes of an 8-bit picture that is not grey are palette indices, and a mean of two indices is
  // no colour between them.
  const bool interpolate = destination->bits == 8 && (grey || IsGrey(destination));
  // The whole-number division makes the exponent 0 for strengths 1 and 2. The power is then 1 and
  // the factor sin(pi / 2) = 1, so nothing moves. Strength 10 gives exponent 4.
  const int32_t e = strength * 4 / 10;
  const int64_t wLimit = (int64_t)destination->width * 1024, hLimit = (int64_t)destination->height * 1024;
  const int32_t rows = rect.bottom - rect.top;
  // The distance and the factor depend on |dx| alone: worked out once for the two pixels of
  // a row at cx - |dx| and cx + |dx|, the row they were last worked out for kept beside.
  const int32_t reach = std::max(std::abs(rect.left - cx), std::abs(rect.right - 1 - cx)) + 1;
  // Indexed by |dx|: for columns 20 to 79 round centre 50 the farthest is 30, so 31 entries are
  // needed.
  std::vector<double> distances((size_t)reach), factors((size_t)reach);
  // The row above the rectangle never comes up in the loop, so every entry is worked out before
  // its first use.
  std::vector<int32_t> workedRow((size_t)reach, rect.top - 1);
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const double dx = x - cx, dy = y - cy;
      const size_t a = (size_t)std::abs(x - cx);
      if (workedRow[a] != y) {
        workedRow[a] = y;
        distances[a] = std::sqrt(dx * dx + dy * dy);
        // The factor is 1 at the rim, which joins the circle smoothly to its surroundings, and
        // smaller inside. With radius 30, exponent 4 and distance 15 it is sin(1.5708 - 0.9375) =
        // 0.592, so the pixel comes from 8.9 pixels out. At the centre and outside the circle no
        // factor is set, and none is read below.
        if (distances[a] < r0 && distances[a] != 0)
          factors[a] = std::sin(1.5707963267948966 - (1 - std::pow(distances[a] / r0, e)));
      }
      const double r = distances[a];
      if (r >= r0) continue;
      int64_t sx = (int64_t)cx * 1024, sy = (int64_t)cy * 1024;
      if (r != 0) {
        const double f = factors[a];
        sx = (int64_t)(cx * 1024.0 + dx * f * 1024);
        sy = (int64_t)(cy * 1024.0 + dy * f * 1024);
      }
      // The position is checked in 64 bits before it is narrowed. One outside the picture leaves
      // the pixel with its own source value.
      if (sx < 0 || sy < 0 || sx > wLimit || sy > hLimit) CopyPixel(&from, x, y, destination, x, y);
      else SamplePixel(&from, (int32_t)sx, (int32_t)sy, interpolate, destination, x, y);
    }
    if (progress && ReportFilterProgress(progress, y - rect.top + 1, rows)) return 0;
  }
  return 1;
}

int32_t Lens::Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const {
  const int32_t width = (int32_t)destination->width, height = (int32_t)destination->height;
  const int32_t hw = (int32_t)(destination->width / 2), hh = (int32_t)(destination->height / 2);
  int32_t c = multiple ? radius : std::min(hw, hh), d = spacing;
  // previewScale counts in 120ths, rounded to nearest, and 0 means full size: radius 10 at 60
  // gives (600 + 60) / 120 = 5. The single lens takes its radius from the destination's own size
  // and needs no scaling.
  if (previewScale) {
    if (multiple) c = std::max((c * previewScale + 60) / 120, 1);
    d = (d * previewScale + 60) / 120;
  }
  // This has to come first, because WarpCircle leaves everything outside its circle as it finds
  // it.
  if (cutEdges) FillImage(destination, (uint32_t)fill);
  else std::memmove(destination->pixels, source, destination->planeSize);
  if (!multiple) {
    const FilterRect rect{std::max(hw - c, 0), std::max(hh - c, 0), std::min(hw + c, width), std::min(hh + c, height)};
    return WarpCircle(progress, source, destination, rect, hw, hh, c);
  }
  // A radius of at least 1 keeps the pitch, a divisor below, above zero.
  c = std::max(c, 1);
  // Staggered rows lie closer, at half the square root of 3 times the pitch, so that neighbouring
  // centres form equilateral triangles: pitch 20 gives 17.
  const int32_t pitch = d + 2 * c, rowPitch = stagger ? (int32_t)(std::sqrt(3.0) * pitch * 0.5) : pitch;
  if (rowPitch <= 0) return 1;
  // Staggered rows begin one row higher, to fill the gaps along the top edge.
  const int32_t yStart = stagger ? -rowPitch : 0;
  const int32_t n = (height - yStart + rowPitch - 1) / rowPitch;
  const int32_t m1 = (width + pitch - 1) / pitch, m0 = (width + pitch / 2 + pitch - 1) / pitch;
  // Rows 0, 2, ... of a staggered layout start half a pitch to the left and may hold one circle
  // more. For 60 x 60 with radius 10 and no spacing there are 5 rows, m0 = 4 and m1 = 3, so the
  // total is 3 * 4 + 2 * 3 = 18.
  const int32_t total = stagger ? (n - n / 2) * m0 + (n / 2) * m1 : n * m1;
  int32_t done = 0;
  if (progress && ReportFilterProgress(progress, 0, total)) return 0;
  int32_t k = 0;
  for (int32_t y0 = yStart; y0 < height; y0 += rowPitch, ++k) {
    for (int32_t x0 = stagger && k % 2 == 0 ? -(pitch / 2) : 0; x0 < width; x0 += pitch) {
      // The rectangles of staggered rows overlap, which is harmless as WarpCircle skips the
      // corners outside its circle.
      const FilterRect rect{std::max(x0, 0), std::max(y0, 0), std::min(x0 + 2 * c, width),
                            std::min(y0 + 2 * c, height)};
      if (rect.left < rect.right && rect.top < rect.bottom)
        WarpCircle(nullptr, source, destination, rect, x0 + c, y0 + c, c);
      // Circles wholly outside the picture count too, since the total includes them.
      done = std::min(done + 1, total);
      if (progress && ReportFilterProgress(progress, done, total)) return 0;
    }
  }
  return 1;
}

int32_t Lens::RunDialog(HWND) {
  strength = std::clamp<int32_t>(LensStrength.Get(), 1, 100);
  cutEdges = LensCutEdges.Get() ? 1 : 0;
  // The layout is not taken from the settings: each run starts with a single lens.
  multiple = 0, radius = 1, spacing = 0, stagger = 0, previewScale = 0;
  {
    LevelSet dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  LensStrength.Set((int16_t)strength);
  LensCutEdges.Set((int16_t)cutEdges);
  return 1;
}

int32_t Lens::Apply(FilterProgress progress) {
  // The dialog's preview leaves its scale behind, and the full picture would get shrunken circles
  // with it.
  previewScale = 0;
  return Render(progress, backup, target);
}

// ---- Ripple ----

int32_t Ripple::RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                           Colorpctldef* destination, int32_t zoom) const {
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t step = PreviewStep(zoom), height = r.bottom - r.top;
  const int32_t xMax = ((int32_t)source->width - 1) * 1024, yMax = ((int32_t)source->height - 1) * 1024;
  std::vector<int32_t> column;
  try {
    // Indexed by the picture's own x, not by the offset in the rectangle, hence the size r.right.
    column.resize((size_t)std::max(r.right, 1));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Each column moves up or down by a sine of x, each row sideways by a sine of y, with a wave
  // about 25 pixels long. Amplitude 20 at x = 6 gives sin(1.5) * 20 = 19.95 pixels.
  for (int32_t x = r.left; x < r.right; ++x) column[(size_t)x] = (int32_t)(std::sin(x * 0.25) * amplitude * 1024);
  const bool interpolate = IsGrey(source);
  if (ReportFilterProgress(progress, 0, height)) return 0;
  int32_t dy = 0;
  // x and y step through the source while dx and dy count preview pixels; whichever side runs out
  // first ends the loop.
  for (int32_t y = r.top; y < r.bottom && dy < (int32_t)destination->height; y += step, ++dy) {
    const int32_t s = (int32_t)(std::sin(y * 0.25) * amplitude * 1024);
    int32_t dx = 0;
    for (int32_t x = r.left; x < r.right && dx < (int32_t)destination->width; x += step, ++dx) {
      const int32_t sx = std::clamp(x * 1024 + s, 0, xMax), sy = std::clamp(y * 1024 + column[(size_t)x], 0, yMax);
      SamplePixel(source, sx, sy, interpolate, destination, dx, dy);
    }
    // The last step may pass the end: height 10 with step 3 would report 12, so it is held to 10.
    if (ReportFilterProgress(progress, std::min((dy + 1) * step, height), height)) return 0;
  }
  return 1;
}

int32_t Ripple::RunDialog(HWND) {
  amplitude = std::clamp<int32_t>(LensRippleAmplitude.Get(), 0, 20);
  {
    RippleDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  LensRippleAmplitude.Set((int16_t)amplitude);
  return 1;
}

int32_t Ripple::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return RenderRect(progress, &source, nullptr, target, 16);
}

// ---- PolarCoordinates ----

int32_t PolarCoordinates::Apply(FilterProgress progress) {
  const int32_t width = (int32_t)target->width, height = (int32_t)target->height;
  const int32_t hw = width / 2, hh = height / 2, r0 = std::min(hw, hh);
  // A picture one pixel wide or high has no radius to divide by; the target is still untouched
  // here.
  if (r0 == 0) return 0;
  // A full turn spans the source's width and the radius its height, so the top row goes to the
  // centre and the bottom row to the rim. In a 41 x 41 picture the pixel (30, 20) has three
  // quarters of a turn and radius 10, and comes from about (30, 20).
  const double a = (width - 1) * 0.15915494327375637, b = (double)(height - 1) / r0;
  const Colorpctldef from = WithPixels(target, backup);
  const bool interpolate = target->bits == 8 && grey;
  const int64_t wLimit = (int64_t)width * 1024, hLimit = (int64_t)height * 1024;
  // The centre, everything from the radius on and positions outside the source keep this fill.
  FillImage(target, (uint32_t)fill);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double dx = x - hw, dy = y - hh, r = std::sqrt(dy * dy + dx * dx);
      if (r == 0 || r >= r0) continue;
      // With dx given first the angle is 0 straight down; adding pi brings it to 0 up to a full
      // turn, with the seam between last and first column straight up.
      const double t = std::atan2(dx, dy) + 3.14159265;
      const int64_t sx = (int64_t)(t * a * 1024), sy = (int64_t)(r * b * 1024);
      if (sx >= 0 && sx <= wLimit && sy >= 0 && sy <= hLimit)
        SamplePixel(&from, (int32_t)sx, (int32_t)sy, interpolate, target, x, y);
    }
    if (ReportFilterProgress(progress, y + 1, height)) return 0;
  }
  return 1;
}

// ---- LevelSet ----

DEFINE_RESPONSE_TABLE1(LevelSet, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kStrengthEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kRadiusEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kSpacingEdit, 0x190, OnEdited),
  EV_COMMAND(kCutEdges, OnCutEdges),
  EV_COMMAND(kMultiple, OnMultiple),
  EV_COMMAND(kStagger, OnStagger),
END_RESPONSE_TABLE;

LevelSet::LevelSet(Lens* filter)
    : FilterDialog(nullptr, kFilterLens, filter->target, filter->palette),
      filter_(filter),
      strength_(this, kStrengthEdit, kStrengthUpDown, kStrengthSlider),
      radius_(this, kRadiusEdit, kRadiusUpDown, kRadiusSlider),
      spacing_(this, kSpacingEdit, kSpacingUpDown, kSpacingSlider) {
  AttachLivePreview(filter);
}

void LevelSet::SetupWindow() {
  FilterDialog::SetupWindow();
  const int32_t w = (int32_t)filter_->target->width, h = (int32_t)filter_->target->height;
  strength_.Setup(1, 100, filter_->strength);
  // The largest radius is half the shorter side, 30 for 100 x 60, but never under 1, so that the
  // range stays valid for tiny pictures.
  radius_.Setup(1, std::max(std::min(w, h) / 2, 1), filter_->radius);
  spacing_.Setup(0, std::max(w, h), filter_->spacing);
  ::CheckDlgButton(HWindow, kCutEdges, filter_->cutEdges ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kMultiple, filter_->multiple ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kStagger, filter_->stagger ? BST_CHECKED : BST_UNCHECKED);
  EnableMultiple();
  // Until this is set Changed returns at once, so a notification during the setup cannot copy
  // half-filled controls into the filter.
  ready_ = true;
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

void LevelSet::EnableMultiple() {
  // An id in the range without a control is passed over.
  for (int id = 2038; id <= kStagger; ++id)
    if (HWND h = ::GetDlgItem(HWindow, id)) ::EnableWindow(h, filter_->multiple ? TRUE : FALSE);
}

void LevelSet::Changed() {
  if (!ready_) return;
  filter_->strength = strength_.Value();
  filter_->radius = radius_.Value();
  filter_->spacing = spacing_.Value();
  Sample()->Refresh();
  UpdateLivePreview();
}

void LevelSet::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  for (LinkedValue* value : {&strength_, &radius_, &spacing_})
    if (value->IsSlider(control)) {
      if (value->SliderMoved(this, code, position, control, &v)) Changed();
      // A slider of this dialog ends the search even when its value did not change.
      return;
    }
  TWindow::EvHScroll(code, position, control);
}

void LevelSet::OnEdited() { Changed(); }

void LevelSet::OnCutEdges() {
  filter_->cutEdges = ::IsDlgButtonChecked(HWindow, kCutEdges) == BST_CHECKED;
  Changed();
}

void LevelSet::OnMultiple() {
  filter_->multiple = ::IsDlgButtonChecked(HWindow, kMultiple) == BST_CHECKED;
  EnableMultiple();
  Changed();
}

void LevelSet::OnStagger() {
  filter_->stagger = ::IsDlgButtonChecked(HWindow, kStagger) == BST_CHECKED;
  Changed();
}

void LevelSet::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  // Set before each rendering, as Render scales radius and spacing by it. With no progress
  // callback Render cannot be stopped, so its result is not needed.
  filter_->previewScale = Sample()->Scale();
  filter_->Render(nullptr, unfiltered, sample);
  MaskFilterResult(filter_, sample, unfiltered);
}

// ---- RippleDialog ----

DEFINE_RESPONSE_TABLE1(RippleDialog, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kRippleEdit, 0x190, OnEdited),
END_RESPONSE_TABLE;

RippleDialog::RippleDialog(Ripple* filter)
    : FilterDialogEx(nullptr, kFilterRipple, filter, false, true),
      filter_(filter),
      value_(this, kRippleEdit, kRippleUpDown, kRippleSlider) {
  AttachLivePreview(filter);
}

void RippleDialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  value_.Setup(0, 20, filter_->amplitude);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  ready_ = true;
}

void RippleDialog::SetAmplitude(int32_t amplitude) {
  if (!ready_) return;
  amplitude = std::clamp(amplitude, 0, 20);
  // An edit and its slider may report the same value in turn; only a real change renders the
  // sample again.
  if (amplitude == filter_->amplitude) return;
  filter_->amplitude = amplitude;
  Sample()->Refresh();
  UpdateLivePreview();
}

void RippleDialog::EvHScroll(UINT code, UINT position, HWND control) {
  if (!value_.IsSlider(control)) {
    FilterDialogEx::EvHScroll(code, position, control);
    return;
  }
  int32_t v = 0;
  if (value_.SliderMoved(this, code, position, control, &v)) SetAmplitude(v);
}

void RippleDialog::OnEdited() { SetAmplitude(value_.Value()); }

void RippleDialog::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                           int32_t zoom) {
  // When RenderRect gives 0, as when its column table cannot be allocated, the sample shows the
  // unfiltered picture instead.
  if (!filter_->RenderRect(nullptr, source, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
}
