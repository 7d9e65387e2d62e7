/*
 * Copies a layer's picture or alpha plane into a window document of its own and, when a changed
 * window is closed with Yes, copies the edited picture back and recomposites the owner. Window
 * documents enter a shared list on construction and leave it on destruction; the search, close and
 * drop functions work from that list, and the owner's linked flag is recomputed from it. A window
 * keeps only its layer's id, so each use looks the layer up again and must cope with finding none.
 * The commands at the end stop the running tool before they touch the layers, and inserting a file
 * finishes reading and converting before it opens an undo step.
 */
#include "rtx/document/LayerWindows.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/RDocAppl.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/files/ImageFileDialogs.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/FormatHost.h"
#include "rtx/tools/EdBase.h"
#include "platform/Sjis.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/base/RtxIds.h"

namespace {

std::vector<VDefLayerWindowData*> gLayerWindows;  // every open one, oldest first
LayerFileChooser gChooser = nullptr;

// Keeps the new-image background for the length of a load that takes it.
class BackgroundForLoad {
 public:
  // The member initializer reads the old colour before the body replaces it, so the destructor can
  // put it back even when the load throws.
  explicit BackgroundForLoad(uint32_t colour) : kept_(NewImageBackground.Get()) { NewImageBackground.Set(colour); }
  ~BackgroundForLoad() { NewImageBackground.Set(kept_); }
  BackgroundForLoad(const BackgroundForLoad&) = delete;
  BackgroundForLoad& operator=(const BackgroundForLoad&) = delete;

 private:
  uint32_t kept_;
};

// The owner shows that a window edits one of its planes while it has any.
void UpdateOwnerLinked(VDefEditData* owner) {
  // The owner is null once Detach has run. The flag is worked out afresh rather than counted, so
  // callers must change the window list first and call this afterwards.
  if (!owner) return;
  vdatadef* p = owner->Picture();
  if (owner->MaskWindow() || HasLayerWindows(owner)) p->flags |= kPictLinked;
  else p->flags &= ~kPictLinked;
}

// Null when the owner is gone, its picture has no layer list, or no layer has that id.
VDefLayer* LayerOf(VDefEditData* owner, LayerId id) {
  VDefLayerList* list = owner ? LayerListOf(owner->Picture()) : nullptr;
  return list ? list->FindLayer(id) : nullptr;
}

}  // namespace

// ---- the window documents ----------------------------------------------------------------

VDefLayerWindowData::VDefLayerWindowData(VDefEditData* owner, const VDefLayer* layer, bool alpha)
    : VDefData(owner->GetApplication()), owner_(owner), layer_(layer->Id()), alpha_(alpha),
      layerName_(layer->record.name) {
  const vdatadef& o = *owner->Picture();
  const Colorpctldef& lp = layer->picture;
  const bool grey = (o.flags & kPictGrey) != 0;
  if (alpha) {
    // The alpha plane as a grey picture; a layer without one is opaque everywhere.
    Colorpctldef image{};
    image.bits = 8;
    image.flags = CPF_GREY;
    image.width = lp.width;
    image.height = lp.height;
    // Declared outside the branch because image.pixels may point into it until the load below has
    // finished.
    std::vector<unsigned char> opaque;
    if (layer->HasAlpha() && (lp.flags & CPF_MASK8)) {
      image.rowBytes = lp.maskRowBytes;
      image.pixels = lp.mask;
    } else {
      image.rowBytes = (int32_t)PlaneRowBytes((int32_t)lp.width, 8);
      opaque.assign((size_t)image.rowBytes * lp.height, 0xFF);
      image.pixels = opaque.data();
    }
    image.planeSize = (uint32_t)image.rowBytes * image.height;
    // Lasts to the end of this block, so the previous new-image background is back before the rest
    // of the constructor runs.
    BackgroundForLoad black(0);
    LoadPictureFromImage(this, image, o.xDpi, o.yDpi, 0x80000100u, nullptr);
  } else {
    // A copy of the record only: dropping the mask fields below leaves the layer's own record and
    // planes as they are.
    Colorpctldef image = lp;
    const bool withAlpha = !layer->IsBackground() && layer->HasAlpha() && (lp.flags & CPF_MASK8);
    if (!withAlpha) {
      image.flags &= ~(CPF_MASK | CPF_MASK8);
      image.mask = nullptr;
      image.maskRowBytes = 0;
    }
    LoadPictureFromImage(this, image, o.xDpi, o.yDpi, grey ? 0x80000100u : 256u, o.palette);
    // The transparency shows as the window's active, visible mask.
    if (withAlpha) Picture()->flags |= kPictSelectionActive | kPictMaskShown;
  }
  Picture()->flags |= kPictLinked;
  Picture()->layerId = Id();
  // Comes after the load and the flag changes, so the window starts out unchanged and closes
  // without a question until something is edited.
  ClearModified();
  gLayerWindows.push_back(this);
  UpdateOwnerLinked(owner_);
}

