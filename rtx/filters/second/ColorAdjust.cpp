/*
 * Shifts hue and saturation, then brightness, then contrast, of a picture in place, each as a
 * separate pass over all rows. Passes that treat a byte on its own, and all passes over 8-bit
 * pictures, go through a 256-entry map; only the hue and saturation pass on 24-bit pixels computes
 * each colour. The dialog gathers its four settings from either the edits or the sliders into one
 * value set, and refreshes the sample only when that set changes. The sample and the final run
 * share the same picture routine.
 */
#include "rtx/filters/second/ColorAdjust.h"

#include <algorithm>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

constexpr int32_t kFullTurn = 1474560;  // 360 degrees in 1/4096

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A grey has no hue to turn, and added saturation would tint it, so grey pictures skip this step.
bool HueStep(const ColorAdjustValues& v, bool grey) { return !grey && (v.hue || v.saturation); }

}  // namespace

// A positive contrast cuts equal parts off both ends and stretches the rest: 50 gives lo 63 and hi
// 192, so 100 becomes 37 * 255 / 129 = 73. A negative one squeezes the range towards the middle:
// -50 maps 0 to 63 and 255 to 192. At 100, lo is 127 and hi 128, so each value has returned before
// the division.
int32_t ContrastChannel(int32_t value, int32_t contrast) {
  if (contrast > 0) {
    const int32_t lo = contrast * 127 / 100, hi = 255 - lo;
    if (value <= lo) return 0;
    if (value >= hi) return 255;
    return (value - lo) * 255 / (hi - lo);
  }
  if (contrast < 0) {
    const int32_t c = -contrast * 127 / 100;
    return c + value - value * 2 * c / 255;
  }
  return value;
}

void AdjustColour(const ColorAdjustValues& v, bool grey, int32_t* red, int32_t* green, int32_t* blue) {
  if (HueStep(v, grey)) {
    int32_t h = 0, l = 0, s = 0;
    RgbToHlsFixed(*red, *green, *blue, &h, &l, &s);
    // Hue is counted in 1/4096 degree. A shift of at most 180 degrees leaves a hue from within one
    // turn less than a turn outside it, so one correction is enough: 350 + 20 degrees becomes 10.
    h += v.hue * 4096;
    if (h < 0) h += kFullTurn;
    if (h > kFullTurn - 1) h -= kFullTurn;
    // The percentage is of full saturation, not of the pixel's own: 50 adds 2048 of 4096 whatever
    // the colour had.
    s = std::clamp(v.saturation * 4096 / 100 + s, 0, 4096);
    HlsToRgbFixed(h, l, s, red, green, blue);
  }
  if (v.brightness) {
    *red = Clamp255(*red + v.brightness);
    *green = Clamp255(*green + v.brightness);
    *blue = Clamp255(*blue + v.brightness);
  }
  if (v.contrast) {
    *red = ContrastChannel(*red, v.contrast);
    *green = ContrastChannel(*green, v.contrast);
    *blue = ContrastChannel(*blue, v.contrast);
  }
}

// The three steps run over the whole picture one after the other, as the progress counts
// them; a 24-bit pixel gets the same result as all three at once.
int32_t AdjustPicture(Colorpctldef* picture, const PalletDef* palette, int32_t paletteCount, bool grey,
                      const ColorAdjustValues& v, FilterProgress progress) {
  if (!v.Any()) return 1;
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  // The initialisers follow the member order brightness, contrast, saturation, hue. Each entry
  // leaves the other steps' values at 0, so AdjustColour does one step per pass.
  const ColorAdjustValues steps[3] = {{0, 0, v.saturation, v.hue}, {v.brightness, 0, 0, 0}, {0, v.contrast, 0, 0}};
  const bool active[3] = {HueStep(v, grey), v.brightness != 0, v.contrast != 0};
  const int32_t total = height * (active[0] + active[1] + active[2]);
  int32_t done = 0;
  if (ReportFilterProgress(progress, 0, total)) return 0;
  for (int k = 0; k < 3; ++k) {
    if (!active[k]) continue;
    uint8_t map[256];
    // Brightness and contrast act on each channel alone: one table serves every byte.
    const bool perChannel = picture->bits == 24 && k > 0;
    if (perChannel) {
      for (int32_t i = 0; i < 256; ++i) {
        int32_t r = i, g = i, b = i;
        // The three channels start equal and are treated alike here, so red alone gives the table
        // entry.
        AdjustColour(steps[k], true, &r, &g, &b);
        map[i] = (uint8_t)r;
      }
    } else if (picture->bits == 8) {
      for (int32_t i = 0; i < 256; ++i) {
        if (grey || !palette) {
          int32_t r = i, g = i, b = i;
          AdjustColour(steps[k], true, &r, &g, &b);
          map[i] = (uint8_t)r;
        } else {
          int32_t r = palette[i].red, g = palette[i].green, b = palette[i].blue;
          AdjustColour(steps[k], false, &r, &g, &b);
          // Each pass rounds to a palette entry again, and the next pass starts from that entry.
          // An 8-bit result can therefore differ from doing the three steps at once. A
          // paletteCount of 0 searches all 256 entries.
          map[i] = (uint8_t)NearestColorIndex(paletteCount > 0 ? paletteCount : 256, palette, r, g, b);
        }
      }
    } else if (picture->bits != 24) {
      // Other depths are left unchanged and still count as done.
      return 1;
    }
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      if (perChannel) {
        for (int32_t x = 0; x < width * 3; ++x) row[x] = map[row[x]];
      } else if (picture->bits == 8) {
        for (int32_t x = 0; x < width; ++x) row[x] = map[row[x]];
      } else {
        for (int32_t x = 0; x < width; ++x, row += 3) {
          int32_t r = row[2], g = row[1], b = row[0];
          AdjustColour(steps[k], false, &r, &g, &b);
          row[0] = (uint8_t)b, row[1] = (uint8_t)g, row[2] = (uint8_t)r;
        }
      }
      if (ReportFilterProgress(progress, ++done, total)) return 0;
    }
  }
  return 1;
}

