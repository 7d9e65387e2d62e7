/*
 * Builds the albums of the catalog, files them in groups and handles their entries and stored
 * record. Each constructor begins with CommonHead, which clears the record, then fills in kind,
 * id, name and location, and ends with CommonTail, which enters the album in the catalog's hash
 * and list. Constructors that gather pictures or parts write them with SaveItems before that last
 * step. Later, ReleaseItems writes changed entries and lets them go, while WriteRecord stores the
 * record in the layout that the reading constructor expects.
 */
#include "phx/core/catalog/PhxCategory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxPath.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {
// CommonHead asks for the viewers while an album is being built, so the maker has to be set before
// the first album is made.
AlbumViewersMaker gViewersMaker = nullptr;
}  // namespace

void SetAlbumViewersMaker(AlbumViewersMaker maker) { gViewersMaker = maker; }
AlbumViewers* MakeAlbumViewers(PhxCategory* album) { return gViewersMaker ? gViewersMaker(album) : nullptr; }

namespace {

constexpr int32_t kNetworkDrive = DRIVE_REMOTE;
constexpr int32_t kNoDriveLetter = -1;

// One field out of range rejects the whole style; ApplyGroupStyle then takes the defaults instead
// of mixing the two.
bool IsValidGroupStyle(const GroupRecord& g) {
  return g.viewMode >= kViewList && g.viewMode <= kViewWallpaper && g.smallCells <= 1 &&
         g.displaySwitch2 <= 2 && g.cellFrameStyle <= 2 && g.wallpaperSwitch <= 2 &&
         g.displaySwitch1 <= 2 && g.frameIndex <= 2;
}

// A new album takes the display style its group keeps for new albums (the defaults when
// the group's is not valid).
void ApplyGroupStyle(AlbumRecord& r, const PhxGroup* group) {
  GroupRecord style{};
  if (group && IsValidGroupStyle(group->Record())) {
    style = group->Record();
  } else {
    SetDefaultDisplayStyle(style);
  }
  // The thumbnail flags must already be in the record, since they decide the cell size: small
  // cells give 64, or 96 with large thumbnails; normal cells give 96, or 144.
  const bool large = (r.flags & kAlbumLargeThumbnails) != 0;
  r.viewMode = style.viewMode;
  r.cellSize = style.smallCells ? (large ? 96 : 64) : (large ? 144 : 96);
  r.displaySwitch2 = style.displaySwitch2;
  r.cellFrameStyle = style.cellFrameStyle;
  r.wallpaperSwitch = style.wallpaperSwitch;
  r.displaySwitch1 = style.displaySwitch1;
  r.wallpaperIndex = style.wallpaperIndex;
  r.frameIndex = style.frameIndex;
  r.backgroundColor = style.backgroundColor;
  r.textSetting = style.textSetting;
}

}  // namespace

std::string ProgramIndexFileName() { return SplitPath(GetProgramFilePath().c_str()).name + ".QAN"; }

// The viewers' maker receives the album while its record is still all zero, so it cannot rely on
// the id, kind or name yet.
void PhxCategory::CommonHead(PhxData* catalog) {
  catalog_ = catalog;
  std::memset(&record_, 0, sizeof record_);
  location_.SetFolder(true);
  LoadDefaultSlideSettings(slide_);
  LoadDefaultTitleRecords(titles_);
  viewers_.reset(MakeAlbumViewers(this));
}

// Needs the final id and kind. The key is set before the album is appended, so an album whose key
// is refused throws without reaching the list.
void PhxCategory::CommonTail() {
  UpdateCapabilities();
  if (!SetKey(record_.id)) ThrowMessage(kMsgTooManyAlbums);
  catalog_->Albums().Append(this);
}

// Clears the record again, so it has to run before any other field is filled in. The cell size set
// here holds until FileInRememberedGroup applies the group's style.
void PhxCategory::NewAlbumSettings(int32_t id) {
  std::memset(&record_, 0, sizeof record_);
  record_.id = id;
  record_.flags |= catalog_->Info().thumbnailOptions & kAlbumThumbnailFlags;
  record_.cellSize = (record_.flags & kAlbumLargeThumbnails) ? 96 : 64;
}

