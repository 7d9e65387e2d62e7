/*
 * Presses an image onto the picture along a drag, either one image or the parts of a roller set in
 * turn. An untouched source image is kept beside the prepared stamp, and Prepare derives the
 * second from the first whenever the settings, a turn or a new image change it. Pointer moves run
 * through StrokeTo, which moves the preview and, during a stroke, calls StampAt once the distance
 * is reached. AfterStamp and TransformImages are the hooks through which the roller swaps its
 * parts into the same two images. BeginStroke opens the undo step that EndStroke pushes.
 */
#include "rtx/tools/StampTools.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/Resample.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ToolContextMenu.h"

namespace {

constexpr int32_t kIdleCursor = 23;
constexpr int32_t kStrokeCursor = 27;
constexpr int32_t kLargestStampSide = 9998;
constexpr uint32_t kSettingOff = 0x80000000u;

// A value setting with its off bit: the value, or `off` while switched off.
int32_t SettingValue(int32_t setting, int32_t off) { return ((uint32_t)setting & kSettingOff) ? off : setting; }

// The plane and both flags must be there: CPF_MASK without CPF_MASK8 means a mask of one bit per
// pixel, which the byte arithmetic below can't use.
bool HasMask8(const Colorpctldef& c) { return c.mask && (c.flags & CPF_MASK) && (c.flags & CPF_MASK8); }

// A w x h image of the picture's depth in planes of its own, for the stamp without a part:
// white where the picture's background is colour 0, else 0.
bool MakeBlankStampImage(const vdatadef* p, Colorpctldef* out) {
  Colorpctldef c{};
  c.bits = (uint16_t)p->bits;
  c.width = 16;
  c.height = 16;
  // Only the grey flag is passed on, so no mask is asked for and the blank square presses as an
  // opaque one.
  c.flags = (p->flags & kPictGrey) ? CPF_GREY : 0;
  if (!AllocPictureBits(&c)) return false;
  const uint8_t fill = p->background == 0 && p->bits != 1 ? 0xFF : 0;
  std::memset(c.pixels, fill, c.planeSize);
  *out = c;
  return true;
}

}  // namespace

// Works in 64 bits and rounds down: 33 x 20 at 50 percent gives 16 x 10. 30 x 200 at 3 percent
// would give a side of 0, and 4000 x 100 at 250 percent a side of 10000, so both are refused and
// the caller uses the image unscaled. The outputs are written only on success.
bool StampScaledSize(int32_t scaleSetting, int32_t w, int32_t h, int32_t* scaledW, int32_t* scaledH) {
  const int32_t scale = SettingValue(scaleSetting, -1);
  if (scale < 0 || scale == 100) return false;
  const int64_t sw = (int64_t)w * scale / 100, sh = (int64_t)h * scale / 100;
  if (sw <= 0 || sh <= 0 || sw > kLargestStampSide || sh > kLargestStampSide) return false;
  *scaledW = (int32_t)sw;
  *scaledH = (int32_t)sh;
  return true;
}

// Squared so that StrokeTo can compare without a square root: an interval of 10 gives 100. Off,
// zero and negative settings all give 0, which each move satisfies.
int32_t StampDistanceSquared(int32_t intervalSetting) {
  const int32_t d = SettingValue(intervalSetting, 0);
  return d > 0 ? d * d : 0;
}

