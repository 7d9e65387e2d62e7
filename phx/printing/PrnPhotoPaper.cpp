/*
 * Turns definition lines into photo papers, places their cells on the upright or turned sheet, and
 * merges papers from several sources into one list. PaperFields splits a line, the PrnPhotoPaper
 * constructor takes the fields in a fixed order and throws if one is missing or out of bounds, and
 * AddDefinition swallows that, so a bad line costs only itself. Sheet sizes are in tenths of a
 * millimetre but cells in hundredths, so layout code multiplies the sheet by ten.
 */
#include "phx/printing/PrnPhotoPaper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxData.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

// The papers come in pairs that differ in maker and in the last field, the style: 1 sets bordered,
// 0 sets no flag. Build adds them last, so they replace a file's or driver's paper of the same
// maker and name.
const char* const kBuiltInPhotoPapers[12] = {
    "汎用紙（縁なし）,Ｅ判（４面）,1,2100,2970,1150,1500,Ｅ判,2,2,8200,11700,2300,3150,0",
    "汎用紙（縁あり）,Ｅ判（４面）,1,2100,2970,1150,1500,Ｅ判,2,2,8200,11700,2300,3150,1",
    "汎用紙（縁なし）,Ｌ判（４面）,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,0",
    "汎用紙（縁あり）,Ｌ判（４面）,1,2100,2970,800,600,Ｌ判,2,2,8900,12700,1600,2150,1",
    "汎用紙（縁なし）,ｷｬﾋﾞﾈ判（２面）,1,2100,2970,2250,1900,ｷｬﾋﾞﾈ判,1,2,16500,12000,0,1900,0",
    "汎用紙（縁あり）,ｷｬﾋﾞﾈ判（２面）,1,2100,2970,2250,1900,ｷｬﾋﾞﾈ判,1,2,16500,12000,0,1900,1",
    "汎用紙（縁なし）,２Ｌ判（２面）,1,2100,2970,1600,1500,２Ｌ判,1,2,17800,12700,0,1300,0",
    "汎用紙（縁あり）,２Ｌ判（２面）,1,2100,2970,1600,1500,２Ｌ判,1,2,17800,12700,0,1300,1",
    "汎用紙（縁なし）,ﾊﾟﾉﾗﾏ（２面）,1,2100,2970,1100,2150,89 x 254 mm,2,1,8900,25400,1000,0,0",
    "汎用紙（縁あり）,ﾊﾟﾉﾗﾏ（２面）,1,2100,2970,1100,2150,89 x 254 mm,2,1,8900,25400,1000,0,1",
    "汎用紙（縁なし）,八ッ切（１面）,1,2100,2970,2250,4050,八ッ切,1,1,16500,21600,0,0,0",
    "汎用紙（縁あり）,八ッ切（１面）,1,2100,2970,2250,4050,八ッ切,1,1,16500,21600,0,0,1",
};

namespace {

// Indexed by kind, in step with kSizeTexts. Kind 0 has no fixed text because SizeText writes its
// measurements.
constexpr int kPaperCodes[8] = {DMPAPER_USER, DMPAPER_A4, DMPAPER_A5, 70, DMPAPER_B4, DMPAPER_B5, 88, 43};
const char* const kSizeTexts[8] = {"", "A4ｻｲｽﾞ", "A5ｻｲｽﾞ", "A6ｻｲｽﾞ", "B4ｻｲｽﾞ", "B5ｻｲｽﾞ", "B6ｻｲｽﾞ", "はがきｻｲｽﾞ"};

}  // namespace

int PaperCodeOfKind(int kind) { return kind >= 0 && kind < 8 ? kPaperCodes[kind] : DMPAPER_USER; }
const char* SizeTextOfKind(int kind) { return kind >= 0 && kind < 8 ? kSizeTexts[kind] : ""; }

