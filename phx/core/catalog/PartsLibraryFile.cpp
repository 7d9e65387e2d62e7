// The catalog's parts libraries, opened through the album imaging's parts access. Parts
// albums list the parts of one library file, and part entries of any album load their
// picture from it by slot.
#include <memory>

#include "albumbase/PhxPath.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"

namespace {

class PartsLibraryFile final : public PartsLibrary {
 public:
  explicit PartsLibraryFile(const char* path) : parts_(path, 0) {}

  int Kind() const override { return parts_.GetKind(); }
  std::string Path() const override { return parts_.FileName(); }
  std::string Title() const override { return parts_.Title(); }
  int Count() const override { return parts_.Count(); }
  std::string ItemName(int index) const override {
    parts_.CheckIndex(index);
    return parts_.ItemName(index);
  }
  int32_t SlotOf(int index) const override {
    parts_.CheckIndex(index);
    return parts_.SlotOfIndex(index);
  }
  int IndexOfSlot(int32_t slot) const override { return parts_.IndexOfSlot(slot); }
  void GetItemInfo(int index, XTNDPicture& info) override { parts_.GetItemInfo(index, &info); }
  void LoadPicture(int index, ImageRecord& picture) override { parts_.LoadPicture(index, picture); }

  // With the album's quality setting the whole part is fitted into the box and its colours
  // reduced as a photo's are; otherwise the library's own small picture serves.
  void MakeThumbnail(int index, ImageRecord& picture, const PhxCategory& album) override {
    if (album.Record().flags & kAlbumQualityThumbnails) {
      parts_.LoadPicture(index, picture);
      FitWholePictureAsThumbnail(picture, album);
    } else {
      const int32_t box = ThumbnailBoxOf(album);
      parts_.LoadPreview(index, picture, box, box);
    }
  }

  // Only the suite's own libraries take new names; the library is opened for writing just
  // for the rename, so readers elsewhere are not shut out meanwhile.
  HGLOBAL GetClipData(int index) override {
    parts_.CheckIndex(index);
    return parts_.GetClipData(index);
  }

  void RenamePart(int index, const char* name) override {
    const std::string path = parts_.FileName();
    RenamePartInFile(path.c_str(), index, name);
    parts_.Open(path.c_str(), 0);
  }

 private:
  mutable PhxParts parts_;
};

std::unique_ptr<PartsLibrary> OpenPartsLibraryFile(const char* path) {
  try {
    return std::make_unique<PartsLibraryFile>(path);
  } catch (const ImagingError&) {
    return nullptr;
  }
}

}  // namespace

PartsOpener DefaultPartsOpener() { return &OpenPartsLibraryFile; }

std::string PartsAlbumName(const char* library, const char* title) {
  const std::string name = SplitPath(library ? library : "").name + " - " + (title ? title : "");
  return TruncateWithEllipsis(name.c_str(), 255);
}
