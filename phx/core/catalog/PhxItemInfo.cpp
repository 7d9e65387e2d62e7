#include "phx/core/catalog/PhxItemInfo.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "albumconverters/ExifInfo.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"

namespace {



// The bytes that pad each row to four are stored with the thumbnail. A thumbnail made here
// from a photo has them cleared, so that the index file holds nothing of what the memory
// held before and the same photos always give the same file.
void ClearRowPadding(ImageRecord& t) {
  const size_t used = (static_cast<size_t>(t.width) * t.bits + 7) / 8;
  if (!t.pixels || t.width <= 0 || t.rowBytes <= 0 || used >= static_cast<size_t>(t.rowBytes)) return;
  for (int32_t y = 0; y < t.height; ++y)
    std::memset(t.pixels + static_cast<size_t>(y) * t.rowBytes + used, 0, t.rowBytes - used);
}

template <class T>
void Swap(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}

}  // namespace

// Each entry's memory begins with the block it lies in, none for an entry of its own.
struct alignas(alignof(std::max_align_t)) EntryHead {
  PhxItemInfo::Block* block;
};

namespace {
// The memory of the entry block that ended last on this thread, kept for the next one of
// about its size: reading a catalog ends each album's entries before it reads the next
// album's, and a block given back to the heap has its pages taken back from the process,
// to be handed out again (zeroed) for the next album's block.
class SpareBlock {
 public:
  ~SpareBlock() { ::operator delete(memory_); }
  // Memory of at least `bytes` bytes, the spare when it is not more than twice that, with
  // its size in `got`.
  void* Take(size_t bytes, size_t& got) {
    if (memory_ && bytes_ >= bytes && bytes_ / 2 <= bytes) {
      got = bytes_;
      return std::exchange(memory_, nullptr);
    }
    got = bytes;
    return ::operator new(bytes);
  }
  void Give(void* memory, size_t bytes) {
    if (memory_ && bytes_ >= bytes) {
      ::operator delete(memory);
      return;
    }
    ::operator delete(memory_);
    memory_ = memory;
    bytes_ = bytes;
  }

 private:
  void* memory_ = nullptr;
  size_t bytes_ = 0;
};
thread_local SpareBlock tSpareBlock;
}  // namespace

class PhxItemInfo::Block {
 public:
  // A block of room for `slots` entries at least, held by its reader until the reader lets
  // it go.
  static Block* Make(int32_t slots) {
    size_t bytes = 0;
    void* memory = tSpareBlock.Take(kHeadBytes + static_cast<size_t>(slots) * kSlotBytes, bytes);
    return new (memory) Block(static_cast<int32_t>((bytes - kHeadBytes) / kSlotBytes), bytes);
  }
  bool Full() const { return used_ == slots_; }
  void* Take() {
    unsigned char* slot =
        reinterpret_cast<unsigned char*>(this) + kHeadBytes + static_cast<size_t>(used_++) * kSlotBytes;
    holders_.fetch_add(1, std::memory_order_relaxed);
    return new (slot) EntryHead{this};
  }
  // One holder (an entry, or the reader) is done with the block; the last frees it.
  void Release() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const size_t bytes = bytes_;
      this->~Block();
      tSpareBlock.Give(this, bytes);
    }
  }
  static constexpr size_t kSlotBytes =
      (sizeof(EntryHead) + sizeof(PhxItemInfo) + alignof(EntryHead) - 1) / alignof(EntryHead) * alignof(EntryHead);

 private:
  Block(int32_t slots, size_t bytes) : bytes_(bytes), slots_(slots) {}
  static constexpr size_t kHeadBytes = 64;
  size_t bytes_;
  // Entries may end on any thread (an entry made for a worker's hand-over is one of its
  // own, but the count costs little either way).
  std::atomic<int32_t> holders_{1};
  int32_t slots_;
  int32_t used_ = 0;
};
static_assert(sizeof(PhxItemInfo::Block) <= 64, "the block's head fits before its first slot");

namespace {
// Entries of one block at most: an index file that announces more than it holds takes no
// more memory ahead of its entries than this many.
constexpr int32_t kBlockSlots = 1024;
}  // namespace

void* PhxItemInfo::BlockReader::Take(size_t size) {
  if (size != sizeof(PhxItemInfo)) return PhxItemInfo::operator new(size);
  if (!block_ || block_->Full()) {
    Block* next = Block::Make(std::min(std::max(left_, 1), kBlockSlots));
    if (block_) block_->Release();
    block_ = next;
  }
  --left_;
  return static_cast<EntryHead*>(block_->Take()) + 1;
}

