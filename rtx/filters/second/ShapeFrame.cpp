/*
 * Lays a part from a parts library over a picture, either as a frame in its own colours or as a
 * cutout shape that paints a fill colour or clears the mask. Both ways fit the part to the
 * picture's size, turn and flip it, then blend it in row by row; a cutout is first reduced to a
 * plane of 8-bit coverage. The dialog does this at the sample's size from a library it keeps open,
 * while Apply opens the library again by path and works on the target itself. RunDialog must
 * therefore leave the path, part number and options in the filter for Apply.
 */
#include "rtx/filters/second/ShapeFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Scoped.h"
#include "rtx/controls/Selector.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/cells/Contour.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/Resample.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// Kept for the run: the framing's white transparency and smoothing.
int32_t gSfWhiteTransparent = 1;
// Written by framing runs alone; a cutout starts its dialog with smoothing off and leaves this
// value as it was.
int32_t gSfAntiAlias = 0;
// The dialog's open library, owned here. It is null when none is open, and Apply does not use it
// because it opens its own.
LibraryAccess* gSfLibrary = nullptr;

// The weights add up to 1000, so black stays 0 and white stays exactly 255. Pure red gives (299 *
// 255 + 5) / 1000 = 76.
int32_t SfGreyOf(int32_t r, int32_t g, int32_t b) { return (299 * r + 587 * g + 114 * b + 5) / 1000; }

bool SfIsGreyPicture(const Colorpctldef* p) { return p->bits == 8 && (p->flags & CPF_GREY); }
// Both flags and the plane itself are needed before the mask may be read as one byte per pixel.
bool SfHasMask8(const Colorpctldef* p) {
  return (p->flags & (CPF_MASK | CPF_MASK8)) == (CPF_MASK | CPF_MASK8) && p->mask;
}
// Also true for a mask of one bit per pixel, so a reader must ask SfHasMask8 before choosing how
// to index the plane.
bool SfHasMaskPlane(const Colorpctldef* p) { return (p->flags & CPF_MASK) && p->mask; }
// The leftmost pixel sits in the highest bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20.
bool SfMaskBit(const Colorpctldef* p, uint32_t x, uint32_t y) {
  return (p->mask[(size_t)y * (uint32_t)p->maskRowBytes + x / 8] & (0x80 >> (x & 7))) != 0;
}
bool SfPixelBit(const Colorpctldef* p, uint32_t x, uint32_t y) {
  return (p->pixels[(size_t)y * (uint32_t)p->rowBytes + x / 8] & (0x80 >> (x & 7))) != 0;
}

// Puts the unfiltered pixels back before a run, so repeated previews don't pile up. A null source,
// or one that is the target's own plane, leaves the target as it stands; any other must hold
// planeSize bytes in the target's row layout.
void SfCopySource(const uint8_t* source, Colorpctldef* target) {
  if (source && source != target->pixels) std::memcpy(target->pixels, source, target->planeSize);
}

bool SfLibraryHasParts(LibraryAccess* library) {
  return library->head.count != 0 && library->head.maximum != 0;
}

// Opens and lists; the messages of the failures.
LibraryAccess* SfOpenListed(const char* path) {
  LibraryAccess* library = OpenPartsLibrary(path, 0);
  if (!library) {
    ShowMessageIdFormat(IDS_PARTS_FILE_MISSING, path);
    return nullptr;
  }
  // An opened library without usable parts is deleted here, so callers own a library only when
  // they get a non-null pointer.
  if (!SfLibraryHasParts(library)) {
    ShowMessageId(IDS_PARTS_CANNOT_LOAD);
    delete library;
    return nullptr;
  }
  SetLibraryTarget(library);
  library->MakeNameList();
  return library;
}

