// The undo fader's dialog: the amount, the optional brightness range and a preview, and
// the result shown in the picture itself on request. The caller gives the picture that
// receives the fade (with its selection as 8-bit weights) and the images after and before
// the last change, and records the undo step. The caller may also give what shows the target
// again after the dialog wrote it (a floating selection is drawn into the picture); without
// it the owner's window is repainted.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/raster/UndoFade.h"

class RHSlider;
class RNumEdit;
class TransSampleCtl;

class UndoFaderDlg : public RDialog {
 public:
  UndoFaderDlg(TWindow* parent, UndoFadeSettings& settings, const Colorpctldef& target, const uint8_t* after,
               const uint8_t* before, const PalletDef* palette, std::function<void()> shown = nullptr);
  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;

  const UndoFadeSettings& Settings() const { return settings_; }
  bool DocumentPreviewShown() const { return shown_ != 0; }

 private:
  void AmountEdited();
  void ReferenceEdited();
  void OptionClicked();
  void PreviewClicked();
  void EvHScroll(UINT code, UINT position, HWND control);
  void ReadOptions();
  void Recompute();
  void ShowInPicture(bool show);
  void EnableRange();

  UndoFadeSettings& caller_;
  UndoFadeSettings settings_;
  const Colorpctldef& target_;
  const uint8_t* after_;
  const uint8_t* before_;
  const PalletDef* palette_;
  std::function<void()> shownHook_;
  RHSlider* amountSlider_;
  RNumEdit* amountField_;
  RHSlider* referenceSlider_;
  RNumEdit* referenceField_;
  TransSampleCtl* sample_;
  Colorpctldef preview_{};
  std::vector<uint8_t> previewPixels_, previewMask_, previewAfter_, previewBefore_, rows_;
  uint8_t shown_ = 0;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(UndoFaderDlg);
};

// The amount the next run starts with (70 at program start, kept for the run).
int32_t RememberedFadeAmount();
// Runs the dialog; on OK the target holds the fade, on Cancel exactly the after-image.
bool RunUndoFadeDialog(const Colorpctldef& target, const uint8_t* after, const uint8_t* before,
                       const PalletDef* palette, TWindow* parent = nullptr, std::function<void()> shown = nullptr);
