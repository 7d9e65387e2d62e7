// How a gradation is laid over an area or along a stroke, apart from the gradation itself:
// the method (reversed, there and back), the fill shape, its start point and angle, and for
// stroke gradations the change length and repeat. The dialog "ｸﾞﾗﾃﾞｰｼｮﾝ" edits them with a
// grid of samples (GradSelector) and a field that sets the start point or the angle
// (GradArrowDir).
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/controls/RControl.h"
#include "rtx/controls/Selector.h"
#include "rtx/raster/FillEngine.h"

// The dialog's working record, shared by its selectors and its direction field.
struct GradationOptionSet {
  uint8_t reverse = 0;
  int startX = 50;
  int startY = 50;
  int angle = 0;
  int changeLength = 50;
  uint8_t kindBit = 1;
  int pictureGradation = 0;  // which of the picture's gradations the samples show: 0 line, 1 fill
  uint8_t methodBits = 0;    // 0x10 reversed, 0x20 there and back
  uint8_t shape = 1;
  const GradationDef* preview = nullptr;  // shown instead of the picture's own
};
enum : uint8_t { kOptionReversed = 0x10, kOptionThereAndBack = 0x20 };

// Dialog kinds: 0 line gradation, 1 fill gradation with shape and direction, 2 fill
// gradation's method only, 3 line gradation along strokes with repeat and change length.
// False at once for pictures of 16 palette colours or fewer; else true on OK.
bool RunGradationOptionDialog(int kind);

// The method half (0..3) of a kind: cell 0 or 1 of the method selector and the reverse.
struct MethodChoice {
  int cell;
  bool reversed;
};
MethodChoice MethodChoiceOf(int half);

// A grid of gradation samples: the method selector (2 cells in a row: one way, there and
// back) or the shape selector (6 shapes, 3 x 2), cells 32 x 32.
enum : int { kMethodSelectorStyle = 0x20, kShapeSelectorStyle = 0x40 };
class GradSelector : public Selector {
 public:
  GradSelector(TWindow* parent, int id, int style, GradationOptionSet* options, int x, int y);
  const char* GetClassName() override { return "GradSelect"; }
  void DrawItem(HDC dc, int index) override;

 private:
  int style_;
  GradationOptionSet* options_;
};

// The 112 x 112 start-point and angle field: shape 1 shows an arrow filled with the
// gradation, turned by the angle; the other shapes a cross at the start point. The parent
// hears WM_COMMAND (its id, code 0) when the button is released after tracking.
class GradArrowDir : public RControl {
 public:
  GradArrowDir(GradationOptionSet* options, TWindow* parent, int id, int x, int y);
  const char* GetClassName() override { return "GradArrow"; }
  void SetupWindow() override;
  bool plainPreview = false;
  // The inner area (6, 6)-(width - 6, height - 6).
  const RECT& Inner() const { return inner_; }

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);

 private:
  enum Mode { kPoint, kCentreX, kCentreY, kMarginX, kMarginY };
  void Track(const POINT& p);
  void Layout(int w, int h);

  GradationOptionSet* options_;
  RECT inner_{6, 6, 106, 106};
  POINT centre_{56, 56};
  Mode mode_ = kPoint;
  bool tracking_ = false;

  DECLARE_RESPONSE_TABLE(GradArrowDir);
};
