/*
 * Builds, edits and merges picture layers and draws them into the document's composite plane.
 * Edits that alter what is shown pass the touched rectangle to the list's CompositeAndRefresh;
 * CompositeInto then mixes one layer with what the plane already holds, so lower layers have to be
 * drawn first. A merge is built in a separate picture, the lower layer copied and the upper one
 * blended over it, before the old planes go. Sizes are held both in picture and in record, and
 * SyncRecordSizes must follow a change of picture because clipping reads the record. The
 * background layer borrows the document's pixel plane, so the destructor leaves that plane alone.
 */
#include "rtx/core/base/Messages.h"
#include "rtx/document/Layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/Geometry.h"
#include "rtx/document/LayerList.h"
#include "rtx/files/TextObject.h"
#include "rtx/core/base/PlaneRows.h"

namespace {


// Depths other than 24 and 8 give 0, which callers take as a sign to leave the pixels alone.
int32_t PixelBytesOf(uint32_t bits) { return bits == 24 ? 3 : (bits == 8 ? 1 : 0); }

// The part of a source of w x h placed at (x, y) that lies on a target of tw x th: the
// target rectangle, and the source offset in sx, sy.
LayerRect ClipPlacement(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw, int32_t th,
                        int32_t* sx, int32_t* sy) {
  // Example: x = -3 and w = 10 on a target 8 wide give columns 0 to 7 and sx = 3. The offsets mean
  // something only when the result is not empty, so callers test Empty() first.
  const LayerRect r = IntersectLayerRects(LayerRect{x, y, x + w, y + h}, LayerRect{0, 0, tw, th});
  *sx = r.left - x;
  *sy = r.top - y;
  return r;
}

// The palette entries a palette picture uses.
int32_t EntriesOf(const vdatadef& p) { return p.colourCount && p.colourCount <= 256 ? int32_t(p.colourCount) : 256; }

// A palette picture's pixels are indices: a half-covering pixel takes the entry nearest to
// the mix of the two entries' colours.
unsigned char MixIndices(const vdatadef& p, uint32_t below, uint32_t above, uint32_t w) {
  // The weight w runs from 0 (only below) to 255 (only above). Black below and white above at w =
  // 127 mix to 127 in each channel, and the search then picks the closest entry, such as a grey of
  // 128.
  const PalletDef& a = p.palette[below];
  const PalletDef& b = p.palette[above];
  auto mix = [w](uint32_t t, uint32_t s) { return int32_t(((255 - w) * t + w * s) / 255); };
  return (unsigned char)NearestColorIndex(EntriesOf(p), p.palette, mix(a.red, b.red), mix(a.green, b.green),
                                          mix(a.blue, b.blue));
}

// Bytes go low to high, so 0x00RRGGBB is stored blue, green, red. With 8 bits only the low byte
// counts, as a grey value or palette index.
void WriteColour(unsigned char* p, uint32_t bits, uint32_t colour) {
  if (bits == 24) {
    p[0] = (unsigned char)colour;
    p[1] = (unsigned char)(colour >> 8);
    p[2] = (unsigned char)(colour >> 16);
  } else {
    p[0] = (unsigned char)colour;
  }
}

}  // namespace

LayerRect IntersectLayerRects(const LayerRect& a, const LayerRect& b) {
  LayerRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet would leave right below left; zeroing them keeps negative widths
  // out of later arithmetic.
  if (r.Empty()) r = LayerRect{0, 0, 0, 0};
  return r;
}

