/*
 * Cuts a region out of the picture, makes a tile of it and covers the picture with the repeated
 * tile, or puts the tile on the clipboard instead. The dialog writes its choices straight into the
 * filter and on OK converts the region's points to full-size pixels; Apply then renders the tile
 * from the backup and lays it with TilePicture. The dialog's preview uses the same TilePicture on
 * a reduced picture. Accepted settings are kept for the program's run and offered again for a
 * picture of the same size.
 */
#include "rtx/filters/second/Kaleido.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/second/KaleidoControls.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

constexpr UINT kTooSmall = 7149, kTileTooLarge = 7150;

// The settings of the last OK and the size of the picture they were made on (0 x 0 at the
// start, so nothing is taken over before the first OK).
struct Remembered {
  int16_t transparency = 0, overlap = 0, reduction = 100, kind = 0, copyToClipboard = 0;
  int32_t flips = 0;
  // These are positions on the dialog's reduced picture, so they are only meaningful for a picture
  // of the same width and height.
  KSPoint trimmingPoints[5]{};
  uint32_t width = 0, height = 0;
} gRemembered;

constexpr int kTransparencyEdit = 4417, kTransparencySpin = 4418, kTransparencySlider = 4419,
              kOverlapEdit = 4420, kOverlapSpin = 4421, kOverlapSlider = 4422, kOverlapText = 4423,
              kReductionEdit = 4425, kReductionSpin = 4426, kReductionSlider = 4427, kMirrorX = 4414,
              kMirrorY = 4415, kCopyBox = 4428, kHiddenSample = 4503;

