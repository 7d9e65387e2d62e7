/*
 * Turns a picture's depth into the object that draws it and into the GDI palette that object
 * needs. MakeDisplayObject picks the class, and the 8-bit and 24-bit constructors build their
 * palette at once or throw, so a finished object of those kinds has one. Each Draw packs the
 * picture's sizes, planes and mask into a Colorpctldef through Describe, adjusts the zoom through
 * ZoomArgument and calls the row drawing. The objects keep a plain pointer to the picture, which
 * must outlive them.
 */
#include "rtx/document/DisplayObject.h"

#include <new>
#include <vector>

#include "rtx/document/PictureDrawing.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// A logical palette with the entries' colours and no flags.
HPALETTE MakePalette(const std::vector<PalletDef>& entries) {
  // An empty list or more than 256 entries gives null, which the constructors below turn into
  // std::bad_alloc.
  if (entries.empty() || entries.size() > 256) return nullptr;
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed. The
  // vector frees it after CreatePalette has made its own copy.
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    logical->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, 0};
  return CreatePalette(logical);
}

// Selects a palette as a background palette for the life of the scope.
class BackgroundPalette {
 public:
  // A null old_ stands both for no palette given and for a failed selection; in either case
  // nothing is realized and the destructor has nothing to put back.
  BackgroundPalette(HDC dc, HPALETTE palette)
      : dc_(dc), old_(palette ? SelectPalette(dc, palette, TRUE) : nullptr) {
    if (old_) RealizePalette(dc_);
  }
  ~BackgroundPalette() {
    if (old_) SelectPalette(dc_, old_, TRUE);
  }
  BackgroundPalette(const BackgroundPalette&) = delete;
  BackgroundPalette& operator=(const BackgroundPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE old_;
};

}  // namespace

PalletDef CubeEntry(int index) {
  // Splits the index into base-6 digits: 87 is 36 * 2 + 6 * 2 + 3, which gives red 102, green 102
  // and blue 153.
  return PalletDef{0, static_cast<uint8_t>(51 * (index / 36)),
                   static_cast<uint8_t>(51 * (index / 6 % 6)), static_cast<uint8_t>(51 * (index % 6))};
}

HPALETTE MakePaletteFromEntries(const PalletDef* entries, uint32_t count) {
  if (!entries) return nullptr;
  // The count is cut to 256 before the copy, so a larger one neither reads further entries nor
  // makes MakePalette refuse.
  return MakePalette(std::vector<PalletDef>(entries, entries + (count > 256 ? 256 : count)));
}

HPALETTE MakeCubePalette() {
  std::vector<PalletDef> cube(216);
  for (int i = 0; i < 216; ++i) cube[size_t(i)] = CubeEntry(i);
  return MakePalette(cube);
}

HPALETTE MakeDisplayPalette(const Colorpctldef& picture, const PalletDef* entries,
                            uint32_t count) {
  if (picture.bits == 24) return MakeCubePalette();
  if (picture.bits == 8) return MakePaletteFromEntries(entries, count);
  return nullptr;
}

VDefDraw::~VDefDraw() = default;

void VDefDraw::SetPaletteEntry(const PalletDef& entry) {
  if (!palette_) return;
  // With no output buffer GetPaletteEntries returns the number of entries, which bounds the index:
  // a 16-entry palette ignores index 20.
  const UINT count = GetPaletteEntries(palette_.Get(), 0, 0, nullptr);
  if (entry.index >= count) return;
  const PALETTEENTRY e{entry.red, entry.green, entry.blue, 0};
  SetPaletteEntries(palette_.Get(), entry.index, 1, &e);
}

// The plane comes from the caller because the view may show a composite instead of the picture's
// own pixels. The mask flags are set only while the picture shows its mask; otherwise they stay 0.
Colorpctldef VDefDraw::Describe(unsigned char* plane, uint32_t maskShownFlags) const {
  Colorpctldef r = {};
  r.bits = static_cast<uint16_t>(picture_->bits);
  r.width = static_cast<uint32_t>(picture_->width);
  r.height = static_cast<uint32_t>(picture_->height);
  r.rowBytes = static_cast<int32_t>(picture_->rowBytes);
  r.maskRowBytes = static_cast<int32_t>(picture_->maskRowBytes);
  r.planeSize = picture_->pixelBytes;
  r.pixels = plane;
  r.mask = picture_->mask;
  if (picture_->flags & kPictMaskShown) r.flags = maskShownFlags;
  return r;
}

uint32_t VDefDraw::ZoomArgument(uint32_t zoom) const {
  // Flag 0x40: the transparency display instead of the pixels (a lifted only layer).
  return (picture_->flags & 0x40) ? zoom | kZoomTransparency : zoom;
}

void VDefDrawMono::Draw(HDC dc, const RECT& rect, uint32_t zoom, unsigned char* plane) {
  const Colorpctldef r = Describe(plane, CPF_MASK);
  PaintPictureRect(dc, 0, 0, ZoomArgument(zoom), &r, rect, 0, nullptr);
}

VDefDraw8bit::VDefDraw8bit(vdatadef* picture) : VDefDraw(picture) {
  // A count of 0 or above 256 means a full palette of 256 entries; a count of 16 stays 16.
  const uint32_t count = picture->colourCount == 0 || picture->colourCount > 256 ? 256 : picture->colourCount;
  palette_.Reset(MakePaletteFromEntries(picture->palette, count));
  if (!palette_) throw std::bad_alloc();
}

void VDefDraw8bit::Draw(HDC dc, const RECT& rect, uint32_t zoom, unsigned char* plane) {
  const bool grey = (picture_->flags & kPictGrey) != 0;
  const Colorpctldef r = Describe(plane, grey ? CPF_MASK | CPF_MASK8 : CPF_MASK);
  const uint32_t colours = grey ? picture_->colourCount | kColourCountGrey : picture_->colourCount;
  // Must stay alive until the drawing below has returned, since its destructor selects the old
  // palette again.
  BackgroundPalette selected(dc, palette_.Get());
  PaintPictureRect(dc, 0, 0, ZoomArgument(zoom), &r, rect, colours, picture_->palette);
}

VDefDrawFull::VDefDrawFull(vdatadef* picture) : VDefDraw(picture) {
  // Built whatever the screen is, because Draw asks IsPaletteScreen at each call and the answer
  // can change, as the tests force it to.
  palette_.Reset(MakeCubePalette());
  if (!palette_) throw std::bad_alloc();
}

void VDefDrawFull::Draw(HDC dc, const RECT& rect, uint32_t zoom, unsigned char* plane) {
  const Colorpctldef r = Describe(plane, CPF_MASK | CPF_MASK8);
  // On a palette screen the rows are dithered into the cube, the background palette.
  if (IsPaletteScreen()) {
    BackgroundPalette selected(dc, palette_.Get());
    PaintPictureRectDithered(dc, 0, 0, ZoomArgument(zoom), &r, rect);
  } else {
    PaintPictureRect(dc, 0, 0, ZoomArgument(zoom), &r, rect, 0, nullptr);
  }
}

std::unique_ptr<VDefDraw> MakeDisplayObject(vdatadef* picture) {
  // A null picture counts as depth 0 and so ends in the default case with a null result.
  switch (picture ? picture->bits : 0) {
    case 1: return std::make_unique<VDefDrawMono>(picture);
    case 8: return std::make_unique<VDefDraw8bit>(picture);
    case 24: return std::make_unique<VDefDrawFull>(picture);
    default: return nullptr;
  }
}