// The library's part into out (w x h from out), resized where it is not that size.
bool SfFitPart(ShapeFrame* filter, LibraryAccess* library, Colorpctldef* out) {
  // The caller passes the wanted size in out's width and height; the other fields are filled only
  // on success. On failure out holds no planes, so nothing has to be freed.
  const int w = (int)out->width, h = (int)out->height;
  // A scalable library is told the wanted size before the part is loaded, which is why its parts
  // skip the resampling below.
  if (filter->scalable) library->SetReadSize(w, h, filter->antiAlias != 0, !filter->cutout);
  if (filter->partIndex < 0 || filter->partIndex >= library->listed || !library->LoadImageA(filter->partIndex) ||
      !library->picture.pixels) {
    ShowMessageId(IDS_PARTS_CANNOT_LOAD);
    return false;
  }
  Colorpctldef& part = library->picture;
  // Without a stored count, a 1-bit part counts as having 2 colours and others 256. The cap keeps
  // the count within the 256 entries of a palette.
  const int32_t entries = library->paletteEntries > 0 ? std::min(library->paletteEntries, 256) : (part.bits == 1 ? 2 : 256);
  if (filter->scalable || ((int)part.width == w && (int)part.height == h)) {
    *out = part;
    // The planes now belong to out. The library's record is cleared so that it no longer refers to
    // them when the library is deleted or loads another part.
    library->clearPicture();
  } else {
    // A shallow copy, so the mask can be hidden from the resampling while the library's own record
    // keeps its planes.
    Colorpctldef source = part;
    Colorpctldef fitted{};
    fitted.bits = part.bits;
    fitted.width = (uint32_t)w;
    fitted.height = (uint32_t)h;
    fitted.flags = part.flags & CPF_GREY;
    if (filter->cutout) {
      // Outside the part's mask the shape is white: nothing is cut there.
      if (SfHasMaskPlane(&part)) {
        // White depends on the depth: a packed colour at 24 bits, the nearest palette entry at 8
        // bits, a set bit at 1 bit.
        const int white = part.bits == 24 ? 0xFFFFFF
                          : part.bits == 8 ? NearestColorIndex(entries, library->palette, 255, 255, 255)
                                           : 1;
        Fill_OutsideMask(&part, white);
      }
      // The mask has been worked into the pixels by now, so only the pixels are resampled and the
      // fitted part carries no mask.
      source.flags &= ~(CPF_MASK | CPF_MASK8);
      source.mask = nullptr;
      source.maskRowBytes = 0;
    } else if (part.bits >= 8 && SfHasMaskPlane(&part)) {
      // A frame keeps its mask, because ApplyFrame reads its coverage from there. The flags must
      // be set before the planes are allocated.
      fitted.flags |= part.flags & (CPF_MASK | CPF_MASK8);
    } else {
      source.flags &= ~(CPF_MASK | CPF_MASK8);
      source.mask = nullptr;
    }
    if (!AllocPictureBits(&fitted)) return false;
    fitted.color0 = part.color0;
    fitted.color1 = part.color1;
    if (part.bits == 1) {
      if (!ExptoMEM(&source, w, h, reinterpret_cast<char*>(fitted.pixels), nullptr)) {
        FreePictureBits(&fitted);
        return false;
      }
    } else {
      ResampleImage(&source, &fitted, 0x202, entries, library->palette);
    }
    *out = fitted;
  }
  if (out->bits < 24) {
    // Indexed pixels mean nothing without their palette, and the library may be deleted before
    // they are read. MakeCutoutShape and ApplyFrame look the colours up in this copy.
    std::memcpy(filter->partPalette, library->palette, sizeof filter->partPalette);
    filter->partPaletteCount = entries;
  }
  return true;
}

}  // namespace

// The low 16 bits hold the quarter turn and the high ones the flip and negative switches. A half
// turn is stored as both flips, so the turn kept is 0, 1 or 3. From 0, pressing forward gives 1,
// then 0 with both flips toggled, then 1 with them, then 0 with both toggled back: four presses
// return to the start.
uint32_t TurnPartOrientation(uint32_t orientation, int button) {
  uint32_t turns = orientation & 0xFFFF;
  uint32_t bits = orientation & 0xFFFF0000u;
  switch (button) {
    case 0:
    case 1:
      // Going back one step is adding 3 modulo 4: from 0 it gives 3, and from 3 it gives 6 & 3 =
      // 2, which becomes the two flips.
      turns = (turns + (button == 0 ? 1 : 3)) & 3;
      if (turns == 2) {
        turns = 0;
        bits ^= kPartUpsideDown | kPartMirrored;
      }
      break;
    case 2: bits ^= kPartUpsideDown; break;
    case 3: bits ^= kPartMirrored; break;
    case 4: bits ^= kPartInverted; break;
    default: break;
  }
  return bits | turns;
}

ShapeFrame::ShapeFrame(Colorpctldef* target, PalletDef* palette, void* backup, bool cutout)
    : FilterClass(target, palette, backup), cutout(cutout ? 1 : 0) {}

// Null until the dialog has opened a library and again after it is closed. The pointer goes stale
// as soon as another library is opened.
LibraryAccess* ShapeFrameLibrary() { return gSfLibrary; }

// May be called repeatedly: the pointer is reset, and deleting null does nothing. The dialog's
// destructor and RunDialog's failure path can both come here.
void CloseShapeFrameLibrary() {
  delete gSfLibrary;
  gSfLibrary = nullptr;
}

bool OpenShapeFrameLibrary(ShapeFrame* filter, const char* path) {
  // The old library goes first, so after a failed open there is none at all rather than the
  // previous one.
  CloseShapeFrameLibrary();
  gSfLibrary = SfOpenListed(path);
  if (!gSfLibrary) return false;
  filter->scalable = gSfLibrary->head.kind == kLibKindFamily ? 1 : 0;
  return true;
}