void PhxCategory::RemoveStaleIndexFile() {
  const std::string path = GetItemFilePath();
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // DeleteFileA fails on a read-only file, so the attributes are cleared first.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

// Without a given group, the one the catalog remembers for this kind of album is taken, and the
// tree's root when that one no longer exists.
void PhxCategory::FileInRememberedGroup(PhxGroup* group) {
  const bool reference = record_.kind == kReferenceAlbum;
  if (!group) {
    const CatalogInfo& info = catalog_->Info();
    group = catalog_->FindGroup(reference ? info.albumTreeGroup : info.folderTreeGroup);
    if (!group) group = reference ? catalog_->AlbumTreeRoot() : catalog_->Root();
  }
  record_.groupId = group->Id();
  // A reference album may not be stored under a group outside the album tree. Its id becomes 0,
  // which GetGroupId turns into the default group of the kind; the style still comes from the
  // group found above.
  if (reference && !(group->Record().flags & kGroupAlbumTree)) record_.groupId = 0;
  ApplyGroupStyle(record_, group);
}

PhxCategory::PhxCategory(PhxData* catalog, int32_t id, int number)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  NewAlbumSettings(id);
  record_.kind = kReferenceAlbum;
  std::snprintf(record_.name, sizeof record_.name, "ｱﾙﾊﾞﾑ%d", number);
  RemoveStaleIndexFile();
  record_.flags |= 0x300;
  FileInRememberedGroup(nullptr);
  CommonTail();
}

PhxCategory::PhxCategory(PhxData* catalog, int32_t id, const char* name, const char* folder,
                         AlbumErrorList* errors)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  NewAlbumSettings(id);
  record_.kind = kFolderAlbum;
  CopyRecordName(record_.name, name);
  pathText_ = WithoutBackslash(folder ? folder : "");
  location_.SetFolder(true);
  location_.SetPath(pathText_.c_str());
  const int32_t drive = location_.DriveType();
  const std::string inFolder = ItemFilePathInFolder((pathText_ + "\\").c_str());
  const DWORD attributes = GetFileAttributesA(inFolder.c_str());
  // An index file already lying in the folder is adopted, unless the drive is a network drive or
  // has no letter. Its entries are not loaded here; in the other case the folder is read and a new
  // index file written.
  if (drive != kNetworkDrive && drive != kNoDriveLetter && attributes != INVALID_FILE_ATTRIBUTES &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    record_.flags |= kAlbumIndexInFolder;
  } else {
    RemoveStaleIndexFile();
    AddFolderFiles(errors);
    SaveItems();
  }
  FileInRememberedGroup(nullptr);
  CommonTail();
}

PhxCategory::PhxCategory(PhxData* catalog, int32_t id, const char* name, const PathInfo& location,
                         PhxGroup* group)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  NewAlbumSettings(id);
  record_.kind = kFolderAlbum;
  CopyRecordName(record_.name, name);
  location_ = location;
  pathText_ = WithoutBackslash(location_.Path());
  RemoveStaleIndexFile();
  FileInRememberedGroup(group);
  CommonTail();
}

namespace {
const char kSetupRegisterTitle[] = "以下の%sが登録できませんでした。";
}  // namespace

PhxCategory::PhxCategory(PhxData* catalog, int32_t id, const char* library, AlbumErrorList* errors)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  NewAlbumSettings(id);
  record_.kind = kPartsAlbum;
  // The location of a parts album is the library file itself, while the path text holds the folder
  // around it.
  location_.SetFolder(false);
  location_.SetPath(library ? library : "");
  pathText_ = WithoutBackslash(GetFolderOf(location_.Path().c_str()));
  RemoveStaleIndexFile();
  // The stamp is taken before the library is read: if the file changes meanwhile, the stamp stays
  // older than the file.
  TakeLibraryStamp();
  {
    // The block closes the library before the index file is written.
    std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(location_.Path().c_str());
    CopyRecordName(record_.name, PartsAlbumName(location_.Path().c_str(), parts->Title().c_str()).c_str());
    AddLibraryParts(*parts, errors);
  }
  SaveItems();
  FileInRememberedGroup(nullptr);
  CommonTail();
}