// Texts of entries read together, one after another; held by its reader and by each text
// in it, the last of them frees it.
class PhxItemInfo::TextBlock {
 public:
  static TextBlock* Make(size_t capacity) {
    void* memory = ::operator new(sizeof(TextBlock) + capacity);
    return new (memory) TextBlock(capacity);
  }
  // Room for `bytes` more bytes, held then by the caller; null when the block has not room.
  char* Take(size_t bytes) {
    if (capacity_ - used_ < bytes) return nullptr;
    char* room = reinterpret_cast<char*>(this + 1) + used_;
    used_ += bytes;
    holders_.fetch_add(1, std::memory_order_relaxed);
    return room;
  }
  void Release() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~TextBlock();
      ::operator delete(this);
    }
  }

 private:
  explicit TextBlock(size_t capacity) : capacity_(capacity) {}
  size_t capacity_;
  size_t used_ = 0;
  // As the entry blocks' count: an entry may end on another thread than its read.
  std::atomic<int32_t> holders_{1};
};

namespace {
// A first text block of this many bytes an entry (an entry's memo and keywords mostly), each
// later one twice the one before up to the largest; a text too long for that has a block
// of its own.
constexpr size_t kTextBytesPerEntry = 64;
constexpr size_t kSmallestTextBlock = 1024;
constexpr size_t kLargestTextBlock = 64 * 1024;
}  // namespace

char* PhxItemInfo::BlockReader::TakeText(size_t bytes, TextBlock*& holder) {
  if (char* room = text_ ? text_->Take(bytes) : nullptr) {
    holder = text_;
    return room;
  }
  if (bytes > kLargestTextBlock) {
    // A text too long for a shared block has one of its own, held by the text alone.
    TextBlock* own = TextBlock::Make(bytes);
    char* room = own->Take(bytes);
    own->Release();
    holder = own;
    return room;
  }
  textBytes_ = textBytes_ ? std::min(2 * textBytes_, kLargestTextBlock)
                          : std::min(std::max(kTextBytesPerEntry * static_cast<size_t>(std::max(left_, 1)),
                                              kSmallestTextBlock),
                                     kLargestTextBlock);
  textBytes_ = std::max(textBytes_, bytes);
  TextBlock* next = TextBlock::Make(textBytes_);
  if (text_) text_->Release();
  text_ = next;
  holder = text_;
  return text_->Take(bytes);
}

PhxItemInfo::BlockReader::~BlockReader() {
  if (block_) block_->Release();
  if (text_) text_->Release();
}

const std::string& PhxItemInfo::Text::String() const {
  if (kept_) {
    string_.assign(kept_, size_);
    Let();
  }
  return string_;
}

bool PhxItemInfo::Text::Is(const std::string& text) const {
  return text.size() == Size() && std::memcmp(text.data(), Bytes(), text.size()) == 0;
}

PhxItemInfo::Text& PhxItemInfo::Text::operator=(const std::string& text) {
  Let();
  string_ = text;
  return *this;
}

PhxItemInfo::Text& PhxItemInfo::Text::operator=(const char* text) {
  Let();
  string_ = text;
  return *this;
}

void PhxItemInfo::Text::Clear() {
  Let();
  string_.clear();
}

void PhxItemInfo::Text::Let() const {
  if (!block_) return;
  block_->Release();
  block_ = nullptr;
  kept_ = nullptr;
  size_ = 0;
}

void PhxItemInfo::Text::Read(ifile& file, BlockReader& blocks) {
  Clear();
  const uint32_t length = file.ReadUInt();
  if (static_cast<int64_t>(length) > file.Remaining()) ThrowMessage(kMsgReadFailed);
  if (length == 0) return;
  TextBlock* block = nullptr;
  char* room = blocks.TakeText(static_cast<size_t>(length) + 1, block);
  try {
    file.Read(room, length);
  } catch (...) {
    block->Release();
    throw;
  }
  room[length] = 0;
  kept_ = room;
  size_ = length;
  block_ = block;
}

void PhxItemInfo::Text::Write(ofile& file) const {
  file.WriteUInt(static_cast<uint32_t>(Size()));
  file.Write(Bytes(), Size());
}

void* PhxItemInfo::operator new(size_t size) {
  return new (::operator new(sizeof(EntryHead) + size)) EntryHead{nullptr} + 1;
}

