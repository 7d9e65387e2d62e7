/*
 * Lightens and darkens a picture by the relief of a tiled grey texture. ApplyRect walks the
 * pixels, TexturePosition maps each one into the tile, and ReliefAt turns that place into a value
 * around 128 that becomes a brightness shift. The dialog writes its settings straight into the
 * Texturize object, so the preview and the final Apply run the same code on the same fields. A
 * texture has to be in place first, since ApplyRect gives up without one. Strength, scale and
 * direction carry over to the next dialog through file-level variables, the choice of library
 * through the INI file.
 */
#include "rtx/filters/second/Texturize.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/FilterPattern.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// Kept for the run, taken on OK.
int16_t gStrength = 20, gScale = 100, gDirection = 0;

// Indexed by direction as (dx, dy), in the order of the eight radio buttons: direction 4 compares
// with the right-hand neighbour.
constexpr int32_t kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

}  // namespace

// The four weights add up to 1024 * 1024, which the shift by 20 divides out. With u halfway (512)
// and v at 0, r00 = 100 and r10 = 200 give 150.
int32_t BilinearTexture(int32_t u, int32_t v, int32_t r00, int32_t r01, int32_t r11, int32_t r10) {
  const int64_t fx = u & 1023, fy = v & 1023;
  return (int32_t)((r00 * (1024 - fx) * (1024 - fy) + r01 * (1024 - fx) * fy + r11 * fx * fy + r10 * fx * (1024 - fy)) >>
                   20);
}

Texturize::~Texturize() { FreePictureBits(&texture); }

// The old texture is freed only once the new copy exists, so a failure leaves the previous one
// usable.
bool Texturize::UseFillPattern() {
  Colorpctldef copy{};
  if (!GreyPatternCopy(FillPatternPicture(0), &copy)) return false;
  FreePictureBits(&texture);
  texture = copy;
  return true;
}

// On false the part still belongs to the caller, who has to free its planes.
bool Texturize::SetTexture(Colorpctldef* part) { return AdoptPatternPicture(part, &texture, true); }

// The picture position is wrapped at the scaled tile size first and then scaled back. For a
// 64-pixel texture at 200 percent the period is 131072; x = 150 gives 153600, wraps to 22528 and
// ends as 11264, which is texture column 11.
void Texturize::TexturePosition(int32_t x, int32_t y, int32_t* u, int32_t* v) const {
  const uint32_t periodX = texture.width * 1024u * (uint32_t)scale / 100u;
  const uint32_t periodY = texture.height * 1024u * (uint32_t)scale / 100u;
  *u = (int32_t)(((uint32_t)x * 1024u) % (periodX ? periodX : 1)) * 100 / scale;
  *v = (int32_t)(((uint32_t)y * 1024u) % (periodY ? periodY : 1)) * 100 / scale;
}

int32_t Texturize::ReliefAtPixel(int32_t px, int32_t py) const {
  const int32_t w = (int32_t)texture.width, h = (int32_t)texture.height;
  // Rounding or the + 1 of the interpolation can ask for column w or row h, one past the end; such
  // a request is held at the last one instead of wrapping.
  px = std::clamp(px, 0, w - 1);
  py = std::clamp(py, 0, h - 1);
  int32_t qx = px, qy = py;
  if (direction >= 0 && direction < 8) {
    qx += kOffsets[direction][0];
    qy += kOffsets[direction][1];
  }
  // The neighbour past either edge is the first column or row.
  if (qx < 0 || qx >= w) qx = 0;
  if (qy < 0 || qy >= h) qy = 0;
  // A 24-bit texture is grey, so the first of its three bytes stands for the pixel.
  const int32_t bytes = texture.bits == 24 ? 3 : 1;
  const uint8_t* t = texture.pixels;
  const int32_t tp = t[(size_t)py * (uint32_t)texture.rowBytes + (size_t)px * bytes];
  const int32_t tq = t[(size_t)qy * (uint32_t)texture.rowBytes + (size_t)qx * bytes];
  // Flat ground gives 128. A pixel of 200 beside a neighbour of 150 gives 178, and differences
  // beyond the byte range are cut off.
  return std::clamp(tp - tq + 128, 0, 255);
}

int32_t Texturize::ReliefAt(int32_t u, int32_t v) const {
  // Up to 100 percent the nearest texture pixel is enough, 512 being half a pixel for rounding.
  // Above that, one texture pixel covers several picture pixels, and blending four reliefs avoids
  // visible blocks.
  if (scale <= 100) return ReliefAtPixel((u + 512) >> 10, (v + 512) >> 10);
  const int32_t a = u >> 10, b = v >> 10;
  return BilinearTexture(u, v, ReliefAtPixel(a, b), ReliefAtPixel(a, b + 1), ReliefAtPixel(a + 1, b + 1),
                         ReliefAtPixel(a + 1, b));
}

