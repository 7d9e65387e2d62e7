// Layer steps: what a step keeps of the stack, the hand-over of planes that a change gives
// up, and the exchange of a kept step with the live stack on undo and redo.
#include "rtx/document/LayerList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "rtx/core/base/Memory.h"
#include "rtx/document/LayerStep.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/TextObject.h"

namespace {

constexpr uint32_t kMaskKeptFlags = kPictHasMask | kPictMask8;

VDefLayerList::WindowCloser gCloser = nullptr;

KeptLayer* FindKept(LayerStackState* state, LayerId id) {
  for (KeptLayer& k : state->layers)
    if (k.id == id) return &k;
  return nullptr;
}

// The document picture's pixel plane (and, with mask, its mask plane) as the background
// layer's kept picture.
KeptLayer BackgroundPlanes(const VDefLayer* background, const vdatadef* p, bool mask) {
  KeptLayer k{background->Id(), background->record, true, false, mask, 0, {}, nullptr};
  k.picture.bits = (uint16_t)p->bits;
  k.picture.width = (uint32_t)p->width;
  k.picture.height = (uint32_t)p->height;
  k.picture.rowBytes = (int32_t)p->rowBytes;
  k.picture.planeSize = p->pixelBytes;
  k.picture.pixels = p->pixels;
  if (p->flags & kPictGrey) k.picture.flags |= CPF_GREY;
  if (mask && p->mask) {
    k.picture.mask = p->mask;
    k.picture.maskRowBytes = (int32_t)p->maskRowBytes;
    k.maskFlags = p->flags & kMaskKeptFlags;
  }
  return k;
}

// The fields of a record that do not describe the planes: what a step exchanges for a
// layer whose planes stay where they are.
void TakeRecordAttributes(LayerRecord* to, const LayerRecord& from) {
  to->flags = from.flags;
  std::memcpy(to->name, from.name, sizeof to->name);
  to->transparency = from.transparency;
  to->x = from.x;
  to->y = from.y;
}

bool SameAttributes(const LayerRecord& a, const LayerRecord& b) {
  return a.flags == b.flags && a.transparency == b.transparency && a.x == b.x && a.y == b.y;
}

}  // namespace

void FreeLayerState(LayerStackState* state) {
  if (!state) return;
  for (KeptLayer& k : state->layers) {
    if (!k.held) continue;
    FreeImagePlanes(&k.picture);
    FreeBlock(k.textObject);
  }
  delete state;
}

uint64_t LayerStateBytes(const LayerStackState* state) {
  if (!state) return 0;
  uint64_t n = sizeof *state + state->layers.capacity() * sizeof(KeptLayer);
  for (const KeptLayer& k : state->layers) {
    if (!k.held) continue;
    if (k.picture.pixels) n += (uint64_t)(uint32_t)k.picture.rowBytes * k.picture.height;
    if (k.picture.mask) n += (uint64_t)(uint32_t)k.picture.maskRowBytes * k.picture.height;
    if (k.textObject) n += TextObjectSize(k.textObject);
  }
  return n;
}

void VDefLayerList::SetWindowCloser(WindowCloser closer) { gCloser = closer; }

LayerStackState* VDefLayerList::BeginStep() {
  if (pending_) return nullptr;  // steps do not nest
  auto* s = new (std::nothrow) LayerStackState;
  if (!s) return nullptr;
  s->list = this;
  s->current = current_ ? current_->Id() : 0;
  s->nextNumber = nextNumber_;
  s->xDpi = picture_->xDpi;
  s->yDpi = picture_->yDpi;
  s->background = picture_->background;
  try {
    s->layers.reserve(layers_.size());
  } catch (const std::bad_alloc&) {
    delete s;
    return nullptr;
  }
  for (const VDefLayer* layer : layers_)
    s->layers.push_back(KeptLayer{layer->Id(), layer->record, false, false, false, 0, {}, nullptr});
  pending_ = s;
  return s;
}

void VDefLayerList::RecordStep(uint32_t kind, LayerStackState* step) {
  if (!step) return;
  if (pending_ == step) pending_ = nullptr;
  PushLayerStateUndo(kind, current_ ? current_->Id() : 0, step);
}

void VDefLayerList::DropStep(LayerStackState* step) {
  if (pending_ == step) pending_ = nullptr;
  FreeLayerState(step);
}

bool VDefLayerList::RecordLayerPlanes(VDefLayer* layer, const LayerRecord& record, Colorpctldef* before) {
  if (!layer || layer->IsBackground()) return false;
  LayerStackState* step = BeginStep();
  if (!step) return false;
  KeptLayer* k = FindKept(step, layer->Id());
  if (!k) {
    DropStep(step);
    return false;
  }
  k->record = record;
  k->held = true;
  k->picture = *before;
  *before = Colorpctldef{};
  RecordStep(kUndoLayerImage, step);
  return true;
}

