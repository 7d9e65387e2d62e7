/*
 * Keeps a picture's masks as a list in which the picture's single mask plane is the working copy
 * of the current mask, while the others rest in temporary files with small previews. Switching
 * masks writes the plane to the current mask's file before the next file is read into it, so that
 * order must hold. Masks enter the list at the end of their constructors and leave it in their
 * destructor, which the deleting loops depend on. The free functions create, convert and drop
 * planes, and the last two work out the enabled and checked state of mask commands.
 */
#include "rtx/document/MaskList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/files/FormatHost.h"

namespace {

// Rounds a byte count up to a multiple of 4: a 1-bit row 100 pixels wide needs 13 bytes and takes
// 16.
uint32_t MaskRowPad4(uint64_t n) { return (uint32_t)((n + 3) & ~uint64_t(3)); }

bool MaskIs8(const vdatadef& p) { return (p.flags & kPictMask8) != 0; }

// The mask file's palette: a grey ramp, or white for 0 bits and black for 1 bits.
void MaskPalette(PalletDef* palette, bool eight) {
  for (int i = 0; i < PALLET_ENTRIES; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  if (!eight) {
    palette[0] = PalletDef{0, 255, 255, 255};
    palette[1] = PalletDef{1, 0, 0, 0};
  }
}

// The image is taken by value, so its flags and colours can be changed here without touching the
// caller's record; the pixels stay the caller's. The mask fields are cleared because the mask is
// written as an ordinary picture that has no mask of its own.
void WriteMaskImage(const char* path, Colorpctldef image) {
  const bool eight = image.bits == 8;
  PalletDef palette[PALLET_ENTRIES];
  MaskPalette(palette, eight);
  image.flags &= ~(CPF_MASK | CPF_MASK8);
  image.mask = nullptr;
  image.maskRowBytes = 0;
  if (eight) {
    image.flags |= CPF_GREY;
  } else {
    image.color0 = 0xFFFFFF;
    image.color1 = 0;
  }
  if (!SaveImageFile(path, kMaskFileTitle, &image, palette)) throw TXOwl(kMsgWriteFailed);
}

// The mask plane described as an image (planes lent).
Colorpctldef PlaneAsImage(const vdatadef& p) {
  Colorpctldef image = {};
  image.bits = MaskIs8(p) ? 8 : 1;
  image.width = (uint32_t)p.width;
  image.height = (uint32_t)p.height;
  image.rowBytes = (int32_t)p.maskRowBytes;
  image.planeSize = p.maskBytes;
  image.pixels = p.mask;
  // For 1 bit, color1 stays 0 from the initialiser, so clear bits are white and set bits black,
  // matching MaskPalette.
  if (image.bits == 8) image.flags = CPF_GREY;
  else image.color0 = 0xFFFFFF;
  return image;
}

// Grey value of one pixel in an 8-bit or 24-bit row. Averaging the three bytes gives the same
// result in any channel order: 10, 20 and 60 give 30. An 8-bit value is used directly when the
// image is grey or has no palette.
uint8_t MaskGreyOf(const unsigned char* row, int32_t x, int bits, bool grey, const PalletDef* palette) {
  if (bits == 24) return (uint8_t)((row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) / 3);
  const uint8_t v = row[x];
  if (grey || !palette) return v;
  return (uint8_t)((palette[v].red + palette[v].green + palette[v].blue) / 3);
}

}  // namespace

// ---- the plane -------------------------------------------------------------------

bool AllocPictMaskPlane(vdatadef* p) {
  // An existing plane is refused rather than replaced, so the caller's pixels are not lost.
  if (!p || p->mask) return false;
  // 24-bit and grey 8-bit pictures get an 8-bit mask; any other picture, including 8-bit with a
  // colour palette, gets a 1-bit mask.
  const bool eight = p->bits == 24 || (p->bits == 8 && (p->flags & kPictGrey));
  const uint32_t row = MaskRowPad4(eight ? (uint64_t)p->width : ((uint64_t)p->width + 7) / 8);
  unsigned char* plane = static_cast<unsigned char*>(AllocZeroed(row * (uint32_t)p->height));
  if (!plane) {
    p->flags &= ~(kPictHasMask | kPictMask8);
    return false;
  }
  p->mask = plane;
  p->maskRowBytes = row;
  p->maskBytes = row * (uint32_t)p->height;
  p->flags |= kPictHasMask | (eight ? kPictMask8 : 0u);
  return true;
}

bool DropEmptyMask(VDefData& document) {
  vdatadef* p = document.Picture();
  if (!p || !p->mask || !(p->flags & kPictHasMask)) return false;
  // The scan covers whole rows with their padding, so a non-zero padding byte also counts as
  // content and keeps the mask.
  for (uint32_t i = 0; i < p->maskBytes; ++i)
    if (p->mask[i]) return false;
  auto* edit = dynamic_cast<VDefEditData*>(&document);
  VDefMaskList* masks = edit ? edit->Masks() : nullptr;
  // With several masks the blank plane is only the current one's content, and the others must
  // survive.
  if (masks && masks->Count() > 1) return false;
  if (masks) {
    masks->DeleteAll();
    // DeleteAll leaves the list's changed flag as it was, so it is reset separately.
    masks->SetChanged(false);
  }
  RemoveMaskPlane(p);
  return true;
}

// Clears the flags together with the pointer, so nothing still claims a plane exists.
// kPictMaskChanged and kPictMaskEdit are left for the caller.
void RemoveMaskPlane(vdatadef* p) {
  FreeBlock(p->mask);
  p->mask = nullptr;
  p->maskRowBytes = 0;
  p->maskBytes = 0;
  p->flags &= ~(kPictSelectionActive | kPictMaskShown | kPictMask8 | kPictHasMask);
}

// ---- mask files ------------------------------------------------------------------

void SaveMaskFile(const char* path, const Colorpctldef& image) {
  if (image.bits != 1 && image.bits != 8) return;
  WriteMaskImage(path, image);
}

void SaveMaskPlaneFile(const char* path, const vdatadef& picture) {
  if (!picture.mask) throw TXOwl(kMsgWriteFailed);
  WriteMaskImage(path, PlaneAsImage(picture));
}

// Copies an image into the existing plane without scaling. Only the top left area common to both
// is filled; the rest of the plane becomes zero. Other depths, a missing plane or missing pixels
// leave the plane as it was.
void ImageToMaskPlane(const Colorpctldef& image, const PalletDef* palette, vdatadef* p) {
  const int bits = image.bits;
  if ((bits != 1 && bits != 8 && bits != 24) || !p->mask || !image.pixels) return;
  std::memset(p->mask, 0, (size_t)p->maskRowBytes * (uint32_t)p->height);
  const int32_t rows = std::min<int32_t>((int32_t)image.height, p->height);
  const int32_t columns = std::min<int32_t>((int32_t)image.width, p->width);
  const bool grey = (image.flags & CPF_GREY) != 0;
  const uint8_t threshold = MaskThreshold.Get();
  for (int32_t y = 0; y < rows; ++y) {
    const unsigned char* in = image.pixels + (size_t)y * (uint32_t)image.rowBytes;
    unsigned char* out = p->mask + (size_t)y * p->maskRowBytes;
    if (MaskIs8(*p)) {
      for (int32_t x = 0; x < columns; ++x)
        out[x] = bits == 1 ? ((in[x >> 3] & (0x80 >> (x & 7))) ? 0xFF : 0x00) : MaskGreyOf(in, x, bits, grey, palette);
    } else if (bits == 1) {
      std::memcpy(out, in, ((size_t)columns + 7) / 8);
      // Clears the bits past the last copied column, which could otherwise bring in pixels from a
      // wider image. With 10 columns two bytes are copied and the second is masked with 0xC0,
      // keeping its top two bits.
      if (columns & 7) out[columns / 8] &= (uint8_t)(0xFF00 >> (columns & 7));
    } else {
      // Into a 1-bit plane, grey at or above the threshold sets the bit, leftmost pixel in the
      // highest bit. Bits are only ever set here, which is why the plane was cleared first.
      for (int32_t x = 0; x < columns; ++x)
        if (MaskGreyOf(in, x, bits, grey, palette) >= threshold) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    }
  }
}

bool LoadMaskFileIntoPicture(const char* path, vdatadef* picture) {
  Colorpctldef image = {};
  PalletDef palette[PALLET_ENTRIES] = {};
  if (!LoadImageFile(path, nullptr, &image, palette) || !image.pixels) {
    FreePictureBits(&image);
    return false;
  }
  ImageToMaskPlane(image, palette, picture);
  FreePictureBits(&image);
  return true;
}

// ---- VDefMask ----------------------------------------------------------------------

VDefMask::VDefMask(VDefMaskList* list, const char* name, const Colorpctldef* image)
    : TempFile(nullptr, 1), list_(list), name_(name ? name : "") {
  // Given an image, the mask gets its file and preview from it and the plane is not touched.
  // Without one only the preview is made; the file receives the plane's pixels at the next
  // SaveFromPicture.
  try {
    if (image) {
      SaveMaskFile(Path().c_str(), *image);
      SetPreview(*image);
    } else {
      StoreFromPicture();
    }
  } catch (...) {
    FreePictureBits(&preview_);
    throw;
  }
  // Comes last because the destructor does not run for a constructor that throws: registering
  // earlier would leave the list pointing at a dead object.
  Register();
}

VDefMask::VDefMask(VDefMaskList* list, const char* path) : TempFile(nullptr, 1), list_(list) {
  vdatadef* picture = list->Picture();
  // Both branches can overwrite the plane, so the caller must already have saved the current mask
  // and made sure a plane exists.
  try {
    if (path) {
      std::string name = sjis::FileNameOf(path);
      // ExtensionDot points into the name, so the length from the dot is cut off: "face.bmp" loses
      // 4 of its 8 characters and becomes "face".
      if (const char* dot = sjis::ExtensionDot(name.c_str())) name.resize(name.size() - std::strlen(dot));
      name_ = name;
      PictureFile file;
      ReadDocumentFile(path, file, 0, nullptr);
      if (!file.record.pixels) throw TXOwl(kMsgReadFailed);
      // Without this flag ImageToMaskPlane would look the values up in the palette.
      if (file.grey) file.record.flags |= CPF_GREY;
      ImageToMaskPlane(file.record, file.palette, picture);
    } else {
      name_ = list->DefaultName();
      // The first mask added takes over whatever the plane already holds; later ones start blank.
      if (list->AddedCount() > 0 && picture->mask)
        std::memset(picture->mask, 0, (size_t)picture->maskRowBytes * (uint32_t)picture->height);
    }
    StoreFromPicture();
  } catch (...) {
    FreePictureBits(&preview_);
    throw;
  }
  Register();
}

void VDefMask::Register() { list_->Insert(this); }

VDefMask::~VDefMask() {
  FreePictureBits(&preview_);
  list_->Remove(this);
}

// Renews only the preview, not the file. Without a plane the old preview stays.
void VDefMask::StoreFromPicture() {
  const vdatadef* p = list_->Picture();
  if (!p || !p->mask) return;
  SetPreview(PlaneAsImage(*p));
}

void VDefMask::SetPreview(const Colorpctldef& image) {
  FreePictureBits(&preview_);
  int32_t w = (int32_t)image.width, h = (int32_t)image.height;
  // Tries scales from 1000 thousandths downwards until both sides fit. Each try starts from the
  // full size, so rounding does not build up, and a side never falls below 1: 2000 by 10 at 50
  // thousandths becomes 100 by 1.
  for (int n = 1000; (w > kMaskPreviewSide || h > kMaskPreviewSide) && n > 0; --n) {
    w = std::max<int32_t>(1, (int32_t)((int64_t)n * image.width / 1000));
    h = std::max<int32_t>(1, (int32_t)((int64_t)n * image.height / 1000));
  }
  Colorpctldef preview = {};
  preview.bits = image.bits;
  preview.width = (uint32_t)w;
  preview.height = (uint32_t)h;
  preview.flags = image.bits == 8 ? CPF_GREY : 0;
  preview.color0 = image.color0;
  preview.color1 = image.color1;
  if (!AllocPictureBits(&preview)) throw TXOwl(kMsgNoMemory);
  for (int32_t y = 0; y < h; ++y) {
    // Takes the nearest source row at or above the scaled position: shrinking 200 rows to 50,
    // preview row 3 reads source row 12.
    const unsigned char* in = image.pixels + (size_t)((int64_t)y * image.height / h) * (uint32_t)image.rowBytes;
    unsigned char* out = preview.pixels + (size_t)y * (uint32_t)preview.rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = (int32_t)((int64_t)x * image.width / w);
      if (image.bits == 8) out[x] = in[sx];
      else if (in[sx >> 3] & (0x80 >> (sx & 7))) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    }
  }
  preview_ = preview;
}

