// The fourth tab "選択" of the pen panel for the shape tools: how the rectangle (70), the
// ellipse (71), the straight lines (65) and the preset shapes (87) are drawn. Each page is
// rows of picture buttons (and, for lines, the arrow's length, angle and both ends; for
// preset shapes the list of shapes); every choice is stored at once in the drawing settings,
// where the tools and the tool palette's variant pictures read it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/toolwindows/palettes/PanelControls.h"

class LatticeList;
class RNumEdit;
class Selector;
struct SelectorLayout;

enum : int {
  kShapeLinesPageId = 5764,
  kRectOriginSelector = 5323,
  kRectDrawSelector = 5322,
  kRectCornerSelector = 5321,
  kEllipseOriginSelector = 5320,
  kEllipseTiltSelector = 5319,
  kEllipseDrawSelector = 5318,
  kEllipsePortionSelector = 5317,
  kLineKindSelector = 5311,
  kArrowLengthEdit = 5312,
  kArrowLengthArrows = 5313,
  kArrowAngleEdit = 5314,
  kArrowAngleArrows = 5315,
  kArrowBothEnds = 5316,
  kPresetOriginSelector = 5323,
  kPresetDrawSelector = 5322,
  kPresetShapeList = 5321,
};

// The tools whose fourth pen tab is "選択".
bool HasShapeSettings(int toolId);
// The page of the tool (null for a tool without shape settings), for the panel to create.
PanelPage* MakeShapeSettingsPage(TWindow* panel, int toolId);

// The preset shape setting (247 @167) for a list selection (outside 0-999: shape 0), the
// drawing item and the origin item.
uint32_t PresetShapeValue(int shape, int drawing, int origin);
// The arrow length field (247 @153) with a new length (bits 0-14) or both-ends bit (15).
uint16_t ArrowLengthField(uint16_t field, int length);
uint16_t ArrowBothEndsField(uint16_t field, bool both);

// What the pages share: picture-button rows at x 37 and their labels at x 8.
class ShapeSettingsPage : public PanelPage {
 public:
  ShapeSettingsPage(TWindow* panel, int id, int width, int height);
  ~ShapeSettingsPage() override;
  void Refresh() override {}
  Selector* SelectorOf(int id) const;

 protected:
  // A row of count pictures, the item `selected` chosen.
  Selector* AddRow(int id, int y, const uint16_t* bitmaps, int count, int selected);
  void AddLabel(const char* text, int y);
  int Chosen(int id) const;
  void Choose(int id, int item);

 private:
  static constexpr int kMaxRows = 4;
  Selector* rows_[kMaxRows] = {};
  SelectorLayout* layouts_[kMaxRows] = {};
  int rowCount_ = 0;
};

class RectSetSCW : public ShapeSettingsPage {
 public:
  explicit RectSetSCW(TWindow* panel);
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void Apply();
};

class EllipSetSCW : public ShapeSettingsPage {
 public:
  explicit EllipSetSCW(TWindow* panel);
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void Apply();
};

class LinesSetSCW : public ShapeSettingsPage {
 public:
  explicit LinesSetSCW(TWindow* panel);
  void SetupWindow() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void ApplyKind();
  void ApplyLength();
  void ApplyAngle();
  void ApplyBothEnds();

 private:
  void EnableArrowControls();
  TStatic* lengthLabel_;
  TStatic* angleLabel_;
  RNumEdit* length_;
  RNumEdit* angle_;
  TUpDown* lengthArrows_;
  TUpDown* angleArrows_;
  TCheckBox* both_;
};

class SPpolySetSCW : public ShapeSettingsPage {
 public:
  explicit SPpolySetSCW(TWindow* panel);
  void SetupWindow() override;
  void RefreshForTool() override;
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void Apply();

 private:
  LatticeList* list_;
};
