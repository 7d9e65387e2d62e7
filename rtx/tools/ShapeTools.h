// The figure tools: lines (65), Bezier curves (69), rectangles (70) and ellipses (71).
// The paint bucket (72) fills the area of similar colour around a click in the paint colour;
// the colour picker (64) takes the colour under the pointer as the drawing colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtx/raster/Geometry.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/ShapeEditors.h"

enum : int32_t {
  kLineTool = 65,
  kBezierTool = 69,
  kRectangleTool = 70,
  kEllipseTool = 71,
  kPaintBucketTool = 72,
  kColourPickerTool = 64,
  kRepeatFigureCommand = 73,
};

// A connected input's first press released within this many milliseconds only starts the
// input (a quick click); held longer, its release fixes the dragged side.
constexpr uint32_t kQuickClickMs = 700;
// The paint bucket's sub-menu of the tools' context menus.
enum : int32_t { kPaintBucketMenu = 4 };

// The figure tools: lines and polylines (65), Bezier curves (69), rectangles (70) and
// ellipses (71). A figure is made in two phases: the input (a drag; for polylines and
// curves clicks) shows an inverted outline and stores the figure as the last figure; then,
// unless figures are drawn at once, a point editor opens on it (Enter, a press away from
// it or another tool draws it; '.' or a right click throws it away). Drawing is one undo
// step with the current pen, in the fill and outline the tool's settings give.
class Vector : public EdBase {
 public:
  // repeat: open the editor on the stored figure of this tool at once (command 73). shape:
  // the figure tool whose input and editor serve (0: the tool's own).
  Vector(int32_t id, bool repeat, int32_t shape = 0);
  int32_t OnButton() override;
  int32_t QueryToolChange(int32_t command) override;
  void OnMouseMove() override;
  // Ctrl held while a line or curve is being put in: drags scroll the view instead of
  // adding points.
  void OnModifierKeys(uint32_t bits) override;
  int32_t OnKey() override;
  void DrawFeedback(const EdRect* rect) override;
  void HideFeedback() override;
  void ShowFeedback() override;
  // Draws the stored figure into the picture.
  void Commit() override;
  // Throws the figure (or the input) away.
  void Cancel() override;
  // Accepts the figure being edited; ends a polyline's input and draws it.
  void CancelAll() override;
  PolylineEd* Editor() { return editor_.get(); }

 protected:
  void OpenEditor();
  void Accept();
  void DropEditor();
  int32_t shape_;
  // The figure always goes to its editor, whatever the draw-at-once setting says; the
  // editor keeps it inside the picture.
  bool editRequest_ = false;
  bool clampEditor_ = false;
  std::unique_ptr<PolylineEd> editor_;

 private:
  void DrawBand();
  void HideBand();
  std::vector<ShapePoint> BandPoints() const;
  // The band as an outline record: an arc for the ellipses, else the band's points.
  OutlineRecord BandOutline() const;
  void FinishInput();
  void FinishFigure();
  // The stored figure drawn into the planes being painted (the current layer's inside its
  // scope, at its own points).
  void DrawCommitted();
  void PushInputHints();
  void PopInputHints();
  // The information window during the input: a polyline's last side (its width and height
  // counted in pixels, its length and direction) and the points it may still take; a
  // rectangle's size; an ellipse's radii, after its size also the angle being set.
  void StartInfo();
  void ShowInfo();
  // The pointer of the input: the filling pointer where only a fill is drawn, the outline
  // pointer otherwise; the trimming's frame pointer.
  int32_t InputCursor() const;
  void EndInput();
  // After an ellipse's size, clicks may set its turn (stage 1, when asked for) and the start
  // (2) and end (3) of a free arc; the pointer's direction from the centre sets the value.
  void SetStagedAngle(int32_t x, int32_t y);
  int32_t stage_ = 0;
  EllipseOutline staged_ = {};
  int32_t maxPoints_ = 2;
  // The tool's own key hint, then the input's (popped when the input ends), then the
  // editor's (popped when it goes).
  KeyHintPushes hints_;
  bool inputHints_ = false, editorHints_ = false;
  // A figure is drawn through the mask, never by its own area (that mode is for images).
  WithheldWriteModes withheld_{130};
  bool active_ = false;    // an input runs
  InputBroadcast input_;   // the other document windows are told of it
  bool scrolling_ = false, scrollAnchored_ = false;
  int32_t scrollX_ = 0, scrollY_ = 0;  // view point of the last scroll step
  // A polyline's or curve's first press: released within 700 ms it only starts the input.
  bool quickClickArmed_ = false;
  uint32_t pressTick_ = 0;
  bool bandShown_ = false;
  std::vector<ShapePoint> path_;  // the fixed points of the input
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  uint32_t modifiers_ = 0;
};

// One press is one fill and one undo step; a press where no region is found changes
// nothing and keeps no undo step. Ctrl-drags scroll.
// A picture pasted while the bucket is chosen ("タイルに貼り付け", 4; a drawing with 39), or
// a part called up through the fill palette's "部品..." (13), becomes its tile: the fills
// then repeat it from the picture's top-left corner, and the fill palette's sample shows
// it. Any change of a pen or colour setting puts the tile away: the bucket fills with the
// paint colour again.
class Paint : public PenDrawOp {
 public:
  Paint();
  ~Paint() override;
  bool BeginStroke() override;
  void OnPenSettingsChanged() override;
  // Takes over the planes of image (in the picture's depth) as the tile, which the fills
  // then use (UseFloatAsPattern).
  void UseTile(const Colorpctldef& image);
  // A part chosen from the pattern library becomes the tile; false when none was chosen.
  bool CallPartAsTile();
  // The fills use the tile held, when one is; the fill palette is told to show it.
  void UseFloatAsPattern();
  // The tile held; no pixels while the bucket fills with the paint colour.
  const Colorpctldef& Tile() const { return tile_; }
  // The right button opens the bucket's menu: paste as the tile, call up a part.
  bool WantsContextMenu() override { return true; }

 private:
  Colorpctldef tile_ = {};
  KeyHintPushes hints_;
};

// The value under the pointer at (x, y) of the current picture, which the picks take: the
// level of the mask plane while the picture shows it (a set bit of a 1-bit mask is 255), of
// the transparency plane likewise, else the pixel (0xRRGGBB on 24 bits, the palette index or
// the bit). 0 outside the picture.
uint32_t PickValue(int32_t x, int32_t y);

// A press inside the picture takes its colour as the drawing and the paint colour (a
// palette picture: the index); the release goes back to the tool in force before, unless
// Shift was held at the press.
class ColorPickup : public PenDrawOp {
 public:
  explicit ColorPickup(int32_t returnId);
  bool BeginStroke() override;
  void EndStroke() override;
  // Over the picture the information window shows the colour under the pointer.
  void OnMouseMove() override;
  bool IsInputActive() override { return true; }

 private:
  int32_t returnId_;
  KeyHintPushes hints_;
  bool picked_ = false;
  bool stay_ = false;
};

EdBase* MakeShapeTool(int32_t id);
// The next figure tool made opens its editor on the stored figure (command 73).
void RequestFigureRepeat();
