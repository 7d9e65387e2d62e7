/*
 * Reduces a picture to two levels, or to two levels per channel, and writes the result back at its
 * own depth. WoodcutPicture does the work for both Apply and the dialog's Preview: a converter
 * reads the unfiltered source and puts packed levels into the picture's own plane, which are then
 * widened in place. The dialog edits the filter's settings directly and redraws after each change.
 * LastWoodcut seeds those settings when a dialog opens and takes them back on OK.
 */
#include "rtx/filters/second/Woodcut.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/raster/ConvertCPCL.h"

WoodcutSettings LastWoodcut;

namespace {

// The converter reporting each row to the filter's progress.
class DllConvertCPCTL : public ConvertCPCL {
 public:
  DllConvertCPCTL(const Colorpctldef& source, PalletDef* palette, FilterProgress progress)
      : ConvertCPCL(source, 256, palette), progress_(progress) {}
  int32_t Progress(int32_t row) override { return answer_ = ReportFilterProgress(progress_, row, total_); }
  void BeginProgress(int32_t total) override {
    // Kept because the per-row call is given the row alone, while the filter's callback wants the
    // total with it.
    total_ = total;
    if (progress_) ReportFilterProgress(progress_, 0, total);
  }

 private:
  FilterProgress progress_;
  int32_t total_ = 0;
  int32_t answer_ = 0;
};

// Undoes a partly written result; the 0 is handed on as the caller's own failure answer. Source
// must have the picture's row size and height, since the plane is copied as one block.
int32_t Restore(Colorpctldef* picture, const uint8_t* source) {
  std::memcpy(picture->pixels, source, (size_t)(uint32_t)picture->rowBytes * picture->height);
  return 0;
}

}  // namespace

int32_t WoodcutPicture(const WoodcutSettings& s, Colorpctldef* picture, const uint8_t* source, PalletDef* palette,
                       FilterProgress progress) {
  const int32_t w = (int32_t)picture->width, h = (int32_t)picture->height;
  const bool eight = s.colour == 1;
  // the two-level picture is made in the picture's own plane, then widened row by row from
  // the bottom up: an intermediate row is never longer than a picture row
  Colorpctldef levels = *picture;
  levels.bits = eight ? 8 : 1;
  // Rows are padded to 4 bytes: a width of 10 takes 12 bytes with a byte per pixel and 4 with a
  // bit per pixel, against 32 for a 24-bit row.
  levels.rowBytes = eight ? (w + 3) & ~3 : ((w + 7) / 8 + 3) & ~3;
  std::memset(picture->pixels, 0, (size_t)(uint32_t)levels.rowBytes * h);
  Colorpctldef from = *picture;
  // The converter is pointed at the separate unfiltered plane, because the picture's own pixels
  // have just been cleared to receive the levels.
  from.pixels = const_cast<uint8_t*>(source);
  bool ok;
  {
    DllConvertCPCTL convert(from, palette, progress);
    // The local mean has a black and white form only, so with eight colours it falls back to the
    // automatic threshold.
    const int32_t kind = eight && s.kind == 1 ? 0 : s.kind;
    switch (kind) {
      case 1: ok = convert.ToMonoAdaptive(levels); break;
      case 2:
      case 3:
        // Kinds 2 and 3 share one converter call and differ in the matrix number, 0 or 1.
        ok = eight ? convert.ToEightColorsDither(levels, kind - 2) : convert.ToMonoPatternDither(levels, kind - 2);
        break;
      case 4: ok = eight ? convert.ToEightColorsDiffusion(levels) : convert.ToMonoErrorDiffusion(levels); break;
      case 5:
        ok = eight ? convert.ToEightColorsThreshold(levels, s.threshold) : convert.ToMonoThreshold(levels, s.threshold);
        break;
      default: ok = eight ? convert.ToEightColorsAutoThreshold(levels) : convert.ToMonoAutoThreshold(levels); break;
    }
  }
  if (!ok) return Restore(picture, source);
  // Maps a level to a palette index for 8-bit pictures. In an eight-colour level bit 0 is blue,
  // bit 1 red and bit 2 green. Without a palette the index is a grey: level 6, red and green,
  // gives 76 + 150 = 226, and level 7 gives 255.
  uint8_t out8[8] = {};
  if (picture->bits == 8) {
    const bool p = palette != nullptr;
    if (eight) {
      for (int i = 0; i < 8; ++i)
        out8[i] = p ? (uint8_t)NearestColorIndex(256, palette, i & 2 ? 255 : 0, i & 4 ? 255 : 0, i & 1 ? 255 : 0)
                    : (uint8_t)((i & 2 ? 76 : 0) + (i & 4 ? 150 : 0) + (i & 1 ? 29 : 0));
    } else {
      out8[0] = p ? (uint8_t)NearestColorIndex(256, palette, 0, 0, 0) : 0;
      out8[1] = p ? (uint8_t)NearestColorIndex(256, palette, 255, 255, 255) : 255;
    }
  }
  std::vector<uint8_t> row;
  try {
    row.resize((size_t)levels.rowBytes + 8);
  } catch (const std::bad_alloc&) {
    // The levels already lie over the picture here, so running out of memory also needs the
    // restore.
    return Restore(picture, source);
  }
  // At width 10 in 24 bits, the black and white levels of row 5 lie at bytes 20 to 23 and its
  // pixels go to 160 to 191, beyond every level row still to be read. Going down from the top
  // would overwrite unread levels.
  for (int32_t y = h - 1; y >= 0; --y) {
    // Row 0 starts at the same byte in both layouts, so its levels would be overwritten while
    // being read without this copy.
    std::memcpy(row.data(), picture->pixels + (size_t)y * (uint32_t)levels.rowBytes, (size_t)levels.rowBytes);
    uint8_t* to = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      // Bits run from the highest down: pixel 10 is bit 5 of byte 1.
      const uint8_t v = eight ? row[(size_t)x] : (uint8_t)((row[(size_t)x >> 3] >> (7 - (x & 7))) & 1);
      if (picture->bits == 8) {
        to[x] = out8[v];
      } else if (eight) {
        to[3 * x] = v & 1 ? 255 : 0, to[3 * x + 1] = v & 4 ? 255 : 0, to[3 * x + 2] = v & 2 ? 255 : 0;
      } else {
        to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = v ? 255 : 0;
      }
    }
  }
  return 1;
}