VDefLayerWindowData::~VDefLayerWindowData() {
  // Leaves the list before the owner's flag is recomputed; in the other order HasLayerWindows
  // would still find this window and keep the owner linked.
  gLayerWindows.erase(std::remove(gLayerWindows.begin(), gLayerWindows.end(), this), gLayerWindows.end());
  UpdateOwnerLinked(owner_);
}

bool VDefLayerWindowData::IsModified() {
  return (Picture()->flags & (kPictMaskChanged | kPictPixelsChanged)) != 0;
}

void VDefLayerWindowData::GetTitle(char* out) {
  char title[MAX_PATH] = "";
  if (owner_) owner_->GetTitle(title);
  const VDefLayer* layer = LayerOf(owner_, layer_);
  // The stored name is renewed while the layer can be found, so a rename shows in the title, and
  // the last known name remains once the layer is gone.
  if (layer) layerName_ = layer->record.name;
  std::snprintf(out, MAX_PATH, alpha_ ? "%sの透明値 (%s)" : "%sのﾚｲﾔｰ (%s)", title, layerName_.c_str());
}

bool VDefLayerWindowData::CanClose(bool closing) {
  // Without an owner there is nowhere to write to, so even a changed window closes unasked.
  if (!closing || !IsModified() || !owner_) return true;
  const int answer = AskAboutDocument(this, kMsgAskWriteBack);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    try {
      WriteBack();
    } catch (const xmsg& x) {
      // The change stays in the window, which stays open.
      ShowMessageText(x.why().c_str());
      return false;
    }
  }
  return true;
}

void VDefLayerWindowData::WriteBack() {
  VDefLayer* layer = LayerOf(owner_, layer_);
  if (!layer || !layer->list) {
    // With the layer gone the edits have no target; clearing the mark keeps a later close from
    // asking about them again.
    ClearModified();
    return;
  }
  VDefLayerList* list = layer->list;
  vdatadef& o = *owner_->Picture();
  const vdatadef& w = *Picture();
  Colorpctldef& lp = layer->picture;
  const bool background = layer->IsBackground();
  // Only what lies inside both: the layer may have been cut or resized meanwhile.
  const uint32_t rows = std::min<uint32_t>(lp.height, (uint32_t)w.height);
  // For example, a layer of 100 x 80 and a window of 120 x 60 give 100 columns and 60 rows; the
  // layer's other 20 rows keep their content.
  const uint32_t columns = std::min<uint32_t>(lp.width, (uint32_t)w.width);
  // Read before AddAlphaPlane can run, so that a plane made during this call can be recognised
  // below.
  const bool hadAlpha = layer->HasAlpha();
  if (!alpha_) {
    const uint32_t bpp = lp.bits == 24 ? 3 : 1;
    // Copied row by row because the two planes may differ in row length, and only when the depths
    // agree, since the bytes are taken over unconverted.
    if (w.bits == lp.bits && w.pixels && lp.pixels)
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(lp.pixels + (size_t)y * (uint32_t)lp.rowBytes, w.pixels + (size_t)y * w.rowBytes,
                    (size_t)columns * bpp);
    const bool byteMask = w.mask && (w.flags & kPictMask8);
    // A layer without alpha gets its plane only now that there is a mask to store. lp refers to
    // the layer's own record, so lp.mask below is the new plane.
    if (byteMask && !background && !layer->HasAlpha() && !layer->AddAlphaPlane()) throw TXOwl(kMsgNoMemory);
    if (byteMask && !background && layer->HasAlpha())
      for (uint32_t y = 0; y < rows; ++y) {
        const unsigned char* in = w.mask + (size_t)y * w.maskRowBytes;
        unsigned char* out = lp.mask + (size_t)y * (uint32_t)lp.maskRowBytes;
        // The window's mask runs opposite to the layer's alpha: mask 0 becomes alpha 255, and mask
        // 255 becomes alpha 0.
        for (uint32_t x = 0; x < columns; ++x) out[x] = (unsigned char)~in[x];
      }
  } else if (!background) {
    if (!layer->HasAlpha() && !layer->AddAlphaPlane()) throw TXOwl(kMsgNoMemory);
    if (w.bits == 8 && w.pixels)
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(lp.mask + (size_t)y * (uint32_t)lp.maskRowBytes, w.pixels + (size_t)y * w.rowBytes, columns);
  }
  o.flags |= kPictChangedSinceBackup | kPictPixelsChanged;
  // The owner's picture carries its own pointer to the current layer's alpha plane. When that
  // plane has just been made, pointer and row length must be set here, or the picture would not
  // know of it.
  if (!hadAlpha && layer->HasAlpha() && layer == list->Current()) {
    o.layerAlpha = lp.mask;
    o.layerAlphaRowBytes = (uint32_t)lp.maskRowBytes;
  }
  layer->changed = 1;
  // Only the layer's own rectangle is composited again, as nothing outside it has changed.
  const LayerRect area = layer->Bounds();
  list->CompositeAndRefresh(&area);
  layer->UpdateThumbnail();
  ClearModified();
}

