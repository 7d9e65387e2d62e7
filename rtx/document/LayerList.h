// The ordered layers of an editable picture, from the background layer at the bottom to
// the top layer; the current layer; the composite plane into which the visible layers are
// combined for display; the layer commands of the Layer menu with their enabling and
// undo steps; and the changes that apply to every layer at once (crop, canvas, scale,
// rotation, background colour).
//
// Undo of a layer step keeps only what the step changed: the stack's shape (the order of
// layer ids, each layer's record, the current layer, resolution and background colour) and
// the planes and text objects that the change gave up. A change that would free a layer's
// planes (delete, merge, flatten, a document-wide change) hands them to the step being
// recorded instead, so a reorder or rename keeps no pixels and a delete keeps the removed
// layer, without a copy. The exchange with the live stack swaps those planes back,
// re-creates removed layers under their own ids and takes out the layers the step added
// (keeping their planes), so the same block serves undo and redo.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/Layers.h"
#include "rtx/core/base/PictureRecord.h"

struct LayerStackState;

// One layer of a document-wide change that goes to a new picture instead of this one: its
// record (sizes as before the change), its new position, its changed picture, whose
// planes the change owns, and its text object.
struct NewLayerPicture {
  LayerRecord record;
  int32_t x;
  int32_t y;
  Colorpctldef picture;
  const void* text;  // the layer's text object (the new picture takes a copy), or null
};

class VDefLayerList {
 public:
  // The list of a document picture; it starts with the background layer.
  explicit VDefLayerList(vdatadef* picture);
  ~VDefLayerList();
  VDefLayerList(const VDefLayerList&) = delete;
  VDefLayerList& operator=(const VDefLayerList&) = delete;

  vdatadef* Picture() const { return picture_; }
  int32_t Count() const { return (int32_t)layers_.size(); }
  VDefLayer* At(int32_t index) const;
  int32_t IndexOf(const VDefLayer* layer) const;
  VDefLayer* Current() const { return current_; }
  VDefLayer* Background() const;
  VDefLayer* FindLayer(LayerId id) const;
  // "ﾚｲﾔｰ%d" with the next number.
  void DefaultName(char* buffer) const;
  bool IsChanged() const;
  void SetChanged(uint8_t value);
  int32_t CountVisibleLayers() const;
  bool IsBackgroundVisible() const;
  // Writing a file shows the layers lifted for an edit as they were before the lift (shown
  // true), and hides them again after (false); without a composite of its own. true when
  // any layer is lifted.
  bool ShowLiftedLayers(bool shown);

  // Insertion and removal keep the order rules: a background layer goes first, any other
  // on top.
  void Insert(VDefLayer* layer);
  void Remove(VDefLayer* layer);

  VDefLayer* NewLayer(const char* name);
  VDefLayer* NewLayerFromPicture(int32_t x, int32_t y, Colorpctldef* image, bool copy);
  // The clipboard's picture, converted to the document's depth, as a new current layer
  // centred on the document and named by the name that came with it. Null unless the
  // document's picture is the current picture and 24-bit or grey; throws 6134 when nothing
  // can be read, 10202 for a picture above 9999 pixels a side.
  VDefLayer* NewLayerFromClipboard();
  VDefLayer* DuplicateLayer(VDefLayer* layer);
  void DeleteLayer(VDefLayer* layer);
  void SetCurrent(VDefLayer* layer);
  // The picture record's fields of the current layer (id, place, size, planes) as the layer
  // has them now.
  void SyncCurrentFields();
  void MoveToTop(VDefLayer* layer);
  void MoveUp(VDefLayer* layer);
  void MoveDown(VDefLayer* layer);
  void MoveToBottom(VDefLayer* layer);
  bool MergeDown();
  bool MergeVisible();
  bool Flatten();
  // Every non-background layer with an 8-bit alpha plane, shown or not, is cut to the box
  // of its non-transparent pixels and moves by the cut; nothing changes on screen. true
  // when any layer was cut.
  bool TrimLayersToOpaque();
  // Toggles "only the current layer shown" (picture flag 0x20).
  void SetShowOnlyCurrent(bool on);
  // The current layer's protect flag and the picture's flag 0x8000000 together.
  void SetProtectCurrent(bool on);

