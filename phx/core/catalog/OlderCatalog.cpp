/*
 * Reads the older library's files in stages and converts its albums into catalog albums.
 * Constructing a ZkbDatabase loads the album and sub-folder lists; an album's entries are in
 * memory only while a Reference to it lives, and an entry's pixels only while a RefItemIcon does.
 * ImportOlderCatalog takes the albums one by one: it makes the new album, holds the old one
 * loaded, converts entry by entry, writes the index file and drops the entries again. Damaged data
 * is reported by exceptions, except that an unreadable thumbnail merely leaves its entry without
 * one.
 */
#include "phx/core/catalog/OlderCatalog.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxText.h"
#include "albumbase/ifile.h"
#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

const char kAlbumListName[] = "ZKB.QAK";
const char kSubFolderListName[] = "ZKB.QRZ";
const char kTagSubFolders[] = "ZKSUBFLD";
// Thumbnails are at most the large box; a stored one far beyond it is damaged.
constexpr int32_t kMaxIconSide = 1024;

// Reads a head and checks kind, product, check value and both versions.
void ReadCheckedHead(ifile& file, const char* kind) {
  common_file_head head;
  file.Read(&head, sizeof head);
  if (!IsOwnFileHeader(&head, kind)) ThrowMessage(kMsgUnsupportedFormat);
  if (head.version != 1 || head.type != 1) ThrowMessage(kMsgNotThisFormat);
}

// The offset table of a list: each offset must lie inside the file, past the table.
std::vector<int32_t> ReadOffsets(ifile& file, int64_t length, uint32_t minBytesEach) {
  // Each element needs its 4-byte offset and at least its fixed record, so for entries the count
  // is read against 4 + 384 = 388 bytes apiece.
  const int32_t count = file.ReadCount(4 + minBytesEach);
  std::vector<int32_t> offsets(static_cast<size_t>(count));
  if (count) file.Read(offsets.data(), 4 * offsets.size());
  const int64_t tableEnd = file.Tell();
  // The end test subtracts, in 64 bits, so a large offset cannot overflow it. With a length of
  // 1000 and a 384-byte minimum, offset 616 still passes and 617 fails; a negative offset fails
  // against the table end.
  for (int32_t offset : offsets)
    if (offset < tableEnd || length - offset < static_cast<int64_t>(minBytesEach)) ThrowMessage(kMsgReadFailed);
  return offsets;
}

// The stored date and time are universal time; entries keep local time.
void UniversalToLocal(uint16_t& date, uint16_t& time) {
  // The results go to separate variables, so if one of the conversions fails, as for a date with
  // month 0, date and time both keep their stored values.
  FILETIME universal, local;
  WORD d = 0, t = 0;
  if (DosDateTimeToFileTime(date, time, &universal) && FileTimeToLocalFileTime(&universal, &local) &&
      FileTimeToDosDateTime(&local, &d, &t)) {
    date = d;
    time = t;
  }
}

// Bytes between a thumbnail's header and its packed pixels, at 4 per colour: 8 for 1 bit, 64 for 8
// bits with 16 entries, 0 for other depths.
int64_t PaletteBytesOf(const ThumbnailHeader& h) {
  if (h.bitsPerPixel == 1) return 8;
  if (h.bitsPerPixel == 8) return 4 * static_cast<int64_t>(h.paletteEntries);
  return 0;
}

}  // namespace

// ---- entries -------------------------------------------------------------------------------