// An empty operand is skipped rather than spanned: {0,0,0,0} joined with {5,5,9,9} stays
// {5,5,9,9}, where plain minimums would stretch it to the origin.
LayerRect UnionLayerRects(const LayerRect& a, const LayerRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return LayerRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

void MakeTransparencyTable(int32_t transparency, uint8_t table[256]) {
  const int32_t t = std::clamp(transparency, 0, 100);
  // The division rounds down: at transparency 50, alpha 255 becomes 127 and alpha 1 becomes 0,
  // which is not drawn at all.
  for (int32_t i = 0; i < 256; ++i) table[i] = (uint8_t)std::min(255, i * (100 - t) / 100);
}


// Tries scales of 999, 998, ... thousandths until both sides fit, and leaves a picture that
// already fits at its own size. 100 x 37 stops at n = 369 with 36 x 13; 1000 x 10 stops at n = 36,
// where the height would round to 0 and is held at 1.
void ThumbnailSize(int32_t width, int32_t height, int32_t* thumbWidth, int32_t* thumbHeight) {
  int32_t w = width, h = height;
  for (int32_t n = 999; (w > kThumbnailSide || h > kThumbnailSide) && n > 0; --n) {
    // Scaling starts from the original size, not from the last w and h, so rounding does not build
    // up; the 64-bit product cannot overflow.
    w = std::max<int32_t>(1, (int32_t)((int64_t)n * width / 1000));
    h = std::max<int32_t>(1, (int32_t)((int64_t)n * height / 1000));
  }
  *thumbWidth = w;
  *thumbHeight = h;
}

// Overwrites both plane pointers without freeing them, so the record must not be the sole holder
// of planes on entry. Width, height, bits and flags have to be set beforehand.
bool AllocImagePlanes(Colorpctldef* image) {
  image->rowBytes = (int32_t)PlaneRowBytes((int32_t)image->width, image->bits);
  image->planeSize = (uint32_t)image->rowBytes * image->height;
  image->pixels = static_cast<unsigned char*>(AllocZeroed(image->planeSize));
  image->mask = nullptr;
  if (image->flags & CPF_MASK) {
    image->maskRowBytes = (int32_t)PlaneRowBytes((int32_t)image->width, (image->flags & CPF_MASK8) ? 8 : 1);
    image->mask = static_cast<unsigned char*>(AllocZeroed((uint32_t)image->maskRowBytes * image->height));
  } else {
    image->maskRowBytes = 0;
  }
  // If either plane is missing the other is released too, so a failed call leaves the record
  // holding nothing.
  if (!image->pixels || ((image->flags & CPF_MASK) && !image->mask)) {
    FreeImagePlanes(image);
    return false;
  }
  return true;
}

// Clearing the pointers makes later tests such as HasAlpha see that the planes are gone; sizes and
// flags in the record stay as they were.
void FreeImagePlanes(Colorpctldef* image) {
  FreeBlock(image->pixels);
  FreeBlock(image->mask);
  image->pixels = nullptr;
  image->mask = nullptr;
}

// Resets the whole record first, so planes it still owns must be freed or handed on before the
// call.
bool MakeLayerImage(Colorpctldef* image, int32_t width, int32_t height, int32_t bits, bool grey,
                    bool alpha) {
  *image = Colorpctldef{};
  image->bits = (uint16_t)bits;
  image->width = (uint32_t)width;
  image->height = (uint32_t)height;
  image->flags = (grey ? CPF_GREY : 0) | (alpha ? kAlphaPlaneFlags : 0);
  return AllocImagePlanes(image);
}

// Works in a local record and writes destination only on success, so a failure leaves it
// unchanged. Planes destination held before are not freed here.
bool CopyLayerImage(Colorpctldef* destination, const Colorpctldef* source) {
  Colorpctldef copy = *source;
  // A mask flag without a plane behind it is dropped; otherwise a mask would be allocated and the
  // loop below would read from null.
  if (!(copy.flags & CPF_MASK) || !source->mask) copy.flags &= ~(CPF_MASK | CPF_MASK8);
  if (!AllocImagePlanes(&copy)) return false;
  const uint32_t rows = copy.height;
  // Rows are copied one at a time because the source may use a different row length from the
  // freshly computed one. A source row must hold at least copy.rowBytes bytes.
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(copy.pixels + (size_t)y * (uint32_t)copy.rowBytes,
                source->pixels + (size_t)y * (uint32_t)source->rowBytes, (size_t)copy.rowBytes);
  if (copy.mask)
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(copy.mask + (size_t)y * (uint32_t)copy.maskRowBytes,
                  source->mask + (size_t)y * (uint32_t)source->maskRowBytes, (size_t)copy.maskRowBytes);
  *destination = copy;
  return true;
}

void ClearImage(Colorpctldef* image, uint32_t colour) {
  FillImage(image, colour);
  if (image->mask) std::memset(image->mask, 0, (size_t)image->maskRowBytes * image->height);
}

// Replaces target pixels instead of mixing them: colours are copied even where the source alpha is
// 0, and transparency goes into the target's alpha alone.
void CopyLayerOnto(const Colorpctldef* source, int32_t transparency, Colorpctldef* target,
                   int32_t x, int32_t y) {
  int32_t sx = 0, sy = 0;
  const LayerRect r = ClipPlacement(x, y, (int32_t)source->width, (int32_t)source->height,
                                    (int32_t)target->width, (int32_t)target->height, &sx, &sy);
  if (r.Empty()) return;
  const int32_t bpp = PixelBytesOf(target->bits);
  const int32_t w = r.right - r.left;
  uint8_t table[256];
  MakeTransparencyTable(transparency, table);
  const bool sourceAlpha = source->mask && (source->flags & CPF_MASK8);
  const bool targetAlpha = target->mask && (target->flags & CPF_MASK8);
  for (int32_t row = 0; row < r.bottom - r.top; ++row) {
    // Differing depths skip only the colours; the alpha below is still written.
    if (bpp && source->bits == target->bits)
      std::memcpy(target->pixels + (size_t)(r.top + row) * (uint32_t)target->rowBytes + (size_t)r.left * bpp,
                  source->pixels + (size_t)(sy + row) * (uint32_t)source->rowBytes + (size_t)sx * bpp,
                  (size_t)w * bpp);
    if (!targetAlpha) continue;
    unsigned char* a = target->mask + (size_t)(r.top + row) * (uint32_t)target->maskRowBytes + r.left;
    // A source without byte alpha counts as opaque, so the whole span takes the weight of alpha
    // 255, for instance 127 at transparency 50.
    if (!sourceAlpha) {
      std::memset(a, table[255], (size_t)w);
      continue;
    }
    const unsigned char* s = source->mask + (size_t)(sy + row) * (uint32_t)source->maskRowBytes + sx;
    // At transparency 0 the table maps each value to itself, so a plain copy gives the same
    // result.
    if (transparency == 0) std::memcpy(a, s, (size_t)w);
    else for (int32_t i = 0; i < w; ++i) a[i] = table[s[i]];
  }
}

void BlendLayerOnto(const Colorpctldef* source, int32_t transparency, Colorpctldef* target,
                    int32_t x, int32_t y) {
  if (source->bits != target->bits) return;
  const int32_t bpp = PixelBytesOf(target->bits);
  if (!bpp) return;
  int32_t sx = 0, sy = 0;
  const LayerRect r = ClipPlacement(x, y, (int32_t)source->width, (int32_t)source->height,
                                    (int32_t)target->width, (int32_t)target->height, &sx, &sy);
  if (r.Empty()) return;
  uint8_t table[256];
  MakeTransparencyTable(transparency, table);
  const bool sourceAlpha = source->mask && (source->flags & CPF_MASK8);
  const bool targetAlpha = target->mask && (target->flags & CPF_MASK8);
  const int32_t w = r.right - r.left;
  for (int32_t row = 0; row < r.bottom - r.top; ++row) {
    unsigned char* d = target->pixels + (size_t)(r.top + row) * (uint32_t)target->rowBytes + (size_t)r.left * bpp;
    const unsigned char* s = source->pixels + (size_t)(sy + row) * (uint32_t)source->rowBytes + (size_t)sx * bpp;
    unsigned char* b = targetAlpha ? target->mask + (size_t)(r.top + row) * (uint32_t)target->maskRowBytes + r.left : nullptr;
    const unsigned char* a = sourceAlpha ? source->mask + (size_t)(sy + row) * (uint32_t)source->maskRowBytes + sx : nullptr;
    if (!a && !b) {
      std::memcpy(d, s, (size_t)w * bpp);
      continue;
    }
    for (int32_t i = 0; i < w; ++i) {
      const uint32_t wt = a ? table[a[i]] : table[255];
      // Leaving at weight 0 also keeps the divisor c below from being 0: with wt at least 1, c is
      // at least 1.
      if (wt == 0) continue;
      unsigned char* dp = d + (size_t)i * bpp;
      const unsigned char* sp = s + (size_t)i * bpp;
      if (b) {
        const uint32_t bb = b[i];
        // Combined coverage of both layers, never above 255. Two alphas of 128 give 128 + 128 - 64
        // = 192. The colours are then weighted by their share of c: a target channel of 255 under
        // a source of 0 becomes 127 * 128 * 255 / (192 * 255) = 84.
        const uint32_t c = wt + bb - wt * bb / 255;
        for (int32_t k = 0; k < bpp; ++k)
          dp[k] = (unsigned char)((255 - wt) * bb * dp[k] / (c * 255) + wt * sp[k] / c);
        b[i] = (unsigned char)c;
      } else {
        // Without an alpha plane the target counts as opaque, so this is a plain weighted mix that
        // needs no division by combined coverage.
        for (int32_t k = 0; k < bpp; ++k)
          dp[k] = (unsigned char)((255 - wt) * dp[k] * 255 / (255 * 255) + wt * sp[k] / 255);
      }
    }
  }
}

// ---- VDefLayer ----

VDefLayer::VDefLayer(VDefLayerList* owner, const char* name, bool background) : list(owner) {
  vdatadef* p = list->Picture();
  // The background request is honoured only while the list has no background; after that the same
  // call makes an ordinary layer.
  if (background && !list->Background()) {
    record.flags = kLayerBackground | kLayerVisible;
    std::strcpy(record.name, "背景");
    picture = Colorpctldef{};
    picture.bits = (uint16_t)p->bits;
    picture.width = (uint32_t)p->width;
    picture.height = (uint32_t)p->height;
    picture.rowBytes = (int32_t)p->rowBytes;
    picture.planeSize = p->pixelBytes;
    // Borrowed, not copied: the document goes on owning this plane, and drawing into the layer
    // changes the document picture directly.
    picture.pixels = p->pixels;
    if (p->flags & kPictGrey) picture.flags |= CPF_GREY;
  } else {
    record.flags = kLayerVisible;
    if (name) std::snprintf(record.name, sizeof record.name, "%s", name);
    else list->DefaultName(record.name);
    if (!MakeLayerImage(&picture, p->width, p->height, (int32_t)p->bits, (p->flags & kPictGrey) != 0, true))
      throw TXOwl(kMsgNoMemory);
    // The colour lies hidden under alpha 0, so the new layer shows nothing until its alpha is
    // raised.
    ClearImage(&picture, list->BackgroundColour());
  }
  SyncRecordSizes();
  UpdateThumbnail();
  Join();
}

VDefLayer::VDefLayer(VDefLayerList* owner, int32_t x, int32_t y, Colorpctldef* image,
                     int32_t transparency, bool copy)
    : list(owner) {
  record.flags = kLayerVisible;
  list->DefaultName(record.name);
  record.transparency = std::clamp(transparency, 0, 100);
  record.x = x;
  record.y = y;
  if (copy) {
    if (!CopyLayerImage(&picture, image)) throw TXOwl(kMsgNoMemory);
  } else {
    // Ownership moves with the pointers. The caller's record is emptied at once, so freeing it
    // later cannot hit planes that now belong to the layer, even if this constructor throws
    // further on.
    picture = *image;
    image->pixels = nullptr;
    image->mask = nullptr;
  }
  if ((picture.flags & CPF_MASK) && !(picture.flags & CPF_MASK8) && picture.mask) {
    // A layer's alpha is one byte a pixel: a 1-bit mask is widened, set bits opaque.
    const uint32_t rowBytes = PlaneRowBytes((int32_t)picture.width, 8);
    auto* alpha = static_cast<unsigned char*>(AllocZeroed(rowBytes * picture.height));
    if (!alpha) {
      // A constructor that throws does not run its own destructor, so the planes must be released
      // by hand here.
      FreeImagePlanes(&picture);
      throw TXOwl(kMsgNoMemory);
    }
    // The old mask is freed only after it has been read. CPF_MASK8 has to be set together with the
    // new plane, since drawing ignores a mask without that flag.
    MonoMaskToByteMask((int32_t)picture.width, (int32_t)picture.height, picture.mask, alpha);
    FreeBlock(picture.mask);
    picture.mask = alpha;
    picture.maskRowBytes = (int32_t)rowBytes;
    picture.flags |= CPF_MASK8;
  }
  SyncRecordSizes();
  UpdateThumbnail();
  Join();
}

// The kept record is trusted as it stands except for the background, whose sizes are read again
// from the given planes. The planes belong to the layer from here on and are freed if joining the
// list fails, so the caller must not free them too.
VDefLayer::VDefLayer(VDefLayerList* owner, LayerId id, const LayerRecord& kept, const Colorpctldef& planes)
    : RDataId(id), list(owner), record(kept), picture(planes) {
  if (IsBackground()) SyncRecordSizes();
  UpdateThumbnail();
  Join();
}

// Called last in the constructors, so the list receives a layer whose record and picture are
// filled in. The clean-up here stands in for the destructor, which does not run when a constructor
// throws.
void VDefLayer::Join() {
  try {
    list->Insert(this);
  } catch (...) {
    if (!IsBackground()) FreeImagePlanes(&picture);
    FreeImagePlanes(&thumbnail);
    throw;
  }
}

VDefLayer::~VDefLayer() {
  // A layer step being recorded keeps what a deleted layer held.
  if (list) list->HandOver(this, true);
  // Has to follow HandOver, which needs the planes still in place; the background's pixels are
  // left to the document.
  if (!IsBackground()) FreeImagePlanes(&picture);
  FreeImagePlanes(&thumbnail);
  if (list) list->Remove(this);
  FreeBlock(text);
}

void VDefLayer::SetTextObject(void* object) {
  // Setting the object already held must do nothing, or it would be freed and then kept as a
  // dangling pointer.
  if (object == text) return;
  FreeBlock(text);
  text = object;
  changed = 1;
}

uint32_t VDefLayer::GetTextKind() const { return TextObjectSize(text); }

void* VDefLayer::GetTextData() const { return TextObjectCopy(text); }

// Bounds() is built from the record, so without this call after a change of picture the clipping
// would use the old size and could run past the new planes. Position, flags and transparency are
// not touched.
void VDefLayer::SyncRecordSizes() {
  record.width = (int32_t)picture.width;
  record.height = (int32_t)picture.height;
  record.rowBytes = picture.rowBytes;
  record.alphaRowBytes = HasAlpha() ? picture.maskRowBytes : 0;
}

bool VDefLayer::SetName(const char* name) {
  if (IsBackground() || !name || std::strcmp(name, record.name) == 0) return false;
  // A name longer than 255 bytes is cut to fit, with its terminating NUL.
  std::snprintf(record.name, sizeof record.name, "%s", name);
  changed = 1;
  return true;
}

void VDefLayer::SetTransparency(int32_t transparency) {
  if (IsBackground()) return;
  record.transparency = std::clamp(transparency, 0, 100);
  changed = 1;
  // Only the layer's own rectangle can look different, so only that part is composited again.
  const LayerRect r = Bounds();
  list->CompositeAndRefresh(&r);
}

// Unlike name, transparency and protection, visibility can also be changed on the background;
// CompositeInto then shows a colour or a checkerboard in its place.
void VDefLayer::SetVisible(bool visible) {
  if (IsVisible() == visible) return;
  record.flags = visible ? (record.flags | kLayerVisible) : (record.flags & ~kLayerVisible);
  changed = 1;
  const LayerRect r = Bounds();
  list->CompositeAndRefresh(&r);
}

void VDefLayer::SetProtect(bool on) {
  if (IsBackground()) return;
  record.flags = on ? (record.flags | kLayerProtected) : (record.flags & ~kLayerProtected);
}

void VDefLayer::UpdateThumbnail() {
  int32_t tw = 0, th = 0;
  ThumbnailSize((int32_t)picture.width, (int32_t)picture.height, &tw, &th);
  const bool alpha = HasAlpha() && (picture.flags & CPF_MASK8);
  // The existing planes are reused while size and alpha still suit. If allocation fails the
  // thumbnail stays without pixels, which makes the next call try again.
  if (!thumbnail.pixels || (int32_t)thumbnail.width != tw || (int32_t)thumbnail.height != th ||
      (alpha && !thumbnail.mask)) {
    FreeImagePlanes(&thumbnail);
    Colorpctldef made{};
    if (!MakeLayerImage(&made, tw, th, picture.bits, (picture.flags & CPF_GREY) != 0, alpha)) return;
    thumbnail = made;
  }
  if (!picture.pixels) return;
  // Moves only when the thumbnail is really redrawn, so viewers comparing stamps do not repaint
  // for the early returns above.
  ++thumbnailStamp;
  CreateThumbnail(&picture, &thumbnail);
  if (alpha && thumbnail.mask) {
    // What lies outside the layer's content shows the document's background colour.
    const int32_t bpp = PixelBytesOf(thumbnail.bits);
    for (uint32_t y = 0; y < thumbnail.height; ++y)
      for (uint32_t x = 0; x < thumbnail.width; ++x)
        if (!thumbnail.mask[(size_t)y * (uint32_t)thumbnail.maskRowBytes + x] && bpp)
          WriteColour(thumbnail.pixels + (size_t)y * (uint32_t)thumbnail.rowBytes + (size_t)x * bpp,
                      thumbnail.bits, list->BackgroundColour());
  }
}

void VDefLayer::MoveTo(int32_t x, int32_t y) {
  // Taken before the record changes, since the place the layer leaves must be redrawn too. A 4 x 4
  // layer moved from (2, 2) to (5, 2) refreshes {2, 2, 9, 6}.
  const LayerRect before = Bounds();
  record.x = x;
  record.y = y;
  changed = 1;
  if (IsVisible()) {
    const LayerRect r = UnionLayerRects(before, Bounds());
    list->CompositeAndRefresh(&r);
  }
}

// The new plane starts at 0, so the layer turns fully transparent until the caller fills it, and
// nothing is composited here. False can mean a background layer or an existing plane as well as
// lack of memory.
bool VDefLayer::AddAlphaPlane() {
  if (IsBackground() || HasAlpha()) return false;
  const uint32_t rowBytes = PlaneRowBytes((int32_t)picture.width, 8);
  auto* plane = static_cast<unsigned char*>(AllocZeroed(rowBytes * picture.height));
  if (!plane) return false;
  picture.mask = plane;
  picture.maskRowBytes = (int32_t)rowBytes;
  picture.flags |= kAlphaPlaneFlags;
  record.alphaRowBytes = (int32_t)rowBytes;
  changed = 1;
  return true;
}

// The result lands in this layer, which keeps its id; removing the other layer and refreshing the
// composite are left to the caller. It must not run on the background layer, because the
// document's own pixel plane would be freed below.
bool VDefLayer::MergeInto(const VDefLayer* first, const VDefLayer* second) {
  const LayerRect u = UnionLayerRects(first->Bounds(), second->Bounds());
  Colorpctldef merged{};
  if (!MakeLayerImage(&merged, u.right - u.left, u.bottom - u.top, picture.bits,
                      (picture.flags & CPF_GREY) != 0, true))
    return false;
  ClearImage(&merged, list->BackgroundColour());
  // The merged picture is still blank, so the lower layer can simply be copied in. This layer is
  // one of the two sources, so its planes and position must stay unchanged until both have been
  // drawn.
  CopyLayerOnto(&first->picture, first->record.transparency, &merged, first->record.x - u.left,
                first->record.y - u.top);
  BlendLayerOnto(&second->picture, second->record.transparency, &merged, second->record.x - u.left,
                 second->record.y - u.top);
  list->HandOver(this, true);  // a merge step keeps the planes and text it replaces
  FreeImagePlanes(&picture);
  picture = merged;
  // The merged layer is a picture: the text is given up.
  SetTextObject(nullptr);
  // Transparency is already part of the merged alpha. Keeping a value of 50 would apply it twice,
  // turning 255 into 127 and then 63 on screen.
  record.transparency = 0;
  record.x = u.left;
  record.y = u.top;
  SyncRecordSizes();
  UpdateThumbnail();
  changed = 1;
  return true;
}

// Both forms draw the lower layer first; they differ only in whether this layer is the upper or
// the lower of the pair.
bool VDefLayer::MergeBelowInto(const VDefLayer* lower) { return MergeInto(lower, this); }
bool VDefLayer::MergeFrom(const VDefLayer* other) { return MergeInto(this, other); }

void VDefLayer::CompositeInto(const LayerRect& rect, bool colourFlag) const {
  vdatadef* p = list->Picture();
  unsigned char* target = list->CompositePlane();
  if (!target) return;
  // The rectangle is clipped to the layer but not to the composite plane, and a layer may reach
  // beyond the document, so rect itself must lie inside the document.
  const LayerRect r = IntersectLayerRects(rect, Bounds());
  if (r.Empty()) return;
  const int32_t bpp = PixelBytesOf(p->bits);
  if (!bpp) return;
  const size_t span = (size_t)(r.right - r.left) * bpp;
  const bool indexed = p->bits == 8 && !(p->flags & kPictGrey);
  // The background starts at (0, 0) and overwrites the plane instead of mixing with it, which
  // clears away the last composite before other layers are drawn.
  if (IsBackground()) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      unsigned char* d = target + (size_t)y * p->rowBytes + (size_t)r.left * bpp;
      if (IsVisible()) {
        std::memcpy(d, picture.pixels + (size_t)y * (uint32_t)picture.rowBytes + (size_t)r.left * bpp, span);
      } else if (colourFlag) {
        for (int32_t x = r.left; x < r.right; ++x, d += bpp) WriteColour(d, p->bits, p->background);
      } else {
        // In a palette picture the squares take the entries nearest to their greys.
        const int dark = indexed ? NearestColorIndex(EntriesOf(*p), p->palette, 0xC0, 0xC0, 0xC0) : 0xC0;
        const int light = indexed ? NearestColorIndex(EntriesOf(*p), p->palette, 0xFF, 0xFF, 0xFF) : 0xFF;
        // Squares follow document coordinates, not the rectangle's corner, so partial redraws line
        // up. At (8, 0) row and column tests differ and give light; at (8, 8) both are false, so
        // they agree and give dark.
        const bool rowFirst = (y % 16) < 8;
        for (int32_t x = r.left; x < r.right; ++x, d += bpp)
          std::memset(d, ((x % 16) < 8) == rowFirst ? dark : light, (size_t)bpp);
      }
    }
    return;
  }
  uint8_t table[256];
  MakeTransparencyTable(record.transparency, table);
  const bool alpha = HasAlpha() && (picture.flags & CPF_MASK8);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const int32_t sy = y - record.y;
    unsigned char* d = target + (size_t)y * p->rowBytes + (size_t)r.left * bpp;
    const unsigned char* s = picture.pixels + (size_t)sy * (uint32_t)picture.rowBytes + (size_t)(r.left - record.x) * bpp;
    const unsigned char* a = alpha ? picture.mask + (size_t)sy * (uint32_t)picture.maskRowBytes + (r.left - record.x) : nullptr;
    for (int32_t x = r.left; x < r.right; ++x, d += bpp, s += bpp) {
      const uint32_t w = table[a ? *a++ : 255];
      // Full weight is copied directly, which also spares opaque palette pixels the search for a
      // nearest entry.
      if (w == 255) {
        std::memcpy(d, s, (size_t)bpp);
      } else if (w != 0 && indexed) {
        *d = MixIndices(*p, *d, *s, w);
      } else if (w != 0) {
        // Both products are summed before the one division, so rounding loses less than one step:
        // 0x20 under 0xF0 at weight 127 gives (128 * 32 + 127 * 240) / 255 = 135.
        for (int32_t k = 0; k < bpp; ++k) d[k] = (unsigned char)(((255 - w) * d[k] + w * s[k]) / 255);
      }
    }
  }
}