// Null counts as empty text and gives no fields. "a,,b" gives two fields, and a comma at either
// end adds none. Moving on by sjis::Next keeps the scan on whole characters.
PaperFields::PaperFields(const char* text) {
  const char* p = text ? text : "";
  while (*p) {
    if (*p == ',') {
      ++p;
      continue;
    }
    const char* start = p;
    while (*p && *p != ',') p = sjis::Next(p);
    fields_.emplace_back(start, static_cast<size_t>(p - start));
  }
}

// The reference points into this object, so it must be copied before the object goes.
const std::string& PaperFields::Text() {
  if (next_ >= fields_.size()) throw xcancel();
  return fields_[next_++];
}

// Text that does not begin with a number reads as 0. As a column count that is refused later; as a
// gap it simply means none.
int PaperFields::Number() { return static_cast<int>(std::atol(Text().c_str())); }

std::vector<std::string> PaperFilesOldestFirst(const std::string& folder) {
  struct Found {
    std::string name;
    FILETIME written;
  };
  std::vector<Found> files;
  WIN32_FIND_DATAA fd;
  ScopedFindHandle h(::FindFirstFileA((folder + "\\*.ini").c_str(), &fd));
  if (h) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back({fd.cFileName, fd.ftLastWriteTime});
    } while (::FindNextFileA(h.Get(), &fd));
  }
  // Files with the same time keep the order in which they were found.
  std::stable_sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
    return ::CompareFileTime(&a.written, &b.written) < 0;
  });
  std::vector<std::string> paths;
  for (const Found& f : files) paths.push_back(folder + "\\" + f.name);
  return paths;
}

PrnPhotoPaper::PrnPhotoPaper(const char* definition) {
  PaperFields f(definition ? definition : "");
  maker = f.Text();
  name = f.Text();
  kind = f.Number();
  // PaperCode and SizeText index their tables with kind unchecked and rely on this test.
  if (kind < 0 || kind > 7) throw xcancel();
  sheetWidth = f.Number();
  sheetHeight = f.Number();
  left = f.Number();
  top = f.Number();
  printSize = f.Text();
  printSize.erase(0, printSize.find_first_not_of(' ') == std::string::npos ? printSize.size()
                                                                          : printSize.find_first_not_of(' '));
  columns = f.Number();
  rows = f.Number();
  // A grid without cells has no pages; one beyond any sheet only stalls the program.
  if (columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > kMostPaperCells) throw xcancel();
  cellWidth = f.Number();
  cellHeight = f.Number();
  columnGap = f.Number();
  rowGap = f.Number();
  // The style is one choice, so at most one of the three flags is set; any other number leaves all
  // of them false.
  const int style = f.Number();
  bordered = style == 1;
  bleed = style == 2;
  isEpson = style == 3;
  // Only style 3 reads further fields, and a line that lacks one of them is refused as a whole.
  if (isEpson) {
    epsonSizeText = f.Text();
    epson.mode = 1;
    epson.paperId = f.Number();
    epson.sizeCode = f.Number();
  }
}

bool PrnPhotoPaper::IsSame(const PrnPhotoPaper& other) const {
  return &other == this || (maker == other.maker && name == other.name);
}

int PrnPhotoPaper::PaperCode() const { return kPaperCodes[kind]; }

std::string PrnPhotoPaper::SizeText() const {
  if (isEpson) return epsonSizeText;
  if (kind == 0) {
    const int w = turned ? sheetHeight : sheetWidth, h = turned ? sheetWidth : sheetHeight;
    return FormatTenths(w) + " x " + FormatTenths(h) + " mm";
  }
  return kSizeTexts[kind];
}

// The upright right edge is the top of the turned sheet, so the origin is the margin left on that
// side. For the built-in with cells of 8900 x 12700: 21000 - 800 - 2 * 8900 - 1600 = 800.
int PrnPhotoPaper::OriginY() const {
  if (!turned) return top;
  return sheetWidth * 10 - left - columns * cellWidth - (columns - 1) * columnGap;
}

int PrnPhotoPaper::Bleed() const {
  if (!bleed) return 0;
  int b = 100;
  // Half the gap is the most two neighbours can each take without overlapping. A single column or
  // row has no neighbour, so its gap does not count: two columns 150 apart give 75, one column
  // stays at 100.
  if (columns >= 2) b = std::min(b, columnGap / 2);
  if (rows >= 2) b = std::min(b, rowGap / 2);
  return b;
}

