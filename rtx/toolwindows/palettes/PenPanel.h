// The option panel "設定" of the painting and line tools (kinds 65, 67, 68 and 78): a tab
// strip whose selected tab shows one page. "ﾍﾟﾝ" sets the pen tip's size and shape (the
// spray's size, dot pattern and soft edge for the spray), "詳細" the stroke pitch, the
// transparency or density and the fade, "ｶｽﾀﾑ" applies and stores named pen option sets,
// and "筆圧" (the tools that take tablet pressure) how the pressure acts, "選択" (the shape
// tools) how the shape is drawn. The selected tab
// is kept in the settings. Every control writes its setting at once and tells the tool.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include <commctrl.h>

#include "rtx/controls/IClistControl.h"
#include "rtx/toolwindows/palettes/PanelControls.h"

class AirbrushList;
class DotSizeSw;
class PenList;
class RHSlider;
class RNumEdit;
class VisualAirResize;
class VisualPenResize;
class TComboBox;
class TListBox;

enum : int {
  kPenTabs = 5642,
  // "ﾍﾟﾝ"
  kPenTipPreview = 5636,
  kPenWidthEdit = 5738,
  kPenHeightEdit = 5739,
  kPenLockButton = 5192,      // shown while the lock is on
  kPenUnlockedButton = 5193,  // shown while it is off
  kPenList = 5631,
  kPenOneDotBox = 5632,
  kPenSoftBox = 5634,
  kPenAntiAliasBox = 5737,
  kPenLoadShapeButton = 5635,
  // "詳細"
  kPitchGroup = 5745,
  kValueBox = 5633,
  kValueSlider = 5732,
  kValueEdit = 5731,
  kFadeGroup = 5749,
  kPitchFromHeight = 5639,
  kPitchFromWidth = 5640,
  // "ｶｽﾀﾑ"
  kPenSetList = 5635,
  kPenSetRegister = 5638,
  // "筆圧"
  kPressureUsed = 5641,
  kPressureDensity = 5307,
  kPressureLighter = 5301,
  kPressureDarker = 5302,
  kPressureSize = 5303,
  kPressureInverted = 5305,
  kPressureMonotone = 5308,
  // the spray's "ﾍﾟﾝ"
  kSprayDiameterEdit = 5738,
  kSprayPresets = 5435,
  kSprayPatternList = 5431,
  kSprayDotSizes = 5432,
};

// The tools whose pen takes tablet pressure (67, 68, 75, 78-82) and the curve (69), whose
// panel has no fourth tab.
bool ToolSupportsPressure(int toolId);
bool IsCurveTool(int toolId);

// The preset tips: 4 columns (25, 17, 9 and 5 pixels) by 3 rows (round, square, the custom
// pen shape with its aspect, its larger side the column's size); the cell of a square tip
// of the shape (2 round, 4 square, 1 custom), or -1 when it is no preset.
int PenPresetCell(int shape, int width, int height);
// The size of the tip of a cell; false for a custom cell without a custom shape.
bool PenPresetTipSize(int cell, int* width, int* height);
// The spray's presets: diameters 26, 22, 14, 8 in a row of circles and a row of squares.
int SprayPresetCell(bool square, int radius);

