// The hand scroll and the magnifier, the temporary tools that commands 10 and 33 (keys W
// and Q) make over the current tool.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/EdBase.h"

enum : int32_t {
  kPalmScrollTool = 10,
  kRectZoomTool = 33,
  kPalmScrollSuspensionCursor = 10,
  kRectZoomSuspensionCursor = 12,
};

class PalmScroll : public TemporaryTool {
 public:
  PalmScroll();
  ~PalmScroll() override;
  int32_t OnButton() override;
  // Every pointer move reaches the tool: the cursor shows whether there is anything to
  // scroll.
  bool IsInputActive() override { return true; }
  void OnMouseMove() override;
  int32_t OnKey() override;
  void DrawFeedback(const EdRect* rect) override;
  void OnZoomChanged() override;
  void OnModifierKeys(uint32_t) override {}
  void Cancel() override {}

 protected:
  void PushKeyHints() override;

 private:
  bool WholePictureVisible() const;
  POINT ScreenPoint() const;
  bool dragging_ = false;
  POINT last_ = {};
  int32_t cursor_ = 22;
};

class RectZoom : public TemporaryTool {
 public:
  RectZoom();
  ~RectZoom() override;
  int32_t OnButton() override;
  void OnBeginInput() override;
  void OnMouseMove() override;
  int32_t OnButtonUp() override;
  int32_t OnRightButton() override;
  void DrawFeedback(const EdRect* rect) override;
  void Cancel() override;
  void OnModifierKeys(uint32_t bits) override;
  int32_t OnKey() override;
  void OnZoomChanged() override;
  const EdRect& Frame() const { return rect_; }

 protected:
  void PushKeyHints() override;

 private:
  EdRect rect_ = {};  // anchor x, end x, anchor y, end y
  bool shiftAtPress_ = false;
};

// The factory's maker of the two.
EdBase* MakeTemporaryTool(int32_t id);
