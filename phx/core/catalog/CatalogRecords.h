// The fixed records that the catalog file and the album index files store as they are held
// in memory: the catalog's information block, an album's record, a group's record, a photo
// entry's record and the header of an entry's thumbnail block. All are packed little-endian
// records of explicit-width fields; the static_asserts pin every size and the offsets that
// other modules and older files rely on, so the layout stays the same in 32-bit and 64-bit
// builds.
#pragma once
#include <cstddef>
#include <cstdint>

// Ids of albums and groups.
constexpr uint32_t kMaxAlbumId = 0xFFFFF;
constexpr uint32_t kRootGroupId = 0x100000;        // root of the folder tree
constexpr uint32_t kFolderGroupId = 0x100001;      // old default group of folder albums
constexpr uint32_t kPartsGroupId = 0x100002;       // + sub-kind 0..2: old parts groups
constexpr uint32_t kSilhouetteGroupId = 0x100004;
constexpr uint32_t kAlbumTreeRootId = 0x100005;    // root of the album tree
constexpr uint32_t kFirstUserGroupId = 0x200000;
constexpr uint32_t kLastUserGroupId = 0x2FFFFF;

// Copies at most 255 bytes of a name into a record's 256-byte name field, cut on a
// character boundary and padded with zeros.
void CopyRecordName(char (&out)[256], const char* name);

inline bool IsUserGroupId(uint32_t id) { return id >= kFirstUserGroupId && id <= kLastUserGroupId; }

// View modes of an album window (command ids).
constexpr int32_t kViewList = 10321;
constexpr int32_t kViewDetails = 10322;
constexpr int32_t kViewDetailsMemo = 10323;
constexpr int32_t kViewWallpaper = 10324;

#pragma pack(push, 1)

// The catalog's information block, kept in memory exactly as it is stored at offset 128.
struct CatalogInfo {
  int32_t nextAlbumId;        // id of the next new album while at most kMaxAlbumId
  int32_t carried4;           // 96 in a new catalog; carried as read
  int32_t carried8;           // 10321 in a new catalog
  int32_t carried12;          // 1
  int32_t carried16;          // 1
  int32_t carried20;          // 1
  int32_t formatWord;         // 1 on every write; 0 marks the older format
  int32_t folderTreeOffset;   // file offset of the folder-tree section, 0 for none
  int32_t albumTreeOffset;    // file offset of the album-tree section, 0 for none
  uint32_t folderTreeGroup;   // remembered group of the folder tree, 0 for none
  uint32_t albumTreeGroup;    // remembered group of the album tree, 0 for none
  uint8_t thumbnailOptions;   // album flags 0x02, 0x04, 0x08 given to new albums
  uint8_t reserved[83];
};
static_assert(sizeof(CatalogInfo) == 128, "CatalogInfo is 128 bytes");
static_assert(offsetof(CatalogInfo, formatWord) == 24, "format word at 24");
static_assert(offsetof(CatalogInfo, folderTreeOffset) == 28, "folder tree at 28");
static_assert(offsetof(CatalogInfo, albumTreeGroup) == 40, "album tree group at 40");
static_assert(offsetof(CatalogInfo, thumbnailOptions) == 44, "options at 44");

// Album kinds and flags.
enum AlbumKind : uint16_t { kFolderAlbum = 0, kReferenceAlbum = 1, kPartsAlbum = 2 };
constexpr uint32_t kAlbumMonitoring = 0x01;
constexpr uint32_t kAlbumLargeThumbnails = 0x02;
constexpr uint32_t kAlbumReducedColours = 0x04;
constexpr uint32_t kAlbumQualityThumbnails = 0x08;
constexpr uint32_t kAlbumThumbnailFlags = 0x0E;
constexpr uint32_t kAlbumIndexInFolder = 0x80000000u;

