// The simpler base of the built-in filters' parameter dialogs: a fixed reduced sample of
// the filter's target, filtered by the dialog's Preview after each parameter change, and
// the live preview switched by the check box "ﾌﾟﾚﾋﾞｭｰ(&P)".
//
// A dialog template of a filter has the filter's id; 4503 is a plain static control that
// gives the sample its place and size, 4506 the live preview's check box (a dialog
// without it has no switch). A subclass adds its controls, calls AttachLivePreview in its
// constructor when the template has 4506, calls the sample's Refresh at the end of its
// SetupWindow and after every parameter change (then UpdateLivePreview), and implements
// Preview.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "rtx/filters/dialogs/FilterPreview.h"
#include "rtx/filters/effects/FilterTable.h"

class FilterDialog;

class FilterSample {
 public:
  FilterSample(FilterDialog* owner, int controlId, Colorpctldef* picture, PalletDef* palette);
  virtual ~FilterSample();
  FilterSample(const FilterSample&) = delete;
  FilterSample& operator=(const FilterSample&) = delete;

  // Measures the control and reduces the target into the sample; throws TXOutOfMemory.
  void Setup();
  // The unfiltered copy into the sample, the owner's Preview over it, then drawn.
  void Refresh();
  // Repaints the control and draws the sample over it.
  void Paint();
  void Draw(HWND control);

  // The sample's size as n / 120 of the target.
  int32_t Scale() const { return scale_; }
  Colorpctldef* Picture() { return &sample_; }
  const uint8_t* Unfiltered() const { return unfiltered_; }
  PalletDef* Palette() { return palette_; }
  bool Ready() const { return sample_.pixels && unfiltered_ && (!(target_->flags & 0x1000) || sample_.mask); }
  HWND Control() const;

 private:
  void FreeBlocks();

  FilterDialog* owner_;
  int controlId_;
  Colorpctldef original_{};  // the sample's description naming the unfiltered copy
  Colorpctldef* target_;
  PalletDef palette_[256]{};
  int32_t scale_ = 120;
  Colorpctldef sample_{};
  uint8_t* pixels_ = nullptr;
  uint8_t* mask_ = nullptr;
  uint8_t* unfiltered_ = nullptr;
};

// The sample's rectangle centred in its control (all zero while the dialog has no window).
RECT CenterSampleRect(FilterSample* sample);

class FilterDialog : public RDialog {
 public:
  FilterDialog(TWindow* parent, TResId resId, Colorpctldef* picture, PalletDef* palette);
  ~FilterDialog() override;

  void SetupWindow() override;
  // Leaves in sample what the filter with the current parameters makes of unfiltered (read
  // only, the sample's layout); the sample's mask plane is the reduced target mask.
  virtual void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) = 0;

  void AttachLivePreview(FilterClass* filter);
  void SetLivePreview(bool on);
  bool IsLivePreviewOn() const;
  int32_t UpdateLivePreview();

  FilterSample* Sample() { return sample_.get(); }
  HPALETTE DisplayPalette() const { return displayPalette_.Get(); }

 protected:
  void EvPaint();
  void EvPaletteChanged(HWND changer);
  bool EvQueryNewPalette();
  void CmLivePreview();

 private:
  std::unique_ptr<FilterSample> sample_;
  ScopedGdiObject<HPALETTE> displayPalette_;
  LivePreviewSwitch livePreview_;

  DECLARE_RESPONSE_TABLE(FilterDialog);
};

// The palette messages of both dialog bases: a palette changed by another window is
// realised in the background, a new palette asked for is realised in the foreground.
void RealizeDialogPalette(HWND dialog, HPALETTE palette, bool background);
