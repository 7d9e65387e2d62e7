// Drawing one album entry into a cell: every cell of an album pane, the preview of the
// drawing options and the exhibit panel go through CellDC, which draws off-screen into a
// bitmap of cell size and copies it in one piece so cells never flicker.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "phx/core/catalog/CatalogRecords.h"
#include "albumpicture/ImageRecord.h"
#include "phx/core/settings/PaneStyle.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

class PhxCategory;
class PhxColumnHeader;
class PhxItemInfo;
class PhxKeyword;


// The thumbnail size of a style's cells: 64 or 96 for small cells, 96 or 144 for large,
// the larger one with the album's large-thumbnail flag.
int StyleThumbnailSize(const PaneStyle& style, bool largeThumbnails);
// The lines of a multi-line detail column for thumbnail size s.
int DetailLines(int thumb);

// The art the cells take from the program's wallpaper and frame libraries; tests and the
// program connect their own. A frame without a picture leaves image none.
struct CellFrameArt {
  HBITMAP image = nullptr;
  HBITMAP mask = nullptr;
  bool hasTextColour = false;
  COLORREF textColour = 0;
};
struct CellArt {
  std::function<HBITMAP(int index)> wallpaper;
  std::function<int(int index)> wallpaperBrightness;
  std::function<CellFrameArt(int index)> frame;
};
void SetCellArt(const CellArt& art);
const CellArt& GetCellArt();

// Brightness (r + g + b) / 3.
int ColourBrightness(COLORREF colour);
// Whether a style's background counts as dark (frames with a text colour of their own
// decide by that colour in the framed mode).
bool IsDarkBackground(const PaneStyle& style);

// Fills r with a background of a kind: 0 the window design's cell picture tiled from origin
// or its cell colour (the window colour while no design is in use), 1 the colour, else the
// wallpaper tiled from origin (the window colour without one).
void PaintPaneBackgroundKind(HDC dc, const RECT& r, int kind, COLORREF colour, int wallpaper, POINT origin);

// Texts of the detail columns.
std::string FileSizeText(uint32_t bytes);
std::string PackedFileDateText(uint16_t date, uint16_t time);
std::string ShotDateText(uint32_t date, uint32_t time);
// The keywords each followed by two spaces, at most 383 bytes, never ending inside a
// double-byte character.
std::string JoinedKeywords(const PhxKeyword& keywords);
// Control characters become spaces.
std::string ControlsToSpaces(std::string text);
// The text of a single-line column (2 to 7 and 10) of an entry; empty for none.
std::string ColumnValueText(const PhxItemInfo& entry, int id);
const char* ColumnTitle(int id);
// DT_LEFT, DT_RIGHT or DT_CENTER.
UINT ColumnAlignment(int id);

struct CellLayout {
  PaneStyle style;
  int32_t thumb = 96;
  const PhxColumnHeader* columns = nullptr;
  uint8_t plain = 0;
  int32_t g = 12;
  HFONT font = nullptr;
};

class CellDC : public TMemoryDC {
 public:
  CellDC(HDC target, int width, int height, HPALETTE palette, const PhxColumnHeader* columns);
  ~CellDC();
  CellDC(const CellDC&) = delete;
  CellDC& operator=(const CellDC&) = delete;

  void SetStyle(const PhxCategory& album, HFONT font, int textHeight, bool plain);
  void SetLayout(const CellLayout& layout);
  const CellLayout& Layout() const { return layout_; }
  void SetPictureRectSlot(RECT* slot) { pictureSlot_ = slot; }

  void PaintBackground(POINT origin);
  void PaintItem(PhxItemInfo* entry, bool marked);
  void PaintFocus();
  bool BlitTo(int x, int y);
  void ClipTo(const RECT& r);
  void ClipReset();

  void BeginText(UINT format, bool marked);
  void EndText();
  void DrawTextLine(const char* text, const RECT& r);
  void DrawTextBlock(const char* text, const RECT& r, int n);
  void DrawTextRaw(const char* text, int length, const RECT& r);

  RECT InnerRect() const { return RECT{3, 3, width_ - 4, height_ - 4}; }
  UINT Format() const { return format_; }
  void SetFormat(UINT format) { format_ = format; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void DrawPicture(PhxItemInfo* entry, const RECT& box, int shadow);
  void DrawShadow(int style, const RECT& r);
  void DrawBorder(int style);
  void DrawName(PhxItemInfo* entry, const RECT& r, int n);
  void PaintColumn(PhxItemInfo* entry, int id, RECT r);

 private:
  void PaintThumbnailCell(PhxItemInfo* entry);
  void PaintFramedCell(PhxItemInfo* entry);
  void PaintDetailRow(PhxItemInfo* entry);
  bool Visible(const RECT& r) const;

  HDC target_;
  ScopedGdiObject<HBITMAP> bitmap_;  // freed once the destructor has selected it out
  HGDIOBJ oldBitmap_ = nullptr;
  int width_, height_;
  HPALETTE palette_;
  HPALETTE oldPalette_ = nullptr;
  UINT format_ = 0;
  bool marked_ = false;
  HGDIOBJ oldFont_ = nullptr;
  CellLayout layout_;
  RECT* pictureSlot_ = nullptr;
};

// Replaces the alignment bits of the cell's text format by a column's for its lifetime.
class AutoAlign {
 public:
  AutoAlign(CellDC& dc, int id);
  ~AutoAlign() { dc_.SetFormat(saved_); }

 private:
  CellDC& dc_;
  UINT saved_;
};
