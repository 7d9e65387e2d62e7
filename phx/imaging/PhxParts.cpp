// Parts access of the album program over the common library's parts-library classes, and
// over slide-show data files, whose embedded pictures are browsed like parts.
#include "phx/imaging/PhxParts.h"

#include "albumpicture/JpegDecoder.h"
#include "slidefiles/SqvDocData.h"
#include "platform/Scoped.h"

#include <cstring>
#include <new>

namespace {

// Presents a parts library and the JPEG pictures of a slide file through one set of calls, with at
// most one of the two sources open at a time. Loading goes through the library's own picture
// buffer, which is copied into a record the caller owns and then given its palette and key colour;
// previews are also scaled to a box. The kind of source decides the path: other libraries need a
// target set before a full load, and only own libraries can be changed. Failures are thrown as
// ImagingError through one table of codes.
int ScreenDpi() {
  ScopedGetDC dc(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc.Get(), LOGPIXELSX) : 96;
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// Every byte of entry i is i, which makes a grey ramp; it is the palette handed to SetTarget when
// reading libraries of other kinds.
LibFile::LibFile() {
  for (int i = 0; i < PALLET_ENTRIES; ++i)
    palette_[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
}

LibFile::~LibFile() = default;

PhxParts::PhxParts(const char* path, int mode) {
  if (Open(path, mode) == 0) return;
  int code = 2;
  if (IsDlbFileName(path)) {
    const int error = GetLastError_Libfile();
    // Windows error 2 is a missing file; 32 and 33 are sharing and lock violations, reported as
    // reading denied. For names that are not DLB files, each failure counts as missing.
    code = error == 2 ? 2 : (error == 32 || error == 33) ? 6 : 1;
  }
  Throw(code);
}

int PhxParts::Open(const char* path, int mode) {
  // Both sources are dropped first, so a failed opening leaves the object empty rather than on its
  // former file.
  library_.reset();
  slides_.reset();
  if (IsSlideFileName(path)) {
    // Slide files are read only.
    if (mode != 0) return 2;
    auto slides = std::make_unique<SqvDocData>();
    try {
      slides->Open(path);
    } catch (const std::exception&) {
      return 2;
    }
    // Handed over only after the file has opened, so slides_ never holds a half-read document.
    slides_ = std::move(slides);
    return 0;
  }
  library_.reset(OpenPartsLibrary(path, mode));
  if (!library_) return 2;
  library_->MakeNameList();
  return 0;
}

int PhxParts::GetKind() const {
  if (slides_) return kSlides;
  if (!library_) return kNone;
  switch (library_->head.kind) {
    case kLibKindOwn: return kOwn;
    case kLibKindSilhouette: return kSilhouette;
    default: return kOther;
  }
}

std::string PhxParts::FileName() const {
  if (slides_) return slides_->Path();
  return library_ ? library_->path : "";
}
std::string PhxParts::Title() const { return library_ ? std::string(library_->title, strnlen(library_->title, 64)) : ""; }
int PhxParts::Count() const {
  if (slides_) return slides_->PictureCount();
  return library_ ? library_->GetRecordCount() : 0;
}

std::string PhxParts::ItemName(int i) const {
  // Slide files are tested first throughout, since library_ is null for them.
  if (slides_) return slides_->PictureName(i);
  const char* name = library_ ? library_->PartsName(i) : nullptr;
  return name ? std::string(name, strnlen(name, kLibNameBytes)) : "";
}

int PhxParts::SlotOfIndex(int i) const {
  if (slides_) return i;
  return library_ ? library_->RecordAt(i) : -1;
}
int PhxParts::IndexOfSlot(int slot) const {
  if (slides_) return slot;
  return library_ ? library_->GetRelativeIndex(slot) : -1;
}

int64_t PhxParts::SlideOffset(int i) const { return slides_ ? slides_->PictureOffset(i) : -1; }

int PhxParts::FindName(const char* name) const {
  if (!library_ || !name) return -1;
  // CheckSameName counts from 1, so its 0 becomes -1 here and its 1 the first index.
  return library_->CheckSameName(name) - 1;
}

bool PhxParts::CanAdd() const {
  return library_ && library_->isRecord() == kRecordMayAdd && !library_->isTexturePen();
}

bool PhxParts::IsToolLibrary() const { return library_ && library_->isTexturePen(); }

// Also guards against an object with nothing open: Count() is then 0 and every index throws, so
// code after this check may use library_ once slides_ is ruled out.
void PhxParts::CheckIndex(int i) const {
  if (i < 0 || i >= Count()) throw ImagingError(kMsgPartsAccess);
}

// Never returns, and callers rely on that by going straight on after the test. A code outside 1 to
// 6 becomes the internal error message.
void PhxParts::Throw(int code) {
  static const int kMessages[] = {0, kMsgPartsAccess, kMsgPartsMissing, kMsgPartsFailed,
                                  kMsgPartsWrite, kMsgPartsRead, kMsgReadDenied};
  throw ImagingError(code >= 1 && code <= 6 ? kMessages[code] : kMsgInternalError);
}

void PhxParts::GetItemInfo(int i, XTNDPicture* info) {
  CheckIndex(i);
  if (slides_) {
    std::memset(info, 0, XTND_PICTURE_INFO_SIZE);
    if (ReadJpegInfoAt(slides_->Path().c_str(), info, SlideOffset(i)) != 0) Throw(5);
    // A JPEG that states no resolution is taken as 180 dpi, the value reported for library parts
    // too.
    if (info->xResolution == 0) info->xResolution = 180;
    if (info->yResolution == 0) info->yResolution = 180;
    info->maskKind = 0;
    info->maskBits = 0;
    return;
  }
  if (GetKind() == kOther) library_->SetTarget(24, 256, 0xFFFFFF, 180, 180, palette_);
  if (!library_->LoadSmall(i)) Throw(5);
  const Colorpctldef& p = library_->picture;
  std::memset(info, 0, XTND_PICTURE_INFO_SIZE);
  // LoadSmall may leave a reduced picture, so the full size is preferred where the library knows
  // it.
  info->width = library_->fullWidth > 0 ? uint32_t(library_->fullWidth) : p.width;
  info->height = library_->fullHeight > 0 ? uint32_t(library_->fullHeight) : p.height;
  info->xResolution = info->yResolution = 180;
  info->bitsPerPixel = p.bits;
  info->colorType = p.bits == 1 ? XTND_COLOR_MONO : p.bits == 8 ? XTND_COLOR_PALETTE : XTND_COLOR_FULL;
  info->paletteEntries = uint32_t(library_->paletteEntries);
  if (p.flags & CPF_MASK) {
    info->maskKind = (p.flags & CPF_MASK8) ? XTND_MASK_8BIT : XTND_MASK_1BIT;
    info->maskBits = (p.flags & CPF_MASK8) ? 8 : 1;
  }
}

// The library's loaded picture as the caller's own record.
void PhxParts::CopyLoaded(ImageRecord& r) const {
  const Colorpctldef& p = library_->picture;
  ClearImage(r);
  // Relies on Colorpctldef having the same layout as the start of ImageRecord. The copied pointers
  // still belong to the library and must be cleared before anything can throw, or the caller's
  // cleanup would free the library's buffers.
  std::memcpy(&r, &p, sizeof p);
  r.pixels = nullptr;
  r.mask = nullptr;
  r.pixels = static_cast<uint8_t*>(ImageAlloc(p.planeSize ? p.planeSize : 1));
  if (!r.pixels) Throw(1);
  std::memcpy(r.pixels, p.pixels, p.planeSize);
  if ((p.flags & CPF_MASK) && p.mask) {
    const size_t bytes = size_t(p.maskRowBytes) * p.height;
    // A mask that cannot be allocated is given up and its flags cleared, leaving an opaque picture
    // instead of a failed load.
    r.mask = static_cast<uint8_t*>(ImageAlloc(bytes ? bytes : 1));
    if (r.mask)
      std::memcpy(r.mask, p.mask, bytes);
    else
      r.flags &= ~(kImageHasMask | kImageMask8);
  } else {
    r.flags &= ~(kImageHasMask | kImageMask8);
    r.maskRowBytes = 0;
  }
  r.paletteCount = r.bits == 1 ? 2 : r.bits == 8 ? 256 : 0;
}

// Palette, key colour and transparent pixels of a copied picture.
void PhxParts::FinishLoaded(ImageRecord& r) const {
  // Must come before the palette is filled in below.
  AllocImage(r);
  const Colorpctldef& p = library_->picture;
  if (r.bits == 1) {
    const uint32_t c0 = p.color0, c1 = p.color1;
    // The colours are packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
    r.palette[0] = {0, uint8_t(c0 >> 16), uint8_t(c0 >> 8), uint8_t(c0)};
    r.palette[1] = {1, uint8_t(c1 >> 16), uint8_t(c1 >> 8), uint8_t(c1)};
  } else if (r.bits == 8) {
    std::memcpy(r.palette, library_->palette, sizeof(PaletteEntry) * size_t(PaletteSize(r)));
  }
  r.keyColour = 0;
  // The key colour is the entry nearest to white. Transparent pixels are then filled with it, for
  // own libraries only.
  r.keyColour = NearestPaletteIndex(r, 255, 255, 255);
  r.colour1 = 0;
  if (GetKind() == kOwn) FillTransparentPixels(r, r.keyColour);
}

// The record is cleared without being freed, so the caller must not pass one that still owns
// memory. After a failure it is empty again.
void PhxParts::LoadPicture(int i, ImageRecord& r) {
  CheckIndex(i);
  ClearImage(r);
  if (slides_) {
    if (LoadJpegAt(slides_->Path().c_str(), r, SlideOffset(i)) != 0) {
      FreeImage(r);
      ClearImage(r);
      Throw(5);
    }
    return;
  }
  try {
    if (GetKind() == kOther) {
      const int dpi = ScreenDpi();
      // Here the target is the screen's resolution, unlike the 180 dpi of GetItemInfo, so the
      // loaded size can differ from the one reported there.
      library_->SetTarget(24, 256, 0xFFFFFF, dpi, dpi, palette_);
    }
    if (!library_->LoadImageA(i)) Throw(5);
    CopyLoaded(r);
    FinishLoaded(r);
  } catch (...) {
    FreeImage(r);
    ClearImage(r);
    throw;
  }
}

void PhxParts::LoadPreviewWith(int i, ImageRecord& r, int32_t width, int32_t height, bool quantize) {
  CheckIndex(i);
  ClearImage(r);
  ScopedImage full;
  if (slides_) {
    if (LoadJpegThumbnailAt(slides_->Path().c_str(), *full, SlideOffset(i)) != 0) Throw(5);
    FitPreview(*full, r, width, height);
    return;
  }
  try {
    if (!library_->LoadSmall(i)) Throw(5);
    CopyLoaded(*full);
    // Only 24-bit previews from other libraries are reduced to a palette; the rest keep their
    // depth.
    if (quantize && GetKind() == kOther && library_->picture.bits == 24) {
      PaletteEntry pal[256];
      const int n = QuantizePreview(library_->picture, *full, pal);
      if (n > 0) {
        // QuantizePreview may have gone down to one bit, so the palette size follows the new
        // depth, and AllocImage must run before the colours are copied in.
        full->paletteCount = full->bits == 1 ? 2 : 256;
        AllocImage(*full);
        std::memcpy(full->palette, pal, sizeof(PaletteEntry) * size_t(PaletteSize(*full)));
        full->keyColour = NearestPaletteIndex(*full, 255, 255, 255);
      } else {
        // No colour table could be made, so the preview stays 24-bit.
        FinishLoaded(*full);
      }
    } else {
      FinishLoaded(*full);
    }
    FitPreview(*full, r, width, height);
  } catch (...) {
    FreeImage(r);
    ClearImage(r);
    throw;
  }
}

// The preview at the largest whole percentage that fits the box; full is taken over when it
// already fits.
void PhxParts::FitPreview(ImageRecord& fullRecord, ImageRecord& r, int32_t width, int32_t height) {
  ScopedImage full;
  *full = fullRecord;
  // Ownership has moved to the local record; clearing the source keeps the same buffers from being
  // freed twice.
  ClearImage(fullRecord);
  try {
    if (full->width <= width && full->height <= height) {
      r = full.Release();
      return;
    }
    int32_t w = 1, h = 1;
    // Steps down from 100%: a 320 x 240 picture in a 100 x 100 box stops at 31%, which is 99 x 74.
    for (int n = 100; n >= 1; --n) {
      w = full->width * n / 100;
      h = full->height * n / 100;
      if (w < 1) w = 1;
      if (h < 1) h = 1;
      if (w <= width && h <= height) break;
    }
    ImageRecord small = {};
    small.flags = full->flags;
    small.bits = full->bits;
    small.keyColour = full->keyColour;
    small.paletteCount = full->paletteCount;
    small.width = w;
    small.height = h;
    // Assigned before allocating, so that the memory belongs to r and the handler below can free
    // it.
    r = small;
    AllocImage(r);
    CopyImagePalette(r, *full);
    StretchImage(r, *full);
  } catch (...) {
    FreeImage(r);
    ClearImage(r);
    throw;
  }
}

void PhxParts::LoadPreview(int i, ImageRecord& r, int32_t width, int32_t height) {
  LoadPreviewWith(i, r, width, height, true);
}

void PhxParts::LoadPreviewPlain(int i, ImageRecord& r, int32_t width, int32_t height) {
  LoadPreviewWith(i, r, width, height, false);
}

void PhxParts::LoadPictureSized(int i, ImageRecord& r) {
  if (GetKind() == kOther) {
    XTNDPicture info;
    GetItemInfo(i, &info);
    // The read size has to be set before LoadPicture, which does the actual reading; it is the
    // size GetItemInfo reports.
    library_->SetReadSize(int(info.width), int(info.height), false, true);
    library_->mode |= 4;
  }
  LoadPicture(i, r);
}

int PhxParts::AddPicture(const char* name, const ImageRecord& picture) {
  if (GetKind() != kOwn || IsToolLibrary()) Throw(1);
  const int dpi = ScreenDpi();
  ImageRecord copy = picture;  // the library reads the record; it keeps nothing of it
  // The cast needs PaletteEntry and PalletDef to share one layout.
  PalletDef* pal = reinterpret_cast<PalletDef*>(copy.palette);
  library_->SetTarget(picture.bits, PaletteSize(picture), 0xFFFFFF, dpi, dpi, pal);
  int number = -1;
  if (!library_->AddImage(name, AsColorpctldef(copy), pal, &number)) Throw(1);
  library_->MakeNameList();
  return number;
}

void PhxParts::Delete(int i) {
  CheckIndex(i);
  // The kind is tested first, so library_ is never null when Delete is reached; Rename depends on
  // the same order.
  if (GetKind() != kOwn || !library_->Delete(i)) Throw(1);
  library_->MakeNameList();
}

void PhxParts::Rename(int i, const char* name) {
  CheckIndex(i);
  if (GetKind() != kOwn || !library_->Rename(i, name)) Throw(1);
}

HGLOBAL PhxParts::GetClipData(int i) {
  // Other kinds of source have no clipboard data to give, which is not an error; -1 from the
  // library is one and throws.
  if (GetKind() != kOther) return nullptr;
  const intptr_t data = GetCorvClipdata(library_.get(), i);
  if (data == -1) Throw(5);
  return reinterpret_cast<HGLOBAL>(data);
}
