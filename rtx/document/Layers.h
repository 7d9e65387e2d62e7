// Layers of an editable picture: the stored layer record, one layer (VDefLayer) with its
// own picture and alpha plane, and the pixel routines by which one layer is drawn over
// another or into the composite plane.
//
// The first layer of a document is its background layer, which has no planes of its own:
// its picture describes the document picture's pixel plane. Every other layer owns a
// 24-bit picture (8-bit grey in a grey document) and, as a rule, an 8-bit alpha plane
// (0 transparent, 255 opaque; a layer without one is opaque everywhere).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtxcom3/rtxcom3.h"

// Bits of LayerRecord::flags.
enum : uint32_t {
  kLayerBackground = 0x1,
  kLayerVisible = 0x2,
  kLayerProtected = 0x4,
};

// One layer as the native file and the undo steps keep it (a file layout).
struct LayerRecord {
  uint32_t flags;
  char name[256];          // NUL-terminated, Shift-JIS
  int32_t transparency;    // 0 .. 100 percent; 0 is opaque
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  int32_t alphaRowBytes;   // 0 without an alpha plane
};
static_assert(sizeof(LayerRecord) == 288, "the stored layer record is 288 bytes");
static_assert(offsetof(LayerRecord, name) == 4 && offsetof(LayerRecord, transparency) == 260 &&
                  offsetof(LayerRecord, x) == 264 && offsetof(LayerRecord, alphaRowBytes) == 284,
              "layer record offsets");

// A rectangle with right and bottom excluded.
struct LayerRect {
  int32_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};
LayerRect IntersectLayerRects(const LayerRect& a, const LayerRect& b);
LayerRect UnionLayerRects(const LayerRect& a, const LayerRect& b);

// The flags of an 8-bit alpha plane in a picture record.
constexpr uint32_t kAlphaPlaneFlags = CPF_MASK | CPF_MASK8;
// The largest side of a layer thumbnail.
constexpr int32_t kThumbnailSide = 36;

// T[i] = min(255, i * (100 - t) / 100): an alpha value to a drawing weight.
void MakeTransparencyTable(int32_t transparency, uint8_t table[256]);
// The size of the thumbnail of a width x height picture (at most 36 a side).
void ThumbnailSize(int32_t width, int32_t height, int32_t* thumbWidth, int32_t* thumbHeight);

// Planes of a record from its width, height, bits and flags (an alpha plane with 0x1000):
// false (nothing held) without memory.
bool AllocImagePlanes(Colorpctldef* image);
void FreeImagePlanes(Colorpctldef* image);
// A width x height picture with bits (and an alpha plane when alpha is set); false without
// memory.
bool MakeLayerImage(Colorpctldef* image, int32_t width, int32_t height, int32_t bits, bool grey,
                    bool alpha);
// A copy of a picture with planes of its own; false without memory.
bool CopyLayerImage(Colorpctldef* destination, const Colorpctldef* source);
// Fills the pixels with a colour (0x00RRGGBB, or the index byte) and zeroes the alpha.
void ClearImage(Colorpctldef* image, uint32_t colour);

// Copies the source into the target at (x, y), clipped; a target with an alpha plane
// takes T[source alpha] (T[255] where the source has none).
void CopyLayerOnto(const Colorpctldef* source, int32_t transparency, Colorpctldef* target,
                   int32_t x, int32_t y);
// Draws the source over the target at (x, y), clipped, when both have the same bits.
void BlendLayerOnto(const Colorpctldef* source, int32_t transparency, Colorpctldef* target,
                    int32_t x, int32_t y);

class VDefLayerList;

class VDefLayer : public RDataId {
 public:
  // A new layer: the background layer (flag set and none yet), else a document-sized
  // transparent layer filled with the background colour, named name or the default name.
  VDefLayer(VDefLayerList* list, const char* name, bool background);
  // A layer at (x, y) from a picture: copied, or its planes taken over (copy false).
  VDefLayer(VDefLayerList* list, int32_t x, int32_t y, Colorpctldef* image, int32_t transparency,
            bool copy);
  // Re-creates a layer under its old id from a record and the planes it held (taken over).
  VDefLayer(VDefLayerList* list, LayerId id, const LayerRecord& record, const Colorpctldef& picture);
  ~VDefLayer() override;
  VDefLayer(const VDefLayer&) = delete;
  VDefLayer& operator=(const VDefLayer&) = delete;

  LayerId Id() const { return RDataId::Id(); }
  bool IsBackground() const { return (record.flags & kLayerBackground) != 0; }
  bool IsVisible() const { return (record.flags & kLayerVisible) != 0; }
  bool IsProtected() const { return (record.flags & kLayerProtected) != 0; }
  LayerRect Bounds() const {
    return LayerRect{record.x, record.y, record.x + record.width, record.y + record.height};
  }
  bool HasAlpha() const { return picture.mask && (picture.flags & CPF_MASK); }

  // False for the background layer or an equal name.
  bool SetName(const char* name);
  void SetTransparency(int32_t transparency);
  void SetVisible(bool visible);
  void SetProtect(bool on);
  void UpdateThumbnail();
  void MoveTo(int32_t x, int32_t y);
  bool AddAlphaPlane();
  // Merge down, on the upper layer with the layer directly below; false without memory.
  bool MergeBelowInto(const VDefLayer* lower);
  // The layer itself first, the other drawn over it, into a new picture over both.
  bool MergeFrom(const VDefLayer* other);
  // The text object of a text layer (owned; null for a picture layer): a new one replaces
  // and frees the old; its kind is its size word (0 without one); its data a copy (null
  // without one or without memory).
  void SetTextObject(void* object);
  void* GetTextObject() const { return text; }
  uint32_t GetTextKind() const;
  void* GetTextData() const;
  // Draws the layer into the list's composite plane over rect.
  void CompositeInto(const LayerRect& rect, bool colourFlag) const;
  // Takes the record's sizes from the picture.
  void SyncRecordSizes();

  VDefLayerList* list;
  LayerRecord record{};
  Colorpctldef picture{};
  Colorpctldef thumbnail{};
  // Counts the thumbnail's rebuilds: the palette draws it again when this moves.
  uint32_t thumbnailStamp = 0;
  void* text = nullptr;
  uint8_t changed = 0;
  // Lifted out of the composite while a tool edits it as a whole (held in memory only):
  // hidden meanwhile, shown again as it was before the lift when put back.
  bool lifted = false;
  bool shownBeforeLift = false;

 private:
  bool MergeInto(const VDefLayer* first, const VDefLayer* second);
  // Enters the list; what the layer holds is freed when that fails.
  void Join();
};