  // Re-composites the rectangle (null: all); colourFlag: a hidden background layer shows
  // the background colour instead of the checkerboard.
  void Composite(const LayerRect* rect, bool colourFlag);
  void CompositeAndRefresh(const LayerRect* rect);
  void EnsureCompositePlane();
  void FreeCompositePlane();
  unsigned char* CompositePlane() const { return composite_; }
  uint32_t BackgroundColour() const { return picture_->background; }
  // The background layer's picture follows the document picture's pixel plane.
  void SyncBackground();

  // What the document does to show a change (null area: everything); and, before undo
  // removes or resizes layers, closes their windows (false refuses the step).
  using RefreshHook = void (*)(VDefLayerList* list, const LayerRect* area);
  static void SetRefreshHook(RefreshHook hook);
  using WindowCloser = bool (*)(VDefLayerList* list, LayerId layer);
  static void SetWindowCloser(WindowCloser closer);
  void Refresh(const LayerRect* area);
  // Opens a new picture from the changed layers of this one (background layer first) at
  // the resolution given; true when it opened or its failure was reported.
  using NewDocumentOpener = bool (*)(VDefLayerList* source, std::vector<NewLayerPicture>& layers,
                                     int32_t xDpi, int32_t yDpi);
  static void SetNewDocumentOpener(NewDocumentOpener opener);

  // A layer step begins: the stack's shape is kept (null without memory, or while another
  // step is being recorded: the change then runs without undo), and until the step is
  // recorded or dropped the planes and text objects the change gives up go to it instead
  // of being freed. LayerStepScope is the usual way to hold one.
  LayerStackState* BeginStep();
  // Pushes the step to the undo chain (null: the change had no memory for undo).
  void RecordStep(uint32_t kind, LayerStackState* step);
  // Ends a step that is not recorded, freeing what it holds.
  void DropStep(LayerStackState* step);
  // Exchanges a kept step with the live stack (false refuses and changes nothing: a window
  // would not close, a layer the step needs is missing, or no memory).
  bool ExchangeState(LayerStackState* state);
  // One layer's planes changed in place (a filter) as one undo step: the step takes over
  // the planes as they were (before is left empty) with the record they had. false (before
  // untouched) for the background layer or without memory for the step.
  bool RecordLayerPlanes(VDefLayer* layer, const LayerRecord& record, Colorpctldef* before);

  // The layer's name, or whether it is shown, changed as one undo step; false when nothing
  // changed.
  bool RenameLayer(VDefLayer* layer, const char* name);
  bool ShowLayer(VDefLayer* layer, bool visible);

  // Document-wide changes over every layer. rect in document pixels. With newDocument the
  // picture stays as it is and the changed layers go to the new-document opener.
  bool CropAll(const EdRect& rect, bool newDocument = false);
  // scale: every layer scaled by width/height over the document's size; else the canvas
  // becomes width x height with the background layer's content at the top left.
  bool ResizeAll(int32_t width, int32_t height, int32_t xDpi, int32_t yDpi, bool scale,
                 bool newDocument = false);
  // Clockwise on the screen by the angle (1/100 degree): quarter turns swap or keep the
  // size exactly; any other angle resamples every layer and enlarges the canvas to the
  // rotated bounds. One undo step.
  bool RotateAll(int32_t angle100, bool newDocument = false);
  // Every pixel of the old background colour takes the new one.
  bool ChangeBackgroundAll(uint32_t colour);
  // A palette picture's entries renumbered: every layer above the background takes
  // table[i] for its index i, each layer as an undo step of its own; the composite follows.
  // false when memory ran short (the layers not reached keep their indices).
  bool RenumberIndices(const uint8_t table[256]);

