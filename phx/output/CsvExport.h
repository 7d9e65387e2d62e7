// The CSV list of picture information: one line per photo entry of an album, of a group's
// albums, or of a group with all its sub-groups, with the columns the user chose in the
// order the user chose. Fields are quoted with the chosen character (doubled inside),
// numbers stand bare, lines end with CR LF, and the stored Shift-JIS bytes go out as they
// are.
#pragma once
#include <cstdint>
#include <string>

class PhxCategory;
class PhxData;
class ofile;

constexpr int kCsvColumns = 15;

#pragma pack(push, 1)
// The column choice: at each position whether it is written and which column stands there.
struct CsvColumnSet {
  uint8_t enabled[kCsvColumns];
  int32_t column[kCsvColumns];

  void Reset();
  int EnabledCount() const;
  int PositionOf(int column) const;  // -1 when absent
  int FirstEnabled() const;
  int NextEnabled(int position) const;  // -1 when none
  // The name column is enabled and the next enabled position holds the extension: the two
  // go out as one column "名前＋拡張子".
  bool NameJoinsExtension() const;
};
#pragma pack(pop)
static_assert(sizeof(CsvColumnSet) == 75, "the column set is 75 bytes");

// The heading of a column; none outside 0-14. The column of a heading, or -1.
const char* CsvColumnName(int column);
int CsvColumnByName(const char* text);

// One line being written: fields separated by ',', texts quoted with the quote doubled
// inside (double-byte characters copied whole), numbers bare; End writes CR LF.
class CsvLine {
 public:
  CsvLine(ofile& file, char quote) : file_(file), quote_(quote) {}
  void Text(const char* text);
  void Number(int32_t value);
  void End();

 private:
  void Separator();
  ofile& file_;
  char quote_;
  bool first_ = true;
};

// What one entry gives for a column, as the CSV holds it; numbers as text.
std::string CsvFieldText(const class PhxItemInfo& entry, int column, bool joined);

void WriteCsvHeader(ofile& file, char quote, const CsvColumnSet& columns, const std::string& title);
void WriteCsvAlbumRows(PhxCategory& album, ofile& file, char quote, const CsvColumnSet& columns);
// The albums of a group that a file covers (reference albums left out when asked).
int CountGroupAlbums(PhxData& catalog, uint32_t groupId, bool withSubgroups, bool leaveOutReference);
// Writes the file for an album id (below 0x100000) or a group id; false, and no file, when
// the target is gone or (16102 shown) a group has no album to write. File failures throw.
bool WriteCsvFile(PhxData& catalog, const char* path, char quote, uint32_t targetId, bool withSubgroups,
                  const CsvColumnSet& columns, bool folderEntry);
