/*
 * Draws star-shaped streaks through the bright pixels of a picture, and runs the dialog that sets
 * them. DrawCrossStreaks builds a falloff table and line directions in Streaks, asks Emits which
 * source pixels are bright enough, and lets Plot lighten the target along the lines, or through a
 * smoothed stamp when brightCentre is set. Source and target must be separate buffers that start
 * out equal, since brightness is judged on the source while the target changes. Cross::Apply and
 * the dialog's preview both arrange that and share the same drawing code.
 */
#include "rtx/filters/second/CrossStreaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/AngleControl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/Lines.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/filters/second/SecondSetDialogs.h"

// The settings last accepted with OK; RunDialog starts from them and replaces them only on OK.
CrossSettings LastCross;

namespace {

// Working state of one drawing run. Source and target share the target's row size and pixel
// layout; Build has to run before T, dx and dy mean anything.
struct Streaks {
  const CrossSettings& s;
  const uint8_t* source;
  Colorpctldef* target;
  int32_t bytes;
  std::vector<int16_t> table;  // side x side
  int32_t side = 0;
  int32_t dx[4]{}, dy[4]{};

  // Offsets outside the table weigh nothing.
  int32_t T(int32_t i, int32_t j) const { return i < side && j < side ? table[(size_t)i * side + j] : 0; }

  // Fills the weight by distance from the centre. Strength 50 gives a peak of 255 and 100 a peak
  // of 510. With m = 9 and strength 50 the weight falls from 255 at the centre to 255 - 229 = 26
  // at distance 9. Corners further out than m + 1 go negative, which Plot clamps to 0.
  void Build(int32_t m) {
    side = m + 1;
    table.assign((size_t)side * side, 0);
    const int32_t strength = s.strength * 100 / 50;
    if (m > 0 && s.strength > 0)
      for (int32_t i = 0; i <= m; ++i)
        for (int32_t j = 0; j <= m; ++j) {
          const int32_t r = (int32_t)std::sqrt((double)(i * i + j * j));
          table[(size_t)i * side + j] = (int16_t)((255 - r * 255 / (m + 1)) * strength / 100);
        }
    // Each line runs both ways through its centre, so the directions share out 180 degrees: four
    // lines lie at 0, 45, 90 and 135. The angle is subtracted because y grows downwards, so a
    // larger angle turns the star anticlockwise. dx and dy have room for four lines.
    for (int32_t k = 0; k < s.shape; ++k) {
      int32_t a = k * 180 / s.shape + 360 - s.angle;
      if (a >= 360) a -= 360;
      const double x = a * 3.14159265358979323846 / 180;
      dx[k] = (int32_t)(std::cos(x) * m);
      dy[k] = (int32_t)(std::sin(x) * m);
    }
  }
  int32_t Brightness(const uint8_t* px) const {
    return bytes == 1 ? px[0] : (299 * px[2] + 587 * px[1] + 114 * px[0] + 5) / 1000;
  }
  uint8_t* At(uint8_t* plane, int32_t x, int32_t y) const {
    return plane + (size_t)y * (uint32_t)target->rowBytes + (size_t)x * bytes;
  }
  // Only ever lighter than both the source and what the target holds.
  void Plot(int32_t x, int32_t y, int32_t w, const int32_t c[3]) {
    if (x < 0 || y < 0 || x >= (int32_t)target->width || y >= (int32_t)target->height) return;
    w = std::clamp(w, 0, 255);
    const uint8_t* src = source + (size_t)y * (uint32_t)target->rowBytes + (size_t)x * bytes;
    uint8_t* to = At(target->pixels, x, y);
    if (bytes == 1) {
      const int32_t v = w * (c[0] - src[0]) / 255 + src[0];
      if (v > src[0] && v > to[0]) to[0] = (uint8_t)v;
      return;
    }
    uint8_t v[3];
    for (int i = 0; i < 3; ++i) v[i] = (uint8_t)(src[i] + w * (c[i] - src[i]) / 255);
    const int32_t b = Brightness(v);
    if (b > Brightness(src) && b > Brightness(to)) std::memcpy(to, v, 3);
  }
  // The line from (x0 - dx, y0 - dy) towards (x0 + dx, y0 + dy), the far end left out.
  template <class Point>
  static void Line(int32_t x0, int32_t y0, int32_t dx, int32_t dy, Point point) {
    StepLine(x0 - dx, y0 - dy, x0 + dx, y0 + dy, false, point);
  }
  // The peak offset and the streak colour (blue, green, red) of a source pixel; false when
  // it is not bright enough.
  bool Emits(int32_t x, int32_t y, int32_t* e, int32_t c[3]) const {
    const Colorpctldef* t = target;
    // With a mask in force, a pixel whose mask byte is zero starts no streak; Plot does not look
    // at the mask, so streaks from elsewhere may cross it.
    if (t->mask && (t->flags & 0x1200) == 0x1200 && !t->mask[(size_t)y * (uint32_t)t->maskRowBytes + x]) return false;
    const uint8_t* px = source + (size_t)y * (uint32_t)t->rowBytes + (size_t)x * bytes;
    const int32_t d = Brightness(px);
    if (d < s.threshold) return false;
    // The offset is taken off every weight, so dimmer pixels get weaker and shorter streaks. With
    // strength 50 and threshold 200, p is 170: brightness 200 gives e = 170 - 3 = 167, and 255
    // gives e = 0. The divisor is at least 1 for thresholds up to 255.
    const int32_t p = T(0, 0) * 2 / 3;
    *e = p - p * (d - s.threshold + 1) / (256 - s.threshold);
    const int32_t a = T(0, 0) - *e;
    // Plot stops at weight 255, so a peak above that lightens the colour instead, by 0 at 256
    // rising to 80 at 510.
    const int32_t b = a < 256 ? 0 : (std::min(a, 510) * 80 - 20400) / 255;
    if (s.ownColour) {
      c[0] = px[0], c[1] = bytes == 3 ? px[1] : px[0], c[2] = bytes == 3 ? px[2] : px[0];
    } else {
      // The settings keep red in the low byte, while pixels are stored blue first.
      c[0] = (int32_t)(s.colour >> 16) & 0xFF, c[1] = (int32_t)(s.colour >> 8) & 0xFF, c[2] = (int32_t)s.colour & 0xFF;
      if (bytes == 1) c[0] = c[1] = c[2] = (int32_t)s.colour & 0xFF;
    }
    if (b > 0)
      for (int i = 0; i < 3; ++i) c[i] = std::min(255, c[i] + b);
    return true;
  }
};

}  // namespace