 private:
  friend class VDefLayer;
  friend VDefLayer* AddNewLayer(vdatadef*, int32_t, int32_t, Colorpctldef*, const char*, void*, LayerId);
  // The layer's planes (and, with text, its text object) go to the step being recorded
  // when it keeps that layer as it was and holds nothing of it yet; the layer is left
  // without them. Otherwise nothing changes and the caller frees them as before.
  void HandOver(VDefLayer* layer, bool text);
  // The document picture's pixel plane (and, with mask, its mask plane) that a change
  // replaces: to the step being recorded when it keeps the background layer, else freed;
  // the picture is left without them.
  void GiveUpBackgroundPlanes(bool mask);
  void PlaceAbove(VDefLayer* layer, VDefLayer* below);
  template <class Transform>
  bool TransformAll(Transform transform, bool newDocument = false, int32_t xDpi = 0, int32_t yDpi = 0,
                    const std::function<void(void*)>& textChange = nullptr);

  vdatadef* picture_;
  std::vector<VDefLayer*> layers_;  // bottom first
  VDefLayer* current_ = nullptr;
  int32_t nextNumber_ = 1;
  uint8_t changed_ = 0;
  unsigned char* composite_ = nullptr;
  bool compositeFresh_ = false;  // made and not yet composited whole
  LayerStackState* pending_ = nullptr;  // the step being recorded
};

// One layer step around a change: the stack's shape is kept from construction; Record
// pushes the step to the undo chain, and a step not recorded is dropped with the scope.
class LayerStepScope {
 public:
  explicit LayerStepScope(VDefLayerList* list) : list_(list), step_(list->BeginStep()) {}
  ~LayerStepScope() {
    if (step_) list_->DropStep(step_);
  }
  LayerStepScope(const LayerStepScope&) = delete;
  LayerStepScope& operator=(const LayerStepScope&) = delete;
  void Record(uint32_t kind) {
    list_->RecordStep(kind, step_);
    step_ = nullptr;
  }

 private:
  VDefLayerList* list_;
  LayerStackState* step_;
};

// The longest layer name a new layer takes from a text, with its terminator.
constexpr size_t kLayerNameLimit = 64;
// A new layer at (x, y) from an image (its planes are taken over, an 8-bit mask as its
// alpha), named (cut to 63 bytes on a character boundary) and carrying the text object
// (taken over; null for none); it becomes the current layer, as one undo step. With
// `replaces` (a layer id, 0 none) that layer is deleted in the same step and the new one
// takes its place in the stack. Null, with the text object freed, when the picture has no
// layer list.
VDefLayer* AddNewLayer(vdatadef* picture, int32_t x, int32_t y, Colorpctldef* image, const char* name, void* text,
                       LayerId replaces = 0);
// Takes a layer out of the composite while its text is edited (true) or puts it back.
bool SetLayerLifted(vdatadef* picture, LayerId id, bool lifted);
// Whether the current picture holds a selection of the selection tools, which command 201
// turns into a layer (the program puts the tools' answer; without one, none).
void SetLayerSelectionQuery(bool (*query)());
// The list of a picture, or null when it has none.
VDefLayerList* LayerListOf(const vdatadef* picture);
// Frees a kept step with the planes and text objects it holds.
void FreeLayerState(LayerStackState* state);
// The bytes a kept step holds: its record of the stack's shape and the planes and text
// objects handed to it.
uint64_t LayerStateBytes(const LayerStackState* state);

// Full-colour and grey pictures: the depths whose layers the Layer menu, the crop and the
// rotation edit. A palette picture holds the layers a depth change or its file gave it,
// shown, painted, saved, scaled and given another canvas, but not rearranged.
bool LayerEditableDepth(const vdatadef* picture);
// Whether a Layer menu command may run on the picture now: full menu, a 24-bit or grey
// picture, not read-only (for most), and the command's own conditions.
bool LayerCommandAllowed(const vdatadef* picture, int32_t command);
// Runs a Layer menu command when allowed, with its undo step: true when it ran.
bool RunLayerCommand(VDefLayerList* list, int32_t command);

// Installs the image-size and canvas-size handlers of the size dialogs (scaling and canvas
// changes over every layer, each one undo step).
void InstallLayerResizers();
