// The base of the tools that paint or pick along a pointer stroke: a press begins a stroke,
// each pointer move while a button is held is one segment, the release ends it. It gives
// the painting tools the Shift lock to a horizontal or vertical line and hand scrolling
// while Ctrl is held.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/tools/EdBase.h"

// Pen flags of PenDrawOp.
enum : uint32_t {
  kPenDrawCtrlScrolls = 0x01,
  kPenDrawUsesTablet = 0x02,
  kPenDrawTabletStroke = 0x04,
  kPenDrawEraserEnd = 0x08,
  kPenDrawTabletCursorMessages = 0x10,
};

// EdBase flags the painting tools keep for the length of a stroke.
enum : uint32_t {
  kToolFirstSegment = 0x02,
  kToolStrokeRunning = 0x04,
};

class PenDrawOp : public EdBase {
 public:
  PenDrawOp();
  int32_t OnButton() override;
  void OnMouseMove() override;
  void OnModifierKeys(uint32_t bits) override;
  int32_t OnKey() override;

  // Starts a stroke at the current picture point; true: the stroke began. The base begins
  // a Ctrl scroll when that is on.
  virtual bool BeginStroke();
  virtual void EndStroke();
  virtual void StrokeTo();
  virtual void OnPenSettingsChanged();

  // While a stroke runs (the view is deactivated): the stroke is dropped as it stands.
  void AbortStroke();
  // Shift held: the first three moves lock to the nearer axis, the fourth fixes the axis for
  // the rest of the stroke.
  void ApplyShiftLock();
  bool StrokeInProgress() const { return strokeInProgress_ != 0; }

 protected:
  uint32_t penFlags_ = 0;
  int32_t scrollStartX_ = 0, scrollStartY_ = 0;
  EdRect segment_ = {};  // left: last x, right: new x, top: last y, bottom: new y
  int32_t strokeInProgress_ = 0;
  int32_t shiftLockEnabled_ = 0;
  uint8_t shiftAxis_ = 0;
  int32_t ctrlScrolling_ = 0;
  int32_t shiftLockValue_ = 0;
  int32_t ownCursor_ = 0;
};

// The key hints of the painting tools: Ctrl scrolls (or repeats the spray), Shift locks
// the stroke to an axis.
extern const char kScrollKeyHint[];
extern const char kRepeatKeyHint[];
extern const char kAxisKeyHint[];

// The changed picture rectangle is redrawn on the current view (layers re-composited).
void RedrawStrokeRect(const EdRect& rect);
// While the transparency plane is edited, clips the rectangle to the current layer's and
// answers whether anything remains; otherwise true.
bool RectInEditableArea(EdRect* rect);
// Whether a stroke can be painted on the current picture: pictures neither 24-bit nor grey
// need no coverage; the others need the stroke coverage plane.
bool CanPaintStroke();
// The picture's transparency plane is edited while its transparent area is protected: the
// painting tools refuse their strokes.
bool ProtectedTransparencyEdit(const vdatadef* p);
// A painted stroke puts the picture's basic (line) colour in front of its last-used colours:
// the 24-bit value, or the palette index on other pictures.
void AddBasicColourToLastUsed();
// The painting tools do not paint in write mode '2' (130): it becomes '7' (131).
void LeaveKeepUnderWriteMode();
// The normalised rectangle of a segment grown by a w x h tip: w / 2 and h / 2 to the left
// and top, w - w / 2 and h - h / 2 to the right and bottom.
EdRect SegmentBox(const EdRect& segment, int32_t w, int32_t h);