// When the file cannot be queried, the stamp keeps its previous values, which are zero in a new
// record.
void PhxCategory::TakeLibraryStamp() {
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  if (!GetFileDateTimeSize(location_.Path().c_str(), date, time, size)) return;
  record_.libraryDate = date;
  record_.libraryTime = time;
  record_.librarySize = size;
}

// The set-up run's album: fixed display values, no thumbnail options and no group. A named
// index file is copied to the album's own index file and taken over; otherwise the folder's
// pictures are added, the index file written and the entries dropped again.
PhxCategory::PhxCategory(PhxData* catalog, int32_t id, uint16_t kind, const char* path, const char* name,
                         const char* indexFile)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  // Reference albums are refused here, before any file is touched and before the album is
  // registered.
  if (kind != kFolderAlbum && kind != kPartsAlbum) ThrowMessage(kMsgPartsAccess);
  const bool parts = kind == kPartsAlbum;
  record_.kind = kind;
  CopyRecordName(record_.name, name);
  record_.id = id;
  record_.cellSize = 96;
  record_.displaySwitch1 = 1;
  record_.cellFrameStyle = 2;
  record_.displaySwitch2 = 1;
  record_.viewMode = parts ? kViewList : kViewDetails;
  location_.SetFolder(!parts);
  if (parts) {
    location_.SetPath(path ? path : "");
    pathText_ = WithoutBackslash(GetFolderOf(location_.Path().c_str()));
    TakeLibraryStamp();
  } else {
    pathText_ = WithoutBackslash(path ? path : "");
    location_.SetPath(pathText_.c_str());
  }
  // A named file that does not exist is not an error; the album is then filled from its folder or
  // library.
  const bool takeOver = indexFile && *indexFile && GetFileAttributesA(indexFile) != INVALID_FILE_ATTRIBUTES;
  if (takeOver) {
    const std::string target = GetItemFilePath();
    if (!CopyFileA(indexFile, target.c_str(), FALSE)) {
      // The error code is read at once, because a later system call could replace it.
      const DWORD error = GetLastError();
      ThrowMessage(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kMsgDiskFull : kMsgWriteFailed);
    }
    // CopyFileA carries the attributes over, so a read-only source would give an index file that
    // later writes could not replace. If they cannot be cleared, the copy is removed again.
    if (!SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL)) {
      DeleteFileA(target.c_str());
      ThrowMessage(kMsgWriteFailed);
    }
    // The entries stay in the taken-over file; the library only tells its kind.
    if (parts) SetSubKindFrom(*OpenPartsLibrary(location_.Path().c_str()));
  } else {
    AlbumErrorList errors;
    errors.SetTitle(kSetupRegisterTitle, kind);
    if (parts) {
      AddLibraryParts(*OpenPartsLibrary(location_.Path().c_str()), &errors);
    } else {
      AddFolderFiles(&errors);
    }
    // SaveItems writes when the album is marked as changed; the mark makes sure that even an empty
    // folder gets its index file.
    changed_ = true;
    // The named file does not exist at this point, so with keepFileAtExit it is created under that
    // name; otherwise null selects the album's usual index path.
    const bool ownIndexFile = catalog->Folders().keepFileAtExit && indexFile && *indexFile;
    SaveItems(ownIndexFile ? indexFile : nullptr);
    DeleteAllItems();
    errors.Report();
  }
  CommonTail();
}

PhxCategory::PhxCategory(PhxData* catalog, int32_t id, const PhxCategory& source, const char* name,
                         const char* path)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  // Group, display style and kind come along with the record. What belongs to the source alone is
  // replaced below, before the index path is asked for.
  record_ = source.record_;
  columns_ = source.columns_;
  slide_ = source.slide_;
  std::memcpy(titles_, source.titles_, sizeof titles_);
  sortDirection_ = source.sortDirection_;
  record_.flags &= ~kAlbumMonitoring;
  CopyRecordName(record_.name, name);
  record_.id = id;
  record_.orderKey = 0;
  pathText_ = WithoutBackslash(path ? path : "");
  location_.SetFolder(true);
  location_.SetPath(pathText_.c_str());
  RemoveStaleIndexFile();
  CommonTail();
}