ZkbItemInfo::ZkbItemInfo(ZkbCategory* album, ifile& file, int64_t length) : obj_list_item(nullptr), album_(album) {
  // The destructor frees icon_ even if no thumbnail was ever loaded, so it has to start out
  // cleared.
  ClearImage(icon_);
  file.Read(&record_, sizeof record_);
  // The stored name may fill all 256 bytes without a terminator.
  record_.name[255] = 0;
  UniversalToLocal(record_.date, record_.time);
  if (!(record_.flags & kZkbNoThumbnail)) {
    // Only the position is kept for LoadIcon; the header is read here just to step over the
    // thumbnail to the memo. An 8-bit one with 256 colours and 500 packed bytes puts the memo 1024
    // + 500 = 1524 bytes after the header.
    thumbnailOffset_ = file.Tell();
    ThumbnailHeader h;
    file.Read(&h, sizeof h);
    // Negative counts would move the computed end backwards and slip past the length test below.
    if (h.paletteEntries < 0 || h.paletteEntries > 256 || h.packedSize < 0) ThrowMessage(kMsgReadFailed);
    const int64_t end = thumbnailOffset_ + static_cast<int64_t>(sizeof h) + PaletteBytesOf(h) + h.packedSize;
    if (end > length) ThrowMessage(kMsgReadFailed);
    file.Seek(end, 0);
  }
  file.ReadString(memo_);
  ReadKeywords(file, keywords_);
}

ZkbItemInfo::~ZkbItemInfo() { FreeImage(icon_); }

// A thumbnail that cannot be read leaves the entry without one from then on.
void ZkbItemInfo::LoadIcon() {
  if (!HasThumbnail()) return;
  try {
    // The file is opened anew, possibly long after the constructor measured the thumbnail, so the
    // bounds are checked again along with the size and depth needed for the allocation.
    ifile file(album_->GetIconFilePath().c_str());
    const int64_t length = FileLength(file);
    file.Seek(thumbnailOffset_, 0);
    ThumbnailHeader h;
    file.Read(&h, sizeof h);
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxIconSide || h.height > kMaxIconSide ||
        (h.bitsPerPixel != 1 && h.bitsPerPixel != 8 && h.bitsPerPixel != 24) || h.paletteEntries < 0 ||
        h.paletteEntries > 256 || h.packedSize < 0 ||
        thumbnailOffset_ + static_cast<int64_t>(sizeof h) + PaletteBytesOf(h) + h.packedSize > length)
      ThrowMessage(kMsgReadFailed);
    ClearImage(icon_);
    icon_.width = h.width;
    icon_.height = h.height;
    icon_.bits = static_cast<uint16_t>(h.bitsPerPixel);
    // A stored count of 0 gives the image 256 palette entries, although no colour words follow in
    // the file; PaletteBytesOf counts 0 bytes for it too.
    icon_.paletteCount = h.bitsPerPixel == 8 ? (h.paletteEntries ? h.paletteEntries : 256) : 0;
    icon_.keyColour = h.keyColor;
    AllocImage(icon_);
    // Pixels are unpacked for packing 1 only; with another value the image stays zeroed.
    std::memset(icon_.pixels, 0, static_cast<size_t>(icon_.pixelBytes));
    // A 1-bit thumbnail has two colour words but a paletteCount of 0: they are read and dropped,
    // so that the file stands at the packed pixels afterwards.
    const int colours = h.bitsPerPixel == 1 ? 2 : h.bitsPerPixel == 8 ? h.paletteEntries : 0;
    for (int i = 0; i < colours; ++i) {
      const uint32_t word = file.ReadUInt();
      if (i < icon_.paletteCount)
        icon_.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(word & 0xFF),
                            static_cast<uint8_t>((word >> 8) & 0xFF), static_cast<uint8_t>((word >> 16) & 0xFF)};
    }
    if (h.packing == 1)
      ReadPackedBytes(file, icon_.pixels, static_cast<size_t>(icon_.pixelBytes), static_cast<size_t>(h.packedSize));
  } catch (const std::exception&) {
    FreeImage(icon_);
    ClearImage(icon_);
    // The flag makes HasThumbnail false, so later holders do not try the damaged data again. It
    // changes the record in memory only.
    record_.flags |= kZkbNoThumbnail;
  }
}

// Holders are counted: the first loads the pixels, further ones share them, and the last to go
// frees them. Icon() must not be used beyond that.
ZkbItemInfo::RefItemIcon::RefItemIcon(ZkbItemInfo& entry) : entry_(entry) {
  if (entry_.iconCount_++ == 0) entry_.LoadIcon();
}