void VDefLayerList::HandOver(VDefLayer* layer, bool text) {
  if (!pending_ || layer->IsBackground()) return;
  KeptLayer* k = FindKept(pending_, layer->Id());
  if (!k || k->held) return;
  k->held = true;
  k->picture = layer->picture;
  layer->picture.pixels = nullptr;
  layer->picture.mask = nullptr;
  if (text) {
    k->text = true;
    k->textObject = layer->text;
    layer->text = nullptr;
  }
}

void VDefLayerList::GiveUpBackgroundPlanes(bool mask) {
  const VDefLayer* b = Background();
  KeptLayer* k = pending_ && b ? FindKept(pending_, b->Id()) : nullptr;
  if (k && !k->held) {
    const LayerRecord record = k->record;
    *k = BackgroundPlanes(b, picture_, mask);
    k->record = record;
  } else {
    FreeBlock(picture_->pixels);
    if (mask) FreeBlock(picture_->mask);
  }
  picture_->pixels = nullptr;
  if (mask) picture_->mask = nullptr;
}

bool VDefLayerList::RenameLayer(VDefLayer* layer, const char* name) {
  if (IndexOf(layer) < 0) return false;
  LayerStepScope step(this);
  if (!layer->SetName(name)) return false;
  step.Record(kUndoLayerRenamed);
  Refresh(nullptr);
  return true;
}

bool VDefLayerList::ShowLayer(VDefLayer* layer, bool visible) {
  if (IndexOf(layer) < 0 || layer->IsVisible() == visible) return false;
  LayerStepScope step(this);
  layer->SetVisible(visible);
  step.Record(kUndoLayerEntries);  // visibility has no kind bit of its own
  return true;
}

