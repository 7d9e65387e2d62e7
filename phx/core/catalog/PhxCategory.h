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

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/base/hash_table.h"
#include "phx/core/base/obj_list.h"
#include "phx/slideoutput/SlideSettings.h"
#include "phx/windows/PhxColumnHeader.h"

class PhxData;
class PhxGroup;
class PhxItemInfo;
class AlbumErrorList;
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

  // Matches a folder path with the album's folder (a folder album's path text).
  bool IsAtPath(const char* path) const;
  bool IsAtLocation(const PathInfo& location) const;

  // The index file (album program's ".QAN").
  std::string GetItemFilePath() const;
  bool IsIndexFile(const char* path) const;
  bool IsIndexInFolder() const { return (record_.flags & kAlbumIndexInFolder) != 0; }
  void LoadItems();
  // Writes the index file when the album changed; failures are reported and the album
  // stays changed. Returns whether the file was written.
  bool SaveItems(const char* path = nullptr);
  void DeleteIndexFile();
  void SetItemFileInFolder(bool inFolder);
  void EnsureAllThumbnails();

  // The throwing cores of LoadItems and SaveItems.
  void ReadIndexFile(const std::string& path);
  void WriteIndexFile(const std::string& path);

  void WriteRecord(ofile& file) const;

  // Adds the folder's picture files (those a converter reads) as entries.
  void AddFolderFiles(AlbumErrorList* errors);

 private:
  void CommonHead(PhxData* catalog);
  void CommonTail();
  void NewAlbumSettings(int32_t id);
  void RemoveStaleIndexFile();
  void FileInRememberedGroup(PhxGroup* group);
  void SetFlag(uint32_t flag, bool on);
  void KeepDamagedIndexAside(const std::string& target);

  PhxData* catalog_ = nullptr;
  AlbumRecord record_;
  std::string pathText_;
  PathInfo location_;
  obj_list<PhxItemInfo> items_;
  bool shown_ = true;
  bool changed_ = false;
  // The index file last read when it could not be read whole: a copy of it is kept before
  // it is first written over, since its unread entries would otherwise be gone.
  std::string damagedIndex_;
  uint32_t capabilities_ = 0;
  PhxColumnHeader columns_;
  SlideSettings slide_;
  SlideTitleRecord titles_[kSlideTitleCount];
  int sortDirection_ = 1;
};

// Per-file failures of a long operation, collected to be shown as one list at the end.
class AlbumErrorList {
 public:
  void SetTitle(const std::string& title) { title_ = title; }
  void Add(const std::string& item, const std::string& message) { lines_.push_back(item + " : " + message); }
  const std::string& Title() const { return title_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Shows the list, under its title, when it holds anything.
  void Report() const;

 private:
  std::string title_;
  std::vector<std::string> lines_;
};

// The name of an index file kept in a photo folder: the program file's base name + ".QAN".
std::string ProgramIndexFileName();
