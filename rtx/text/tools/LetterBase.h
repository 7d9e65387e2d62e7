// What both text tools share: the anchor and the text's frame with its four handles, moving
// the text by the frame's edge and resizing the frame by a handle, the hit test and the
// cursor over the text, the preview image, whether a committed text becomes a layer, and the
// re-edit of a layer's text (the layer lifted out of the composite while it is edited).
#pragma once

#include <cstdint>

#include "rtx/text/tools/TextCommit.h"
#include "rtx/text/tools/TextLayout.h"
#include "rtx/tools/EdBase.h"

// The hit test's answers (the line-text tool answers a character index inside its text).
enum : int32_t {
  kTextHitOutside = -1,
  kTextHitInside = 1,
  kTextHitHandle = 0x4000,  // + the handle: top-left, bottom-left, bottom-right, top-right
  kTextHitEdge = 0x8000,    // the frame's edge: the text moves
};

// The view cursors over a text.
enum : int32_t {
  kTextCursorHandle = 4,       // a handle of a box text
  kTextCursorMove = 5,         // the edge, or the handle of a one-character text
  kTextCursorOutside = 9,
  kTextCursorDrag = 16,
  kTextCursorInsideVertical = 41,
  kTextCursorInsideHorizontal = 42,
  kTextCursorSizeHorizontal = 62,
  kTextCursorSizeVertical = 63,
};

// The information window's rows while a text is dragged (pointer and offset), and after.
enum : uint32_t { kTextDragInfo = kInfoPointer | kInfoOffset, kTextIdleInfo = kInfoPointer };

class LetterBase : public EdBase {
 public:
  explicit LetterBase(bool boxTool);
  ~LetterBase() override;
  // A re-edited text ends on its own view.
  bool CanEndOnOtherView() override;
  // Leaving the picture's view ends the text there: what was typed goes into this picture
  // (a re-edited layer replaced or put back as it was), never into the one activated next.
  void OnViewDeactivate() override;
  // A stamped text stays selected for the selection tools and for "図形の複写"; any other
  // tool puts it down where it lies.
  int32_t QueryToolChange(int32_t command) override;
  // The text waits while undo, save and the layer commands run (the pixels hold nothing of
  // it yet); a stamped text's selection lifted meanwhile (a shadow, a transparency) is put
  // down first, so that its step comes before theirs.
  void FlushPending() override;
  bool WorksOnSelection() const override { return false; }

  // The text operations the Edit menu, the text panel and the symbol window reach.
  virtual int32_t GetTextLength() const = 0;
  // -1: nothing of the typed text to take back; 1 its undo; 16 its redo.
  virtual int32_t TextUndoState() const = 0;
  virtual bool DoTextCommand(int32_t command) = 0;
  virtual void ApplyTextStyle(bool showCaret) = 0;
  virtual void TextSettingsChanged() = 0;
  // The text's frame, picture coordinates, inclusive (right < left: no text).
  virtual EdRect Frame() const = 0;
  // kTextHitOutside, kTextHitInside, kTextHitHandle + n or kTextHitEdge for the picture point
  // (the handles are found at the view pointer).
  virtual int32_t HitTest(int32_t x, int32_t y) const;
  // After a handle drag: the text is fitted into the frame as the drag left it.
  virtual void FitToFrame(const EdRect& before, const EdRect& after) = 0;

  POINT Anchor() const { return anchor_; }
  // Where a new text starts for a press at (x, y): with Ctrl at the last click point of the
  // tools, as a figure joins the last one; the press is the last click point from then on.
  static POINT AnchorForNewText(int32_t x, int32_t y);
  bool Dragging() const { return drag_ != kNoDrag; }
  // The loaded text belongs to this layer: it is lifted out of the composite while edited.
  void MarkReEdit(uint32_t layer);
  // 0 a new text, 2 a layer's text loaded and unchanged, 1 changed since.
  int32_t ReEditState() const { return reEditState_; }
  // The layer lifted out of the composite while its text is edited again (0 none).
  uint32_t ReEditLayer() const { return reEditLayer_; }

 protected:
  // A press on the frame's edge or a handle (the hit test's answer): a handle of a text of two
  // or more characters resizes the frame, anything else moves the text.
  void StartDrag(int32_t hit, int32_t characters);
  // A mouse move while dragging (true), else the cursor follows the text under the pointer.
  bool DragOrTrackCursor(int32_t characters);
  // The release: true when a drag ended here.
  bool EndDrag(int32_t characters);
  // The frame with its handles (while resizing: the frame the drag makes), inverted over
  // the picture; while the text moves, only its preview shows.
  void DrawTextFrame() const;
  // The text's frame and preview with room for the handles.
  EdRect TextArea() const;
  void RepaintText(const EdRect& before) const;
  void FreePreview();

  bool CanMakeTextLayer() const;
  // Composes the text and stamps it or makes or replaces the layer; the re-edited layer is
  // the one replaced. False when nothing was composed (a re-edit then goes on).
  bool CommitTextLayer(TextCommitRequest& request, EdRect* repaint);
  void MarkTextChanged();
  // A lifted layer goes back unchanged; the text is a new one again.
  void EndReEdit();
  // The edited layer is back in place: the text panel offers 新規ﾚｲﾔｰ again.
  void LayerPutBack();

  LineLetterImage engine_;
  POINT anchor_{0, 0};
  // The composed preview of the text and its place in the picture.
  Colorpctldef preview_{};
  POINT previewAt_{0, 0};
  bool previewValid_ = false;

 private:
  enum Drag { kNoDrag, kMoving, kResizing };
  void ShowCursorFor(int32_t hit, int32_t characters);
  EdRect ResizedFrame(int32_t dx, int32_t dy) const;
  void MoveTo(POINT to);

  const bool boxTool_;
  Drag drag_ = kNoDrag;
  POINT pressAt_{0, 0};
  POINT savedAnchor_{0, 0};
  POINT savedPreviewAt_{0, 0};
  EdRect savedFrame_{0, -1, 0, -1};
  EdRect resizeTo_{0, -1, 0, -1};
  int32_t handle_ = -1;
  KeyHintPushes hints_;
  uint32_t reEditLayer_ = 0;
  int32_t reEditState_ = 0;
};

// A stored text's colour (0xRRGGBB) with the current picture's nearest palette index in
// the top byte, as the cells hold colours.
uint32_t StoredTextColour(uint32_t rgb);
// A stored text's colours become the picture's again: `basic` (0xRRGGBB) its basic colour,
// the text's decoration colour its ground colour (shadow and border), each with its nearest
// palette index.
void TakeStoredTextColours(const void* text, uint32_t basic);
