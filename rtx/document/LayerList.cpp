/*
 * Keeps a picture's stack of layers, composites it into one plane and runs the layer commands and
 * the document-wide crop, resize, rotation and recolouring. Lists register themselves in gLists,
 * through which a picture is matched to its list. The background layer borrows the picture's own
 * pixel plane while the others own theirs, so SyncBackground must follow a change of the picture's
 * planes and SyncCurrentFields a change of the current layer's. Document-wide changes go through
 * TransformAll, which makes the new planes first and touches the picture once nothing more can
 * fail. Menu commands that change the stack run inside a LayerStepScope, which records them as one
 * undo step.
 */
#include "rtx/document/LayerList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "platform/classlib/TXOwl.h"
#include "rtx/controls/CanvasDialog.h"
#include "rtx/controls/CanvasLayout.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/raster/PictureRotation.h"
#include "rtx/raster/Resample.h"
#include "rtx/document/LayerGrowth.h"
#include "rtx/document/LayerStep.h"
#include "rtx/files/TextObject.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/ClipBoard.h"
#include "platform/Sjis.h"

namespace {

// The lists now alive: the constructor adds the list and the destructor takes it out. The pointers
// are not owned here.
std::vector<VDefLayerList*> gLists;
// May stay null; Refresh then just sets the picture's refresh flag.
VDefLayerList::RefreshHook gRefresh = nullptr;
// Without an opener, TransformAll returns false for a change that asks for a new document.
VDefLayerList::NewDocumentOpener gNewDocumentOpener = nullptr;

// "%sのｺﾋﾟｰ" cut to 255 bytes without splitting a double-byte character.
void CopyName(const char* source, char* out) {
  // The text buffer is larger than the 255 bytes kept, so the cut is made by WholeCharsLength at a
  // character's end and not by snprintf. The caller's out needs 256 bytes, the terminator
  // included.
  char text[600];
  std::snprintf(text, sizeof text, "%sのｺﾋﾟｰ", source);
  const size_t n = sjis::WholeCharsLength(text, std::strlen(text), 255);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

bool LayerStateExchanger(void* state) {
  // A state can outlive its list, so the list pointer is looked up in gLists before it is
  // followed; a list that is gone makes the exchange fail.
  auto* s = static_cast<LayerStackState*>(state);
  if (std::find(gLists.begin(), gLists.end(), s->list) == gLists.end()) return false;
  return s->list->ExchangeState(s);
}

void LayerStateFreer(void* state) { FreeLayerState(static_cast<LayerStackState*>(state)); }

uint64_t LayerStateSizer(const void* state) { return LayerStateBytes(static_cast<const LayerStackState*>(state)); }

// The picture of a layer with the document's mask as its mask (the background layer) so
// that a document-wide change transforms the mask with it.
Colorpctldef SourceOf(const VDefLayer* layer, const vdatadef* p) {
  // A copy of the struct alone: the planes still belong to the layer or the picture and must not
  // be freed through it.
  Colorpctldef s = layer->picture;
  if (layer->IsBackground()) {
    // The background layer carries no mask of its own (SyncBackground strips it), so flags, plane
    // and row length are taken from the picture together, or left cleared when it has no mask.
    s.flags &= ~(CPF_MASK | CPF_MASK8);
    s.mask = nullptr;
    s.maskRowBytes = 0;
    if ((p->flags & kPictHasMask) && p->mask) {
      s.flags |= CPF_MASK | ((p->flags & kPictMask8) ? CPF_MASK8 : 0);
      s.mask = p->mask;
      s.maskRowBytes = (int32_t)p->maskRowBytes;
    }
  }
  return s;
}

bool NewLike(Colorpctldef* out, const Colorpctldef& like, int32_t width, int32_t height) {
  *out = Colorpctldef{};
  out->bits = like.bits;
  out->width = (uint32_t)width;
  out->height = (uint32_t)height;
  out->flags = like.flags & (CPF_MASK | CPF_MASK8 | CPF_GREY);
  // Mask flags without a plane behind them would have AllocImagePlanes make a mask that no source
  // fills.
  if (!like.mask) out->flags &= ~(CPF_MASK | CPF_MASK8);
  return AllocImagePlanes(out);
}

// Largest side a document may get from a resize, a rotation or any other document-wide change.
// TransformAll tests it on the background's new picture, and the other layers may be larger.
constexpr int32_t kMaxSide = 9999;

// How a layer picture scales to nw x nh: by the colour correction the image size dialog
// remembers. none: the nearest pixel; linear and cubic: their samplers, smoothed for large
// reductions; fast: a full-colour or grey reduction averages (-1), an enlargement goes
// linear. A palette picture's layers take the nearest pixel for none and fast, so that every
// pixel keeps an entry of the palette.
int32_t ScaleMethod(const Colorpctldef& s, const vdatadef* p, int32_t nw, int32_t nh) {
  const int32_t method = ChooseScaleMethod(ProgramSettings[219], LayerEditableDepth(p), (int32_t)s.width,
                                           (int32_t)s.height, nw, nh);
  // A negative method is a marker for averaging and not a set of flag bits, so it passes unmasked;
  // from the others the progress bit is taken off.
  return method < 0 ? method : method & ~kResampleProgress;
}

void ScaleLayerPixels(const Colorpctldef& source, Colorpctldef& target, int32_t method, const vdatadef* p) {
  // The negative method from ScaleMethod selects CreateThumbnail's averaging. The other methods
  // are samplers, which also get the picture's palette.
  if (method < 0) CreateThumbnail(&source, &target);
  else ResampleImage(&source, &target, method, (int32_t)p->colourCount, p->palette);
}

}  // namespace

// Compares pointers, so a picture without a list, such as one whose layers were never set up,
// gives null. Callers test for that.
VDefLayerList* LayerListOf(const vdatadef* picture) {
  for (VDefLayerList* list : gLists)
    if (list->Picture() == picture) return list;
  return nullptr;
}

// ---- the list ----

VDefLayerList::VDefLayerList(vdatadef* picture) : picture_(picture) {
  // The list is registered before its background layer is made, which is why the catch below has
  // to take it out again when that throws.
  gLists.push_back(this);
  // These handlers are shared by the lists of the program. Each new list sets the same functions
  // again, and they find their list through gLists or the state they are given.
  SetUndoLayerHandlers(LayerStateExchanger, LayerStateFreer, LayerStateSizer);
  SetLayerFieldsRefresher([](vdatadef* picture) {
    if (VDefLayerList* list = LayerListOf(picture)) list->SyncCurrentFields();
  });
  SetLayerStrokeHooks(GrowLayerForStroke, FitLayerAfterStroke);
  // A picture without a list counts as having its background shown, since nothing could have
  // hidden it.
  SetBackgroundShownQuery([](const vdatadef* picture) {
    const VDefLayerList* list = LayerListOf(picture);
    return !list || list->IsBackgroundVisible();
  });
  try {
    // The new layer enters layers_ while it is constructed; here it just needs selecting.
    SetCurrent(new VDefLayer(this, nullptr, true));
  } catch (...) {
    gLists.erase(std::find(gLists.begin(), gLists.end(), this));
    throw;
  }
}

VDefLayerList::~VDefLayerList() {
  // The undo chain of this picture keeps stacks of this list: they go with it.
  const BackUpChain& chain = UndoBackUpChain();
  // This has to come before the layers are deleted, while the list the stored stacks refer to is
  // still whole.
  if (chain.newest && chain.newest->document == picture_) ClearUndoChain();
  while (!layers_.empty()) delete layers_.back();
  // The picture outlives its list, so it must not keep a pointer to the composite plane or the
  // number of a layer that is gone.
  FreeCompositePlane();
  picture_->layerId = 0;
  gLists.erase(std::find(gLists.begin(), gLists.end(), this));
}

VDefLayer* VDefLayerList::At(int32_t index) const {
  // An index out of range gives null, so callers may ask for a neighbour past either end.
  return index >= 0 && index < Count() ? layers_[(size_t)index] : nullptr;
}

int32_t VDefLayerList::IndexOf(const VDefLayer* layer) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == layer) return (int32_t)i;
  // A null or foreign layer ends here too; the callers' tests for an index below 0 or 1 rely on
  // it.
  return -1;
}

