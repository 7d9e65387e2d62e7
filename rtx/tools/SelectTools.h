// The selection of the current picture and the tools that make and move it.
//
// A selection is a region of the picture (a mask over its bounding rectangle) shown with a
// marching outline. The first move lifts it: the selected pixels float over the picture
// (the place they left takes the background colour, unless Ctrl leaves a copy) until the
// selection is committed (Enter, a click outside, another tool), which is one undo step, or
// reverted (Esc), which puts the picture back as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectionTransform.h"

enum : int32_t {
  kRectSelectTool = 17,
  kFreeSelectTool = 18,
  kPolygonSelectTool = 19,
  kSameColourSelectTool = 20,
};

// How a new region meets the existing selection.
enum : int32_t {
  kRegionNew = 0,
  kRegionAdd = 1,
  kRegionSubtract = -1,
};

// A region: a byte mask (0 out, 255 in) over an inclusive picture rectangle.
struct SelectionRegion {
  EdRect rect = {0, -1, 0, -1};
  std::vector<uint8_t> mask;  // row-major, width x height of rect
  int32_t Width() const { return rect.right - rect.left + 1; }
  int32_t Height() const { return rect.bottom - rect.top + 1; }
  bool Empty() const { return mask.empty(); }
  bool Contains(int32_t x, int32_t y) const;
};

// The region of a rectangle with corners (x1, y1) and (x2, y2), cut to the picture.
SelectionRegion RectRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The inside of the closed polygon through the points (even-odd), cut to the picture.
SelectionRegion PolygonRegion(const std::vector<POINT>& points);
// The 4-connected region of similar colour around (x, y) (the colour-range settings).
SelectionRegion SameColourRegion(int32_t x, int32_t y);
// Combines b into a by the mode; the result is trimmed to its selected pixels (empty when
// none is left).
SelectionRegion CombineRegions(const SelectionRegion& a, const SelectionRegion& b, int32_t mode);

