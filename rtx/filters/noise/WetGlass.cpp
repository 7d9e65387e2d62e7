#include "rtx/filters/noise/WetGlass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/noise/NoiseFilters.h"

namespace {

constexpr WetGlassStrength kStrengths[3] = {{5, 20}, {7, 25}, {12, 30}};
constexpr int kStrengthButton = 4231;  // "弱"; "中" and "強" follow
constexpr int kPhases = 4;

// The four phases report into one range of four times the height: each phase counts from
// 0 on top of the ones before. Filters run on the window thread, one at a time.
struct PhasedProgress {
  FilterProgress outer = nullptr;
  int32_t height = 0;
  int32_t phase = 0;
};
PhasedProgress gPhases;

int PhaseStep(int32_t done, int32_t total) {
  const PhasedProgress& p = gPhases;
  if (!p.outer) return 0;
  const int64_t within = total > 0 ? (int64_t)done * p.height / total : 0;
  return p.outer((int32_t)(p.phase * p.height + within), kPhases * p.height);
}

// The blur of the Gaussian filter, from one picture's pixels into another of its layout.
int32_t Blur(FilterProgress progress, const Wetglass& owner, Colorpctldef* into, uint8_t* from, int32_t strength) {
  Gaussian blur(into, owner.palette, from);
  blur.grey = owner.grey;
  blur.fill = owner.fill;
  blur.paletteCount = owner.paletteCount;
  return blur.Run(progress, strength);
}

}  // namespace

WetGlassStrength WetGlassStrengthOf(int32_t strength) { return kStrengths[std::clamp(strength, 0, 2)]; }

int32_t Wetglass::RunDialog(HWND) {
  strength = 0;
  WetglassDlg dialog(this);
  return dialog.Execute() == IDOK ? 1 : 0;
}

int32_t Wetglass::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  source.pixels = backup;
  source.mask = nullptr;
  return Render(progress, target, nullptr, &source, 16);
}

int32_t Wetglass::Render(FilterProgress progress, Colorpctldef* destination, const FilterRect* rect,
                         const Colorpctldef* source, int32_t zoom) {
  const WetGlassStrength s = WetGlassStrengthOf(strength);
  // The work picture takes the destination's layout, so that each phase reads one picture
  // as laid out like the other; it has no mask and keeps only the grey flag.
  Colorpctldef work = *destination;
  work.flags &= 0x100000u;
  work.mask = nullptr;
  work.maskRowBytes = 0;
  const size_t bytes = (size_t)(uint32_t)destination->rowBytes * destination->height;
  work.pixels = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (!work.pixels) return 0;
  CopyPreviewRect(source, rect, &work, zoom);

  gPhases = PhasedProgress{progress, (int32_t)destination->height, 0};
  const FilterProgress step = progress ? PhaseStep : nullptr;
  int32_t result = DiffusePicture(step, destination, work.pixels, s.distance);
  if (result) {
    gPhases.phase = 1;
    result = Blur(step, *this, &work, destination->pixels, s.blur);
  }
  if (result) {
    gPhases.phase = 2;
    result = DiffusePicture(step, destination, work.pixels, s.distance);
  }
  if (result) {
    gPhases.phase = 3;
    result = Blur(step, *this, &work, destination->pixels, s.blur / 2);
  }
  if (result) {
    std::memmove(destination->pixels, work.pixels, bytes);
    if (progress) progress(kPhases * gPhases.height, kPhases * gPhases.height);
  }
  gPhases = PhasedProgress{};
  std::free(work.pixels);
  return result ? 1 : 0;
}

// ---- WetglassDlg ----

DEFINE_RESPONSE_TABLE1(WetglassDlg, FilterDialogEx)
  EV_COMMAND(kStrengthButton, OnStrength),
  EV_COMMAND(kStrengthButton + 1, OnStrength),
  EV_COMMAND(kStrengthButton + 2, OnStrength),
END_RESPONSE_TABLE;

WetglassDlg::WetglassDlg(Wetglass* filter)
    : FilterDialogEx(nullptr, kFilterWetGlass, filter, false, true), filter_(filter) {
  AttachLivePreview(filter);
}

void WetglassDlg::SetupWindow() {
  FilterDialogEx::SetupWindow();
  ::CheckRadioButton(HWindow, kStrengthButton, kStrengthButton + 2, kStrengthButton + filter_->strength);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  ready_ = true;
}

void WetglassDlg::SetStrength(int32_t strength) {
  if (!ready_) return;
  filter_->strength = std::clamp(strength, 0, 2);
  ::CheckRadioButton(HWindow, kStrengthButton, kStrengthButton + 2, kStrengthButton + filter_->strength);
  Sample()->Refresh();
  UpdateLivePreview();
}

void WetglassDlg::OnStrength() {
  for (int32_t i = 0; i < 3; ++i)
    if (::IsDlgButtonChecked(HWindow, kStrengthButton + i) == BST_CHECKED) {
      SetStrength(i);
      return;
    }
}

void WetglassDlg::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                          int32_t zoom) {
  if (!filter_->Render(nullptr, preview, visible, source, zoom)) CopyPreviewRect(source, visible, preview, zoom);
}
