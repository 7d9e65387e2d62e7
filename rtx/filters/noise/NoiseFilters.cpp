/*
 * Adds random noise to a picture or scatters its pixels, and runs the dialogs that set the
 * strength of each. Both effects go through WalkRect, which steps over the source and hands each
 * visited pixel to a lambda, so the full run and the dialog preview share one code path and differ
 * in rectangle, zoom and progress. A filter's RunDialog loads its value from the settings, lets
 * the dialog edit the filter's own field and stores it after OK; Apply then reads the backup and
 * writes the target. All draws come from one shared generator, whose divisor is changed during a
 * noise run.
 */
#include "rtx/filters/noise/NoiseFilters.h"
#include "rtx/filters/noise/WetGlass.h"

#include <algorithm>
#include <cstring>

#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/effects/PixelAccess.h"

using namespace filterpixels;

namespace {

constexpr int kNoiseSlider = 3001, kNoiseEdit = 3002, kNoiseUpDown = 3003, kNoiseColour = 3004;
constexpr int kDiffuseEdit = 3071, kDiffuseUpDown = 3072, kDiffuseSlider = 3073;

// Saturates instead of wrapping: 250 + 20 gives 255, where a bare cast would give 14.
uint8_t Clamp255(int32_t v) { return (uint8_t)std::clamp(v, 0, 255); }

// Puts the generator's divisor back on every way out of a noise run.
class DivisorScope {
 public:
  // SetNextRandomDivisor returns the divisor it replaces, which is what the destructor needs to
  // restore it.
  explicit DivisorScope(int32_t divisor) : saved_(SetNextRandomDivisor(divisor)) {}
  ~DivisorScope() { SetNextRandomDivisor(saved_); }
  DivisorScope(const DivisorScope&) = delete;
  DivisorScope& operator=(const DivisorScope&) = delete;

 private:
  int32_t saved_;
};

// Walks every step-th pixel of every step-th row of rect, writing the destination from its
// top-left; pixel(sx, sy, dx, dy) for each. Progress in source rows; false when stopped.
template <typename PixelFn>
bool WalkRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
              const Colorpctldef* destination, int32_t zoom, PixelFn pixel) {
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t step = PreviewStep(zoom), height = r.bottom - r.top;
  // Asked before the first pixel, so a stop here leaves the destination untouched.
  if (ReportFilterProgress(progress, 0, height)) return false;
  int32_t dy = 0;
  // Source and destination both bound the walk, so a preview smaller than the stepped rectangle is
  // not overrun.
  for (int32_t y = r.top; y < r.bottom && dy < (int32_t)destination->height; y += step, ++dy) {
    int32_t dx = 0;
    for (int32_t x = r.left; x < r.right && dx < (int32_t)destination->width; x += step, ++dx) pixel(x, y, dx, dy);
    // The last step may pass the end, hence the min: height 10 with step 4 reports 4, 8, 10.
    if (ReportFilterProgress(progress, std::min((dy + 1) * step, height), height)) return false;
  }
  return true;
}

}  // namespace

// ---- noise ----

int32_t AddNoiseRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                     const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t amount,
                     bool colour, int32_t zoom) {
  // Must precede the division below, which an amount of 0 would break.
  if (amount <= 0 || amount >= 1000) return 0;
  if (source->bits == 1) return 0;
  // A larger amount gives a smaller divisor and so wider draws: 32 gives 32767 / 64 = 511.
  // Subtracting the amount in draw() then centres them around zero.
  DivisorScope divisor(32767 / (2 * amount));
  // An 8-bit picture without a palette has no colours to look up, so its bytes are moved directly
  // as grey levels.
  const bool grey = IsGrey(source) || (source->bits == 8 && !palette);
  const int32_t count = paletteCount > 0 && paletteCount <= 256 ? paletteCount : 256;
  auto draw = [amount] { return NextRandom() - amount; };
  return WalkRect(progress, source, rect, destination, zoom, [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
    const uint8_t* in = RowOf(source, y);
    uint8_t* out = RowOf(destination, dy);
    if (grey) {
      out[dx] = Clamp255(in[x] + draw());
      return;
    }
    int32_t red, green, blue;
    // 24-bit pixels are stored blue, green, red.
    if (source->bits == 8) red = palette[in[x]].red, green = palette[in[x]].green, blue = palette[in[x]].blue;
    else blue = in[3 * x], green = in[3 * x + 1], red = in[3 * x + 2];
    if (colour) {
      red += draw();
      green += draw();
      blue += draw();
    } else {
      // One draw for all three channels shifts brightness; separate draws would also change the
      // tint.
      const int32_t n = draw();
      red += n, green += n, blue += n;
    }
    if (source->bits == 8) {
      // The noisy colour has to be mapped back to a palette entry, so a small shift can land on
      // the same index again.
      out[dx] = (uint8_t)NearestColorIndex(count, palette, Clamp255(red), Clamp255(green), Clamp255(blue));
    } else {
      out[3 * dx] = Clamp255(blue);
      out[3 * dx + 1] = Clamp255(green);
      out[3 * dx + 2] = Clamp255(red);
    }
  }) ? 1 : 0;
}

