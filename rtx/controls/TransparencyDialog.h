// The transparency dialog of a floating selection: the method, its width, angle or blur
// size, and a live preview of the selection's mask over a checker pattern.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/controls/RControl.h"
#include "rtx/raster/Transparency.h"

class RHSlider;
class RNumEdit;

class TransSampleCtl : public RControl {
 public:
  TransSampleCtl(TWindow* parent, int resourceId) : RControl(parent, resourceId) {}
  void EvPaint();
  // The preview as 24-bit rows (blue, green, red), drawn centred.
  void SetPreview(const std::vector<uint8_t>* rows, int32_t width, int32_t height);

 private:
  const std::vector<uint8_t>* rows_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;

  DECLARE_RESPONSE_TABLE(TransSampleCtl);
};

class TransParentDlg : public RDialog {
 public:
  // floating: 8 or 24 bits with an 8-bit mask; palette for 8 bits.
  TransParentDlg(TWindow* parent, TransparencySettings& settings, const Colorpctldef& floating,
                 const PalletDef* palette);
  void SetupWindow() override;
  void CmOk() override;

  const TransparencySettings& Settings() const { return settings_; }
  // The preview's working mask and its size.
  const std::vector<uint8_t>& PreviewMask() const { return working_; }
  int32_t PreviewWidth() const { return previewW_; }
  int32_t PreviewScale() const { return scale120_; }

 private:
  void MethodChanged();
  void ShowFor(int32_t method);
  void WidthEdited();
  void AngleEdited();
  void DirectionChanged();
  void BlurClicked(WPARAM id);
  void EvHScroll(UINT code, UINT position, HWND control);
  void StoreWidth(int32_t value);
  void Recompute();

  TransparencySettings& caller_;
  TransparencySettings settings_;
  const Colorpctldef& floating_;
  const PalletDef* palette_;
  RHSlider* slider_;
  RNumEdit* widthField_;
  RNumEdit* angleField_;
  TransSampleCtl* sample_;
  TWindow* direction_ = nullptr;
  int32_t previewW_ = 0, previewH_ = 0, previewRowBytes_ = 0, scale120_ = 120;
  std::vector<uint8_t> pixels_;     // the preview's pixels, 24-bit rows
  std::vector<uint8_t> unchanged_;  // the preview's mask as it came
  std::vector<uint8_t> working_;    // the mask the method writes
  std::vector<uint8_t> shown_;      // pixels over the checker pattern
  int32_t maximum_ = 0;
  int32_t largestEdge_ = 1;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(TransParentDlg);
};

// The direction control (5470) of "一部" and "両端": the program makes it (it draws with the
// gradation engine, above this layer); its angle is in sixteenths of a degree, and it tells
// the dialog with WM_COMMAND (its id, code 0) when a drag on it ends.
struct TransparencyDirection {
  TWindow* (*make)(TWindow* dialog, int id, int x, int y) = nullptr;
  void (*setAngle)(TWindow* control, int32_t angle) = nullptr;
  int32_t (*angle)(TWindow* control) = nullptr;
};
void SetTransparencyDirection(const TransparencyDirection& direction);

// Fills settings (the remembered method and values first); true when confirmed.
bool RunTransparencyDialog(TransparencySettings& settings, const Colorpctldef& floating,
                           const PalletDef* palette, TWindow* parent = nullptr);