// Hands the caller its own image to free. For the current mask the plane is copied, because its
// file may be older than the edits or not yet written.
void VDefMask::LoadImage(Colorpctldef* image) const {
  *image = Colorpctldef{};
  if (list_->Current() == this) {
    const vdatadef* p = list_->Picture();
    if (!p->mask) throw TXOwl(kMsgReadFailed);
    Colorpctldef plane = PlaneAsImage(*p);
    Colorpctldef copy = plane;
    // Drops the lent pointer so that the copy gets its own pixels.
    copy.pixels = nullptr;
    if (!AllocPictureBits(&copy)) throw TXOwl(kMsgNoMemory);
    // Copies row by row, using the smaller row size, since the two row lengths may differ.
    for (uint32_t y = 0; y < plane.height; ++y)
      std::memcpy(copy.pixels + (size_t)y * (uint32_t)copy.rowBytes, plane.pixels + (size_t)y * (uint32_t)plane.rowBytes,
                  std::min<uint32_t>((uint32_t)copy.rowBytes, (uint32_t)plane.rowBytes));
    *image = copy;
  } else {
    PalletDef palette[PALLET_ENTRIES];
    if (!LoadImageFile(Path().c_str(), nullptr, image, palette) || !image->pixels) {
      FreePictureBits(image);
      throw TXOwl(kMsgReadFailed);
    }
  }
  image->flags |= CPF_GREY;
}

