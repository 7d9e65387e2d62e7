// Photo papers: sheets with a fixed grid of equal cells, each one photo print. A paper is
// one line of comma-separated fields (maker, name, kind, sheet size in 0.1 mm, grid origin,
// print size, columns, rows, cell size and gaps in 0.01 mm, style, and for Epson papers
// three more). The list merges the files of "PRINT\PHOTO" (oldest first), then the
// built-in twelve; a later paper with the same maker and name replaces the earlier.
//
// A definition is trusted only as far as it can be printed: too few fields, a kind outside
// 0..7, no columns or rows, or more than 10,000 cells reject it, silently.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

struct EpsonPaperSettings {
  int32_t mode = 0, paperId = 0, sizeCode = 0, width = 0, height = 0;
};

class PrnPhotoPaper {
 public:
  // Throws xcancel for a definition that is rejected.
  explicit PrnPhotoPaper(const char* definition);

  bool IsSame(const PrnPhotoPaper& other) const;
  std::string SizeText() const;
  int OriginY() const;
  int Bleed() const;
  bool HasBleed() const { return Bleed() > 0; }
  RECT CellRect(int row, int column) const;
  // Paper code of the sheet's kind (256 for a user size).
  int PaperCode() const;
  // Columns and rows, cell width and height as placed in the orientation in use.
  int Columns() const { return turned ? rows : columns; }
  int Rows() const { return turned ? columns : rows; }
  int CellWidth() const { return turned ? cellHeight : cellWidth; }
  int CellHeight() const { return turned ? cellWidth : cellHeight; }

  std::string maker, name;
  int kind = 0;
  int sheetWidth = 0, sheetHeight = 0;  // 0.1 mm, portrait
  int left = 0, top = 0;                // 0.01 mm
  std::string printSize;
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0, columnGap = 0, rowGap = 0;  // 0.01 mm
  std::string epsonSizeText;
  EpsonPaperSettings epson;
  bool bordered = false, bleed = false, isEpson = false;
  bool turned = false;
};

class PrnPhotoPapers {
 public:
  // The paper files, then the driver's roll papers (definitions), then the built-ins.
  void Build(const std::vector<std::string>& driverPapers = {});
  int Count() const { return static_cast<int>(papers_.size()); }
  PrnPhotoPaper* At(int i) const { return i >= 0 && i < Count() ? papers_[static_cast<size_t>(i)].get() : nullptr; }
  int IndexOf(const char* maker, const char* name) const;
  void AddDefinition(const char* text);
  void ReadFile(const char* path);
  void Clear();
  const std::vector<std::string>& Makers() const { return makers_; }

 private:
  void AddMaker(const std::string& maker);
  std::vector<std::unique_ptr<PrnPhotoPaper>> papers_;
  std::vector<std::string> makers_;
};

// The fields of a paper definition: runs of commas separate, so no field is empty. A
// missing field throws xcancel, which rejects the definition.
class PaperFields {
 public:
  explicit PaperFields(const char* text);
  const std::string& Text();
  int Number();

 private:
  std::vector<std::string> fields_;
  size_t next_ = 0;
};

// The platform paper code of a sheet kind 0..7 (256 for a user size) and its fixed size
// text ("A4ｻｲｽﾞ" ...; empty for kind 0).
int PaperCodeOfKind(int kind);
const char* SizeTextOfKind(int kind);
// Grids beyond this many cells are refused: no sheet holds them, and they only stall.
constexpr long kMostPaperCells = 10000;

// The "*.ini" files of a paper folder (full paths), oldest first, so that a newer
// definition read later replaces an older one.
std::vector<std::string> PaperFilesOldestFirst(const std::string& folder);

// The built-in definitions, in the order they are added.
extern const char* const kBuiltInPhotoPapers[12];
constexpr const char* kDefaultPaperMaker = "汎用紙（縁なし）";
constexpr const char* kDefaultPaperName = "Ｌ判（４面）";

// Runs the outside printing converter "CNVPLM.DLL" from the program or system folder;
// true when it reports that paper files may have changed. No library: false.
bool RunPaperConverter();
