/*
 * Draws a frame of one-pixel rings in a plain colour or a gradation, either along the picture's
 * rectangle or along the outline of its mask. RunDialog loads the kept settings, lets
 * ModeFromTarget choose between the two from the mask, and then opens the dialog, which edits the
 * filter directly. Both the dialog's sample and Apply go through DecorateEdge, which starts from a
 * fresh copy of the source each time, so repeated runs do not build up. The settings are kept by
 * Apply, before it draws. A result of 2 instead of 1 tells the caller that the frame goes into the
 * mask as well.
 */
#include "rtx/filters/second/EdgeDecoration.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/controls/GradationBtn.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtx/raster/ShapePens.h"

// The gradation shared by successive runs of the filter: two colours, black at 0 and white at 100,
// until StoreSettings replaces it.
GradationDef EdgeGradation = {2, {0x000000, 0xFFFFFF}, {0, 100}};

namespace {

constexpr uint32_t kMask8 = 0x1000 | 0x200;

// Shifts brightness only: a colour pixel goes through YCbCr and has just its first component
// moved, so the chroma is kept. Pixels are stored blue first, hence the swapped order on the way
// in and out.
void Brighten(uint8_t* px, int32_t bytes, int32_t offset) {
  if (!offset) return;
  if (bytes == 1) {
    px[0] = (uint8_t)std::clamp(px[0] + offset, 0, 255);
    return;
  }
  int32_t t[3] = {px[2], px[1], px[0]};
  RgbToYCbCr(t);
  t[0] = std::clamp(t[0] + offset, 0, 255);
  YCbCrToRgb(t);
  px[0] = (uint8_t)t[2], px[1] = (uint8_t)t[1], px[2] = (uint8_t)t[0];
}

void Blend(uint8_t* px, int32_t bytes, uint32_t colour, uint32_t a) {
  if (bytes == 3)
    BlendRgbPixel(px, colour, a);
  else
    BlendBytePixel(px, colour & 0xFF, a);
}

// A mask counts only when its plane exists and both bits of kMask8 are set; one of them alone is
// not enough.
bool HasMask8(const Colorpctldef* p) { return p->mask && (p->flags & kMask8) == kMask8; }

}  // namespace