// Row and column count in the orientation in use, and a place outside the grid gives an empty
// rectangle.
RECT PrnPhotoPaper::CellRect(int row, int column) const {
  if (row < 0 || column < 0 || row >= Rows() || column >= Columns()) return RECT{0, 0, 0, 0};
  if (!turned) {
    const int x = left + column * (cellWidth + columnGap), y = top + row * (cellHeight + rowGap);
    return RECT{x, y, x + cellWidth, y + cellHeight};
  }
  // Turned columns run down the upright sheet. With top 600, left 800, cells of 8900 x 12700 and
  // gaps of 1600 and 2150, cell (0, 1) starts at x = 600 + 14850 = 15450, y = 800, and is 12700
  // wide and 8900 high.
  const int x = top + column * (cellHeight + rowGap), y = OriginY() + row * (cellWidth + columnGap);
  return RECT{x, y, x + cellHeight, y + cellWidth};
}

// ---- PrnPhotoPapers ----------------------------------------------------------------------

void PrnPhotoPapers::Clear() {
  makers_.clear();
  papers_.clear();
}

int PrnPhotoPapers::IndexOf(const char* maker, const char* name) const {
  for (int i = 0; i < Count(); ++i)
    if (::lstrcmpA(papers_[i]->maker.c_str(), maker) == 0 && ::lstrcmpA(papers_[i]->name.c_str(), name) == 0) return i;
  return -1;
}

void PrnPhotoPapers::AddDefinition(const char* text) {
  std::unique_ptr<PrnPhotoPaper> paper;
  // The paper is built before the list is touched, so a refused line cannot remove the paper it
  // would have replaced.
  try {
    paper = std::make_unique<PrnPhotoPaper>(text);
  } catch (...) {
    return;
  }
  // The replacement goes to the end instead of taking the old place, and pointers to the old paper
  // obtained from At become invalid.
  papers_.erase(std::remove_if(papers_.begin(), papers_.end(),
                               [&](const std::unique_ptr<PrnPhotoPaper>& p) { return p->IsSame(*paper); }),
                papers_.end());
  papers_.push_back(std::move(paper));
}

void PrnPhotoPapers::ReadFile(const char* path) {
  for (int i = 0;; ++i) {
    char key[32], value[1024] = {};
    std::snprintf(key, sizeof key, "Paper%d", i);
    ::GetPrivateProfileStringA("Photo", key, "", value, sizeof value, path);
    // An absent or empty key ends the file: with Paper0, Paper1 and Paper3 only the first two are
    // read.
    if (!value[0]) break;
    AddDefinition(value);
  }
}

void PrnPhotoPapers::AddMaker(const std::string& maker) {
  if (std::find(makers_.begin(), makers_.end(), maker) == makers_.end()) makers_.push_back(maker);
}

void PrnPhotoPapers::Build(const std::vector<std::string>& driverPapers) {
  Clear();
  // The order of the three sources decides which paper survives, since the later one wins. Makers
  // are collected last, from the papers that remain.
  for (const std::string& path : PaperFilesOldestFirst(GetPrintPhotoFolder())) ReadFile(path.c_str());
  for (const std::string& definition : driverPapers) AddDefinition(definition.c_str());
  for (const char* definition : kBuiltInPhotoPapers) AddDefinition(definition);
  for (const auto& paper : papers_) AddMaker(paper->maker);
}

bool RunPaperConverter() {
  const std::string path = FindProgramLibrary("CNVPLM.DLL");
  if (path.empty()) return false;
  // The flag makes Windows look for the library's own dependencies in its folder first; it needs a
  // full path.
  ScopedModule library(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return false;
  using ConvertStartFn = int(__cdecl*)(int);
  auto start = reinterpret_cast<ConvertStartFn>(::GetProcAddress(library.Get(), "ConvertStart"));
  // A missing export, zero or a negative result all count as no change.
  return start && start(0) > 0;
}
