// PhxItemInfo: one picture of an album: a photo file, or a part of a parts library. The
// album owns its entries in list order; its index file stores one entry block per entry:
// the 384-byte record, a reference album's own location, the thumbnail block unless the
// entry has none, the memo, the keyword set and, with flag 0x100, the Exif text.
//
// The thumbnail is read lazily: reading a block remembers where its thumbnail lies in the
// index file and skips it; EnsureThumbnail fetches it on first use, or makes it again from
// the picture when it cannot be had.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/base/obj_list.h"
#include "phx/core/base/ptr_array.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "albumpicture/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"

class PhxCategory;
class PhxData;
class XTDList;
class PathInfo;
class PartsLibrary;
class AlbumErrorList;
class ZkbItemInfo;
class ifile;
class ofile;

// A file as a folder search reports it.
struct FoundFile {
  std::string name;     // name and extension
  uint32_t size = 0;
  uint16_t date = 0;    // packed file date and time, local time
  uint16_t time = 0;
};
FoundFile FoundFileOf(const char* name, const FILETIME& lastWrite, uint32_t size);

// What making the entry of a file in a folder album takes from the album: the converters,
// the folder and the thumbnail settings. A plain value, so that entries can be made on
// other threads, and ahead of an album not yet made from its catalog's settings.
struct EntryMaking {
  XTDList* formats = nullptr;
  std::string folder;       // the album's folder, without a closing backslash
  uint32_t albumFlags = 0;  // of these only kAlbumThumbnailFlags count
  static EntryMaking Of(const PhxCategory& album);
  bool SameAs(const EntryMaking& other) const;
};

class PhxItemInfo : public obj_list_item {
 public:
  // Entries read from an index file are made many to a heap block: a large catalog makes
  // one entry per picture, and the heap's calls, not the bytes, are what each costs. Each
  // entry is still deleted alone, on its own; a block goes back to the heap with the last
  // of its entries. Any other entry is a heap block of its own.
  // Their memos and Exif texts are kept the same way, many to a text block, each entry
  // holding its block until its text is asked for as a string (see Text below).
  class Block;
  class TextBlock;
  class BlockReader {
   public:
    // Room for the entries of one index file, `entries` of them announced.
    explicit BlockReader(int32_t entries) : left_(entries) {}
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;
    void* Take(size_t size);
    // Room for `bytes` bytes of text in a text block, which the caller then holds (and lets
    // go through TextBlock::Release).
    char* TakeText(size_t bytes, TextBlock*& holder);

   private:
    Block* block_ = nullptr;
    TextBlock* text_ = nullptr;
    size_t textBytes_ = 0;
    int32_t left_;
  };
  static void* operator new(size_t size);
  static void* operator new(size_t size, BlockReader& reader) { return reader.Take(size); }
  static void operator delete(void* memory);
  // Only for a constructor that failed.
  static void operator delete(void* memory, BlockReader&) { operator delete(memory); }

  // Reads the entry block at `offset` (where the stream stands) of an album's index file of
  // fileLength bytes.
  PhxItemInfo(PhxCategory* album, ifile& file, int64_t fileLength, int64_t offset, BlockReader& blocks);
  // A picture file found in the album's folder, or registered with a ready thumbnail.
  PhxItemInfo(PhxCategory* album, const FoundFile& found, const ImageRecord* thumbnail, uint32_t rotation);
  // The same made apart from the album, on any thread: picture information, Exif text and
  // thumbnail, read only from the file and the album's settings. AttachToAlbum then lets
  // the windows breathe and appends it, on the window thread.
  struct Detached {};
  PhxItemInfo(PhxCategory* album, const FoundFile& found, Detached);
  // The same made for no album yet (AttachTo gives it one, whose EntryMaking must be
  // `making`).
  PhxItemInfo(const EntryMaking& making, const FoundFile& found);
  void AttachToAlbum();
  void AttachTo(PhxCategory* album);
  // A picture file registered by its full path (reference albums).
  PhxItemInfo(PhxCategory* album, const char* path);
  // A copy of another album's entry.
  PhxItemInfo(PhxCategory* album, PhxItemInfo& source);
  // A part of an open parts library, stamped with the library file's date and time.
  PhxItemInfo(PhxCategory* album, PartsLibrary& parts, int index, uint16_t date, uint16_t time, uint32_t rotation);
  // An entry of the older catalog being taken over.
  PhxItemInfo(PhxCategory* album, ZkbItemInfo& older);
  ~PhxItemInfo() override;