// The selection of the current picture. It works on the plane the user edits: the pixels of
// a picture of 1, 8 or 24 bits, the current layer's planes (its transparency moves with its
// pixels, and the layer grows to take in the picture while a selection floats on it), or
// the mask or transparency plane edited as a picture of grey levels (or bits). All answer
// false (nothing done) without such a plane or without a selection where one is needed.
// Whether the current picture can take a selection at all.
bool SelectionPossible();
bool SelectionExists();
bool SelectionLifted();
// A selection on a layer takes the displayed image (all shown layers made up) rather than
// the layer's own pixels: "表示イメージを選択対象にする" is on.
bool SelectionTakesDisplayedImage();
// Whether the selection's image carries a mask of its own: part of its rectangle is left
// out, or its edge is graded. A whole rectangle has none.
bool SelectionMasked();
const SelectionRegion& CurrentSelection();
bool SelectRegion(const SelectionRegion& region, int32_t mode);
bool SelectAllPicture();
// Everything selected but what the picture's mask protects: each pixel selected by the
// inverse of its mask value (a set bit of a 1-bit mask leaves it out). Without a mask plane,
// or while a plane of its own is edited, everything.
bool SelectAllOutsideMask();
// The same-colour region at (x, y) selected in a mode; made anew it keeps the point, and the
// same-colour settings learn whether "再選択" has a selection to run again.
bool SelectSameColourAt(int32_t x, int32_t y, int32_t mode);
// The longest lasso, in pixel steps, and the steps between two of its points.
constexpr int64_t kLassoStepLimit = 80000;
int64_t LassoStep(POINT a, POINT b);
// The region's pixels of the current picture's background colour leave it (a lasso fitted
// snugly to its content).
void LeaveOutBackground(SelectionRegion* region);
// A same-colour selection made anew and not lifted is selected again from its point with
// the settings as they are now; true when it ran.
bool ReselectSameColour();
// The same-colour selection tool in force selects again.
void RedoSameColourSelection();
// "再選択" and a settings change with automatic selection: the selection tool in force runs
// its pending action, the same-colour selection again.
void RunSelectionToolAction();
// Everything not selected becomes the selection (a lifted one is committed first).
bool InvertSelection();
// The selection moves to an offset from where it was lifted; the first move lifts it,
// leaving a copy when copy is true. With around, a move drag's pointer under the limited drag
// display ("一部分のみ" and "輪郭付き"), the floating pixels show only in the drag window
// about it and only the part the window left and the part it covers now are drawn again,
// until ShowWholeSelection.
bool MoveSelectionTo(int32_t dx, int32_t dy, bool copy, const POINT* around = nullptr);
// The floating pixels shown whole again after a move drag under the limited drag display.
void ShowWholeSelection();
// Whether move drags show only the drag window (the move mode's bits 2 and 4), and whether
// they keep the selection's outline (bit 2).
bool LimitedDragDisplay();
bool OutlineKeptInDrags();
// The drag window: a square of s + 1 picture pixels centred on (x, y), s being the drag-window
// size setting divided by zoom / 16 at zooms of 16 and above, cut to rect; false when none of
// it is left. The clipped form also cuts it to the visible part of the view.
bool DragWindow(const EdRect& rect, int32_t x, int32_t y, EdRect* window);
bool DragWindowClipped(const EdRect& rect, int32_t x, int32_t y, EdRect* window);
// The offset of a lifted selection from where it was lifted.
POINT SelectionOffset();
// Writes a lifted selection into the picture as one undo step and forgets the selection.
bool CommitSelection();
// Puts the picture back as it was before the lift and forgets the selection.
void RevertSelection();
// The selected pixels take the background colour (one undo step); the selection goes.
bool DeleteSelection();
// Cutting a lifted selection out (its first move without Ctrl, a transform, a shadow, a
// deletion): the place it was lifted from takes the background colour in the current
// picture's plane under the selection's mask, given in rows of rect's width: mixed by the
// mask's grades, or wholly wherever it selects when binarise is set (a selection whose edge
// is not soft); on a layer whose transparent area is not protected the transparency is then
// cleared to nothing the same way. The work goes through a band image of at most bandBytes
// of pixel rows at a time. False without memory for the band (nothing changes).
constexpr uint32_t kCutBandBytes = 102400;
bool ClearUnderFloatMask(const EdRect& rect, const uint8_t* mask, bool binarise, uint32_t bandBytes = kCutBandBytes);
// The selected pixels (with the region as mask) onto the clipboard; a floating selection is
// then put down where it floats. The selection stays selected.
bool CopySelection();
bool CutSelection();
// The clipboard's picture, in the current picture's depth, floats at the visible top-left
// of the picture as a lifted selection.
// metafileOnly: only a drawing (enhanced metafile), drawn with soft edges and a mask.
bool PasteAsSelection(bool metafileOnly = false);
// A picture of the current picture's depth floats the same way (a part called up), or with
// its top-left corner at *at.
bool FloatPictureAsSelection(const Colorpctldef& picture, const POINT* at = nullptr);
// A picture just stamped into the current plane with its top-left corner at (x, y) (a
// committed text) becomes the selection where it lies, not lifted: the pixels it covers
// (where its mask is set; a bit image without a mask, where its bits are set) are selected.
// Put down as it lies it changes nothing and records no step; its first move lifts it as it
// does any selection. Its marching outline waits for a selection tool. False without a
// usable plane or when nothing of it lies on the picture.
bool SelectStampedPicture(const Colorpctldef& picture, int32_t x, int32_t y);
// The selected pixels with the region as an 8-bit mask, in planes of their own (freed with
// FreePictureBits); false without a selection.
bool SelectionPicture(Colorpctldef* out);
// Command 73 without a figure to repeat: the selection's image is put down and a copy of it
// floats in the middle of the visible picture. False without a selection.
bool RepeatSelectionImage();
// Command 25, the stamp's "呼出終了(X)": the stamp's image as it is pressed (scaled, turned
// and made transparent) stops being pressed and floats in the middle of the visible
// picture as the selection of the selection tool of the current kind. False when the
// current tool is not the stamp or the image cannot float.
bool EndStampCallUp();
// The parts commands of the selection: 5 calls a part up as a floating selection, the tool
// in force making way only once a part is chosen, so that a call-up given up leaves it in
// force; 29 registers the selection as a part, 10048 as a tile, 10049 as a pen tip.
bool CallPartAsSelection();
// The name the selection came with (a part's, or the clipboard picture's); empty for one
// made in the picture.
const char* SelectionName();
bool RegisterSelectionAsPart(int32_t command);
// Forgets the selection without touching the picture (the picture went away).
void ForgetSelection();
// The picture is going away: its selection and its last polygon go with it. A picture made
// later may be given the same memory and must not find them as its own.
void ForgetSelectionsOf(const vdatadef* picture);
// The floating pixels as a filter or the undo fader changes them: a working copy in picture
// rows (pixel rows of rowBytes, mask rows of maskRowBytes, both multiples of 4; mask 0 out,
// 255 in) over rect. A selection not yet lifted is lifted as a copy, so the picture looks the
// same. False without a selection or memory. While the copy is open the selection is being
// changed: it ends with EndFloatingChange.
struct FloatingPixelsView {
  uint8_t* pixels = nullptr;
  uint8_t* mask = nullptr;
  int32_t width = 0, height = 0, bpp = 0, rowBytes = 0, maskRowBytes = 0;
  EdRect rect = {0, -1, 0, -1};
};
bool BeginFloatingChange(FloatingPixelsView* out);
// The working copy's pixels become the floating pixels, drawn into the picture.
void ShowFloatingChange();
// Ends the change: kept, the working copy's pixels and mask become the floating ones, which
// stay floating until the selection is committed (one undo step then) and which a later
// transform maps; not kept, the floating pixels go back to what they were and a selection
// that BeginFloatingChange lifted lies down again as it was.
void EndFloatingChange(bool kept);
// The undo fader on the floating selection the selection tool holds: its last change can be
// faded while its pixels differ from those kept from before that change and have their
// size. KeptEarlierPixels copies those kept pixels into rows of rowBytes (the working copy's
// layout); false when there are none to fade against.
bool CanUndoFade();
bool KeptEarlierPixels(uint8_t* rows, int32_t rowBytes);
// The transforms of the selection: commands 6 (scale), 7 (rotate), 22 (slide), 23
// (trapezoid) and 24 (free corners) put handles on its corners, whose drags map the
// selected pixels into the new shape (lifting the selection first); 0 takes the handles
// away; 9 runs the numeric dialog.
enum : int32_t {
  kScaleMode = 6,
  kRotateMode = 7,
  kNumericTransformCommand = 9,
  kSlideMode = 22,
  kTrapezoidMode = 23,
  kFreeCornerMode = 24,
  kDropBackgroundCommand = 27,
  kTrimToContentCommand = 140,
  kSelectionTransparencyCommand = 137,
  kWidenSelectionCommand = 139,
  kShadowBesideCommand = 135,
  kShadowAroundCommand = 136,
};
int32_t SelectionTransformMode();
bool SetSelectionTransformMode(int32_t command);
// The selection's corners (top-left, bottom-left, bottom-right, top-right) now.
Quad SelectionQuad();
// Maps the selected pixels (as they were before the first transform) into the quad.
bool TransformSelectionToQuad(const Quad& quad);
// What the numeric dialog answered: 1 width and height as factors (25600 = 100 %), 2 fit
// the picture (at its origin), 3 a size in pixels; the turn in hundredths of a degree.
// False when nothing changes or a size lies outside 1 to 9,999 pixels.
bool ApplyNumericTransform(int answer, int32_t width, int32_t height, int32_t angleDelta);
bool RunNumericTransform();
// Undo and redo while a lifted selection floats under the selection tool: the last move,
// transform (a drag, an arrow key, the numeric dialog) or filter of its pixels is taken
// back, and taken back it is done again. MoveToolHasSteps: bit 1 (kTakeBack) a step to take
// back, bit 2 (kDoAgain) one to do again. ForwardCommandToMoveTool: kAsk asks (true with
// either), kTakeBack takes back, kDoAgain does again, kAccept accepts the floating pixels as
// they lie (after a filter): they become what the next transform maps and the handles give
// way to moving; false when there was nothing to do.
enum class MoveToolStep : int32_t { kAsk = 0, kTakeBack = 1, kDoAgain = 2, kAccept = 3 };
int32_t MoveToolHasSteps();
bool ForwardCommandToMoveTool(MoveToolStep step);
// 27: the selected pixels of the background colour leave the selection; 140: the margins
// of the background colour are cut off. A lifted selection changes its floating pixels.
// False when nothing changes or nothing would be left.
bool DropBackgroundFromSelection(int32_t command);
// 139: the selection widened by amount dots (narrowed when negative) with a new edge of the
// edge value (SelectionEdges.h). A lifted selection's new edge takes the colour of the
// surroundings chosen in the dialog (settings); one not lifted shows the picture there. False
// when nothing would be left or without memory. Widened, the selection's edge is soft: cut
// from the picture, its place takes the background colour by the mask's grades.
bool WidenSelection(int32_t amount, uint32_t edgeValue);
// Whether the selection's mask carries grades of its own, which cutting keeps.
bool SelectionSoftEdged();
// The same with the amount and edge of the widening dialog, which is asked first.
bool RunWidenSelection();
// 137: the transparency dialog rewrites the selection's mask (lifting it as a copy); false
// when cancelled.
bool RunSelectionTransparency();
// 135 and 136: the selection takes a shadow beside it or all around it (SelectionShadow.h)
// with the settings' shadow values; a selection lying in the picture is lifted first, its
// place taking the background colour. Only on full-colour and grey pictures; false without
// memory. The Run form asks the shadow dialog first (false when cancelled).
bool ShadowPossible();
bool ShadowSelection(bool beside);
bool RunSelectionShadow(int32_t command);
// The grey levels and mask of the selected pixels, for tracing the object's outline.
struct OutlineInput;
bool SelectionOutlineInput(OutlineInput* out);
// Before the outline is traced, a rough selection closes in on the object inside it: it is
// cut down to the pixels that differ from the background colour; when that made it smaller,
// a selection still lying in the picture becomes the whole rectangle one dot larger on every
// side, and the selection is widened by one more dot with a soft edge (the widening's edge
// value), so that the object's edge lies inside it with room to be found. False only without
// memory (the selection may then have been cut down only); true without a selection.
bool CloseSelectionInOnObject();
enum : int32_t { kAutoOutlineCommand = 40 };
// Replaces the selection's extent (see WidenSelection): the mask over rect and, lifted, the
// floating pixels in rows of the rectangle's width.
bool ReshapeSelection(const EdRect& rect, std::vector<uint8_t> mask, std::vector<uint8_t> pixels);
// The corners after a handle drag from start: corner grabbed, pointer (px, py), the press
// (pressX, pressY); ok false (start answered) for a refused shape: a concave or crossed
// quad, a scale beyond 10,000 % or under one pixel. Scaling keeps the proportions (the
// smaller factor) with Shift or for a quad that is no longer an upright rectangle; a turn
// with Shift makes the whole turn since the rotate mode began (totalAngle, hundredths of a
// degree) a multiple of the fixed rotation angle.
Quad DragQuad(int32_t mode, const Quad& start, int32_t corner, double px, double py, double pressX, double pressY,
              bool shift, bool* ok, int32_t totalAngle = 0);