VDefLayer* VDefLayerList::Background() const {
  // Looking at the front is enough: Insert puts the background there, and the move functions
  // neither move it nor put a layer under it.
  return !layers_.empty() && layers_.front()->IsBackground() ? layers_.front() : nullptr;
}

VDefLayer* VDefLayerList::FindLayer(LayerId id) const {
  for (VDefLayer* layer : layers_)
    if (layer->Id() == id) return layer;
  return nullptr;
}

// The number rises with each layer inserted and does not fall when one is deleted, so names do not
// repeat until the last layer above the background has gone and counting restarts at 1.
void VDefLayerList::DefaultName(char* buffer) const { std::sprintf(buffer, "ﾚｲﾔｰ%d", nextNumber_); }

bool VDefLayerList::IsChanged() const {
  if (changed_) return true;
  for (const VDefLayer* layer : layers_)
    if (layer->changed) return true;
  return false;
}

void VDefLayerList::SetChanged(uint8_t value) {
  changed_ = value;
  // The value 1 marks just the list. Other values go to the layers too, because IsChanged also
  // asks them and a 0 kept here alone would not clear the document.
  if (value != 1)
    for (VDefLayer* layer : layers_) layer->changed = value;
}

int32_t VDefLayerList::CountVisibleLayers() const {
  int32_t n = 0;
  for (const VDefLayer* layer : layers_) n += !layer->IsBackground() && layer->IsVisible();
  // The background is left out of the count, so a result of 2 means two layers that MergeVisible
  // can join.
  return n;
}

bool VDefLayerList::IsBackgroundVisible() const {
  const VDefLayer* b = Background();
  return b && b->IsVisible();
}

void VDefLayerList::Insert(VDefLayer* layer) {
  if (layer->IsBackground()) {
    // The background goes under whatever is there and needs no composite plane: alone, it is shown
    // from the picture's own pixels.
    layers_.insert(layers_.begin(), layer);
    return;
  }
  // Runs before the layer enters the stack because it throws when memory runs out; layers_ and the
  // number then stay as they were.
  EnsureCompositePlane();
  layers_.push_back(layer);
  ++nextNumber_;
}

// Takes the layer out of the stack without deleting it. The layer's place in layers_ closes up, so
// indices held from before are no longer valid.
void VDefLayerList::Remove(VDefLayer* layer) {
  auto it = std::find(layers_.begin(), layers_.end(), layer);
  if (it == layers_.end()) return;
  layers_.erase(it);
  // The current layer is left null here, not replaced; whoever removes a layer must select another
  // one afterwards.
  if (current_ == layer) current_ = nullptr;
  bool others = false;
  for (const VDefLayer* l : layers_) others = others || !l->IsBackground();
  // With nothing above the background there is nothing to composite, so the plane goes and the
  // numbering of default names starts again. Flatten has to allow for this.
  if (!others) {
    FreeCompositePlane();
    nextNumber_ = 1;
  }
}

void VDefLayerList::EnsureCompositePlane() {
  if (composite_) return;
  // As large as the picture's pixel plane, which is what lets Flatten turn it into that plane.
  composite_ = static_cast<unsigned char*>(AllocZeroed(picture_->pixelBytes));
  if (!composite_) throw TXOwl(6134);
  picture_->composite = composite_;
  // Makes the next Composite cover the whole picture even when it is asked for a small rectangle,
  // as the zeroed plane shows nothing valid elsewhere.
  compositeFresh_ = true;
}

void VDefLayerList::FreeCompositePlane() {
  // The list and the picture hold the same pointer, so both are cleared with the block.
  FreeBlock(composite_);
  composite_ = nullptr;
  picture_->composite = nullptr;
}

// Points the background layer at the picture's current planes. It must run after the picture's
// pixels or size are replaced, or the layer would go on using a plane that was given up.
void VDefLayerList::SyncBackground() {
  VDefLayer* b = Background();
  if (!b) return;
  b->picture.bits = (uint16_t)picture_->bits;
  b->picture.width = (uint32_t)picture_->width;
  b->picture.height = (uint32_t)picture_->height;
  b->picture.rowBytes = (int32_t)picture_->rowBytes;
  b->picture.planeSize = picture_->pixelBytes;
  b->picture.pixels = picture_->pixels;
  // The mask belongs to the document and not to the layer. SourceOf puts it back for the length of
  // a document-wide change.
  b->picture.mask = nullptr;
  b->picture.maskRowBytes = 0;
  b->picture.flags &= ~(CPF_MASK | CPF_MASK8);
  // The background defines the picture's origin, so its place is pinned to (0, 0).
  b->record.x = b->record.y = 0;
  b->SyncRecordSizes();
}

void VDefLayerList::SetRefreshHook(RefreshHook hook) { gRefresh = hook; }
void VDefLayerList::SetNewDocumentOpener(NewDocumentOpener opener) { gNewDocumentOpener = opener; }

void VDefLayerList::Refresh(const LayerRect* area) {
  // The flag is set even without a hook, so views that look at it later still learn of the change.
  // A null area stands for the whole picture.
  picture_->flags |= kPictRefreshViews;
  if (gRefresh) gRefresh(this, area);
}

void VDefLayerList::Composite(const LayerRect* rect, bool colourFlag) {
  // A list with just its background has no composite plane, and nothing needs drawing.
  if (!composite_) return;
  // A plane just made holds nothing yet: the first composite covers all of it.
  LayerRect r = rect && !compositeFresh_ ? *rect : LayerRect{0, 0, picture_->width, picture_->height};
  compositeFresh_ = false;
  // Layers may lie partly or wholly off the picture. A layer at x = -20 with a width of 50 leaves
  // the columns 0 to 29 to composite.
  r = IntersectLayerRects(r, LayerRect{0, 0, picture_->width, picture_->height});
  if (r.Empty()) return;
  const bool only = (picture_->flags & kPictCurrentLayerOnly) != 0;
  // The stack runs from bottom to top, so each layer drawn covers the ones before it.
  for (VDefLayer* layer : layers_) {
    if (layer->IsBackground()) {
      if (only) {
        // Only the current layer shown: the background is the checkerboard whatever its flag.
        const uint32_t kept = layer->record.flags;
        // The visible flag is taken off just for this one call and put back after it, so the
        // user's setting is not lost.
        layer->record.flags &= ~kLayerVisible;
        layer->CompositeInto(r, false);
        layer->record.flags = kept;
      } else {
        // Called whether the background is visible or not: the area has to be painted anew before
        // the layers above are laid over what was there.
        layer->CompositeInto(r, colourFlag);
      }
    } else if (only ? layer == current_ : layer->IsVisible()) {
      // While only the current layer is shown, it is drawn even if its own visible flag is off;
      // otherwise the flag decides.
      layer->CompositeInto(r, colourFlag);
    }
  }
}

void VDefLayerList::CompositeAndRefresh(const LayerRect* rect) {
  Composite(rect, false);
  Refresh(rect);
}

void VDefLayerList::SetCurrent(VDefLayer* layer) {
  // Selecting the layer that is already current does nothing. Callers that changed the stack or
  // the planes therefore set current_ to null first, which forces the fields below to be written
  // again.
  if (!layer || layer == current_) return;
  current_ = layer;
  SyncCurrentFields();
  changed_ = 1;
  // The picture carries a copy of the current layer's protection, so it has to be renewed with
  // each selection.
  if (layer->IsProtected()) picture_->flags |= kPictProtectTransparent;
  else picture_->flags &= ~kPictProtectTransparent;
}

// Copies the current layer's place, size and plane pointers into the picture. The pointers are
// borrowed: after the layer's planes are replaced, this must run before anything uses them.
void VDefLayerList::SyncCurrentFields() {
  const VDefLayer* layer = current_;
  if (!layer) return;
  picture_->layerId = layer->Id();
  picture_->layerX = layer->record.x;
  picture_->layerY = layer->record.y;
  picture_->layerWidth = layer->record.width;
  picture_->layerHeight = layer->record.height;
  picture_->layerRowBytes = (uint32_t)layer->picture.rowBytes;
  picture_->layerAlphaRowBytes = layer->HasAlpha() ? (uint32_t)layer->picture.maskRowBytes : 0;
  if (layer->IsBackground()) {
    // For the background these stay null, as its pixels are the picture's own pixel plane.
    picture_->layerPixels = nullptr;
    picture_->layerAlpha = nullptr;
  } else {
    picture_->layerPixels = layer->picture.pixels;
    picture_->layerAlpha = layer->HasAlpha() ? layer->picture.mask : nullptr;
  }
}

VDefLayer* VDefLayerList::NewLayer(const char* name) {
  VDefLayer* layer = new VDefLayer(this, name, false);
  const LayerRect r = layer->Bounds();
  // The layer is in the stack already, so its rectangle can be composited before it is selected
  // and the views are told.
  Composite(&r, false);
  SetCurrent(layer);
  Refresh(&r);
  return layer;
}

// Neither selects the layer nor refreshes the views; the caller does both once the layer has its
// final place. With copy false the layer takes over the planes of image.
VDefLayer* VDefLayerList::NewLayerFromPicture(int32_t x, int32_t y, Colorpctldef* image, bool copy) {
  VDefLayer* layer = new VDefLayer(this, x, y, image, 0, copy);
  const LayerRect r = layer->Bounds();
  Composite(&r, false);
  return layer;
}

VDefLayer* VDefLayerList::NewLayerFromClipboard() {
  vdatadef* p = picture_;
  if (p != gCurrentPicture || !LayerEditableDepth(p)) return nullptr;
  Colorpctldef image{};
  char* name = nullptr;
  const int read = GetPictureFromClipboard(true, &image, &name, nullptr, false);
  if (read == kClipReadTooLarge) throw TXOwl(10202);  // "データが大きすぎます。"
  if (read != kClipReadDone) throw TXOwl(6134);         // "メモリが確保できません。"
  VDefLayer* layer = nullptr;
  try {
    // Centres the image, also when it is larger: an image 140 wide on a picture 100 wide gets x =
    // -20. The views then show its middle.
    const int32_t x = (p->width - (int32_t)image.width) / 2, y = (p->height - (int32_t)image.height) / 2;
    layer = new VDefLayer(this, x, y, &image, 0, false);
  } catch (...) {
    // The layer was not made, so the image and the name still belong to this function and are
    // freed before the error goes on.
    FreeClipboardPicture(&image);
    if (name) FreeBlock(name);
    throw;
  }
  if (name) {
    std::snprintf(layer->record.name, sizeof layer->record.name, "%s", name);
    FreeBlock(name);
  }
  const LayerRect r = layer->Bounds();
  // With the background and this one layer the composite plane has just come into use, so all of
  // it is drawn; from three layers on, the new layer's rectangle is enough.
  Composite(Count() < 3 ? nullptr : &r, false);
  SetCurrent(layer);
  Refresh(nullptr);
  return layer;
}

VDefLayer* VDefLayerList::DuplicateLayer(VDefLayer* layer) {
  if (!layer) layer = current_;
  if (!layer) return nullptr;
  Colorpctldef source = layer->picture;
  // The source struct shares its planes with the layer being copied, so the last argument asks for
  // planes of the copy's own.
  VDefLayer* copy = new VDefLayer(this, layer->record.x, layer->record.y, &source,
                                  layer->record.transparency, true);
  CopyName(layer->record.name, copy->record.name);
  // A text layer's copy is a text layer; without memory for the text it is a picture.
  copy->text = layer->GetTextData();
  // A new layer enters at the top of the stack, so the copy is brought down to lie directly over
  // its source before the composite is made.
  PlaceAbove(copy, layer);
  const LayerRect r = copy->Bounds();
  Composite(&r, false);
  SetCurrent(copy);
  Refresh(&r);
  return copy;
}

void VDefLayerList::DeleteLayer(VDefLayer* layer) {
  // The background cannot be deleted, and with fewer than two layers there would be none left to
  // select.
  if (Count() < 2 || !layer || layer->IsBackground()) return;
  const int32_t index = IndexOf(layer);
  if (index < 0) return;
  // The neighbour is found before the delete, which shifts the indices. The layer above is taken
  // if there is one: of background, A and B, deleting A selects B and deleting B selects A.
  VDefLayer* next = index + 1 < Count() ? At(index + 1) : At(index - 1);
  // Read now because the layer is gone when it is needed.
  const bool visible = layer->IsVisible();
  delete layer;
  current_ = nullptr;
  SetCurrent(next);
  changed_ = 1;
  // A hidden layer was no part of the composite, so its going changes no pixels.
  if (visible) CompositeAndRefresh(nullptr);
}

void VDefLayerList::PlaceAbove(VDefLayer* layer, VDefLayer* below) {
  // The layer must be in the stack already. It is erased before the anchor is searched, because
  // the erase moves the elements behind it.
  layers_.erase(std::find(layers_.begin(), layers_.end(), layer));
  auto it = std::find(layers_.begin(), layers_.end(), below);
  // Without the anchor in the stack the layer goes to the top. Nothing is composited here; callers
  // do that after their other changes.
  layers_.insert(it == layers_.end() ? it : it + 1, layer);
  layer->changed = 1;
}

void VDefLayerList::MoveToTop(VDefLayer* layer) {
  if (!layer || layer->IsBackground()) return;
  // Expects a layer of this list, as the result of the search goes to erase untested.
  layers_.erase(std::find(layers_.begin(), layers_.end(), layer));
  layers_.push_back(layer);
  layer->changed = 1;
  const LayerRect r = layer->Bounds();
  CompositeAndRefresh(&r);
}

void VDefLayerList::MoveUp(VDefLayer* layer) {
  const int32_t i = IndexOf(layer);
  // An index of -1 means the layer is not in this list; the last place has nothing above to change
  // with.
  if (i < 0 || layer->IsBackground() || i + 1 >= Count()) return;
  std::swap(layers_[(size_t)i], layers_[(size_t)i + 1]);
  layer->changed = 1;
  const LayerRect r = layer->Bounds();
  CompositeAndRefresh(&r);
}

void VDefLayerList::MoveDown(VDefLayer* layer) {
  const int32_t i = IndexOf(layer);
  // The layer directly over the background cannot go lower, which keeps the background at the
  // front of layers_.
  if (i < 1 || layer->IsBackground() || At(i - 1)->IsBackground()) return;
  std::swap(layers_[(size_t)i], layers_[(size_t)i - 1]);
  layer->changed = 1;
  const LayerRect r = layer->Bounds();
  CompositeAndRefresh(&r);
}

void VDefLayerList::MoveToBottom(VDefLayer* layer) {
  if (!layer || layer->IsBackground()) return;
  layers_.erase(std::find(layers_.begin(), layers_.end(), layer));
  // Slot 1 is the lowest place over the background; without a background it is slot 0.
  layers_.insert(layers_.begin() + (Background() ? 1 : 0), layer);
  layer->changed = 1;
  const LayerRect r = layer->Bounds();
  CompositeAndRefresh(&r);
}

bool VDefLayerList::MergeDown() {
  VDefLayer* upper = current_;
  const int32_t i = IndexOf(upper);
  // Also covers a list without a current layer, as IndexOf then gives -1.
  if (i < 1) return false;
  VDefLayer* lower = At(i - 1);
  if (lower->IsBackground()) return false;
  // Taken before the merge, since upper's bounds may change with it and lower no longer exists
  // afterwards.
  const LayerRect before = UnionLayerRects(upper->Bounds(), lower->Bounds());
  // The layer below is merged into the current one, so the current layer and its number survive
  // and lower goes. On failure the error is thrown before lower is deleted.
  if (!upper->MergeBelowInto(lower)) throw TXOwl(6134);
  delete lower;
  current_ = nullptr;
  SetCurrent(upper);
  changed_ = 1;
  CompositeAndRefresh(&before);
  return true;
}

bool VDefLayerList::MergeVisible() {
  // The result starts as an empty layer at the top of the stack, so it ends up over any hidden
  // layers, which are left alone.
  VDefLayer* merged = new VDefLayer(this, nullptr, false);
  // The layers are gathered first because deleting them alters layers_. They keep the stack's
  // order, so the lowest is merged first.
  std::vector<VDefLayer*> visible;
  for (VDefLayer* layer : layers_)
    if (layer != merged && !layer->IsBackground() && layer->IsVisible()) visible.push_back(layer);
  for (VDefLayer* layer : visible) {
    if (!merged->MergeFrom(layer)) {
      // The visible layers have not been touched yet, so dropping the partly filled result leaves
      // the stack as it was.
      delete merged;
      throw TXOwl(6134);
    }
  }
  for (VDefLayer* layer : visible) delete layer;
  current_ = nullptr;
  SetCurrent(merged);
  changed_ = 1;
  CompositeAndRefresh(nullptr);
  return true;
}

bool VDefLayerList::Flatten() {
  VDefLayer* target = Background();
  if (Count() < 2 || !target || !composite_) return false;
  // The whole plane is drawn again before it is taken over, as it is about to become the
  // document's pixels.
  Composite(nullptr, true);
  // The composite plane becomes the background's pixels; the old pixel plane goes to the
  // undo step (or is freed), so flattening copies no plane.
  unsigned char* flat = composite_;
  // Must be cleared before the layers are deleted: Remove frees the composite plane with the last
  // of them, and that plane is the background's pixel plane by then.
  composite_ = nullptr;
  picture_->composite = nullptr;
  GiveUpBackgroundPlanes(false);
  picture_->pixels = flat;
  // Gives the background layer the new plane, which its thumbnail below is made from.
  SyncBackground();
  while (layers_.size() > 1) delete layers_.back();
  // The background now holds the merged picture, so it has to show even if it was hidden before.
  target->record.flags |= kLayerVisible;
  target->UpdateThumbnail();
  target->changed = 1;
  current_ = nullptr;
  SetCurrent(target);
  changed_ = 1;
  Refresh(nullptr);
  return true;
}

// Cuts layers to what is opaque and corrects their places to match. It draws nothing itself; the
// result tells the caller whether any layer changed.
bool VDefLayerList::TrimLayersToOpaque() {
  bool any = false;
  for (VDefLayer* layer : layers_) {
    if (layer->IsBackground() || !layer->HasAlpha() || !(layer->picture.flags & CPF_MASK8)) continue;
    EdRect placement{layer->record.x, layer->record.x + layer->record.width, layer->record.y,
                     layer->record.y + layer->record.height};
    // False means there was nothing to cut, and the layer keeps its planes and place.
    if (!TrimPictureToOpaque(&placement, &layer->picture, picture_->background)) continue;
    layer->record.x = placement.left;
    layer->record.y = placement.top;
    layer->SyncRecordSizes();
    layer->UpdateThumbnail();
    any = true;
    if (layer == current_) {
      // The picture's layer fields follow; selecting again is no change of the user's.
      const uint8_t kept = changed_;
      current_ = nullptr;
      SetCurrent(layer);
      changed_ = kept;
    }
  }
  return any;
}

void VDefLayerList::SetShowOnlyCurrent(bool on) {
  if (on) picture_->flags |= kPictCurrentLayerOnly;
  else picture_->flags &= ~kPictCurrentLayerOnly;
  CompositeAndRefresh(nullptr);
}

void VDefLayerList::SetProtectCurrent(bool on) {
  if (!current_ || current_->IsBackground()) return;
  // The protection is kept twice, in the layer for later selections and in the picture for the
  // layer now current, so both are set.
  current_->SetProtect(on);
  if (on) picture_->flags |= kPictProtectTransparent;
  else picture_->flags &= ~kPictProtectTransparent;
}

// ---- document-wide changes ----