bool VDefLayerList::ExchangeState(LayerStackState* state) {
  // What the step keeps without planes must be live: the planes are the live layer's.
  const VDefLayer* background = Background();
  KeptLayer* keptBackground = background ? FindKept(state, background->Id()) : nullptr;
  if (!keptBackground || !(keptBackground->record.flags & kLayerBackground)) return false;
  for (const KeptLayer& k : state->layers)
    if (!k.held && !FindLayer(k.id)) return false;
  // Windows of layers that the step removes or resizes close first, or the step is refused.
  for (const VDefLayer* layer : layers_) {
    const KeptLayer* k = FindKept(state, layer->Id());
    const bool same = k && (!k->held || (k->record.width == layer->record.width &&
                                         k->record.height == layer->record.height));
    if (!same && gCloser && !gCloser(this, layer->Id())) return false;
  }
  const bool newPlane = keptBackground->held;
  const int32_t width = newPlane ? (int32_t)keptBackground->picture.width : picture_->width;
  const int32_t height = newPlane ? (int32_t)keptBackground->picture.height : picture_->height;
  const uint32_t pixelBytes = newPlane ? keptBackground->picture.planeSize : picture_->pixelBytes;
  if (picture_ == gCurrentPicture && !EnsureUndoBuffers(width, height, (int32_t)picture_->bits)) return false;
  const bool wantComposite = state->layers.size() > 1;
  unsigned char* composite = nullptr;
  if (wantComposite && (!composite_ || pixelBytes != picture_->pixelBytes)) {
    composite = static_cast<unsigned char*>(AllocZeroed(pixelBytes));
    if (!composite) return false;
  }
  LayerStackState other;
  try {
    other.layers.reserve(layers_.size());
  } catch (const std::bad_alloc&) {
    FreeBlock(composite);
    return false;
  }

  // The other side of the step: the live shape, with the planes that the exchange takes
  // away (those of layers the step removes, or whose planes it holds), handed over.
  other.list = this;
  other.current = current_ ? current_->Id() : 0;
  other.nextNumber = nextNumber_;
  other.xDpi = picture_->xDpi;
  other.yDpi = picture_->yDpi;
  other.background = picture_->background;
  // What the exchange changes on screen: the places of the layers it removes, replaces,
  // moves or shows otherwise, before and after, and of those whose order changes; all of it
  // when the background's planes or colour change or only the current layer is shown.
  const bool whole = newPlane || picture_->background != state->background ||
                     (picture_->flags & kPictCurrentLayerOnly) != 0;
  LayerRect area{0, 0, 0, 0};
  auto touch = [&](const VDefLayer* layer) { area = UnionLayerRects(area, layer->Bounds()); };
  for (VDefLayer* layer : layers_) {
    const KeptLayer* k = FindKept(state, layer->Id());
    KeptLayer o{layer->Id(), layer->record, false, false, false, 0, {}, nullptr};
    if (layer->IsBackground() && k->held) {
      o = BackgroundPlanes(layer, picture_, k->mask);
      o.record = layer->record;
    } else if (!k || k->held) {
      o.held = true;
      o.picture = layer->picture;
      layer->picture.pixels = nullptr;
      layer->picture.mask = nullptr;
      o.text = !k || k->text;
      if (o.text) {
        o.textObject = layer->text;
        layer->text = nullptr;
      }
    }
    if (o.held || !k || !SameAttributes(o.record, k->record)) touch(layer);
    other.layers.push_back(o);
  }

  // Layers the step added leave (their planes are the other side's now).
  std::vector<VDefLayer*> staying;
  for (VDefLayer* layer : layers_) {
    if (FindKept(state, layer->Id())) {
      staying.push_back(layer);
      continue;
    }
    layer->list = nullptr;
    delete layer;
  }
  layers_ = staying;
  current_ = nullptr;
  const std::vector<VDefLayer*> before = staying;
  if (composite) {
    FreeCompositePlane();
    composite_ = composite;
    picture_->composite = composite;
    compositeFresh_ = true;
  } else if (!wantComposite) {
    FreeCompositePlane();
  }

  // The document picture takes the background's kept planes.
  if (newPlane) {
    const KeptLayer& k = *keptBackground;
    picture_->pixels = k.picture.pixels;
    picture_->width = (int32_t)k.picture.width;
    picture_->height = (int32_t)k.picture.height;
    picture_->rowBytes = (uint32_t)k.picture.rowBytes;
    picture_->pixelBytes = k.picture.planeSize;
    if (k.mask) {
      picture_->mask = k.picture.mask;
      picture_->maskRowBytes = k.picture.mask ? (uint32_t)k.picture.maskRowBytes : 0;
      picture_->maskBytes = picture_->maskRowBytes * (uint32_t)picture_->height;
      picture_->flags = (picture_->flags & ~(kMaskKeptFlags | kPictSelectionActive | kPictMaskShown)) | k.maskFlags;
    }
  }
  picture_->xDpi = state->xDpi;
  picture_->yDpi = state->yDpi;
  picture_->background = state->background;

  // Each kept layer takes its record (whole with its planes; else all but the sizes, which
  // go with the planes) and its planes; a layer the step removed comes back under its id.
  std::vector<VDefLayer*> ordered;
  std::vector<VDefLayer*> redrawn;
  for (KeptLayer& k : state->layers) {
    VDefLayer* layer = FindLayer(k.id);
    if (!layer) {
      layer = new VDefLayer(this, k.id, k.record, k.picture);
      layer->text = k.textObject;
      touch(layer);
    } else if (k.held) {
      layer->record = k.record;
      if (!layer->IsBackground()) layer->picture = k.picture;
      if (k.text) layer->text = k.textObject;
      redrawn.push_back(layer);
      touch(layer);
    } else if (!SameAttributes(layer->record, k.record)) {
      TakeRecordAttributes(&layer->record, k.record);
      touch(layer);
    } else {
      TakeRecordAttributes(&layer->record, k.record);  // the name
    }
    k.held = k.text = false;
    k.picture = Colorpctldef{};
    k.textObject = nullptr;
    ordered.push_back(layer);
  }
  // The layers on both sides whose places in the order differ.
  std::vector<VDefLayer*> after;
  for (VDefLayer* layer : ordered)
    if (std::find(before.begin(), before.end(), layer) != before.end()) after.push_back(layer);
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      touch(before[i]);
      touch(after[i]);
    }
  layers_ = ordered;
  SyncBackground();
  for (VDefLayer* layer : redrawn) {
    if (!layer->IsBackground()) layer->SyncRecordSizes();
    layer->UpdateThumbnail();
  }

  nextNumber_ = state->nextNumber;
  VDefLayer* select = FindLayer(state->current);
  state->layers.swap(other.layers);
  state->current = other.current;
  state->nextNumber = other.nextNumber;
  state->xDpi = other.xDpi;
  state->yDpi = other.yDpi;
  state->background = other.background;
  SetCurrent(select ? select : At(0));
  changed_ = 1;
  if (whole) CompositeAndRefresh(nullptr);
  else if (!area.Empty()) CompositeAndRefresh(&area);
  else Refresh(nullptr);  // a rename changes nothing on screen
  return true;
}