int32_t AddNoise::RunDialog(HWND) {
  amount = std::clamp<int32_t>(NoiseAmount.Get(), 1, 999);
  colour = NoiseColour.Get() != 0;
  {
    // The dialog edits amount and colour in place; a cancel returns before the settings are
    // written.
    AddNoiseDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  NoiseAmount.Set((int16_t)amount);
  NoiseColour.Set(colour ? 1 : 0);
  return 1;
}

int32_t AddNoise::Apply(FilterProgress progress) {
  // Reading the backup keeps the result independent of what the target currently holds.
  const Colorpctldef source = BackupPicture(this);
  Colorpctldef destination = *target;
  if (destination.bits == 8 && grey) destination.flags |= 0x100000;
  return AddNoiseRect(progress, &source, paletteCount, palette, nullptr, &destination, amount, colour != 0, 16);
}

// ---- diffusion ----

int32_t DiffuseRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                    Colorpctldef* destination, int32_t amount, int32_t zoom) {
  // a strength of 0 read from an old settings file must not divide by zero
  amount = std::max(amount, 1);
  const int32_t xMax = (int32_t)source->width - 1, yMax = (int32_t)source->height - 1;
  return WalkRect(progress, source, rect, destination, zoom, [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
    const int32_t r1 = NextRandom(), r2 = NextRandom();
    // The offset runs from -amount to amount - 2 in steps of 2: amount 5 gives -5, -3, -1, 1 or 3,
    // and amount 1 always -1. Clamping makes points beyond the border repeat the edge pixel.
    const int32_t sx = std::clamp(x + 2 * (r1 % amount) - amount, 0, xMax);
    const int32_t sy = std::clamp(y + 2 * (r2 % amount) - amount, 0, yMax);
    CopyPixel(source, sx, sy, destination, dx, dy);
  }) ? 1 : 0;
}

// The source must be a separate buffer from the picture's pixels, otherwise later pixels would
// pick up ones already scattered.
int32_t DiffusePicture(FilterProgress progress, Colorpctldef* picture, const void* source, int32_t amount) {
  Colorpctldef from = *picture;
  from.pixels = (unsigned char*)source;
  return DiffuseRect(progress, &from, nullptr, picture, amount, 16);
}

int32_t Diffused::RunDialog(HWND) {
  strength = std::clamp<int32_t>(DiffuseStrength.Get(), 1, 40);
  {
    DiffusedDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  DiffuseStrength.Set((int16_t)strength);
  return 1;
}

int32_t Diffused::Apply(FilterProgress progress) { return DiffusePicture(progress, target, backup, strength); }

// The caller owns the returned filter; an unknown id gives null.
FilterClass* MakeNoiseFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterAddNoise: return new AddNoise(target, palette, backup);
    case kFilterDiffuse: return new Diffused(target, palette, backup);
    case kFilterWind: return new EffectWind(target, palette, backup);
    case kFilterWetGlass: return new Wetglass(target, palette, backup);
    default: return nullptr;
  }
}

// ---- AddNoiseDialog ----

DEFINE_RESPONSE_TABLE1(AddNoiseDialog, OneValueDialog)
  EV_COMMAND(kNoiseColour, OnColourNoise),
END_RESPONSE_TABLE;

AddNoiseDialog::AddNoiseDialog(AddNoise* filter)
    : OneValueDialog({kFilterAddNoise, kNoiseEdit, kNoiseUpDown, kNoiseSlider}, filter, &filter->amount, 1, 999),
      filter_(filter) {}

void AddNoiseDialog::SetupWindow() {
  OneValueDialog::SetupWindow();
  // The filter's colour value is left as it was, since the grey path ignores it.
  if (filter_->grey) ::EnableWindow(::GetDlgItem(HWindow, kNoiseColour), FALSE);
  else ::CheckDlgButton(HWindow, kNoiseColour, filter_->colour ? BST_CHECKED : BST_UNCHECKED);
}

void AddNoiseDialog::OnColourNoise() {
  if (!Ready()) return;
  filter_->colour = ::IsDlgButtonChecked(HWindow, kNoiseColour) == BST_CHECKED;
  Changed();
}

void AddNoiseDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible,
                             Colorpctldef* preview, int32_t zoom) {
  // A refused amount or a 1-bit source draws nothing, so the preview shows the plain picture
  // instead.
  if (!AddNoiseRect(nullptr, source, filter_->paletteCount, palette, visible, preview, filter_->amount,
                    filter_->colour != 0, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}

// ---- DiffusedDialog ----

DiffusedDialog::DiffusedDialog(Diffused* filter)
    : OneValueDialog({kFilterDiffuse, kDiffuseEdit, kDiffuseUpDown, kDiffuseSlider}, filter, &filter->strength, 1, 40),
      filter_(filter) {}

// The palette goes unused because whole pixels are copied and no new colours arise.
void DiffusedDialog::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                             int32_t zoom) {
  if (!DiffuseRect(nullptr, source, visible, preview, filter_->strength, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}