bool VDefMask::LoadIntoPicture() {
  vdatadef* p = list_->Picture();
  if (!LoadMaskFileIntoPicture(Path().c_str(), p)) return false;
  // The plane now equals the file, so there is no unsaved edit.
  p->flags &= ~kPictMaskChanged;
  return true;
}

// Writes even when the plane is unchanged, since a mask made from the plane has not been stored
// yet. The plane's changed flag then moves to the mask, or the edit would be forgotten when
// another mask is loaded. If writing throws, the flag stays set.
void VDefMask::SaveFromPicture() {
  vdatadef* p = list_->Picture();
  SaveMaskPlaneFile(Path().c_str(), *p);
  StoreFromPicture();
  if (p->flags & kPictMaskChanged) {
    p->flags &= ~kPictMaskChanged;
    changed_ = true;
  }
}

// ---- VDefMaskList ------------------------------------------------------------------

VDefMaskList::VDefMaskList(VDefData* document) : document_(document) {}

VDefMaskList::~VDefMaskList() {
  // Each delete removes its mask from masks_ through the destructor, which is what ends the loop.
  current_ = nullptr;
  while (!masks_.empty()) delete masks_.back();
}

vdatadef* VDefMaskList::Picture() const { return document_ ? document_->Picture() : nullptr; }

