#include "rtx/text/tools/TextCommit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/SelectTools.h"

namespace {

constexpr size_t kMaxCopyBytes = 300;

// The picture's layer list, made on first use for the active document's picture.
VDefLayerList* LayersOf(vdatadef* picture) {
  if (VDefLayerList* list = LayerListOf(picture)) return list;
  VDefData* document = ActiveImageDocument();
  return document && document->Picture() == picture ? document->Layers() : nullptr;
}

}  // namespace

bool CanMakeTextLayer(vdatadef* p, bool reEdit) {
  if (!p) return false;
  const bool layerable = (p->bits == 24 || (p->flags & kPictGrey)) && LayersOf(p) != nullptr;
  if (!layerable) return false;
  if (reEdit) return true;
  // A new text becomes a layer only where the user can handle layers: in the full menu and
  // in a document of its own, not one served to another program's page.
  if (MenuMode() != kFullMenu || !(TextOptions.Get() & kTextOptNewLayer)) return false;
  VDefData* document = ActiveImageDocument();
  return !(document && document->Picture() == p && document->IsServed() && !document->IsLinked());
}

bool CommitTextCells(LineLetterImage& engine, const TextCommitRequest& r, EdRect* repaint) {
  vdatadef* p = gCurrentPicture;
  Colorpctldef image{};
  POINT at{0, 0};
  engine.LoadSettings(p);
  // Box text shows the progress of long texts (line text has at most 149 characters).
  if (!p || r.count <= 0 || !engine.ComposeTextImage(r.cells, r.count, r.anchor, &image, &at, r.kind == 1)) return false;
  const EdRect area{at.x, at.x + int32_t(image.width) - 1, at.y, at.y + int32_t(image.height) - 1};
  if (repaint) *repaint = area;
  if (CanMakeTextLayer(p, r.replaces != 0)) {
    std::vector<TextObjectChar> chars(static_cast<size_t>(r.count));
    for (int32_t i = 0; i < r.count; ++i) {
      const TextCharCell& c = r.cells[i];
      TextObjectChar& t = chars[size_t(i)];
      t.lead = c.lead;
      t.trail = c.trail;
      t.styleFlags = c.style;
      t.faceKind = (c.faceFlags & 2) ? 4 : (c.faceFlags & 1) ? 1 : (c.faceFlags & 8) ? 2 : 0;
      t.opacity = c.opacity;
      t.color = int32_t(c.colour & 0xFFFFFF);
      t.x = c.x;
      t.y = c.y;
      t.face = c.face;
      t.size = c.size;
    }
    TextObjectHead head;
    head.kind = r.kind;
    head.antialiased = engine.factor > 1 ? 1 : 0;
    head.shadowDy = engine.shadowDy;
    head.shadowDx = engine.shadowDx;
    head.decorationColor = p->bits == 24 ? int32_t(engine.decorationColour & 0xFFFFFF)
                                         : int32_t((engine.decorationColour >> 24) * 0x010101u);
    head.charSpacing = engine.charSpacing;
    head.lineSpacing = engine.lineSpacing;
    head.layoutMode = engine.mode;
    head.originX = r.anchor.x;
    head.originY = r.anchor.y;
    head.shadowOpacity = engine.shadowOpacity;
    void* text = BuildTextObject(head, chars.data(), r.count, r.lines, r.lineCount);
    LayerLifted = 0;
    AddNewLayer(p, at.x, at.y, &image, r.name.c_str(), text, r.replaces);
  } else {
    // On a layer with planes of its own the text goes into that layer, grown to take in the
    // picture as for a stroke, at the layer's own points.
    GrowCurrentLayerForStroke(p);
    {
      PaintLayerScope layer;
      if (layer.Ready()) {
        int32_t dx = 0, dy = 0;
        PlaneToDocumentOffset(&dx, &dy);
        const EdRect local{area.left - dx, area.right - dx, area.top - dy, area.bottom - dy};
        BeginUndoStep(r.toolId);
        SaveAreaForUndo(1, &local);
        StampImage(&image, at.x - dx, at.y - dy);
        PushPixelUndoStep();
      }
    }
    FitCurrentLayerToContent(p);
    if (VDefLayerList* list = LayerListOf(p); list && list->Current() && !list->Current()->IsBackground())
      list->CompositeAndRefresh(nullptr);
    p->flags |= kPictPixelsChanged | kPictRefreshViews;
    // The stamped text stays selected where it lies, for "図形の複写" to copy and a selection
    // tool to move; put down as it lies it changes nothing.
    SelectStampedPicture(image, at.x, at.y);
  }
  FreeComposedText(&image);
  // The characters' colours join the last-used colours, the last character's in front (the
  // colour on full-colour pictures, else the index).
  if (TheToolHost.addLastUsedColour)
    for (int32_t i = 0; i < r.count; ++i) {
      const uint32_t c = r.cells[i].colour;
      TheToolHost.addLastUsedColour(p->bits == 24 ? c & 0xFFFFFF : c >> 24);
    }
  return true;
}

std::string CutOnCharacter(const std::string& bytes, size_t limit) {
  size_t n = 0;
  while (n < bytes.size()) {
    const size_t step = sjis::IsLeadByte(uint8_t(bytes[n])) && n + 1 < bytes.size() ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return bytes.substr(0, n);
}

void CopyTextToClipboard(const std::string& all) { SetClipboardText(CutOnCharacter(all, kMaxCopyBytes)); }

namespace {
std::string gLastText;
}  // namespace

void SetLastCommittedText(const std::string& text) { gLastText = CutOnCharacter(text, kMaxCopyBytes); }
const std::string& LastCommittedText() { return gLastText; }

EdRect JoinTextRects(const EdRect& a, const EdRect& b) {
  if (a.right < a.left) return b;
  if (b.right < b.left) return a;
  return EdRect{std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                std::max(a.bottom, b.bottom)};
}

bool TextShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }
