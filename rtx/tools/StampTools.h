// The stamp (76, key 0): presses an image onto the picture again and again along a drag:
// the selection's pixels when there is a selection (which stays as it was), else the chosen
// part of the stamp library, else a blank 16 x 16 square. The image is scaled and made
// partly transparent by the stamp settings; drawn under the pointer, it shows where and how
// the next press lands. A click presses once; a drag presses whenever the pointer has moved
// the minimum distance since the last press. Each drag is one undo step.
//
// The stamp roller (83, key -) presses the parts of a stamp-roller set one after the other,
// each the next part's natural distance from the last (scaled by the roller interval); the
// set's interval, scale and transparency are the settings while it is chosen, and changes
// go back into the set when it is put away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/PenDrawOp.h"

enum : int32_t {
  kStampTool = 76,
  kStampRollerTool = 83,
};

// The stamp's turns (the cells of the stamp panel's turn buttons).
enum : int32_t {
  kStampTurnLeft = 0,
  kStampTurnRight = 1,
  kStampFlip = 2,    // upside down
  kStampMirror = 3,  // left to right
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
// Turns image (pixels and mask) by kind in place; a quarter turn gives it new planes. False
// when memory is short: the image stays as it was.
bool TurnStampImage(Colorpctldef* image, int32_t kind);
// The squared distance between a roller's presses: a quarter of the sides of the part just
// pressed and of the next one, in percent of the interval setting unless that is off.
int32_t RollerDistanceSquared(int32_t intervalSetting, int32_t lastW, int32_t lastH, int32_t nextW, int32_t nextH);

class PictStamp : public PenDrawOp {
 public:
  // Takes over the planes of source.
  explicit PictStamp(const Colorpctldef& source);
  ~PictStamp() override;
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
  // The right button offers "呼出終了(X)", which floats the stamp's image as the selection
  // (the roller has no such menu).
  bool WantsContextMenu() override { return toolId == kStampTool; }

  // kind -1 applies the scale and transparency settings again, 0-3 turn the stamp (the
  // kStampTurn... kinds); asked during a stroke, it waits for the stroke's end.
  void ApplyStampTransform(int32_t kind);
  // Rebuilds the stamp from its source after the transparency changed.
  void ResetStamp() { ApplyStampTransform(-1); }
  // An image of the picture's depth becomes the stamp, which takes over its planes; false
  // (the stamp stays, the image is the caller's) while a stroke runs.
  bool UseImage(const Colorpctldef& part);

  // The prepared stamp (the tests look at it).
  const Colorpctldef& Stamp() const { return stamp_; }

 protected:
  // Runs a transform on the images the tool holds.
  virtual void TransformImages(int32_t kind);
  // Called after each press.
  virtual void AfterStamp() {}
  void Prepare();

  Colorpctldef source_ = {};
  Colorpctldef stamp_ = {};
  int32_t minDistanceSquared_ = 0;

 private:
  void ShowFrame(bool on);
  void DrawPreview();
  void StampAt();

  EdRect rect_ = {0, -1, 0, -1};
  bool frameShown_ = false;
  bool stroking_ = false;
  bool stamped_ = false;
  bool haveLast_ = false;
  int32_t lastX_ = 0, lastY_ = 0;
  int32_t pendingTransform_ = kNoTransform;
  bool pushedHints_ = false;
  static constexpr int32_t kNoTransform = 255;
};

class PictStampRoller : public PictStamp {
 public:
  PictStampRoller();
  ~PictStampRoller() override;
  bool BeginStroke() override;
  // Loads the set named in the settings, else the first set (whose name then becomes the
  // current one); the parts whose names no longer match the library are left out.
  void LoadRollerSet();
  // Writes changed interval, scale or transparency back into the current set, once.
  void SyncSettings();
  int32_t Count() const { return (int32_t)sources_.size(); }
  int32_t Current() const { return current_; }
  // Part i as loaded (null beyond the count).
  const Colorpctldef* GetStamp(int32_t i) const;

 protected:
  void TransformImages(int32_t kind) override;
  void AfterStamp() override;

 private:
  void FreeParts();
  // Moves part i into the tool's current stamp and source, or back out.
  void SwapIn(int32_t i);

  // The parts not current; the current one lives in source_ and stamp_.
  std::vector<Colorpctldef> sources_, prepared_;
  int32_t current_ = 0;
  std::string setName_;
  // The set's library as it was when its parts were read: a library changed since (a part
  // deleted or renamed in the parts manager) is read again before the next stroke.
  std::string libraryPath_;
  FILETIME libraryWritten_{};
  int32_t loaded_[3] = {};
  bool stored_ = true;
  int32_t saved_[3] = {};
};

// Makes the stamp over the current picture (null without a picture that takes one).
EdBase* MakeStampTool(int32_t id);
// Makes the stamp roller over the current picture.
EdBase* MakeStampRollerTool(int32_t id);

// The stamp panel's choice: the stamp library's chosen part (the settings' stamp position) is
// loaded for the picture and waits until the view has painted, when the stamp in force
// takes it (TakePendingStampImage, the deferred command 12). False (nothing waits) when it
// cannot be loaded in the picture's depth.
bool PrepareFloatFromSource();
void TakePendingStampImage();