ZkbItemInfo::RefItemIcon::~RefItemIcon() {
  if (--entry_.iconCount_ == 0) {
    FreeImage(entry_.icon_);
    ClearImage(entry_.icon_);
  }
}

// ---- albums and sub-folders ------------------------------------------------------------------

ZkbCategory::ZkbCategory(ZkbDatabase* database, ifile& file) : obj_list_item(nullptr), database_(database) {
  file.Read(&record_, sizeof record_);
  record_.name[255] = 0;
  location_.SetFolder(true);
  // A kind 1 record has no location after it; reading one would take in bytes that belong to
  // something else.
  if (record_.kind != 1) location_.Read(file);
}

// Relies on a deleted entry leaving its list, so that First() moves on to the next; the other
// clean-up loops here do the same.
ZkbCategory::~ZkbCategory() {
  while (ZkbItemInfo* e = items_.First()) delete e;
}

std::string ZkbCategory::GetIconFilePath() const {
  char name[32];
  // The mask keeps the number to five hex digits, so the name always fits the buffer: id 26 gives
  // ZKB0001A.QAN.
  std::snprintf(name, sizeof name, "ZKB%05X.QAN", static_cast<unsigned>(record_.id) & 0xFFFFFu);
  const std::string path = database_->Folder() + name;
  if (!FileExists(path.c_str())) ThrowMessage(kMsgNoSuchFile);
  return path;
}

// Null means either a kind that is not filed under a sub-folder or a number the list does not
// contain; GroupFor treats both alike.
ZkbSubGroup* ZkbCategory::FindSubGroup() const {
  if (record_.kind != 1000 && record_.kind != 1001) return nullptr;
  for (ZkbSubGroup* g = database_->SubGroups().First(); g; g = static_cast<ZkbSubGroup*>(g->Next()))
    if (g->Record().number == record_.subFolder) return g;
  return nullptr;
}

// Entries are appended in the order of the offset table. If one cannot be read, those already made
// are deleted, so the album is empty again for the next attempt.
void ZkbCategory::LoadItems() {
  ifile file(GetIconFilePath().c_str());
  const int64_t length = FileLength(file);
  ReadCheckedHead(file, kTagIndex);
  const std::vector<int32_t> offsets = ReadOffsets(file, length, sizeof(ZkbEntryRecord));
  try {
    for (int32_t offset : offsets) {
      file.Seek(offset, 0);
      items_.Append(new ZkbItemInfo(this, file, length));
    }
  } catch (...) {
    while (ZkbItemInfo* e = items_.First()) delete e;
    throw;
  }
}

ZkbCategory::Reference::Reference(ZkbCategory& album) : album_(album) {
  // Loading comes before counting: if it throws, this object's destructor does not run, and a
  // count already raised would never come down.
  if (album_.loadCount_ == 0) album_.LoadItems();
  ++album_.loadCount_;
}

ZkbCategory::Reference::~Reference() {
  // Entry pointers taken from Items() become invalid when the last holder goes.
  if (--album_.loadCount_ == 0)
    while (ZkbItemInfo* e = album_.items_.First()) delete e;
}

ZkbSubGroup::ZkbSubGroup(ifile& file) : obj_list_item(nullptr) {
  file.Read(&record_, sizeof record_);
  file.ReadString(name_);
}

// ---- the database ---------------------------------------------------------------------------

ZkbDatabase::ZkbDatabase() {
  // The folder is joined directly to the file names, so it has to arrive with its closing
  // backslash; the other constructor adds a missing one.
  if (!GetOlderProductFolder(folder_)) ThrowMessage(kMsgNoSuchFolder);
  Read();
}

ZkbDatabase::ZkbDatabase(const std::string& folder) : folder_(folder) {
  if (!EndsWithBackslash(folder_.c_str())) folder_ += '\\';
  Read();
}

