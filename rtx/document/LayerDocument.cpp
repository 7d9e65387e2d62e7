#include "rtx/document/LayerDocument.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "rtx/controls/CanvasDialog.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/controls/UndoFaderDialog.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/LayerFade.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/LayerWindows.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/TextObject.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"

namespace {


// The list of the document that the active window's activation made current.
VDefLayerList* MakeCurrent(VDefData* document) {
  if (!document) return nullptr;
  document->MakeCurrent();
  return document->Layers();
}

// Every window of the list's document shows the change; a changed size remakes the
// display and refits the windows.
void RefreshLayerViews(VDefLayerList* list, const LayerRect*) {
  RDocAppl* app = GetDocAppl();
  if (!app) return;
  for (int i = 0; i < app->CountDocuments(); ++i) {
    auto* document = dynamic_cast<VDefData*>(app->DocumentAt(i));
    if (!document || document->Picture() != list->Picture()) continue;
    document->PictureReshaped();
    for (RDocWind* w = document->FirstWindow(); w; w = w->listNext) {
      auto* window = dynamic_cast<VDefWind*>(w);
      if (!window) continue;
      VDefView* view = window->GetImagePane()->GetImageView();
      if (view->Attr.W != ((int64_t)list->Picture()->width * view->GetZoom() + 15) / 16 ||
          view->Attr.H != ((int64_t)list->Picture()->height * view->GetZoom() + 15) / 16) {
        view->SetZoom(view->GetZoom());
        window->FitToPicture();
      }
      if (view->HWindow) ::InvalidateRect(view->HWindow, nullptr, FALSE);
    }
  }
}

// Undo may remove or resize a layer only after its windows agreed to close.
bool CloseWindowsOfLayer(VDefLayerList* list, LayerId layer) {
  for (VDefEditData* owner : OwnersOf(list))
    if (!AskLayerWindowsToClose(owner, layer, true)) return false;
  return true;
}

// A document-wide change of a picture that may not change (read-only) opens as a new
// picture: the background layer's changed picture, then every other layer from a copy with
// its name, visibility, protection and transparency; the old background colour, mask
// flags, palette and drawing colours; a copy name of the old file; marked changed.
bool OpenLayersAsNewDocument(VDefLayerList* source, std::vector<NewLayerPicture>& layers, int32_t xDpi,
                             int32_t yDpi) {
  RDocAppl* app = GetDocAppl();
  const std::vector<VDefEditData*> owners = OwnersOf(source);
  if (!app || layers.empty() || !(layers[0].record.flags & kLayerBackground)) return false;
  const vdatadef& old = *source->Picture();
  VDefEditData* document = nullptr;
  try {
    document = new VDefEditData(app);
    // The image convention of a mask is the inverse of a picture's.
    Colorpctldef image = layers[0].picture;
    std::vector<unsigned char> mask;
    if (image.mask && (image.flags & CPF_MASK)) {
      mask.assign(image.mask, image.mask + (size_t)image.maskRowBytes * image.height);
      for (unsigned char& m : mask) m = (unsigned char)~m;
      image.mask = mask.data();
    }
    const bool grey = (old.flags & kPictGrey) != 0;
    const uint32_t keptBackground = NewImageBackground.Get();
    NewImageBackground.Set(old.background);
    try {
      LoadPictureFromImage(document, image, xDpi, yDpi, grey ? 0x80000100u : old.colourCount, old.palette);
    } catch (...) {
      NewImageBackground.Set(keptBackground);
      throw;
    }
    NewImageBackground.Set(keptBackground);
    vdatadef& p = *document->Picture();
    p.background = old.background;
    p.flags |= old.flags & (kPictSelectionActive | kPictMaskShown);
    std::memcpy(p.palette, old.palette, sizeof p.palette);
    std::memcpy(p.drawColours, old.drawColours, sizeof p.drawColours);
    VDefLayerList* list = document->LayersForWholeChange();
    if (!list) throw TXOwl(kMsgNoMemory);
    list->Background()->record.flags = layers[0].record.flags;
    for (size_t i = 1; i < layers.size(); ++i) {
      VDefLayer* layer = list->NewLayerFromPicture(layers[i].x, layers[i].y, &layers[i].picture, true);
      std::memcpy(layer->record.name, layers[i].record.name, sizeof layer->record.name);
      layer->record.flags = layers[i].record.flags & ~kLayerBackground;
      layer->record.transparency = layers[i].record.transparency;
      layer->SetTextObject(TextObjectCopy(layers[i].text));
    }
    list->SetCurrent(list->At(list->Count() - 1));
    if (!owners.empty()) DeriveCopyName(document, owners[0]);
    list->SetChanged(1);
    p.flags |= kPictChangedSinceBackup | kPictPixelsChanged;
    list->Composite(nullptr, false);
    auto* window = new VDefWind(document);
    if (!window->Create()) throw DocumentCancel();
  } catch (const DocumentCancel&) {
    delete document;  // its windows go with it
  } catch (const xmsg& x) {
    delete document;
    ShowMessageText(x.why().c_str());
  } catch (...) {
    delete document;
    ShowMessageId(kMsgUnknownError);
  }
  return true;
}

void UndoRepaint(const EdRect*) {
  if (VDefLayerList* list = LayerListOf(gCurrentPicture)) list->CompositeAndRefresh(nullptr);
  else RepaintAllViews();
}

}  // namespace

