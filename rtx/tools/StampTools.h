// The stamp (76, key 0): presses an image onto the picture again and again along a drag:
// the selection's pixels when there is a selection (which stays as it was), else the chosen
// part of the stamp library, else a blank 16 x 16 square. The image is scaled and made
// partly transparent by the stamp settings; a frame under the pointer shows where the next
// press lands. A click presses once; a drag presses whenever the pointer has moved the
// minimum distance since the last press. Each drag is one undo step.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/PenDrawOp.h"

enum : int32_t {
  kStampTool = 76,
};

// The size a w x h stamp takes at the scale setting (percent; bit 31 off): false (unscaled)
// when the scale is off, negative or 100, or when a side would be 0 or above 9,998 pixels.
bool StampScaledSize(int32_t scaleSetting, int32_t w, int32_t h, int32_t* scaledW, int32_t* scaledH);
// The squared distance the pointer travels between presses, from the interval setting
// (pixels; bit 31 off): 0 presses at every move.
int32_t StampDistanceSquared(int32_t intervalSetting);
// Makes the stamp partly transparent by the transparency setting (percent; bit 31 off):
// 24-bit and grey stamps get an 8-bit mask of their own (from the 8-bit mask of the source,
// else opaque) whose every byte m becomes (100 - t) x m / 100. False without memory.
bool ApplyStampTransparency(Colorpctldef* stamp, int32_t transparencySetting);

class StampTool : public PenDrawOp {
 public:
  // Takes over the planes of source.
  explicit StampTool(const Colorpctldef& source);
  ~StampTool() override;
  int32_t OnButton() override;
  int32_t QueryToolChange(int32_t command) override;
  void OnMouseMove() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  void DrawFeedback(const EdRect* rect) override;
  void Cancel() override;
  void OnMouseLeave() override;
  void OnViewDeactivate() override;
  bool IsInputActive() override { return true; }

  // The prepared stamp (the tests look at it).
  const Colorpctldef& Stamp() const { return stamp_; }

 private:
  void Prepare();
  void ShowFrame(bool on);
  void StampAt();

  Colorpctldef source_ = {};
  Colorpctldef stamp_ = {};
  EdRect rect_ = {0, -1, 0, -1};
  bool frameShown_ = false;
  bool stroking_ = false;
  bool stamped_ = false;
  bool haveLast_ = false;
  int32_t lastX_ = 0, lastY_ = 0;
  int32_t minDistanceSquared_ = 0;
  bool pushedHints_ = false;
};

// Makes the stamp over the current picture (null without a picture that takes one).
EdBase* MakeStampTool(int32_t id);
