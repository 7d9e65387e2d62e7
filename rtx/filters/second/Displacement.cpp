/*
 * Moves each picture point by the level of a tiled pattern and runs the dialog that chooses the
 * pattern and amounts. RunDialog restores the kept values, makes sure a pattern exists and opens
 * the dialog, whose handlers write straight into the filter; OK then stores the values. Displace
 * does the pixel work for both the dialog's sample and Apply, turning levels into source
 * coordinates through DisplaceCoordinate. It has to read from an unfiltered copy, because the
 * destination is overwritten as it goes. The filter owns its pattern planes and releases them when
 * they are replaced or it is destroyed.
 */
#include "rtx/filters/second/Displacement.h"

#include <algorithm>
#include <cstdio>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/second/FilterPattern.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// Starting values for the first dialog of a run. The pattern record and wrap flag are not kept
// here, as they travel in DisplacePatternWord.
struct Remembered {
  int32_t moveFactor = 10, patternRatio = 100, directions = 1;
} gRemembered;

// The pattern's record (bits 0-14) and the wrap flag (bit 15) in the filter settings.
constexpr uint16_t kWrapBit = 0x8000;

}  // namespace

void RememberDisplacement(const ReplaceFilter& filter) {
  gRemembered = {filter.moveFactor, filter.patternRatio, filter.directions};
}

void RecallDisplacement(ReplaceFilter* filter) {
  filter->moveFactor = std::clamp(gRemembered.moveFactor, 1, 100);
  filter->patternRatio = std::clamp(gRemembered.patternRatio, 5, 200);
  // Bits other than the two directions are dropped, and no direction at all becomes horizontal,
  // since the filter would otherwise move nothing.
  filter->directions = (gRemembered.directions & 3) ? (gRemembered.directions & 3) : 1;
}

// The shift is (v - 128) * 2 * f in 1/1024 pixel. A move factor of 10 gives f = 25, so level 0
// moves 6400 units (6.25 pixels) back and level 255 moves 6350 forward. For v and f up to 255 and
// 256 the product stays within 32 bits.
int32_t DisplaceCoordinate(int32_t v, int32_t i, int32_t f, int32_t limit, bool wrap) {
  const int32_t at = i * 1024;
  if (v == 128) return at;
  if (v < 128) {
    int32_t p = at - ((128 - v) * 1024 * f) / 512;
    if (p >= 0) return p;
    if (!wrap) return 0;
    // Adds the fewest whole sides that bring p to 0 or above. With a limit of 10240 (ten pixels),
    // p = -4352 gives (4352 + 10239) / 10240 = 1 side and so 5888.
    return p + ((-p + limit - 1) / limit) * limit;
  }
  int32_t p = at + ((v - 128) * 1024 * f) / 512;
  if (p < limit) return p;
  if (!wrap) return limit - 1024;
  // Past the far edge the period is one pixel less than the side, which puts the result between
  // 1024 and limit - 1. With a limit of 10240, p = 14542 loses one step of 9216 and becomes 5326.
  const int32_t step = limit - 1024;
  if (step <= 0) return 0;  // a side of one pixel: that pixel
  return p - ((p - limit) / step + 1) * step;
}

// The pattern planes belong to the filter, whether copied from the fill pattern or adopted from a
// library part.
ReplaceFilter::~ReplaceFilter() { FreePictureBits(&pattern); }

bool ReplaceFilter::SetPattern(Colorpctldef* part) { return AdoptPatternPicture(part, &pattern, false); }

bool ReplaceFilter::UseFillPattern() {
  // A registered colour tile is a pattern like a colour part (its first two bytes move);
  // reading its bytes as bits would move by noise.
  const Colorpctldef* fill = FillPatternPicture(0);
  Colorpctldef copy{};
  if (fill && fill->bits == 24) {
    if (!CopyPicture(&copy, fill)) return false;
    copy.flags = 0;
  } else if (!GreyPatternCopy(fill, &copy)) {
    return false;
  }
  // The old pattern is released only once the copy has succeeded, so a failure above leaves the
  // filter with the pattern it had.
  FreePictureBits(&pattern);
  pattern = copy;
  return true;
}