  PhxCategory* Album() const { return album_; }
  ItemRecord& Record() { return record_; }
  const ItemRecord& Record() const { return record_; }
  const PathInfo* OwnLocation() const { return location_.get(); }
  const ThumbnailHeader& Header() const { return header_; }
  const ImageRecord& Thumbnail() const { return thumbnail_; }
  int64_t ThumbnailOffset() const { return thumbnailOffset_; }
  const std::string& Memo() const { return memo_.String(); }
  // The memo as it lies in memory, without making it a string (ends with a zero byte).
  const char* MemoText() const { return memo_.Bytes(); }
  const PhxKeyword& Keywords() const { return keywords_; }
  const std::string& ExifText() const { return exif_.String(); }
  bool IsShown() const { return shown_; }
  void SetShown(bool on) { shown_ = on; }
  bool IsMarked() const { return marked_; }
  void SetMarked(bool on) { marked_ = on; }
  // The picture file: the album's folder joined with the name, or the own location.
  std::string FullPath() const;

  void Write(ofile& file);
  void SetMemo(const std::string& text);
  void AddKeyword(const std::string& text);
  void RemoveKeyword(const std::string& text);
  void SetKeywords(const PhxKeyword& keywords);
  std::string GetExifText() const;
  double GetRotationDegrees() const;
  uint32_t GetEditorFlags() const { return 0; }
  void SetFoundFlag(bool on);

  // Thumbnails.
  void EnsureThumbnail();
  void SetRotation(uint32_t code);

  // The picture behind the entry: a file in the album's folder, a file at the entry's own
  // location, or a part of a parts library found again by its slot.
  bool IsPart() const { return (record_.flags & kItemPart) != 0; }
  std::string GetFullPath() const { return FullPath(); }
  void GetLocation(PathInfo& out, bool locate) const;
  int GetPartIndex() const;
  // The recorded size; parts of the graphics family's libraries are recorded at 180 dpi and
  // given at the screen's resolution.
  void GetPixelSize(int32_t& width, int32_t& height) const;
  // A part whose library is of the graphics family's part formats.
  bool IsClipArtPart() const;
  bool FileExists() const;
  bool IsFileChanged() const;
  bool IsSameFile(PhxItemInfo& other, bool locateFirst);
  bool IsAtPath(const char* path, bool locateFirst);
  bool IsAtLocation(const PathInfo& location) const;
  PhxItemInfo* FindSameLocation(const PathInfo& location);
  bool LocateOwnPath(bool ask);
  bool CheckReachable(bool ask);
  bool FindMovedFile();
  void SetOwnPath(const char* path);

  // Rebuilding the entry from its picture when the picture's stamp changed (or a refresh
  // is forced by flag 0x04). The callback hears of the entry before it is rebuilt. A
  // failure leaves the entry as it was and goes into the error list.
  using RefreshCallback = void (*)(void* context, PhxItemInfo* entry);
  bool RefreshFromFile(AlbumErrorList* errors, RefreshCallback callback = nullptr, void* context = nullptr);
  bool RefreshFromFoundFile(const FoundFile& found, AlbumErrorList* errors, RefreshCallback callback = nullptr,
                            void* context = nullptr);
  bool RefreshFromPart(PartsLibrary& parts, uint16_t date, uint16_t time, AlbumErrorList* errors,
                       RefreshCallback callback = nullptr, void* context = nullptr);

  // The whole picture, turned by the entry's rotation. The options word is the format's,
  // which the converter may change.
  void LoadPicture(ImageRecord& image, int32_t option, uint32_t* options = nullptr,
                   XTNDProgressProc progress = nullptr);
  void LoadPictureQuiet(ImageRecord& image, int32_t option) { LoadPicture(image, option); }
  void LoadPictureSized(ImageRecord& image, int width, int height, int32_t option);
  // The picture for display (Photo CD and FlashPix files at their display level).
  void LoadPreview(ImageRecord& image, XTNDProgressProc progress = nullptr);
  // A picture file that its converter reads as an enhanced metafile (never a part).
  bool CanReadAsMetafile() const;
  // The picture as an enhanced metafile, owned by the caller; 12006 when it cannot be.
  HENHMETAFILE ReadMetafile(int32_t option, XTNDProgressProc progress = nullptr);
  // A clip-art part's clip data as a global memory block owned by the caller; 12006 for any
  // other entry, 12300 when the part is gone.
  HGLOBAL GetPartClipData();
  // Hands the picture to the program's clipboard owner; true when the owner took it.
  bool PutOnClipboard(XTNDProgressProc progress = nullptr);
  // Opens the picture outside the album program: a movie with its associated program, a
  // photo in the retouch program when the preference asks for it, else through the shell.
  // Nothing for parts.
  void OpenInEditor();
  // Renames the picture file (or the part in its library); the album must allow it.
  void Rename(const char* newName, bool onlyWhenDifferent);

