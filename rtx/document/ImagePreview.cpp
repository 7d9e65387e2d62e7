/*
 * Composes an image with the current picture band by band and draws each band into the global view
 * context, leaving the picture unchanged. The context's clip box limits the work. A separate
 * routine repaints what the image uncovers when moved.
 */
#include "rtx/document/ImagePreview.h"

#include <windows.h>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Compositing.h"
#include "rtx/document/DocumentWindow.h"

namespace {

int32_t CurrentScale() {
  VDefView* view = CurrentView();
  return view ? view->GetZoom() : gViewScale;
}

void DrawBand(const Colorpctldef* band, int32_t viewX, int32_t viewY, int32_t drawScale, void*) {
  // The drawing calls get no scale argument, so the global carries it and is restored afterwards.
  const int32_t old = gViewScale;
  gViewScale = drawScale;
  if (band->bits == 1) DrawMonoPicture(band, viewX, viewY);
  else DrawPictureZoomed(band, viewX, viewY);
  gViewScale = old;
}

}  // namespace

void DrawImageToView(const Colorpctldef* image, int32_t x, int32_t y, int32_t transparency) {
  const vdatadef* p = gCurrentPicture;
  if (!p || !image || !gViewDC) return;
  const int32_t scale = CurrentScale();
  if (scale <= 0) return;
  // what the view's drawing context can show, in picture coordinates
  RECT box;
  if (GetClipBox(gViewDC, &box) == ERROR || box.right <= box.left || box.bottom <= box.top) return;
  RECT pictureBox;
  RectViewToPicture(&pictureBox, &box, scale);
  // RECT excludes its right and bottom edges but EdRect includes them: a right of 6 becomes last
  // column 5.
  const EdRect visible = {pictureBox.left, pictureBox.right - 1, pictureBox.top, pictureBox.bottom - 1};
  if (!ComposePreviewBands(image, x, y, transparency, scale, visible, DrawBand, nullptr)) return;
  if (GridShown.Get()) {
    const EdRect r = {x, x + (int32_t)image->width - 1, y, y + (int32_t)image->height - 1};
    DrawGridOverRect(r);
  }
}

void RepaintUncoveredArea(const EdRect& now, const EdRect& old) {
  EdRect strips[4];
  int32_t count = 0;
  UncoveredStrips(now, old, strips, &count);
  for (int32_t i = 0; i < count; ++i) InvalidatePictRect(&strips[i]);
  // Paints the invalidated strips at once instead of waiting for the message queue.
  if (count && gViewWindow) UpdateWindow(gViewWindow);
}