class KaleidoDlg : public FilterDialog {
 public:
  KaleidoDlg(TWindow* parent, Kaleido* filter)
      : FilterDialog(parent, kFilterKaleido, filter->target, filter->palette), filter_(filter) {
    transparencyEdit_ = MakeEdit(kTransparencyEdit, kTransparencySpin);
    transparency_ = new RHSlider(this, kTransparencySlider);
    overlapEdit_ = MakeEdit(kOverlapEdit, kOverlapSpin);
    overlap_ = new RHSlider(this, kOverlapSlider);
    reductionEdit_ = MakeEdit(kReductionEdit, kReductionSpin);
    reduction_ = new RHSlider(this, kReductionSlider);
    tilePreview_ = new KSTilePreviewCtrl(this, filter);
    trimming_ = new KSTrimmingCtrl(this, filter);
    preview_ = new KSPreviewCtrl(this, filter);
    types_ = new KSTypeList(this);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    ::ShowWindow(::GetDlgItem(HWindow, kHiddenSample), SW_HIDE);
    transparency_->AttachNumEdit(transparencyEdit_);
    overlap_->AttachNumEdit(overlapEdit_);
    reduction_->AttachNumEdit(reductionEdit_);
    SetupSliderRange(transparencyEdit_, transparency_, 0, 100, filter_->transparency);
    SetupSliderRange(overlapEdit_, overlap_, 0, 50, filter_->overlap);
    SetupSliderRange(reductionEdit_, reduction_, 10, 100, filter_->reduction);
    ::CheckDlgButton(HWindow, kMirrorX, (filter_->flips & 1) ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kMirrorY, (filter_->flips & 2) ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(HWindow, kCopyBox, filter_->copyToClipboard ? BST_CHECKED : BST_UNCHECKED);
    types_->LoadBitmaps();
    types_->SetCount(kKaleidoKinds);
    types_->FitWindowSize();
    types_->SetSelection(filter_->kind);
    types_->SetMarked(filter_->kind);
    // The order matters: the pattern preview attaches to the trimming control, which must have
    // been attached itself. Either failure ends the dialog with an out-of-memory exception.
    if (!trimming_->Attach(filter_->target, tilePreview_, filter_->restored != 0) || !preview_->Attach(trimming_))
      throw TXOutOfMemory();
    EnableOverlap();
    // Until now the handlers and Preview return at once, as the values and pictures they use were
    // not all in place. The refresh that follows is the first to draw the pattern.
    ready_ = true;
    Sample()->Refresh();
  }

  // The pattern preview: the reduced picture covered with the preview-scale tile, the
  // unchanged picture outside the selection.
  void Preview(Colorpctldef*, PalletDef*, const uint8_t*) override {
    Colorpctldef* scaled = trimming_->ScaledPicture();
    Colorpctldef* tile = trimming_->Tile();
    Colorpctldef* picture = preview_->Picture();
    if (!ready_ || !scaled || !tile || !picture || !trimming_->Region()) return;
    int32_t x = 0, y = 0;
    trimming_->Region()->GetOrigin(&x, &y);
    // TilePicture steps through source and destination with the destination's row length, so the
    // reduced picture and the preview picture must have the same layout.
    filter_->TilePicture(nullptr, scaled->pixels, picture, x, y, tile);
    MaskFilterResult(filter_, picture, scaled->pixels);
    ::InvalidateRect(preview_->HWindow, nullptr, FALSE);
    ::UpdateWindow(preview_->HWindow);
  }

 protected:
  void EvHScroll(UINT code, UINT, HWND) {
    // Only the sliders' positions are read, whichever of them moved; Take finds out what really
    // changed.
    if (code == 5 || !ready_) return;
    Take(transparency_->GetPosition(), overlap_->GetPosition(), reduction_->GetPosition());
  }
  void EditChanged() {
    if (ready_) Take(transparencyEdit_->GetValue(), overlapEdit_->GetValue(), reductionEdit_->GetValue());
  }
  void FlipsClicked() {
    const int32_t flips = (::IsDlgButtonChecked(HWindow, kMirrorX) == BST_CHECKED ? 1 : 0) |
                          (::IsDlgButtonChecked(HWindow, kMirrorY) == BST_CHECKED ? 2 : 0);
    if (flips == filter_->flips) return;
    filter_->flips = flips;
    TileChanged();
  }
  void CopyClicked() { filter_->copyToClipboard = ::IsDlgButtonChecked(HWindow, kCopyBox) == BST_CHECKED; }
  void KindChosen() {
    const int32_t kind = types_->GetSelection();
    // SetKind comes last in the test, so it runs only for a new, valid kind. When it fails, the
    // filter's kind and the mark in the list stay as they were.
    if (kind == filter_->kind || kind < 0 || kind >= kKaleidoKinds || !trimming_->SetKind(kind)) return;
    filter_->kind = kind;
    types_->SetMarked(kind);
    ::InvalidateRect(types_->HWindow, nullptr, FALSE);
    EnableOverlap();
    Sample()->Refresh();
  }
  void CmOk() override {
    // Numbers still being typed are committed and taken into the filter before the region is read,
    // since Take may render the tile again.
    for (RNumEdit* edit : {transparencyEdit_, overlapEdit_, reductionEdit_}) edit->CommitPending();
    EditChanged();
    // The region as placed on the reduced picture, and in the picture's own pixels.
    const int32_t scale = trimming_->Scale();
    // The scale is in 256ths. At scale 128, half size, x = 50 becomes 50 * 256 / 128 = 100;
    // fractions are cut off, so at scale 100 x = 33 gives 84. Both sets are kept: the reduced
    // points to restore the dialog, the full-size ones for Apply.
    for (int i = 0; i < 5; ++i) {
      const KSPoint p = trimming_->Points()[i];
      filter_->trimmingPoints[i] = p;
      filter_->regionPoints[i] = {p.x * 256 / scale, p.y * 256 / scale};
    }
    FilterDialog::CmOk();
  }

 private:
  RNumEdit* MakeEdit(int editId, int spinId) {
    auto* edit = new RNumEdit(this, editId);
    edit->AttachUpDown(new TUpDown(this, spinId, edit));
    return edit;
  }
  void Take(int32_t transparency, int32_t overlap, int32_t reduction) {
    transparency = std::clamp(transparency, 0, 100);
    overlap = std::clamp(overlap, 0, 50);
    reduction = std::clamp(reduction, 10, 100);
    // Overlap and reduction change the tile itself, whereas transparency matters only when the
    // tile is laid. A change of transparency alone therefore skips the costlier rendering.
    const bool tile = overlap != filter_->overlap || reduction != filter_->reduction;
    if (!tile && transparency == filter_->transparency) return;
    // The fields are set before TileChanged, because RenderTile takes no arguments and has to find
    // the new values in the filter.
    filter_->transparency = transparency;
    filter_->overlap = overlap;
    filter_->reduction = reduction;
    if (tile) TileChanged();
    else Sample()->Refresh();
  }
  void TileChanged() {
    // The tile is rendered before the sample is refreshed, as Preview lays whatever tile the
    // trimming control holds.
    trimming_->RenderTile();
    ::UpdateWindow(tilePreview_->HWindow);
    Sample()->Refresh();
  }
  void EnableOverlap() {
    // The overlap controls are usable only for kinds whose flags have the 0x10 bit, so this runs
    // again after each change of kind.
    const BOOL on = (KaleidoKindInfo(filter_->kind).flags & 0x10) ? TRUE : FALSE;
    for (int id : {kOverlapText, kOverlapEdit, kOverlapSpin, kOverlapSlider}) ::EnableWindow(::GetDlgItem(HWindow, id), on);
  }

  Kaleido* filter_;
  RNumEdit* transparencyEdit_;
  RHSlider* transparency_;
  RNumEdit* overlapEdit_;
  RHSlider* overlap_;
  RNumEdit* reductionEdit_;
  RHSlider* reduction_;
  KSTilePreviewCtrl* tilePreview_;
  KSTrimmingCtrl* trimming_;
  KSPreviewCtrl* preview_;
  KSTypeList* types_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(KaleidoDlg);
};

DEFINE_RESPONSE_TABLE1(KaleidoDlg, FilterDialog)
  EV_COMMAND(kMirrorX, FlipsClicked),
  EV_COMMAND(kMirrorY, FlipsClicked),
  EV_COMMAND(kCopyBox, CopyClicked),
  EV_CHILD_NOTIFY(kKaleidoTypeListId, kLatticeClicked, KindChosen),
  EV_CHILD_NOTIFY(kTransparencyEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kOverlapEdit, 400, EditChanged),
  EV_CHILD_NOTIFY(kReductionEdit, 400, EditChanged),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// A width of 0 marks the record as empty, so the next RunDialog keeps the filter's own starting
// values.
void ForgetKaleidoSettings() { gRemembered = Remembered{}; }

Kaleido::Kaleido(Colorpctldef* target, PalletDef* palette, void* backup) : FilterClass(target, palette, backup) {}

int32_t Kaleido::RunDialog(HWND) {
  if (target->width < 40 || target->height < 40) {
    ShowMessageId(kTooSmall);
    return 0;
  }
  // The size is the only test, so another picture with the same dimensions gets the remembered
  // region as well.
  if (gRemembered.width && target->width == gRemembered.width && target->height == gRemembered.height) {
    copyToClipboard = gRemembered.copyToClipboard != 0;
    transparency = std::clamp<int32_t>(gRemembered.transparency, 0, 100);
    overlap = std::clamp<int32_t>(gRemembered.overlap, 0, 50);
    reduction = std::clamp<int32_t>(gRemembered.reduction, 10, 100);
    kind = std::clamp<int32_t>(gRemembered.kind, 0, kKaleidoKinds - 1);
    flips = gRemembered.flips & 3;
    std::copy(gRemembered.trimmingPoints, gRemembered.trimmingPoints + 5, trimmingPoints);
    // Passed on to the trimming control's Attach, telling it that trimmingPoints hold an earlier
    // region.
    restored = 1;
  } else {
    restored = 0;
  }
  {
    KaleidoDlg dialog(nullptr, this);
    // Cancel returns before anything is remembered, although the dialog may already have changed
    // the filter's fields.
    if (dialog.Execute() != IDOK) return 0;
  }
  gRemembered.copyToClipboard = copyToClipboard;
  // The narrowing loses nothing, since Take and the clamps above keep these values within 0 ..
  // 100.
  gRemembered.transparency = (int16_t)transparency;
  gRemembered.overlap = (int16_t)overlap;
  gRemembered.reduction = (int16_t)reduction;
  gRemembered.kind = (int16_t)kind;
  gRemembered.flips = flips;
  std::copy(trimmingPoints, trimmingPoints + 5, gRemembered.trimmingPoints);
  gRemembered.width = target->width;
  gRemembered.height = target->height;
  return 1;
}

int32_t Kaleido::Apply(FilterProgress progress) {
  // A copy of the target's record that points at the backup, so the tile is cut from unfiltered
  // pixels while the target is overwritten.
  Colorpctldef unfiltered = *target;
  unfiltered.pixels = backup;
  std::unique_ptr<KSPolygon> region(CreateKaleidoRegion(kind, this, &unfiltered, regionPoints));
  if (!region) return 0;
  region->Normalize();
  // A region with a point outside the picture is refused here, before a tile is allocated.
  if (!region->AllInside()) return 0;
  int32_t width = 0, height = 0;
  region->GetTileSize(&width, &height, overlap);
  if (width < 1 || height < 1) return 0;
  Colorpctldef tile{};
  tile.bits = target->bits;
  tile.width = (uint32_t)width;
  tile.height = (uint32_t)height;
  if (!AllocPictureBits(&tile)) return 0;
  const int32_t h = (int32_t)target->height;
  // Stays 0 when rendering fails or is stopped and also after a copy to the clipboard, which
  // leaves the target's pixels alone. Only TilePicture can make it 1.
  int32_t result = 0;
  // Progress is counted in 2 * h steps: rendering is given the first h, and TilePicture reports
  // from h onwards.
  if (region->RenderTile(progress, h, 2 * h, &tile)) {
    region->ReduceTile(&tile);
    if (copyToClipboard) {
      ReportFilterProgress(progress, 3 * h / 2, 2 * h);
      CopyTileToClipboard(&tile);
      ReportFilterProgress(progress, 2 * h, 2 * h);
    } else {
      int32_t x = 0, y = 0;
      region->GetOrigin(&x, &y);
      result = TilePicture(progress, backup, target, x, y, &tile);
    }
  }
  // Reached on all paths once the tile's planes exist; an early return added above would have to
  // free them too.
  FreePictureBits(&tile);
  return result;
}

// Lays the tile over the whole destination so that one tile corner falls on the origin. Source and
// destination share one row length, and pixels are handled as three bytes, so all the pictures
// must be 24-bit. A null progress, as in the preview, runs without reports or stopping.
int32_t Kaleido::TilePicture(FilterProgress progress, const uint8_t* source, Colorpctldef* destination,
                             int32_t originX, int32_t originY, const Colorpctldef* tile) const {
  const int32_t d = (int32_t)tile->width, c = (int32_t)tile->height, H = (int32_t)destination->height;
  const int32_t W = (int32_t)destination->width;
  if (d < 1 || c < 1) return 0;
  // Moves a negative origin to an equivalent one that is not negative, because % would keep the
  // sign: with a tile 10 wide, -3 becomes 10 - 3 = 7.
  if (originX < 0) originX = d - (-originX) % d;
  if (originY < 0) originY = c - (-originY) % c;
  if (progress && ReportFilterProgress(progress, H, 2 * H)) return 0;
  // g and r are the tile column and row that fall on the picture's upper left pixel. With d = 10
  // and origin 7, g is 3, and seven pixels later, at x = 7, tile column 0 comes up.
  const int32_t g = (d - originX % d) % d;
  int32_t r = (c - originY % c) % c;
  // Percent to 0 .. 255, where 50 gives 127. Exactly 0 and 255 take the copying branches below,
  // which need no blending.
  const int32_t t = transparency * 255 / 100;
  for (int32_t j = 0; j < H; ++j) {
    const uint8_t* tileRow = tile->pixels + (size_t)r * (uint32_t)tile->rowBytes;
    const uint8_t* from = source + (size_t)j * (uint32_t)destination->rowBytes;
    uint8_t* out = destination->pixels + (size_t)j * (uint32_t)destination->rowBytes;
    if (t == 0) {
      // the tile alone: its row in runs, the first from column g
      for (int32_t x = 0, column = g; x < W; column = 0) {
        // The first run is shortened by g and the last by the picture's edge: d = 10, g = 3 and W
        // = 25 give runs of 7, 10 and 8 pixels.
        const int32_t run = std::min(d - column, W - x);
        std::memcpy(out + (size_t)x * 3, tileRow + (size_t)column * 3, (size_t)run * 3);
        x += run;
      }
    } else if (t == 255) {
      // memmove rather than memcpy allows source to be the destination's own pixels.
      std::memmove(out, from, (size_t)W * 3);
    } else {
      int32_t column = g;
      for (int32_t x = 0; x < W; ++x) {
        const uint8_t* p = tileRow + (size_t)column * 3;
        for (int ch = 0; ch < 3; ++ch) out[x * 3 + ch] = KaleidoBlend(p[ch], from[x * 3 + ch], t);
        // Column and row are wrapped by comparison, which spares a division for each pixel; both
        // start below the tile's size, so they never pass it.
        if (++column == d) column = 0;
      }
    }
    if (++r == c) r = 0;
    // A stop is noticed after a whole row, so rows 0 .. j are already written when 0 is returned.
    if (progress && ReportFilterProgress(progress, H + j, 2 * H)) return 0;
  }
  return 1;
}

bool Kaleido::CopyTileToClipboard(const Colorpctldef* tile) const {
  // A tile with a side over 9999 pixels is refused with a message, and the clipboard keeps what it
  // held.
  if (tile->width > 9999 || tile->height > 9999) {
    ShowMessageId(kTileTooLarge);
    return false;
  }
  PutPictureOnClipboard(*tile, nullptr);
  return true;
}
