// Parts libraries: files of small named pictures (clip art, stamps, pen tips, textures)
// that the retouch program pastes and the album program shows as albums.
//
// LibraryAccess is the one class the hosts see. OpenPartsLibrary picks the class for a
// file (the suite's own library, silhouette parts, or the graphics family's parts) and
// returns an object the library made; the caller destroys it with `delete` (the destructor
// is virtual and runs in the library). Loading a part leaves it in the held picture and
// palette, which the caller may use until the next load, free_smallview or the end of the
// object; the held planes come from the host allocator.
//
// Nothing here shows a message: results are false/0/null, the object's status tells why,
// and GetLastError_Libfile gives the system error kept by the library.
#pragma once

#include <stdint.h>

#include "rtxcom3/rtxcom3.h"

#if defined(RTXCOM3_BUILDING) || defined(RTXCOM3_STATIC)
#define RTXCOM3_CLASS __declspec(dllexport)
#else
#define RTXCOM3_CLASS __declspec(dllimport)
#endif

// File types of parts libraries.
enum : int {
  kPartsOwn = 2,        // "DLB"
  kPartsSilhouette = 3, // "PST"
  kPartsFamilyFirst = 4,
  kPartsFamilyLast = 8,
};

// Kinds in byte 100 of the library head.
enum : uint8_t { kLibKindOwn = 0, kLibKindSilhouette = 2, kLibKindFamily = 16 };

// Status of a library object.
enum : int32_t {
  kLibOk = 0,
  kLibFull = 1,         // library full, or memory exhausted
  kLibOpenFailed = 2,
  kLibFormat = 3,
  kLibWriteFailed = 4,
  kLibReadFailed = 5,
  kLibDrawFailed = 6,
  kLibAccessDenied = 7, // network access denied
};

// Results of isRecord.
enum : int { kRecordMayAdd = 0, kRecordFull = 1, kRecordNone = 2, kRecordReadOnly = 3 };

constexpr int kLibMaxRecords = 200;
constexpr int kLibNameBytes = 24;

#pragma pack(push, 1)
struct LIBFILETYPEINFO {
  int32_t type;
  char extension[256];
  char description[256];
};

// One entry of the location table: a record's number is its slot.
struct LIBLOCATION {
  uint8_t flag;       // 1: a large record (icon plus a whole chunked picture)
  uint8_t reserved;
  int16_t size;       // record bytes (silhouette parts only)
  uint32_t offset;    // 0: empty slot
};

// The 128-byte library head as the own library stores it; the other readers fill the
// fields they use.
struct LIBHEAD {
  uint16_t iconWidth;
  uint16_t iconHeight;
  uint32_t iconBytes;
  uint32_t zero8;
  uint16_t count;      // records in use
  uint16_t highest;    // highest record number used
  uint16_t maximum;
  uint8_t zero18[50];
  uint8_t iconBits;
  uint8_t nameBytes;
  uint16_t zero70;
  uint32_t v72;
  uint32_t locationOffset;
  uint32_t namesOffset;
  uint32_t v84;
  uint32_t v88;
  uint8_t zero92[8];
  uint8_t kind;
  uint8_t texture;     // 1: a pen-tip and texture library
  uint8_t zero102[26];
};
#pragma pack(pop)
static_assert(sizeof(LIBLOCATION) == 8, "location entry is 8 bytes");
static_assert(sizeof(LIBHEAD) == 128, "library head is 128 bytes");

// Fields follow the table of virtual operations without gaps.
#pragma pack(push, 1)
class RTXCOM3_CLASS LibraryAccess {
 public:
  LibraryAccess(const char* path, int mode);
  virtual ~LibraryAccess();

  virtual bool LoadSmall(int i) = 0;
  virtual bool LoadImageA(int i) = 0;
  virtual bool Delete(int i);
  virtual bool AddImage(const char* name, Colorpctldef* picture, PalletDef* palette, int* number);
  virtual bool Rename(int i, const char* name);
  virtual int WriteLoactionTable();
  virtual int isRecord();
  virtual bool isTexturePen();
  virtual int GetRecordCount();
  virtual int GetEmptyNo();
  virtual int ReCalcImageSize(int i);
  virtual void SetCnvSize(int largestSide, int scale);
  virtual void SetReadSize(int width, int height, bool smooth, bool mask);
  virtual int GetCnvParam(int* largestSide, int* scale);
  virtual bool Open(const char* path, bool write) = 0;

  void Close();
  bool TableMemoryAlloc();
  void free_smallview();
  void clearPicture();
  char* GetName(int n);
  char* PartsName(int i);
  int MakeNameList();
  bool isDelete(int i);
  int CheckSameName(const char* name);
  int GetRelativeIndex(int n);
  int SortIndex();
  void SetTarget(int bits, int paletteEntries, int background, int xdpi, int ydpi,
                 PalletDef* palette);

  bool ReadOnly() const { return (mode & 1) != 0; }
  // The record number at list position i, or -1 outside the list.
  int RecordAt(int i) const;

  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
  int32_t paletteEntries = 0;
  int32_t status = 0;
  int32_t zero = 0;
  LIBHEAD head;
  int32_t mode = 0;
  int32_t handle = -1;
  int32_t listed = 0;
  LIBLOCATION* location = nullptr;
  char* names = nullptr;        // 200 slots of 25 bytes
  Colorpctldef picture;
  PalletDef palette[PALLET_ENTRIES];
  char path[300];
  char title[65];
  int32_t all256 = 0;           // every record written declares 256 palette entries
  uint16_t list[kLibMaxRecords];
  int32_t targetBits = 24;
  int32_t targetEntries = -1;
  int32_t targetBackground = 0xFFFFFF;
  int32_t targetXdpi = 180;
  int32_t targetYdpi = 180;
  PalletDef* targetPalette = nullptr;

  LibraryAccess(const LibraryAccess&) = delete;
  LibraryAccess& operator=(const LibraryAccess&) = delete;
};
#pragma pack(pop)

extern "C" {
RTXCOM3_API LibraryAccess* OpenPartsLibrary(const char* path, int mode);
RTXCOM3_API int GetLibraryInfo(int type, const char* path, char* title, int* count);
RTXCOM3_API int GetLibraryTitle(int type, const char* path, char* title);
RTXCOM3_API int GetLastError_Libfile(void);
RTXCOM3_API int PartsExtnameChk(const char* path);
RTXCOM3_API void AddQuorExtName(char* path);
RTXCOM3_API int RtxCom_LibNumFileTypes(void);
RTXCOM3_API void RtxCom_LibGetFileTypeInfo(int i, LIBFILETYPEINFO* info);
RTXCOM3_API void Fill_OutsideMask(Colorpctldef* picture, int value);
RTXCOM3_API int make_small_icon(const Colorpctldef* source, int size, Colorpctldef* icon,
                                int paletteEntries, const PalletDef* palette);
RTXCOM3_API int CreateQuorLibraryFile(const char* path, const char* title, int texture);
RTXCOM3_API intptr_t GetCorvClipdata(LibraryAccess* library, int i);
}
