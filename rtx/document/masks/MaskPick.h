// The mask colour picks: 172 adds every pixel of the clicked colour to the mask, 173 takes
// them out of it. The picks show at once; a right click puts the mask back as it was when
// the tool was chosen, Enter (or another tool) keeps them all as one undo step. Either way
// the tool that was in force before comes back.
#pragma once

#include <cstdint>

#include "rtx/tools/PenDrawOp.h"

class MaskColorPickup : public PenDrawOp {
 public:
  // backup: the mask as it was at the start and before the last pick, two planes long.
  MaskColorPickup(int32_t id, int32_t returnId, unsigned char* backup);
  ~MaskColorPickup() override;
  bool BeginStroke() override;
  int32_t OnKey() override;
  int32_t QueryToolChange(int32_t command) override;
  // Puts the mask back as it was at the start.
  void Cancel() override;
  // Keeps the picks as one undo step.
  void CancelAll() override;
  void OnViewDeactivate() override;
  bool IsInputActive() override { return true; }
  // The colour-match settings changed: the last pick again on the mask from before it.
  void RefreshPick();

 private:
  void Finish();
  int32_t returnId_;
  KeyHintPushes hints_;
  unsigned char* backup_;
  uint32_t planeBytes_;
  uint32_t startFlags_;
  int64_t picked_ = -1;
  bool returnAtFinish_ = true;
};

// Makes the pick tool for 172 or 173 over the current picture (given a mask plane when it
// has none). Without the memory to keep the mask for taking it back it says so (32761),
// the previous tool comes back and no tool is made (null).
EdBase* MakeMaskColorPickup(int32_t id);
// Tests: the allocator of the mask backup (null: the program's own).
void SetMaskPickAllocator(void* (*allocate)(uint32_t bytes));
// Told after every pick (the panel then offers to repeat it); null: nobody.
void SetMaskPickListener(void (*picked)());
// Registers the maker for 172 and 173.
void InstallMaskColorPickup();
