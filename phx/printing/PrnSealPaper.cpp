/*
 * Turns definition lines into label grids, computes where each label lies on the page, and keeps
 * the list of papers read from the files. Load passes the files' lines through ReadFile to
 * AddDefinition, which drops a rejected one and lets a later definition replace an earlier one of
 * the same maker and name. The fields stay in portrait; the geometry goes through the Page
 * accessors and so follows `turned`.
 */
#include "phx/printing/PrnSealPaper.h"

#include <algorithm>
#include <cstdio>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/printing/PrnPhotoPaper.h"

PrnPhotoSealPaper::PrnPhotoSealPaper(const char* definition) {
  PaperFields f(definition);
  maker = f.Text();
  name = f.Text();
  kind = f.Number();
  if (kind < 0 || kind > 7) throw xcancel();
  sheetWidth = f.Number();
  sheetHeight = f.Number();
  left = f.Number();
  top = f.Number();
  shape = f.Number();
  columns = f.Number();
  rows = f.Number();
  labelWidth = f.Number();
  labelHeight = f.Number();
  columnGap = f.Number();
  rowGap = f.Number();
  // A sheet without labels has nothing to print, one beyond any sheet only stalls the
  // program, and a label without size has no shape to crop a picture to.
  if (columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > kMostPaperCells) throw xcancel();
  if (labelWidth < 1 || labelHeight < 1) throw xcancel();
}

bool PrnPhotoSealPaper::IsSame(const PrnPhotoSealPaper& other) const {
  return &other == this || (maker == other.maker && name == other.name);
}

int PrnPhotoSealPaper::PaperCode() const { return PaperCodeOfKind(kind); }

std::string PrnPhotoSealPaper::SizeText() const {
  if (kind != 0) return SizeTextOfKind(kind);
  return FormatTenths(PageWidth()) + " x " + FormatTenths(PageHeight()) + " mm";
}

int PrnPhotoSealPaper::OriginY() const {
  if (!turned) return top;
  // After the quarter turn the portrait right margin lies on top. With sheetWidth 2100, left 1000,
  // two columns of 9000 and a gap of 1000 this gives 21000 - 1000 - 18000 - 1000 = 1000.
  return sheetWidth * 10 - left - columns * labelWidth - (columns - 1) * columnGap;
}

int PrnPhotoSealPaper::Bleed() const {
  int b = 100;
  // Half the gap lets neighbouring bleeds meet without overlapping: a gap of 120 allows 60. A
  // single column or row has no neighbour, so its gap does not count.
  if (columns >= 2) b = std::min(b, columnGap / 2);
  if (rows >= 2) b = std::min(b, rowGap / 2);
  return std::max(b, 0);
}

RECT PrnPhotoSealPaper::LabelRect(int i) const {
  if (i < 0 || i >= LabelCount()) return RECT{0, 0, 0, 0};
  const int nc = PageColumns(), nr = PageRows();
  const int w = PageLabelWidth(), h = PageLabelHeight();
  const bool tall = h > w;
  // With 3 page columns and 4 page rows, tall label 5 lands in column 3 - 1 - 1 = 1, row 1.
  const int column = tall ? nc - 1 - i / nr : i % nc;
  const int row = tall ? i % nr : i / nc;
  const int x = PageLeft() + column * (w + PageColumnGap()), y = PageTop() + row * (h + PageRowGap());
  return RECT{x, y, x + w, y + h};
}

RECT PrnPhotoSealPaper::PlacedLabel(int i, int offsetX, int offsetY, int bleed) const {
  RECT r = LabelRect(i);
  // Growing the empty rectangle by the bleed would make it a printable one at the page corner.
  if (::IsRectEmpty(&r)) return r;
  const bool tall = PageLabelHeight() > PageLabelWidth();
  const int dx = tall ? -offsetY * 10 : offsetX * 10, dy = tall ? offsetX * 10 : offsetY * 10;
  ::OffsetRect(&r, dx, dy);
  ::InflateRect(&r, bleed, bleed);
  return r;
}

// ---- the list ------------------------------------------------------------------------

void PrnPhotoSealPaperList::Clear() {
  makers_.clear();
  papers_.clear();
}

PrnPhotoSealPaper* PrnPhotoSealPaperList::Find(const std::string& maker, const std::string& name) const {
  for (const auto& p : papers_)
    if (p->maker == maker && p->name == name) return p.get();
  return nullptr;
}

void PrnPhotoSealPaperList::AddDefinition(const char* text) {
  std::unique_ptr<PrnPhotoSealPaper> paper;
  try {
    paper = std::make_unique<PrnPhotoSealPaper>(text);
  } catch (...) {
    return;
  }
  // The new paper goes to the end of the list, and pointers from Find or At to the replaced one
  // become invalid.
  papers_.erase(std::remove_if(papers_.begin(), papers_.end(),
                               [&](const std::unique_ptr<PrnPhotoSealPaper>& p) { return p->IsSame(*paper); }),
                papers_.end());
  papers_.push_back(std::move(paper));
}

void PrnPhotoSealPaperList::ReadFile(const char* path) {
  for (int i = 0;; ++i) {
    char key[32], value[1024] = {};
    std::snprintf(key, sizeof key, "Paper%d", i);
    ::GetPrivateProfileStringA("Photo", key, "", value, sizeof value, path);
    // The first missing number ends the file, so keys after a gap are not read.
    if (!value[0]) break;
    AddDefinition(value);
  }
}

void PrnPhotoSealPaperList::Load() {
  // The converter is asked first, even when the list is already filled.
  if (!RunPaperConverter() && Count() > 0) return;
  Clear();
  ++reads_;
  for (const std::string& path : PaperFilesOldestFirst(GetPrintLabelFolder())) ReadFile(path.c_str());
  for (const auto& paper : papers_)
    if (std::find(makers_.begin(), makers_.end(), paper->maker) == makers_.end()) makers_.push_back(paper->maker);
}

PrnPhotoSealPaperList& SealPapers() {
  static PrnPhotoSealPaperList list;
  return list;
}