ZkbDatabase::~ZkbDatabase() {
  while (ZkbSubGroup* g = subGroups_.First()) delete g;
  while (ZkbCategory* a = albums_.First()) delete a;
}

// Runs inside the constructors, where an exception means that ~ZkbDatabase is not called; the
// catch block therefore empties both lists itself. Albums can be read before the sub-folders
// because FindSubGroup looks its number up on demand.
void ZkbDatabase::Read() {
  const std::string albums = folder_ + kAlbumListName;
  const std::string subFolders = folder_ + kSubFolderListName;
  if (!FileExists(albums.c_str()) || !FileExists(subFolders.c_str())) ThrowMessage(kMsgNoSuchFile);
  try {
    {
      ifile file(albums.c_str());
      const int64_t length = FileLength(file);
      ReadCheckedHead(file, kTagCatalog);
      // The album list has 128 further bytes between its head and its offset table, which the
      // other two kinds of file do not; they are passed over unread.
      file.Seek(128, 1);
      for (int32_t offset : ReadOffsets(file, length, sizeof(ZkbAlbumRecord))) {
        file.Seek(offset, 0);
        albums_.Append(new ZkbCategory(this, file));
      }
    }
    ifile file(subFolders.c_str());
    const int64_t length = FileLength(file);
    ReadCheckedHead(file, kTagSubFolders);
    for (int32_t offset : ReadOffsets(file, length, sizeof(ZkbSubGroupRecord))) {
      file.Seek(offset, 0);
      subGroups_.Append(new ZkbSubGroup(file));
    }
  } catch (...) {
    while (ZkbSubGroup* g = subGroups_.First()) delete g;
    while (ZkbCategory* a = albums_.First()) delete a;
    throw;
  }
}

// Tests only that both files are present; constructing the database can still throw over their
// contents.
bool ZkbDatabaseExists() {
  std::string folder;
  if (!GetOlderProductFolder(folder)) return false;
  return FileExists((folder + kAlbumListName).c_str()) && FileExists((folder + kSubFolderListName).c_str());
}

// ---- taking entries over ---------------------------------------------------------------------