int32_t DizaConvert::Apply(FilterProgress progress) {
  return WoodcutPicture(settings, target, backup, palette, progress);
}

namespace {

// The ids are used by arithmetic: kMono plus the colour mode and kFirstKind plus the kind (3155 to
// 3160) give the radio buttons. kPrintKind is the button of kind 1.
constexpr int kMono = 3153, kEight = 3154, kFirstKind = 3155, kPrintKind = 3156, kThreshold = 3161,
              kThresholdLabel = 3162, kThresholdSpin = 3228;

class DizaCnvDlg : public FilterDialog {
 public:
  DizaCnvDlg(TWindow* parent, DizaConvert* filter)
      : FilterDialog(parent, kFilterWoodcut, filter->target, filter->palette), filter_(filter) {
    edit_ = new RNumEdit(this, kThreshold);
    spin_ = new TUpDown(this, kThresholdSpin, edit_);
    edit_->AttachUpDown(spin_);
    AttachLivePreview(filter);
  }
  void SetupWindow() override {
    FilterDialog::SetupWindow();
    WoodcutSettings& s = filter_->settings;
    ::CheckRadioButton(HWindow, kMono, kEight, kMono + s.colour);
    ::CheckRadioButton(HWindow, kFirstKind, kFirstKind + 5, kFirstKind + s.kind);
    ::SendDlgItemMessageA(HWindow, kThreshold, EM_LIMITTEXT, 3, 0);
    edit_->SetRange(0, 255);
    edit_->SetValue(s.threshold);
    ::EnableWindow(::GetDlgItem(HWindow, kPrintKind), s.colour == 0);
    ApplyKind();
    UDACCEL step{0, 10};
    ::SendDlgItemMessageA(HWindow, kThresholdSpin, UDM_SETACCEL, 1, (LPARAM)&step);
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    // Set last, so that notifications caused by filling in the threshold above do not redraw or
    // write settings.
    ready_ = true;
  }
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override {
    WoodcutPicture(filter_->settings, sample, unfiltered, palette, nullptr);
    // The conversion covers the whole sample, so the mask is brought in afterwards with the
    // unfiltered pixels.
    MaskFilterResult(filter_, sample, unfiltered);
  }

 protected:
  void ColourClicked() {
    WoodcutSettings& s = filter_->settings;
    s.colour = ::IsDlgButtonChecked(HWindow, kEight) == BST_CHECKED ? 1 : 0;
    ::EnableWindow(::GetDlgItem(HWindow, kPrintKind), s.colour == 0);
    // Keeps the settings and the radio buttons in line with the fallback in WoodcutPicture, since
    // the button of kind 1 has just been disabled.
    if (s.colour == 1 && s.kind == 1) {
      s.kind = 0;
      ::CheckRadioButton(HWindow, kFirstKind, kFirstKind + 5, kFirstKind);
      ApplyKind();
    }
    Changed();
  }
  void KindClicked() {
    for (int i = 0; i < 6; ++i)
      if (::IsDlgButtonChecked(HWindow, kFirstKind + i) == BST_CHECKED) filter_->settings.kind = i;
    ApplyKind();
    Changed();
  }
  void ThresholdChanged() {
    if (!ready_) return;
    const int32_t v = edit_->GetValue();
    // A notification that leaves the number as it was does not cost another conversion.
    if (v == filter_->settings.threshold) return;
    filter_->settings.threshold = v;
    Changed();
  }
  void CmOk() override {
    // Text still being typed is committed and read here, before the base class ends the dialog, so
    // OK uses the number shown.
    edit_->CommitPending();
    filter_->settings.threshold = edit_->GetValue();
    FilterDialog::CmOk();
  }

 private:
  void ApplyKind() {
    // Kind 5 is the one conversion that is passed the threshold, so its controls are enabled for
    // that kind alone.
    const bool set = filter_->settings.kind == 5;
    for (int id : {kThreshold, kThresholdLabel, kThresholdSpin}) ::EnableWindow(::GetDlgItem(HWindow, id), set);
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  DizaConvert* filter_;
  RNumEdit* edit_;
  TUpDown* spin_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(DizaCnvDlg);
};

DEFINE_RESPONSE_TABLE1(DizaCnvDlg, FilterDialog)
  EV_COMMAND(kMono, ColourClicked),
  EV_COMMAND(kEight, ColourClicked),
  EV_COMMAND(kFirstKind, KindClicked),
  EV_COMMAND(kFirstKind + 1, KindClicked),
  EV_COMMAND(kFirstKind + 2, KindClicked),
  EV_COMMAND(kFirstKind + 3, KindClicked),
  EV_COMMAND(kFirstKind + 4, KindClicked),
  EV_COMMAND(kFirstKind + 5, KindClicked),
  EV_CHILD_NOTIFY(kThreshold, 400, ThresholdChanged),
END_RESPONSE_TABLE;

}  // namespace

int32_t DizaConvert::RunDialog(HWND) {
  // The dialog edits this copy; on cancel the function returns before the copy is stored back, and
  // LastWoodcut keeps its values.
  settings = LastWoodcut;
  {
    DizaCnvDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  LastWoodcut = settings;
  return 1;
}