// The part number is held only to the format's limit here, since the library isn't open yet. The
// dialog's OpenLibrary and SfFitPart check it against the parts really listed.
void LoadShapeFrameSettings(ShapeFrame* filter) {
  // The block may have been changed since it was read: a part past the list or a blur
  // past the strongest is brought back into the dialog's range.
  filter->partIndex = std::clamp<int32_t>(ShapeFramePart.Get(), 0, kLibMaxRecords - 1);
  filter->blur = std::clamp<int32_t>(ShapeFrameBlur.Get(), 0, 3);
}

// With open set, the library is read from libraryPath for this one call and deleted again;
// otherwise the dialog's open library is used. Either way the caller owns the planes in out after
// success.
bool LoadFittedPart(ShapeFrame* filter, bool open, Colorpctldef* out) {
  LibraryAccess* library = gSfLibrary;
  if (open) {
    library = SfOpenListed(filter->libraryPath.c_str());
    if (!library) return false;
    filter->scalable = library->head.kind == kLibKindFamily ? 1 : 0;
  }
  if (!library) return false;
  const bool ok = SfFitPart(filter, library, out);
  // Deleting is possible here because SfFitPart has handed over the planes and copied the palette
  // into the filter.
  if (open) delete library;
  return ok;
}

// The quarter turn comes first, then the flips, then the negative. TurnPartOrientation's flags
// count on this order. On failure the picture still has its old planes, which the caller must
// free.
bool ApplyPartOrientation(ShapeFrame* filter, Colorpctldef* picture) {
  const uint32_t turns = filter->orientation & 0xFFFF;
  if (turns) {
    Colorpctldef turned{};
    turned.bits = picture->bits;
    turned.flags = picture->flags & (CPF_MASK | CPF_MASK8 | CPF_GREY);
    // A quarter turn swaps the sides, so a part fitted to 480 x 640 comes out as 640 x 480.
    turned.width = picture->height;
    turned.height = picture->width;
    // A mask flag without a plane behind it is dropped, so that no mask is allocated for the
    // turned picture with nothing to fill it from.
    if (!SfHasMaskPlane(picture)) turned.flags &= ~(CPF_MASK | CPF_MASK8);
    if (!AllocPictureBits(&turned)) return false;
    turned.color0 = picture->color0;
    turned.color1 = picture->color1;
    if (!RotatePicture90(nullptr, &turned, picture, turns == 1 ? 27000 : 9000)) {
      FreePictureBits(&turned);
      return false;
    }
    // The old planes are freed only after the turn has succeeded, and the record then takes over
    // the new ones.
    FreePictureBits(picture);
    *picture = turned;
  }
  if (filter->orientation & kPartUpsideDown) FlipImageRows(picture);
  if (filter->orientation & kPartMirrored) MirrorImageRows(picture);
  if (filter->orientation & kPartInverted) InvertBytes(picture->pixels, picture->planeSize);
  return true;
}

// Replaces the part by an 8-bit plane of its brightness, which ApplyCutout reads as coverage: 255
// takes the full effect and 0 leaves the picture alone. If the plane can't be allocated, the part
// is untouched and still the caller's to free.
bool MakeCutoutShape(ShapeFrame* filter, Colorpctldef* picture) {
  Colorpctldef shape{};
  shape.bits = 8;
  shape.width = picture->width;
  shape.height = picture->height;
  if (!AllocPictureBits(&shape)) return false;
  const bool mask8 = picture->bits == 24 && SfHasMask8(picture);
  for (uint32_t y = 0; y < picture->height; ++y) {
    const uint8_t* row = picture->pixels + (size_t)y * (uint32_t)picture->rowBytes;
    uint8_t* out = shape.pixels + (size_t)y * (uint32_t)shape.rowBytes;
    for (uint32_t x = 0; x < picture->width; ++x) {
      int32_t v = 0;
      if (picture->bits == 24) {
        const uint8_t* p = row + x * 3;
        v = SfGreyOf(p[2], p[1], p[0]);
        if (mask8) {
          const int32_t m = picture->mask[(size_t)y * (uint32_t)picture->maskRowBytes + x];
          // A pixel no brighter than its mask value takes the mask's complement instead. With a
          // mask of 255 this gives 0 for any colour; with 0 only black changes, to 255; with 100 a
          // brightness of 80 becomes 155 while 180 stays 180.
          if (v <= m) v = 255 - m;
        }
      } else if (picture->bits == 8) {
        const PalletDef& c = filter->partPalette[row[x]];
        v = SfGreyOf(c.red, c.green, c.blue);
      } else {
        // A set bit counts as white, matching the value SfFitPart fills in outside a 1-bit part's
        // mask.
        v = SfPixelBit(picture, x, y) ? 255 : 0;
      }
      out[x] = (uint8_t)v;
    }
  }
  FreePictureBits(picture);
  *picture = shape;
  return true;
}