class PenSizeType : public PanelPage {
 public:
  explicit PenSizeType(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override;
  void RefreshPenSize() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // The visual control's right button: the tip's turns and mirrors (first submenu of menu
  // 10100) at the pointer's x and the page's top.
  LRESULT EvTipMenu(WPARAM, LPARAM);
  bool Locked() const;

 private:
  void ShowTipSize();
  void UpdateBoxes();
  void TipChanged();
  void MakeSquareByLargerSide();
  bool LoadShapeFromLibrary();
  void ShowPresetRows();
  // The lock button of the lock's state at its place, the other out of view, the bracket
  // repainted.
  void ShowLock();
  RNumEdit* width_;
  RNumEdit* height_;
  TButton* lock_;
  TButton* unlocked_;
  PenList* list_;
  TCheckBox* oneDot_;
  TCheckBox* soft_;
  TCheckBox* antiAlias_;
  VisualPenResize* preview_;
  int rememberedWidth_ = 25;

  DECLARE_RESPONSE_TABLE(PenSizeType);
};

class AirBrushType : public PanelPage {
 public:
  explicit AirBrushType(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override;
  void RefreshPenSize() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void FillPatterns(bool full);
  void EnableSoft();
  RNumEdit* diameter_;
  TComboBox* pattern_;
  AirbrushList* presets_;
  DotSizeSw* dotSizes_;
  TCheckBox* soft_;
  VisualAirResize* preview_;
  int listedFull_ = -1;
};

// The preset tips of "ﾍﾟﾝ": 4 columns of the sizes 25, 17, 9 and 5 by 3 rows, elliptic,
// square and of the custom pen shape, each drawn as the current tip is built. The third
// row is in use only while there is a custom shape.
class PenList : public IClistControl {
 public:
  PenList(TWindow* parent, int id, int x, int y);

 protected:
  void DrawCell(HDC dc, int x, int y, int index) override;
};

// The spray's preset sizes: circles (row 0) and squares (row 1) of the diameters 26, 22, 14
// and 8.
class AirbrushList : public IClistControl {
 public:
  AirbrushList(TWindow* parent, int id, int x, int y);
  ~AirbrushList() override;

 protected:
  void DrawCell(HDC dc, int x, int y, int index) override;

 private:
  HBITMAP pictures_[8] = {};
};

// The spray's dot sizes: four stacked cells of rows of dots one to four pixels wide.
class DotSizeSw : public ArraySwBar {
 public:
  DotSizeSw(TWindow* parent, int id, int x, int y, int w, int h);
  ~DotSizeSw() override;

 protected:
  void DrawCell(HDC dc, int x, int y, int size, bool selected, int index) override;

 private:
  HIMAGELIST images_ = nullptr;
};

class PitchTransSetTool : public PanelPage {
 public:
  explicit PitchTransSetTool(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

  SliderGroup pitch, fade;
  RHSlider* valueSlider;
  RNumEdit* valueEdit;

 protected:
  void OnSlider(int id) override;

 private:
  void StorePitch(int value);
  bool spray_;
  bool density_;
  bool fadeAvailable_ = true;
  TCheckBox* valueBox_;
  TWindow* fadeUnit_;
};

class PressPenSetTool : public PanelPage {
 public:
  explicit PressPenSetTool(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override;
  void RefreshForTool() override { Refresh(); }
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  TCheckBox* used_;
  TCheckBox* density_;
  TRadioButton* lighter_;
  TRadioButton* darker_;
  TCheckBox* size_;
  TCheckBox* inverted_;
  TCheckBox* monotone_;
  bool densityLock_ = false;
};

class CustomPenSetTool : public PanelPage {
 public:
  explicit CustomPenSetTool(TWindow* panel);
  void SetupWindow() override;
  void Refresh() override {}
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void FillList();
  TListBox* list_;
  std::vector<int> entries_;  // the table entry of each list line
  bool spray_;
};

class PenHeadTool : public SubToolBase {
 public:
  PenHeadTool();
  void SetupWindow() override;
  void OnToolChanged() override;
  void RefreshForTool() override;
  LRESULT EvNotify(UINT id, NMHDR& nm) override;
  void OnTabChanged();
  PanelPage* Page() const { return page_; }
  int TabCount() const;
  int SelectedTab() const;

 private:
  bool SyncTabs();
  void MakePage();
  void SetHelpIds();
  TTabControl* tabs_;
  PanelPage* page_ = nullptr;
  int shapeTool_ = 0;  // the shape tool whose "選択" page is shown
};

// The pen panel's tip refreshed after the tools changed the pen (0 when none is open).
int RefreshPenHeadPanel();
