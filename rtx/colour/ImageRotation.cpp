/*
 * Turns the whole active document by an angle, either rotating its layers in place or building a
 * new picture from them. A given angle and the dialog's answer both end up in gLastAngle, where
 * the dialog starts next time. Auto tilt first measures the angle and then takes the same path as
 * a given one. In place, undo memory for the rotated size is secured before the layers change, and
 * the old size is asked for again on failure.
 */
#include "rtx/colour/ImageRotation.h"

#include <windows.h>

#include "rtx/controls/DocumentDialogs.h"
#include "rtx/raster/Horizon.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/raster/Geometry.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/UndoTiles.h"

namespace {

// Linked, read-only, mask editing, transparency editing: the commands are not offered.
constexpr uint32_t kRotateRefused = kPictLinked | kPictReadOnly | kPictMaskEdit | kPictAlphaEdit;
// Asked directly, only these refuse; a read-only picture is rotated into a new picture.
constexpr uint32_t kRotateNever = kPictLinked | kPictMaskEdit | kPictAlphaEdit;

int32_t gLastAngle = 0;

}  // namespace

int32_t LastRotationAngle() { return gLastAngle; }

bool RotateCommandAllowed(bool autoTilt) {
  VDefData* document = ActiveImageDocument();
  if (!document || !document->Layers() || !LayerEditableDepth(document->Picture())) return false;
  const vdatadef* p = document->Picture();
  if (!p || (p->flags & kRotateRefused)) return false;
  return !autoTilt || p->bits != 1;
}

bool RotateImageByAngle(int32_t angle, TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = document ? document->Layers() : nullptr;
  if (!list || !LayerEditableDepth(document->Picture())) return false;
  vdatadef* p = document->Picture();
  if (p->flags & kRotateNever) return false;
  if (angle != 0) {
    gLastAngle = angle;
  } else {
    angle = RunRotateAngleDialog(gLastAngle, parent);
    if (angle == 0) return false;
    gLastAngle = angle;
  }
  // Brings the angle into 0..35999: -9000 stays -9000 under % and then becomes 27000, while 36000
  // becomes 0 and counts as nothing to do.
  angle %= 36000;
  if (angle < 0) angle += 36000;
  if (angle == 0) return false;
  if (gCurrentPicture != p) SetCurrentPicture(p);
  // A picture that may not change, or whose several stored masks would not follow, turns
  // into a new picture and stays as it is.
  const auto* edit = dynamic_cast<VDefEditData*>(document);
  if ((p->flags & kPictReadOnly) || (edit && edit->Masks()->Count() > 1)) {
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // RotateAll takes the turn in the opposite sense, so 9000 is passed as 27000.
    const bool done = list->RotateAll(36000 - angle, true);
    ::SetCursor(old);
    if (done) {
      RefitActiveDocumentWindow();
      return true;
    }
    ShowMessageId(kMsgOutOfMemory);
    return false;
  }
  // The undo buffers must hold the rotated size before the layers are touched.
  int32_t width = p->width, height = p->height;
  if (angle == 9000 || angle == 27000) {
    width = p->height;
    height = p->width;
  } else if (angle != 18000) {
    Colorpctldef whole{};
    whole.width = (uint32_t)p->width;
    whole.height = (uint32_t)p->height;
    EdRect r{0, 0, 0, 0};
    // The bounds are taken for the same turn that RotateAll is given below. Their right and bottom
    // edges are inclusive, so -10 to 109 makes a width of 120.
    RotatedRectBounds(36000 - angle, &whole, &r, nullptr);
    width = r.right - r.left + 1;
    height = r.bottom - r.top + 1;
  }
  // Taken before RotateAll runs, because the failure path needs the size from before the rotation.
  const int32_t oldWidth = p->width, oldHeight = p->height;
  if (EnsureUndoBuffers(width, height, (int32_t)p->bits)) {
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const bool done = list->RotateAll(36000 - angle);
    ::SetCursor(old);
    if (done) {
      RefitActiveDocumentWindow();
      return true;
    }
  }
  EnsureUndoBuffers(oldWidth, oldHeight, (int32_t)p->bits);
  ShowMessageId(kMsgOutOfMemory);
  return false;
}

bool RunAutoTiltCommand(TWindow* parent) {
  if (!RotateCommandAllowed(true)) return false;
  VDefData* document = ActiveImageDocument();
  const vdatadef* p = document->Picture();
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  int32_t angle = 0;
  try {
    Colorpctldef image{};
    DescribePictAsImage(&image, p);
    angle = DetectHorizonAngle(image, p->palette);
  } catch (const std::bad_alloc&) {
    // Running out of memory while measuring is treated like finding no line: the angle is 0 and
    // the picture is not rotated.
    angle = 0;
  }
  ::SetCursor(old);
  if (angle == 0) {
    ShowMessageId(kMsgRotateNoTilt);
    return false;
  }
  // A nonzero angle skips the dialog and becomes the start value for its next opening.
  return RotateImageByAngle(angle, parent);
}