// Replaces each pixel by the mean of the square reaching r pixels to each side. The work grows
// with the square of r: a strength of 3 reads 49 pixels for each inner one.
void BlurShape(Colorpctldef* shape, int32_t r) {
  if (r <= 0 || !shape->pixels) return;
  const int32_t w = (int32_t)shape->width, h = (int32_t)shape->height, stride = shape->rowBytes;
  // The sums read from a copy, since pixels already averaged would otherwise feed into their
  // neighbours below and to the right.
  uint8_t* copy = static_cast<uint8_t*>(AllocZeroed(shape->planeSize));
  if (!copy) return;  // the shape stays sharp
  std::memcpy(copy, shape->pixels, shape->planeSize);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t y0 = std::max(0, y - r), y1 = std::min(h - 1, y + r);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = std::max(0, x - r), x1 = std::min(w - 1, x + r);
      int32_t sum = 0;
      for (int32_t j = y0; j <= y1; ++j)
        for (int32_t i = x0; i <= x1; ++i) sum += copy[(size_t)j * stride + i];
      // Divided by the pixels really inside the picture, so the borders don't darken: with r = 1 a
      // corner averages 4 pixels, an edge 6 and the inside 9.
      shape->pixels[(size_t)y * stride + x] = (uint8_t)(sum / ((y1 - y0 + 1) * (x1 - x0 + 1)));
    }
  }
  FreeBlock(copy);
}

// Returns 0 when the progress report asks to stop, 2 when the cut went into the mask and 1 when it
// went into the pixels. After a stop the rows already done stay changed.
int32_t ApplyCutout(ShapeFrame* filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                    const Colorpctldef* shape, bool maskWanted) {
  SfCopySource(source, target);
  // The same value is read by depth: a packed colour at 24 bits, a level in its low byte for grey,
  // a palette index otherwise.
  const uint32_t d = (uint32_t)filter->fill;
  const bool toMask = maskWanted && filter->maskCutout && SfHasMask8(target);
  const bool grey = SfIsGreyPicture(target) || (target->bits == 8 && filter->grey);
  // Only the area common to both is walked, so a shape of another size can't lead past either
  // plane.
  const uint32_t w = std::min(target->width, shape->width), h = std::min(target->height, shape->height);
  for (uint32_t y = 0; y < h; ++y) {
    // Loading and shaping have used the first part of the scale, so the rows run from 60 up. With
    // 100 rows, row 50 reports 80 and the last one 99.
    if (ReportFilterProgress(progress, (int32_t)(y * 40 / h + 60), 100)) return 0;
    const uint8_t* c = shape->pixels + (size_t)y * (uint32_t)shape->rowBytes;
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    uint8_t* mask = toMask ? target->mask + (size_t)y * (uint32_t)target->maskRowBytes : nullptr;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t a = c[x];
      if (!a) continue;
      // The mask is drawn towards 0 by the coverage and the pixels keep their colours, so the cut
      // area drops out of the selection.
      if (toMask) BlendBytePixel(mask + x, 0, a);
      else if (target->bits == 24) BlendRgbPixel(row + x * 3, d, a);
      else if (target->bits == 8 && grey) BlendBytePixel(row + x, d & 0xFF, a);
      else if (target->bits == 8) { if (a == 255) row[x] = (uint8_t)d; }
      else if (target->bits == 1 && a == 255) row[x / 8] |= (uint8_t)(0x80 >> (x & 7));
    }
  }
  return toMask ? 2 : 1;
}

