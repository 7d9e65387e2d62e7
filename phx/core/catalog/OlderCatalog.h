// The older photo-library program's catalog, read only, so that its albums can be taken
// over as folder albums: "ZKB.QAK" (the album list), "ZKB.QRZ" (the sub-folder list) and
// one "ZKB%05X.QAN" per album (its entries and thumbnails), in the folder the installation
// names. The files come from elsewhere: every count, offset and length is bounded by its
// file, and nothing of them is ever written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "phx/core/base/PathInfo.h"
#include "phx/core/base/obj_list.h"
#include "albumpicture/ImageRecord.h"
#include "phx/core/catalog/PhxKeyword.h"

class ifile;
class PhxCategory;
class PhxData;
class AlbumErrorList;
class ZkbDatabase;

#pragma pack(push, 1)
struct ZkbAlbumRecord {
  uint16_t kind;          // 0 folder, 1 no location, 1000/1001 filed under a sub-folder
  uint16_t subFolder;     // kinds 1000 and 1001
  uint8_t reserved4[4];
  char name[256];
  uint8_t reserved264[4];
  int32_t id;             // the number in the album's icon file name
  uint8_t rest[240];
};
static_assert(sizeof(ZkbAlbumRecord) == 512, "the older album record is 512 bytes");
static_assert(offsetof(ZkbAlbumRecord, name) == 8, "name at 8");
static_assert(offsetof(ZkbAlbumRecord, id) == 268, "id at 268");

struct ZkbSubGroupRecord {
  uint16_t reserved0;
  uint16_t number;
  uint8_t rest[80];
};
static_assert(sizeof(ZkbSubGroupRecord) == 84, "the sub-folder record is 84 bytes");

struct ZkbEntryRecord {
  uint32_t flags;         // 0x02: no thumbnail
  char name[256];
  uint32_t fileSize;
  uint16_t date;          // packed file date and time, universal time in the file
  uint16_t time;
  int32_t width;
  int32_t height;
  int32_t resolution;
  uint8_t reserved280[4];
  int32_t colorType;
  int32_t bitsPerPixel;
  int32_t colors;
  uint8_t rest[88];
};
static_assert(sizeof(ZkbEntryRecord) == 384, "the older entry record is 384 bytes");
static_assert(offsetof(ZkbEntryRecord, fileSize) == 260, "size at 260");
static_assert(offsetof(ZkbEntryRecord, width) == 268, "width at 268");
static_assert(offsetof(ZkbEntryRecord, resolution) == 276, "resolution at 276");
static_assert(offsetof(ZkbEntryRecord, colorType) == 284, "colour type at 284");
static_assert(offsetof(ZkbEntryRecord, colors) == 292, "colours at 292");
#pragma pack(pop)

constexpr uint32_t kZkbNoThumbnail = 0x02;

class ZkbCategory;

class ZkbItemInfo : public obj_list_item {
 public:
  ZkbItemInfo(ZkbCategory* album, ifile& file, int64_t length);
  ~ZkbItemInfo() override;

  ZkbCategory* Album() const { return album_; }
  const ZkbEntryRecord& Record() const { return record_; }
  const std::string& Memo() const { return memo_; }
  const PhxKeyword& Keywords() const { return keywords_; }
  int64_t ThumbnailOffset() const { return thumbnailOffset_; }
  bool HasThumbnail() const { return thumbnailOffset_ >= 0 && !(record_.flags & kZkbNoThumbnail); }
  const ImageRecord& Icon() const { return icon_; }

  // Holds the entry's thumbnail loaded while it lives.
  class RefItemIcon {
   public:
    explicit RefItemIcon(ZkbItemInfo& entry);
    ~RefItemIcon();
    RefItemIcon(const RefItemIcon&) = delete;
    RefItemIcon& operator=(const RefItemIcon&) = delete;

   private:
    ZkbItemInfo& entry_;
  };

 private:
  void LoadIcon();
  ZkbCategory* album_;
  std::string memo_;
  PhxKeyword keywords_;
  ZkbEntryRecord record_;
  int64_t thumbnailOffset_ = -1;
  int32_t iconCount_ = 0;
  ImageRecord icon_;
};

class ZkbCategory : public obj_list_item {
 public:
  ZkbCategory(ZkbDatabase* database, ifile& file);
  ~ZkbCategory() override;

  const ZkbAlbumRecord& Record() const { return record_; }
  PathInfo& Location() { return location_; }
  obj_list<ZkbItemInfo>& Items() { return items_; }
  std::string GetIconFilePath() const;
  class ZkbSubGroup* FindSubGroup() const;

  // Holds the album's entries loaded while it lives.
  class Reference {
   public:
    explicit Reference(ZkbCategory& album);
    ~Reference();
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

   private:
    ZkbCategory& album_;
  };

 private:
  void LoadItems();
  ZkbDatabase* database_;
  obj_list<ZkbItemInfo> items_;
  ZkbAlbumRecord record_;
  PathInfo location_;
  int32_t loadCount_ = 0;
};

class ZkbSubGroup : public obj_list_item {
 public:
  explicit ZkbSubGroup(ifile& file);
  const ZkbSubGroupRecord& Record() const { return record_; }
  const std::string& Name() const { return name_; }

 private:
  ZkbSubGroupRecord record_;
  std::string name_;
};

class ZkbDatabase {
 public:
  // The older catalog in the folder the installation names (12009 without one).
  ZkbDatabase();
  // The older catalog in a given folder.
  explicit ZkbDatabase(const std::string& folder);
  ~ZkbDatabase();
  ZkbDatabase(const ZkbDatabase&) = delete;
  ZkbDatabase& operator=(const ZkbDatabase&) = delete;

  const std::string& Folder() const { return folder_; }
  obj_list<ZkbCategory>& Albums() { return albums_; }
  obj_list<ZkbSubGroup>& SubGroups() { return subGroups_; }

 private:
  void Read();
  std::string folder_;  // ends in '\'
  obj_list<ZkbCategory> albums_;
  obj_list<ZkbSubGroup> subGroups_;
};

// Whether the installation names a folder holding "ZKB.QAK" and "ZKB.QRZ".
bool ZkbDatabaseExists();

// Takes the older catalog's folder albums over (kinds 0 and 1001 whose folder no album has
// yet): each becomes a folder album in "画像の箱", or below "ｻﾝﾌﾟﾙの箱" in a group named
// after its sub-folder, filled with the converted entries. Entries that fail go into the
// error list. Returns the number of albums made. The observer hears of each album as it is
// begun (numbered among the importable ones) and once it holds its entries.
class OlderImportObserver {
 public:
  virtual ~OlderImportObserver() = default;
  virtual void AlbumStarting(int number, int count, const char* name) = 0;
  virtual void AlbumImported(PhxCategory& album) = 0;
};
int ImportOlderCatalog(PhxData& catalog, ZkbDatabase& database, AlbumErrorList* errors,
                       OlderImportObserver* observer = nullptr);
// An older album the import takes: a box of pictures or of samples whose folder, located
// without questions, no album of the catalog has yet.
bool IsOlderAlbumImportable(PhxData& catalog, ZkbCategory& older);
// The progress text of album `number` of `count`: the name alone for fewer than two, else
// " (number/count) name".
std::string OlderImportProgressText(int number, int count, const char* name);
