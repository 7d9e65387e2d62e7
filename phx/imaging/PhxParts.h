// PhxParts: the album program's one handle on a parts library (the suite's own DLB files,
// silhouette parts, the graphics family's parts), opened through the common library's
// LibraryAccess, or on a slide-show data file, whose embedded pictures are read-only parts. It lists the entries by name, gives each entry's information, picture and
// preview as an ImageRecord, and adds, renames and deletes entries of writable own
// libraries. Failures throw ImagingError with the parts messages.
//
// Around it: file-level operations (open, act, close), the table of parts file types, and
// the small size-fitting functions the parts and thumbnail code share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "albumbase/PhxStrings.h"
#include "albumpicture/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"
#include "rtxcom3/LibraryAccess.h"

// (the messages of parts access are the album program's: albumbase/PhxStrings.h)

// The base: the library object and the palette handed to the library as its target.
class SqvDocData;

class LibFile {
 public:
  LibFile();
  virtual ~LibFile();
  LibFile(const LibFile&) = delete;
  LibFile& operator=(const LibFile&) = delete;

 protected:
  std::unique_ptr<LibraryAccess> library_;
  PalletDef palette_[PALLET_ENTRIES];
  // A slide-show data file opened as a parts source: its embedded pictures are the parts.
  std::unique_ptr<SqvDocData> slides_;
};

class PhxParts : public LibFile {
 public:
  enum Kind : int { kOwn = 0, kOther = 1, kSilhouette = 2, kSlides = 3, kNone = -1 };

  // mode 0 reading, 1 writing. Throws the parts message of the failure.
  PhxParts(const char* path, int mode);

  int Open(const char* path, int mode);  // 0, or 2 when nothing could be opened
  int GetKind() const;
  std::string FileName() const;
  std::string Title() const;
  int Count() const;
  std::string ItemName(int i) const;
  int SlotOfIndex(int i) const;
  int IndexOfSlot(int slot) const;
  int FindName(const char* name) const;
  bool CanAdd() const;
  bool IsToolLibrary() const;
  void CheckIndex(int i) const;
  [[noreturn]] static void Throw(int code);

  void GetItemInfo(int i, XTNDPicture* info);
  void LoadPicture(int i, ImageRecord& picture);
  void LoadPreview(int i, ImageRecord& picture, int32_t width, int32_t height);
  void LoadPreviewPlain(int i, ImageRecord& picture, int32_t width, int32_t height);
  void LoadPictureSized(int i, ImageRecord& picture);
  int AddPicture(const char* name, const ImageRecord& picture);
  void Delete(int i);
  void Rename(int i, const char* name);
  // The family part's clip data, owned by the caller; none for other kinds.
  HGLOBAL GetClipData(int i);

 private:
  void LoadPreviewWith(int i, ImageRecord& picture, int32_t width, int32_t height, bool quantize);
  void FitPreview(ImageRecord& full, ImageRecord& picture, int32_t width, int32_t height);
  int64_t SlideOffset(int i) const;
  void CopyLoaded(ImageRecord& picture) const;
  void FinishLoaded(ImageRecord& picture) const;
};

// Reduces a 24-bit library icon to a palette of at most 256 colours (one bit when it has
// one colour besides black); gives the palette's entry count, 0 when no palette could be
// built (the library's palette is then used).
int QuantizePreview(const Colorpctldef& source, ImageRecord& copy, PaletteEntry* palette);

// Parts file types: the common library's, then the slide-show data file.
int PartsFileTypeCount();
void PartsFileTypeInfo(int i, LIBFILETYPEINFO* info);

bool IsPartsFileName(const char* path);
bool IsDlbFileName(const char* path);
bool IsFamilyPartsFileName(const char* path);
bool IsSlideFileName(const char* path);
bool IsDlbFileType(const LIBFILETYPEINFO& type);
std::string PartsFileTypeName(const char* path);
void PartsLibraryTitle(const char* path, char* text);
bool IsToolPartsFile(const char* path);
int AddPictureToPartsFile(const char* path, const char* name, const ImageRecord& picture);
void DeletePartFromFile(const char* path, int i);
void RenamePartInFile(const char* path, int i, const char* name);
int PartsCountInFile(const char* path);
int FindPartInFile(const char* path, const char* name);
void LoadPartFromFile(const char* path, int i, ImageRecord& picture);
void LoadPartPreviewFromFile(const char* path, int i, ImageRecord& picture, int32_t width, int32_t height);
bool CreatePartsLibraryFile(const char* path, const char* title);

struct ImageSize2 {
  int32_t width;
  int32_t height;
};
ImageSize2 ScaleFrom180Dpi(int32_t width, int32_t height);
ImageSize2 FitImageSize(const ImageRecord& picture, int32_t boxWidth, int32_t boxHeight);
// FitImageRect (Drawing.h) centres this size in a box.
