// Photo entries read for display and print; the photo entry as the display cache's source.
#include "phx/core/catalog/PhotoDisplay.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "albumbase/PhxException.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/imaging/PhxPicture.h"
#include "albumconverters/XTDList.h"

namespace {

// Owns an ImageRecord for one scope, so the picture is freed on every way out, exceptions
// included. Copying is barred because two holders would free the same picture.
struct HeldRecord {
  ImageRecord picture;
  HeldRecord() { ClearImage(picture); }
  ~HeldRecord() { FreeImage(picture); }
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;
};

// The formats are reached through entry, album and catalog. When any of these links is missing it
// throws kMsgNotThisFormat, so callers get a usable reference.
XTDList& FormatsOf(const PhxItemInfo& entry) {
  PhxData* catalog = entry.Album() ? entry.Album()->Catalog() : nullptr;
  XTDList* formats = catalog ? catalog->Formats() : nullptr;
  if (!formats) ThrowMessage(kMsgNotThisFormat);
  return *formats;
}

// extension includes its dot, and case is ignored. The dot must come after the last backslash, so
// "C:\a.pcd\photo" has no extension. The Shift-JIS search keeps a trail byte 0x5C from counting as
// a backslash.
bool HasExtension(const std::string& path, const char* extension) {
  const char* dot = sjis::FindLast(path.c_str(), '.');
  const char* slash = sjis::FindLast(path.c_str(), '\\');
  return dot && (!slash || dot > slash) && sjis::EqualsNoCase(dot, extension);
}

}  // namespace

void LoadPhotoImage(PhxItemInfo& entry, ImageRecord& out, XTNDProgressProc progress) {
  entry.LoadPicture(out, 0, nullptr, progress);
}

void LoadPhotoWithOption(XTDList& formats, const char* path, ImageRecord& out, uint32_t option,
                         XTNDProgressProc progress) {
  ReadImageWithOption(formats, path, nullptr, out, option, progress);
}

// Only Photo CD and FlashPix files take the sized path, where targetSize becomes the converter's
// option word. Parts and all other files fall through to the whole picture, and targetSize is then
// ignored.
void LoadPhotoForDisplay(PhxItemInfo& entry, ImageRecord& out, int32_t targetSize, XTNDProgressProc progress) {
  if (!entry.IsPart()) {
    const std::string path = entry.FullPath();
    uint32_t option = 0;
    bool sized = false;
    if (HasExtension(path, ".PCD")) {
      option = static_cast<uint32_t>(PhotoCdLevelForSize(targetSize));
      sized = true;
    } else if (HasExtension(path, ".FPX")) {
      option = static_cast<uint32_t>(FlashPixSizeForSize(targetSize));
      sized = true;
    }
    if (sized) {
      // The old contents of out are freed first, so out must hold a cleared or valid record on
      // entry.
      FreeImage(out);
      ClearImage(out);
      LoadPhotoWithOption(FormatsOf(entry), path.c_str(), out, option, progress);
      try {
        // The sized read goes straight to the converters by path and bypasses the entry, so the
        // entry's rotation has to be applied here.
        RotateImageByCode(out, entry.Record().flags & kItemRotationMask);
      } catch (...) {
        // If turning fails, out is emptied before the exception goes on, so the caller is not left
        // with an unturned picture.
        FreeImage(out);
        ClearImage(out);
        throw;
      }
      return;
    }
  }
  LoadPhotoImage(entry, out, progress);
}

bool NeedsOwnPalette(bool paletteWanted, const PhxItemInfo& entry) {
  const int32_t type = entry.Record().colorType;
  return paletteWanted && (type == 1 || type == 2);
}

namespace PhxPictureFactory {

// The result is made with new and handed out as a raw pointer, so the caller owns it. If the load
// or the constructor throws, the holder still frees the record.
PhxPicture* PhxPictureFromItem(PhxItemInfo& entry, int32_t flag) {
  HeldRecord read;
  entry.LoadPictureQuiet(read.picture, flag);
  return new PhxPicture(read.picture, entry.Record().xResolution, entry.Record().yResolution);
}

PhxPicture* PhxPictureFromItemProgress(PhxItemInfo& entry, bool display, XTNDProgressProc progress) {
  HeldRecord read;
  if (display)
    entry.LoadPreview(read.picture, progress);
  else
    entry.LoadPicture(read.picture, 0, nullptr, progress);
  return new PhxPicture(read.picture, entry.Record().xResolution, entry.Record().yResolution);
}

}  // namespace PhxPictureFactory

// The key is the entry's address, not its contents, so it identifies the photo only while that
// object lives.
const void* PhotoEntrySource::Key() const { return &entry_; }

// The rotation is read from the record at each call, so a photo turned since the last call reports
// its new value.
uint32_t PhotoEntrySource::Rotation() const { return entry_.Record().flags & kItemRotationMask; }

// The leading :: is needed: inside the class the member of the same name hides the free function.
bool PhotoEntrySource::NeedsOwnPalette(bool paletteWanted) const { return ::NeedsOwnPalette(paletteWanted, entry_); }

// Null when the entry has no album or the album no catalog.
HPALETTE PhotoEntrySource::SharedPalette() const {
  PhxData* catalog = entry_.Album() ? entry_.Album()->Catalog() : nullptr;
  return catalog ? catalog->ScreenPalette() : nullptr;
}

void PhotoEntrySource::Load(ImageRecord& picture, int32_t targetSize, XTNDProgressProc progress) {
  LoadPhotoForDisplay(entry_, picture, targetSize, progress);
}

// The source lives only for this call and refers to the entry without owning it, so the cache must
// not keep a pointer to the source itself.
PhxDrawPicture* GetCachedPhoto(PhxItemInfo& entry, bool paletteWanted, bool dither, XTNDProgressProc progress,
                               const char* progressText) {
  PhotoEntrySource source(entry);
  return GetCachedPicture(source, paletteWanted, dither, progress, progressText);
}

PhxDrawPicture* CreateCachedPhoto(PhxItemInfo& entry, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                  const char* progressText) {
  PhotoEntrySource source(entry);
  return CreateCachedPicture(source, paletteWanted, dither, progress, progressText);
}