// Draws the frame's pixels over the picture and returns the same codes as ApplyCutout. For an
// 8-bit frame the filter's partPalette must already be that part's, as SfFitPart leaves it.
int32_t ApplyFrame(ShapeFrame* filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                   const Colorpctldef* frame) {
  SfCopySource(source, target);
  // Scalable parts have their white left out whatever the option says, which is why the dialog
  // disables the check box for them.
  const bool skipWhite = filter->whiteTransparent || filter->scalable;
  const bool frameMask = SfHasMaskPlane(frame);
  const bool frameMask8 = SfHasMask8(frame);
  const bool toMask = filter->maskFraming && SfHasMask8(target);
  const bool grey = SfIsGreyPicture(target) || (target->bits == 8 && filter->grey);
  // The palette need not contain pure white, so the entry nearest to it is the one treated as
  // transparent.
  const int32_t white = frame->bits == 8
                            ? NearestColorIndex(filter->partPaletteCount, filter->partPalette, 255, 255, 255)
                            : -1;
  const int32_t paletteCount = filter->paletteCount > 0 ? filter->paletteCount : 256;
  const uint32_t w = std::min(target->width, frame->width), h = std::min(target->height, frame->height);
  for (uint32_t y = 0; y < h; ++y) {
    if (ReportFilterProgress(progress, (int32_t)(y * 40 / h + 60), 100)) return 0;
    const uint8_t* f = frame->pixels + (size_t)y * (uint32_t)frame->rowBytes;
    uint8_t* row = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    for (uint32_t x = 0; x < w; ++x) {
      // A frame without a mask counts as fully covering, leaving white as the only thing that can
      // let the picture through.
      uint32_t cover = 255;
      if (frameMask) {
        if (frameMask8) cover = frame->mask[(size_t)y * (uint32_t)frame->maskRowBytes + x];
        else cover = SfMaskBit(frame, x, y) ? 255 : 0;
      }
      if (!cover) continue;
      int32_t r = 0, g = 0, b = 0;
      if (frame->bits == 24) {
        b = f[x * 3], g = f[x * 3 + 1], r = f[x * 3 + 2];
        if (skipWhite && r == 255 && g == 255 && b == 255) continue;
      } else if (frame->bits == 8) {
        if (skipWhite && f[x] == white) continue;
        const PalletDef& c = filter->partPalette[f[x]];
        r = c.red, g = c.green, b = c.blue;
      } else {
        if (skipWhite && SfPixelBit(frame, x, y)) continue;
      }
      // The coverage is stored in the mask as it is, and the colour below is then written unmixed.
      // Blending as well would apply the soft edge twice.
      if (toMask) target->mask[(size_t)y * (uint32_t)target->maskRowBytes + x] = (uint8_t)cover;
      // Blended by the coverage where the frame brings its own soft edge and the mask is
      // not the one that carries it.
      const bool blend = !toMask && (frame->bits == 24 ? frameMask8 : frame->bits == 8 && frameMask8);
      if (target->bits == 24) {
        uint8_t* p = row + x * 3;
        // Blue is in the lowest byte: red 255, green 128 and blue 0 pack to 0xFF8000.
        const uint32_t colour = (uint32_t)b | (uint32_t)g << 8 | (uint32_t)r << 16;
        if (blend) BlendRgbPixel(p, colour, cover);
        else WriteRgb(p, colour);
      } else if (target->bits == 8) {
        const int32_t level = SfGreyOf(r, g, b);
        if (frame->bits == 24 && level == 255) continue;
        if (grey) {
          if (blend) BlendBytePixel(row + x, (uint32_t)level, cover);
          else row[x] = (uint8_t)level;
        } else {
          row[x] = (uint8_t)NearestColorIndex(paletteCount, filter->palette, r, g, b);
        }
      }
    }
  }
  return toMask ? 2 : 1;
}

// Stores the choices for the next dialog, then loads, shapes, orients and lays the part on the
// target. A result of 0 means that nothing was completed, through a failure or a stop.
int32_t ShapeFrame::Apply(FilterProgress progress) {
  ShapeFramePart.Set((int16_t)partIndex);
  ShapeFrameBlur.Set((int16_t)blur);
  gSfWhiteTransparent = whiteTransparent;
  if (!cutout) gSfAntiAlias = antiAlias;
  Colorpctldef part{};
  part.width = target->width;
  part.height = target->height;
  // The part is fitted to the box it has before turning. For a 640 x 480 target with a quarter
  // turn it is loaded at 480 x 640, and the turn brings it to the target's size.
  if (orientation & 0xFFFF) std::swap(part.width, part.height);
  // Both ways of writing to the mask need 8 bits per pixel, so a fully selected mask is added
  // where there is none. If that fails, the cutout paints the fill colour instead.
  if ((target->bits == 24 || SfIsGreyPicture(target)) && !SfHasMask8(target) && !AddOpaqueMask(target)) maskCutout = 0;
  ReportFilterProgress(progress, 0, 100);
  // Opens the library afresh, because the dialog closes its own when it is destroyed.
  if (!LoadFittedPart(this, true, &part)) return 0;
  ReportFilterProgress(progress, 40, 100);
  if (cutout) {
    if (!MakeCutoutShape(this, &part)) {
      FreePictureBits(&part);
      return 0;
    }
    BlurShape(&part, blur);
  }
  ReportFilterProgress(progress, 50, 100);
  int32_t result = 0;
  if (ApplyPartOrientation(this, &part))
    result = cutout ? ApplyCutout(this, progress, backup, target, &part, true) : ApplyFrame(this, progress, backup, target, &part);
  FreePictureBits(&part);
  return result;
}

// ---- the dialog ----

