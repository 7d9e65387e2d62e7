// The frames of one frame file as thumbnails, three across and four down, for the setup
// pages that offer frames; and the cell the template list shares with it: a white card
// (the highlight colour when chosen) with a shadow on the button face.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/controls/PhxMultiColumnList.h"

class PhxPicture;

// Paints the card of a cell and answers the rectangle inside it for its picture.
RECT PaintPreviewCell(HDC dc, const RECT& cell, bool selected, bool focused);
// Covers a cell of a disabled list with the button face's grey pattern.
void GreyPreviewCell(HDC dc, const RECT& cell);

class PrnFrameList : public PhxMultiListBox {
 public:
  PrnFrameList(TWindow* parent, int resourceId);
  ~PrnFrameList() override;

  int GetCellWidth() override;
  int GetRowHeight() override;
  void PaintItem(HDC dc, const RECT& rect, int index) override;
  void PaintBackground(HDC dc, const RECT& rect) override;
  // The entries of the file (none for an empty path), the wanted one chosen and in view.
  void Fill(const std::string& path, int wanted);

 private:
  std::string path_;
  std::vector<std::unique_ptr<PhxPicture>> thumbnails_;
};
