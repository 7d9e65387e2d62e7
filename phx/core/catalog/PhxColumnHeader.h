// An album's detail-column layout: which columns the two detail views show, in which order
// and how wide. Each album holds one; the catalog file stores it per album (version 3, 120
// bytes), and older catalogs hold the shorter versions 1 and 2. The header control that
// edits it belongs to the album windows.
#pragma once
#include <cstdint>

class ifile;
class ofile;

#pragma pack(push, 1)
struct PhxColumn {
  int32_t id;
  int32_t width;   // pixels
};
#pragma pack(pop)
static_assert(sizeof(PhxColumn) == 8, "a stored column is two 32-bit values");

class PhxColumnHeader {
 public:
  static constexpr int kDetailsCount = 9;   // view 10322
  static constexpr int kMemoCount = 5;      // view 10323
  static constexpr int kShotDateId = 10;    // the column the oldest layouts lack
  static constexpr int kShotInfoId = 11;    // the column layouts before version 3 lack
  static constexpr int kStoredSize = 120;   // bytes of the version-3 stored form

  PhxColumnHeader();
  void ResetColumns();

  PhxColumn* ColumnAt(int mode, int i);
  PhxColumn* ColumnAtWrapped(int mode, int i);
  PhxColumn* Find(int mode, int id);
  int DefaultWidth(int mode, int id) const;
  int TotalWidth(int mode) const;

  // The width unit: the absolute height of the system's icon-title font, 12 when it is 0;
  // taken once per run.
  static int Unit();

  bool operator==(const PhxColumnHeader& other) const;

  PhxColumn columns[kDetailsCount + kMemoCount];
};
static_assert(sizeof(PhxColumn[14]) == 112, "14 columns of 8 bytes");

void ReadColumnLayout(PhxColumnHeader& layout, ifile& file, int version);
void WriteColumnLayout(const PhxColumnHeader& layout, ofile& file);