 private:
  // The album's pictures missing from oldFolder that have a file of their name in newFolder
  // point there (no twin of the album pointing there already).
  void FollowToFoundFolder(const std::string& oldFolder, const std::string& newFolder);
  void Init(PhxCategory* album);
  void ReadPictureInformation(const std::string& path, bool rotateFromExif, uint32_t& rotation);
  void ReadPictureInformation(XTDList* formats, const std::string& path, bool rotateFromExif, uint32_t& rotation);
  // Size, resolution and colours from a converter's picture description.
  static void TakePictureInfo(ItemRecord& record, const XTNDPicture& info);
  void FillHeader();
  void TakeFoundFile(const EntryMaking& making, const FoundFile& found, const ImageRecord* thumbnail,
                     uint32_t rotation);
  void FreeThumbnail();
  void MarkChanged();
  void ReadThumbnail();
  void MakeUnturnedThumbnail(ImageRecord& out) const;
  void MakeOwnThumbnail();
  void TurnNewThumbnail(uint32_t rotation);
  void CommitRefresh(const ItemRecord& record, ImageRecord& thumbnail);
  std::string LibraryPath() const;
  // Runs the making of a new entry; on failure frees what was made and passes the failure
  // on without the entry joining its album, else appends the entry.
  template <class F>
  void Build(F&& make);

  // A text of the entry: a string of its own, or, for an entry read from an index file, the
  // bytes kept in a text block of the read. Those become the string when it is first asked
  // for: reading a large catalog reads a memo (and an Exif text) for each picture, and a
  // string of each would cost a call on the heap for each, to be paid again when it ends.
  // Window thread only, as the entries are.
  class Text {
   public:
    Text() = default;
    ~Text() { Let(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    const std::string& String() const;
    const char* Bytes() const { return kept_ ? kept_ : string_.c_str(); }
    size_t Size() const { return kept_ ? size_ : string_.size(); }
    bool Empty() const { return Size() == 0; }
    bool Is(const std::string& text) const;
    Text& operator=(const std::string& text);
    Text& operator=(const char* text);
    void Clear();
    // Reads a stored text (a 32-bit length and that many bytes) as ifile::ReadString does,
    // into room of the reader's text block: an empty text takes none.
    void Read(ifile& file, BlockReader& blocks);
    // Writes it as ofile::WriteString does.
    void Write(ofile& file) const;

   private:
    // Lets the text block go, and the bytes kept in it.
    void Let() const;
    mutable std::string string_;
    mutable const char* kept_ = nullptr;
    mutable uint32_t size_ = 0;
    mutable TextBlock* block_ = nullptr;
  };

  PhxCategory* album_ = nullptr;
  ItemRecord record_;
  std::unique_ptr<PathInfo> location_;
  ThumbnailHeader header_;
  // Held in the entry: reading a large catalog makes one entry per picture, and the
  // heap's calls, not the bytes, are what each costs.
  ImageRecord thumbnail_{};
  Text memo_;
  bool shown_ = true;
  bool marked_ = false;
  PhxKeyword keywords_;
  int64_t thumbnailOffset_ = -1;
  Text exif_;
};

// The rotation code that an Exif text's orientation line asks for; 0 when none.
uint32_t ExifRotationCode(const char* text);
// Lets waiting messages of the window thread through while many pictures are added, unless
// there is no application or the program runs its set-up.
void PumpMessagesUnlessSetup(const PhxData& catalog);
// Copies source over target when the source exists (also a hidden or system file); false
// only when that copy fails.
bool CopyFileIfPresent(const char* source, const char* target);
// The index-file path kept inside a photo folder: the folder of path joined with the
// program file's base name and ".QAN".
std::string ItemFilePathInFolder(const char* path);
// Whether a stored entry name stays inside the album's folder when joined to it.
bool IsSafeEntryName(const char* name);

// Thumbnails of entries.
void MakeThumbnail(const char* path, ImageRecord& picture, const PhxCategory& album);
// The same from the converters and an album's flags (kAlbumThumbnailFlags), on any thread.
void MakeThumbnail(const char* path, ImageRecord& picture, XTDList* formats, uint32_t albumFlags);
// The thumbnail box of the album's settings (96 or 144 pixels a side).
int32_t ThumbnailBoxOf(const PhxCategory& album);
// A whole picture made a thumbnail: fitted into the album's box, colours reduced as set.
void FitWholePictureAsThumbnail(ImageRecord& picture, const PhxCategory& album);
void FitWholePictureAsThumbnail(ImageRecord& picture, uint32_t albumFlags);
// Packs a plane and writes it; returns the packed size.
int32_t WritePackedBytes(ofile& file, const uint8_t* bytes, size_t count);
// Reads packedSize bytes and unpacks them into out (never beyond outSize).
void ReadPackedBytes(ifile& file, uint8_t* out, size_t outSize, size_t packedSize);
// Turns a thumbnail by a rotation code (0x08 clockwise, 0x10 counter-clockwise, 0x18 half).
void TurnPictureByCode(ImageRecord& picture, uint32_t code);
// The turn that leads from one rotation code to another.
uint32_t RotationBetweenCodes(uint32_t from, uint32_t to);

// All entries of an album in list order, as a pointer array (empty with no album). The
// array holds pointers only: the entries stay the album's.
class PhxItemInfoPtrArray : public ptr_array<PhxItemInfo> {
 public:
  explicit PhxItemInfoPtrArray(PhxCategory* album);
};