// Returns 0 when stopped or short of memory, otherwise 1, or 2 when the mode asks for the mask to
// be written. The source must have the picture's row layout, as it is copied over as one block.
int32_t DecorateEdge(const EdgeDecrateter& f, FilterProgress progress, const uint8_t* source, Colorpctldef* picture) {
  int32_t rings = f.width;
  // The width follows the sample's scale in 120ths: 10 at scale 60 gives 5 rings, and a thin frame
  // still keeps one.
  if (f.previewScale) rings = std::max(1, (int32_t)((uint32_t)(f.previewScale * f.width) / 120));
  const int32_t b = picture->bits == 24 ? 3 : 1, w = (int32_t)picture->width, h = (int32_t)picture->height;
  // Half the shorter side is the most that fits before opposite sides meet: a 41 by 30 picture
  // takes 15 rings.
  rings = std::max(1, std::min(rings, std::min(w, h) / 2));
  std::memcpy(picture->pixels, source, (size_t)(uint32_t)picture->rowBytes * picture->height);
  // the colour of each ring, the outermost first
  std::vector<uint32_t> strip((size_t)rings, f.colour & (b == 3 ? 0xFFFFFFu : 0xFFu));
  if (f.flags & kEdgeGradation) {
    // The gradation laid along a row of one pixel a ring by the fill engine.
    const int32_t rowBytes = (rings * b + 3) & ~3;
    // Rows are padded to a multiple of four bytes: five rings of three bytes need 15 and get 16.
    std::vector<unsigned char> row((size_t)rowBytes);
    Colorpctldef line{};
    line.bits = b == 3 ? 24 : 8;
    line.width = (uint32_t)rings;
    line.height = 1;
    line.rowBytes = rowBytes;
    line.planeSize = (uint32_t)rowBytes;
    line.pixels = row.data();
    // If the fill fails, the strip keeps the plain colour it was initialised with.
    if (FillImageWithCurrentFill(&line, kFillLinear, 50, 50, 0, f.reverse ? 1 : 0, f.gradation))
      for (int32_t i = 0; i < rings; ++i) strip[(size_t)i] = b == 3 ? ReadRgb(&row[(size_t)(3 * i)]) : row[(size_t)i];
  }
  const uint32_t density = (uint32_t)f.density;
  ReportFilterProgress(progress, 0, rings);
  auto pixel = [&](int32_t x, int32_t y) { return picture->pixels + (size_t)y * (uint32_t)picture->rowBytes + (size_t)x * b; };
  if (f.mode & kEdgeRectangle) {
    // A picture without a suitable mask gets the fade in its colours instead, even when the mode
    // asks for the mask.
    const bool writeMask = (f.mode & kEdgeWritesMask) && HasMask8(picture);
    for (int32_t i = 0; i < rings; ++i) {
      // Here i = 0 is the outermost ring. With density 200 and four rings, the inside method gives
      // 0, 50, 100, 150 and the outside method 150, 100, 50, 0.
      const int32_t a = f.flags & kEdgeInside    ? f.density * i / rings
                        : f.flags & kEdgeOutside ? (rings - 1 - i) * f.density / rings
                                                 : f.density;
      // The bevel: the top and left sides gain brightness inwards, while the bottom and right lose
      // most at the outer ring. A balance of 100 over four rings gives 0, 25, 50, 75 and -75, -50,
      // -25, 0; a negative balance swaps light and dark.
      const int32_t light = f.balance * i / rings, shade = -((rings - 1 - i) * f.balance) / rings;
      const uint32_t c = strip[(size_t)i];
      auto paint = [&](int32_t x, int32_t y, int32_t offset) {
        // When the mask is written, the colour goes in at full density and the ring's fade is held
        // by the mask alone, so it is not applied in both places.
        Blend(pixel(x, y), b, c, writeMask ? density : (uint32_t)a);
        if (writeMask) picture->mask[(size_t)y * (uint32_t)picture->maskRowBytes + x] = (uint8_t)a;
        if (f.balance) Brighten(pixel(x, y), b, offset);
      };
      for (int32_t x = i; x <= w - 1 - i; ++x) {
        paint(x, i, light);
        paint(x, h - 1 - i, shade);
      }
      // The rows above already include the corners, so the columns start one pixel in; otherwise
      // the corners would be blended twice.
      for (int32_t y = i + 1; y <= h - 2 - i; ++y) {
        paint(i, y, light);
        paint(w - 1 - i, y, shade);
      }
      // Stopping here leaves the rings drawn so far in the picture.
      if (ReportFilterProgress(progress, i, rings)) return 0;
    }
    return f.mode & kEdgeWritesMask ? 2 : 1;
  }
  // Outline mode: ring after ring along the covered shape, one pixel further in each time.
  std::vector<uint8_t> inside, edge;
  // Both work planes take one byte per pixel. When they cannot be had, the picture already holds
  // the plain source.
  try {
    inside.assign((size_t)w * h, 0);
    edge.assign((size_t)w * h, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Any non-zero coverage counts as inside. Without a suitable mask nothing does, and the picture
  // stays as copied.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      inside[(size_t)y * w + x] = HasMask8(picture) && picture->mask[(size_t)y * (uint32_t)picture->maskRowBytes + x] ? 1 : 0;
  // Points beyond the picture count as outside, so a shape that touches the border gets its frame
  // there too.
  auto set = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h && inside[(size_t)y * w + x]; };
  for (int32_t i = 0; i < rings; ++i) {
    // The steps are one ring on from those of the rectangle: density 200 over four rings gives 50,
    // 100, 150, 200 for inside and 200, 150, 100, 50 for outside, so the strongest ring reaches
    // the full density.
    const int32_t a = f.flags & kEdgeInside    ? (i + 1) * f.density / rings
                      : f.flags & kEdgeOutside ? (rings - i) * f.density / rings
                                               : f.density;
    // The whole ring is found before any pixel is removed. Removing during the scan would expose
    // the next pixels at once and eat through the shape in a single pass.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t& e = edge[(size_t)y * w + x];
        e = 0;
        if (!inside[(size_t)y * w + x]) continue;
        int32_t neighbours = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && set(x + dx, y + dy);
        // Eight covered neighbours mean interior, one to seven mean edge. A pixel with none is not
        // an edge and stays unpainted.
        e = neighbours > 0 && neighbours < 8;
      }
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (edge[(size_t)y * w + x]) {
          Blend(pixel(x, y), b, strip[(size_t)i], (uint32_t)a);
          // Peeling off the painted pixel makes the ones behind it the edge of the next round.
          inside[(size_t)y * w + x] = 0;
        }
    if (ReportFilterProgress(progress, i, rings)) return 0;
  }
  return 1;
}