// An album's fixed record in the catalog file.
struct AlbumRecord {
  uint16_t kind;
  uint16_t subKind;
  uint32_t flags;
  char name[256];
  uint16_t libraryDate;       // parts albums: packed file date of the library
  uint16_t libraryTime;
  int32_t id;
  int32_t showState;          // 0 normal, 1 maximised, 2 minimised
  int32_t left, top, width, height;
  int32_t cellSize;
  int32_t viewMode;
  int32_t displaySwitch1;
  int32_t cellFrameStyle;
  int32_t displaySwitch2;
  uint32_t librarySize;
  int32_t textSetting;
  uint32_t groupId;           // 0: the default group of the kind
  int32_t iconNumber;
  int32_t orderKey;
  uint32_t backgroundColor;
  uint16_t frameIndex;
  uint16_t wallpaperIndex;    // index + 1, 0 for none
  uint16_t wallpaperSwitch;
  uint8_t reserved[170];
};
static_assert(sizeof(AlbumRecord) == 512, "AlbumRecord is 512 bytes");
static_assert(offsetof(AlbumRecord, name) == 8, "name at 8");
static_assert(offsetof(AlbumRecord, libraryDate) == 264, "library date at 264");
static_assert(offsetof(AlbumRecord, id) == 268, "id at 268");
static_assert(offsetof(AlbumRecord, cellSize) == 292, "cell size at 292");
static_assert(offsetof(AlbumRecord, librarySize) == 312, "library size at 312");
static_assert(offsetof(AlbumRecord, groupId) == 320, "group at 320");
static_assert(offsetof(AlbumRecord, backgroundColor) == 332, "background at 332");
static_assert(offsetof(AlbumRecord, wallpaperSwitch) == 340, "wallpaper switch at 340");

// Group flags and record.
constexpr uint32_t kGroupExpanded = 0x01;
constexpr uint32_t kGroupAlbumTree = 0x02;

struct GroupRecord {
  uint32_t id;
  uint32_t flags;
  char name[256];
  int32_t iconNumber;
  int32_t orderKey;
  // Display style given to new albums filed in the group.
  uint16_t viewMode;
  uint16_t smallCells;
  uint16_t displaySwitch2;
  uint16_t cellFrameStyle;
  uint16_t wallpaperSwitch;
  uint16_t displaySwitch1;
  uint16_t wallpaperIndex;
  uint16_t frameIndex;
  uint32_t backgroundColor;
  uint16_t textSetting;
  uint8_t reserved[218];
};
static_assert(sizeof(GroupRecord) == 512, "GroupRecord is 512 bytes");
static_assert(offsetof(GroupRecord, iconNumber) == 264, "icon at 264");
static_assert(offsetof(GroupRecord, viewMode) == 272, "style at 272");
static_assert(offsetof(GroupRecord, backgroundColor) == 288, "background at 288");
static_assert(offsetof(GroupRecord, textSetting) == 292, "text setting at 292");

// Photo entry record flags.
constexpr uint32_t kItemPart = 0x01;
constexpr uint32_t kItemNoThumbnail = 0x02;
constexpr uint32_t kItemForceRefresh = 0x04;
constexpr uint32_t kItemRotationMask = 0x18;
constexpr uint32_t kItemFound = 0x20;
constexpr uint32_t kItemHasExif = 0x100;

// Rotation codes.
constexpr uint32_t kRotateClockwise = 0x08;
constexpr uint32_t kRotateCounterClockwise = 0x10;
constexpr uint32_t kRotateHalf = 0x18;

// File type flag of a picture that carries Exif data.
constexpr uint32_t kFileTypeExif = 0x100000;

struct ItemRecord {
  uint32_t flags;
  char name[256];
  uint32_t fileSize;
  uint16_t date;              // packed file date, local time
  uint16_t time;              // packed file time
  int32_t width, height;      // as displayed
  int32_t xResolution, yResolution;
  int32_t colorType;          // 0 mono, 1 grey, 2 palette, 3 full colour
  int32_t bitsPerPixel;
  int32_t colors;
  int32_t partSlot;
  uint32_t fileTypeFlags;
  uint32_t shotDate;          // year << 16 | month << 8 | day
  uint32_t shotTime;          // hour << 24 | minute << 16 | second << 8
  uint8_t reserved[72];
};
static_assert(sizeof(ItemRecord) == 384, "ItemRecord is 384 bytes");
static_assert(offsetof(ItemRecord, fileSize) == 260, "size at 260");
static_assert(offsetof(ItemRecord, width) == 268, "width at 268");
static_assert(offsetof(ItemRecord, colorType) == 284, "colour type at 284");
static_assert(offsetof(ItemRecord, fileTypeFlags) == 300, "type flags at 300");
static_assert(offsetof(ItemRecord, shotTime) == 308, "shooting time at 308");

struct ThumbnailHeader {
  uint32_t reserved0;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;       // 1, 8 or 24
  int32_t paletteEntries;
  int32_t rowBytes;
  int32_t packing;            // 1: packed bytes
  int32_t packedSize;
  uint32_t keyColor;
  uint8_t reserved[28];
};
static_assert(sizeof(ThumbnailHeader) == 64, "ThumbnailHeader is 64 bytes");
static_assert(offsetof(ThumbnailHeader, packedSize) == 28, "packed size at 28");
static_assert(offsetof(ThumbnailHeader, keyColor) == 32, "key colour at 32");

#pragma pack(pop)
