// Seal papers: sheets of photo labels, a fixed grid of equal labels, rectangular or oval.
// Each is one line of comma-separated fields in a "*.ini" file of "PRINT\LABEL" (section
// "Photo", keys "Paper0", "Paper1", ...): maker, name, kind, sheet size in 0.1 mm, the
// label block's origin, shape, columns, rows, label size and gaps in 0.01 mm. There are
// no built-in ones. The program keeps one list, read again only when the paper converter
// reports a change (or while it is still empty).
//
// A definition is trusted only as far as it can be printed: too few fields, a kind outside
// 0..7, no columns or rows, more than 10,000 labels, or labels without size reject it,
// silently.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class PrnPhotoSealPaper {
 public:
  // Throws xcancel for a definition that is rejected.
  explicit PrnPhotoSealPaper(const char* definition);

  bool IsSame(const PrnPhotoSealPaper& other) const;
  std::string SizeText() const;
  int OriginY() const;
  int PaperCode() const;
  bool Oval() const { return shape != 0; }

  // The label block as the sheet lies in the orientation in use (page space): with
  // `turned`, the sheet is given a quarter turn counter-clockwise.
  int PageColumns() const { return turned ? rows : columns; }
  int PageRows() const { return turned ? columns : rows; }
  int PageLabelWidth() const { return turned ? labelHeight : labelWidth; }
  int PageLabelHeight() const { return turned ? labelWidth : labelHeight; }
  int PageColumnGap() const { return turned ? rowGap : columnGap; }
  int PageRowGap() const { return turned ? columnGap : rowGap; }
  int PageLeft() const { return turned ? top : left; }
  int PageTop() const { return turned ? OriginY() : top; }
  int PageWidth() const { return turned ? sheetHeight : sheetWidth; }
  int PageHeight() const { return turned ? sheetWidth : sheetHeight; }
  int Orientation() const { return turned ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT; }
  int LabelCount() const { return columns * rows; }
  // How far a picture may reach past its label: 1 mm, less where the gaps are narrower.
  int Bleed() const;
  // Label i in page space (0.01 mm); tall labels are numbered down the columns from the
  // rightmost, others along the rows. Outside the sheet: an empty rectangle.
  RECT LabelRect(int i) const;
  // Label i where it prints: moved by the position correction (0.1 mm, entered on the
  // sheet as shown; on a sheet turned for tall labels the shown right is the sheet's
  // down) and grown by the bleed on every side.
  RECT PlacedLabel(int i, int offsetX, int offsetY, int bleed) const;

  std::string maker, name;
  int kind = 0;
  int sheetWidth = 0, sheetHeight = 0;  // 0.1 mm, portrait
  int left = 0, top = 0;                // 0.01 mm
  int shape = 0;
  int columns = 0, rows = 0;
  int labelWidth = 0, labelHeight = 0, columnGap = 0, rowGap = 0;  // 0.01 mm
  bool turned = false;
};

class PrnPhotoSealPaperList {
 public:
  // (Re)reads the list: only when the converter reports a change or the list is empty.
  void Load();
  void ReadFile(const char* path);
  void AddDefinition(const char* text);
  void Clear();
  int Count() const { return static_cast<int>(papers_.size()); }
  PrnPhotoSealPaper* At(int i) const {
    return i >= 0 && i < Count() ? papers_[static_cast<size_t>(i)].get() : nullptr;
  }
  PrnPhotoSealPaper* Find(const std::string& maker, const std::string& name) const;
  const std::vector<std::string>& Makers() const { return makers_; }
  // How often the files were read (the converter's answer decides).
  int Reads() const { return reads_; }

 private:
  std::vector<std::unique_ptr<PrnPhotoSealPaper>> papers_;
  std::vector<std::string> makers_;
  int reads_ = 0;
};

// The program's one list of seal papers.
PrnPhotoSealPaperList& SealPapers();