// transform(layer, source, out, x, y) fills out (planes its own) and the new position, or
// returns 1 to drop the layer, 0 for success, -1 on failure. The document picture's size
// follows the background layer's new picture. textChange, when given, moves or scales a
// copy of each kept layer's text object; the layer takes the copy and the old object goes
// to the undo step (a new document takes the copies, this one keeps its objects).
template <class Transform>
bool VDefLayerList::TransformAll(Transform transform, bool newDocument, int32_t xDpi, int32_t yDpi,
                                 const std::function<void(void*)>& textChange) {
  // made, xs, ys, drop and texts run parallel to layers_, so the stack must keep its order and
  // length until they have been used.
  std::vector<Colorpctldef> made(layers_.size());
  std::vector<int32_t> xs(layers_.size()), ys(layers_.size()), drop(layers_.size());
  bool ok = true;
  for (size_t i = 0; i < layers_.size() && ok; ++i) {
    // The background's source includes the document's mask, so transform changes both alike.
    const Colorpctldef source = SourceOf(layers_[i], picture_);
    xs[i] = layers_[i]->record.x;
    ys[i] = layers_[i]->record.y;
    const int r = transform(layers_[i], source, &made[i], &xs[i], &ys[i]);
    if (r < 0) ok = false;
    drop[i] = r == 1;
    // The background can't be dropped, because the picture takes its size and planes from it.
    if (drop[i] && layers_[i]->IsBackground()) ok = false;
  }
  std::vector<void*> texts(layers_.size(), nullptr);
  for (size_t i = 0; ok && textChange && i < layers_.size(); ++i) {
    if (drop[i] || !layers_[i]->text) continue;
    // The copies are changed and not the layers' own texts, so a failure further on leaves the
    // texts as they were.
    texts[i] = TextObjectCopy(layers_[i]->text);
    if (!texts[i]) ok = false;
    else textChange(texts[i]);
  }
  auto freeTexts = [&] {
    for (void*& t : texts) {
      FreeBlock(t);
      t = nullptr;
    }
  };
  const VDefLayer* background = Background();
  if (ok && background) {
    // The background is at the front of layers_, so made[0] is its new picture and sets the
    // document's new size.
    const Colorpctldef& b = made[0];
    if ((int32_t)b.width > kMaxSide || (int32_t)b.height > kMaxSide ||
        (!newDocument && !EnsureUndoBuffers((int32_t)b.width, (int32_t)b.height, (int32_t)picture_->bits)))
      ok = false;
  }
  if (newDocument) {
    // This picture stays as it was; the new one takes the changed layers.
    std::vector<NewLayerPicture> result;
    // The entries just borrow the planes and texts. A layer without a changed text copy passes its
    // own text object.
    for (size_t i = 0; ok && i < layers_.size(); ++i)
      if (!drop[i])
        result.push_back(NewLayerPicture{layers_[i]->record, xs[i], ys[i], made[i],
                                         texts[i] ? texts[i] : layers_[i]->text});
    const bool opened = ok && gNewDocumentOpener &&
                        gNewDocumentOpener(this, result, xDpi > 0 ? xDpi : picture_->xDpi,
                                           yDpi > 0 ? yDpi : picture_->yDpi);
    // The planes and text copies are freed as soon as the opener returns, whether it succeeded or
    // not, so it must not hold on to pointers from result.
    for (Colorpctldef& c : made) FreeImagePlanes(&c);
    freeTexts();
    return opened;
  }
  unsigned char* composite = nullptr;
  if (ok && layers_.size() > 1) {
    // Allocated before anything is applied, since from there on there is no way back. It is sized
    // for the new background, as the old composite no longer fits.
    composite = static_cast<unsigned char*>(AllocZeroed(made[0].planeSize));
    ok = composite != nullptr;
  }
  if (!ok) {
    // Up to here the picture and its layers are unchanged, so freeing the new planes and copies
    // undoes the attempt.
    for (Colorpctldef& c : made) FreeImagePlanes(&c);
    FreeBlock(composite);
    freeTexts();
    return false;
  }
  // Apply: the document picture takes the background layer's new planes; the old planes
  // of every layer go to the undo step.
  LayerStepScope step(this);
  const Colorpctldef& b = made[0];
  // The old planes are given up before the fields are overwritten with the new ones, as these
  // fields are how they are reached.
  GiveUpBackgroundPlanes(true);
  picture_->pixels = b.pixels;
  picture_->mask = b.mask;
  picture_->width = (int32_t)b.width;
  picture_->height = (int32_t)b.height;
  picture_->rowBytes = (uint32_t)b.rowBytes;
  picture_->pixelBytes = b.planeSize;
  picture_->maskRowBytes = b.mask ? (uint32_t)b.maskRowBytes : 0;
  picture_->maskBytes = picture_->maskRowBytes * b.height;
  if (composite) {
    // The new plane is still empty; the composite over the whole picture at the end fills it.
    FreeCompositePlane();
    composite_ = composite;
    picture_->composite = composite;
  }
  // Dropped layers are deleted after the loop, since deleting one now would shift layers_ against
  // made and the other vectors.
  std::vector<VDefLayer*> gone;
  // Starts at 1: the background's new planes went to the picture above.
  for (size_t i = 1; i < layers_.size(); ++i) {
    VDefLayer* layer = layers_[i];
    if (drop[i]) {
      gone.push_back(layer);
      continue;
    }
    if (texts[i]) {
      HandOver(layer, true);  // the old text object goes with the old planes
      FreeBlock(layer->text);  // no step took it
      layer->text = texts[i];
      // The layer owns the copy now.
      texts[i] = nullptr;
    } else {
      HandOver(layer, false);  // the text stays with the layer
    }
    FreeImagePlanes(&layer->picture);
    // The layer owns these planes from here on, so made is not freed any more.
    layer->picture = made[i];
    layer->record.x = xs[i];
    layer->record.y = ys[i];
    layer->SyncRecordSizes();
    layer->changed = 1;
  }
  for (VDefLayer* layer : gone) {
    // If the current layer was dropped, the background is selected further down.
    if (layer == current_) current_ = nullptr;
    delete layer;
  }
  // Runs before the thumbnails are made, so that the background's comes from the new planes.
  SyncBackground();
  for (VDefLayer* layer : layers_) layer->UpdateThumbnail();
  VDefLayer* select = current_ ? current_ : Background();
  current_ = nullptr;
  SetCurrent(select);
  changed_ = 1;
  // Recorded last, with the sizes, places and selection settled.
  step.Record(kUndoDocumentWide);
  CompositeAndRefresh(nullptr);
  return true;
}

bool VDefLayerList::CropAll(const EdRect& rect, bool newDocument) {
  // EdRect includes its right and bottom pixels and LayerRect does not: columns 10 to 59 become 10
  // to 60, a width of 50.
  const LayerRect r{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  if (IntersectLayerRects(r, LayerRect{0, 0, picture_->width, picture_->height}).Empty()) return false;
  return TransformAll([&](VDefLayer* layer, const Colorpctldef& s, Colorpctldef* out, int32_t* x, int32_t* y) {
    // Cuts to the part of the layer inside the crop. With the crop's columns 10 to 59, a layer at
    // x = 30 and 50 wide keeps 30 to 60; its own columns 0 to 29 are copied and its new x is 30 -
    // 10 = 20.
    const LayerRect part = IntersectLayerRects(layer->Bounds(), r);
    // A layer with nothing inside the crop is dropped from the document.
    if (part.Empty()) return 1;
    if (!NewLike(out, s, part.right - part.left, part.bottom - part.top)) return -1;
    // Back to the layer's own pixels, with the last column and row included as CopyPictureRect
    // takes them.
    const EdRect from{part.left - layer->record.x, part.right - 1 - layer->record.x,
                      part.top - layer->record.y, part.bottom - 1 - layer->record.y};
    CopyPictureRect(out, &s, &from);
    *x = part.left - r.left;
    *y = part.top - r.top;
    return 0;
  }, newDocument, 0, 0, [&](void* text) { TextObjectMove(text, -r.left, -r.top); });
}

bool VDefLayerList::ResizeAll(int32_t width, int32_t height, int32_t xDpi, int32_t yDpi, bool scale,
                              bool newDocument) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // The old size is the divisor for every layer and text, so it is read once before the change.
  const int32_t w0 = picture_->width, h0 = picture_->height;
  const uint32_t background = picture_->background;
  const bool done = TransformAll([&](VDefLayer* layer, const Colorpctldef& s, Colorpctldef* out, int32_t* x, int32_t* y) {
    if (scale) {
      // Layers scale by the document's ratio, not to its size: from 1000 to 500 wide, a layer of
      // 301 becomes 150. One of 1 would come to 0 and is held at 1. Places scale by the same
      // ratio.
      const int32_t nw = std::max<int32_t>(1, (int32_t)((int64_t)s.width * width / w0));
      const int32_t nh = std::max<int32_t>(1, (int32_t)((int64_t)s.height * height / h0));
      if (!NewLike(out, s, nw, nh)) return -1;
      // Pixels and mask are scaled in two passes. These struct copies hide the mask planes from
      // the first pass while still writing to the pixels of out.
      Colorpctldef pixels = s;
      pixels.flags &= ~(CPF_MASK | CPF_MASK8);
      pixels.mask = nullptr;
      Colorpctldef target = *out;
      target.flags &= ~(CPF_MASK | CPF_MASK8);
      target.mask = nullptr;
      ScaleLayerPixels(pixels, target, ScaleMethod(s, picture_, nw, nh), picture_);
      if (s.mask && out->mask) {
        // The alpha or mask plane scales as a grey or 1-bit picture; a palette or 1-bit
        // picture's layers keep the nearest dot's, as their pixels do.
        const bool eight = (s.flags & CPF_MASK8) != 0;
        const bool palette = !LayerEditableDepth(picture_);
        Colorpctldef a{};
        a.bits = eight ? 8 : 1;
        a.flags = eight ? CPF_GREY : 0;
        a.width = s.width;
        a.height = s.height;
        a.rowBytes = s.maskRowBytes;
        a.pixels = s.mask;
        // The target differs from the source just in size, row length and plane.
        Colorpctldef b = a;
        b.width = out->width;
        b.height = out->height;
        b.rowBytes = out->maskRowBytes;
        b.pixels = out->mask;
        // The colour count follows the mask's depth: 256 greys for 8 bits, 2 for 1 bit.
        ResampleImage(&a, &b, palette ? kSampleNearest : 0, eight ? 256 : 2, nullptr);
      }
      *x = (int32_t)((int64_t)layer->record.x * width / w0);
      *y = (int32_t)((int64_t)layer->record.y * height / h0);
      return 0;
    }
    // When just the canvas changes, the other layers are copied as they are and keep their places,
    // even where they now reach past the edge.
    if (!layer->IsBackground()) return CopyLayerImage(out, &s) ? 0 : -1;
    if (!NewLike(out, s, width, height)) return -1;
    // The whole plane takes the background colour first, then the part common to both sizes is
    // copied over it. From 100 to 150 wide, columns 0 to 99 are copied and 100 to 149 keep the
    // colour.
    FillImage(out, background);
    const EdRect from{0, std::min(width, w0) - 1, 0, std::min(height, h0) - 1};
    CopyPictureRect(out, &s, &from);
    return 0;
  }, newDocument, xDpi, yDpi, scale ? std::function<void(void*)>([&](void* text) {
    // For a canvas change no textChange is passed, so the texts stay at their size.
    TextObjectScale(text, width, height, w0, h0);
  }) : nullptr);
  if (done && !newDocument) {
    // A resolution of 0 or less keeps the old one. A new document gets its values through the
    // opener, so this picture's are left alone then.
    picture_->xDpi = xDpi > 0 ? xDpi : picture_->xDpi;
    picture_->yDpi = yDpi > 0 ? yDpi : picture_->yDpi;
  }
  return done;
}