int32_t Texturize::ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                             Colorpctldef* destination, int32_t zoom) const {
  // A scale below 1 would also end in a division by zero in TexturePosition.
  if (!texture.pixels || !texture.width || !texture.height || scale < 1) return 0;
  const int32_t step = PreviewStep(zoom), rows = rect->bottom - rect->top;
  if (ReportFilterProgress(progress, 0, rows)) return 0;
  const int32_t n = destination->bits == 24 ? 3 : 1;
  int32_t done = 0, row = 0;
  // The row and column counters stop at the destination's size as well, so a preview bitmap
  // smaller than the stepped rectangle is not overrun.
  for (int32_t y = rect->top; y < rect->bottom && row < (int32_t)destination->height; y += step, ++row) {
    const uint8_t* in = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    uint8_t* out = destination->pixels + (size_t)row * (uint32_t)destination->rowBytes;
    int32_t column = 0;
    for (int32_t x = rect->left; x < rect->right && column < (int32_t)destination->width; x += step, ++column) {
      int32_t u = 0, v = 0;
      // The position comes from the source coordinates, not from the preview's, so the pattern
      // stays fixed to the picture when the preview is scrolled or zoomed.
      TexturePosition(x, y, &u, &v);
      // Strength 25 applies the relief difference as it is and 100 applies it fourfold. Relief 178
      // at strength 20 gives 50 * 20 / 25 = 40, added alike to all channels.
      const int32_t delta = (ReliefAt(u, v) - 128) * strength / 25;
      for (int32_t c = 0; c < n; ++c)
        out[column * n + c] = (uint8_t)std::clamp(in[x * n + c] + delta, 0, 255);
    }
    done += step;
    // With a step above 1 the count can pass the total, hence the min.
    if (ReportFilterProgress(progress, std::min(done, rows), rows)) return 0;
  }
  return 1;
}

// Reads from the backup and writes to the target, so repeated runs with new settings do not pile
// up.
int32_t Texturize::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  source.pixels = backup;
  const FilterRect all{0, 0, (int32_t)target->width, (int32_t)target->height};
  return ApplyRect(progress, &source, &all, target, 16);
}

namespace {

// The eight direction buttons need consecutive ids from kFirstDirection, because the direction is
// the id minus that base.
constexpr int kFirstDirection = 4431, kTextureButton = 4439, kStrengthEdit = 4440, kStrengthSpin = 4441,
              kStrengthSlider = 4442, kScaleEdit = 4443, kScaleSpin = 4444, kScaleSlider = 4445;

class TexturizeDlg : public FilterDialogEx {
 public:
  TexturizeDlg(TWindow* parent, Texturize* filter)
      : FilterDialogEx(parent, kFilterTexturize, filter, false, true), filter_(filter) {
    strengthEdit_ = new RNumEdit(this, kStrengthEdit);
    strengthEdit_->AttachUpDown(new TUpDown(this, kStrengthSpin, strengthEdit_));
    strength_ = new RHSlider(this, kStrengthSlider);
    scaleEdit_ = new RNumEdit(this, kScaleEdit);
    scaleEdit_->AttachUpDown(new TUpDown(this, kScaleSpin, scaleEdit_));
    scale_ = new RHSlider(this, kScaleSlider);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    ::SendDlgItemMessageA(HWindow, kStrengthEdit, EM_LIMITTEXT, 3, 0);
    ::SendDlgItemMessageA(HWindow, kScaleEdit, EM_LIMITTEXT, 3, 0);
    strength_->AttachNumEdit(strengthEdit_);
    scale_->AttachNumEdit(scaleEdit_);
    SetupSliderRange(strengthEdit_, strength_, 1, 100, filter_->strength);
    SetupSliderRange(scaleEdit_, scale_, 10, 300, filter_->scale);
    ::CheckRadioButton(HWindow, kFirstDirection, kFirstDirection + 7, kFirstDirection + filter_->direction);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    ready_ = true;
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // When the filter yields nothing, the preview shows the plain picture.
    if (!filter_->ApplyRect(nullptr, source, visible, preview, zoom)) CopyPreviewRect(source, visible, preview, zoom);
    ::SetCursor(was);
  }