// The same limit that DecorateEdge applies at full size, used here for the slider and the stored
// value.
int32_t EdgeDecrateter::MaxWidth() const {
  return std::max<int32_t>(1, (int32_t)std::min(target->width, target->height) / 2);
}

// Needs the target, since a width kept from a larger picture is cut down to what this one allows.
void EdgeDecrateter::LoadSettings() {
  const uint32_t word = (uint32_t)EdgeColourAndFlags.Get();
  // The low 24 bits are the colour and the top byte the flags.
  colour = word & 0xFFFFFF;
  flags = word >> 24;
  width = std::clamp<int32_t>(EdgeWidth.Get(), 1, MaxWidth());
  density = std::clamp<int32_t>(EdgeDensity.Get(), 1, 255);
  balance = std::clamp<int32_t>(EdgeBalance.Get(), -255, 255);
  gradation = EdgeGradation;
}

// Only the low eight bits of flags survive the shift. The reverse option is not kept; RunDialog
// clears it each time.
void EdgeDecrateter::StoreSettings() const {
  EdgeColourAndFlags.Set((int32_t)((colour & 0xFFFFFF) | flags << 24));
  EdgeWidth.Set((int16_t)width);
  EdgeDensity.Set((int16_t)density);
  EdgeBalance.Set((int16_t)balance);
  EdgeGradation = gradation;
}

// Chooses the frame's path from the mask: no suitable mask or a full one gives the rectangle, an
// empty one the rectangle written into the mask too, and a partial shape its outline.
void EdgeDecrateter::ModeFromTarget() {
  if (!HasMask8(target)) {
    mode = kEdgeRectangle;
    return;
  }
  uint8_t any = 0, all = 0xFF;
  for (uint32_t y = 0; y < target->height; ++y)
    for (uint32_t x = 0; x < target->width; ++x) {
      const uint8_t m = target->mask[(size_t)y * (uint32_t)target->maskRowBytes + x];
      // The OR stays 0 only if every byte is 0. The AND drops to 0 as soon as one byte is 0, and
      // stays non-zero when, for example, all are 255.
      any |= m, all &= m;
    }
  mode = !any ? kEdgeRectangle | kEdgeWritesMask : all ? kEdgeRectangle : 0;
}

int32_t EdgeDecrateter::Apply(FilterProgress progress) {
  StoreSettings();
  previewScale = 0;
  return DecorateEdge(*this, progress, backup, target);
}

