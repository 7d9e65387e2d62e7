// The option panel "設定" of the fill tool (72): gap check, filling up to a border colour,
// soft edge, overflow and transparency. Every control writes its setting at once; the fill
// reads them at its next use.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/toolwindows/palettes/PanelControls.h"

class TComboBox;

enum : int {
  kFillGapList = 5402,
  kFillToBorderBox = 5401,
  kFillBorderSample = 5405,
  kFillSoftGroup = 5414,
  kFillOverflowGroup = 5410,
  kFillTransparencyGroup = 5406,
};

// Chooses the border colour: a colour in the picture's convention (0x00RRGGBB on a 24-bit
// picture, a palette index otherwise), or -1 when cancelled. The program installs the
// last-used colours dialog; without a chooser the sample opens nothing.
using BorderColourChooser = int64_t (*)(HWND owner, const char* title);
void SetBorderColourChooser(BorderColourChooser chooser);

class PaintOptTool : public PanelPage {
 public:
  explicit PaintOptTool(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

  SliderGroup soft, overflow, transparency;

 protected:
  void OnSlider(int id) override;
  void ChooseBorderColour();

  TComboBox* gap_;
  TCheckBox* toBorder_;
  TWindow* sample_;
};

class PaintTool : public SubToolBase {
 public:
  PaintTool();
  void OnToolChanged() override;
  PaintOptTool* Page() const { return page_; }

 private:
  PaintOptTool* page_;
};