// The turn of a rotation drag, hundredths of a degree (see DragQuad).
int32_t RotateDragAngle(const Quad& start, double px, double py, double pressX, double pressY, bool shift,
                        int32_t totalAngle);
// The whole turn since the rotate mode began, hundredths of a degree.
int32_t SelectionTotalAngle();
// In the rotate mode, the radius of the ring about the selection's middle within which a
// press moves it instead of turning it: an eighth of the shorter side of the selection when
// the mode began, 30 dots at most; 0 in the other modes.
int32_t SelectionRingRadius();
void DrawTransformHandles();

// Draws the marching outline on the tools' drawing context by exclusive-or: drawn again, it is
// gone.
void DrawSelectionOutline();

// The selection tools: rectangle (17) and freehand (18) outline a region with a drag, the
// polygon (19) with clicks (a double-click or Enter closes it, Backspace takes the last
// point back), same colour (20) takes the region of the clicked colour. Shift held at the
// press adds the region, Space removes it; a drag inside the selection moves it (Ctrl: a
// copy), the arrow keys move it (ArrowKeyStep); Enter commits, Esc reverts, Delete cuts.
class PictSel : public EdBase {
 public:
  explicit PictSel(int32_t id);
  ~PictSel() override;
  int32_t OnButton() override;
  void OnMouseMove() override;
  int32_t OnKey() override;
  // Ctrl held while a polygon is being put in: drags scroll the view instead of adding corners.
  void OnModifierKeys(uint32_t bits) override;
  int32_t QueryToolChange(int32_t command) override;
  void DrawFeedback(const EdRect* rect) override;
  void Commit() override;
  // Ending the tool's work (14, a save, an undo) puts a lifted selection down first.
  void CancelAll() override;
  void FlushPending() override;
  // A floating selection is input not yet put down.
  bool HoldsPendingInput() override;
  void Cancel() override;
  // A move drag that leaves the picture's view takes the selection along: the picture it
  // left is as before the selection was lifted, and the picture whose view the drag comes
  // to takes it in its own depth as a floating selection, where the pointer has carried it.
  // Other changes of view put the selection down (or forget it).
  void OnViewDeactivate() override;
  void OnViewActivate() override;
  // Outside an input the right button opens the selection's menu (scale, rotate, the
  // numeric dialog and the distortions): 2 in the full menu, 3 in the simple ones.
  bool WantsContextMenu() override;
  int32_t GetContextMenuIndex() override;
  // The command posted once the selection is put down or taken back (0 none).
  void ReturnTo(int32_t command) { returnCommand_ = command; }
  // The key hints of a selection there to be moved and of its drags, as they are now.
  void FollowMoveHints();