VDefMask* VDefMaskList::At(int index) const {
  return index >= 0 && index < Count() ? masks_[(size_t)index] : nullptr;
}

int VDefMaskList::IndexOf(const VDefMask* mask) const {
  for (int i = 0; i < Count(); ++i)
    if (masks_[(size_t)i] == mask) return i;
  return -1;
}

std::string VDefMaskList::DefaultName() const {
  char name[32];
  // Numbers follow the count of masks ever added, which Remove does not lower: after three
  // additions and one deletion the next is number 4.
  std::snprintf(name, sizeof name, "ﾏｽｸ%d", addedCount_ + 1);
  return name;
}

// Edits still marked only by kPictMaskChanged on the picture are not seen here until
// SaveFromPicture passes them on.
bool VDefMaskList::IsChanged() const {
  if (changed_) return true;
  for (const VDefMask* m : masks_)
    if (m->IsChanged()) return true;
  return false;
}

// Setting false also resets every mask; setting true marks the list alone.
void VDefMaskList::SetChanged(bool value) {
  changed_ = value;
  if (!value)
    for (VDefMask* m : masks_) m->SetChanged(false);
}

void VDefMaskList::Insert(VDefMask* mask) {
  masks_.push_back(mask);
  ++addedCount_;
}

void VDefMaskList::Remove(VDefMask* mask) {
  masks_.erase(std::remove(masks_.begin(), masks_.end(), mask), masks_.end());
  // Keeps current_ from pointing at a mask that is being destroyed.
  if (current_ == mask) current_ = nullptr;
}