std::vector<VDefEditData*> OwnersOf(const VDefLayerList* list) {
  std::vector<VDefEditData*> out;
  RDocAppl* app = GetDocAppl();
  if (!app || !list) return out;
  for (int i = 0; i < app->CountDocuments(); ++i)
    if (auto* document = dynamic_cast<VDefEditData*>(app->DocumentAt(i)))
      if (document->Picture() == list->Picture()) out.push_back(document);
  return out;
}

VDefData* ActiveImageDocument() {
  VDefWind* window = GetActiveDocumentWindow();
  return window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr;
}

bool LayerMenuCommandAllowed(int32_t command) {
  VDefData* document = ActiveImageDocument();
  // A window that edits a layer, its transparency or a mask has no layers of its own.
  if (!document || dynamic_cast<VDefLayerWindowData*>(document) || dynamic_cast<VDefMaskData*>(document))
    return false;
  return document->Layers() && LayerCommandAllowed(document->Picture(), command);
}

bool LayerMenuCommandChecked(int32_t command) {
  VDefData* document = ActiveImageDocument();
  if (!document) return false;
  const uint32_t flags = document->Picture()->flags;
  if (command == CM_RTX_LAYER_PROTECT) return (flags & kPictProtectTransparent) != 0;
  if (command == CM_RTX_LAYER_SHOW_ONLY) return (flags & kPictCurrentLayerOnly) != 0;
  if (command == CM_RTX_LAYER_ALPHA_EDIT) return (flags & kPictAlphaEdit) != 0;
  return false;
}

namespace {

// 201: the selection's pixels become a new layer where the selection lies, named as the
// selection came (a part's or the clipboard's name). The selection ends first, as a cancel
// ends it: lifted, it lies down where it was taken from, so the picture keeps its pixels and
// the new layer holds the copy, one undo step.
void NewLayerFromSelection(VDefData* document) {
  vdatadef* p = document->Picture();
  FloatingPixelsView view;
  if (!BeginFloatingChange(&view)) return;
  Colorpctldef image{};
  const bool made = MakeLayerImage(&image, view.width, view.height, (int32_t)p->bits, (p->flags & kPictGrey) != 0, true);
  if (made) {
    const size_t rowBytes = (size_t)view.width * (size_t)view.bpp;  // bytes a pixel
    for (int32_t y = 0; y < view.height; ++y) {
      std::memcpy(image.pixels + (size_t)y * (uint32_t)image.rowBytes, view.pixels + (size_t)y * (uint32_t)view.rowBytes,
                  rowBytes);
      std::memcpy(image.mask + (size_t)y * (uint32_t)image.maskRowBytes,
                  view.mask + (size_t)y * (uint32_t)view.maskRowBytes, (size_t)view.width);
    }
  }
  const int32_t x = view.rect.left, y = view.rect.top;
  const std::string name = SelectionName() ? SelectionName() : "";
  EndFloatingChange(false);
  if (VDefView* current = CurrentView()) current->RunToolCommand(CM_RTX_CANCEL_STEP);
  if (!made) {
    ShowMessageId(kMsgNoMemory);
    return;
  }
  if (!AddNewLayer(p, x, y, &image, name.c_str(), nullptr)) FreeImagePlanes(&image);
}

}  // namespace

