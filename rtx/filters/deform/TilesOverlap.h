// Filters that rearrange the picture in a grid: "ﾀｲﾙ..." cuts it into tiles between joints
// of one colour, optionally jittered and raised; "重なり..." makes it repeat without a seam
// by fading its right and bottom strips into its left and top edges.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterTiles = 2090;
constexpr int32_t kFilterOverlap = 3140;

class Tiles : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The tiles of source (destination's layout) into destination; 0 when stopped or out of
  // memory. Sizes below 1 are taken as 1.
  int32_t Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const;

  int32_t tileWidth = 50;
  int32_t tileHeight = 50;
  int32_t jointWidth = 5;
  int32_t previewScale = 0;
  int32_t jointColour = 0;  // a grey value, or three bytes in pixel order
  int32_t shift = 1;
  int32_t raise = 0;
};

// Asks for the joint colour starting at current (three bytes in pixel order); -1 when the
// user cancels. Tests replace it (null restores the system colour dialog).
using JointColourChooser = int64_t (*)(HWND owner, uint32_t current);
void SetJointColourChooser(JointColourChooser chooser);

class Overlap : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t horizontal = 5;
  int32_t vertical = 5;
};

// The seamless repeat of picture from source (its layout) at a preview scale (0: 1:1 with
// fill as the background); 2, the mask having changed with it.
int32_t OverlapPicture(Colorpctldef* picture, const uint8_t* source, int32_t horizontal, int32_t vertical,
                       int32_t previewScale, int32_t fill);
// The overlaps kept for the program's run (5 and 5 at start).
void RememberedOverlaps(int32_t* horizontal, int32_t* vertical);

class TilesDialog : public FilterDialog {
 public:
  explicit TilesDialog(Tiles* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnSizeEdited();
  void OnJointEdited();
  void OnJointColour();
  void OnFlags();

 private:
  void Changed();
  Tiles* filter_;
  LinkedValue width_, height_;
  class RNumEdit* joint_;
  class TUpDown* jointUpDown_;
  class OneColorBtn* swatch_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(TilesDialog);
};

class OverlapFilterSetDlg : public FilterDialog {
 public:
  explicit OverlapFilterSetDlg(Overlap* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();

 private:
  void Changed();
  Overlap* filter_;
  LinkedValue horizontal_, vertical_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(OverlapFilterSetDlg);
};
