// The retouching tools: lighten/darken ('N'), blur ('P') and smudge ('Q') change the picture
// from itself along the stroke (TouchPen); quick copy ('R', Duplicator) copies from a
// reference point that a right click (or a Ctrl click, or the first click) sets. Each makes
// its tip per stroke; every stroke is one undo step.
#pragma once

#include <cstdint>
#include <memory>

#include "rtx/raster/PenHeadBase.h"
#include "rtx/tools/PenDrawOp.h"

enum : int32_t {
  kLightenTool = 'N',
  kBlurTool = 'P',
  kSmudgeTool = 'Q',
  kQuickCopyTool = 'R',
};

// Modes of TouchPen.
enum : int32_t {
  kTouchLighten = 0x800,
  kTouchDarken = 0x1000,
  kTouchBlur = 0x2000,
  kTouchSmudge = 0x4000,
};

class TouchPen : public PenDrawOp {
 public:
  explicit TouchPen(int32_t mode);
  ~TouchPen() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void OnViewActivate() override;
  void OnViewDeactivate() override;
  void FlushPending() override;
  // The lighten/darken tool chosen again goes, so that its variant is made anew.
  int32_t QueryToolChange(int32_t command) override;
  int32_t Mode() const { return mode_; }

 private:
  int32_t mode_;
  std::unique_ptr<PenHeadBase> tip_;
  bool pushedHints_ = false;
  // Lightening, darkening, blurring and smudging keep to the mask: no figure-area or
  // background-colour mode while the tool lives.
  WithheldWriteModes withheld_{130, 132, 133};
};

class Duplicator : public PenDrawOp {
 public:
  Duplicator();
  ~Duplicator() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void OnViewActivate() override;
  void OnViewDeactivate() override;
  void FlushPending() override;
  void OnModifierKeys(uint32_t bits) override;
  void DrawFeedback(const EdRect* rect) override;
  bool IsInputActive() override;
  void Cancel() override;

  // State bits: the reference is being set by this press, first segment of a painting
  // stroke, the copy offset is fixed.
  enum : uint8_t { kSettingReference = 0x01, kFirstSegment = 0x02, kOffsetFixed = 0x04 };
  uint8_t State() const { return state_; }
  bool HasReference() const { return refX_ >= 0; }
  int32_t MarkerX() const { return markX_; }
  int32_t MarkerY() const { return markY_; }

 private:
  uint8_t state_ = 0;
  int32_t refX_ = -1, refY_ = 0;
  int32_t firstX_ = 0, firstY_ = 0;
  int32_t markX_ = 0, markY_ = 0;
  std::unique_ptr<PenHeadBase> tip_;
  bool pushedHints_ = false;
  WithheldWriteModes withheld_{130};  // the figure-area mode has no figure to keep to
};

// The factory's maker of these tools ('N' makes the darkening variant when the darken choice
// of the pen settings is set).
EdBase* MakeRetouchTool(int32_t id);

// The status guidance of quick copy.