void PhxItemInfo::operator delete(void* memory) {
  if (!memory) return;
  EntryHead* head = static_cast<EntryHead*>(memory) - 1;
  if (head->block)
    head->block->Release();
  else
    ::operator delete(head);
}

FoundFile FoundFileOf(const char* name, const FILETIME& lastWrite, uint32_t size) {
  FoundFile f;
  f.name = name;
  f.size = size;
  FILETIME local;
  WORD date = 0, time = 0;
  if (FileTimeToLocalFileTime(&lastWrite, &local)) FileTimeToDosDateTime(&local, &date, &time);
  f.date = date;
  f.time = time;
  return f;
}

// Names are joined to the album's folder: a separator, a drive colon or a parent step
// would lead the entry out of it. Without separators a parent step can only be the whole
// name; the system drops trailing dots and spaces, so a name of nothing else names the
// folder itself or its parent. Dots inside a name ("a..b.jpg") are a file name like any
// other: the folder scan registers such files, and their album must read back.
bool IsSafeEntryName(const char* name) {
  if (!name || !*name) return false;
  bool onlyDotsAndSpaces = true;
  for (const char* p = name; *p; p = sjis::Next(p)) {
    if (*p != '.' && *p != ' ') onlyDotsAndSpaces = false;
    if (sjis::IsLeadByte(static_cast<unsigned char>(*p))) continue;
    if (*p == '\\' || *p == '/' || *p == ':') return false;
  }
  return !onlyDotsAndSpaces;
}

// The orientation line of an Exif text: "向き", a tab and the turn asked for.
uint32_t ExifRotationCode(const char* text) {
  if (!text) return 0;
  static const char kKey[] = "向き\t";
  struct Turn {
    const char* text;
    uint32_t code;
  };
  static const Turn kTurns[] = {{"右90度回転", kRotateClockwise}, {"180度回転", kRotateHalf},
                                {"左90度回転", kRotateCounterClockwise}};
  const size_t keyLen = std::strlen(kKey);
  for (const char* p = text; *p; p = sjis::Next(p)) {
    if (std::strncmp(p, kKey, keyLen) != 0) continue;
    const char* value = p + keyLen;
    for (const Turn& t : kTurns)
      if (std::strncmp(value, t.text, std::strlen(t.text)) == 0) return t.code;
  }
  return 0;
}

bool CopyFileIfPresent(const char* source, const char* target) {
  const DWORD a = GetFileAttributesA(source);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return true;
  return CopyFileA(source, target, FALSE) != 0;
}

std::string ItemFilePathInFolder(const char* path) {
  return JoinPath(GetFolderOf(path).c_str(), ProgramIndexFileName().c_str());
}