// Works row by row: the pattern tile is looked up for each pixel, its level gives a source
// coordinate for each direction, and the unfiltered picture is sampled there.
int32_t ReplaceFilter::Displace(FilterProgress progress, const uint8_t* unfiltered, Colorpctldef* destination) const {
  if (!pattern.pixels || pattern.width == 0 || pattern.height == 0) return 0;
  int32_t f = moveFactor, r = patternRatio;
  // In the preview both factors shrink with the sample, so that it shows the same effect in small:
  // a move factor of 10 at scale 60 becomes 5.
  if (previewScale) {
    f = f * previewScale / 120;
    r = r * previewScale / 120;
  }
  f = f * 256 / 100;
  r = r * 256 / 100;
  // A ratio of 5 at scale 20 rounds down to 0, and r is a divisor below.
  if (r == 0) r = 1;
  const int32_t width = (int32_t)destination->width, height = (int32_t)destination->height;
  const int32_t limitX = width * 1024, limitY = height * 1024;
  const int32_t channels = destination->bits == 24 ? 3 : 1;
  const int32_t patternBytes = pattern.bits == 24 ? 3 : 1;
  // Only the descriptor is copied, to give the sampler the size and row layout; its pixel pointer
  // is turned to the unfiltered data before each sample.
  Colorpctldef source = *destination;
  for (int32_t y = 0; y < height; ++y) {
    // The ratio stretches the tile: at 200 percent r is 512, so y * 256 / r advances one pattern
    // row for every two picture rows, and the remainder repeats the tile. The 64-bit product keeps
    // large coordinates from overflowing.
    const uint8_t* patternRow =
        pattern.pixels + (size_t)((int64_t)y * 256 / r % pattern.height) * (uint32_t)pattern.rowBytes;
    uint8_t* out = destination->pixels + (size_t)y * (uint32_t)destination->rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* level = patternRow + (size_t)((int64_t)x * 256 / r % pattern.width) * patternBytes;
      // A 24-bit pattern moves horizontally by its first byte and vertically by its second. A grey
      // one supplies the same level to both, so with both directions on the shift is diagonal.
      const int32_t a = level[0], b = level[patternBytes == 3 ? 1 : 0];
      const int32_t sx = (directions & 1) ? DisplaceCoordinate(a, x, f, limitX, wrap) : x * 1024;
      const int32_t sy = (directions & 2) ? DisplaceCoordinate(b, y, f, limitY, wrap) : y * 1024;
      if (channels == 3 && sx >= 0 && sy >= 0 && sx < limitX && sy < limitY) {
        source.pixels = const_cast<uint8_t*>(unfiltered);
        SampleBilinear24(&source, sx, sy, out + x * 3);
        continue;
      }
      for (int32_t c = 0; c < channels; ++c) {
        // Shifting the base by c makes the single-channel sampler read channel c of the pixel.
        source.pixels = const_cast<uint8_t*>(unfiltered) + c;
        out[x * channels + c] = (uint8_t)SampleBilinear(&source, sx, sy);
      }
    }
    // A non-zero answer is a request to stop; the rows already written stay in the destination.
    if (ReportFilterProgress(progress, y + 1, height)) return 0;
  }
  return 1;
}

// Runs at full size: previewScale is set aside so that the factors are not reduced, then put back
// for whoever set it.
int32_t ReplaceFilter::Apply(FilterProgress progress) {
  const int32_t kept = previewScale;
  const_cast<ReplaceFilter*>(this)->previewScale = 0;
  const int32_t result = Displace(progress, backup, target);
  previewScale = kept;
  return result;
}

namespace {

constexpr int kHorizontal = 4341, kVertical = 4342, kPatternButton = 4343, kMoveEdit = 4344, kMoveSlider = 4345,
              kRatioEdit = 4346, kRatioSlider = 4347, kWrap = 4348, kMoveSpin = 3145, kRatioSpin = 3146;

// The controls edit the filter itself rather than a copy, so the sample always draws from the
// current values. Cancelling keeps them from being remembered, because RunDialog stores only after
// OK.
class ReplaceDlg : public FilterDialog {
 public:
  ReplaceDlg(TWindow* parent, ReplaceFilter* filter)
      : FilterDialog(parent, kFilterDisplace, filter->target, filter->palette), filter_(filter) {
    moveEdit_ = new RNumEdit(this, kMoveEdit);
    moveEdit_->AttachUpDown(new TUpDown(this, kMoveSpin, moveEdit_));
    move_ = new RHSlider(this, kMoveSlider);
    ratioEdit_ = new RNumEdit(this, kRatioEdit);
    ratioEdit_->AttachUpDown(new TUpDown(this, kRatioSpin, ratioEdit_));
    ratio_ = new RHSlider(this, kRatioSlider);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    ::SendDlgItemMessageA(HWindow, kMoveEdit, EM_LIMITTEXT, 4, 0);
    ::SendDlgItemMessageA(HWindow, kRatioEdit, EM_LIMITTEXT, 4, 0);
    move_->AttachNumEdit(moveEdit_);
    ratio_->AttachNumEdit(ratioEdit_);
    SetupSliderRange(moveEdit_, move_, 1, 100, filter_->moveFactor);
    SetupSliderRange(ratioEdit_, ratio_, 5, 200, filter_->patternRatio);
    ::CheckDlgButton(HWindow, kHorizontal, (filter_->directions & 1) ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kVertical, (filter_->directions & 2) ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kWrap, filter_->wrap ? BST_CHECKED : BST_UNCHECKED);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last: filling the edits and sliders can send notifications, and the handlers must not
    // take values from half-prepared controls.
    ready_ = true;
  }

  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    filter_->previewScale = Sample()->Scale();
    // The mask is applied only to a finished result.
    if (filter_->Displace(nullptr, unfiltered, sample) == 1) MaskFilterResult(filter_, sample, unfiltered);
    filter_->previewScale = 0;
    ::SetCursor(was);
  }