namespace {

constexpr int kOneColour = 3301, kGradationRadio = 3302, kColourButton = 3305, kGradationButton = 3306,
              kDensityEdit = 3307, kDensitySlider = 3308, kMethod = 3309, kWidthEdit = 3303, kWidthSlider = 3304,
              kBalanceEdit = 3312, kBalanceSlider = 3313, kBalanceSpin = 3314, kBalanceLabel = 3315,
              kReverse = 3316, kActualSize = 3317, kWidthSpin = 3228, kDensitySpin = 3229;

// Three numeric rows (density, width, balance) share their handling through kRows, and each change
// is written into the filter and redrawn at once.
class EdgeDecDlg : public FilterDialog {
 public:
  EdgeDecDlg(TWindow* parent, EdgeDecrateter* filter)
      : FilterDialog(parent, kFilterEdgeDecoration, filter->target, filter->palette), filter_(filter) {
    colourButton_ = new OneColorBtn(this, kColourButton);
    gradationButton_ = new GradationBtn(this, kGradationButton);
    if (filter->target->bits != 24) gradationButton_->UseGreyPalette();
    for (int i = 0; i < 3; ++i) {
      sliders_[i] = new RHSlider(this, kRows[i].slider);
      edits_[i] = new RNumEdit(this, kRows[i].edit);
      edits_[i]->AttachUpDown(new TUpDown(this, kRows[i].spin, edits_[i]));
    }
    PlaceForOneShot(this);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    if (filter_->target->bits != 24) colourButton_->SetPalette(Sample()->Palette());
    ::CheckRadioButton(HWindow, kOneColour, kGradationRadio, filter_->flags & kEdgeGradation ? kGradationRadio : kOneColour);
    colourButton_->Color = filter_->colour;
    gradationButton_->Reverse = filter_->reverse;
    RenderGradationSwatch(gradationButton_, filter_->gradation);
    const int32_t maximum[3] = {255, filter_->MaxWidth(), 255};
    const int32_t minimum[3] = {1, 1, -255};
    // Value(i) must already hold loaded settings, which is why RunDialog calls LoadSettings before
    // building the dialog.
    for (int i = 0; i < 3; ++i) {
      ::SendDlgItemMessageA(HWindow, kRows[i].edit, EM_LIMITTEXT, i == 2 ? 5 : 4, 0);
      sliders_[i]->AttachNumEdit(edits_[i]);
      SetupSliderRange(edits_[i], sliders_[i], minimum[i], maximum[i], Value(i));
    }
    // Balance is used only for the rectangle, so its controls are disabled when the frame follows
    // an outline.
    if (!(filter_->mode & kEdgeRectangle))
      for (int id : {kBalanceEdit, kBalanceSlider, kBalanceSpin, kBalanceLabel}) ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
    filter_->previewScale = Sample()->Scale();
    ::CheckDlgButton(HWindow, kReverse, BST_UNCHECKED);
    HWND method = ::GetDlgItem(HWindow, kMethod);
    // The list order (even, inside, outside) is what MethodChanged and the selection below rely on
    // as 0, 1 and 2.
    for (const char* item : {"一定", "内側", "外側"}) ::SendMessageA(method, CB_ADDSTRING, 0, (LPARAM)item);
    ::SendMessageA(method, CB_SETCURSEL, filter_->flags & kEdgeInside ? 1 : filter_->flags & kEdgeOutside ? 2 : 0, 0);
    ActualSizeAllowed();
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    ready_ = true;
  }

  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    // The scale is held back so that drawing at actual size, which needs it at 0, affects this one
    // drawing only.
    const int32_t scale = filter_->previewScale;
    // actual size: the frame drawn at 1:1, as it will be, over the sample
    if (actualSize_ && (int32_t)sample->width / 2 >= filter_->width && (int32_t)sample->height / 2 >= filter_->width)
      filter_->previewScale = 0;
    if (DecorateEdge(*filter_, nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
    filter_->previewScale = scale;
  }

 protected:
  void ColourModeClicked() {
    filter_->flags = (filter_->flags & ~kEdgeGradation) |
                     (::IsDlgButtonChecked(HWindow, kGradationRadio) == BST_CHECKED ? kEdgeGradation : 0u);
    Changed();
  }
  void ColourButton() {
    if (filter_->target->bits != 24) return;
    // The wide signed type leaves room for a negative answer, which means no colour was chosen,
    // beside all colour values.
    const int64_t chosen = ChooseFilterColour(HWindow, filter_->colour, "縁飾り色", 7092, colourButton_->GetHandle());
    if (chosen < 0) return;
    filter_->colour = (uint32_t)chosen;
    colourButton_->Color = filter_->colour;
    ::InvalidateRect(colourButton_->GetHandle(), nullptr, TRUE);
    // Picking a colour also switches from the gradation to the plain colour, and the radio buttons
    // are moved to agree.
    filter_->flags &= ~kEdgeGradation;
    ::CheckRadioButton(HWindow, kOneColour, kGradationRadio, kOneColour);
    Changed();
  }
  void GradationButton() {
    // The chooser works on a copy, so backing out leaves the filter's gradation untouched.
    GradationDef chosen = filter_->gradation;
    if (!ChooseFilterGradation(HWindow, chosen)) return;
    filter_->gradation = chosen;
    RenderGradationSwatch(gradationButton_, filter_->gradation);
    ::InvalidateRect(gradationButton_->GetHandle(), nullptr, TRUE);
    filter_->flags |= kEdgeGradation;
    ::CheckRadioButton(HWindow, kOneColour, kGradationRadio, kGradationRadio);
    Changed();
  }
  void ReverseClicked() {
    filter_->reverse = ::IsDlgButtonChecked(HWindow, kReverse) == BST_CHECKED ? 1 : 0;
    // The button needs the new direction before its swatch is rendered again.
    gradationButton_->Reverse = filter_->reverse;
    RenderGradationSwatch(gradationButton_, filter_->gradation);
    ::InvalidateRect(gradationButton_->GetHandle(), nullptr, TRUE);
    Changed();
  }
  void MethodChanged() {
    const LRESULT item = ::SendDlgItemMessageA(HWindow, kMethod, CB_GETCURSEL, 0, 0);
    // Both method flags are cleared first, so at most one is ever set; the first item leaves
    // neither.
    filter_->flags = (filter_->flags & ~(kEdgeInside | kEdgeOutside)) | (item == 1 ? kEdgeInside : item == 2 ? kEdgeOutside : 0u);
    Changed();
  }
  void ActualSizeClicked() {
    actualSize_ = ::IsDlgButtonChecked(HWindow, kActualSize) == BST_CHECKED;
    Changed();
  }
  void EvHScroll(UINT code, UINT, HWND control) {
    // Thumb tracking (code 5) is skipped, as are messages that arrive before the controls are
    // ready.
    if (code == 5 || !ready_) return;
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    for (int i = 0; i < 3; ++i)
      if (id == kRows[i].slider) Take(i, sliders_[i]->GetPosition());
  }
  void EditChanged() {
    if (!ready_) return;
    // The three edits share this handler, so all are read; Take ignores those that have not
    // changed.
    for (int i = 0; i < 3; ++i) Take(i, edits_[i]->GetValue());
  }
  void CmOk() override {
    // Typing still pending is committed and taken before the base class closes the dialog.
    for (RNumEdit* edit : edits_)
      edit->CommitPending();
    EditChanged();
    FilterDialog::CmOk();
  }

 private:
  struct Row {
    int edit, slider, spin;
  };
  // The index order 0 density, 1 width, 2 balance is shared by sliders_, edits_, Value, Take and
  // the ranges in SetupWindow; a change here must be made in all of them.
  static constexpr Row kRows[3] = {{kDensityEdit, kDensitySlider, kDensitySpin},
                                   {kWidthEdit, kWidthSlider, kWidthSpin},
                                   {kBalanceEdit, kBalanceSlider, kBalanceSpin}};
  int32_t& Value(int i) { return i == 0 ? filter_->density : i == 1 ? filter_->width : filter_->balance; }
  // Clamps to the row's range, where the width's upper end depends on the picture, and redraws
  // only on a real change. A new width also decides afresh whether actual size is possible.
  void Take(int i, int32_t v) {
    const int32_t lo = i == 2 ? -255 : 1, hi = i == 1 ? filter_->MaxWidth() : 255;
    v = std::clamp(v, lo, hi);
    if (v == Value(i)) return;
    Value(i) = v;
    if (i == 1) ActualSizeAllowed();
    Changed();
  }
  // Actual size needs a sample at least twice the frame's width each way: one of 200 by 150 allows
  // up to 75. Disabling the box leaves actualSize_ as it is, so Preview repeats the test.
  void ActualSizeAllowed() {
    const Colorpctldef* s = Sample()->Picture();
    ::EnableWindow(::GetDlgItem(HWindow, kActualSize),
                   (int32_t)s->width / 2 >= filter_->width && (int32_t)s->height / 2 >= filter_->width);
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  EdgeDecrateter* filter_;
  OneColorBtn* colourButton_;
  GradationBtn* gradationButton_;
  RHSlider* sliders_[3];
  RNumEdit* edits_[3];
  bool actualSize_ = false;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(EdgeDecDlg);
};

DEFINE_RESPONSE_TABLE1(EdgeDecDlg, FilterDialog)
  EV_COMMAND(kOneColour, ColourModeClicked),
  EV_COMMAND(kGradationRadio, ColourModeClicked),
  EV_COMMAND(kColourButton, ColourButton),
  EV_COMMAND(kGradationButton, GradationButton),
  EV_COMMAND(kReverse, ReverseClicked),
  EV_COMMAND(kActualSize, ActualSizeClicked),
  EV_CHILD_NOTIFY(kMethod, CBN_SELCHANGE, MethodChanged),
  EV_CHILD_NOTIFY(kDensityEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kWidthEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kBalanceEdit, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// The mode must be known before the dialog opens, since SetupWindow disables controls by it.
// Cancelling returns 0 without storing anything here.
int32_t EdgeDecrateter::RunDialog(HWND) {
  LoadSettings();
  ModeFromTarget();
  reverse = 0;
  {
    EdgeDecDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  return mode & kEdgeWritesMask ? 2 : 1;
}