// Keeps the windows alive while many pictures are added; the set-up run has none to keep.
void PumpMessagesUnlessSetup(const PhxData& catalog) {
  if (!GetAppLink() || catalog.Folders().setupRun) return;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

template <class F>
void PhxItemInfo::Build(F&& make) {
  try {
    make();
  } catch (...) {
    FreeThumbnail();
    throw;
  }
  album_->Items().Append(this);
}

void PhxItemInfo::Init(PhxCategory* album) {
  album_ = album;
  std::memset(&record_, 0, sizeof record_);
  std::memset(&header_, 0, sizeof header_);
  ClearImage(thumbnail_);
}

void PhxItemInfo::FreeThumbnail() {
  FreeImage(thumbnail_);
  std::memset(&header_, 0, sizeof header_);
}

void PhxItemInfo::MarkChanged() { album_->SetChanged(true); }

// Reading skips the thumbnail block after checking that it lies inside the file; the
// thumbnail itself is read when it is first needed.
PhxItemInfo::PhxItemInfo(PhxCategory* album, ifile& file, int64_t fileLength, int64_t offset, BlockReader& blocks)
    : obj_list_item(nullptr) {
  // The record is read whole over itself (an entry whose read fails is never made), so
  // only the rest starts cleared.
  album_ = album;
  std::memset(&header_, 0, sizeof header_);
  ClearImage(thumbnail_);
  file.Read(&record_, sizeof record_);
  record_.name[255] = 0;
  // Only the parts of a parts album name no file; a part flag in any other album does not
  // spare its name the check, since that name is joined to the album's folder.
  const bool part = (record_.flags & kItemPart) && album->Kind() == kPartsAlbum;
  if (!part && !IsSafeEntryName(record_.name)) ThrowMessage(kMsgReadFailed);
  if (album->Kind() == kReferenceAlbum) {
    location_ = std::make_unique<PathInfo>();
    location_->SetFolder(false);
    location_->Read(file);
  }
  if (!(record_.flags & kItemNoThumbnail)) {
    thumbnailOffset_ = location_ ? file.Tell() : offset + static_cast<int64_t>(sizeof record_);
    file.Read(&header_, sizeof header_);
    int64_t paletteBytes = 0;
    if (header_.bitsPerPixel == 1)
      paletteBytes = 8;
    else if (header_.bitsPerPixel == 8)
      paletteBytes = 4 * static_cast<int64_t>(header_.paletteEntries);
    const int64_t end = thumbnailOffset_ + static_cast<int64_t>(sizeof header_) + paletteBytes + header_.packedSize;
    if (header_.paletteEntries < 0 || header_.paletteEntries > 256 || header_.packedSize < 0 || end > fileLength)
      ThrowMessage(kMsgReadFailed);
    file.Seek(end, 0);
    std::memset(&header_, 0, sizeof header_);
  }
  memo_.Read(file, blocks);
  ReadKeywords(file, keywords_);
  if (record_.flags & kItemHasExif) {
    try {
      exif_.Read(file, blocks);
    } catch (const std::exception&) {
      exif_.Clear();
      record_.flags &= ~kItemHasExif;
    }
  }
  album->Items().Append(this);
}

void PhxItemInfo::TakePictureInfo(ItemRecord& record, const XTNDPicture& info) {
  record.width = static_cast<int32_t>(info.width);
  record.height = static_cast<int32_t>(info.height);
  record.xResolution = static_cast<int32_t>(info.xResolution);
  record.yResolution = static_cast<int32_t>(info.yResolution);
  record.colorType = static_cast<int32_t>(info.colorType);
  record.bitsPerPixel = static_cast<int32_t>(info.bitsPerPixel);
  record.colors = static_cast<int32_t>(info.paletteEntries);
}

void PhxItemInfo::ReadPictureInformation(const std::string& path, bool rotateFromExif, uint32_t& rotation) {
  ReadPictureInformation(album_->Catalog()->Formats(), path, rotateFromExif, rotation);
}

void PhxItemInfo::ReadPictureInformation(XTDList* formats, const std::string& path, bool rotateFromExif,
                                         uint32_t& rotation) {
  if (!formats || formats->IndexOfFile(path.c_str()) < 0) ThrowMessage(kMsgNotThisFormat);
  XTNDPicture info;
  std::memset(&info, 0, sizeof info);
  formats->ReadInfo(path.c_str(), &info);
  TakePictureInfo(record_, info);
  uint32_t typeFlags = formats->FileTypeFlags(path.c_str());
  ExifInfo exif;
  if (typeFlags & kFileTypeExif) {
    try {
      formats->ReadExifInfo(path.c_str(), exif);
    } catch (const std::exception&) {
      exif.Reset();
      typeFlags &= ~kFileTypeExif;
    }
  }
  record_.fileTypeFlags = typeFlags;
  record_.shotDate = exif.date;
  record_.shotTime = exif.time;
  if (exif.text && *exif.text) {
    exif_ = exif.text;
    record_.flags |= kItemHasExif;
    if (rotateFromExif) rotation = ExifRotationCode(exif_.Bytes());
  } else {
    exif_.Clear();
    record_.flags &= ~kItemHasExif;
  }
  char title[256] = {};
  formats->ReadInfoRaw(path.c_str(), title);
  title[255] = 0;
  memo_ = title;
}

EntryMaking EntryMaking::Of(const PhxCategory& album) {
  EntryMaking making;
  making.formats = album.Catalog()->Formats();
  making.folder = album.PathText();
  making.albumFlags = album.Record().flags & kAlbumThumbnailFlags;
  return making;
}

bool EntryMaking::SameAs(const EntryMaking& other) const {
  return formats == other.formats && folder == other.folder &&
         (albumFlags & kAlbumThumbnailFlags) == (other.albumFlags & kAlbumThumbnailFlags);
}

void PhxItemInfo::TakeFoundFile(const EntryMaking& making, const FoundFile& found, const ImageRecord* thumbnail,
                                uint32_t rotation) {
  CopyRecordName(record_.name, found.name.c_str());
  record_.fileSize = found.size;
  record_.date = found.date;
  record_.time = found.time;
  const std::string path = JoinWithBackslash(making.folder.c_str(), found.name.c_str());
  ReadPictureInformation(making.formats, path, thumbnail == nullptr, rotation);
  rotation &= kItemRotationMask;
  if (rotation) {
    record_.flags = (record_.flags & ~kItemRotationMask) | rotation;
    if (rotation == kRotateClockwise || rotation == kRotateCounterClockwise) {
      Swap(record_.width, record_.height);
      Swap(record_.xResolution, record_.yResolution);
    }
  }
  if (thumbnail) {
    CopyImage(thumbnail_, *thumbnail);
  } else {
    MakeThumbnail(path.c_str(), thumbnail_, making.formats, making.albumFlags);
    TurnNewThumbnail(rotation);
    ClearRowPadding(thumbnail_);
  }
  FillHeader();
}

PhxItemInfo::PhxItemInfo(PhxCategory* album, const FoundFile& found, const ImageRecord* thumbnail,
                         uint32_t rotation)
    : obj_list_item(nullptr) {
  Init(album);
  Build([&] {
    TakeFoundFile(EntryMaking::Of(*album), found, thumbnail, rotation);
    PumpMessagesUnlessSetup(*album->Catalog());
  });
}

PhxItemInfo::PhxItemInfo(PhxCategory* album, const FoundFile& found, Detached) : obj_list_item(nullptr) {
  Init(album);
  try {
    TakeFoundFile(EntryMaking::Of(*album), found, nullptr, 0);
  } catch (...) {
    FreeThumbnail();
    throw;
  }
}

PhxItemInfo::PhxItemInfo(const EntryMaking& making, const FoundFile& found) : obj_list_item(nullptr) {
  Init(nullptr);
  try {
    TakeFoundFile(making, found, nullptr, 0);
  } catch (...) {
    FreeThumbnail();
    throw;
  }
}

void PhxItemInfo::AttachToAlbum() {
  PumpMessagesUnlessSetup(*album_->Catalog());
  album_->Items().Append(this);
}

void PhxItemInfo::AttachTo(PhxCategory* album) {
  album_ = album;
  AttachToAlbum();
}

PhxItemInfo::PhxItemInfo(PhxCategory* album, const char* path) : obj_list_item(nullptr) {
  Init(album);
  Build([&] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ThrowMessage(kMsgNoSuchFile);
    const FoundFile found = FoundFileOf("", data.ftLastWriteTime, data.nFileSizeLow);
    record_.fileSize = found.size;
    record_.date = found.date;
    record_.time = found.time;
    location_ = std::make_unique<PathInfo>();
    location_->SetFolder(false);
    location_->SetPath(path);
    CopyRecordName(record_.name, GetFileNameOf(path).c_str());
    uint32_t rotation = 0;
    ReadPictureInformation(path, false, rotation);
    MakeThumbnail(path, thumbnail_, *album);
    PumpMessagesUnlessSetup(*album->Catalog());
    FillHeader();
  });
}

