// PhxCategory: one album of the catalog: a folder album (the picture files of a registered
// folder), a reference album (photos from anywhere, each entry with its own location) or a
// parts album (the parts of a parts library). The album holds its 512-byte record (stored in
// the catalog file), its location, its photo entries while it is open (they live in the
// album's index file otherwise), its detail-column layout and its slide-show settings. It is
// at once an item of the catalog's album list and an entry of the catalog's album hash.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <exception>

#include "phx/core/catalog/AlbumViewers.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/base/FolderWatch.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/base/hash_table.h"
#include "phx/core/base/obj_list.h"
#include "slidefiles/SlideSettings.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "phx/core/catalog/PhxKeyword.h"

class PhxData;
class PhxGroup;
class PhxItemInfo;
class AlbumErrorList;
class PartsLibrary;
class ZkbItemInfo;
struct FoundFile;
class ifile;
class ofile;

// Capabilities computed from the kind.
constexpr uint32_t kCanAddEntries = 0x100;
constexpr uint32_t kCanRemoveEntries = 0x200;
constexpr uint32_t kCanRenamePictures = 0x400;

class PhxCategory : public obj_list_item, public hash_entry {
 public:
  // A new empty reference album named "ｱﾙﾊﾞﾑ%d".
  PhxCategory(PhxData* catalog, int32_t id, int number);
  // A folder album filled from the folder's picture files (failures go to errors).
  PhxCategory(PhxData* catalog, int32_t id, const char* name, const char* folder, AlbumErrorList* errors);
  // An empty folder album at a location, in the given group (none: the remembered one).
  PhxCategory(PhxData* catalog, int32_t id, const char* name, const PathInfo& location, PhxGroup* group);
  // A parts album of a parts-library file, named after the file and the library's title and
  // filled with its parts (failures go to errors).
  PhxCategory(PhxData* catalog, int32_t id, const char* library, AlbumErrorList* errors);
  // An album of the set-up run (kind 0 folder, kind 2 parts library), taking over an existing
  // index file when one is named.
  PhxCategory(PhxData* catalog, int32_t id, uint16_t kind, const char* path, const char* name,
              const char* indexFile);
  // A folder album made from another album's stored values at a new folder; no entries.
  PhxCategory(PhxData* catalog, int32_t id, const PhxCategory& source, const char* name, const char* path);
  // An album read from its entry in the catalog file.
  PhxCategory(PhxData* catalog, ifile& file);
  ~PhxCategory() override;

  PhxData* Catalog() const { return catalog_; }
  AlbumRecord& Record() { return record_; }
  const AlbumRecord& Record() const { return record_; }
  int32_t Id() const { return record_.id; }
  uint16_t Kind() const { return record_.kind; }
  const char* Name() const { return record_.name; }
  const std::string& PathText() const { return pathText_; }
  const PathInfo& Location() const { return location_; }
  PhxColumnHeader& Columns() { return columns_; }
  SlideSettings& Slide() { return slide_; }
  SlideTitleRecord* Titles() { return titles_; }
  uint32_t Capabilities() const { return capabilities_; }
  // The registry of the viewers and players showing the album's photos (none when the
  // program gave no maker).
  AlbumViewers* GetViewerManager() const { return viewers_.get(); }

  // Entries (loaded only while the album is open).
  obj_list<PhxItemInfo>& Items() { return items_; }
  void DeleteAllItems();
  bool IsChanged() const { return changed_; }
  void SetChanged(bool on = true) { changed_ = on; }
  bool IsShownFlag() const { return shown_; }
  void SetShownFlag(bool on) { shown_ = on; }
  int SortDirection() const { return sortDirection_; }
  void SetSortDirection(int direction) { sortDirection_ = direction; }

  uint32_t GetGroupId() const;
  PhxGroup* GetGroup() const;
  void SetGroupId(uint32_t id);
  void SetName(const char* name);
  bool IsShown() const;

