// The base of the tools that paint or pick along a pointer stroke: a press begins a stroke,
// each pointer move while a button is held is one segment, the release ends it. It gives
// the painting tools the Shift lock to a horizontal or vertical line and hand scrolling
// while Ctrl is held.
#pragma once

#include <cstdint>
#include <optional>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"

// Pen flags of PenDrawOp.
enum : uint32_t {
  kPenDrawCtrlScrolls = 0x01,
  kPenDrawUsesTablet = 0x02,
  kPenDrawTabletStroke = 0x04,
  kPenDrawEraserEnd = 0x08,
  kPenDrawTabletCursorMessages = 0x10,
  kPenDrawPaintsLayer = 0x20,  // paints the current layer's own planes (PaintLayerScope)
  // lays paint of its own, also past the layer's edge (the layer grows for the stroke); the
  // retouching tools work on the pixels there are and stay within the layer
  kPenDrawGrowsLayer = 0x40,
};

// EdBase flags the painting tools keep for the length of a stroke.
enum : uint32_t {
  kToolFirstSegment = 0x02,
  kToolStrokeRunning = 0x04,
};

class WTablet;

class PenDrawOp : public EdBase {
 public:
  PenDrawOp();
  ~PenDrawOp() override;
  int32_t OnButton() override;
  void OnMouseMove() override;
  void OnModifierKeys(uint32_t bits) override;
  int32_t OnKey() override;
  // The tablet reported another cursor near it: CheckTabletCursor.
  void OnTabletCursorChange() override;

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

  // The tablet context of the painting tools (one, opened by the tool that paints and
  // closed with it): opened when the tool uses the tablet, the tablet option is on (bit 7
  // of the pressure options), a view is current and the library is there.
  void OpenTablet();
  void CloseTablet();
  // At a stroke's start: the pressure ranges are read again and the queue flushed to its
  // last packet; true (pen flag 0x04, 0x08 for the eraser end) when the stroke is made
  // with the tablet, its pressure then in the event block.
  bool QueryTabletCursor();
  // After a tablet cursor change (at the release when it came during input): the cursor
  // now near the tablet is read from the queue; when it is another than the last one, the
  // cursors' settings are exchanged (SwitchTabletCursorSettings) and the new cursor's tool
  // is chosen unless it is this one.
  void CheckTabletCursor();
  bool TabletStroke() const { return (penFlags_ & kPenDrawTabletStroke) != 0; }
  bool EraserEndStroke() const { return (penFlags_ & kPenDrawEraserEnd) != 0; }

 protected:
  // The tool's own pointer: the view shows it from now on, and again when Ctrl is let go.
  void UseOwnCursor(int32_t code);

  uint32_t penFlags_ = 0;
  int32_t scrollStartX_ = 0, scrollStartY_ = 0;
  EdRect segment_ = {};  // left: last x, right: new x, top: last y, bottom: new y
  int32_t strokeInProgress_ = 0;
  int32_t shiftLockEnabled_ = 0;
  uint8_t shiftAxis_ = 0;
  int32_t ctrlScrolling_ = 0;
  int32_t shiftLockValue_ = 0;
  int32_t ownCursor_ = 0;
  int32_t tabletCheckPending_ = 0;
  int32_t firstTabletCheck_ = 1;

 private:
  // The press and release on the planes the tool paints (the layer's inside a layer scope).
  int32_t ButtonOnPlanes();
};

// Around every call into a painting tool while a layer with planes of its own is current:
// the tool paints the layer's planes (LayerPlaneScope), the event block's points are the
// layer's own for the length of the call, and what the call redrew is shown in the document
// (re-composited) when the scope ends. Does nothing on the background.
class PaintLayerScope {
 public:
  // on false: nothing changes (the tool does not paint).
  explicit PaintLayerScope(bool on = true);
  ~PaintLayerScope();
  PaintLayerScope(const PaintLayerScope&) = delete;
  PaintLayerScope& operator=(const PaintLayerScope&) = delete;
  // False: the layer's planes cannot be painted (the undo buffers could not take its size).
  bool Ready() const { return !planes_->Active() || planes_->Ready(); }

 private:
  std::optional<LayerPlaneScope> planes_;
  int32_t dx_ = 0, dy_ = 0;
};
// The offset from the current plane's points to the document's (0 outside a layer scope).
void PlaneToDocumentOffset(int32_t* dx, int32_t* dy);

// The tablet context while a painting tool holds one, else null.
WTablet* CurrentTablet();
// The program became active (1) or inactive (0): an open tablet context is brought to the
// top and enabled, or disabled.
void EnableTabletContext(int32_t flag);
// Empties the tablet queue of up to 40 packets (a tablet stroke's end).
void DrainTabletQueue();
// At most this many tablet packets are taken at one pointer move.
constexpr int32_t kTabletPacketsPerMove = 40;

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
// The retouching tips paint in write mode '7' (131) alone: any other becomes it.
void UseMaskWriteMode();
// The normalised rectangle of a segment grown by a w x h tip: w / 2 and h / 2 to the left
// and top, w - w / 2 and h - h / 2 to the right and bottom.
EdRect SegmentBox(const EdRect& segment, int32_t w, int32_t h);
