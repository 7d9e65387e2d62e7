// The numeric scale/rotate dialog of the transform tool and the size dialog of a part placed
// from a parts library.
#pragma once
#include <cstdint>

#include "framework/RDialog.h"
#include "rtx/controls/SizeHistory.h"
#include "rtx/controls/SizeUnits.h"

class RFixNumEdit;
class RNumEdit;

// The picture the transform works on: its size and resolution.
struct TransformPicture {
  int32_t width;
  int32_t height;
  int32_t xDpi;
  int32_t yDpi;
};

class ExpAngleDlg : public RDialog {
 public:
  ExpAngleDlg(TWindow* parent, int32_t width, int32_t height, int32_t angle, const TransformPicture& picture);
  void SetupWindow() override;
  void CmOk() override;

  SizeUnitBlock& Block() { return block_; }
  int32_t Angle() const { return angle_; }
  bool FitChosen() const { return fit_ != 0; }
  HistoryCopy HistoryShown() const;
  std::string HistoryItemText(const HistoryPair& entry) const;
  void ChooseHistory(UINT command);

 private:
  void OnWidth();
  void OnHeight();
  void OnUnit();
  void KeepRatioClicked();
  void ModeClicked();
  void HistoryButton();

  SizeUnitBlock block_;
  RFixNumEdit* widthEdit_;
  RFixNumEdit* heightEdit_;
  RFixNumEdit* angleEdit_;
  TransformPicture picture_;
  int32_t fit_ = 0;
  int32_t angle_;
  HistoryCopy shown_{};

  DECLARE_RESPONSE_TABLE(ExpAngleDlg);
};

// 0 cancelled; 1 scale (width and height as percentages x 256, 25600 = 100 %); 2 fit (the
// picture's size); 3 size (pixels). width and height in: the starting size in pixels; the
// angle in and out in hundredths of a degree.
int RunNumericScaleRotateDialog(int32_t* width, int32_t* height, int32_t* angle,
                                const TransformPicture& picture, TWindow* parent = nullptr);

// How a part from a parts library is sized when it is placed.
struct PartsPlacementSize {
  int32_t mode;        // 1 fit, 2 percentage, 4 given size, 8 given size kept in ratio; +0x10 anti-alias, +0x20 white transparent
  int32_t width;
  int32_t height;
  int32_t percentage;  // 1..999
};
static_assert(sizeof(PartsPlacementSize) == 16, "four 32-bit values");

class CorvLibSizeDlg : public RDialog {
 public:
  CorvLibSizeDlg(TWindow* parent, PartsPlacementSize& size, const TransformPicture& picture, uint32_t bits, bool grey);
  void SetupWindow() override;
  void CmOk() override;
  SizeUnitBlock& Block() { return block_; }

 private:
  void OnWidth();
  void OnHeight();
  void OnUnit();
  void ModeClicked();
  void KeepRatioClicked();

  PartsPlacementSize& size_;
  SizeUnitBlock block_;
  RFixNumEdit* widthEdit_;
  RFixNumEdit* heightEdit_;
  RNumEdit* percentEdit_;
  uint32_t bits_;
  bool grey_;

  DECLARE_RESPONSE_TABLE(CorvLibSizeDlg);
};

// True when confirmed; the record changes only then.
bool RunPartsPlacementSizeDialog(TWindow* parent, PartsPlacementSize& size, const TransformPicture& picture,
                                 uint32_t bits, bool grey);