  void SetLargeThumbnails(bool on) { SetFlag(kAlbumLargeThumbnails, on); }
  void SetReducedColorThumbnails(bool on) { SetFlag(kAlbumReducedColours, on); }
  void SetQualityThumbnails(bool on) { SetFlag(kAlbumQualityThumbnails, on); }
  void UpdateCapabilities();
  // Keeps the album window's show state (1 maximised, 2 minimised, else 0) and its place.
  void SaveWindowPlacement(HWND window);

  // Where the album is: the folder of a folder album, the library file of a parts album.
  // Each check follows a medium that moved to another drive letter or network mapping and
  // keeps the path text, the window caption and the group-tree index in step.
  bool IsAtPath(const char* path);
  bool IsAtLocation(const PathInfo& location);
  bool GetLibraryPath(std::string& out) const;
  bool GetLibraryFileName(std::string& out) const;
  PhxCategory* FindOtherAlbumAt(const PathInfo& location);
  bool CheckAccessible(bool report);
  bool CheckReachable(bool allowSearch);
  bool Relocate();
  bool LocateItems(bool allowAsking);
  bool CheckEntriesReachable(bool allowSearch);
  bool MoveLocation(const char* path);
  void RebuildPathText();
  void RefreshLibraryStamp();
  bool IsAvailable(bool report);
  void SetMonitoring(bool on);
  bool IsMonitored() const { return (record_.flags & kAlbumMonitoring) != 0; }
  FolderWatch& Watch() { return watch_; }
  // Takes a location found elsewhere (it must not be another album's).
  void TakeLocation(const PathInfo& location);

  // Entries coming and going.
  using UpdateCallback = void (*)(void* pane, PhxItemInfo* entry);
  using BeforeCallback = void (*)(void* pane, PhxItemInfo* entry);
  using ProgressCallback = void (*)(void* context, int done, int total);
  using ItemPredicate = bool (*)(PhxCategory* album, PhxItemInfo* entry, void* context);

  PhxItemInfo* AddPicture(const char* path);
  PhxItemInfo* AddPictureWithInfo(const char* path, const std::string& memo, const PhxKeyword& keywords,
                                  uint32_t rotation);
  PhxItemInfo* NewItem(PartsLibrary& parts, int index, const std::string& memo, const PhxKeyword& keywords,
                       uint32_t rotation);
  PhxItemInfo* CopyItemFrom(PhxItemInfo& source);
  PhxItemInfo* NewItemFromRecord(ZkbItemInfo& older);
  PhxItemInfo* FindSameItem(PhxItemInfo& entry, bool locateFirst);
  PhxItemInfo* FindItemByPath(const char* path);
  PhxItemInfo* FindItem(const char* path, int partIndex);
  PhxItemInfo* FindEntryByName(const char* name);
  PhxItemInfo* FindEntryByPartIndex(int index);
  PhxItemInfo* FindItemIf(ItemPredicate predicate, AlbumErrorList* errors, void* context);
  void DeleteItem(PhxItemInfo* entry);
  void ApplyOrder(PhxItemInfo* const* entries, int count);
  void AddLibraryParts(PartsLibrary& parts, AlbumErrorList* errors);

  struct RescanHooks {
    void* pane = nullptr;
    UpdateCallback update = nullptr;
    BeforeCallback before = nullptr;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
  };
  bool Rescan(void* pane, UpdateCallback update, BeforeCallback before);
  bool UpdateEntries(void* pane, UpdateCallback update, AlbumErrorList* errors,
                     ProgressCallback progress = nullptr, void* progressContext = nullptr);
  bool NeedsRescan();
  bool RescanFolder(const RescanHooks& hooks, AlbumErrorList* errors);
  bool RescanLibrary(const RescanHooks& hooks, AlbumErrorList* errors);
  bool RemoveMissingEntries(void* pane, UpdateCallback update, BeforeCallback before);

