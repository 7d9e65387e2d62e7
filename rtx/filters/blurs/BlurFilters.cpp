/*
 * Blurs and sharpens by convolving the run's backup into the target, and draws the same effect in
 * each filter's dialog. MakeBlurFilter creates the object, RunDialog loads and clamps the stored
 * setting and opens a dialog that edits the filter itself, and Apply works from the values left
 * there. Preview and Apply share one convolution routine per filter, so the sample and the final
 * picture use the same weights. Gaussian keeps its kernel in the object, so BuildKernel must
 * follow each change of radius; the sharpen and detail filters pick or compute theirs on each
 * call.
 */
#include "rtx/filters/blurs/BlurFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/RNumEdit.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/blurs/Unfocus.h"

namespace {

constexpr int kGaussianEdit = 3042, kGaussianUpDown = 3043, kGaussianSlider = 3044, kGaussianExtent = 3045;
constexpr int kFirstStrength = 3021;

struct SharpenKernel {
  int32_t k[9];
  int32_t divisor;
};
// The weights of each kernel add up to its divisor (13 - 12 = 1, 5 - 4 = 1, 20 - 8 = 12), so flat
// areas keep their value. A changed weight needs a matching divisor or the picture gets lighter or
// darker.
constexpr SharpenKernel kSharpenKernels[3] = {
    {{-1, -2, -1, -2, 13, -2, -1, -2, -1}, 1},
    {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    {{-1, -1, -1, -1, 20, -1, -1, -1, -1}, 12},
};

// The detail dialogs' controls by template: edit, up-down, slider.
struct DetailIds {
  int edit, upDown, slider;
};
// The two templates use the same numbers for different controls: 4204 is the slider when
// sharpening but the edit when blurring, so go through IdsOf.
constexpr DetailIds kSharpenDetailIds = {4202, 4203, 4204};
constexpr DetailIds kBlurDetailIds = {4204, 4201, 4202};
const DetailIds& IdsOf(const UnfocusSharpDetail* f) { return f->sharpen ? kSharpenDetailIds : kBlurDetailIds; }

SettingsField<int16_t> DetailStrengthField(const UnfocusSharpDetail* f) {
  return f->sharpen ? SharpenDetailStrength : BlurDetailStrength;
}

}  // namespace

// Copies the target's record but points it at the backup, so a convolution never reads pixels it
// has already written. The copy does not own the pixels. The added flag is the one ConvolvePicture
// tests to take the one-channel path, which ignores the palette.
Colorpctldef BackupPicture(const FilterClass* filter) {
  Colorpctldef source = *filter->target;
  source.pixels = filter->backup;
  if (source.bits == 8 && filter->grey) source.flags |= 0x100000;
  return source;
}

// ---- Gaussian ----

void Gaussian::BuildKernel() {
  std::memset(quarter, 0, sizeof quarter);
  // The spread b grows with the radius: about 0.128 at radius 7 and 9.9 at 40. Adding 1 keeps it
  // above zero at radius 0, where the divisions below need it.
  const double b = (std::pow((double)radius, 2.5) + 1) * 98 * 0.00001;
  int64_t total = 0;
  int32_t largest = 0;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      // Truncation drops the weak tail and so sets the kernel's reach. At radius 7 the centre is
      // 24862, its direct neighbour 10 and the diagonal 0, which gives extent 2.
      const int32_t w = (int32_t)(std::exp(-(double)(j * j + i * i) / b) * (1 / (b * 3.14159265)) * 10000);
      quarter[i][j] = w;
      if (!w) continue;
      // Only one quarter is stored: an off-axis weight appears four times in the full kernel, one
      // on an axis twice. The centre appears once and is added after the loop.
      if (i && j) total += 4 * (int64_t)w;
      else if (i || j) total += 2 * (int64_t)w;
      largest = std::max(largest, std::max(i, j));
    }
  total += quarter[0][0];
  // At radius 7 the total is 24862 + 4 * 10 = 24902 and is kept; at radius 6 the centre alone is
  // 36420, past 32768.
  if (total > 0x8000) {
    // too narrow to blur: the identity
    std::memset(quarter, 0, sizeof quarter);
    quarter[0][0] = 1;
    total = 1;
    largest = 0;
  }
  sum = (int32_t)total;
  extent = largest + 1;
}

