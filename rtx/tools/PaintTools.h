// The painting tools: the brush and the eraser (PenWrite, ids 'C' and 'K'), the pencil
// (DotWrite, 'J') and the spray (BrushPenIn, 'D'). Every stroke is one undo step; the right
// button paints the erasing variant.
#pragma once

#include <cstdint>
#include <memory>

#include "rtx/raster/PenHeadBase.h"
#include "rtx/tools/PenDrawOp.h"

enum : int32_t {
  kBrushTool = 'C',
  kSprayTool = 'D',
  kPencilTool = 'J',
  kEraserTool = 'K',
};

// Modes of PenWrite.
enum : int32_t {
  kPenWriteBrush = 0,
  kPenWriteEraser = 0x400,
};

// The stroke path a painting stroke keeps for the figure repeat: at most 1000 points.
constexpr int32_t kStrokePathLength = 1000;

class PenWrite : public PenDrawOp {
 public:
  explicit PenWrite(int32_t mode);
  ~PenWrite() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void OnPenSettingsChanged() override;
  void OnViewActivate() override;
  void OnViewDeactivate() override;
  void FlushPending() override;

  int32_t Mode() const { return mode_; }
  int32_t ReturnId() const { return returnId_; }
  PenHeadBase* Tip() const { return tip_.get(); }

 private:
  void MakeTip();
  int32_t returnId_;
  int32_t mode_;
  std::unique_ptr<PenHeadBase> tip_;
  int16_t path_[kStrokePathLength][2] = {};
  int32_t pathCount_ = 0;
  bool erasing_ = false;
  bool pushedHints_ = false;
};

class DotWrite : public PenDrawOp {
 public:
  DotWrite();
  // The pointer option again: the pencil's own pointer (19) or the cross (30).
  void ReadPointerOption();
  ~DotWrite() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void OnViewDeactivate() override;

 private:
  int32_t rightButton_ = 0;
  std::unique_ptr<PenHeadBase> tip_;
  bool pushedHints_ = false;
  WithheldWriteModes withheld_{130};  // a dot has no figure area
};

class BrushPenIn : public PenDrawOp {
 public:
  BrushPenIn();
  ~BrushPenIn() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void OnPenSettingsChanged() override;
  void OnViewActivate() override;
  void OnViewDeactivate() override;
  void OnModifierKeys(uint32_t) override {}
  void FlushPending() override;
  // The tool timer's tick: with Ctrl held the spray keeps spraying on a standing pointer.
  void SprayTick();
  PenHeadBase* Tip() const { return tip_.get(); }

 private:
  void MakeTip();
  void SprayTo(bool fromTimer);
  std::unique_ptr<PenHeadBase> tip_;
  bool erasing_ = false;
  bool ctrlHeld_ = false;
  bool strokeActive_ = false;
  bool settingsChanged_ = false;
  bool pushedHints_ = false;
};

// The factory's makers of these tools.
EdBase* MakePaintTool(int32_t id);
// Makes a current brush, eraser or spray take the changed pen settings, and a paint bucket
// fill with the paint colour again.
void NotifyToolPenChanged();

// A current pencil takes the pointer option anew (after the options sheet's OK).
void NotifyPencilSettings();
