// PhxData: the album program's catalog, its one document. It owns every album and both
// group trees, remembers the active album and the groups where new albums go, and lives in
// one catalog file that is read when the catalog is built and written when it ends. Photo
// entries are not in the catalog: each album keeps them in its own index file. As a
// document it keeps the catalog file's path and the album windows.
//
// The catalog keeps where its files are (the catalog file and the index-file folder); the
// program takes both from its preferences, tests and tools may give their own.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/RDocData.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/base/hash_table.h"
#include "phx/core/base/obj_list.h"
#include "platform/Scoped.h"

class PhxCategory;
class PhxCommand;
class PathInfo;
class AlbumErrorList;
class XTDList;
struct ImageRecord;

// Where the catalog's files live.
struct CatalogFolders {
  std::string catalogPath;   // the catalog file
  std::string indexFolder;   // folder of the album index files, ending in '\'
  // The catalog folder is the program's default one; when it is not and no catalog file is
  // there, the user is asked whether to start without one.
  bool defaultFolder = true;
  // The set-up run with its own index files ("setup" and "mi") keeps the catalog file.
  bool keepFileAtExit = false;
  // The folders come from the preferences' folder settings (which a missing catalog file
  // sets back to their defaults).
  bool fromPreferences = false;
  // The set-up run registers without letting window messages through between pictures.
  bool setupRun = false;
  // The program's own: "<DOC folder>\<program base name>.QAK" and the DOC folder.
  static CatalogFolders ForProgram();
};

class PhxData : public RDocData {
 public:
  using AlbumPredicate = bool (*)(PhxData* catalog, PhxCategory* album, void* context);

  // Builds the members and reads the catalog file; every failure of the file is reported
  // and leaves a usable catalog.
  explicit PhxData(const CatalogFolders& folders = CatalogFolders::ForProgram(), XTDList* formats = nullptr,
                   RDocAppl* application = nullptr);
  ~PhxData() override;
  PhxData(const PhxData&) = delete;
  PhxData& operator=(const PhxData&) = delete;

  // Writes the catalog file (at exit, and after each command that changed it). False when
  // nothing was written.
  bool SaveCatalog();
  // Writes the entries that albums kept in memory after their index files could not be
  // written, asking to try again after each failure (at exit).
  void WriteKeptItems();
  // After a command: writes the catalog file when the catalog differs from what was last
  // read or written (or tried). True when it was written.
  bool SaveCatalogIfChanged();
  // The throwing cores of reading and writing, for the reader's callers and tests.
  void ReadCatalogFile();
  void WriteCatalogFile();

  CatalogInfo& Info() { return info_; }
  const CatalogFolders& Folders() const { return folders_; }
  // The catalog's files have moved (the options dialog's database page): files written from
  // now on go to the new places.
  void SetFolders(const CatalogFolders& folders) { folders_ = folders; }
  // The title kept in the catalog file's head.
  const std::string& Title() const { return catalogTitle_; }
  void SetTitle(const std::string& title) { catalogTitle_ = title; }
  // True when the catalog file could not be read whole (a group tree aside): a copy of it
  // was then kept beside it.
  bool ReadFailed() const { return readFailed_; }
  XTDList* Formats() const { return formats_; }

  obj_list<PhxCategory>& Albums() { return albums_; }
  hash_table<PhxCategory>& AlbumHash() { return albumHash_; }
  PhxGroupHash& GroupHash() { return groupHash_; }
  PhxGroup* Root() const { return root_; }
  PhxGroup* AlbumTreeRoot() const { return albumRoot_; }
  const ImageRecord& BlankThumbnail() const { return *blank_; }
  // The program's 216-colour palette shared by every pane that draws thumbnails.
  HPALETTE ScreenPalette() const { return palette_.Get(); }
  // Realises the screen palette in the main window when album windows are open and redraws
  // them (and the frame's client area) when the system changed palette entries.
  void RealizePalette(bool background);