// ---- the list of open windows -----------------------------------------------------------

std::vector<VDefLayerWindowData*> LayerWindowsOf(const VDefEditData* owner) {
  // The result is a copy, which lets callers delete windows while walking it: each destructor
  // removes its window from gLayerWindows, which would upset a loop over that list itself. A null
  // owner gives an empty result.
  std::vector<VDefLayerWindowData*> out;
  for (VDefLayerWindowData* w : gLayerWindows)
    if (owner && w->Owner() == owner) out.push_back(w);
  return out;
}

bool HasLayerWindows(const VDefEditData* owner) { return !LayerWindowsOf(owner).empty(); }

VDefLayerWindowData* FindLayerWindow(const VDefEditData* owner, LayerId layer, bool alpha) {
  for (VDefLayerWindowData* w : LayerWindowsOf(owner))
    if (w->Layer() == layer && w->IsAlphaWindow() == alpha) return w;
  return nullptr;
}

bool AskLayerWindowsToClose(VDefEditData* owner, LayerId layer, bool remove) {
  for (const bool alpha : {true, false})
    for (VDefLayerWindowData* w : LayerWindowsOf(owner)) {
      if (w->IsAlphaWindow() != alpha || (layer && w->Layer() != layer)) continue;
      // Agreeing may already have written the window back. A refusal further on stops the loop but
      // does not undo that, nor bring back windows deleted before it.
      if (!w->CanClose(true)) return false;
      if (remove) delete w;  // its windows go with it
    }
  return true;
}

void DropLayerWindows(VDefEditData* owner, LayerId layer) {
  for (VDefLayerWindowData* w : LayerWindowsOf(owner))
    if (!layer || w->Layer() == layer) delete w;
}

// ---- the commands -----------------------------------------------------------------------