int32_t ColorAdjust::Apply(FilterProgress progress) {
  return AdjustPicture(target, palette, paletteCount, grey != 0, values, progress);
}

namespace {

struct SettingControls {
  int slider, edit, upDown, minimum, maximum;
};
// The order must match ValueOf: brightness, contrast, saturation, hue.
constexpr SettingControls kSettings[4] = {
    {4001, 4002, 4003, -100, 100},
    {4004, 4005, 4006, -100, 100},
    {4007, 4008, 4009, -100, 100},
    {4010, 4011, 4012, -180, 180},
};

int32_t& ValueOf(ColorAdjustValues& v, int i) {
  return i == 0 ? v.brightness : i == 1 ? v.contrast : i == 2 ? v.saturation : v.hue;
}

class ColorAdjustDialog : public FilterDialogEx {
 public:
  ColorAdjustDialog(TWindow* parent, ColorAdjust* filter)
      : FilterDialogEx(parent, kFilterColorAdjust, filter, true, true), filter_(filter) {
    for (int i = 0; i < 4; ++i) {
      sliders_[i] = new RHSlider(this, kSettings[i].slider);
      edits_[i] = new RNumEdit(this, kSettings[i].edit);
      edits_[i]->AttachUpDown(new TUpDown(this, kSettings[i].upDown, edits_[i]));
    }
    PlaceForOneShot(this);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    for (int i = 0; i < 4; ++i) {
      ::SendDlgItemMessageA(HWindow, kSettings[i].edit, EM_LIMITTEXT, 4, 0);
      sliders_[i]->AttachNumEdit(edits_[i]);
      SetupSliderRange(edits_[i], sliders_[i], kSettings[i].minimum, kSettings[i].maximum,
                       ValueOf(filter_->values, i));
    }
    // Entries 2 and 3 are saturation and hue, which have no effect on a grey picture.
    if (filter_->grey)
      for (int i = 2; i < 4; ++i)
        for (int id : {kSettings[i].slider, kSettings[i].edit, kSettings[i].upDown})
          ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    ready_ = true;
  }

  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    // The visible part is copied afresh each time, so the settings act on unadjusted pixels and do
    // not pile up.
    CopyPreviewRect(source, visible, preview, zoom);
    AdjustPicture(preview, palette, filter_->paletteCount, filter_->grey != 0, filter_->values, nullptr);
  }

 protected:
  void EditChanged() {
    ColorAdjustValues v;
    for (int i = 0; i < 4; ++i) ValueOf(v, i) = edits_[i]->GetValue();
    Take(v);
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    // The zoom slider sends the same message and belongs to the base class.
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    if (code == 5) return;  // the picture changes when the thumb is let go
    ColorAdjustValues v;
    for (int i = 0; i < 4; ++i) ValueOf(v, i) = sliders_[i]->GetPosition();
    Take(v);
  }
  void Edit0() { EditChanged(); }
  // A value typed just before OK counts, even before its pause has passed.
  void CmOk() override {
    for (RNumEdit* edit : edits_)
      edit->CommitPending();
    EditChanged();
    FilterDialogEx::CmOk();
  }

 private:
  void Take(const ColorAdjustValues& v) {
    // Notifications that arrive while SetupWindow fills the controls must not overwrite the
    // values. The comparison stops a second refresh when a linked slider and edit both report the
    // same change.
    if (!ready_ || v == filter_->values) return;
    filter_->values = v;
    Sample()->Refresh();
    UpdateLivePreview();
  }

  ColorAdjust* filter_;
  RHSlider* sliders_[4];
  RNumEdit* edits_[4];
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(ColorAdjustDialog);
};

DEFINE_RESPONSE_TABLE1(ColorAdjustDialog, FilterDialogEx)
  EV_CHILD_NOTIFY(4002, 400, Edit0),
  EV_CHILD_NOTIFY(4005, 400, Edit0),
  EV_CHILD_NOTIFY(4008, 400, Edit0),
  EV_CHILD_NOTIFY(4011, 400, Edit0),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

int32_t ColorAdjust::RunDialog(HWND) {
  values = ColorAdjustValues{};
  ColorAdjustDialog dialog(nullptr, this);
  return dialog.Execute() == IDOK ? 1 : 0;
}
