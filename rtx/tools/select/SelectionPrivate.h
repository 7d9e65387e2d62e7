// What the selection tool's own files share: the plane a selection works on, the
// selection of the current picture with what it floats over, and the steps that lift, draw,
// cut out and put down its pixels. Only the files of this folder include it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/SelectionOutline.h"
#include "rtx/tools/SelectionTransform.h"

namespace selection_private {

// The mask commands that merge the selection into the mask.
constexpr int32_t kMaskAddSelection = 170, kMaskRemoveSelection = 171, kMaskOutsideSelection = 181;
constexpr uint32_t kOutlinePeriod = 500;
// The most points a polygon takes, and what the information window shows while it is drawn.
constexpr int32_t kPolygonPointLimit = 1000;
constexpr uint32_t kPolygonInfoMode = kInfoPointer | kInfoOffset | kInfoDistance | kInfoAngle | kInfoSizeNumber;

// The plane a selection works on: the picture's own pixels, the current layer's planes
// (its transparency moves with its pixels), or the mask or transparency plane while it is
// edited as a picture. Points are the picture's; the plane lies at rect.
enum PlaneKind : int32_t { kPlaneNone, kPlanePixels, kPlaneLayer, kPlaneMask, kPlaneAlpha };
struct Plane {
  PlaneKind kind = kPlaneNone;
  unsigned char* data = nullptr;
  uint32_t rowBytes = 0;
  int32_t bits = 0;  // 1, 8 or 24
  EdRect rect = {0, -1, 0, -1};
  unsigned char* alpha = nullptr;  // a layer's transparency, kept in step with its pixels
  uint32_t alphaRowBytes = 0;
  // Grades mix (full colour, grey levels, an 8-bit mask or transparency); otherwise a pixel
  // is taken from half a grade on.
  bool blends = false;
  uint32_t background = 0;
  LayerId layer = 0;

