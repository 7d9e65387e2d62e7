/*
 * Carries layers, masks and view settings between a document and the in-memory content of a
 * layered file. On the way out, DescribeNativeDocument copies the document's rows into planes the
 * content owns. On the way in, TakeNativeContent sets the plain fields first, then rebuilds the
 * layers and then the masks. Rows are copied one at a time because the strides of the two sides
 * can differ, and the shorter stride bounds each copy. A picture with fewer than two layers passes
 * through without layer entries.
 */
#include "rtx/document/QrpDocument.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Memory.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/files/QrpFile.h"
#include "rtx/files/TextObject.h"

namespace {

// Copies rows of a plane into a QrpPlane of the file's row bytes.
void CopyRows(QrpPlane& to, uint32_t rowBytes, const unsigned char* from, uint32_t fromRowBytes, int32_t rows) {
  to.rowBytes = rowBytes;
  // The plane is zero-filled first, so the tail of a row is defined when the source row is shorter
  // than the file's.
  to.bytes.assign(size_t(rowBytes) * rows, 0);
  const uint32_t n = std::min(rowBytes, fromRowBytes);
  for (int32_t y = 0; y < rows; ++y) std::memcpy(&to.bytes[size_t(y) * rowBytes], from + size_t(y) * fromRowBytes, n);
}

// A new block of the plane's rows at the given stride; null without memory.
unsigned char* BlockOf(const QrpPlane& plane, uint32_t rowBytes, int32_t rows) {
  auto* block = static_cast<unsigned char*>(AllocZeroed(rowBytes * uint32_t(rows)));
  if (!block) return nullptr;
  const uint32_t n = std::min(rowBytes, plane.rowBytes);
  // An empty plane has no first byte to take the address of, so the block is then returned as it
  // was allocated.
  if (!plane.Empty())
    for (int32_t y = 0; y < rows; ++y) std::memcpy(block + size_t(y) * rowBytes, &plane.bytes[size_t(y) * plane.rowBytes], n);
  return block;
}

[[noreturn]] void NoMemory() { throw TXOwl(6134); }

void TakeLayers(VDefData& document, QrpContent& c) {
  if (c.layers.size() < 2) return;
  vdatadef* p = document.Picture();
  VDefLayerList* list = document.MakeLayers();
  if (!list) return;  // a 1-bit picture shows the stored composite
  std::vector<VDefLayer*> made;
  for (size_t i = 0; i < c.layers.size(); ++i) {
    QrpLayer& l = c.layers[i];
    VDefLayer* layer = nullptr;
    // Only a first layer flagged as background goes into the plane the document already has. An
    // unflagged first layer gets blocks of its own like the later ones.
    if (i == 0 && (l.flags & kLayerBackground)) {
      // The background layer is the document's own pixel plane.
      for (int32_t y = 0; y < p->height; ++y)
        std::memcpy(p->pixels + size_t(y) * p->rowBytes, &l.pixels.bytes[size_t(y) * l.pixels.rowBytes],
                    std::min(p->rowBytes, l.pixels.rowBytes));
      layer = list->Background();
    } else {
      Colorpctldef image{};
      image.bits = uint16_t(p->bits);
      image.width = uint32_t(l.width);
      image.height = uint32_t(l.height);
      image.rowBytes = int32_t(QrpRowBytes(l.width, p->bits));
      image.planeSize = uint32_t(image.rowBytes) * image.height;
      if (p->flags & kPictGrey) image.flags |= CPF_GREY;
      image.pixels = BlockOf(l.pixels, uint32_t(image.rowBytes), l.height);
      if (!image.pixels) NoMemory();
      // A layer without an alpha plane keeps a null mask and no alpha flags.
      if (!l.alpha.Empty()) {
        image.maskRowBytes = int32_t(QrpRowBytes(l.width, 8));
        image.mask = BlockOf(l.alpha, uint32_t(image.maskRowBytes), l.height);
        if (!image.mask) {
          // No layer holds the pixel block yet, so it has to be freed here before the throw or it
          // would be lost.
          FreeBlock(image.pixels);
          NoMemory();
        }
        image.flags |= kAlphaPlaneFlags;
      }
      layer = new VDefLayer(list, l.x, l.y, &image, l.transparency, false);
      layer->SetName(l.name.c_str());
      layer->SetProtect((l.flags & kLayerProtected) != 0);
      if (!l.text.empty()) {
        void* text = TextObjectCopy(l.text.data());
        if (text) layer->SetTextObject(text);
      }
    }
    if (!layer) continue;
    // Only the visible bit is taken from the file; the other flags the layer already carries stay
    // as they are.
    layer->record.flags = (layer->record.flags & ~kLayerVisible) | (l.flags & kLayerVisible);
    layer->UpdateThumbnail();
    made.push_back(layer);
  }
  // The file names its current layer by index, which is looked up once the layers exist. An index
  // out of range is ignored and the list keeps its own choice.
  if (c.currentLayer >= 0 && size_t(c.currentLayer) < made.size()) list->SetCurrent(made[size_t(c.currentLayer)]);
  // Composing waits until every layer has its pixels and visibility. The changed mark is reset
  // last, after the steps that alter the list.
  list->Composite(nullptr, false);
  list->SetChanged(0);
}

void TakeMasks(VDefData& document, QrpContent& c) {
  vdatadef* p = document.Picture();
  const QrpPicture& q = c.picture;
  if (!q.hasMask) return;
  // The document's mask plane has the kind of its depth; a file's plane of another kind is
  // not the document's and stays out.
  const bool eight = p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey));
  // A 24-bit or grey 8-bit picture needs maskBits 8, and other pictures need 1. A failed
  // allocation also returns quietly here, whereas TakeLayers throws.
  if (q.maskBits != (eight ? 8u : 1u) || !AllocPictMaskPlane(p)) return;
  for (int32_t y = 0; y < p->height; ++y)
    std::memcpy(p->mask + size_t(y) * p->maskRowBytes, &q.mask.bytes[size_t(y) * q.mask.rowBytes],
                std::min(p->maskRowBytes, q.mask.rowBytes));
  // The file decides only the bits inside kQrpMaskStateBits; the rest of the picture's flags are
  // kept.
  p->flags = (p->flags & ~kQrpMaskStateBits) | (q.maskState & kQrpMaskStateBits);
  // A document that is not a VDefEditData still gets the mask plane above, but has no list for
  // stored masks.
  auto* edit = dynamic_cast<VDefEditData*>(&document);
  VDefMaskList* masks = edit ? edit->Masks() : nullptr;
  if (!masks) return;
  for (size_t i = 0; i < c.masks.size(); ++i) {
    QrpMask& m = c.masks[i];
    // The current mask is listed by name with no image, because its pixels are already in the
    // picture's mask plane.
    if (int32_t(i) == c.currentMask) {
      masks->AddFromImage(m.name.c_str(), nullptr);
      continue;
    }
    Colorpctldef image{};
    image.bits = uint16_t(q.maskBits);
    image.width = uint32_t(p->width);
    image.height = uint32_t(p->height);
    image.rowBytes = int32_t(m.plane.rowBytes);
    image.planeSize = uint32_t(m.plane.bytes.size());
    image.flags = CPF_GREY;
    // The record only borrows the plane's bytes, so the plane is released after the call and not
    // before. Dropping each one in turn also limits how much memory is held at once.
    image.pixels = m.plane.bytes.data();
    masks->AddFromImage(m.name.c_str(), &image);
    m.plane = QrpPlane();
  }
  masks->SetChanged(false);
}

}  // namespace

// The caller must have filled c.picture beforehand, since hasMask and maskBits are read from it.
// False comes back when a layer has no pixels, and c may then already hold the layers before it.
bool DescribeNativeDocument(const vdatadef& picture, QrpContent& c) {
  if (VDefLayerList* list = LayerListOf(&picture); list && list->Count() >= 2) {
    c.layers.clear();
    for (int32_t i = 0; i < list->Count(); ++i) {
      const VDefLayer* layer = list->At(i);
      QrpLayer l;
      l.flags = layer->record.flags & (kLayerBackground | kLayerVisible | kLayerProtected);
      l.name = layer->record.name;
      l.transparency = layer->record.transparency;
      l.x = layer->record.x;
      l.y = layer->record.y;
      l.width = layer->record.width;
      l.height = layer->record.height;
      // The background layer's pixels live in the picture itself, so both pointer and stride come
      // from there.
      const unsigned char* pixels = layer->IsBackground() ? picture.pixels : layer->picture.pixels;
      const uint32_t stride = layer->IsBackground() ? picture.rowBytes : uint32_t(layer->picture.rowBytes);
      if (!pixels) return false;
      CopyRows(l.pixels, QrpRowBytes(l.width, picture.bits), pixels, stride, l.height);
      if (!layer->IsBackground() && layer->HasAlpha())
        CopyRows(l.alpha, QrpRowBytes(l.width, 8), layer->picture.mask, uint32_t(layer->picture.maskRowBytes), l.height);
      if (layer->text) {
        const uint32_t size = TextObjectSize(layer->text);
        const auto* bytes = static_cast<const uint8_t*>(layer->text);
        // A size below 4 leaves the text empty, which TakeLayers reads as a layer without a text
        // object.
        if (size >= 4) l.text.assign(bytes, bytes + size);
      }
      if (layer == list->Current()) c.currentLayer = i;
      c.layers.push_back(std::move(l));
    }
  }
  VDefEditData* edit = EditDocumentOfPicture(&picture);
  VDefMaskList* masks = edit ? edit->Masks() : nullptr;
  if (masks && c.picture.hasMask && masks->Count() > 0) {
    c.masks.clear();
    c.currentMask = -1;
    for (int i = 0; i < masks->Count(); ++i) {
      const VDefMask* mask = masks->At(i);
      QrpMask m;
      m.name = mask->Name();
      m.bits = c.picture.maskBits;
      // The current mask is written without a plane of its own, matching the null image TakeMasks
      // passes for it.
      if (mask == masks->Current()) {
        c.currentMask = i;
      } else {
        Colorpctldef image{};
        mask->LoadImage(&image);
        if (image.bits != m.bits || image.width != uint32_t(picture.width) || image.height != uint32_t(picture.height)) {
          // The loaded image is a temporary copy, so it is freed on this path as well as after the
          // copy below.
          FreePictureBits(&image);
          continue;  // a mask file of another kind is not the document's
        }
        CopyRows(m.plane, QrpRowBytes(picture.width, m.bits), image.pixels, uint32_t(image.rowBytes), picture.height);
        FreePictureBits(&image);
      }
      c.masks.push_back(std::move(m));
    }
    // If no entry is the current one, none would stand for the picture's own mask plane, so the
    // whole list is left out.
    if (c.currentMask < 0) c.masks.clear();
  }
  return true;
}

void TakeNativeContent(VDefData& document, QrpContent& c) {
  vdatadef* p = document.Picture();
  // Drawing colours, print settings and view are replaced only when the file has them; the
  // background colour is always taken.
  if (c.hasDrawColours) std::memcpy(p->drawColours, c.drawColours, sizeof p->drawColours);
  if (c.hasPrintInfo) std::memcpy(p->printInfo, c.printInfo, sizeof p->printInfo);
  if (c.hasView) {
    p->viewX = c.view[0];
    p->viewY = c.view[1];
    p->viewZoom = c.view[2];
  }
  p->background = c.picture.background;
  TakeLayers(document, c);
  TakeMasks(document, c);
}