bool VDefLayerList::RotateAll(int32_t angle100, bool newDocument) {
  // Angles are hundredths of a degree, brought into 0 to 35999: -9000 becomes 27000. A full turn
  // becomes 0 and counts as nothing to do.
  angle100 %= 36000;
  if (angle100 < 0) angle100 += 36000;
  if (angle100 == 0) return false;
  const int32_t W = picture_->width, H = picture_->height;
  if (angle100 != 9000 && angle100 != 18000 && angle100 != 27000) {
    // Any other angle: the canvas grows to the rotated document's bounds, each layer keeps
    // its place relative to the background, and uncovered corners take the background
    // colour (on layers with a mask plane they stay transparent).
    Colorpctldef whole{};
    // RotatedRectBounds is given a picture with just its size, as no pixels are needed to find the
    // new canvas.
    whole.width = (uint32_t)W;
    whole.height = (uint32_t)H;
    EdRect canvas{0, 0, 0, 0};
    RotatedRectBounds(angle100, &whole, &canvas, nullptr);
    // The bounds include their last pixel, hence the + 1.
    if (canvas.right - canvas.left + 1 > kMaxSide || canvas.bottom - canvas.top + 1 > kMaxSide) return false;
    const uint32_t background = picture_->background;
    return TransformAll([&](VDefLayer* layer, const Colorpctldef& s, Colorpctldef* out, int32_t* x, int32_t* y) {
      // The place comes from the layer's own rectangle; the pixels are turned with the
      // picture at the origin, which is the size RotatePictureAny fills.
      EdRect placed{layer->record.x, 0, layer->record.y, 0};
      RotatedRectBounds(angle100, &s, &placed, nullptr);
      // Places are counted from the canvas's corner, so this puts the background at (0, 0).
      if (layer->IsBackground()) placed = canvas;
      EdRect size{0, 0, 0, 0};
      RotatedRectBounds(angle100, &s, &size, nullptr);
      if (!NewLike(out, s, size.right - size.left + 1, size.bottom - size.top + 1)) return -1;
      if (out->mask) std::memset(out->mask, 0, (size_t)out->maskRowBytes * out->height);
      RotatePictureAny(nullptr, out, &s, angle100, background);
      *x = placed.left - canvas.left;
      *y = placed.top - canvas.top;
      return 0;
    }, newDocument);
  }
  return TransformAll([&](VDefLayer* layer, const Colorpctldef& s, Colorpctldef* out, int32_t* x, int32_t* y) {
    // A quarter turn exchanges width and height; a half turn keeps them.
    const bool swap = angle100 != 18000;
    if (!NewLike(out, s, swap ? (int32_t)s.height : (int32_t)s.width, swap ? (int32_t)s.width : (int32_t)s.height))
      return -1;
    if (!RotatePicture90(nullptr, out, &s, angle100)) return -1;
    const int32_t lx = layer->record.x, ly = layer->record.y, lw = (int32_t)s.width, lh = (int32_t)s.height;
    // Turns the layer's rectangle within the picture. With W = 100, H = 80 and a layer at (10, 5)
    // of 30 x 20, 27000 gives (5, 60), 9000 gives (55, 10) and 18000 gives (60, 55).
    if (angle100 == 27000) { *x = ly; *y = W - lx - lw; }
    else if (angle100 == 9000) { *x = H - ly - lh; *y = lx; }
    else { *x = W - lx - lw; *y = H - ly - lh; }
    return 0;
  }, newDocument);
}

bool VDefLayerList::ChangeBackgroundAll(uint32_t colour) {
  // Kept for the comparison with the pixels: those that have exactly the old background colour
  // take the new one, on the layers as well as on the background.
  const uint32_t old = picture_->background;
  const bool done = TransformAll([&](VDefLayer*, const Colorpctldef& s, Colorpctldef* out, int32_t*, int32_t*) {
    if (!CopyLayerImage(out, &s)) return -1;
    const int32_t bpp = out->bits == 24 ? 3 : 1;
    for (uint32_t y = 0; y < out->height; ++y) {
      unsigned char* p = out->pixels + (size_t)y * (uint32_t)out->rowBytes;
      for (uint32_t x = 0; x < out->width; ++x, p += bpp) {
        // Colours hold their first byte lowest, in the order of the pixel's bytes; an 8-bit
        // picture compares and stores just the low byte.
        const uint32_t v = bpp == 3 ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 : p[0];
        if (v != (bpp == 3 ? old : (old & 0xFF))) continue;
        p[0] = (unsigned char)colour;
        if (bpp == 3) {
          p[1] = (unsigned char)(colour >> 8);
          p[2] = (unsigned char)(colour >> 16);
        }
      }
    }
    return 0;
  });
  // Changed only after success, so after a failure the colour still matches the pixels.
  if (done) picture_->background = colour;
  return done;
}

bool VDefLayerList::RenumberIndices(const uint8_t table[256]) {
  bool done = true;
  // Goes through a copy of the vector, so the loop does not depend on layers_ while steps are
  // being recorded.
  for (VDefLayer* layer : std::vector<VDefLayer*>(layers_)) {
    if (layer->IsBackground() || !layer->picture.pixels || layer->picture.bits != 8) continue;
    Colorpctldef before{};
    // The pixels are changed in place, so the old planes are copied first for the undo step.
    // Without memory the loop ends, and this layer and those above it keep their indices.
    if (!CopyLayerImage(&before, &layer->picture)) {
      done = false;
      break;
    }
    const LayerRecord record = layer->record;
    unsigned char* pixels = layer->picture.pixels;
    // Runs over whole rows, padding included; the table has an entry for any byte value.
    for (size_t i = 0, n = (size_t)layer->picture.rowBytes * layer->picture.height; i < n; ++i)
      pixels[i] = table[pixels[i]];
    // A recorded step takes the old planes; otherwise they are still ours to free.
    if (!RecordLayerPlanes(layer, record, &before)) FreeImagePlanes(&before);
    layer->changed = 1;
    layer->UpdateThumbnail();
  }
  // Draws the composite without refreshing the views, which is left to the caller.
  Composite(nullptr, false);
  return done;
}