void VDefMaskList::Refresh() {
  if (document_) document_->RefreshWindows(nullptr);
}

VDefMask* VDefMaskList::AddFromImage(const char* name, const Colorpctldef* image) {
  // A mask from an image joins the list without becoming current, so the plane keeps its content.
  if (image) return new VDefMask(this, name, image);
  VDefMask* previous = current_;
  try {
    if (current_) current_->SaveFromPicture();
    current_ = new VDefMask(this, name, nullptr);
  } catch (...) {
    current_ = previous;
    throw;
  }
  return current_;
}

VDefMask* VDefMaskList::NewFromFile(const char* path) {
  VDefMask* previous = current_;
  vdatadef* p = Picture();
  if (current_) current_->SaveFromPicture();
  // Remembered so that a failure removes only a plane made by this call.
  const bool madePlane = !p->mask;
  if (madePlane && !AllocPictMaskPlane(p)) throw TXOwl(kMsgNoMemory);
  try {
    current_ = new VDefMask(this, path);
  } catch (...) {
    current_ = previous;
    // The constructor may have overwritten the plane, so the previous mask is read back from the
    // file saved above.
    if (previous) previous->LoadIntoPicture();
    else if (madePlane) RemoveMaskPlane(p);
    throw;
  }
  p->flags |= kPictSelectionActive | kPictMaskShown;
  Refresh();
  changed_ = true;
  return current_;
}

// The plane is not altered, so the new mask starts as a copy of what was current, and later edits
// go to the new one.
VDefMask* VDefMaskList::NewFromPicture() {
  VDefMask* previous = current_;
  if (current_) current_->SaveFromPicture();
  try {
    current_ = new VDefMask(this, DefaultName().c_str(), nullptr);
  } catch (...) {
    current_ = previous;
    throw;
  }
  Picture()->flags |= kPictSelectionActive | kPictMaskShown;
  Refresh();
  changed_ = true;
  return current_;
}

void VDefMaskList::SetCurrent(VDefMask* mask) {
  if (!mask || mask == current_) return;
  // Must come before the load, which overwrites the plane.
  if (current_) current_->SaveFromPicture();
  // A file that cannot be read would leave the plane showing the previous mask under the
  // new one's name, and the next switch would write it over the new mask's file: the
  // previous mask stays current instead.
  if (!mask->LoadIntoPicture()) throw TXOwl(kMsgReadFailed);
  current_ = mask;
  Picture()->flags |= kPictSelectionActive | kPictMaskShown;
  Refresh();
  changed_ = true;
}

// Deleting the current mask this way loads no successor: the plane keeps its pixels but belongs to
// no mask. DeleteCurrent is the one that picks another.
void VDefMaskList::Delete(VDefMask* mask) {
  if (!mask) return;
  if (current_ == mask) current_ = nullptr;
  delete mask;
  changed_ = true;
}