  // The index file (album program's ".QAN"). Kept in the photo folder, it is looked for
  // where the folder's medium is now (another drive letter), without asking.
  std::string GetItemFilePath();
  bool IsIndexFile(const char* path);
  bool IsIndexInFolder() const { return (record_.flags & kAlbumIndexInFolder) != 0; }
  void LoadItems();
  // Writes the index file when the album changed; failures are reported and the album
  // stays changed. Returns whether the file was written.
  bool SaveItems(const char* path = nullptr);
  // Writes the entries when they changed and lets them go. When they cannot be written
  // (reported) they stay in memory with the album changed, newer than its file: the next
  // opening takes them as they are, and a later close or the quit writes them (false).
  bool ReleaseItems();
  bool KeepsUnwrittenItems() const { return keptUnwritten_; }
  void DeleteIndexFile();
  void SetItemFileInFolder(bool inFolder);
  void EnsureAllThumbnails();

  // The throwing cores of LoadItems and SaveItems.
  void ReadIndexFile(ifile& file);
  void ReadIndexFile(const std::string& path);
  void WriteIndexFile(const std::string& path);

  void WriteRecord(ofile& file) const;

  // Adds the folder's picture files (those a converter reads) as entries.
  // The sub-kind and capabilities that the library's kind gives a parts album.
  void SetSubKindFrom(const PartsLibrary& parts);
  void TakeLibraryStamp();
  void AddFolderFiles(AlbumErrorList* errors, ProgressCallback progress = nullptr, void* progressContext = nullptr);

 private:
  void CommonHead(PhxData* catalog);
  void CommonTail();
  void NewAlbumSettings(int32_t id);
  void RemoveStaleIndexFile();
  void FileInRememberedGroup(PhxGroup* group);
  void SetFlag(uint32_t flag, bool on);
  void KeepDamagedIndexAside(const std::string& target);
  bool IsWatchedDrive() const;
  // The path the group-tree index knows the album by (a parts album's library file).
  std::string NotedPath() const;
  void FollowedMove(const std::string& oldPath, bool refreshFrame);
  bool DropHiddenHolder(PhxCategory* other, unsigned shownMessage);

  PhxData* catalog_ = nullptr;
  AlbumRecord record_;
  std::string pathText_;
  PathInfo location_;
  obj_list<PhxItemInfo> items_;
  bool shown_ = true;
  bool changed_ = false;
  bool keptUnwritten_ = false;  // the entries stayed loaded after their write failed
  // The index file last read when it could not be read whole: a copy of it is kept before
  // it is first written over, since its unread entries would otherwise be gone.
  std::string damagedIndex_;
  uint32_t capabilities_ = 0;
  PhxColumnHeader columns_;
  SlideSettings slide_;
  SlideTitleRecord titles_[kSlideTitleCount];
  int sortDirection_ = 1;
  FolderWatch watch_;
  std::unique_ptr<AlbumViewers> viewers_;
};

// Per-file failures of a long operation, collected to be shown as one list at the end. The
// program hands in its error list dialog through a subclass (AlbumErrorLog); on its own the
// list shows itself as one message.
// The title is a format with the item word of the album kind, which also names the first
// column ("ファイル"/"ﾌｧｲﾙ名" folder, "画像"/"画像名" reference and -1, "部品"/"部品名" parts).
class AlbumErrorList {
 public:
  virtual ~AlbumErrorList() = default;
  void SetTitle(const std::string& title) { title_ = title; }
  virtual void SetTitle(const char* format, int kind);
  virtual void Add(const std::string& item, const std::string& message) {
    items_.push_back(item);
    lines_.push_back(item + " : " + message);
  }
  void AddException(const std::string& item, const std::exception& failure);
  void AddInternalError(const std::string& item);
  // Adds the failure now being handled (inside a catch block).
  void AddCurrent(const std::string& item);
  const std::string& Title() const { return title_; }
  const std::string& ColumnHeading() const { return heading_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& Items() const { return items_; }
  bool Empty() const { return lines_.empty(); }
  // Shows the list, under its title, when it holds anything.
  virtual void Report() const;

 private:
  std::string title_;
  std::string heading_;
  std::vector<std::string> items_;
  std::vector<std::string> lines_;
};

// The item word and column heading of an album kind (-1 as a reference album).
const char* AlbumItemWord(int kind);
const char* AlbumItemHeading(int kind);

// The name of an index file kept in a photo folder: the program file's base name + ".QAN".
std::string ProgramIndexFileName();
