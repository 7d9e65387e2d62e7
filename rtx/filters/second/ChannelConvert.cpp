#include "rtx/filters/second/ChannelConvert.h"

#include <algorithm>

#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/RowBands.h"
#include "rtx/filters/dialogs/FilterDialog.h"

const char* const kChannelTransformNames[kChannelTransforms] = {
    "H(HSV)->Gray",   "S(HSV)->Gray",    "V(HSV)->Gray",    "HSV->RGB",       "H(HSL)->Gray",   "S(HSL)->Gray",
    "L(HSL)->Gray",   "HSL->RGB",        "Y(YCrCb)->Gray",  "Cr(YCrCb)->Gray", "Cb(YCrCb)->Gray", "YCrCb->RGB",
    "K(CMYK)->Gray",  "C(CMYK)->Gray",   "M(CMYK)->Gray",   "Y(CMYK)->Gray",  "RGB->RBG",       "RGB->BRG",
    "RGB->BGR",       "RGB->GRB",        "RGB->GBR",
};

namespace {

void Grey(int32_t rgb[3], int32_t v) { rgb[0] = rgb[1] = rgb[2] = v; }

// Where source red, green and blue come from for the five permutations: the new red,
// green and blue as indexes of the source triple.
constexpr int32_t kPermutations[5][3] = {{0, 2, 1}, {1, 2, 0}, {2, 1, 0}, {1, 0, 2}, {2, 0, 1}};

}  // namespace

void TransformChannels(int32_t n, int32_t rgb[3]) {
  const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
  int32_t t[3] = {r, g, b};
  if (n <= 3) {
    RgbToHsv(t);
    t[0] = 255 * t[0] / 360;
    if (n == 3) rgb[0] = t[0], rgb[1] = t[1], rgb[2] = t[2];
    else Grey(rgb, t[n]);
  } else if (n <= 7) {
    RgbToHls(t);  // hue, saturation, lightness
    t[0] = 255 * t[0] / 360;
    if (n == 7) rgb[0] = t[0], rgb[1] = t[1], rgb[2] = t[2];
    else Grey(rgb, t[n - 4]);
  } else if (n <= 11) {
    RgbToYCbCr(t);  // Y, Cb, Cr
    const int32_t y = t[0], cb = (t[1] + 128) & 0xFF, cr = (t[2] + 128) & 0xFF;
    if (n == 8) Grey(rgb, y);
    else if (n == 9) Grey(rgb, cr);
    else if (n == 10) Grey(rgb, cb);
    else rgb[0] = y, rgb[1] = cb, rgb[2] = cr;
  } else if (n <= 15) {
    const int32_t p1 = r + b, p2 = g + b, p3 = r + g, k = std::min({p1, p2, p3});
    Grey(rgb, n == 12 ? k / 2 : n == 13 ? (p2 - k) / 2 : n == 14 ? (p1 - k) / 2 : (p3 - k) / 2);
  } else if (n < kChannelTransforms) {
    const int32_t* from = kPermutations[n - 16];
    rgb[0] = t[from[0]], rgb[1] = t[from[1]], rgb[2] = t[from[2]];
  }
}

void ConvertChannels(Colorpctldef* picture, const uint8_t* source, int32_t transform) {
  if (picture->bits != 24) return;
  RunRowBands((int32_t)picture->height, (int64_t)picture->rowBytes, nullptr, [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* in = source + (size_t)y * (uint32_t)picture->rowBytes;
      uint8_t* out = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
      for (uint32_t x = 0; x < picture->width; ++x, in += 3, out += 3) {
        int32_t rgb[3] = {in[2], in[1], in[0]};
        TransformChannels(transform, rgb);
        out[0] = (uint8_t)rgb[2], out[1] = (uint8_t)rgb[1], out[2] = (uint8_t)rgb[0];
      }
    }
  });
}

int32_t TransHSV::Apply(FilterProgress) {
  ConvertChannels(target, backup, transform);
  return 1;
}

namespace {

constexpr int kTransformList = 3351;

class ChanelTransDlg : public FilterDialog {
 public:
  ChanelTransDlg(TWindow* parent, TransHSV* filter)
      : FilterDialog(parent, kFilterChannelConvert, filter->target, filter->palette), filter_(filter) {
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialog::SetupWindow();
    for (const char* name : kChannelTransformNames)
      ::SendDlgItemMessageA(HWindow, kTransformList, CB_ADDSTRING, 0, (LPARAM)name);
    ::SendDlgItemMessageA(HWindow, kTransformList, CB_SETCURSEL, (WPARAM)filter_->transform, 0);
    FitComboLists();
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    ConvertChannels(sample, unfiltered, filter_->transform);
    MaskFilterResult(filter_, sample, unfiltered);
  }

 protected:
  void TransformChosen() {
    const LRESULT chosen = ::SendDlgItemMessageA(HWindow, kTransformList, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || chosen >= kChannelTransforms) return;
    filter_->transform = (int32_t)chosen;
    Sample()->Refresh();
    UpdateLivePreview();
  }

 private:
  TransHSV* filter_;
  DECLARE_RESPONSE_TABLE(ChanelTransDlg);
};

DEFINE_RESPONSE_TABLE1(ChanelTransDlg, FilterDialog)
  EV_CHILD_NOTIFY(kTransformList, CBN_SELCHANGE, TransformChosen),
END_RESPONSE_TABLE;

}  // namespace

int32_t TransHSV::RunDialog(HWND) {
  transform = 0;
  try {
    ChanelTransDlg dialog(nullptr, this);
    return dialog.Execute() == IDOK ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