  int32_t Bpp() const { return bits == 24 ? 3 : bits ? 1 : 0; }
  int32_t Width() const { return rect.right - rect.left + 1; }
  int32_t Height() const { return rect.bottom - rect.top + 1; }
  size_t Bytes() const { return (size_t)rowBytes * Height(); }
  size_t AlphaBytes() const { return alpha ? (size_t)alphaRowBytes * Height() : 0; }
  bool Has(int32_t x, int32_t y) const { return data && PointInRect(x, y, &rect); }
  size_t Offset(int32_t x, int32_t y) const {
    return (size_t)(y - rect.top) * rowBytes + (bits == 1 ? 0 : (size_t)(x - rect.left) * Bpp());
  }
  // A pixel's value: 0xRRGGBB (blue first in memory), a byte, or a bit.
  uint32_t Get(const unsigned char* plane, int32_t x, int32_t y) const {
    const unsigned char* q = plane + Offset(x, y);
    if (bits == 1) return (uint32_t)GetBit(q, x - rect.left);
    return bits == 24 ? (uint32_t)(q[0] | q[1] << 8 | q[2] << 16) : q[0];
  }
  uint32_t Get(int32_t x, int32_t y) const { return Get(data, x, y); }
  void Put(int32_t x, int32_t y, uint32_t v) const {
    unsigned char* q = data + Offset(x, y);
    if (bits == 1) {
      PutBit(q, x - rect.left, (int32_t)(v & 1));
    } else if (bits == 24) {
      q[0] = (unsigned char)v, q[1] = (unsigned char)(v >> 8), q[2] = (unsigned char)(v >> 16);
    } else {
      q[0] = (unsigned char)v;
    }
  }
  unsigned char* AlphaAt(unsigned char* plane, int32_t x, int32_t y) const {
    return plane + (size_t)(y - rect.top) * alphaRowBytes + (x - rect.left);
  }
};


// The plane of the picture a selection works on now (kind kPlaneNone without one).
Plane TargetPlane(const vdatadef* p);
int32_t BytesPerPixel(const vdatadef* p);
// The plane a selection takes its pixels from. With "表示イメージを選択対象にする" on and the background layer
// shown, a selection on the picture's pixels or on a layer takes them as the visible layers
// make them up (the composite, over the whole picture and wholly opaque); otherwise it takes
// them from the plane it works on (TargetPlane). Only for reading: cutting, drawing and
// putting down go to the plane it works on.
Plane SampledPlane(const vdatadef* p);

// The selection works on the pixels of a picture of 1, 8 or 24 bits, on the current layer's
// planes, and on the mask or transparency plane while it is edited.
bool PictureUsable();
// The plane a lifted selection floats over: the picture's current plane while it is the
// one the selection was lifted from (the same layer, the same kind); none (no data) once
// another layer, the mask or the transparency plane has become current, so that nothing is
// drawn into a plane the selection does not belong to.
Plane LiftedPlane();

// Where and how a lifted selection floats: what a move, a transform or a filter of its
// pixels changes, kept from before the last of them so that it can be taken back.
struct FloatPlace {
  int32_t dx = 0, dy = 0;
  SelectionRegion region;
  EdRect baseRect = {0, -1, 0, -1};
  std::vector<uint8_t> floating;
  bool transformed = false;
  FloatPixels source;
  Quad quad = {};
  int32_t quadDx = 0, quadDy = 0;
  int32_t totalAngle = 0;
  // The place before a change (a filter) that lifted the selection for itself.
  bool liftedForChange = false;
};
// A selection lifted as a copy only for a change of its pixels, not moved since, lies down
// again unlifted where it was: the picture takes its pixels back as they were at the lift.
void PutBackUnliftedCopy();

// The selection of the current picture, and while it is lifted what it floats over.
struct PictHold {
  vdatadef* picture = nullptr;
  SelectionRegion region;          // where the selection is now
  bool lifted = false;
  std::vector<uint8_t> before;     // the plane's bytes when it was lifted
  std::vector<uint8_t> beforeAlpha;  // and a layer's transparency then
  PlaneKind kind = kPlaneNone;     // the plane it was lifted from, on that layer
  LayerId layer = 0;
  bool grown = false;              // the layer grew to the picture for the lift
  // The whole current layer floats to be transformed: put down, it replaces the layer's
  // image instead of being drawn into it.
  bool layerFloat = false;
  std::vector<uint8_t> floating;   // the lifted pixels, rows of origin's width
  std::vector<uint8_t> origin;     // the region where it was lifted
  EdRect originRect = {0, -1, 0, -1};
  EdRect baseRect = {0, -1, 0, -1};  // where the floating pixels lie at offset (0, 0)
  // A transform maps the untransformed pixels (kept at the first one) into the quad, which
  // was set at offset (quadDx, quadDy); the handles' mode (6, 7, 22-24; 0 moving).
  bool transformed = false;
  FloatPixels source;
  Quad quad = {};
  int32_t quadDx = 0, quadDy = 0;
  int32_t mode = 0;
  // The selection was cut out: the place it was lifted from took the background colour in
  // the plane, and `before` holds the plane so; cutRows are `before`'s rows there (and
  // cutAlphaRows a layer's transparency) as they were at the lift, from row cutTop.
  bool cut = false;
  std::vector<uint8_t> cutRows, cutAlphaRows;
  int32_t cutTop = 0;
  // The mask carries grades of its own (a soft widening): the lifted place takes the
  // background colour by those grades, where a hard selection leaves it wholly.
  bool softEdge = false;
  bool shown = true;               // the floating pixels are drawn
  // How the floating pixels lie on the picture: '8' only on pixels of the background
  // colour, '9' only on the others, else wherever they are selected.
  char writeMode = '7';
  int32_t dx = 0, dy = 0;
  EdRect touched = {0, -1, 0, -1}; // every pixel changed since the lift
  // The marching outline, and the selection's shape it was prepared for.
  std::unique_ptr<SelOutlinectl> outline;
  SelectionRegion outlineShape;
  bool outlineOn = false;
  // A change of the floating pixels (a filter): whether it lifted the selection, the
  // floating pixels as they were, and the working copy in picture rows.
  bool liftedForChange = false;
  // Lifted as a copy only so that a kept change shows: the first move cuts it out as any
  // lift does (a copy with Ctrl).
  bool cutOnMove = false;
  // Such a copy whose change (a filter) was taken back, not moved since: it holds only what
  // it took at the lift, and put down it leaves the plane as it was.
  bool backAtLift = false;
  std::vector<uint8_t> unchanged;
  std::vector<uint8_t> changePixels, changeMask;
  int32_t changeRowBytes = 0, changeMaskRow = 0;
  // The name of the part or clipboard picture the selection came from: registering it as a
  // part offers the name again, and a copy carries it to the clipboard.
  std::string name;
  // A same-colour selection made anew keeps the point it was made at, so that a change of
  // the tolerance can select again from it.
  bool seeded = false;
  POINT seed = {};
  // The last move, transform or filter of the lifted selection: the place before it, and
  // whether it can be taken back (1) or, taken back, done again (4). A step opened by a
  // press or a key keeps the place the first change finds.
  FloatPlace saved;
  int32_t status = 0;
  int32_t totalAngle = 0;  // the turn since the rotate mode began, hundredths of a degree
  int32_t ringRadius = 0;  // the rotate mode's ring about the middle, dots
  bool stepOpen = false, stepTaken = false;
  // A move drag under the limited drag display: the floating pixels show only in shownPart.
  bool limited = false;
  EdRect shownPart = {0, -1, 0, -1};
};
extern PictHold gSel;

FloatPlace PlaceNow();
void ExchangePlace(FloatPlace& f);

// A press or a key opens a step; the first change in it keeps the place before it, and its
// end makes the step the one to take back.
// An edit command changed the lifted selection's pixels (27, 135, 136, 139, 140): the place
// before it is the step Undo takes back, and Redo makes again.
void KeepStepBefore(FloatPlace&& before);
void BeginTransformStep();
void NoteTransformStep();
void EndTransformStep();

EdRect PictureRect(const vdatadef* p);
bool EmptyRect(const EdRect& r);
void Grow(EdRect* into, const EdRect& r);
// The whole outline's picture area is drawn again (the outline with it).
void RepaintRegion(const EdRect& r);
// A selection of another shape, or the view at another zoom, has its outline prepared anew.
void RebuildFloatOutline();
// The dashes one phase on, while the outline shown is the selection's as it is.
void OutlineTick();
void StartOutline();
void StopOutline();
void PublishEditState();
// The area and the handles drawn at its corners.
EdRect WithHandles(EdRect r);
// Forgets everything; the outline's area is drawn again without it.
void Clear();
uint32_t BackgroundBytes(const vdatadef* p);
// The picture over the area as it must look now: the plane as the floating pixels lie on it
// (as it was at the lift, with the place cut out once the selection is cut), the floating
// pixels over it (their mask as weight; a plane that does not blend takes a pixel from half
// on). On a layer the floating pixels raise the transparency to their weight, and where it
// was wholly transparent they take their own colour.
void Render(const EdRect& area);
// On a layer the selection may go anywhere on the picture: the layer grows to take the
// picture in for the length of the lift (LayerGrowth.h), and is cut back to what it shows
// when the selection is put down or taken back.
void GrowLayerForLift();
void FitLayerAfterLift();
// Keeps the plane as it is now, to render the floating pixels over (false without memory).
bool KeepPlane(const Plane& t, PictHold* s);

// The place under the mask (rows of rect's width) takes the background colour in the plane:
// mixed by the mask's grades, or wholly wherever it selects when binarise is set; on a
// layer whose transparency is not protected that is then cleared to nothing the same way.
// In bands of at most bandBytes of pixel rows. False without memory for the bands (nothing
// is cleared).
bool ClearUnderMask(const Plane& t, const vdatadef* p, const EdRect& rect, const uint8_t* mask, bool binarise,
                    uint32_t bandBytes);
// Cuts a lifted selection out of its plane (the place it left takes the background colour).
void CutFloatSourceArea();
// Takes the cut back in the kept plane: drawn again, the place shows what it was.
void UndoCut();
// The plane's pixels under the region and its mask weighed by a layer's transparency.
bool ReadSelected(const Plane& t, const SelectionRegion& s, std::vector<uint8_t>* pixels, std::vector<uint8_t>* mask);
// Lifts the selection: the picture is kept as it is, the selected pixels float as the
// selection samples them (SampledPlane; a floating layer as the layer is).
bool Lift(bool copy);
// The region cut down to its selected pixels.
SelectionRegion TrimmedRegion(const SelectionRegion& in);
// The selected pixels with the region as an 8-bit mask, in buffers the caller keeps.
bool SelectionImage(std::vector<uint8_t>& pixels, std::vector<uint8_t>& mask, Colorpctldef* out);
// The tool in force before command 37, which the selection tool scaling the layer hands back.
extern int32_t gLayerReturnId;
// A new floating image is coming: the tool in force makes way for the selection tool of
// selectionId (false when it keeps the command).
bool MakeWayForFloat(int32_t command, int32_t selectionId);
// The hold becomes the selection, floating over the current picture's plane as it is now.
// False without memory (the selection is then forgotten).
bool FloatHold(PictHold&& s);
// A Ctrl-drag of a floating selection: its pixels are put down where they lie (one undo
// step) and float on from there as a copy, so that the drag leaves them behind. False (the
// selection as it was) for a floating layer, while the mask is edited, or without memory.
bool StampFloatingCopy();
// The selection tool of the current selection kind.
int32_t CurrentSelectionCommand();

}  // namespace selection_private