PhxItemInfo::PhxItemInfo(PhxCategory* album, ZkbItemInfo& older) : obj_list_item(nullptr) {
  Init(album);
  try {
    const ZkbEntryRecord& r = older.Record();
    if (!IsSafeEntryName(r.name)) ThrowMessage(kMsgReadFailed);
    CopyRecordName(record_.name, r.name);
    record_.fileSize = r.fileSize;
    record_.date = r.date;
    record_.time = r.time;
    record_.width = r.width;
    record_.height = r.height;
    record_.xResolution = record_.yResolution = r.resolution;
    record_.colorType = r.colorType;
    record_.bitsPerPixel = r.bitsPerPixel;
    record_.colors = r.colors;
    memo_ = older.Memo();
    keywords_.Assign(older.Keywords());
    ZkbItemInfo::RefItemIcon icon(older);
    // HasThumbnail is asked after the holder above has tried to load, because a failed load sets
    // the no-thumbnail flag.
    if (older.HasThumbnail() && older.Icon().pixels) {
      CopyImage(thumbnail_, older.Icon());
      FillHeader();
    } else {
      record_.flags |= kItemNoThumbnail;
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws, so a thumbnail already copied is
    // released here.
    FreeThumbnail();
    throw;
  }
  PumpMessagesUnlessSetup(*album->Catalog());
  album->Items().Append(this);
}

PhxItemInfo* PhxCategory::NewItemFromRecord(ZkbItemInfo& older) {
  // The constructor has already put the entry into this album; callers must not append it again.
  PhxItemInfo* entry = new PhxItemInfo(this, older);
  changed_ = true;
  return entry;
}

namespace {

// Groups are reused if they exist. Kind 0 goes into the first box, other kinds into the samples
// box, directly if the sub-folder is missing or has no name.
PhxGroup* GroupFor(PhxData& catalog, ZkbCategory& album) {
  if (album.Record().kind == 0) return catalog.GetOrAddGroup(catalog.Root(), "画像の箱");
  PhxGroup* samples = catalog.GetOrAddGroup(catalog.Root(), "ｻﾝﾌﾟﾙの箱");
  ZkbSubGroup* sub = album.FindSubGroup();
  if (!sub || sub->Name().empty()) return samples;
  return samples->GetOrAddChild(TruncateWithEllipsis(sub->Name().c_str(), 255).c_str());
}

}  // namespace

bool IsOlderAlbumImportable(PhxData& catalog, ZkbCategory& older) {
  const uint16_t kind = older.Record().kind;
  if (kind != 0 && kind != 1001) return false;
  // Locating updates the older album's own location, so the lookup below, and later NewAlbumAt,
  // work with the located folder.
  older.Location().Locate(false);
  return !catalog.FindAlbumAt(older.Location());
}

std::string OlderImportProgressText(int number, int count, const char* name) {
  // A null name counts as empty, and numbered text is cut at 599 bytes. Album 2 of 5 named x gives
  // " (2/5) x".
  if (count < 2) return name ? name : "";
  char text[600];
  std::snprintf(text, sizeof text, " (%d/%d) %s", number, count, name ? name : "");
  return text;
}

int ImportOlderCatalog(PhxData& catalog, ZkbDatabase& database, AlbumErrorList* errors,
                       OlderImportObserver* observer) {
  // The command kept for undo is let go before the catalog is changed.
  catalog.SetLastCommand(nullptr);
  if (errors) errors->SetTitle("以下の%sがｲﾝﾎﾟｰﾄできませんでした。", kFolderAlbum);
  // This pass only supplies the total for the observer. The test is repeated in the second pass
  // because each album made can rule out a later one: if two of three share a folder, count is 3
  // but only 2 are made.
  int count = 0;
  for (ZkbCategory* older = database.Albums().First(); older; older = static_cast<ZkbCategory*>(older->Next()))
    if (IsOlderAlbumImportable(catalog, *older)) ++count;
  int made = 0;
  for (ZkbCategory* older = database.Albums().First(); older; older = static_cast<ZkbCategory*>(older->Next())) {
    if (!IsOlderAlbumImportable(catalog, *older)) continue;
    if (observer) observer->AlbumStarting(made + 1, count, older->Record().name);
    PhxGroup* group = GroupFor(catalog, *older);
    catalog.Info().folderTreeGroup = group->Id();
    PhxCategory* album = catalog.NewAlbumAt(older->Record().name, older->Location(), group);
    try {
      AlbumRecord& r = album->Record();
      // The cell size depends on the large-thumbnail flag, so it is adapted before that setting is
      // switched off: 144 becomes 96, other large sizes become 64.
      if (r.flags & kAlbumLargeThumbnails) r.cellSize = r.cellSize == 144 ? 96 : 64;
      album->SetLargeThumbnails(false);
      album->SetReducedColorThumbnails(false);
      album->SetQualityThumbnails(false);
      // If the old album's file is missing or damaged this throws to the outer handler, which
      // removes the new album and ends the whole import. Albums finished earlier stay in the
      // catalog.
      ZkbCategory::Reference hold(*older);
      for (ZkbItemInfo* e = older->Items().First(); e; e = static_cast<ZkbItemInfo*>(e->Next())) {
        try {
          album->NewItemFromRecord(*e);
        } catch (...) {
          // One bad entry does not stop the album; without an error list it is skipped silently.
          if (errors) errors->AddCurrent(e->Record().name);
        }
      }
      album->SetChanged(true);
      // The index file must be written while the entries are still there. Deleting them afterwards
      // keeps the new entries of just one album in memory at a time, so the observer gets the
      // album with its entries already unloaded.
      album->WriteIndexFile(album->GetItemFilePath());
      album->DeleteAllItems();
    } catch (...) {
      catalog.RemoveAlbum(album);
      throw;
    }
    ++made;
    if (observer) observer->AlbumImported(*album);
  }
  return made;
}