namespace {

constexpr int kSfLibraryButton = 3332, kSfBlurCombo = 3333, kSfPartGrid = 3334, kSfPartName = 3335, kSfTurnButtons = 3337,
              kSfWhiteTransparent = 3340, kSfAntiAlias = 3341;
// Quarter turn forward, back, upside down, mirror, negative.
const uint16_t kSfTurnPictures[5] = {5060, 5061, 5062, 5063, 5064};
const SelectorLayout kSfTurnLayout = {5, 1, 5, kSelectorPictures | kSelectorButtons, kSfTurnPictures, 0, 0, -1, 19, 19};

// Keeps the chosen part fitted, shaped and turned in prepared_, so a preview only has to lay it on
// the sample. The user's choices go straight into the filter, where Apply finds them.
class ShapeframeDlg : public FilterDialog {
 public:
  ShapeframeDlg(TWindow* parent, ShapeFrame* filter)
      : FilterDialog(parent, filter->cutout ? kFilterPhotoCutout : kFramingDialog, filter->target, filter->palette),
        filter_(filter) {
    grid_ = new IconsShow(this, kSfPartGrid, 5, 3, 36);
    turns_ = new Selector(this, kSfTurnButtons, kSfTurnLayout);
  }
  ~ShapeframeDlg() override {
    CloseShapeFrameLibrary();
    FreePictureBits(&prepared_);
    if (previewMask_) FreeBlock(previewMask_);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    font_.Reset(::CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック"));
    ::SendDlgItemMessageA(HWindow, kSfPartName, WM_SETFONT, (WPARAM)font_.Get(), FALSE);
    grid_->FitWindowSize();
    // The user is asked for a file only if the remembered library can't be opened. Without any
    // library the dialog ends as cancelled.
    if (!OpenLibrary(filter_->libraryPath.c_str()) && !ChooseLibrary()) {
      CloseWindow(IDCANCEL);
      return;
    }
    if (!Prepare()) {
      CloseWindow(IDCANCEL);
      return;
    }
    // Set last, so that a library chosen during set-up doesn't prepare and refresh a sample before
    // the dialog is complete.
    ready_ = true;
    Sample()->Refresh();
  }

  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    if (!prepared_.pixels) return;
    const bool maskMode = filter_->cutout ? filter_->maskCutout != 0 : filter_->maskFraming != 0;
    // The sample may borrow previewMask_ below, so its own mask pointer, row length and flags are
    // kept here to be put back.
    const Colorpctldef kept = *sample;
    const bool ownMask = SfHasMask8(sample);
    if (maskMode) {
      // Mask rows are padded to a multiple of 4 bytes: a width of 101 takes 104.
      const size_t bytes = (size_t)((sample->width + 3) & ~3u) * sample->height;
      // Allocated once and used for all later previews. It is either a backup of the sample's own
      // mask, taken before the first run changes it, or a mask lent to a sample that has none.
      if (!previewMask_) {
        previewMask_ = static_cast<uint8_t*>(AllocZeroed(ownMask ? (size_t)sample->maskRowBytes * sample->height : bytes));
        if (!previewMask_) return;
        if (ownMask) std::memcpy(previewMask_, sample->mask, (size_t)sample->maskRowBytes * sample->height);
      }
      if (ownMask) {
        // The last preview wrote into this mask, so it is restored first; otherwise shapes tried
        // earlier would remain cut into it.
        std::memcpy(sample->mask, previewMask_, (size_t)sample->maskRowBytes * sample->height);
      } else {
        std::memset(previewMask_, 255, bytes);
        sample->mask = previewMask_;
        sample->maskRowBytes = (int32_t)((sample->width + 3) & ~3u);
        sample->flags |= CPF_MASK | CPF_MASK8;
      }
    }
    if (filter_->cutout) ApplyCutout(filter_, nullptr, unfiltered, sample, &prepared_, maskMode);
    else ApplyFrame(filter_, nullptr, unfiltered, sample, &prepared_);
    // Has to run while the mask just written is still attached to the sample, before the record is
    // put back.
    MaskFilterResult(filter_, sample, unfiltered);
    if (maskMode && !ownMask) {
      sample->mask = kept.mask;
      sample->maskRowBytes = kept.maskRowBytes;
      sample->flags = kept.flags;
    }
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case kSfLibraryButton:
        if (code == BN_CLICKED) ChooseLibrary();
        return 0;
      case kSfBlurCombo:
        if (code == CBN_SELCHANGE) {
          const LRESULT i = ::SendDlgItemMessageA(HWindow, kSfBlurCombo, CB_GETCURSEL, 0, 0);
          // CB_GETCURSEL gives -1 when nothing is selected. The list position is itself the blur
          // radius, 0 to 3.
          if (i >= 0 && i <= 3) {
            filter_->blur = (int32_t)i;
            Changed();
          }
        }
        return 0;
      case kSfWhiteTransparent:
      case kSfAntiAlias:
        if (code == BN_CLICKED) {
          const int32_t on = ::IsDlgButtonChecked(HWindow, (int)id) == BST_CHECKED ? 1 : 0;
          (id == kSfWhiteTransparent ? filter_->whiteTransparent : filter_->antiAlias) = on;
          Changed();
        }
        return 0;
      case kSfPartGrid:
        if (code == kLatticeClicked) {
          const int i = grid_->GetSelection();
          if (i >= 0) {
            filter_->partIndex = i;
            grid_->SetMarked(i);
            ShowPartName(i);
            Changed();
          }
        } else if (code == kLatticeHover) {
          // Hovering changes only the name shown. ShowPartName turns a negative item into an empty
          // text.
          ShowPartName(grid_->HoverItem());
        }
        return 0;
      case kSfTurnButtons:
        if (code == 0) {
          // While a button is held down the pressed one counts; otherwise the selection is taken.
          // Turn ignores numbers outside 0 to 4.
          const int button = turns_->PressedItem() >= 0 ? turns_->PressedItem() : turns_->GetSelection();
          Turn(button);
        }
        return 0;
    }
    return FilterDialog::EvCommand(id, control, code);
  }