int32_t Gaussian::ConvolveRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* pal,
                               const FilterRect* rect, Colorpctldef* destination, int32_t zoom) {
  // Unfolds the quarter into a full square of side s, indexed by distance from the centre: extent
  // 8 gives e = 7 and s = 15. The largest extent is 16, so s is at most 31 and fits the 33 x 33
  // buffer.
  const int32_t e = extent - 1, s = 2 * e + 1;
  int32_t* kernel = static_cast<int32_t*>(std::calloc(33 * 33 + 1, sizeof(int32_t)));
  if (!kernel) return 0;
  for (int32_t di = -e; di <= e; ++di)
    for (int32_t dj = -e; dj <= e; ++dj) kernel[(e + di) * s + e + dj] = quarter[std::abs(di)][std::abs(dj)];
  const bool done = ConvolvePreviewRect(progress, source, paletteCount, pal, rect, destination, kernel, s, sum, 0,
                                        fill, zoom);
  std::free(kernel);
  return done ? 1 : 0;
}

int32_t Gaussian::ApplyFromBackup(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return ConvolveRect(progress, &source, palette, nullptr, target, 16);
}

int32_t Gaussian::RunDialog(HWND) {
  radius = std::clamp<int32_t>(GaussianRadius.Get(), 7, 100);
  BuildKernel();
  GaussianDlg dialog(this);
  return dialog.Execute() == IDOK ? 1 : 0;
}

// Stores the radius but does not rebuild the kernel: it uses the one the dialog built last.
int32_t Gaussian::Apply(FilterProgress progress) {
  GaussianRadius.Set((int16_t)radius);
  return ApplyFromBackup(progress);
}

// The radius is not clamped here, so a value below 7 gives the identity kernel and a plain copy.
int32_t Gaussian::Run(FilterProgress progress, int32_t r) {
  radius = r;
  BuildKernel();
  return ApplyFromBackup(progress);
}

// ---- Sharpen ----

bool ConvolveSharpen(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                     const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t index,
                     int32_t fill, int32_t zoom) {
  const SharpenKernel& k = kSharpenKernels[std::clamp(index, 0, 2)];
  return ConvolvePreviewRect(progress, source, paletteCount, palette, rect, destination, k.k, 3, k.divisor, 0, fill,
                             zoom);
}

// The choice is stored as soon as OK closes the dialog, unlike the Gaussian radius, which waits
// for Apply. The inner block destroys the dialog before the setting is written.
int32_t Sharpen::RunDialog(HWND) {
  index = std::clamp<int32_t>(SharpenStrength.Get(), 0, 2);
  {
    SharpenDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  SharpenStrength.Set((int16_t)index);
  return 1;
}

int32_t Sharpen::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return ConvolveSharpen(progress, &source, paletteCount, palette, nullptr, target, index, fill, 16) ? 1 : 0;
}

// ---- UnfocusSharpDetail ----

void UnfocusSharpDetail::Kernel(int32_t kernel[9], int32_t* divisor) const {
  // b falls from 37 at strength 1 to 1 at strength 10, so the eight neighbours weigh more as
  // strength rises. Strength 2 gives b = 33: sharpening uses centre 41 over 33, blurring centre 33
  // over 41. In both cases the weights add up to the divisor, which preserves flat areas.
  const int32_t b = 41 - 4 * std::clamp(strength, 1, 10);
  for (int i = 0; i < 9; ++i) kernel[i] = sharpen ? -1 : 1;
  kernel[4] = sharpen ? b + 8 : b;
  *divisor = sharpen ? b : b + 8;
}

int32_t UnfocusSharpDetail::ConvolveRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* pal,
                                         const FilterRect* rect, Colorpctldef* destination, int32_t zoom) const {
  int32_t kernel[9], divisor = 1;
  Kernel(kernel, &divisor);
  return ConvolvePreviewRect(progress, source, paletteCount, pal, rect, destination, kernel, 3, divisor, 0, fill, zoom)
             ? 1
             : 0;
}

// The dialog edits strength in place, so Cancel leaves the stored setting alone but does not
// restore the filter's own value.
int32_t UnfocusSharpDetail::RunDialog(HWND) {
  strength = std::clamp<int32_t>(DetailStrengthField(this).Get(), 1, 10);
  SharpenDetailDlg dialog(this);
  if (dialog.Execute() != IDOK) return 0;
  DetailStrengthField(this).Set((int16_t)strength);
  return 1;
}

int32_t UnfocusSharpDetail::Apply(FilterProgress progress) {
  const Colorpctldef source = BackupPicture(this);
  return ConvolveRect(progress, &source, palette, nullptr, target, 16);
}

// The caller owns the returned object. The two detail ids share a class and differ only in the
// sharpen flag.
FilterClass* MakeBlurFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterGaussian: return new Gaussian(target, palette, backup);
    case kFilterSharpen: return new Sharpen(target, palette, backup);
    case kFilterSharpenDetail: return new UnfocusSharpDetail(target, palette, backup, true);
    case kFilterBlurDetail: return new UnfocusSharpDetail(target, palette, backup, false);
    case kFilterUnfocus: return new Unfocus(target, palette, backup);
    default: return nullptr;
  }
}

