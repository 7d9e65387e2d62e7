// An open parts library as the catalog uses it: parts albums list its parts, and entries
// that are parts find their part again by its slot, since other parts may come and go.
// The album imaging supplies the opener for the library formats it reads; without one no
// library can be opened (12300).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct ImageRecord;
struct XTNDPicture;
class PhxCategory;

class PartsLibrary {
 public:
  virtual ~PartsLibrary() = default;
  // 1 own library, 2 or 3 the graphics family's, anything else silhouettes.
  virtual int Kind() const = 0;
  // The library file.
  virtual std::string Path() const = 0;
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
};

using PartsOpener = std::unique_ptr<PartsLibrary> (*)(const char* path);
void SetPartsOpener(PartsOpener opener);
// Opens the library for reading; throws 12300 when it cannot be opened.
std::unique_ptr<PartsLibrary> OpenPartsLibrary(const char* path);
