// IconsShow: the grid of a parts library's icons (the part chooser's icon view, the
// stamp-roller manager and the filters that take a part). Each cell loads its part's small
// picture when it is drawn.
#pragma once
#include <windows.h>

#include "rtx/controls/LatticeList.h"
#include "rtxcom3/LibraryAccess.h"

class IconsShow : public LatticeList {
 public:
  IconsShow(TWindow* parent, int id, int columns, int rows, int size)
      : LatticeList(parent, id), columns_(columns), rows_(rows), size_(size) {}
  // A grid placed in a window of its own making (a tool panel) rather than a dialog.
  IconsShow(TWindow* parent, int id, int x, int y, int w, int h, int columns, int rows, int size)
      : LatticeList(parent, id, x, y, w, h), columns_(columns), rows_(rows), size_(size) {}
  void SetupWindow() override;
  void DrawCell(int x, int y, int i) override;
  void ScrollTo(int item);
  void SetMultiple(bool on) { grid_.multiple = on ? 1 : 0; }
  void Select(int item);
  bool drawing = true;
  // The library shown; null: the part chooser's open library.
  LibraryAccess* library = nullptr;

 private:
  int columns_, rows_, size_;
};
