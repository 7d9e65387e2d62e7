/*
 * Paints one album entry into an off-screen bitmap and copies the finished cell to the target. A
 * caller sets a style or layout, paints the background, then the item, then the focus if wanted,
 * and ends with BlitTo. PaintItem picks a thumbnail, framed or detail-row painter by view mode;
 * these share DrawPicture and the text methods, which read the format, mark and layout kept in the
 * object. A null entry gives a sample cell with a white box and placeholder texts. The free
 * functions format column texts and choose colours, using one art record shared by all cells.
 */
#include "phx/windows/CellDC.h"

#include <mbstring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/PhxDesign.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/core/base/PhxShell.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/search/SearchResults.h"
#include "albumconverters/ExifInfo.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Sjis.h"

namespace {

// DT_LEFT is 0, so clearing these two bits is what makes a text left-aligned.
constexpr UINT kAlignBits = DT_CENTER | DT_RIGHT;

CellArt& Art() {
  static CellArt art;
  return art;
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(c));
  ::FillRect(dc, &r, brush.Get());
}

// The window design the cells wear, none while the system's colours are in use.
const PhxDesign* ActiveDesign() {
  const PhxDesign* design = GetCurrentDesign();
  return design && design->IsActive() ? design : nullptr;
}

const char* const kTitles[] = {"小画像", "名前", "ﾌｧｲﾙｻｲｽﾞ", "画像ｻｲｽﾞ", "種類", "日付",
                               "色数", "解像度", "ﾒﾓ", "ｷｰﾜｰﾄﾞ", "撮影日付", "撮影情報"};

}  // namespace

int StyleThumbnailSize(const PaneStyle& style, bool largeThumbnails) {
  if (style.sizeSelector == 1) return largeThumbnails ? 96 : 64;
  return largeThumbnails ? 144 : 96;
}

// The sizes from StyleThumbnailSize map as 64 to 2 lines, 96 to 4 and 144 to 6.
int DetailLines(int thumb) { return thumb < 96 ? 2 : thumb == 96 ? 4 : 6; }

void SetCellArt(const CellArt& art) { Art() = art; }
const CellArt& GetCellArt() { return Art(); }