PhxItemInfo::PhxItemInfo(PhxCategory* album, PhxItemInfo& source) : obj_list_item(nullptr) {
  Init(album);
  Build([&] {
    record_ = source.record_;
    memo_ = source.memo_.String();
    keywords_.Assign(source.keywords_);
    if ((source.record_.flags & kItemHasExif) && !source.exif_.Empty()) {
      exif_ = source.exif_.String();
    } else {
      exif_.Clear();
      record_.flags &= ~kItemHasExif;
    }
    location_ = std::make_unique<PathInfo>();
    location_->SetFolder(false);
    location_->SetPath(source.FullPath().c_str());
    const uint32_t settings = album->Record().flags & kAlbumThumbnailFlags;
    const uint32_t sourceSettings = source.album_->Record().flags & kAlbumThumbnailFlags;
    // Other thumbnail settings make the thumbnail again where the picture can be reached:
    // a part's from its library, which fails when the part has gone from it.
    if (settings != sourceSettings && CheckReachable(false)) {
      MakeUnturnedThumbnail(thumbnail_);
      record_.flags &= ~kItemNoThumbnail;
      TurnNewThumbnail(record_.flags & kItemRotationMask);
    } else {
      source.EnsureThumbnail();
      if (!(source.record_.flags & kItemNoThumbnail)) {
        CopyImage(thumbnail_, source.thumbnail_);
        record_.flags &= ~kItemNoThumbnail;
      } else {
        CopyImage(thumbnail_, album->Catalog()->BlankThumbnail());
        record_.flags |= kItemNoThumbnail;
      }
    }
    FillHeader();
    record_.flags &= ~kItemFound;
  });
}

