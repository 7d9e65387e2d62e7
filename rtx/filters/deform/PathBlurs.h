// Blurs that average pixels along short paths: "ぼかし(変形)..." along rays toward a centre,
// along circles round it or along one direction; "ぼかし(ｸﾛｽ)..." along two perpendicular
// strokes through every pixel, optionally weighted by distance. Both pick their centre or
// angle on the sample with the "SPblur" control. Grey 8-bit and 24-bit pictures; every sum
// is per component. Samples lie inside the picture and, with an 8-bit mask, where it is set.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/controls/RControl.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterSpBlur = 3200;
constexpr int32_t kFilterCrossBlur = 4250;

class SpBlur : public FilterClass {
 public:
  SpBlur(Colorpctldef* target, PalletDef* palette, void* backup);
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The routine of the kind from source (destination's layout) into destination; 0 when
  // stopped or out of memory.
  int32_t Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination);
  int32_t RadialBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination);
  int32_t RotateBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination);
  int32_t MoveBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination);
  void ComputeCentre(const Colorpctldef* picture);
  int32_t EffectiveDistance() const;

  int32_t kind = 0;  // 0 radial, 1 rotation, 2 move
  int32_t distance = 0;
  int32_t previewScale = 0;
  int32_t centreX = 50, centreY = 50;  // percent
  int32_t angle = 0;                   // 1/16 degree, clockwise from +x
  int32_t cx = 0, cy = 0, reach = 0;
};

class CrossBlur : public FilterClass {
 public:
  CrossBlur(Colorpctldef* target, PalletDef* palette, void* backup);
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t Blur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination);
  int32_t EffectiveRadius() const;
  // False when the table cannot be had.
  bool BuildWeights(int32_t r);
  int32_t Weight(int32_t dy, int32_t dx) const { return weights_.empty() ? 1 : weights_[(size_t)dy * side_ + dx]; }

  int32_t radius = 0;
  int32_t previewScale = 0;
  int32_t angle = 0;
  int32_t smoothness = 0;

 private:
  std::vector<uint8_t> weights_;
  int32_t side_ = 0;
};

// The angle of the point (c, d) seen from (a, b), in 1/16 degree clockwise on the screen
// from +x, 0..5759.
int32_t AngleOfPoint(int32_t a, int32_t b, int32_t c, int32_t d);
// The angle edit's degrees counter-clockwise for an angle in 1/16 degree, and back.
int32_t AngleToDegrees(int32_t angle16);
int32_t DegreesToAngle(int32_t degrees);

// The picker over the dialog's sample: a click sets a centre (percent of the picture), or
// in angle mode a drag from the middle sets an angle; WM_COMMAND code 0 when a drag ends.
class SpBluerSample : public RControl {
 public:
  SpBluerSample(FilterDialog* dialog, int32_t centreX, int32_t centreY, int32_t angle);
  const char* GetClassName() override { return "SPblur"; }
  void Attach(const Colorpctldef* sample);
  void SetAngleMode(bool on) { angleMode_ = on; }

  int32_t centreX, centreY, angle;

 protected:
  void EvPaint();
  void EvLButtonDown(UINT modKeys, const POINT& point);
  void EvMouseMove(UINT modKeys, const POINT& point);
  void EvLButtonUp(UINT modKeys, const POINT& point);

 private:
  void DrawMarker();
  FilterDialog* dialog_;
  POINT last_{};
  bool dragging_ = false;
  bool angleMode_ = false;
  RECT picture_{};
  DECLARE_RESPONSE_TABLE(SpBluerSample);
};

class SpBlurSetDlg : public FilterDialog {
 public:
  explicit SpBlurSetDlg(SpBlur* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnDistanceEdited();
  void OnKind();
  void OnAngleEdited();
  void OnPicked();

 private:
  void ShowAngle();
  void EnableAngle();
  void Changed();
  SpBlur* filter_;
  LinkedValue distance_;
  class RNumEdit* angle_;
  class TUpDown* angleUpDown_;
  SpBluerSample* picker_;
  bool writingAngle_ = false;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(SpBlurSetDlg);
};

class CrossBlurSetDlg : public FilterDialog {
 public:
  explicit CrossBlurSetDlg(CrossBlur* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();
  void OnAngleEdited();
  void OnPicked();

 private:
  void ShowAngle();
  CrossBlur* filter_;
  LinkedValue radius_, smoothness_;
  class RNumEdit* angle_;
  class TUpDown* angleUpDown_;
  SpBluerSample* picker_;
  bool writingAngle_ = false;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(CrossBlurSetDlg);
};
