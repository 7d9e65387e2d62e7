#include "rtx/document/LayerDocument.h"

#include <windows.h>

#include "platform/classlib/TXOwl.h"
#include "rtx/controls/CanvasDialog.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/controls/UndoFaderDialog.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/UndoTiles.h"

namespace {

constexpr unsigned kMsgUnknownError = 32763;  // "未知のエラー"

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

void UndoRepaint(const EdRect*) {
  if (VDefLayerList* list = LayerListOf(gCurrentPicture)) list->CompositeAndRefresh(nullptr);
  else RepaintAllViews();
}

}  // namespace

VDefData* ActiveImageDocument() {
  VDefWind* window = GetActiveDocumentWindow();
  return window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr;
}

bool LayerMenuCommandAllowed(int32_t command) {
  VDefData* document = ActiveImageDocument();
  return document && document->Layers() && LayerCommandAllowed(document->Picture(), command);
}

bool LayerMenuCommandChecked(int32_t command) {
  VDefData* document = ActiveImageDocument();
  if (!document) return false;
  const uint32_t flags = document->Picture()->flags;
  if (command == kCmLayerProtect) return (flags & kPictProtectTransparent) != 0;
  if (command == kCmLayerShowOnly) return (flags & kPictCurrentLayerOnly) != 0;
  return false;
}

void RunLayerMenuCommand(int32_t command) {
  VDefLayerList* list = MakeCurrent(ActiveImageDocument());
  if (!list) return;
  try {
    RunLayerCommand(list, command);
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
}

bool UndoCommandAllowed(bool redo) {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture()) return false;
  const int32_t state = GetUndoRedoState();
  return redo ? (state & 2) != 0 : (state & 1) != 0;
}

void RunUndoCommand(bool redo) {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture()) return;
  if (redo) Redo();
  else Undo();
}

void RunImageSizeCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  if (!MakeCurrent(document)) return;
  RunImageSizeDialog(*document->Picture(), parent);
}

void RunCanvasSizeCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = MakeCurrent(document);
  if (!list) return;
  vdatadef* p = document->Picture();
  // The content may be placed while the background layer is current on a writable picture.
  const bool movable = list->Current() == list->Background() && !(p->flags & kPictReadOnly);
  RunCanvasSizeDialog(*p, movable, parent);
}

bool UndoFaderAllowed() {
  VDefData* document = ActiveImageDocument();
  if (!document || gCurrentPicture != document->Picture() || !document->Layers()) return false;
  return !(document->Picture()->flags & kPictReadOnly) && CanRestoreLastStepAsImage();
}

void RunUndoFaderCommand(TWindow* parent) {
  VDefData* document = ActiveImageDocument();
  VDefLayerList* list = MakeCurrent(document);
  if (!list || (document->Picture()->flags & kPictReadOnly)) return;
  BeginUndoStep(10055);
  Colorpctldef before{}, live{};
  if (GetImageBeforeLastStep(&before, &live) != 2) {
    FreeBlock(before.pixels);
    return;
  }
  // The picture as it is now is kept for undo; the fade is one step of its own.
  SaveAreaForUndo(1, nullptr);
  if (RunUndoFadeDialog(live, LiveSaveBuffer(), before.pixels, document->Picture()->palette, parent))
    PushPixelUndoStep();
  else
    RevertPendingChange();
  FreeBlock(before.pixels);
  list->CompositeAndRefresh(nullptr);
}

void InstallLayerDocumentHooks() {
  VDefLayerList::SetRefreshHook(RefreshLayerViews);
  SetUndoRepaintHook(UndoRepaint);
  InstallLayerResizers();
}