// Multiplies the mask the stamp already has, so a second call on the same image would thin it
// further; Prepare therefore starts each time from a fresh copy of the source. Images of other
// depths are left as they are and count as success.
bool ApplyStampTransparency(Colorpctldef* stamp, int32_t transparencySetting) {
  const int32_t t = SettingValue(transparencySetting, 0);
  if (t <= 0 || !stamp->pixels) return true;
  if (stamp->bits != 24 && !(stamp->bits == 8 && (stamp->flags & CPF_GREY))) return true;
  if (!HasMask8(*stamp)) {
    // An opaque 8-bit mask of its own (a 1-bit one counts by its set bits).
    Colorpctldef masked = *stamp;
    // The copied plane pointers still belong to stamp. They are cleared before the allocation so
    // that the new record gets planes of its own, and stamp stays whole if that fails.
    masked.pixels = nullptr;
    masked.mask = nullptr;
    masked.flags |= CPF_MASK | CPF_MASK8;
    if (!AllocPictureBits(&masked)) return false;
    std::memcpy(masked.pixels, stamp->pixels, stamp->planeSize);
    for (uint32_t y = 0; y < masked.height; ++y) {
      unsigned char* row = masked.mask + (size_t)y * (uint32_t)masked.maskRowBytes;
      const unsigned char* bits = stamp->mask ? stamp->mask + (size_t)y * (uint32_t)stamp->maskRowBytes : nullptr;
      // The leftmost pixel is the highest bit: x = 10 looks at byte 1 with 0x80 >> 2 = 0x20.
      // Without a mask each pixel becomes 255.
      for (uint32_t x = 0; x < masked.width; ++x) row[x] = !bits || (bits[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    FreePictureBits(stamp);
    *stamp = masked;
  }
  // A setting of 30 keeps 70 percent, so a mask byte of 255 becomes 178. Settings above 100 count
  // as 100 and make the stamp wholly transparent instead of turning the factor negative.
  const int32_t keep = 100 - std::min(t, 100);
  for (uint32_t y = 0; y < stamp->height; ++y) {
    unsigned char* row = stamp->mask + (size_t)y * (uint32_t)stamp->maskRowBytes;
    for (uint32_t x = 0; x < stamp->width; ++x) row[x] = (unsigned char)(keep * row[x] / 100);
  }
  return true;
}

// An image and its mask must turn together or not at all. Quarter turns build a new image and swap
// it in; the flip and the mirror work on the planes in place, with the mask described as an image
// so that the same row routines serve both.
bool TurnStampImage(Colorpctldef* image, int32_t kind) {
  if (!image->pixels) return false;
  const bool masked = image->mask && (image->flags & CPF_MASK);
  if (kind == kStampTurnLeft || kind == kStampTurnRight) {
    Colorpctldef* turned = RotateImage90(image, kind == kStampTurnLeft);
    if (!turned) return false;
    Colorpctldef made = *turned;
    // Only the record is released here; its planes live on in made, which replaces the old image
    // after that image's planes are freed.
    FreeBlock(turned);
    made.dispKind = image->dispKind;
    made.color0 = image->color0;
    made.color1 = image->color1;
    FreePictureBits(image);
    *image = made;
    return true;
  }
  if (kind != kStampFlip && kind != kStampMirror) return false;
  Colorpctldef mask{};
  if (masked) DescribeMaskAsImage(&mask, image);
  if (kind == kStampFlip) {
    FlipImageRows(image);
    if (masked) FlipImageRows(&mask);
    return true;
  }
  // A 1-bit row needs a work row; without it nothing is turned.
  if (masked && mask.bits == 1 && !MirrorImageRows(&mask)) return false;
  // The steps that can fail come first. If the image can't be mirrored, mirroring the 1-bit mask a
  // second time restores it; an 8-bit mask is mirrored only once the image is done.
  if (!MirrorImageRows(image)) {
    if (masked && mask.bits == 1) MirrorImageRows(&mask);
    return false;
  }
  if (masked && mask.bits != 1) MirrorImageRows(&mask);
  return true;
}

// For two square parts this is half of each side, so they land edge to edge: 32 x 32 followed by
// 16 x 16 gives 16 + 8 = 24, squared 576. An interval of 50 percent makes it 12, squared 144. The
// square is capped to fit the 32-bit result.
int32_t RollerDistanceSquared(int32_t intervalSetting, int32_t lastW, int32_t lastH, int32_t nextW, int32_t nextH) {
  int64_t s = (int64_t)(nextW + nextH) / 4 + (int64_t)(lastW + lastH) / 4;
  const int32_t percent = SettingValue(intervalSetting, -1);
  if (percent >= 0) s = s * percent / 100;
  return (int32_t)std::min<int64_t>(s * s, 0x7FFFFFFF);
}

// The roller passes an empty source; Prepare then returns at once and the stamp stays empty until
// a set is loaded.
PictStamp::PictStamp(const Colorpctldef& source) : source_(source) {
  toolId = kStampTool;
  contextMenuIndex = kStampMenu;
  ownCursor_ = kIdleCursor;
  idleShortcutMask = 47;
  activeShortcutMask = 47;
  flags |= kToolInputActive | kToolKeepsFloatingLayer;
  SetViewCursor(kIdleCursor);
  if (TheToolHost.pushKeyGuidance) {
    TheToolHost.pushKeyGuidance(2, nullptr, kAxisKeyHint, nullptr);
    pushedHints_ = true;
  }
  Prepare();
}

PictStamp::~PictStamp() {
  FreePictureBits(&stamp_);
  FreePictureBits(&source_);
  if (pushedHints_ && TheToolHost.pushKeyGuidance) TheToolHost.pushKeyGuidance(0, nullptr, nullptr, nullptr);
}

// Builds the stamp in a local record and replaces stamp_ only at the very end, so a failure on the
// way leaves the former stamp in use. Scaling comes before transparency, and both start from
// source_, so repeated changes of the settings don't add up.
void PictStamp::Prepare() {
  if (!source_.pixels) return;
  Colorpctldef made{};
  int32_t w = 0, h = 0;
  bool scaled = false;
  // Images below 8 bits are not scaled, whatever the setting says.
  if (source_.bits >= 8 && StampScaledSize(StampScale.Get(), (int32_t)source_.width, (int32_t)source_.height, &w, &h)) {
    made = source_;
    made.pixels = nullptr;
    made.mask = nullptr;
    made.width = (uint32_t)w;
    made.height = (uint32_t)h;
    if (AllocPictureBits(&made)) {
      Colorpctldef from = source_, to = made;
      // Pixels and mask are resampled in two passes. The mask is hidden from the first one, and an
      // 8-bit mask then goes through the same routine described as a 256-level grey image.
      from.flags &= ~(CPF_MASK | CPF_MASK8);
      from.mask = nullptr;
      to.flags &= ~(CPF_MASK | CPF_MASK8);
      to.mask = nullptr;
      const vdatadef* p = gCurrentPicture;
      ResampleImage(&from, &to, 0, p ? (int32_t)p->colourCount : 0, p ? p->palette : nullptr);
      if (made.mask && HasMask8(source_)) {
        Colorpctldef a{}, b{};
        a.bits = b.bits = 8;
        a.flags = b.flags = CPF_GREY;
        a.width = source_.width;
        a.height = source_.height;
        a.rowBytes = source_.maskRowBytes;
        a.pixels = source_.mask;
        b.width = made.width;
        b.height = made.height;
        b.rowBytes = made.maskRowBytes;
        b.pixels = made.mask;
        ResampleImage(&a, &b, 0, 256, nullptr);
      } else if (made.mask) {
        std::memset(made.mask, (made.flags & CPF_MASK8) ? 255 : 0xFF, (size_t)made.maskRowBytes * made.height);
      }
      scaled = true;
    }
  }
  // Unscaled, or a scaling without memory: the stamp is the source as it is.
  if (!scaled && !CopyPicture(&made, &source_)) return;
  made.dispKind = kWriteNormal;
  if (!ApplyStampTransparency(&made, StampTransparency.Get())) {
    FreePictureBits(&made);
    return;
  }
  FreePictureBits(&stamp_);
  stamp_ = made;
}

int32_t PictStamp::OnButton() {
  const int32_t answer = PenDrawOp::OnButton();
  // Set again after the base handler, so the flag holds whatever that handler did with it.
  flags |= kToolInputActive;
  return answer;
}

int32_t PictStamp::QueryToolChange(int32_t command) {
  // The preview is taken off before the selection is put down or the base class answers, so that
  // it doesn't stay behind in the view.
  ShowFrame(false);
  // The selection the stamp took its image from stays for the selection tools; any other
  // tool puts it down.
  if (command != toolId && (command < kRectSelectTool || command > kSameColourSelectTool) && SelectionExists())
    CommitSelection();
  return PenDrawOp::QueryToolChange(command);
}

// The stamp is previewed under the pointer as it would be pressed; hidden, the picture there
// is shown again.
void PictStamp::ShowFrame(bool on) {
  if (on == frameShown_) return;
  // A right edge left of the left edge marks that the stamp has no place over the picture, so
  // there is nothing to draw or to repaint.
  if (rect_.right < rect_.left) {
    frameShown_ = false;
    return;
  }
  frameShown_ = on;
  if (on) DrawPreview();
  else RepaintPictArea(rect_.left, rect_.top, rect_.right, rect_.bottom);
}

void PictStamp::DrawPreview() {
  if (stamp_.pixels && TheToolHost.drawImageToView) TheToolHost.drawImageToView(&stamp_, rect_.left, rect_.top);
}

void PictStamp::OnMouseMove() {
  if (stroking_) {
    PenDrawOp::OnMouseMove();
    return;
  }
  // Outside a stroke this only moves the preview, since StrokeTo presses nothing unless stroking_
  // is set.
  StrokeTo();
}

// Refuses the stroke without the button bit, a picture or stamp pixels, and on a read-only
// picture. The checks come before the undo step is begun, so a refused press leaves nothing open.
bool PictStamp::BeginStroke() {
  vdatadef* p = gCurrentPicture;
  if (!(ToolEvents.eventCode & 1) || !p || !stamp_.pixels || (p->flags & kPictReadOnly)) return false;
  stroking_ = true;
  stamped_ = false;
  // With no last press recorded, the first StrokeTo presses without regard to the distance.
  haveLast_ = false;
  HideTrackCursor();
  BeginUndoStep(toolId);
  SetViewCursor(kStrokeCursor);
  // Must be set before the first StrokeTo: the roller's AfterStamp replaces it there with the
  // distance to its next part.
  minDistanceSquared_ = StampDistanceSquared(StampInterval.Get());
  ToolEvents.anchorX = ToolEvents.pictX;
  ToolEvents.anchorY = ToolEvents.pictY;
  shiftLockEnabled_ = 1;
  ResetInfoWindow(kInfoPointer | kInfoOffset | kInfoDistance);
  // The press itself stamps.
  StrokeTo();
  ShowTrackCursor();
  return true;
}

// Serves both the hovering preview and the stroke. The stamp is centred on the pointer and its
// edges are inclusive: 16 pixels wide with the pointer at 100, it covers 92 to 107.
void PictStamp::StrokeTo() {
  const vdatadef* p = gCurrentPicture;
  if (!p || !stamp_.pixels) return;
  const int32_t w = (int32_t)stamp_.width, h = (int32_t)stamp_.height;
  const int32_t left = ToolEvents.pictX - w / 2, top = ToolEvents.pictY - h / 2;
  const EdRect next{left, left + w - 1, top, top + h - 1};
  const EdRect whole{0, p->width - 1, 0, p->height - 1};
  const bool hidden = HideTrackCursor();
  if (!RectsOverlap(&next, &whole)) {
    // Hiding comes first because it repaints the area in rect_, which the next line empties.
    ShowFrame(false);
    rect_ = EdRect{0, -1, 0, -1};
    if (hidden) ShowTrackCursor();
    return;
  }
  // Only what the stamp's new place leaves of the old one is shown bare again; the rest is
  // drawn over by the stamp at once, so the image does not flicker as it follows the pointer.
  const EdRect old = rect_;
  // StampAt and DrawPreview take their position from rect_, so it moves before either runs; old
  // keeps the area to repaint.
  rect_ = next;
  if (frameShown_) {
    if (TheToolHost.repaintUncoveredArea) TheToolHost.repaintUncoveredArea(next, old);
    else RepaintPictArea(old.left, old.top, old.right, old.bottom);
  }
  if (stroking_ && (ToolEvents.eventCode & 1)) {
    // Measured between the top-left corners of two presses. With an interval of 10 the limit is
    // 100: a move by (6, 8) gives 100 and presses, one by (6, 7) gives 85 and waits.
    const int64_t dx = (int64_t)left - lastX_, dy = (int64_t)top - lastY_;
    if (!haveLast_ || dx * dx + dy * dy >= minDistanceSquared_) StampAt();
  }
  frameShown_ = true;
  DrawPreview();
  if (stroking_) UpdateInfoMeasurements();
  if (hidden) ShowTrackCursor();
}

void PictStamp::StampAt() {
  vdatadef* p = gCurrentPicture;
  EdRect area = rect_;
  const EdRect whole{0, p->width - 1, 0, p->height - 1};
  // Only the copy in area is clipped, for the undo and the redraw. The image itself is placed at
  // the unclipped corner, so a stamp hanging over the left edge keeps its alignment.
  if (!RectIntersect(&whole, &area)) return;
  // Saved before StampImage changes the pixels; afterwards the old ones would be gone.
  SaveAreaForUndo(1, &area);
  StampImage(&stamp_, rect_.left, rect_.top);
  p->flags |= kPictPixelsChanged | kPictChangedSinceBackup;
  RedrawStrokeRect(area);
  haveLast_ = true;
  stamped_ = true;
  lastX_ = rect_.left;
  lastY_ = rect_.top;
  // Comes last because the roller exchanges stamp_ here, while the lines above still need the part
  // just pressed.
  AfterStamp();
}

void PictStamp::EndStroke() {
  PenDrawOp::EndStroke();
  if (!stroking_) return;
  // Cleared before the waiting transform is run below; otherwise ApplyStampTransform would only
  // put it off again.
  stroking_ = false;
  haveLast_ = false;
  shiftLockEnabled_ = 0;
  SetViewCursor(kIdleCursor);
  // A stroke that never touched the picture pushes no undo step.
  if (stamped_) PushPixelUndoStep();
  stamped_ = false;
  // A transform asked for during the stroke.
  const int32_t pending = pendingTransform_;
  pendingTransform_ = kNoTransform;
  if (pending != kNoTransform) ApplyStampTransform(pending);
}

void PictStamp::ApplyStampTransform(int32_t kind) {
  if (stroking_) {
    // There is one waiting place, so a later request in the same stroke replaces an earlier one.
    pendingTransform_ = kind;
    return;
  }
  pendingTransform_ = kNoTransform;
  const bool shown = frameShown_;
  // Hidden while rect_ still has the old size, so that the whole old preview is repainted; it is
  // shown again only after the new size is set.
  ShowFrame(false);
  TransformImages(kind);
  // The stamp keeps its top-left corner and takes its new size.
  if (rect_.right >= rect_.left && stamp_.pixels) {
    rect_.right = rect_.left + (int32_t)stamp_.width - 1;
    rect_.bottom = rect_.top + (int32_t)stamp_.height - 1;
  }
  if (shown) ShowFrame(true);
}

namespace {

// The stamp library's part chosen last, waiting for the view to take it (deferred 12).
Colorpctldef gPendingStamp = {};

// The chosen part of the stamp library in the picture's depth; false (out untouched) when it
// cannot be loaded so.
bool LoadChosenPartFor(const vdatadef* p, Colorpctldef* out) {
  Colorpctldef part{};
  if (!p || !LoadCurrentStamp(&part) || !part.pixels || part.bits != p->bits) {
    // Also releases a part that loaded well but has another depth than the picture.
    FreePictureBits(&part);
    return false;
  }
  *out = part;
  return true;
}

}  // namespace

// The global record owns the waiting image. A newer choice frees the one still waiting, and if the
// command can't be posted the image is freed at once, since nothing would come to take it.
bool PrepareFloatFromSource() {
  Colorpctldef part{};
  if (!LoadChosenPartFor(gCurrentPicture, &part)) return false;
  FreePictureBits(&gPendingStamp);
  gPendingStamp = part;
  if (PostDeferredToolCommand(kDeferredStampImage)) return true;
  FreePictureBits(&gPendingStamp);
  gPendingStamp = Colorpctldef{};
  return false;
}

void TakePendingStampImage() {
  // Moved out of the global first, so that the image has one owner: the stamp if it accepts, else
  // this function, which frees it.
  Colorpctldef image = gPendingStamp;
  gPendingStamp = Colorpctldef{};
  if (!image.pixels) return;
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  // The roller is a PictStamp too and passes the cast, so the tool id is what keeps a single image
  // from being put into it.
  if (!stamp || stamp->toolId != kStampTool || !stamp->UseImage(image)) FreePictureBits(&image);
}

bool PictStamp::UseImage(const Colorpctldef& part) {
  // Refused before anything is changed, so the caller still owns the planes of part and must free
  // them.
  if (stroking_ || !part.pixels) return false;
  const bool shown = frameShown_;
  ShowFrame(false);
  FreePictureBits(&stamp_);
  FreePictureBits(&source_);
  source_ = part;
  Prepare();
  if (rect_.right >= rect_.left && stamp_.pixels) {
    rect_.right = rect_.left + (int32_t)stamp_.width - 1;
    rect_.bottom = rect_.top + (int32_t)stamp_.height - 1;
  }
  if (shown) ShowFrame(true);
  return true;
}

void PictStamp::TransformImages(int32_t kind) {
  // The source turns with the stamp, so that a later scaling starts from the turned image.
  if (kind >= 0 && !TurnStampImage(&source_, kind)) return;
  Prepare();
}

void PictStamp::DrawFeedback(const EdRect*) {
  if (frameShown_) DrawPreview();
}

void PictStamp::Cancel() {
  ShowFrame(false);
  // The selection tool of the last selection kind comes back.
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(kRectSelectTool + (ToolEvents.selectionMode & 3));
}

void PictStamp::OnMouseLeave() { ShowFrame(false); }

void PictStamp::OnViewDeactivate() {
  if (stroking_) {
    // Ending the stroke first keeps the presses already made as an undo step. It may also run a
    // waiting transform that shows the preview again, which is why the preview is hidden last.
    EndStroke();
    AbortStroke();
  }
  ShowFrame(false);
}

EdBase* MakeStampTool(int32_t) {
  vdatadef* p = gCurrentPicture;
  if (!p || !p->pixels) return nullptr;
  Colorpctldef source{};
  // The selection's pixels, else the chosen stamp part, else a blank square.
  if (!SelectionPicture(&source) && !(LoadCurrentStamp(&source) && source.pixels && source.bits == p->bits)) {
    // Reached also when the library's part has the wrong depth; its planes are released before the
    // blank square takes the record.
    FreePictureBits(&source);
    source = Colorpctldef{};
    if (!MakeBlankStampImage(p, &source)) return nullptr;
  }
  return new PictStamp(source);
}

// ---- the stamp roller ----

PictStampRoller::PictStampRoller() : PictStamp(Colorpctldef{}) {
  toolId = kStampRollerTool;
  // The user's settings are remembered before LoadRollerSet overwrites them with the set's own;
  // the destructor puts them back.
  saved_[0] = StampRollerInterval.Get();
  saved_[1] = StampScale.Get();
  saved_[2] = StampTransparency.Get();
  LoadRollerSet();
}

PictStampRoller::~PictStampRoller() {
  // Must come before the settings are restored: afterwards the comparison would see the user's
  // values and write those into the set.
  SyncSettings();
  FreeParts();
  StampRollerInterval.Set(saved_[0]);
  StampScale.Set(saved_[1]);
  StampTransparency.Set(saved_[2]);
}

void PictStampRoller::FreeParts() {
  // Puts the current part back into its list entry, so that the lists are complete when they are
  // freed. With empty lists there is no entry to swap with.
  if (!sources_.empty()) SwapIn(current_);
  for (Colorpctldef& c : prepared_) FreePictureBits(&c);
  for (Colorpctldef& c : sources_) FreePictureBits(&c);
  prepared_.clear();
  sources_.clear();
  FreePictureBits(&stamp_);
  FreePictureBits(&source_);
  current_ = 0;
}

// The current part is the one held in source_ and stamp_ (its own entries stay empty):
// swapping part i with them moves it in, swapping again moves it back out.
void PictStampRoller::SwapIn(int32_t i) {
  std::swap(source_, sources_[(size_t)i]);
  std::swap(stamp_, prepared_[(size_t)i]);
}

const Colorpctldef* PictStampRoller::GetStamp(int32_t i) const {
  if (i < 0 || i >= Count()) return nullptr;
  // The current part's list entry is empty while the part is in use, so it is answered from
  // source_.
  return i == current_ ? &source_ : &sources_[(size_t)i];
}

namespace {

// An empty path or a file that can't be queried gives a zero time, which differs from the real
// time noted earlier and so makes BeginStroke load the set again.
FILETIME LastWritten(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return FILETIME{};
  return data.ftLastWriteTime;
}

}  // namespace

void PictStampRoller::LoadRollerSet() {
  // Old parts go first, so each early way out leaves the roller without parts, and BeginStroke
  // then refuses to start.
  FreeParts();
  libraryPath_.clear();
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  SRollerSet* set = name[0] ? FindStampRollerSet(name) : LoadStampRollerSet(0);
  if (!set) return;
  libraryPath_ = set->LibraryPath();
  // Noted before the library is opened, so that a change made while it is being read still counts
  // as newer at the next stroke.
  libraryWritten_ = LastWritten(libraryPath_);
  BeginWaitCursor();
  LibraryAccess* library = OpenPartsLibrary(set->LibraryPath(), 0);
  if (library) {
    SetLibraryTarget(library);
    if (library->head.maximum == 0 || library->head.count == 0) {
      ShowMessageId(IDS_PARTS_EMPTY);
    } else {
      // The set's own interval, scale and transparency are the settings while it is used.
      loaded_[0] = set->params.v[0];
      loaded_[1] = set->params.v[1];
      loaded_[2] = set->params.v[2];
      StampRollerInterval.Set(loaded_[0]);
      StampScale.Set(loaded_[1]);
      StampTransparency.Set(loaded_[2]);
      // From here on a setting that differs from loaded_ counts as a change to be written back by
      // SyncSettings.
      stored_ = false;
      setName_ = set->name;
      library->MakeNameList();
      bool failed = false;
      for (int32_t i = 0; i < set->count && !failed; ++i) {
        int record = -1;
        const char* partName = set->GetPart(i, &record);
        // The set remembers record numbers, which are translated to the library's present
        // positions; the name must match as well, since a record may by now hold another part.
        const int position = library->GetRelativeIndex(record);
        const char* listed = position >= 0 ? library->PartsName(position) : nullptr;
        // A part renamed or deleted since the set was made is left out.
        if (!listed || !partName || std::strcmp(listed, partName) != 0 || !library->LoadImageA(position)) continue;
        Colorpctldef part{};
        if (!LoadLibraryRecordInto(1, library, &part)) {
          failed = true;
          break;
        }
        sources_.push_back(part);
        prepared_.push_back(Colorpctldef{});
      }
      // One part that can't be brought in drops the whole set rather than leaving a gap in the
      // sequence. No part is swapped in yet, so the list holds them all.
      if (failed) {
        for (Colorpctldef& c : sources_) FreePictureBits(&c);
        sources_.clear();
        prepared_.clear();
      }
      if (!sources_.empty()) {
        current_ = 0;
        SwapIn(0);
        // Prepares every part with the scale and transparency set above. The roller's own override
        // runs even when called from its constructor, because the base part is already built.
        TransformImages(-1);
        if (!name[0]) std::memcpy(ProgramSettings + kRollerSetNameOffset, set->name, 25);
      }
    }
    delete library;
  }
  delete set;
  EndWaitCursor();
}

// Does nothing until a set is loaded or while the settings equal the loaded ones. After one save
// stored_ blocks further ones until a set is loaded again.
void PictStampRoller::SyncSettings() {
  if (stored_ || setName_.empty()) return;
  RollerParams now;
  now.v[0] = StampRollerInterval.Get();
  now.v[1] = StampScale.Get();
  now.v[2] = StampTransparency.Get();
  if (now.v[0] == loaded_[0] && now.v[1] == loaded_[1] && now.v[2] == loaded_[2]) return;
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  SaveStampRollerParams(name, now);
  stored_ = true;
}

bool PictStampRoller::BeginStroke() {
  if (!libraryPath_.empty()) {
    const FILETIME now = LastWritten(libraryPath_);
    if (CompareFileTime(&now, &libraryWritten_) != 0) {
      // The set follows its library: a part gone from it is no longer pressed. Changed
      // parameters go into the set first, which gives them back.
      if (!stored_) SyncSettings();
      LoadRollerSet();
    }
  }
  // Checked after the reload, which may have left no part.
  if (sources_.empty()) return false;
  return PictStamp::BeginStroke();
}

void PictStampRoller::AfterStamp() {
  if (sources_.empty()) return;
  // The size of the part just pressed is read before the swap replaces it. With three parts the
  // order is 0, 1, 2, 0; a single part is swapped out and back in.
  const int32_t lastW = (int32_t)stamp_.width, lastH = (int32_t)stamp_.height;
  SwapIn(current_);
  current_ = current_ + 1 < Count() ? current_ + 1 : 0;
  SwapIn(current_);
  minDistanceSquared_ =
      RollerDistanceSquared(StampRollerInterval.Get(), lastW, lastH, (int32_t)stamp_.width, (int32_t)stamp_.height);
}

void PictStampRoller::TransformImages(int32_t kind) {
  // Every part alike, each from its own source.
  for (int32_t i = 0; i < Count(); ++i) {
    // For example, with part 0 current, the first swap brings part 2 in and parks part 0 in entry
    // 2; the second swap after the transform puts both back. The current part is already in place
    // and must not be swapped.
    if (i != current_) SwapIn(i);
    PictStamp::TransformImages(kind);
    if (i != current_) SwapIn(i);
  }
}

EdBase* MakeStampRollerTool(int32_t) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !p->pixels) return nullptr;
  // The tool is made even when no set could be loaded; it then simply starts no stroke.
  return new PictStampRoller();
}