// ---- the Layer menu ----

bool LayerEditableDepth(const vdatadef* p) {
  // Full colour or 8-bit grey. A palette picture fails the test, which also makes ResizeAll scale
  // its masks by the nearest dot.
  return p && (p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey)));
}

namespace {

void ClearShowOnly(VDefLayerList* list, bool recomposite) {
  vdatadef* p = list->Picture();
  if (!(p->flags & kPictCurrentLayerOnly)) return;
  // With recomposite false, drawing is left to the command that follows.
  p->flags &= ~kPictCurrentLayerOnly;
  if (recomposite) list->CompositeAndRefresh(nullptr);
}

}  // namespace

namespace {
// While it is null, a layer from the selection is not offered.
bool (*gSelectionQuery)() = nullptr;
}  // namespace

void SetLayerSelectionQuery(bool (*query)()) { gSelectionQuery = query; }

bool LayerCommandAllowed(const vdatadef* p, int32_t command) {
  const VDefLayerList* list = p ? LayerListOf(p) : nullptr;
  if (!list) return false;
  // A read-only picture still allows the two commands that leave it unchanged.
  if ((p->flags & kPictReadOnly) && command != CM_RTX_SELECT_VISIBLE && command != CM_RTX_LAYER_COPY) return false;
  if (p->flags & kPictClipDocument) return false;
  if (!LayerEditableDepth(p)) return false;
  if (MenuMode() != 2) return false;
  const VDefLayer* current = list->Current();
  const bool currentIsLayer = current && !current->IsBackground();
  // Tested ahead of the editing modes below, so the command stays available while the alpha is
  // being edited.
  if (command == CM_RTX_LAYER_ALPHA_EDIT)
    return currentIsLayer && !current->IsProtected() && !(p->flags & kPictMaskEdit);
  if (p->flags & (kPictMaskEdit | kPictAlphaEdit)) return false;
  // Without a current layer the index is -1, so below is null and the commands that need a layer
  // there are refused.
  const int32_t index = list->IndexOf(current);
  const VDefLayer* below = index > 0 ? list->At(index - 1) : nullptr;
  const bool belowIsLayer = below && !below->IsBackground();
  const bool mergeVisible = list->CountVisibleLayers() >= 2;
  switch (command) {
    case CM_RTX_LAYER_DELETE: return list->Count() >= 2 && currentIsLayer;
    case CM_RTX_LAYER_PASTE: return ClipboardHasPicture() && p == gCurrentPicture;
    case CM_RTX_LAYER_TO_TOP:
    case CM_RTX_LAYER_UP: return currentIsLayer && index + 1 < list->Count();
    case CM_RTX_LAYER_DOWN:
    case CM_RTX_LAYER_TO_BOTTOM: return currentIsLayer && belowIsLayer;
    case CM_RTX_LAYER_FROM_SELECTION:
      return p == gCurrentPicture && gSelectionQuery && gSelectionQuery();
    // A layer below that is not the background implies that the current one is not the background
    // either.
    case CM_RTX_LAYER_MERGE_DOWN: return belowIsLayer;
    case CM_RTX_LAYER_WINDOW: return list->Count() >= 2;
    case CM_RTX_LAYER_NEW:
    case CM_RTX_LAYER_DUPLICATE: return true;
    case CM_RTX_LAYER_ALPHA_WINDOW: return list->Count() >= 2 && currentIsLayer && !current->IsProtected();
    case CM_RTX_LAYER_PROTECT: return currentIsLayer;
    case CM_RTX_SELECT_VISIBLE:
    case CM_RTX_LAYER_INSERT_FILE:
    case CM_RTX_LAYER_COPY: return true;
    case CM_RTX_LAYER_SHOW_ONLY:
    case CM_RTX_LAYER_FLATTEN: return list->Count() > 1 || mergeVisible;
    case CM_RTX_LAYER_MERGE_VISIBLE: return mergeVisible;
    default: return false;
  }
}

bool RunLayerCommand(VDefLayerList* list, int32_t command) {
  vdatadef* p = list->Picture();
  // Tested again here, so callers may pass a command without asking first. The cases below rely on
  // it, for example for a current layer to protect.
  if (!LayerCommandAllowed(p, command)) return false;
  VDefLayer* current = list->Current();
  // Each command is one undo step holding what the command changed.
  auto step = [&](uint32_t kind, auto change) {
    // The scope is opened before the change so that it can hold the stack as it was. A change that
    // returns false or throws is not recorded.
    LayerStepScope scope(list);
    const bool done = change();
    if (done) scope.Record(kind);
    return done;
  };
  switch (command) {
    case CM_RTX_LAYER_NEW:
      ClearShowOnly(list, false);
      return step(kUndoLayerAdded | kUndoLayerExists, [&] { return list->NewLayer(nullptr) != nullptr; });
    case CM_RTX_LAYER_DELETE:
      ClearShowOnly(list, true);
      return step(kUndoLayerDeleted, [&] {
        list->DeleteLayer(current);
        VDefLayer* b = list->Background();
        // A hidden background left alone would leave the document showing nothing, so it is shown
        // again within the same step.
        if (list->Count() == 1 && b && !b->IsVisible()) b->SetVisible(true);
        return true;
      });
    case CM_RTX_LAYER_DUPLICATE:
      return step(kUndoLayerAdded | kUndoLayerExists, [&] { return list->DuplicateLayer(current) != nullptr; });
    case CM_RTX_LAYER_TO_TOP:
      return step(kUndoLayerOrder, [&] { list->MoveToTop(current); return true; });
    case CM_RTX_LAYER_UP:
      return step(kUndoLayerOrder, [&] { list->MoveUp(current); return true; });
    case CM_RTX_LAYER_DOWN:
      return step(kUndoLayerOrder, [&] { list->MoveDown(current); return true; });
    case CM_RTX_LAYER_TO_BOTTOM:
      return step(kUndoLayerOrder, [&] { list->MoveToBottom(current); return true; });
    case CM_RTX_LAYER_FLATTEN:
      ClearShowOnly(list, false);
      if (list->Count() < 2) return false;
      return step(kUndoFlattened, [&] { return list->Flatten(); });
    case CM_RTX_LAYER_MERGE_DOWN:
      ClearShowOnly(list, true);
      return step(kUndoLayerMerged, [&] { return list->MergeDown(); });
    case CM_RTX_LAYER_MERGE_VISIBLE:
      ClearShowOnly(list, true);
      return step(kUndoFlattened, [&] { return list->MergeVisible(); });
    case CM_RTX_LAYER_PROTECT:
      // Protection and the view of the current layer alone are switches, and they make no undo
      // step here.
      list->SetProtectCurrent(!current->IsProtected());
      return true;
    case CM_RTX_LAYER_SHOW_ONLY:
      list->SetShowOnlyCurrent(!(p->flags & kPictCurrentLayerOnly));
      return true;
    case CM_RTX_LAYER_PASTE:
      ClearShowOnly(list, true);
      return step(kUndoLayerAdded | kUndoLayerExists, [&] { return list->NewLayerFromClipboard() != nullptr; });
    case CM_RTX_LAYER_COPY:
      // The current picture lends the copy its resolution, palette and background.
      return current && PutPictureOnClipboard(current->picture, current->record.name) != 0;
    default:
      return false;  // the commands with a file dialog, the clipboard or a tool window
  }
}

// ---- the size dialogs ----

namespace {

bool ResizeForDialog(vdatadef& picture, int32_t width, int32_t height, int32_t xDpi, int32_t yDpi,
                     bool newImage) {
  // A picture of 8 or 24 bits has its list by now (the command made it).
  VDefLayerList* list = LayerListOf(&picture);
  if (!list) return false;
  // With the size unchanged just the resolution is set and no pixels are touched. A new image
  // still goes through ResizeAll, which makes the new document.
  if (width == picture.width && height == picture.height && !newImage) {
    picture.xDpi = xDpi;
    picture.yDpi = yDpi;
    return true;
  }
  return list->ResizeAll(width, height, xDpi, yDpi, true, newImage);
}

// Links the canvas dialog to the layer lists. It holds no state and finds the list anew from the
// picture on each call.
class LayerCanvasChanger : public CanvasChanger {
 public:
  bool LayerMaxSize(const vdatadef& picture, int32_t* width, int32_t* height) override {
    const VDefLayerList* list = LayerListOf(&picture);
    if (!list || list->Count() < 2) return false;
    int32_t w = picture.width, h = picture.height;
    for (int32_t i = 0; i < list->Count(); ++i) {
      const VDefLayer* layer = list->At(i);
      if (!layer || layer->IsBackground()) continue;
      w = std::max(w, (int32_t)layer->picture.width);
      h = std::max(h, (int32_t)layer->picture.height);
    }
    // Answers only when a layer is larger than the picture in some direction; width and height are
    // otherwise left unset. A picture of 100 x 80 with a layer of 120 x 50 gives 120 x 80.
    if (w <= picture.width && h <= picture.height) return false;
    *width = w;
    *height = h;
    return true;
  }
  bool Resize(vdatadef& picture, int32_t width, int32_t height, bool newImage) override {
    VDefLayerList* list = LayerListOf(&picture);
    if (!list) return false;
    // The false before newImage asks for a new canvas without scaling the content.
    return list->ResizeAll(width, height, picture.xDpi, picture.yDpi, false, newImage);
  }
  void MoveContent(vdatadef& picture, EdRect source, EdRect target, bool ownStep) override {
    VDefLayerList* list = LayerListOf(&picture);
    if (!list || !picture.pixels) return;
    // The background layer's content moves as one pixel step of its own, or within the step
    // of the new canvas that went just before (which holds the planes as they were).
    vdatadef* kept = gCurrentPicture;
    // The undo functions work on the current picture, so this one takes that place until the step
    // is pushed, and the former one is put back after it.
    SetCurrentPicture(&picture);
    if (ownStep) {
      BeginUndoStep(11001);
      // Must run before the block is moved, as it keeps the pixels the undo brings back.
      SaveAreaForUndo(0, nullptr);
    }
    // A description of the picture's own plane without its mask: the move writes straight into the
    // picture's pixels.
    Colorpctldef plane{};
    plane.bits = (uint16_t)picture.bits;
    plane.width = (uint32_t)picture.width;
    plane.height = (uint32_t)picture.height;
    plane.rowBytes = (int32_t)picture.rowBytes;
    plane.planeSize = picture.pixelBytes;
    plane.pixels = picture.pixels;
    std::vector<uint8_t> work(kBlockMoveWorkBytes);
    MovePictureBlock(plane, picture.background, target, source, work.data(), (uint32_t)work.size());
    if (ownStep) PushPixelUndoStep();
    SetCurrentPicture(kept);
    list->CompositeAndRefresh(nullptr);
  }
};

// One instance serves all pictures; its address is handed to the dialog and must stay valid.
LayerCanvasChanger gCanvasChanger;

}  // namespace

void InstallLayerResizers() {
  SetImageResizer(ResizeForDialog);
  SetCanvasChanger(&gCanvasChanger);
}

VDefLayer* AddNewLayer(vdatadef* picture, int32_t x, int32_t y, Colorpctldef* image, const char* name, void* text,
                       LayerId replaces) {
  VDefLayerList* list = LayerListOf(picture);
  if (!list || !image || !image->pixels) {
    // This function takes over text, so it is freed on the ways out that make no layer. The image
    // stays with the caller here.
    FreeBlock(text);
    return nullptr;
  }
  // A text layer being edited again is lifted out of the composite (hidden); the step keeps
  // it as it was before the lift, so that its undo gives it back shown or hidden as it was.
  VDefLayer* old = replaces ? list->FindLayer(replaces) : nullptr;
  if (old && !old->IsBackground() && old->lifted) {
    old->lifted = false;
    // Done before the step scope is opened below, so that the scope sees the old layer as it was
    // before the lift.
    if (old->shownBeforeLift) old->record.flags |= kLayerVisible;
  }
  LayerStepScope step(list);
  VDefLayer* layer = nullptr;
  try {
    layer = list->NewLayerFromPicture(x, y, image, false);
  } catch (...) {
    // The layer that was to take the text does not exist, so the text is freed before the error
    // goes on.
    FreeBlock(text);
    throw;
  }
  if (old && !old->IsBackground()) {
    // The edited text's layer gives way to the new one at its place in the stack.
    list->PlaceAbove(layer, old);
    // Deleted after the new layer was placed, because the old one marks the place. DeleteLayer
    // then selects the layer above it, which is the new one.
    list->DeleteLayer(old);
  }
  if (name && *name) {
    // Cuts a long name at a whole character and leaves one byte of the zeroed buffer as the
    // terminator.
    const size_t n = sjis::WholeCharsLength(name, std::strlen(name), kLayerNameLimit - 1);
    char cut[kLayerNameLimit] = {};
    std::memcpy(cut, name, n);
    layer->SetName(cut);
  }
  layer->SetTextObject(text);
  list->SetCurrent(layer);
  list->CompositeAndRefresh(nullptr);
  // Recorded after the name, text, place and selection are set, so adding the layer and removing
  // the old one are undone together.
  step.Record(kUndoLayerAdded | kUndoLayerExists);
  return layer;
}

bool SetLayerLifted(vdatadef* picture, LayerId id, bool lifted) {
  VDefLayerList* list = LayerListOf(picture);
  VDefLayer* layer = list ? list->FindLayer(id) : nullptr;
  if (!layer || layer->IsBackground()) return false;
  // Lifting hides the layer from the composite without an undo step; the tool that lifted
  // it puts it back (shown or hidden as it was) or replaces it.
  if (lifted && !layer->lifted) {
    // Saved only on the first lift. A second one would find the layer hidden already and lose the
    // state to go back to.
    layer->shownBeforeLift = layer->IsVisible();
    layer->lifted = true;
    layer->record.flags &= ~kLayerVisible;
  } else if (!lifted && layer->lifted) {
    layer->lifted = false;
    if (layer->shownBeforeLift) layer->record.flags |= kLayerVisible;
  }
  list->CompositeAndRefresh(nullptr);
  return true;
}

// Shows or hides the lifted layers for a while without ending the lift: lifted and shownBeforeLift
// stay as they are. Nothing is composited here; the result tells the caller whether there was any
// lifted layer.
bool VDefLayerList::ShowLiftedLayers(bool shown) {
  bool any = false;
  for (VDefLayer* layer : layers_) {
    if (!layer->lifted) continue;
    any = true;
    // A layer that was hidden before the lift stays hidden even when the lifted ones are to be
    // shown.
    if (shown && layer->shownBeforeLift) layer->record.flags |= kLayerVisible;
    else layer->record.flags &= ~kLayerVisible;
  }
  return any;
}