void BringDocumentWindow(VDefData* document) {
  RDocWind* first = document ? document->FirstWindow() : nullptr;
  if (!first) return;
  // The client activates the child on screen; the framework's order follows.
  auto* window = dynamic_cast<VDefWind*>(first);
  // Only a window that already has a handle and a parent gets the message; the framework's
  // activation follows in either case.
  if (window && window->HWindow && ::GetParent(window->HWindow))
    ::SendMessageA(::GetParent(window->HWindow), WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
  document->ActivateWindow(first);
}

void OpenLayerWindow(VDefEditData* owner, bool alpha) {
  VDefLayerList* list = owner ? LayerListOf(owner->Picture()) : nullptr;
  if (!list || !list->Current()) return;
  if (owner->Picture()->flags & kPictCurrentLayerOnly) list->SetShowOnlyCurrent(false);
  // The running tool is ended before the layer is read, so the window is loaded from what the tool
  // leaves behind.
  ExecuteEditCommand(CM_RTX_END_TOOL);
  const VDefLayer* layer = list->Current();
  if (VDefLayerWindowData* open = FindLayerWindow(owner, layer->Id(), alpha)) {
    BringDocumentWindow(open);
    return;
  }
  VDefLayerWindowData* data = nullptr;
  if (alpha) data = new VDefAlphaData(owner, layer);
  else data = new VDefLayerData(owner, layer);
  try {
    auto* window = new VDefWind(data);
    if (!window->Create()) throw DocumentCancel();
  } catch (...) {
    // Deleting the document also takes it off the window list and recomputes the owner's linked
    // flag, so a failed opening leaves no trace there.
    delete data;  // its windows go with it
    throw;
  }
  // Set for layer windows only; a transparency window was loaded with the background set to 0.
  if (!alpha) data->Picture()->background = owner->Picture()->background;
}

void ToggleDirectAlphaEdit(VDefData* document) {
  if (!document) return;
  // The step in progress is cancelled before the flag flips, so that no step begins on one plane
  // and ends on the other.
  ExecuteEditCommand(CM_RTX_CANCEL_STEP);
  document->Picture()->flags ^= kPictAlphaEdit;
  document->RefreshWindows(nullptr);
}

namespace {

void XTND_CALL ReportLayerFileProgress(int32_t position, int32_t total) { ProgressCallback(position, total); }

int ChooseWithOpenDialog(char* path, const char* title) {
  // Static, so the dialog's folder state carries over from one call to the next.
  static ImageFolderState folders;
  RDocAppl* app = GetDocAppl();
  return BrowseOpenImageFile(app ? app->GetMainWindow() : nullptr, path, title, folders);
}

}  // namespace

void SetLayerFileChooser(LayerFileChooser chooser) { gChooser = chooser; }

void InsertLayerFromFile(VDefEditData* owner) {
  VDefLayerList* list = owner ? LayerListOf(owner->Picture()) : nullptr;
  if (!list) return;
  vdatadef& p = *owner->Picture();
  ExecuteEditCommand(CM_RTX_CANCEL_STEP);
  p.flags &= ~kPictCurrentLayerOnly;
  char path[MAX_PATH] = "";
  // Anything but 1, or an empty path, counts as a cancel, and no layer or undo step is made.
  if ((gChooser ? gChooser : ChooseWithOpenDialog)(path, "ﾚｲﾔｰ挿入") != 1 || !path[0]) return;

  PictureFile file;
  Colorpctldef image{};
  {
    // The progress display lives only in this block and is gone before the layer is made, also
    // when reading or converting throws.
    Progress shown("レイヤーの読み込み中...", 0, 100, 0);
    ReadDocumentFile(path, file, 0, &ReportLayerFileProgress);
    const Colorpctldef& r = file.record;
    // Size and depth are checked before the conversion, so a picture that cannot be used is
    // refused before planes are made for it.
    if (r.width > (uint32_t)kMaxPictureSide || r.height > (uint32_t)kMaxPictureSide) throw TXOwl(kMsgTooLarge);
    if (r.bits != 1 && r.bits != 8 && r.bits != 24) throw TXOwl(kMsgReadFailed);
    Colorpctldef source = r;
    if (file.grey) source.flags |= CPF_GREY;
    // In the picture's depth (a full-colour file for a full-colour picture comes as it is).
    if (!ConvertPictureForTarget(source, file.colourCount ? file.colourCount : PALLET_ENTRIES, file.palette, &image))
      throw TXOwl(kMsgNoMemory);
  }
  // Opened only after reading and converting have succeeded, so a failure up to here involves no
  // undo step.
  LayerStepScope step(list);
  VDefLayer* layer = nullptr;
  try {
    // Centred, each half truncated toward zero.
    const int32_t x = (p.width - (int32_t)image.width) / 2;
    // An image larger than the document gets a negative offset: 151 rows in a document of 100 give
    // -51 / 2 = -25.
    const int32_t y = (p.height - (int32_t)image.height) / 2;
    layer = list->NewLayerFromPicture(x, y, &image, false);
  } catch (...) {
    // When making the layer throws, the converted planes still belong to this function and must be
    // freed here; after success they are left to the layer.
    FreeImagePlanes(&image);
    throw;
  }
  layer->SetName(sjis::FileNamePart(path));
  list->SetCurrent(layer);
  list->CompositeAndRefresh(nullptr);
  FlushCurrentTool();
  // Recorded last, when the layer has its name and is current, so the whole insertion is undone as
  // one step.
  step.Record(kUndoLayerAdded | kUndoLayerExists);
}