 protected:
  void EvHScroll(UINT code, UINT, HWND) {
    // Code 5 is SB_THUMBTRACK: positions passed while the thumb is being dragged are skipped, so
    // the sample is not redrawn for each of them.
    if (code == 5 || !ready_) return;
    Take(move_->GetPosition(), ratio_->GetPosition());
  }
  void EditChanged() {
    if (ready_) Take(moveEdit_->GetValue(), ratioEdit_->GetValue());
  }
  void DirectionClicked(int id) {
    const int32_t bit = id == kHorizontal ? 1 : 2;
    if (::IsDlgButtonChecked(HWindow, id) == BST_CHECKED) {
      filter_->directions |= bit;
    } else {
      filter_->directions &= ~bit;
      if (!filter_->directions) {
        // At least one direction stays on: clearing horizontal (1) when it is alone selects 3 - 1
        // = 2, vertical, and its box is ticked to match.
        filter_->directions = 3 - bit;
        ::CheckDlgButton(HWindow, id == kHorizontal ? kVertical : kHorizontal, BST_CHECKED);
      }
    }
    Changed();
  }
  void Horizontal() { DirectionClicked(kHorizontal); }
  void Vertical() { DirectionClicked(kVertical); }
  void WrapClicked() {
    filter_->wrap = ::IsDlgButtonChecked(HWindow, kWrap) == BST_CHECKED;
    Changed();
  }
  void PatternClicked() {
    Colorpctldef part{};
    char path[MAX_PATH] = {};
    std::snprintf(path, 256, "%s", filter_->libraryPath.c_str());
    // The record and path are handed over as local copies, so a cancelled choice or a part that
    // cannot be adopted leaves the filter as it was.
    int32_t record = filter_->record;
    if (!SelectLibraryPart(HWindow, &part, kPartsChoose | kPartsKindPattern2, nullptr, &record, path, 1)) return;
    if (!filter_->SetPattern(&part)) {
      // SetPattern takes the planes over only on success; otherwise they are still this method's
      // to free.
      FreePictureBits(&part);
      return;
    }
    filter_->record = record;
    if (filter_->libraryPath != path) {
      filter_->libraryPath = path;
      // The library path is written at once, whereas the record number waits for OK in RunDialog.
      WriteIniString("Lib", "REPLACE", path);
    }
    Changed();
  }
  void CmOk() override {
    // Pending typing is committed and taken before the base class handles OK, or the last number
    // entered could be lost.
    for (RNumEdit* edit : {moveEdit_, ratioEdit_}) edit->CommitPending();
    EditChanged();
    FilterDialog::CmOk();
  }

 private:
  void Take(int32_t move, int32_t ratio) {
    move = std::clamp(move, 1, 100);
    ratio = std::clamp(ratio, 5, 200);
    // Edit and slider are attached to each other and can both report one change; an unchanged pair
    // stops here without another redraw.
    if (move == filter_->moveFactor && ratio == filter_->patternRatio) return;
    filter_->moveFactor = move;
    filter_->patternRatio = ratio;
    Changed();
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  ReplaceFilter* filter_;
  RNumEdit* moveEdit_;
  RHSlider* move_;
  RNumEdit* ratioEdit_;
  RHSlider* ratio_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(ReplaceDlg);
};

DEFINE_RESPONSE_TABLE1(ReplaceDlg, FilterDialog)
  EV_COMMAND(kHorizontal, Horizontal),
  EV_COMMAND(kVertical, Vertical),
  EV_COMMAND(kWrap, WrapClicked),
  EV_COMMAND(kPatternButton, PatternClicked),
  EV_CHILD_NOTIFY(kMoveEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kRatioEdit, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

int32_t ReplaceFilter::RunDialog(HWND) {
  RecallDisplacement(this);
  const uint16_t word = (uint16_t)DisplacePatternWord.Get();
  // The low 15 bits are the record and the top bit is wrap: 0x8003 means record 3 with wrapping
  // on.
  record = word & 0x7FFF;
  wrap = (word & kWrapBit) != 0;
  // Without a pattern the displacement cannot run: the fill pattern is the one to start
  // from, and a copy that cannot be made is a memory shortage.
  if (!UseFillPattern()) {
    ShowMessageId(10201);
    return 0;
  }
  char path[MAX_PATH] = {};
  if (ReadIniString("Lib", "REPLACE", path, 256) > 0 && path[0]) {
    libraryPath = path;
    Colorpctldef part{};
    // If the record cannot be loaded or adopted, the fill pattern taken above stays in use.
    if (LoadLibraryRecordByIndex(&part, path, record) && !SetPattern(&part)) FreePictureBits(&part);
  } else {
    // With no library stored only the default path is prepared; nothing is loaded from it until
    // the user picks a part.
    std::snprintf(path, 256, "%sREPPAT", PartsFolderPath().c_str());
    AddQuorExtName(path);
    libraryPath = path;
  }
  {
    ReplaceDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  // With wrap on, the stored 16-bit value is negative; the cast to uint16_t on reading brings the
  // same bits back.
  DisplacePatternWord.Set((int16_t)((record & 0x7FFF) | (wrap ? kWrapBit : 0)));
  RememberDisplacement(*this);
  return 1;
}