// ---- GaussianDlg ----

DEFINE_RESPONSE_TABLE1(GaussianDlg, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kGaussianEdit, 0x190, EvEditCommitted),
END_RESPONSE_TABLE;

GaussianDlg::GaussianDlg(Gaussian* filter)
    : FilterDialogEx(nullptr, kFilterGaussian, filter, false, true),
      filter_(filter),
      value_(this, kGaussianEdit, kGaussianUpDown, kGaussianSlider) {}

void GaussianDlg::SetupWindow() {
  FilterDialogEx::SetupWindow();
  filter_->radius = std::max(filter_->radius, 7);
  value_.Setup(7, 100, filter_->radius);
  SetRadius(filter_->radius, true);
}

// Dialog changes of radius go through here so that the radius, the kernel and the extent shown
// stay in step. The kernel must be rebuilt before the extent is displayed and the sample redrawn,
// as both read it.
void GaussianDlg::SetRadius(int32_t radius, bool refresh) {
  filter_->radius = std::clamp(radius, 7, 100);
  filter_->BuildKernel();
  ::SetDlgItemInt(HWindow, kGaussianExtent, (UINT)filter_->extent, FALSE);
  if (refresh) Sample()->Refresh();
}

// Without a callback nothing can ask this to stop; if the convolution still fails, for instance
// for lack of memory, the sample shows the unfiltered source.
void GaussianDlg::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
                          int32_t zoom) {
  if (!filter_->ConvolveRect(nullptr, source, palette, visible, preview, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}

void GaussianDlg::EvHScroll(UINT code, UINT position, HWND control) {
  if (!value_.IsSlider(control)) {
    FilterDialogEx::EvHScroll(code, position, control);
    return;
  }
  int32_t v = 0;
  // The comparison with the current radius in the last case spares the sample a costly redraw when
  // the value has not changed.
  const bool ends = value_.SliderMoved(this, code, position, control, &v);
  // while the thumb is dragged the extent follows; the sample when it is let go
  if (code == 5) SetRadius(v, false);
  else if (code == 8) SetRadius(v, true);
  else if (ends && v != filter_->radius) SetRadius(v, true);
}

void GaussianDlg::EvEditCommitted() {
  if (value_.Value() != filter_->radius) SetRadius(value_.Value(), true);
}

// ---- SharpenDialog ----

DEFINE_RESPONSE_TABLE1(SharpenDialog, FilterDialogEx)
  EV_COMMAND(kFirstStrength, CmStrength),
  EV_COMMAND(kFirstStrength + 1, CmStrength),
  EV_COMMAND(kFirstStrength + 2, CmStrength),
END_RESPONSE_TABLE;

SharpenDialog::SharpenDialog(Sharpen* filter)
    : FilterDialogEx(nullptr, kFilterSharpen, filter, false, true), filter_(filter) {
  AttachLivePreview(filter);
}

void SharpenDialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  ::CheckRadioButton(HWindow, kFirstStrength, kFirstStrength + 2, kFirstStrength + filter_->index);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  // Live preview starts off, with the check box and the dialog's state set together so they agree.
  SetLivePreview(false);
}

// The three radio buttons share this handler, which looks for the checked one. Clicking the
// current strength again redraws nothing. The index is set before the refresh because Preview
// reads it from the filter.
void SharpenDialog::CmStrength() {
  for (int i = 0; i < 3; ++i)
    if (::IsDlgButtonChecked(HWindow, kFirstStrength + i) == BST_CHECKED) {
      if (i == filter_->index) return;
      filter_->index = i;
      Sample()->Refresh();
      UpdateLivePreview();
      return;
    }
}

void SharpenDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible,
                            Colorpctldef* preview, int32_t zoom) {
  if (!ConvolveSharpen(nullptr, source, filter_->paletteCount, palette, visible, preview, filter_->index,
                       filter_->fill, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}

// ---- SharpenDetailDlg ----

SharpenDetailDlg::SharpenDetailDlg(UnfocusSharpDetail* filter)
    : OneValueDialog({filter->sharpen ? kFilterSharpenDetail : kFilterBlurDetail, IdsOf(filter).edit,
                      IdsOf(filter).upDown, IdsOf(filter).slider},
                     filter, &filter->strength, 1, 10, true),
      filter_(filter) {
  if (OneShotMode) SetPlacementByte(kPlaceCorner);
}

// The kernel is computed from the current strength on each call, so a changed value needs no
// rebuild step before the sample is drawn.
void SharpenDetailDlg::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible,
                               Colorpctldef* preview, int32_t zoom) {
  if (!filter_->ConvolveRect(nullptr, source, palette, visible, preview, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}
