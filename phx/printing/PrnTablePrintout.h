// The table printout: every photo of the album pane in front, laid out as the pane shows
// it: a grid of cells with thumbnails and names in the thumbnail views, one row a photo
// with the pane's columns in the detail views. Lengths of the pane's screen are turned
// into millimetres at the screen's resolution, so the page looks as the pane does.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "phx/printing/PrnPrintout.h"

class PhxPane;
class PhxPicture;
class TDib;
struct ImageRecord;

enum : uint32_t { kTableCentre = 0x1, kTableBackground = 0x2, kTableSourcePictures = 0x4 };

class PrnTablePrintout : public PrnPrintout {
 public:
  explicit PrnTablePrintout(PhxPane* pane);
  ~PrnTablePrintout() override;

  void DrawPage(TDC& dc, int page) override;
  int CountPages() override;
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;

  uint32_t options = 0;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  RECT CellRect(const TDC& dc, int row, int column) const;
  void DrawThumbnail(TDC& dc, int index, const RECT& box);
  void DrawGridCell(TDC& dc, int index, const RECT& cell);
  void DrawDetailCell(TDC& dc, int index, const RECT& cell);
  void DrawCellLines(TDC& dc, const RECT& cell, int row, int column);
  void DrawBackground(TDC& dc, const RECT& page);
  void DrawShadow(TDC& dc, const RECT& place);
  void DrawFrame(TDC& dc, const RECT& place, const RECT& page);
  void DrawColumnText(TDC& dc, const RECT& r, int kind, const std::string& text);
  std::string ColumnText(int kind, int index) const;
  const ImageRecord* BackgroundTiles();

  PhxPane* pane_;
  bool detail_ = false;
  bool names_ = true, lines_ = false;
  int backgroundKind_ = 0;  // 0 the design's or the system's, 1 a colour, 2 the wallpaper
  int shadow_ = 0;          // 0 none, 1 light, 2 dark
  int wrapLines_ = 4;       // 2 when the album shows its small cells
  bool designColours_ = false;
  COLORREF background_ = RGB(255, 255, 255);
  COLORREF textColour_ = RGB(0, 0, 0);
  std::unique_ptr<PhxPicture> wallpaper_, frame_, tiles_;
  std::unique_ptr<TDib> designBitmap_;
  int cellWidth_ = 0, cellHeight_ = 0, thumbWidth_ = 0, thumbHeight_ = 0, columnGap_ = 0;
  int inset_[4] = {};
  int lineWidth_ = 0, lineHeight_ = 0;
  int shadowX_ = 0, shadowY_ = 0;
  std::vector<int> columnKinds_, columnWidths_;
  int columns_ = 1, rows_ = 1;
  // The frame as composed over the background at each place of the wallpaper's tiles met on
  // the page being drawn (x, y: the place in the tiles; 0, 0 without tiles).
  struct ComposedFrame {
    int x, y;
    std::unique_ptr<PhxPicture> picture;
  };
  std::vector<ComposedFrame> composedFrames_;
};

void PrintTableCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device);