void RunLayerMenuCommand(int32_t command) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = MakeCurrent(document);
  if (!list || !LayerMenuCommandAllowed(command)) return;
  auto* owner = dynamic_cast<VDefEditData*>(document);
  try {
    switch (command) {
      case CM_RTX_LAYER_ALPHA_EDIT:
        ToggleDirectAlphaEdit(document);
        return;
      case CM_RTX_LAYER_WINDOW:
      case CM_RTX_LAYER_ALPHA_WINDOW:
        if (owner) OpenLayerWindow(owner, command == CM_RTX_LAYER_ALPHA_WINDOW);
        return;
      case CM_RTX_LAYER_INSERT_FILE:
        if (owner) InsertLayerFromFile(owner);
        return;
      case CM_RTX_LAYER_FROM_SELECTION:
        NewLayerFromSelection(document);
        return;
      case CM_RTX_LAYER_FLATTEN:
      case CM_RTX_LAYER_MERGE_DOWN:
      case CM_RTX_LAYER_MERGE_VISIBLE:
        // The layers merged away must not keep windows: each is asked first, and a
        // refusal ends the command.
        if (owner && !AskLayerWindowsToClose(owner, 0, true)) return;
        break;
      default:
        break;
    }
    // What the tool holds, a floating selection above all, goes down on its layer first, as
    // it does when another layer is chosen: a layer grown to the picture for the lift would
    // be kept so by the command's step, and undo would bring it back so, under steps made in
    // its own size. The layer's copy to the clipboard makes no step and leaves it floating.
    if (command != CM_RTX_LAYER_COPY) FlushCurrentTool();
    const LayerId deleted = command == CM_RTX_LAYER_DELETE && list->Current() ? list->Current()->Id() : 0;
    RunLayerCommand(list, command);
    // A deleted layer's windows go without a question.
    if (owner && deleted && !list->FindLayer(deleted)) DropLayerWindows(owner, deleted);
  } catch (const DocumentCancel&) {
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
}

bool UndoCommandAllowed(bool redo) {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture()) return false;
  if (TheTextCommands.undoState) {
    const int32_t text = TheTextCommands.undoState();
    if (text >= 0) return redo ? text == CM_RTX_REDO : text == CM_RTX_UNDO;
  }
  // A floating selection with steps of its own (its last move or change, or that step taken
  // back) answers alone: the document's steps wait until it is put down.
  const int32_t own = CurrentToolUndoSteps();
  const int32_t state = own ? own : GetUndoRedoState();
  return redo ? (state & 2) != 0 : (state & 1) != 0;
}

void RunUndoCommand(bool redo) {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture()) return;
  if (TheTextCommands.run && TheTextCommands.run(redo ? CM_RTX_REDO : CM_RTX_UNDO)) return;
  RunUndoOrRedo(redo);
}

// The size changes work on the layers of any picture: one that has none yet (a palette or
// 1-bit picture) takes its background layer now.
VDefLayerList* MakeCurrentForSizeChange(VDefData* document) {
  if (!document) return nullptr;
  document->MakeCurrent();
  return document->LayersForWholeChange();
}

void RunImageSizeCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  if (!MakeCurrentForSizeChange(document)) return;
  const vdatadef& p = *document->Picture();
  const int32_t width = p.width, height = p.height;
  // The same pixels at a new resolution: the rulers measure it anew.
  if (RunImageSizeDialog(*document->Picture(), parent) && p.width == width && p.height == height)
    RefreshActivePaneRulers(false);
}

bool CanvasSizeCommandAllowed() {
  VDefData* document = ActiveImageDocument();
  const vdatadef* p = document ? document->Picture() : nullptr;
  return p && p->pixels && !(p->flags & (kPictLinked | kPictReadOnly | kPictMaskEdit | kPictAlphaEdit));
}

void RunCanvasSizeCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = MakeCurrentForSizeChange(document);
  if (!list) return;
  vdatadef* p = document->Picture();
  // The content may be placed while the background layer is current on a writable picture.
  const bool movable = list->Current() == list->Background() && !(p->flags & kPictReadOnly);
  RunCanvasSizeDialog(*p, movable, parent);
}

bool UndoFaderAllowed() {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture() || !document->Layers() ||
      !LayerEditableDepth(document->Picture()))
    return false;
  if (document->Picture()->flags & kPictReadOnly) return false;
  // While the selection tool holds a floating selection with steps of its own, its last
  // change is the one to fade, when it can be taken back and changed the pixels.
  if (const int32_t steps = CurrentToolUndoSteps()) return (steps & 1) && CanUndoFade();
  const VDefLayer* layer = document->Layers()->Current();
  if (layer && !layer->IsBackground()) return CurrentLayerStepFadable(document->Layers());
  return CanRestoreLastStepAsImage();
}