  // One of the five orientation buttons (0 forward .. 4 negative).
  void Turn(int button) {
    if (button < 0 || button > 4) return;
    filter_->orientation = TurnPartOrientation(filter_->orientation, button);
    if (HWND selector = ::GetDlgItem(HWindow, kSfTurnButtons)) ::InvalidateRect(selector, nullptr, TRUE);
    Changed();
  }

 private:
  bool OpenLibrary(const char* path) {
    // The grid must let go of the library before OpenShapeFrameLibrary deletes it, or it could
    // draw from freed memory.
    grid_->library = nullptr;
    grid_->SetCount(0);
    if (!OpenShapeFrameLibrary(filter_, path)) {
      EnableControls(false);
      return false;
    }
    LibraryAccess* library = ShapeFrameLibrary();
    grid_->library = library;
    filter_->libraryPath = path;
    const std::string name = sjis::FileNameOf(path);
    ::SetDlgItemTextA(HWindow, kSfLibraryButton, name.c_str());
    // The number may come from a longer library used before, so one past this list starts again at
    // the first part.
    if (filter_->partIndex >= library->listed) filter_->partIndex = 0;
    grid_->SetCount(library->listed);
    if (filter_->cutout) {
      ::SendDlgItemMessageA(HWindow, kSfBlurCombo, CB_RESETCONTENT, 0, 0);
      for (const char* text : {"なし", "弱", "中", "強"})
        ::SendDlgItemMessageA(HWindow, kSfBlurCombo, CB_ADDSTRING, 0, (LPARAM)text);
      ::SendDlgItemMessageA(HWindow, kSfBlurCombo, CB_SETCURSEL, (WPARAM)filter_->blur, 0);
    } else {
      ::CheckDlgButton(HWindow, kSfWhiteTransparent, filter_->whiteTransparent ? BST_CHECKED : BST_UNCHECKED);
      ::CheckDlgButton(HWindow, kSfAntiAlias, filter_->antiAlias ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableControls(true);
    if (library->listed > 1) {
      grid_->ScrollTo(filter_->partIndex);
      grid_->SetSelection(filter_->partIndex);
      grid_->SetMarked(filter_->partIndex);
      ShowPartName(filter_->partIndex);
    } else {
      grid_->SetSelection(0);
    }
    return true;
  }

  void EnableControls(bool open) {
    const Colorpctldef* sample = Sample() ? Sample()->Picture() : nullptr;
    // Other palette pictures take a cutout only where the coverage is full, so softening the edge
    // has no use there.
    const bool blurable = sample && (sample->bits == 24 || SfIsGreyPicture(sample) || filter_->grey);
    EnableItem(kSfPartGrid, open);
    EnableItem(kSfTurnButtons, open);
    for (int i = 0; i < 5; ++i) turns_->EnableItem(i, open);
    if (filter_->cutout) {
      EnableItem(kSfBlurCombo, open && blurable);
    } else {
      // The two options exclude each other: white is a choice only for parts of fixed size, and
      // smoothing is passed on only when a scalable part is read.
      EnableItem(kSfWhiteTransparent, open && !filter_->scalable);
      EnableItem(kSfAntiAlias, open && filter_->scalable);
    }
  }

  // Cancelling the file choice changes nothing. Once a file is chosen the prepared part is
  // dropped, so if that file can't be opened Preview leaves the sample as it is.
  bool ChooseLibrary() {
    char path[MAX_PATH] = {};
    lstrcpynA(path, filter_->libraryPath.c_str(), 257);
    if (!ChoosePartsFile(HWindow, 0, path, 0)) return false;
    FreePictureBits(&prepared_);
    if (!OpenLibrary(path)) return false;
    // Remembered only after the library has opened, under separate names for shapes and frames.
    WriteIniString("Lib", filter_->cutout ? "Shape" : "Frame", path);
    LibraryHistory history;
    history.Add(ShapeFrameLibrary());
    history.Save();
    if (ready_) Changed();
    return true;
  }

  void ShowPartName(int i) {
    LibraryAccess* library = ShapeFrameLibrary();
    const char* name = library && i >= 0 && i < library->listed ? library->PartsName(i) : nullptr;
    ::SetDlgItemTextA(HWindow, kSfPartName, name ? name : "");
  }

  // The part as the sample shows it, made again after each change.
  bool Prepare() {
    // Follows the same steps as Apply, but at the sample's size and from the library already open.
    // The blur radius is therefore counted in the sample's pixels.
    if (!ShapeFrameLibrary() || !Sample()) return false;
    const Colorpctldef* sample = Sample()->Picture();
    Colorpctldef part{};
    part.width = sample->width;
    part.height = sample->height;
    // Bit 0 is enough to find a quarter turn, since the stored turn is 0, 1 or 3.
    if (filter_->orientation & 1) std::swap(part.width, part.height);
    if (!part.width || !part.height) return true;
    HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    bool ok = LoadFittedPart(filter_, false, &part);
    if (ok && filter_->cutout) {
      ok = MakeCutoutShape(filter_, &part);
      if (ok) BlurShape(&part, filter_->blur);
    }
    ok = ok && ApplyPartOrientation(filter_, &part);
    ::SetCursor(was);
    if (!ok) {
      FreePictureBits(&part);
      return false;
    }
    // The former part is replaced only now, so a failure above leaves the last good one in place
    // for the preview.
    FreePictureBits(&prepared_);
    prepared_ = part;
    return true;
  }

  // Refreshes even when the part couldn't be made again; the sample then shows the one prepared
  // before.
  void Changed() {
    if (!ready_) return;
    Prepare();
    Sample()->Refresh();
  }

  ShapeFrame* filter_;
  IconsShow* grid_;
  Selector* turns_;
  ScopedGdiObject<HFONT> font_;
  Colorpctldef prepared_{};
  // Owned by the dialog. Its size is fixed by the first preview that needs it, so later samples
  // must keep that size and the same kind of mask.
  uint8_t* previewMask_ = nullptr;
  bool ready_ = false;
};

}  // namespace

// Returns 1 for OK and 0 for cancel. The filter's options are reset first, so orientation starts
// at 0 for each run while part, blur and switches come from the last one.
int32_t ShapeFrame::RunDialog(HWND) {
  char path[MAX_PATH] = {};
  if (ReadIniString("Lib", cutout ? "Shape" : "Frame", path, 257) > 0 && path[0]) {
    libraryPath = path;
  } else if (cutout) {
    // The graphics family's shapes when they are installed, else the program's own, which
    // it ships (the family's file needs that family's library to be read).
    libraryPath = PartsFolderPath() + "RTXSHAPE.PA3";
    const std::string own = PartsFolderPath() + "RTXSHAPE.DLB";
    // The second file is taken only if the first is missing and the second is found. With neither,
    // the first path stays, fails to open in the dialog and leads to the file choice.
    if (find_file(libraryPath.c_str()) < 0 && find_file(own.c_str()) == 1) libraryPath = own;
  } else {
    libraryPath = ProgramFolderPath() + "Print\\Frame\\" + "フレーム（シンプル1）.DLB";
  }
  LoadShapeFrameSettings(this);
  whiteTransparent = gSfWhiteTransparent;
  antiAlias = cutout ? 0 : gSfAntiAlias;
  orientation = 0;
  maskCutout = maskFraming = 0;
  partPaletteCount = 0;
  // The mask is used only for true colour or grey pictures that aren't treated as a whole
  // document. Framing also leaves it alone when it already holds a selection, because ApplyFrame
  // would overwrite that with the frame's coverage.
  if ((target->bits == 24 || SfIsGreyPicture(target) || grey) && !wholeDocument) {
    if (cutout) maskCutout = 1;
    else if (!floating && (!SfHasMaskPlane(target) || !MaskHasAnyPixel(target))) maskFraming = 1;
  }
  // A failure inside the dialog closes the library and goes on to the run driver, which
  // puts the picture back and tells the user.
  try {
    ShapeframeDlg dialog(nullptr, this);
    return dialog.Execute() == IDOK ? 1 : 0;
  } catch (...) {
    CloseShapeFrameLibrary();
    throw;
  }
}