// Answers 1 when done, also when the streaks are too short to draw, and 0 when stopped or out of
// memory; the target may then be partly drawn.
int32_t DrawCrossStreaks(const Cross& filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                         int32_t zoom) {
  const CrossSettings& s = filter.settings;
  Streaks k{s, source, target, target->bits == 24 ? 3 : 1};
  // Zoom 16 is full size. Below it the length shrinks by the same whole step as the preview: zoom
  // 5 gives 16 / 5 = 3, a third of the length.
  const int32_t m = zoom < 16 ? s.length / (16 / std::max(zoom, 1)) : s.length;
  const int32_t h = (int32_t)target->height, w = (int32_t)target->width;
  if (m < 1) return 1;
  try {
    if (!s.brightCentre) {
      k.Build(m);
      ReportFilterProgress(progress, 0, h);
      for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
          int32_t e = 0, c[3];
          if (!k.Emits(j, i, &e, c)) continue;
          for (int32_t l = 0; l < s.shape; ++l)
            Streaks::Line(j, i, k.dx[l], k.dy[l],
                          [&](int32_t x, int32_t y) { k.Plot(x, y, k.T(std::abs(y - i), std::abs(x - j)) - e, c); });
        }
        if (ReportFilterProgress(progress, i, h)) return 0;
      }
      return 1;
    }
    // the star drawn three times finer, smoothed down into a stamp
    k.Build(3 * m);
    // The canvas is three times the stamp in each direction: m = 10 gives a stamp of 21 and a
    // canvas of 63 with its middle at 31. The 3 x 3 seed at 30 .. 32 covers exactly the stamp's
    // middle cell.
    const int32_t b = 6 * m + 3, sideS = 2 * m + 1, mid = b / 2;
    std::vector<int16_t> seed((size_t)b * b, 0), line((size_t)b * b, 0), stamp((size_t)sideS * sideS, 0);
    for (int32_t y = mid - 1; y <= mid + 1; ++y)
      for (int32_t x = mid - 1; x <= mid + 1; ++x) seed[(size_t)y * b + x] = line[(size_t)y * b + x] = 255;
    for (int32_t cy = 0; cy < b; ++cy)
      for (int32_t cx = 0; cx < b; ++cx) {
        // Each of the nine seed cells draws the full star, which makes the lines thicker on the
        // fine canvas. Seed stays unchanged meanwhile, so drawn points never become new centres.
        if (!seed[(size_t)cy * b + cx]) continue;
        for (int32_t l = 0; l < s.shape; ++l)
          Streaks::Line(cx, cy, k.dx[l], k.dy[l], [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= b || y >= b) return;
            const int32_t t = k.T(std::abs(y - cy), std::abs(x - cx));
            int16_t& v = line[(size_t)y * b + x];
            if (seed[(size_t)y * b + x] < t && v < t) {
              v = (int16_t)t;
              // When a line hits the middle of a 3 x 3 cell, the stamp notes its weight, negated;
              // the smoothing below takes the absolute value. Weights only rise, so the last note
              // is the largest.
              if (y % 3 == 1 && x % 3 == 1 && y / 3 < sideS && x / 3 < sideS) stamp[(size_t)(y / 3) * sideS + x / 3] = (int16_t)-t;
            }
          });
      }
    static const int32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int32_t sy = 0; sy < sideS; ++sy)
      for (int32_t sx = 0; sx < sideS; ++sx) {
        int32_t sum = 0;
        for (int32_t a = 0; a < 3; ++a)
          for (int32_t c = 0; c < 3; ++c) sum += kWeights[a][c] * line[(size_t)(3 * sy + a) * b + 3 * sx + c];
        int16_t& v = stamp[(size_t)sy * sideS + sx];
        // The kernel sums to 16. The larger of average and noted weight is kept, so a thin line is
        // not dulled: one fine row of 160 through the cell would average only 80.
        v = (int16_t)std::max<int32_t>(sum / 16, std::abs(v));
      }
    ReportFilterProgress(progress, 0, h);
    for (int32_t i = 0; i < h; ++i) {
      for (int32_t j = 0; j < w; ++j) {
        int32_t e = 0, c[3];
        if (!k.Emits(j, i, &e, c)) continue;
        for (int32_t sy = 0; sy < sideS; ++sy)
          for (int32_t sx = 0; sx < sideS; ++sx) {
            const int32_t v = stamp[(size_t)sy * sideS + sx];
            // The stamp's middle lies on the emitting pixel; Plot cuts off what falls outside the
            // picture.
            if (v > e) k.Plot(j + sx - sideS / 2, i + sy - sideS / 2, v - e, c);
          }
      }
      if (ReportFilterProgress(progress, i, h)) return 0;
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// The target starts again from the backup, so applying the filter twice does not pile streaks on
// streaks.
int32_t Cross::Apply(FilterProgress progress) {
  std::memcpy(target->pixels, backup, (size_t)(uint32_t)target->rowBytes * target->height);
  return DrawCrossStreaks(*this, progress, backup, target, 16);
}

namespace {

constexpr int kCrossColourButton = 4405;
constexpr int kShape = 4406, kOwnColour = 4403, kChosenColour = 4404, kBrightCentre = 4407, kAngleEdit = 4401,
              kAngleSpin = 4402, kAngleDial = 4400;
struct CrossRow {
  int edit, spin, slider, minimum, maximum;
};
// Length, strength and reach of brightness, in the order Shown and Take expect. The third runs
// against the threshold: 1 .. 128 stands for thresholds 255 .. 128.
constexpr CrossRow kCrossRows[3] = {{4391, 4392, 4393, 1, 50}, {4394, 4395, 4396, 1, 100}, {4397, 4398, 4399, 1, 128}};

// Controls feed Take, TakeAngle, OptionChanged or ColourButton, which write into the filter's
// settings at once and call Changed to redraw the sample and the live preview.
class CrossDlg : public FilterDialogEx {
 public:
  CrossDlg(TWindow* parent, Cross* filter) : FilterDialogEx(parent, kFilterCross, filter, false, true), filter_(filter) {
    for (int i = 0; i < 3; ++i) {
      sliders_[i] = new RHSlider(this, kCrossRows[i].slider);
      edits_[i] = new RNumEdit(this, kCrossRows[i].edit);
      edits_[i]->AttachUpDown(new TUpDown(this, kCrossRows[i].spin, edits_[i]));
    }
    colourButton_ = new OneColorBtn(this, kCrossColourButton);
    angle_ = new RNumEdit(this, kAngleEdit);
    angle_->AttachUpDown(new TUpDown(this, kAngleSpin, angle_));
    dial_ = new RAngleControl(this, kAngleDial);
    dial_->AttachNumEdit(angle_);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    for (int i = 0; i < 3; ++i) {
      ::SendDlgItemMessageA(HWindow, kCrossRows[i].edit, EM_LIMITTEXT, 3, 0);
      sliders_[i]->AttachNumEdit(edits_[i]);
      SetupSliderRange(edits_[i], sliders_[i], kCrossRows[i].minimum, kCrossRows[i].maximum, Shown(i));
    }
    ::SendDlgItemMessageA(HWindow, kAngleEdit, EM_LIMITTEXT, 3, 0);
    angle_->SetRange(0, 359);
    angle_->SetValue(filter_->settings.angle);
    dial_->SetRange(0, 359);
    dial_->SetAngle(filter_->settings.angle);
    HWND shape = ::GetDlgItem(HWindow, kShape);
    for (const char* item : {"1本線", "2本線", "3本線", "4本線"}) ::SendMessageA(shape, CB_ADDSTRING, 0, (LPARAM)item);
    ::SendMessageA(shape, CB_SETCURSEL, (WPARAM)(filter_->settings.shape - 1), 0);
    ::CheckRadioButton(HWindow, kOwnColour, kChosenColour, filter_->settings.ownColour ? kOwnColour : kChosenColour);
    ::CheckDlgButton(HWindow, kBrightCentre, filter_->settings.brightCentre ? BST_CHECKED : BST_UNCHECKED);
    const uint32_t c = filter_->settings.colour;
    // Below 24 bits the button takes a palette index, the low byte of the colour.
    if (filter_->target->bits != 24) {
      colourButton_->SetPalette(Sample()->Palette());
      colourButton_->Color = c & 0xFF;
    } else {
      colourButton_->Color = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);  // the program's order
    }
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last, so notifications sent while the controls are being filled cannot write half-filled
    // values into the settings.
    ready_ = true;
  }

  // Keeps the preview without streaks, as Preview needs a clean source each time it redraws.
  void OnPreviewPrepared(Colorpctldef* preview, bool) override {
    copy_.assign(preview->pixels, preview->pixels + (size_t)(uint32_t)preview->rowBytes * preview->height);
  }
  void Preview(Colorpctldef*, PalletDef*, const FilterRect*, Colorpctldef* preview, int32_t zoom) override {
    if (copy_.empty()) return;
    std::memcpy(preview->pixels, copy_.data(), copy_.size());
    // When the drawing answers 0, the plain picture goes back in place of a half-drawn one.
    if (!DrawCrossStreaks(*filter_, nullptr, copy_.data(), preview, zoom))
      std::memcpy(preview->pixels, copy_.data(), copy_.size());
  }

 protected:
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    if (code == 5 || !ready_) return;
    for (int i = 0; i < 3; ++i)
      if (id == kCrossRows[i].slider) Take(i, sliders_[i]->GetPosition());
  }
  void EditChanged() {
    if (!ready_) return;
    // All three edits are handed over whichever one changed; Take ignores those that still match.
    for (int i = 0; i < 3; ++i) Take(i, edits_[i]->GetValue());
    TakeAngle(std::clamp(angle_->GetValue(), 0, 359));
  }
  // The dial and the edit show one angle: whichever the user turns, the other follows.
  void DialChanged() {
    if (ready_) TakeAngle(dial_->GetAngle());
  }
  void TakeAngle(int32_t a) {
    // While the dial is dragged it is the drag's: the edit follows it, never the other way.
    if (dial_->GetAngle() != a && !dial_->Dragging()) dial_->SetAngle(a);
    if (angle_->GetValue() != a) angle_->SetValue(a);
    // Checked after the controls are set: if setting one of them notifies back, the nested call
    // stores the angle and this one ends here without a second redraw.
    if (a == filter_->settings.angle) return;
    filter_->settings.angle = a;
    Changed();
  }
  void OptionChanged() {
    CrossSettings& s = filter_->settings;
    s.shape = (int32_t)::SendDlgItemMessageA(HWindow, kShape, CB_GETCURSEL, 0, 0) + 1;
    // With nothing selected CB_GETCURSEL answers -1, which becomes shape 0 and is raised to 1.
    s.shape = std::clamp(s.shape, 1, 4);
    s.ownColour = ::IsDlgButtonChecked(HWindow, kOwnColour) == BST_CHECKED;
    s.brightCentre = ::IsDlgButtonChecked(HWindow, kBrightCentre) == BST_CHECKED;
    Changed();
  }
  void ColourButton() {
    CrossSettings& s = filter_->settings;
    // The settings hold red in the low byte, as COLORREF; the chooser 0xRRGGBB.
    const int64_t chosen = ChooseFilterColour(HWindow, (s.colour & 0xFF) << 16 | (s.colour & 0xFF00) | (s.colour >> 16 & 0xFF),
                                              "ｸﾛｽの色", 0, colourButton_->GetHandle());
    // A negative answer means no colour was chosen; the settings stay as they are.
    if (chosen < 0) return;
    const uint32_t c = RGB(chosen >> 16 & 0xFF, chosen >> 8 & 0xFF, chosen & 0xFF);
    if (filter_->target->bits != 24) {
      const uint32_t v = (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 + 500) / 1000;
      // The grey level goes into all three bytes, so Emits can read it from the low one. Pure red
      // gives (255 * 299 + 500) / 1000 = 76.
      s.colour = v | v << 8 | v << 16;
      colourButton_->Color = v;
    } else {
      s.colour = c;
      colourButton_->Color = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
    ::InvalidateRect(colourButton_->GetHandle(), nullptr, TRUE);
    // Choosing a colour also switches from the pixels' own colour to the chosen one.
    s.ownColour = 0;
    ::CheckRadioButton(HWindow, kOwnColour, kChosenColour, kChosenColour);
    Changed();
  }
  void CmOk() override {
    // Values still being typed are committed and read before the dialog closes; otherwise the last
    // entry could be missed.
    for (RNumEdit* edit : {edits_[0], edits_[1], edits_[2], angle_}) edit->CommitPending();
    EditChanged();
    FilterDialogEx::CmOk();
  }

 private:
  int32_t Shown(int i) const {
    const CrossSettings& s = filter_->settings;
    return i == 0 ? s.length : i == 1 ? s.strength : 256 - s.threshold;
  }
  // Converts a shown value into its setting, the third as 256 - v: 56 means threshold 200. An
  // unchanged value returns early and saves a redraw.
  void Take(int i, int32_t v) {
    v = std::clamp(v, kCrossRows[i].minimum, kCrossRows[i].maximum);
    if (v == Shown(i)) return;
    CrossSettings& s = filter_->settings;
    (i == 0 ? s.length : i == 1 ? s.strength : s.threshold) = i == 2 ? 256 - v : v;
    Changed();
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  Cross* filter_;
  RHSlider* sliders_[3];
  RNumEdit* edits_[3];
  RNumEdit* angle_;
  RAngleControl* dial_;
  OneColorBtn* colourButton_;
  std::vector<uint8_t> copy_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(CrossDlg);
};

DEFINE_RESPONSE_TABLE1(CrossDlg, FilterDialogEx)
  EV_CHILD_NOTIFY(4391, 400, EditChanged),
  EV_CHILD_NOTIFY(4394, 400, EditChanged),
  EV_CHILD_NOTIFY(4397, 400, EditChanged),
  EV_CHILD_NOTIFY(kAngleEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kAngleDial, 0, DialChanged),
  EV_CHILD_NOTIFY(kShape, CBN_SELCHANGE, OptionChanged),
  EV_COMMAND(kOwnColour, OptionChanged),
  EV_COMMAND(kChosenColour, OptionChanged),
  EV_COMMAND(kBrightCentre, OptionChanged),
  EV_COMMAND(kCrossColourButton, ColourButton),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// On cancel LastCross stays as it was, though this filter's own settings keep what the dialog
// wrote into them.
int32_t Cross::RunDialog(HWND) {
  settings = LastCross;
  {
    CrossDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  LastCross = settings;
  return 1;
}