int ColourBrightness(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

bool IsDarkBackground(const PaneStyle& style) {
  if (style.viewMode == kViewWallpaper && Art().frame) {
    const CellFrameArt f = Art().frame(style.frameIndex);
    // The test runs the other way here: a light text colour implies a dark frame, so white text
    // (255) answers true.
    if (f.hasTextColour) return ColourBrightness(f.textColour) > 127;
  }
  int brightness;
  switch (style.backgroundKind) {
    case 0: brightness = ColourBrightness(GetSysColor(COLOR_WINDOW)); break;
    case 1: brightness = ColourBrightness(style.backgroundColour); break;
    default:
      brightness = Art().wallpaperBrightness ? Art().wallpaperBrightness(style.wallpaperIndex)
                                             : ColourBrightness(GetSysColor(COLOR_WINDOW));
  }
  return brightness < 128;
}

void PaintPaneBackgroundKind(HDC dc, const RECT& r, int kind, COLORREF colour, int wallpaper, POINT origin) {
  if (kind == 0) {
    if (const PhxDesign* design = ActiveDesign()) {
      if (HBITMAP cells = design->CellPicture()) {
        TileBitmap(dc, r, cells, origin);
      } else {
        Fill(dc, r, design->Info().viewColour);
      }
      return;
    }
  }
  if (kind == 1) {
    Fill(dc, r, colour);
    return;
  }
  // Kind 0 without a design and a wallpaper without a picture both end at the window colour below.
  if (kind != 0) {
    HBITMAP picture = Art().wallpaper ? Art().wallpaper(wallpaper) : nullptr;
    if (picture) {
      TileBitmap(dc, r, picture, origin);
      return;
    }
  }
  ::FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
}

std::string FileSizeText(uint32_t bytes) {
  char text[32];
  // Rounds down to whole kilobytes but never below 1: 0 and 1500 bytes both give 1 KB, 2048 bytes
  // give 2 KB.
  std::snprintf(text, sizeof text, "%d KB", static_cast<int>(std::max<uint32_t>(1, bytes / 1024)));
  return text;
}

std::string PackedFileDateText(uint16_t date, uint16_t time) {
  FILETIME ft;
  SYSTEMTIME st;
  if (!DosDateTimeToFileTime(date, time, &ft) || !FileTimeToSystemTime(&ft, &st)) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %2d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
  return text;
}

std::string ShotDateText(uint32_t date, uint32_t time) {
  if (date == 0 && time == 0) return std::string();
  FILETIME ft;
  SYSTEMTIME st;
  PackedDateTimeToFileTime(date, time, &ft);
  if (!FileTimeToSystemTime(&ft, &st)) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %2d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
  return text;
}

std::string JoinedKeywords(const PhxKeyword& keywords) {
  constexpr size_t kLimit = 383;
  std::string out;
  for (int i = 0; i < keywords.Count() && out.size() < kLimit; ++i) {
    const std::string piece = keywords.At(i) + "  ";
    const size_t room = kLimit - out.size();
    out.append(piece, 0, sjis::WholeCharsLength(piece.data(), piece.size(), room));
    // A double-byte character that does not fit can leave 382 bytes, still under the limit, so the
    // length test alone would let the next keyword in after a cut one.
    if (piece.size() > room) break;
  }
  return out;
}

std::string ControlsToSpaces(std::string text) {
  // Compared unsigned, since Shift-JIS bytes from 128 up would be negative where char is signed
  // and turn into spaces. Trail bytes start at 64, so no double-byte character is damaged.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

// For a part the size and date stay empty, and so do the ids PaintColumn handles itself: 0, 1, 8,
// 9 and 11.
std::string ColumnValueText(const PhxItemInfo& entry, int id) {
  const ItemRecord& r = entry.Record();
  char text[64];
  switch (id) {
    case 2: return entry.IsPart() ? std::string() : FileSizeText(r.fileSize);
    case 3:
      std::snprintf(text, sizeof text, "%d x %d ﾄﾞｯﾄ", static_cast<int>(r.width), static_cast<int>(r.height));
      return text;
    case 4: return GetFileTypeName(entry.FullPath().c_str());
    case 5: return entry.IsPart() ? std::string() : PackedFileDateText(r.date, r.time);
    case 6: {
      if (r.colorType < 0 || r.colorType > 3) return std::string();
      char mode[32];
      return ColourModeText(static_cast<uint32_t>(r.colorType), static_cast<uint32_t>(r.colors), mode);
    }
    case 7:
      std::snprintf(text, sizeof text, "%d x %d dpi", static_cast<int>(r.xResolution),
                    static_cast<int>(r.yResolution));
      return text;
    case 10: return ShotDateText(r.shotDate, r.shotTime);
  }
  return std::string();
}

const char* ColumnTitle(int id) { return id >= 0 && id < 12 ? kTitles[id] : ""; }

UINT ColumnAlignment(int id) {
  if (id == 0) return DT_CENTER;
  if (id == 2 || id == 3) return DT_RIGHT;
  return DT_LEFT;
}

// ---- CellDC -----------------------------------------------------------------------------

CellDC::CellDC(HDC target, int width, int height, HPALETTE palette, const PhxColumnHeader* columns)
    : TMemoryDC(target), target_(target), width_(width), height_(height), palette_(palette) {
  // Made from the target because a fresh memory DC holds a monochrome bitmap and would yield
  // another one. The minimum of 1 keeps an empty cell from asking for a zero-sized bitmap; width_
  // and height_ keep the given values.
  bitmap_.Reset(::CreateCompatibleBitmap(target, std::max(1, width), std::max(1, height)));
  if (!bitmap_) throw TXOutOfMemory();
  oldBitmap_ = ::SelectObject(Handle, bitmap_.Get());
  if (palette_) {
    oldPalette_ = ::SelectPalette(Handle, palette_, FALSE);
    ::RealizePalette(Handle);
  }
  layout_.columns = columns;
}

// The body runs before bitmap_ is destroyed, and the base class goes last, so GDI is not asked to
// delete a bitmap that is still selected.
CellDC::~CellDC() {
  if (oldPalette_) ::SelectPalette(Handle, oldPalette_, FALSE);
  ::SelectObject(Handle, oldBitmap_);
}

void CellDC::SetStyle(const PhxCategory& album, HFONT font, int textHeight, bool plain) {
  layout_.style = PaneStyle::FromAlbum(album.Record());
  layout_.thumb = StyleThumbnailSize(layout_.style, (album.Record().flags & kAlbumLargeThumbnails) != 0);
  layout_.font = font;
  layout_.g = textHeight;
  layout_.plain = plain ? 1 : 0;
}

void CellDC::SetLayout(const CellLayout& layout) { layout_ = layout; }

// RectVisible asks the clip region, so after ClipTo the parts outside it skip their thumbnail
// loading and text work.
bool CellDC::Visible(const RECT& r) const { return r.left < r.right && r.top < r.bottom && ::RectVisible(Handle, &r); }

// Fills the entire cell, so it has to run before PaintItem.
void CellDC::PaintBackground(POINT origin) {
  const RECT all{0, 0, width_, height_};
  // A plain cell keeps the window colour where the standard background would wear the
  // window design.
  if (layout_.plain && layout_.style.backgroundKind == 0 && ActiveDesign()) {
    ::FillRect(Handle, &all, GetSysColorBrush(COLOR_WINDOW));
    return;
  }
  PaintPaneBackgroundKind(Handle, all, layout_.style.backgroundKind, layout_.style.backgroundColour,
                          layout_.style.wallpaperIndex, origin);
}

// The highlight covers only the inner rectangle; the border, painted later, lies outside it. The
// mark is kept for DrawTextRaw, which chooses the text colour by it.
void CellDC::PaintItem(PhxItemInfo* entry, bool marked) {
  marked_ = marked;
  if (marked) {
    const RECT inner = InnerRect();
    ::FillRect(Handle, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  switch (layout_.style.viewMode) {
    case kViewList: PaintThumbnailCell(entry); break;
    case kViewWallpaper: PaintFramedCell(entry); break;
    case kViewDetails:
    case kViewDetailsMemo: PaintDetailRow(entry); break;
  }
}

void CellDC::PaintFocus() {
  const RECT inner = InnerRect();
  ::SetBkMode(Handle, OPAQUE);
  ::SetBkColor(Handle, RGB(255, 255, 255));
  ::SetTextColor(Handle, RGB(0, 0, 0));
  ::DrawFocusRect(Handle, &inner);
}

// A clip set by ClipTo limits drawing into the bitmap but not this copy, which takes the whole
// cell.
bool CellDC::BlitTo(int x, int y) { return ::BitBlt(target_, x, y, width_, height_, Handle, 0, 0, SRCCOPY) != 0; }

void CellDC::ClipTo(const RECT& r) {
  ScopedGdiObject<HRGN> region(::CreateRectRgnIndirect(&r));
  ::SelectClipRgn(Handle, region.Get());
}

void CellDC::ClipReset() { ClipTo(RECT{0, 0, width_, height_}); }

// Pairs with EndText and must not be nested: only one previous font is remembered, and a second
// call would overwrite it with the layout's font. A layout without a font draws with the one
// already selected.
void CellDC::BeginText(UINT format, bool marked) {
  format_ = format;
  marked_ = marked;
  oldFont_ = layout_.font ? ::SelectObject(Handle, layout_.font) : nullptr;
  ::SetBkMode(Handle, TRANSPARENT);
}

void CellDC::EndText() {
  if (oldFont_) ::SelectObject(Handle, oldFont_);
  oldFont_ = nullptr;
}

void CellDC::DrawTextLine(const char* text, const RECT& r) {
  const size_t length = std::strlen(text);
  std::string line(text, sjis::WholeCharsLength(text, length, 255));
  FitTextWidth(Handle, line, r.right - r.left, "...");
  DrawTextRaw(line.c_str(), static_cast<int>(line.size()), r);
}

void CellDC::DrawTextBlock(const char* text, const RECT& r, int n) {
  if (n <= 0 || !*text) return;
  std::vector<int> lengths(static_cast<size_t>(n) + 1, 0);
  const int k = SplitTextColumns(Handle, text, r.right - r.left, lengths.data(), n);
  if (k <= 0) return;
  // Lines are sized for n but centred for the k in use: 96 pixels with n = 4 give 24 each, and 2
  // lines then start 24 and 48 pixels down.
  const int lineHeight = (r.bottom - r.top) / n;
  int top = r.top + ((r.bottom - r.top) - k * lineHeight) / 2;
  const char* p = text;
  for (int i = 0; i < k; ++i, top += lineHeight) {
    const RECT line{r.left, top, r.right, top + lineHeight};
    if (i + 1 < k) {
      DrawTextRaw(p, lengths[static_cast<size_t>(i)], line);
      p += lengths[static_cast<size_t>(i)];
    } else {
      // The last line gets all the remaining text, so what does not fit ends in dots instead of
      // disappearing.
      DrawTextLine(p, line);
    }
  }
}

void CellDC::DrawTextRaw(const char* text, int length, const RECT& r) {
  const PaneStyle& s = layout_.style;
  RECT box = r;
  // A framed cell skips this branch and keeps its normal colours, as its frame is painted over the
  // highlight.
  if (marked_ && s.viewMode != kViewWallpaper) {
    ::SetTextColor(Handle, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::DrawTextA(Handle, text, length, &box, format_);
    return;
  }
  // On the standard background of a cell that is not plain, the window design gives the
  // text colour, and the shadow stands off it by its brightness.
  const PhxDesign* design = !layout_.plain && s.backgroundKind == 0 ? ActiveDesign() : nullptr;
  const bool dark = IsDarkBackground(s);
  if (s.textShadow == 1 || s.textShadow == 2) {
    COLORREF shadow, colour;
    if (design) {
      colour = design->Info().textColour;
      // Text of brightness 128 or more counts as light and gets a grey or black shadow; darker
      // text gets a light grey or white one.
      if (ColourBrightness(colour) >= 128) {
        shadow = s.textShadow == 1 ? RGB(128, 128, 128) : RGB(0, 0, 0);
      } else {
        shadow = s.textShadow == 1 ? RGB(204, 204, 204) : RGB(255, 255, 255);
      }
    } else if (dark) {
      shadow = RGB(0, 0, 0);
      colour = s.textShadow == 1 ? RGB(255, 255, 255) : RGB(204, 204, 204);
    } else {
      shadow = RGB(255, 255, 255);
      colour = s.textShadow == 1 ? RGB(128, 128, 128) : RGB(0, 0, 0);
    }
    // The shadow goes down first, one pixel right and below, and the final DrawTextA puts the text
    // over it.
    RECT moved = r;
    OffsetRect(&moved, 1, 1);
    ::SetTextColor(Handle, shadow);
    ::DrawTextA(Handle, text, length, &moved, format_);
    ::SetTextColor(Handle, colour);
  } else if (design && s.viewMode != kViewWallpaper) {
    ::SetTextColor(Handle, design->Info().textColour);
  } else {
    ::SetTextColor(Handle, dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
  }
  ::DrawTextA(Handle, text, length, &box, format_);
}

void CellDC::DrawShadow(int style, const RECT& r) {
  if (style == 0) return;
  static const COLORREF light[3] = {RGB(204, 204, 204), RGB(128, 128, 128), RGB(64, 64, 64)};
  static const COLORREF dark[3] = {RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
  const COLORREF* c = style == 1 ? light : dark;
  // Each fill covers part of the one before. For a box ending at 50, columns 50, 51 and 52 show
  // c[2], c[1] and c[0], fading outward. The fills also cover the box itself, so the picture must
  // be drawn afterwards.
  Fill(Handle, RECT{r.left + 1, r.top + 1, r.right + 3, r.bottom + 3}, c[0]);
  Fill(Handle, RECT{r.left + 2, r.top + 2, r.right + 2, r.bottom + 2}, c[1]);
  Fill(Handle, RECT{r.left + 3, r.top + 3, r.right + 1, r.bottom + 1}, c[2]);
}

void CellDC::DrawBorder(int style) {
  if (style == 0) return;
  ScopedGdiObject<HPEN> white(::CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
  ScopedGdiObject<HPEN> dark(::CreatePen(PS_SOLID, 1, style == 1 ? RGB(128, 128, 128) : RGB(0, 0, 0)));
  // LineTo leaves out its end point, hence the targets at width_ and -1, one past the edge. The
  // dark pen runs second and so owns the bottom-left and top-right corners.
  HGDIOBJ old = ::SelectObject(Handle, white.Get());
  ::MoveToEx(Handle, 0, height_ - 1, nullptr);
  ::LineTo(Handle, 0, 0);
  ::LineTo(Handle, width_, 0);
  ::SelectObject(Handle, dark.Get());
  ::MoveToEx(Handle, 0, height_ - 1, nullptr);
  ::LineTo(Handle, width_ - 1, height_ - 1);
  ::LineTo(Handle, width_ - 1, -1);
  ::SelectObject(Handle, old);
}

void CellDC::DrawPicture(PhxItemInfo* entry, const RECT& box, int shadow) {
  if (!entry) {
    DrawShadow(shadow, box);
    Fill(Handle, box, RGB(255, 255, 255));
    return;
  }
  entry->EnsureThumbnail();
  // A thumbnail still marked stale is not shown; the catalog's placeholder stands in.
  const bool stale = (entry->Record().flags & kItemNoThumbnail) != 0;
  const PhxData* catalog = entry->Album() ? entry->Album()->Catalog() : nullptr;
  const ImageRecord& picture = stale && catalog ? catalog->BlankThumbnail() : entry->Thumbnail();
  const RECT r = FitImageRect(picture, box);
  // The slot receives the fitted picture rectangle. It stays untouched for a null entry or a box
  // that is clipped away, so a caller should preset it.
  if (pictureSlot_) *pictureSlot_ = r;
  DrawShadow(shadow, r);
  DrawImage(Handle, r, picture);
}

void CellDC::DrawName(PhxItemInfo* entry, const RECT& r, int n) {
  if (!entry) {
    DrawTextLine("名前", r);
    return;
  }
  // The photo a similar search started from is named for what it is in the results.
  DrawTextBlock(IsInSearchResults(*entry) ? "元画像" : entry->Record().name, r, n);
}

void CellDC::PaintThumbnailCell(PhxItemInfo* entry) {
  const RECT inner = InnerRect();
  const int s = layout_.thumb;
  const int innerWidth = inner.right - inner.left;
  // The inner width for both ways, so the box keeps its distance from the top and the
  // sides whether or not a title goes below it.
  const int offset = 3 + (innerWidth - s) / 2;
  const RECT box{offset, offset, offset + s, offset + s};
  if (Visible(box)) DrawPicture(entry, box, layout_.style.pictureShadow);
  if (layout_.style.title != 0) {
    const RECT title{inner.left, inner.bottom - layout_.g - 1, inner.right, inner.bottom - 1};
    if (Visible(title)) {
      BeginText(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, marked_);
      DrawName(entry, title, 1);
      EndText();
    }
  }
  DrawBorder(layout_.style.border);
}

void CellDC::PaintFramedCell(PhxItemInfo* entry) {
  RECT target{0, 0, width_, height_};
  const CellFrameArt art = Art().frame ? Art().frame(layout_.style.frameIndex) : CellFrameArt();
  if (art.image) {
    BITMAP bm{};
    ::GetObjectA(art.image, sizeof bm, &bm);
    // A cell 100 wide shows a 140-wide frame from the frame's column 20 on, and puts a 60-wide
    // frame at 20 to 80.
    int sourceX = 0, sourceY = 0;
    // A frame larger than the cell is cut around its centre; a smaller one is centred.
    if (width_ < bm.bmWidth) sourceX = (bm.bmWidth - width_) / 2;
    else target.left = (width_ - bm.bmWidth) / 2, target.right = target.left + bm.bmWidth;
    if (height_ < bm.bmHeight) sourceY = (bm.bmHeight - height_) / 2;
    else target.top = (height_ - bm.bmHeight) / 2, target.bottom = target.top + bm.bmHeight;
    const int w = target.right - target.left, h = target.bottom - target.top;
    ScopedCreateDC memory(::CreateCompatibleDC(Handle));
    HPALETTE oldPalette = palette_ ? ::SelectPalette(memory.Get(), palette_, FALSE) : nullptr;
    if (palette_) ::RealizePalette(memory.Get());
    // The previous object is put back before the scoped DC goes, because a bitmap can be selected
    // into only one DC at a time and the art serves other cells too.
    HGDIOBJ old = ::SelectObject(memory.Get(), art.mask ? art.mask : art.image);
    // Where the mask is white the cell turns white and then takes the image's pixels; where it is
    // black the cell survives, provided the image is white there.
    if (art.mask) {
      ::BitBlt(Handle, target.left, target.top, w, h, memory.Get(), sourceX, sourceY, SRCPAINT);
      ::SelectObject(memory.Get(), art.image);
      ::BitBlt(Handle, target.left, target.top, w, h, memory.Get(), sourceX, sourceY, SRCAND);
    } else {
      ::BitBlt(Handle, target.left, target.top, w, h, memory.Get(), sourceX, sourceY, SRCCOPY);
    }
    ::SelectObject(memory.Get(), old);
    if (oldPalette) ::SelectPalette(memory.Get(), oldPalette, FALSE);
  }
  // A 100 x 100 target is inset to 10 to 90; the title takes the lowest quarter, from 70 down, and
  // the picture the 60 rows above.
  const int dx = (target.right - target.left) / 10, dy = (target.bottom - target.top) / 10;
  const RECT inside{target.left + dx, target.top + dy, target.right - dx, target.bottom - dy};
  const int d = inside.bottom - (inside.bottom - inside.top) / 4;
  const RECT box{inside.left, inside.top, inside.right, d};
  const RECT title{inside.left, d, inside.right, inside.bottom};
  if (Visible(box)) DrawPicture(entry, box, 0);
  if (Visible(title)) {
    const int16_t shadow = layout_.style.textShadow;
    // DrawTextRaw reads the shadow from the layout, so it is switched off there and restored once
    // the name is drawn.
    layout_.style.textShadow = 0;
    BeginText(DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX, marked_);
    DrawName(entry, title, 1);
    EndText();
    layout_.style.textShadow = shadow;
  }
}

void CellDC::PaintDetailRow(PhxItemInfo* entry) {
  if (!layout_.columns) return;
  const bool memo = layout_.style.viewMode == kViewDetailsMemo;
  // Both column sets share one array, the memo set following the details set.
  const int first = memo ? PhxColumnHeader::kDetailsCount : 0;
  const int count = memo ? PhxColumnHeader::kMemoCount : PhxColumnHeader::kDetailsCount;
  BeginText(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, marked_);
  const RECT inner = InnerRect();
  int left = inner.left;
  for (int i = first; i < first + count; ++i) {
    const PhxColumn& c = layout_.columns->columns[i];
    PaintColumn(entry, c.id, RECT{left, inner.top, left + c.width, inner.bottom});
    left += c.width;
  }
  EndText();
  DrawBorder(layout_.style.border);
}

void CellDC::PaintColumn(PhxItemInfo* entry, int id, RECT r) {
  // With g = 12 a 100-wide column keeps 88; one of 12 or less becomes empty and Visible drops it.
  r.left += layout_.g / 2;
  r.right -= layout_.g / 2;
  if (!Visible(r)) return;
  const int n = DetailLines(layout_.thumb);
  // Its destructor restores the format on every return below, so the next column starts from the
  // row's format.
  AutoAlign align(*this, id);
  if (id == 0) {
    DrawPicture(entry, r, layout_.style.pictureShadow);
    return;
  }
  if (!entry) {
    DrawTextLine(ColumnTitle(id), r);
    return;
  }
  // These ids wrap over up to n lines; the rest are drawn as one line from ColumnValueText.
  switch (id) {
    case 1: DrawName(entry, r, n); return;
    case 8:
      if (!entry->Memo().empty()) DrawTextBlock(ControlsToSpaces(entry->Memo()).c_str(), r, n);
      return;
    case 9: {
      const std::string words = JoinedKeywords(entry->Keywords());
      if (!words.empty()) DrawTextBlock(words.c_str(), r, n);
      return;
    }
    case 11: {
      const std::string exif = ControlsToSpaces(entry->GetExifText());
      if (!exif.empty()) DrawTextBlock(exif.c_str(), r, n);
      return;
    }
  }
  const std::string text = ColumnValueText(*entry, id);
  if (!text.empty()) DrawTextLine(text.c_str(), r);
}

AutoAlign::AutoAlign(CellDC& dc, int id) : dc_(dc), saved_(dc.Format()) {
  // For id 2 a format of DT_CENTER | DT_VCENTER becomes DT_RIGHT | DT_VCENTER; for id 5 only
  // DT_VCENTER is left.
  dc.SetFormat((saved_ & ~kAlignBits) | ColumnAlignment(id));
}
