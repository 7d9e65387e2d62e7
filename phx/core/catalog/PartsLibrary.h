// An open parts library as the catalog uses it: parts albums list its parts, and entries
// that are parts find their part again by its slot, since other parts may come and go.
// Libraries open through the album imaging's parts access; tests may put another opener in
// its place.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

struct ImageRecord;
struct XTNDPicture;
class PhxCategory;

class PartsLibrary {
 public:
  virtual ~PartsLibrary() = default;
  // The parts access's kind: 0 own library, 1 the graphics family's, 2 silhouettes, 3 slides.
  virtual int Kind() const = 0;
  // The library file.
  virtual std::string Path() const = 0;
  // The library's own title (empty for slide files).
  virtual std::string Title() const = 0;
  virtual int Count() const = 0;
  virtual std::string ItemName(int index) const = 0;
  virtual int32_t SlotOf(int index) const = 0;
  // The present position of a slot; negative when the part is gone.
  virtual int IndexOfSlot(int32_t slot) const = 0;
  virtual void GetItemInfo(int index, XTNDPicture& info) = 0;
  virtual void LoadPicture(int index, ImageRecord& picture) = 0;
  // A thumbnail for the album's settings.
  virtual void MakeThumbnail(int index, ImageRecord& picture, const PhxCategory& album) = 0;
  // Renames a part inside the library (12310 or 12309 for libraries that cannot).
  virtual void RenamePart(int index, const char* name) = 0;
  // A graphics-family part's clip data, owned by the caller; none for other libraries.
  virtual HGLOBAL GetClipData(int /*index*/) { return nullptr; }
};

using PartsOpener = std::unique_ptr<PartsLibrary> (*)(const char* path);
void SetPartsOpener(PartsOpener opener);
// The opener over the album imaging's parts access, in place until another is set.
PartsOpener DefaultPartsOpener();
// A parts album's name: the library file's base name, " - " and the library's title, cut to
// 255 bytes with "...".
std::string PartsAlbumName(const char* library, const char* title);
// Opens the library for reading; throws 12300 when it cannot be opened.
std::unique_ptr<PartsLibrary> OpenPartsLibrary(const char* path);