 private:
  int32_t Button();
  int32_t Key();
  void FinishReturn();
  int32_t returnCommand_ = 0;
  void DrawRubberBand();
  void EndInput();
  void FinishPolygon();
  // A new rectangle or polygon with Shift held: the rectangle square, the polygon's side
  // level or upright.
  POINT ShiftLocked(POINT at) const;
  void ShowOutlineInfo(POINT at);
  KeyHintPushes hints_;
  bool inputHints_ = false;
  KeyHintPushes moveHints_;
  int32_t moveHintState_ = 0;
  void DropMoveHints();
  // 座標情報 of a move or transform drag: the selection's size, and the middle moved to,
  // the scale or the turn.
  void ShowMoveInfo(double percent = 0, int32_t angle = 0);
  POINT MovedOffset(POINT at) const;
  bool scrolling_ = false, scrollAnchored_ = false;
  // The polygon's first press: released within kQuickClickMs it only starts the polygon.
  bool quickClickArmed_ = false;
  uint32_t pressTick_ = 0;
  int32_t scrollX_ = 0, scrollY_ = 0;  // view point of the last scroll step
  enum Drag { kNoDrag, kOutlining, kMoving, kTransforming };
  Drag drag_ = kNoDrag;
  InputBroadcast input_;  // a drag or an outline, told to the other document windows
  int32_t regionMode_ = kRegionNew;
  bool copy_ = false;
  bool bandDrawn_ = false;
  bool keepSelection_ = false;  // another selection tool takes the selection over
  bool keepLifted_ = false;  // the stamp took the selection over, lifted as it is
  POINT anchor_ = {}, last_ = {};
  int32_t startDx_ = 0, startDy_ = 0;
  bool AddLassoPoint(POINT at);
  std::vector<POINT> path_;
  int64_t pathSteps_ = 0;  // the lasso's length in pixel steps
  int32_t handle_ = -1;  // -1 in a transform drag: a turn by the pointer inside the selection
  Quad startQuad_ = {};
  int32_t dragAngle_ = 0;  // the turn of the rotation drag under way
  // The selection a move drag carries out of its picture's view: its image (with the
  // palette it was made under) and where it lay when the drag began.
  Colorpctldef carried_ = {};
  std::vector<PalletDef> carriedPalette_;
  POINT carriedAt_ = {};
  void DropCarried();
};

