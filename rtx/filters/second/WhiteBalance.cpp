#include "rtx/filters/second/WhiteBalance.h"

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

COLORREF gLastWhite = RGB(255, 255, 255);

constexpr int kBeforeSwatch = 4451, kAfterSwatch = 4452, kResetButton = 4453;

COLORREF PixelColour(const uint8_t* px) { return RGB(px[2], px[1], px[0]); }

}  // namespace

COLORREF LastWhiteBalanceColour() { return gLastWhite; }
void SetLastWhiteBalanceColour(COLORREF colour) { gLastWhite = colour; }

void WhiteBalance::SetWhitePoint(COLORREF colour) {
  const int32_t c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  const int32_t y = (int32_t)((uint32_t)(299 * c[0] + 587 * c[1] + 114 * c[2] + 5) / 1000u);
  const int32_t yf = y * 1024;
  for (int i = 0; i < 3; ++i) gains[i] = c[i] ? yf / c[i] : yf;
  white = colour;
}

COLORREF WhiteBalance::CorrectColour(COLORREF colour) const {
  int32_t v[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  for (int i = 0; i < 3; ++i) {
    const int32_t t = (gains[i] * (v[i] ? v[i] : 1) + 512) >> 10;
    v[i] = t < 0 ? 0 : t > 255 ? 255 : t;
  }
  return RGB(v[0], v[1], v[2]);
}

int32_t WhiteBalance::ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect& rect,
                                Colorpctldef* destination, int32_t zoom) const {
  const int32_t step = zoom > 15 ? 1 : 16 / (zoom < 1 ? 1 : zoom);
  const int32_t rows = rect.bottom - rect.top;
  if (ReportFilterProgress(progress, 0, rows)) return 0;
  // A table per channel: the correction of a channel depends on that channel alone.
  uint8_t table[3][256];
  for (int32_t v = 0; v < 256; ++v) {
    const COLORREF c = CorrectColour(RGB(v, v, v));
    table[0][v] = GetRValue(c), table[1][v] = GetGValue(c), table[2][v] = GetBValue(c);
  }
  int32_t done = 0;
  uint32_t row = 0;
  for (int32_t y = rect.top; y < rect.bottom && row < destination->height; y += step, ++row) {
    const uint8_t* in = source->pixels + (size_t)y * (uint32_t)source->rowBytes + (size_t)rect.left * 3;
    uint8_t* out = destination->pixels + (size_t)row * (uint32_t)destination->rowBytes;
    uint32_t column = 0;
    for (int32_t x = rect.left; x < rect.right && column < destination->width; x += step, ++column) {
      out[0] = table[2][in[0]];
      out[1] = table[1][in[1]];
      out[2] = table[0][in[2]];
      in += 3 * step;
      out += 3;
    }
    done += step;
    if (ReportFilterProgress(progress, done, rows)) return 0;
  }
  return 1;
}

int32_t WhiteBalance::Apply(FilterProgress progress) {
  if (target->bits != 24) return 1;
  Colorpctldef source = *target;
  source.pixels = backup;
  return ApplyRect(progress, &source, FilterRect{0, 0, (int32_t)target->width, (int32_t)target->height}, target, 16);
}

uint8_t WhiteBalance::MaskAt(int32_t x, int32_t y) const { return TargetMaskAt(target, x, y); }

COLORREF WhiteBalance::SourcePixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= (int32_t)target->width || y >= (int32_t)target->height) return 0;
  return PixelColour(backup + (size_t)y * (uint32_t)target->rowBytes + (size_t)x * 3);
}

namespace {

class WhiteBalanceDlg : public FilterDialogEx {
 public:
  WhiteBalanceDlg(TWindow* parent, WhiteBalance* filter)
      : FilterDialogEx(parent, kFilterWhiteBalance, filter, false, true), filter_(filter) {
    picker_ = new FColorPickerControl(this, Sample());
    SetColorPicker(picker_);
    before_ = new FDrawColorControl(this, kBeforeSwatch);
    after_ = new FDrawColorControl(this, kAfterSwatch);
    AttachLivePreview(filter);
    PlaceForOneShot(this);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    before_->SetColor(filter_->white);
    after_->SetColor(filter_->CorrectColour(filter_->white));
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    CopyPreviewRect(source, visible, preview, zoom);
    filter_->ApplyRect(nullptr, source, *visible, preview, zoom);
  }

  // The colour a click takes: the pixel alone above x2, else its 3 x 3 (x2) or 5 x 5
  // neighbours, spaced as the zoom spaces the shown pixels, those inside the picture only.
  COLORREF AverageAround(int32_t x, int32_t y) {
    const COLORREF centre = filter_->SourcePixel(x, y);
    const int32_t z = Sample()->Zoom();
    if (z > 32) return centre;
    const int32_t d = z > 15 ? 1 : 16 / z, r = z == 32 ? 1 : 2;
    int32_t sum[3] = {GetRValue(centre), GetGValue(centre), GetBValue(centre)}, count = 1;
    const int32_t width = (int32_t)filter_->target->width, height = (int32_t)filter_->target->height;
    for (int32_t i = -r; i <= r; ++i)
      for (int32_t j = -r; j <= r; ++j) {
        const int32_t px = x + d * j, py = y + d * i;
        if ((!i && !j) || px < 0 || py < 0 || px >= width || py >= height) continue;
        const COLORREF c = filter_->SourcePixel(px, py);
        sum[0] += GetRValue(c), sum[1] += GetGValue(c), sum[2] += GetBValue(c);
        ++count;
      }
    return RGB(sum[0] / count, sum[1] / count, sum[2] / count);
  }
  void PickAt(int32_t x, int32_t y) {
    if (filter_->MaskAt(x, y) == 0) return;
    SetWhite(AverageAround(x, y));
  }
  void SetWhite(COLORREF colour) {
    before_->SetColor(colour);
    filter_->SetWhitePoint(colour);
    after_->SetColor(filter_->CorrectColour(colour));
    Sample()->Refresh();
    UpdateLivePreview();
  }

 protected:
  void EvPick() {
    int32_t point[2];
    picker_->GetPoint(point);
    PickAt(point[0], point[1]);
  }
  void EvReset() {
    if (filter_->white != RGB(255, 255, 255)) SetWhite(RGB(255, 255, 255));
  }

 private:
  WhiteBalance* filter_;
  FColorPickerControl* picker_;
  FDrawColorControl* before_;
  FDrawColorControl* after_;

  DECLARE_RESPONSE_TABLE(WhiteBalanceDlg);
};

DEFINE_RESPONSE_TABLE1(WhiteBalanceDlg, FilterDialogEx)
  EV_COMMAND(kFilterOriginId, EvPick),
  EV_COMMAND(kResetButton, EvReset),
END_RESPONSE_TABLE;

}  // namespace

int32_t WhiteBalance::RunDialog(HWND) {
  try {
    WhiteBalanceDlg dialog(nullptr, this);
    SetWhitePoint(gLastWhite);
    if (target->bits == 8 && grey) return 0;
    if (dialog.Execute() != IDOK) return 0;
    gLastWhite = white;
    return 1;
  } catch (...) {
    return 0;
  }
}
