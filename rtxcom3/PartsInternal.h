// The library classes behind LibraryAccess and what they share: the record head of the
// own library file, its PackBits packer, and the title-only constructors GetLibraryInfo
// uses.
#pragma once
#include <stdint.h>

#include "rtxcom3/ComInternal.h"
#include "rtxcom3/LibraryAccess.h"

// The 44-byte head of every record of the own library file.
#pragma pack(push, 1)
struct LIB_CPCTL {
  uint32_t flags;          // picture flags + 0x80 pixels packed, 0x400 1-bit mask, 0x4000 mask packed
  uint16_t width;
  uint16_t height;
  uint16_t rowBytes;
  uint16_t bits;
  uint16_t xdpi;
  uint16_t ydpi;
  uint16_t maskRowBytes;
  uint16_t iconWidth;      // large records only
  uint16_t iconHeight;
  uint16_t entries;
  int32_t maskBytes;       // unpacked
  int32_t pixelBytes;      // unpacked
  int32_t maskStored;
  int32_t pixelStored;     // of the icon in large records
  int32_t chunkBytes;      // the embedded picture of a large record
};
#pragma pack(pop)
static_assert(sizeof(LIB_CPCTL) == 44, "record head is 44 bytes");

enum : uint32_t { kRecPacked = 0x80, kRecMask1 = 0x400, kRecMaskPacked = 0x4000 };

// PackBits: the packed form of n bytes into out, writing at most `room` bytes; gives its
// length, or room + 1 when it does not fit (packing can make data longer by a third).
uint32_t PackBitsEncode(const unsigned char* in, uint32_t n, unsigned char* out, uint32_t room);
// Unpacks exactly `want` bytes from `stored` packed bytes; false when the data runs out
// first or would write past `want`.
bool PackBitsDecode(const unsigned char* in, uint32_t stored, unsigned char* out, uint32_t want);

// The suite's own library file ("DLB").
class QuorLibAccess : public LibraryAccess {
 public:
  QuorLibAccess(const char* path, int mode);
  QuorLibAccess(const char* path, char* title);  // title only
  bool LoadSmall(int i) override { return load_image(i, true); }
  bool LoadImageA(int i) override { return load_image(i, false); }
  bool Delete(int i) override;
  bool AddImage(const char* name, Colorpctldef* picture, PalletDef* palette, int* number) override;
  bool Rename(int i, const char* name) override;
  int isRecord() override;
  bool isTexturePen() override;
  int GetEmptyNo() override;
  bool Open(const char* path, bool write) override;

  bool load_image(int i, bool small);
  bool LoadTable();
  bool LibHeadTest();
  int calcPalletBytesize(const LIB_CPCTL* rec);
  void copyfromLIB_CPCTL(const LIB_CPCTL* rec, Colorpctldef* pic);
  void copytoLIB_CPCTL(const Colorpctldef* pic, LIB_CPCTL* rec);

 private:
  bool ReadPlane(uint32_t stored, bool packed, unsigned char* plane, uint32_t bytes,
                 unsigned char* work, uint32_t workBytes);
  bool WritePlane(const unsigned char* plane, uint32_t bytes, unsigned char* work,
                  int32_t* stored, bool* packed);
  bool FitRows(const LIB_CPCTL& rec);
  int64_t RecordLength(int r, const LIB_CPCTL& rec, uint32_t fileEnd);
};

// Silhouette parts ("PST"), read only.
class SilhouetteLibAccess : public LibraryAccess {
 public:
  SilhouetteLibAccess(const char* path, int mode);
  SilhouetteLibAccess(const char* path, char* title);  // title only
  bool LoadSmall(int i) override;
  bool LoadImageA(int i) override;
  bool Open(const char* path, bool write) override;

 private:
  bool ReadTables();
  bool Decode(int i);
};

// The graphics family's class: an open object, or null when its parts library is not
// available or the file is not one of its files.
LibraryAccess* OpenFamilyLibrary(const char* path, int mode);
LibraryAccess* OpenFamilyLibraryTitle(const char* path, char* title);

// A file in use by another process.
constexpr int ERROR_SHARING_VIOLATION_CODE = 32;
// Network access denied.
constexpr int ERROR_NETWORK_ACCESS_DENIED_CODE = 65;

// The name the silhouette and graphics-family files give a record without one: its number
// written in base 3 (out holds at least 24 bytes).
void BaseThreeName(int n, char* out);

// The kept error of the library (the file calls keep it too).
inline void ClearKeptError() { wlSeterror(0); }