namespace {

// The floating selection's last change faded: the fade works in the selection's working
// copy, between its pixels now and those kept from before the change, weighed by its mask
// (what lies outside stays); the picture shows the copy while the dialog previews it. Taken,
// the fade becomes the selection's last change, which undo takes back to the unfaded
// pixels; cancelled, the selection is as it was.
void FadeFloatingSelection(const vdatadef& picture, TWindow* parent) {
  FloatingPixelsView view;
  if (!BeginFloatingChange(&view)) return;
  bool kept = false;
  try {
    const size_t bytes = size_t(view.rowBytes) * size_t(view.height);
    std::vector<uint8_t> after(view.pixels, view.pixels + bytes), before(bytes, 0);
    std::vector<uint8_t> weights(size_t(view.maskRowBytes) * size_t(view.height));
    if (KeptEarlierPixels(before.data(), view.rowBytes)) {
      // The selection's mask says 255 where it is selected; the fade's weights are the
      // other way round (255 untouched).
      for (size_t i = 0; i < weights.size(); ++i) weights[i] = uint8_t(255 - view.mask[i]);
      Colorpctldef target{};
      target.flags = kPictHasMask | kPictMask8 | (picture.flags & kPictGrey);
      target.bits = uint16_t(view.bpp * 8);
      target.width = uint32_t(view.width);
      target.height = uint32_t(view.height);
      target.rowBytes = view.rowBytes;
      target.maskRowBytes = view.maskRowBytes;
      target.planeSize = uint32_t(bytes);
      target.pixels = view.pixels;
      target.mask = weights.data();
      kept = RunUndoFadeDialog(target, after.data(), before.data(), picture.palette, parent, ShowFloatingChange);
    }
  } catch (const std::bad_alloc&) {
    kept = false;
  } catch (...) {
    EndFloatingChange(false);
    throw;
  }
  EndFloatingChange(kept);
  // As after a filter, the move tool takes the faded pixels as they lie.
  if (kept) ForwardCommandToMoveTool(MoveToolStep::kAccept);
}

}  // namespace

void RunUndoFaderCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = MakeCurrent(document);
  if (!list || (document->Picture()->flags & kPictReadOnly)) return;
  if (CurrentToolUndoSteps()) {
    if (CanUndoFade()) FadeFloatingSelection(*document->Picture(), parent);
    return;
  }
  BeginUndoStep(10055);
  const VDefLayer* layer = list->Current();
  if (layer && !layer->IsBackground()) {
    FadeCurrentLayerStep(list, document->Picture()->palette, parent);
    return;
  }
  Colorpctldef before{}, live{};
  if (GetImageBeforeLastStep(&before, &live) != 2) {
    FreeBlock(before.pixels);
    return;
  }
  // Inside the selection only, when one is active.
  std::vector<uint8_t> weights;
  try {
    TakeSelectionAsFadeWeights(document->Picture(), 0, 0, &live, &weights);
  } catch (const std::bad_alloc&) {
    FreeBlock(before.pixels);
    return;
  }
  // The picture as it is now is kept for undo; the fade is one step of its own. The
  // document preview shows through the layers composited again.
  SaveAreaForUndo(1, nullptr);
  if (RunUndoFadeDialog(live, LiveSaveBuffer(), before.pixels, document->Picture()->palette, parent,
                        [list] { list->CompositeAndRefresh(nullptr); }))
    PushPixelUndoStep();
  else
    RevertPendingChange();
  FreeBlock(before.pixels);
  list->CompositeAndRefresh(nullptr);
}

void InstallLayerDocumentHooks() {
  VDefLayerList::SetRefreshHook(RefreshLayerViews);
  VDefLayerList::SetWindowCloser(CloseWindowsOfLayer);
  VDefLayerList::SetNewDocumentOpener(OpenLayersAsNewDocument);
  SetUndoRepaintHook(UndoRepaint);
  // A stroke, its undo and redo change the current layer's pixels: its thumbnail follows.
  SetUndoPixelsChangedHook([](vdatadef* picture) {
    if (VDefLayerList* list = LayerListOf(picture))
      if (VDefLayer* layer = list->Current()) layer->UpdateThumbnail();
  });
  // Undo and redo reach the steps of every layer of the document: the step's layer is
  // made current first, as the layer palette would make it.
  // A step made before the picture had a list names layer 0: it was made on the picture's
  // own planes, which are the background layer's once the list is there.
  SetUndoLayerQuery([](LayerId id) {
    const VDefLayerList* list = LayerListOf(gCurrentPicture);
    if (!list) return gCurrentPicture && id == gCurrentPicture->layerId;
    return (id == 0 ? list->Background() : list->FindLayer(id)) != nullptr;
  });
  SetUndoLayerSelector([](LayerId id) {
    VDefLayerList* list = LayerListOf(gCurrentPicture);
    VDefLayer* layer = !list ? nullptr : id == 0 ? list->Background() : list->FindLayer(id);
    if (!layer) return false;
    list->SetCurrent(layer);
    return true;
  });
  InstallLayerResizers();
  SetMaskCountQuery([](const vdatadef& picture) -> int32_t {
    const VDefEditData* d = EditDocumentOfPicture(&picture);
    return d && d->Masks() ? d->Masks()->Count() : 0;
  });
}