// The arrow keys' step: 1 pixel, 5 with Shift, 10 with Ctrl, 50 with both.
int32_t ArrowKeyStep(bool shift, bool ctrl);

EdBase* MakeSelectTool(int32_t id);
// Command 37: the whole current layer (not the background, while no layer is lifted) floats
// with handles to scale it, the selection tool of the current selection kind over it; put
// down, the floating layer trimmed to what is not wholly transparent replaces the layer's
// image as one undo step, and the tool used before comes back (not a selection tool, which
// stays). False when the layer cannot float.
bool StartLayerTransform();
// The deferred commands 11 and 38: the selection tool over the floating image (a selection
// tool in force stays), for 38 scaling the floating layer and handing back the tool used
// before command 37.
void StartMoveToolOverFloat(bool layerScaling);
// Runs the edit commands of the selection: 2 copy, 28 copy kept on the clipboard after the
// program ends, 3 cut, 4 paste, 25 the stamp's image floated, 30 select all but the mask,
// 31 select all, 32 select none, 141 invert; false for other commands.
bool RunSelectionCommand(int32_t command);
// A lifted selection takes the write mode's character ('8' only on background pixels, '9'
// only on the others) and is drawn again with it.
void SetFloatWriteMode(char mode);
// A lifted selection is drawn again over the picture once the mask under it changed (taken
// into effect or out of it, added to, freed, inverted or cleared): it shows, and is put
// down, where the mask in effect now lets it.
void ShowSelectionOverMask();
// Installs the floating-selection hooks of TheToolHost.
void InstallSelectionHooks();