 protected:
  void DirectionClicked() {
    for (int i = 0; i < 8; ++i)
      if (::IsDlgButtonChecked(HWindow, kFirstDirection + i) == BST_CHECKED && i != filter_->direction) {
        // The test above skips a click on the button already chosen, so it costs no redraw.
        filter_->direction = i;
        Changed();
      }
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    // Code 5 is SB_THUMBTRACK: the picture is not recomputed while the thumb is being dragged.
    if (code == 5 || !ready_) return;
    Take(strength_->GetPosition(), scale_->GetPosition());
  }
  void EditChanged() {
    if (ready_) Take(strengthEdit_->GetValue(), scaleEdit_->GetValue());
  }
  void TextureClicked() {
    Colorpctldef part{};
    char path[MAX_PATH] = {};
    std::snprintf(path, 256, "%s", filter_->libraryPath.c_str());
    int32_t record = filter_->record;
    if (!SelectLibraryPart(HWindow, &part, kPartsChoose | kPartsKindPattern, nullptr, &record, path, 1)) return;
    if (!filter_->SetTexture(&part)) {
      // A refused part was not taken over, so it is freed here, and the filter keeps its former
      // texture, record and path.
      FreePictureBits(&part);
      return;
    }
    char stored[MAX_PATH] = {};
    // The choice is stored at once, not on OK, so it outlasts a cancelled dialog. Unchanged
    // entries are not written again.
    if (ReadIniString("Lib", "texturize", stored, 256) <= 0 || std::strcmp(stored, path) != 0)
      WriteIniString("Lib", "texturize", path);
    if (ReadIniInt("Lib", "texturizeno", -1) != record) WriteIniInt("Lib", "texturizeno", record);
    filter_->record = record;
    filter_->libraryPath = path;
    Changed();
  }
  void CmOk() override {
    // A number still being typed has to be committed before the dialog closes, or OK would run
    // with the former value.
    for (RNumEdit* edit : {strengthEdit_, scaleEdit_}) edit->CommitPending();
    EditChanged();
    FilterDialogEx::CmOk();
  }

 private:
  void Take(int32_t strength, int32_t scale) {
    strength = std::clamp(strength, 1, 100);
    scale = std::clamp(scale, 10, 300);
    // An edit and its slider can both report one change; the second report finds equal values and
    // stops here.
    if (strength == filter_->strength && scale == filter_->scale) return;
    filter_->strength = strength;
    filter_->scale = scale;
    Changed();
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  Texturize* filter_;
  RNumEdit* strengthEdit_;
  RHSlider* strength_;
  RNumEdit* scaleEdit_;
  RHSlider* scale_;
  // Holds back control messages until SetupWindow has filled both pairs, so that half-set controls
  // cannot overwrite the filter's values.
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(TexturizeDlg);
};

DEFINE_RESPONSE_TABLE1(TexturizeDlg, FilterDialogEx)
  EV_COMMAND(kFirstDirection, DirectionClicked),
  EV_COMMAND(kFirstDirection + 1, DirectionClicked),
  EV_COMMAND(kFirstDirection + 2, DirectionClicked),
  EV_COMMAND(kFirstDirection + 3, DirectionClicked),
  EV_COMMAND(kFirstDirection + 4, DirectionClicked),
  EV_COMMAND(kFirstDirection + 5, DirectionClicked),
  EV_COMMAND(kFirstDirection + 6, DirectionClicked),
  EV_COMMAND(kFirstDirection + 7, DirectionClicked),
  EV_COMMAND(kTextureButton, TextureClicked),
  EV_CHILD_NOTIFY(kStrengthEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kScaleEdit, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

int32_t Texturize::RunDialog(HWND) {
  strength = std::clamp<int32_t>(gStrength, 1, 100);
  scale = std::clamp<int32_t>(gScale, 10, 300);
  direction = std::clamp<int32_t>(gDirection, 0, 7);
  // The fill pattern is loaded even if a library is on record, so a texture remains when the
  // library part cannot be loaded or used.
  if (!UseFillPattern()) return 0;
  char path[MAX_PATH] = {};
  if (ReadIniString("Lib", "texturize", path, 256) > 0 && path[0]) {
    libraryPath = path;
    record = ReadIniInt("Lib", "texturizeno", 0);
    Colorpctldef part{};
    if (LoadLibraryRecordByIndex(&part, path, record) && !SetTexture(&part)) FreePictureBits(&part);
  } else {
    std::snprintf(path, 256, "%sRTXTEXTR", DocFolderPath().c_str());
    AddQuorExtName(path);
    libraryPath = path;
  }
  {
    TexturizeDlg dialog(nullptr, this);
    // Anything but OK leaves the remembered settings alone.
    if (dialog.Execute() != IDOK) return 0;
  }
  gStrength = (int16_t)strength;
  gScale = (int16_t)scale;
  gDirection = (int16_t)direction;
  return 1;
}