void VDefMaskList::DeleteAll() {
  current_ = nullptr;
  while (!masks_.empty()) delete masks_.back();
}

void VDefMaskList::DeleteCurrent() {
  if (!current_) return;
  // Taken before the delete, while the mask can still be found. The mask before it becomes
  // current: deleting index 2 selects 1, and deleting index 0 selects the new index 0.
  const int index = IndexOf(current_);
  delete current_;  // leaves the list, clears current_
  changed_ = true;
  // With no masks left the plane goes too, direct editing ends, and the changed flag is cleared
  // because RemoveMaskPlane does not do it.
  if (masks_.empty()) {
    vdatadef* p = Picture();
    RemoveMaskPlane(p);
    EndDirectMaskEditing(p);
    p->flags &= ~kPictMaskChanged;
    Refresh();
    return;
  }
  // No mask is current while the next one is read, so a failed read overwrites no file.
  SetCurrent(At(std::max(index - 1, 0)));
}

void VDefMaskList::EnsureMaskForPlane() {
  vdatadef* p = Picture();
  // Gives a plane that came without a list entry its first mask. Once any mask has been added this
  // does nothing, even if all were deleted since.
  if (addedCount_ != 0 || !p || !p->mask) return;
  try {
    current_ = new VDefMask(this, DefaultName().c_str(), nullptr);
  } catch (...) {
    // A failure is not reported; the plane simply stays without a mask entry.
    current_ = nullptr;
  }
}

bool MaskCommandEnabled(unsigned command, const vdatadef* picture, bool editable, int menuMode,
                        bool lifted, uint32_t floating) {
  if (!picture || (picture->flags & kPictReadOnly)) return false;
  // Shared condition for most commands: nothing lifted, the right menu mode, and no direct mask
  // editing in progress.
  const bool mask = !lifted && menuMode == 2 && !(picture->flags & kPictMaskEdit);
  const bool has = mask && (picture->flags & kPictHasMask);
  const bool exists = (floating & kFloatExists) != 0;
  const bool pending = exists && (floating & kFloatPending);
  // A floating image may be merged unless its mask is switched off while it is placed.
  const bool mergeable = exists && (!(floating & kFloatMaskOff) || pending);
  switch (command) {
    case CM_RTX_MASK_SHOW: case CM_RTX_MASK_EFFECTIVE: return has;
    case CM_RTX_MASK_ADD_SELECTION: case CM_RTX_MASK_OUTSIDE_SELECTION: return mask && mergeable;
    case CM_RTX_MASK_REMOVE_SELECTION: return has && mergeable;
    // Allowed with no floating image, or while one is still pending.
    case CM_RTX_MASK_INVERT: case CM_RTX_MASK_CLEAR: return has && (!exists || pending);
    // Does not depend on the shared condition, so the command stays available during direct
    // editing and can be used to leave it.
    case CM_RTX_MASK_DIRECT_EDIT: return !lifted && !(picture->flags & kPictAlphaEdit);
    case CM_RTX_MASK_WINDOW: case CM_RTX_MASK_CHOOSE: case CM_RTX_MASK_EDIT: return has && editable;
    case CM_RTX_MASK_NEW: case CM_RTX_MASK_LOAD: return editable && mask;
    case CM_RTX_MASK_RENAME: return true;
    case CM_RTX_MASK_DUPLICATE: return (picture->flags & kPictHasMask) && editable && mask;
    default: return false;
  }
}

// Returns 1 for checked, 0 for unchecked, and -1 when there is no picture or the command carries
// no check state.
int MaskCommandCheck(unsigned command, const vdatadef* picture) {
  if (!picture) return -1;
  switch (command) {
    case CM_RTX_MASK_SHOW: return (picture->flags & kPictMaskShown) ? 1 : 0;
    case CM_RTX_MASK_EFFECTIVE: return (picture->flags & kPictSelectionActive) ? 1 : 0;
    case CM_RTX_MASK_DIRECT_EDIT: return (picture->flags & kPictMaskEdit) ? 1 : 0;
    default: return -1;
  }
}
