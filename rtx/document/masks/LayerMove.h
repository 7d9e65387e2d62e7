// The layer move tool (34, key M): the layer under the pointer is outlined and follows a
// drag; the arrow keys nudge it; its context menu places it at the picture's corners, edges
// or centre. Ctrl keeps the topmost layer under the pointer outlined, Shift moves the mask
// plane instead. A press where no layer lies drags the background layer's content inside
// the canvas. A drag that ends over another document's window copies the layer there as a
// new layer. Each move is one undo step. Under the limited drag display of the move settings
// a dragged layer shows only in the drag window about the pointer until it is put down.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/PenDrawOp.h"

class VDefLayer;
class VDefLayerList;

enum : int32_t {
  kLayerMoveTool = 34,
  // The placements of the tool's context menu.
  kLayerPlacementFirst = 10110,
  kLayerPlacementLast = 10120,
};

// Where a placement command puts a w x h layer on a W x H picture, from its place (x, y);
// false for a command that is not a placement.
bool PlacementOrigin(int32_t command, int32_t W, int32_t H, int32_t w, int32_t h, int32_t* x, int32_t* y);

class LayerMove : public PenDrawOp {
 public:
  LayerMove();
  ~LayerMove() override;
  int32_t OnButton() override;
  int32_t QueryToolChange(int32_t command) override;
  void OnMouseMove() override;
  bool BeginStroke() override;
  void StrokeTo() override;
  void EndStroke() override;
  int32_t OnKey() override;
  void OnModifierKeys(uint32_t bits) override;
  bool WantsContextMenu() override;
  bool CanEndOnOtherView() override;
  void DrawFeedback(const EdRect* rect) override;
  void FlushPending() override;
  void OnViewDeactivate() override;
  void OnViewActivate() override;
  bool IsInputActive() override { return true; }

  // The table index of the outlined layer (-1 none, 0 the background) and whether Shift
  // chose the mask plane: for the tests.
  int32_t Highlight() const { return highlight_; }
  bool MaskMode() const { return maskMode_; }

 private:
  struct Entry {
    VDefLayer* layer;
    bool visible;
    EdRect rect;
  };
  void RebuildTable();
  // The topmost visible layer above the background that holds the point; 0 for none.
  int32_t LayerIndexAt(int32_t x, int32_t y) const;
  void SetHighlight(int32_t index);
  EdRect OutlineRect(int32_t index) const;
  // The highlighted layer moved to (x, y) as one undo step.
  void MoveLayerTo(int32_t x, int32_t y);
  // The background's pixels or the mask plane shifted by the drag's offset, one undo step.
  void ShiftPlane(bool mask, int32_t dx, int32_t dy);
  // The copy of the dragged layer dropped on another document's picture.
  void DropIntoOtherPicture();
  // Under the limited drag display: the dragged layer goes to `to` and shows only in the
  // drag window; where it showed before, the picture is composed without it.
  void MoveLayerShownIn(const EdRect& to, const EdRect& window);
  void EndDrag();

  std::vector<Entry> table_;
  vdatadef* tablePicture_ = nullptr;
  int32_t highlight_ = -1;
  int32_t fixed_ = -1;
  bool maskMode_ = false;
  bool outlineShown_ = false;
  EdRect outline_ = {};
  // The drag.
  bool dragging_ = false;
  VDefLayer* layer_ = nullptr;       // null: the background's pixels or the mask plane
  vdatadef* source_ = nullptr;       // the picture the drag started on
  void* step_ = nullptr;             // the layer step kept from the press
  int32_t startX_ = 0, startY_ = 0;  // the rectangle's origin at the press
  int32_t grabX_ = 0, grabY_ = 0;    // pointer minus origin at the press
  EdRect moved_ = {};                // where the dragged image lies now
  bool frameShown_ = false;          // the XOR frame of a background or mask drag
  // The limited drag display: the layer shows only in the drag window about the pointer,
  // shownPart_ since the first move of the drag (empty: nowhere).
  bool limited_ = false;
  bool limitedStarted_ = false;
  EdRect shownPart_ = {0, -1, 0, -1};
  bool leftSource_ = false;          // the pointer went to another document's view
  bool dropTarget_ = false;          // that view's picture takes the layer
  bool pushedHints_ = false;
  uint32_t savedWriteModes_ = 0;
};

// Registers the maker for 34.
void InstallLayerMoveTool();