  // Albums.
  PhxCategory* FindAlbum(int32_t id) const;
  PhxCategory* FindAlbumIf(AlbumPredicate predicate, void* context);
  PhxCategory* FindAlbumByPath(const char* path);
  PhxCategory* FindAlbumAt(const PathInfo& location);
  PhxCategory* FindAlbumByIndexFile(const char* path);
  PhxCategory* NewReferenceAlbum();
  PhxCategory* NewFolderAlbum(const char* name, const char* folder, AlbumErrorList* errors);
  PhxCategory* NewPartsAlbum(const char* library, AlbumErrorList* errors);
  PhxCategory* NewAlbumAt(const char* name, const PathInfo& location, PhxGroup* group);
  PhxCategory* NewAlbumFromRecord(const PhxCategory& source, const char* name, const char* path);
  // An album of the set-up run (kind 0 or 2) at path, taking over an existing index file
  // when one is named.
  PhxCategory* NewAlbumForSetup(uint16_t kind, const char* path, const char* name, const char* indexFile);
  void RemoveAlbum(PhxCategory* album);
  int32_t NextAlbumId();
  int NextDefaultAlbumNumber();
  bool IsDefaultAlbumNameUsed(int n);
  PhxCategory* SetActiveAlbum(PhxCategory* album);
  PhxCategory* ActiveAlbum() const { return active_; }

  // The last undoable edit. Keeping a new one (or none) drops the one kept before, which
  // finishes its edit.
  void SetLastCommand(PhxCommand* command);
  PhxCommand* LastCommand() const { return lastCommand_; }
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  // Drops the kept edit when it holds entries of the album or the album itself, before
  // the album deletes entries on its own.
  void DropCommandHolding(const PhxCategory* album);

  // Groups.
  PhxGroup* FindGroup(uint32_t id) const;
  PhxGroup* GetDefaultGroup(const PhxCategory& album);
  PhxGroup* GetFixedGroup(uint32_t id);
  PhxGroup* GetOrAddGroup(PhxGroup* parent, const char* name);
  PhxGroup* GetOrAddGroupPath(const char* text);
  void RemoveGroup(PhxGroup* group);

  // The default group id of an album kind (folder 0x100001, reference 0x100005, parts
  // 0x100002 + sub-kind).
  static uint32_t DefaultGroupIdOf(uint16_t kind, uint16_t subKind);

 private:
  void CheckAlbumCount();
  void OpenCatalogFile();
  void ReadCatalogFile(ifile& file);
  void ReadSections(ifile& file, int64_t length);
  void ReadTree(ifile& file, int64_t length, int32_t offset, PhxGroup* parent, bool referenceAlbums);
  void KeepOlderCatalogAside();
  void KeepDamagedCatalogAside(const std::string& failure, unsigned failureId);
  void MigrateFixedGroups();
  void WriteSections(ofile& file, const std::vector<PhxCategory*>& albums);
  void WriteCatalog(ofile& out, bool toFile);
  void CatalogBytes(std::string& bytes);

  CatalogFolders folders_;
  XTDList* formats_ = nullptr;
  std::string catalogTitle_;
  bool readFailed_ = false;
  bool keepDamagedFile_ = false;  // read part-way and no copy could be kept
  std::string written_;  // the catalog as last read or written (after the file head)
  CatalogInfo info_;
  obj_list<PhxCategory> albums_;
  hash_table<PhxCategory> albumHash_;
  PhxGroupHash groupHash_;
  PhxGroup* root_ = nullptr;
  PhxGroup* albumRoot_ = nullptr;
  PhxCategory* active_ = nullptr;
  PhxCommand* lastCommand_ = nullptr;
  std::unique_ptr<ImageRecord> blank_;
  // Deleted with the catalog, also when its constructor fails after making it.
  ScopedGdiObject<HPALETTE> palette_;
};

// The user declined to start without a catalog file: start-up ends.
class xcancel : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// The too-old catalog's exception: its text is shown, the files are set aside.
class xcatalog_too_old : public std::exception {
 public:
  const char* what() const noexcept override;
};