PhxItemInfo::~PhxItemInfo() {
  if (album_)
    if (AlbumViewers* viewers = album_->GetViewerManager()) viewers->CloseFor(this);
  FreeThumbnail();
}

// A failed turn of a new thumbnail leaves it as it was made.
void PhxItemInfo::TurnNewThumbnail(uint32_t rotation) {
  try {
    TurnPictureByCode(thumbnail_, rotation);
  } catch (const std::exception&) {
  }
}

// The own location; else a parts album's library file; else the album's folder and the name.
std::string PhxItemInfo::FullPath() const {
  if (location_) return location_->Path();
  std::string library;
  if (album_->GetLibraryPath(library)) return library;
  return JoinWithBackslash(album_->PathText().c_str(), record_.name);
}

void PhxItemInfo::FillHeader() {
  const ImageRecord& t = thumbnail_;
  header_.width = t.width;
  header_.height = t.height;
  header_.bitsPerPixel = t.bits;
  header_.paletteEntries = t.bits == 24 ? 0 : PaletteSize(t);
  header_.rowBytes = t.rowBytes;
  header_.keyColor = t.keyColour;
}

// The reader reads a location for every entry of a reference album and for no other, so
// the writer follows the album's kind: an entry of a reference album always carries one.
void PhxItemInfo::Write(ofile& file) {
  file.Write(&record_, sizeof record_);
  if (album_->Kind() == kReferenceAlbum) {
    if (!location_) {
      location_ = std::make_unique<PathInfo>();
      location_->SetFolder(false);
      location_->SetPath(FullPath().c_str());
    }
    location_->Write(file);
  }
  if (!(record_.flags & kItemNoThumbnail)) {
    const ImageRecord& t = thumbnail_;
    const int64_t start = file.Tell();
    file.Write(&header_, sizeof header_);
    const int colours = t.bits == 1 ? 2 : t.bits == 8 ? header_.paletteEntries : 0;
    for (int i = 0; i < colours; ++i) {
      const PaletteEntry& e = t.palette[i];
      file.WriteUInt(e.red | (e.green << 8) | (e.blue << 16));
    }
    const int32_t packed = WritePackedBytes(file, t.pixels, static_cast<size_t>(t.rowBytes) * t.height);
    header_.packing = 1;
    header_.packedSize = packed;
    file.Seek(start, 0);
    file.Write(&header_, sizeof header_);
    file.Seek(0, 2);
  }
  memo_.Write(file);
  WriteKeywords(file, keywords_);
  if (record_.flags & kItemHasExif) exif_.Write(file);
  file.Flush();
}

void PhxItemInfo::SetMemo(const std::string& text) {
  if (memo_.Is(text)) return;
  memo_ = text;
  MarkChanged();
}

void PhxItemInfo::AddKeyword(const std::string& text) {
  if (keywords_.Add(text)) MarkChanged();
}

void PhxItemInfo::RemoveKeyword(const std::string& text) {
  keywords_.Remove(text);
  MarkChanged();
}

void PhxItemInfo::SetKeywords(const PhxKeyword& keywords) {
  keywords_.Assign(keywords);
  MarkChanged();
}

std::string PhxItemInfo::GetExifText() const {
  if (!(record_.flags & kItemHasExif) || exif_.Empty()) return std::string();
  try {
    PhxExifItems items(exif_.Bytes());
    return items.DisplayText();
  } catch (const std::exception&) {
    return std::string();
  }
}

double PhxItemInfo::GetRotationDegrees() const {
  switch (record_.flags & kItemRotationMask) {
    case kRotateCounterClockwise: return 90.0;
    case kRotateHalf: return 180.0;
    case kRotateClockwise: return 270.0;
    default: return 0.0;
  }
}

void PhxItemInfo::SetFoundFlag(bool on) {
  if (on)
    record_.flags |= kItemFound;
  else
    record_.flags &= ~kItemFound;
}

// Sized once and filled by index: the entries of a list are distinct, so the one-of-each
// test of Add, a walk of the array per entry, would only cost time.
PhxItemInfoPtrArray::PhxItemInfoPtrArray(PhxCategory* album)
    : ptr_array<PhxItemInfo>(album ? album->Items().Count() : 0) {
  if (!album) return;
  int i = 0;
  for (PhxItemInfo* item = album->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next()))
    SetAt(i++, item);
}
