#include "rtx/app/PictureToolHooks.h"

#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"

namespace {


HWND FrameWindow() { return TheApp && TheApp->Frame() ? TheApp->Frame()->HWindow : nullptr; }

// Every layer cropped as one undo step (a palette picture without layers takes its
// background layer first); a picture whose masks would not follow goes to a new picture
// after saying so, and the picture stays.
bool CropActivePicture(const EdRect* rect) {
  VDefData* document = ActiveImageDocument();
  if (!rect || rect->right < rect->left || rect->bottom < rect->top) return false;
  VDefLayerList* list = document ? document->MakeLayers() : nullptr;
  if (!list) return false;
  vdatadef* p = document->Picture();
  if (SizeChangeGoesToNewImage(FrameWindow(), *p)) return list->CropAll(*rect, true);
  const int32_t oldWidth = p->width, oldHeight = p->height;
  // The undo buffers must hold the new size before the layers are touched.
  if (!EnsureUndoBuffers(rect->right - rect->left + 1, rect->bottom - rect->top + 1, (int32_t)p->bits)) {
    EnsureUndoBuffers(oldWidth, oldHeight, (int32_t)p->bits);
    ShowMessageId(kMsgOutOfMemory);
    return false;
  }
  if (!list->CropAll(*rect)) {
    EnsureUndoBuffers(oldWidth, oldHeight, (int32_t)p->bits);
    return false;
  }
  RefitActiveDocumentWindow();
  return true;
}

bool TurnActivePicture(int32_t angle100) {
  VDefData* document = ActiveImageDocument();
  if (!document || !document->Picture()) return false;
  // Several masks would not follow the turn: the turned picture becomes a new one.
  SizeChangeGoesToNewImage(FrameWindow(), *document->Picture());
  return RotateImageByAngle(NormalizeAngle100(angle100), nullptr);
}

}  // namespace

void InstallPictureToolHooks() {
  TheToolHost.cropPicture = CropActivePicture;
  TheToolHost.rotatePicture = TurnActivePicture;
}