// A stored record is checked before it is used: a kind or id out of range is a damaged
// catalog (12001); the name always ends inside its field.
PhxCategory::PhxCategory(PhxData* catalog, ifile& file)
    : obj_list_item(nullptr), hash_entry(&catalog->AlbumHash(), false) {
  CommonHead(catalog);
  file.Read(&record_, sizeof record_);
  record_.name[255] = 0;
  if (record_.kind > kPartsAlbum || record_.id < 0 || static_cast<uint32_t>(record_.id) > kMaxAlbumId)
    ThrowMessage(kMsgReadFailed);
  // Mirrors WriteRecord: no location follows the record of a reference album, and reading one
  // would eat into the data that comes next.
  if (record_.kind == kReferenceAlbum) {
    record_.flags |= 0x300;
  } else {
    location_.SetFolder(record_.kind == kFolderAlbum);
    location_.Read(file);
    pathText_ = record_.kind == kFolderAlbum ? WithoutBackslash(location_.Path())
                                             : WithoutBackslash(GetFolderOf(location_.Path().c_str()));
  }
  CommonTail();
}

// The entries close their viewers as they go; the registry then lets its players go.
PhxCategory::~PhxCategory() {
  DeleteAllItems();
  viewers_.reset();
}

// The loop ends because each entry takes itself out of the list when it is deleted. The changed
// mark is left alone.
void PhxCategory::DeleteAllItems() {
  while (PhxItemInfo* item = items_.First()) delete item;
  keptUnwritten_ = false;
}

bool PhxCategory::ReleaseItems() {
  if (changed_) SaveItems();
  // A successful SaveItems clears the mark, so a mark still set means that the write failed.
  if (changed_) {
    keptUnwritten_ = true;
    return false;
  }
  DeleteAllItems();
  return true;
}

// A stored id of 0 stands for the default group of the album's kind and sub-kind, looked up at
// each call.
uint32_t PhxCategory::GetGroupId() const {
  return record_.groupId ? record_.groupId : PhxData::DefaultGroupIdOf(record_.kind, record_.subKind);
}

PhxGroup* PhxCategory::GetGroup() const { return catalog_->FindGroup(GetGroupId()); }

void PhxCategory::SetGroupId(uint32_t id) {
  // Compares with the stored id, not with GetGroupId: giving an album stored with 0 its default
  // group by id counts as a change.
  if (record_.groupId == id) return;
  record_.groupId = id;
  changed_ = true;
}

// The name is not marked as a change of the album; the group-tree mirror takes it at once.
void PhxCategory::SetName(const char* name) {
  CopyRecordName(record_.name, name);
  MirrorRegisterAlbum(this, nullptr);
}

void PhxCategory::SaveWindowPlacement(HWND window) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be filled in beforehand.
  placement.length = sizeof placement;
  if (!window || !GetWindowPlacement(window, &placement)) return;
  record_.showState = IsZoomed(window) ? 1 : IsIconic(window) ? 2 : 0;
  // This is the restored rectangle even while the window is maximised or minimised. Left 100 and
  // right 500 are kept as left 100 and width 400.
  const RECT& r = placement.rcNormalPosition;
  record_.left = r.left;
  record_.top = r.top;
  record_.width = r.right - r.left;
  record_.height = r.bottom - r.top;
}

// The album's own flag and the whole chain of groups above it must agree; an album without a group
// depends on its flag alone.
bool PhxCategory::IsShown() const {
  if (!shown_) return false;
  const PhxGroup* group = GetGroup();
  return !group || group->IsEnabledChain();
}

void PhxCategory::SetFlag(uint32_t flag, bool on) {
  if (on)
    record_.flags |= flag;
  else
    record_.flags &= ~flag;
}

// 0x700 combines adding, removing and renaming; reference albums get 0x300, which leaves out
// renaming. A parts album has all three with sub-kind 0 and none otherwise, so this must run again
// whenever the sub-kind changes.
void PhxCategory::UpdateCapabilities() {
  switch (record_.kind) {
    case kFolderAlbum: capabilities_ = 0x700; break;
    case kReferenceAlbum: capabilities_ = 0x300; break;
    default: capabilities_ = record_.subKind == 0 ? 0x700 : 0; break;
  }
}

void PhxCategory::WriteRecord(ofile& file) const {
  file.Write(&record_, sizeof record_);
  if (record_.kind != kReferenceAlbum) location_.Write(file);
  file.Flush();
}
