/*
 * Prints the photos of an album pane as a table, either a grid of thumbnails with names or one row
 * per photo with the pane's detail columns. The constructor copies the pane's look, turns its
 * screen pixels into 0.01 mm and restores the stored settings. CountPages fixes columns_ and
 * rows_, on which CellRect, DrawCellLines and DrawPage rely. DrawPage lays down the background,
 * then draws the cells' contents clipped to their cells, with the grid lines after each.
 * RunSetupDialog writes the settings back in the layout the constructor reads.
 */
#include "phx/printing/PrnTablePrintout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "phx/controls/PhxDesign.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PaneStyle.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/imaging/PhxWall.h"
#include "phx/printing/PrnPages.h"
#include "phx/windows/PhxPane.h"
#include "platform/Sjis.h"
#include "platform/classlib/TDib.h"
#include "platform/classlib/TWindow.h"
#include "platform/Scoped.h"

namespace {

// OnOption derives the option bit from the distance to IDC_TABLE_CENTRE, so the three check box
// ids must stay consecutive and in the order of the bits: 17503 gives 1 << 2.
enum : int {
  IDD_PRN_TABLE_DIALOG = 17001,
  IDD_PRN_TABLE_OPTIONS = 17500,
  IDC_TABLE_CENTRE = 17501,
  IDC_TABLE_BACKGROUND = 17502,
  IDC_TABLE_SOURCE = 17503,
};

int16_t Short16(const uint8_t* p) {
  // Copying the bytes instead of casting the pointer means the offset need not be aligned for the
  // type.
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
int32_t Long32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A length of the pane's screen in 0.01 mm.
int ScreenToHiMetric(int pixels, int dpi) {
  // An inch is 2540 units, so 100 pixels at 96 dpi give 2646. Floor with the added half also takes
  // the negative heights a font may have: -12 pixels become -317.
  return static_cast<int>(std::floor(static_cast<double>(pixels) * 2540 / std::max(1, dpi) + 0.5));
}

// The screen's resolution, for turning the pane's pixels into lengths.
POINT ScreenDpi() {
  ScopedGetDC screen(nullptr);
  return POINT{::GetDeviceCaps(screen.Get(), LOGPIXELSX), ::GetDeviceCaps(screen.Get(), LOGPIXELSY)};
}

// The weights add up to 1000, which keeps the result within 0..255.
int Brightness(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

// Control characters become spaces; double-byte characters stay whole.
std::string WithoutControls(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (sjis::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      // Steps over the second byte of the character; a lead byte at the very end of the text just
      // ends the loop.
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) < 0x20) text[i] = ' ';
  }
  return text;
}

// The photo's texts that may run over several lines (name, memo, keywords, Exif text).
bool WrappedColumn(int kind) { return kind == 1 || kind == 8 || kind == 9 || kind == 11; }

// The setup dialog, with the option page for the table between the general ones. TWindow is a
// virtual base, so the most derived classes, here the dialog and its page, have to construct it
// themselves.
class TableSetupDlg : public PrnPrintDlg {
 public:
  TableSetupDlg(TWindow* parent, PrnTablePrintout* printout, PrnDevInfo* device)
      : TWindow(parent, nullptr, nullptr), PrnPrintDlg(parent, IDD_PRN_TABLE_DIALOG, printout, device) {
    new PrnSetPaperPage(this);
    new PrnHeadFootPage(this);
    optionPage_ = new OptionPage(this);
    new PrnSetPrintPage(this);
  }
  void ChoosePrinter(int id) override { ChoosePrinterWithItsPaper(id); }

  class OptionPage : public PrnPrintDlgPage {
   public:
    explicit OptionPage(PrnPrintDlg* dialog)
        : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, IDD_PRN_TABLE_OPTIONS) {}
    // The cast relies on the dialog's constructor, which accepts no other kind of printout than
    // PrnTablePrintout.
    PrnTablePrintout& Out() const { return *static_cast<PrnTablePrintout*>(Dialog()->Printout()); }
    void LoadFromPrintout() override {
      Check(IDC_TABLE_CENTRE, Out().options & kTableCentre);
      Check(IDC_TABLE_BACKGROUND, Out().options & kTableBackground);
      Check(IDC_TABLE_SOURCE, Out().options & kTableSourcePictures);
    }
    void OnOption(UINT id) {
      if (!Acting()) return;
      const uint32_t bit = 1u << (id - IDC_TABLE_CENTRE);
      const bool on = Checked(static_cast<int>(id));
      if (on == ((Out().options & bit) != 0)) return;
      // The bit changes in the printout itself, so the refreshed preview can show it at once. The
      // stored settings follow only when RunSetupDialog sees IDOK.
      Out().options = on ? Out().options | bit : Out().options & ~bit;
      Dialog()->UpdatePreview(false);
    }
    DECLARE_RESPONSE_TABLE(OptionPage);
  };

 private:
  OptionPage* optionPage_;
};

DEFINE_RESPONSE_TABLE1(TableSetupDlg::OptionPage, PrnPrintDlgPage)
  EV_COMMAND_AND_ID(IDC_TABLE_CENTRE, OnOption),
  EV_COMMAND_AND_ID(IDC_TABLE_BACKGROUND, OnOption),
  EV_COMMAND_AND_ID(IDC_TABLE_SOURCE, OnOption),
END_RESPONSE_TABLE;

}  // namespace

// The look is copied here, but entries are still read through pane_ while drawing, so the pane
// must outlive the printout. The pane and its album must not be null; PrintTableCommand checks
// both.
PrnTablePrintout::PrnTablePrintout(PhxPane* pane) : PrnPrintout(pane->Album()->Name(), "一覧印刷"), pane_(pane) {
  PhxCategory& album = *pane->Album();
  const PaneStyle style = PaneStyle::FromAlbum(album.Record());
  const int mode = album.Record().viewMode;
  detail_ = mode == kViewDetails || mode == kViewDetailsMemo;
  names_ = style.title != 0;
  lines_ = style.border != 0;
  shadow_ = std::clamp<int>(style.pictureShadow, 0, 2);
  // DrawColumnText divides the cell height by this number, so it must not become zero.
  wrapLines_ = style.sizeSelector == 1 ? 2 : 4;
  // Kind 1 is a plain colour and kind 2 a wallpaper. Kind 0 takes the design's look if one is
  // active, else the system's window colour.
  backgroundKind_ = std::clamp<int>(style.backgroundKind, 0, 2);
  const PhxDesign* design = GetCurrentDesign();
  // This flag also vouches for the design pointer: the later uses of `design` are reached only
  // when it is set.
  designColours_ = backgroundKind_ == 0 && GetGeneralSettingsA().designNumber != 0 && design && design->IsActive();
  background_ = backgroundKind_ == 1 ? style.backgroundColour
                : designColours_       ? design->Info().viewColour
                                       : ::GetSysColor(COLOR_WINDOW);
  // Pictures the page is printed without when they cannot be made.
  if (backgroundKind_ == 2) {
    try {
      wallpaper_.reset(PhxPicture::PhxPictureFromFrame(style.wallpaperIndex, false));
      DropImageMask(wallpaper_->Record());
    } catch (...) {
      wallpaper_.reset();
    }
  } else if (designColours_) {
    try {
      designBitmap_ = design->TableBitmap();
    } catch (...) {
      designBitmap_.reset();
    }
  }
  if (mode == kViewWallpaper && style.frameIndex >= 0) {
    try {
      // Unlike the wallpaper, the frame keeps its mask, because DrawFrame composes it over what
      // lies beneath.
      frame_.reset(PhxPicture::PhxPictureFromFrame(style.frameIndex, true));
    } catch (...) {
      frame_.reset();
    }
  }
  const int brightness = backgroundKind_ == 2 ? static_cast<int>(PaneWallpapers().Brightness(style.wallpaperIndex))
                         : backgroundKind_ == 1 ? Brightness(style.backgroundColour)
                                                : Brightness(::GetSysColor(COLOR_WINDOW));
  // Black text on a light background, white on a dark one, as a first choice that a frame or a
  // design may replace.
  textColour_ = brightness > 127 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  // A frame comes before the design. If it names no text colour, the choice made by brightness
  // stays and the design's colour is not tried.
  if (frame_) {
    COLORREF c = 0;
    if (FrameTextColour(PictureFrames(), style.frameIndex, &c)) textColour_ = c;
  } else if (designColours_) {
    textColour_ = design->Info().treeColours[1];
  }
  int dpiX, dpiY;
  {
    ScopedGetDC screen(pane->GetHandle());
    dpiX = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
    dpiY = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  const PaneLayout& layout = pane->Layout();
  cellWidth_ = ScreenToHiMetric(layout.cellWidth, dpiX);
  cellHeight_ = ScreenToHiMetric(layout.cellHeight, dpiY);
  const int thumb = ThumbnailBoxOf(album);
  thumbWidth_ = ScreenToHiMetric(thumb, dpiX);
  thumbHeight_ = ScreenToHiMetric(thumb, dpiY);
  // The gap is a text height and so uses the vertical resolution; DrawDetailCell converts it back
  // vertically too, although it shortens widths.
  columnGap_ = ScreenToHiMetric(PhxPane::TextHeight(), dpiY);
  // Left, top, right, bottom. At 96 dpi the 3 pixels become 79 and the 4 pixels 106.
  inset_[0] = ScreenToHiMetric(3, dpiX);
  inset_[1] = ScreenToHiMetric(3, dpiY);
  inset_[2] = ScreenToHiMetric(4, dpiX);
  inset_[3] = ScreenToHiMetric(4, dpiY);
  if (lines_) {
    lineWidth_ = ScreenToHiMetric(1, dpiX);
    lineHeight_ = ScreenToHiMetric(1, dpiY);
  }
  if (shadow_) {
    shadowX_ = ScreenToHiMetric(1, dpiX);
    shadowY_ = ScreenToHiMetric(1, dpiY);
  }
  if (detail_)
    for (int i = 0; i < pane->DetailColumnCount(); ++i)
      if (const PhxColumn* c = pane->DetailColumn(i)) {
        // The two vectors grow together, since DrawDetailCell reads both with the same index.
        columnKinds_.push_back(c->id);
        columnWidths_.push_back(ScreenToHiMetric(c->width, dpiX));
      }
  // Offsets in the block: four 16-bit values for orientation, paper code, width and height from 0,
  // the margins from 8, the options at 24, three header items from 28 and three footer items from
  // 40. RunSetupDialog must write the same layout.
  const PrintBlock& b = GetPreferenceBlocks().tablePrint;
  options = static_cast<uint32_t>(Long32(b.fixed + 24));
  SetPaper(Short16(b.fixed), Short16(b.fixed + 2), Short16(b.fixed + 4), Short16(b.fixed + 6));
  // The block holds margins in 0.01 mm, the printout whole millimetres: 1500 is read as 15.
  const int margins[4] = {Long32(b.fixed + 8) / 100, Long32(b.fixed + 12) / 100, Long32(b.fixed + 16) / 100,
                          Long32(b.fixed + 20) / 100};
  SetMargins(margins);
  SetRangeKind(0);
  // With no page to print, the range still reads 1 to 1 rather than ending before it starts.
  SetPageRange(1, std::max(1, pageCount_));
  SetCopies(1);
  for (int i = 0; i < 3; ++i) {
    // A stored item outside 0..5 is pulled to the nearest valid one.
    SetHeaderItem(i, std::clamp(Long32(b.fixed + 28 + 4 * i), 0, 5));
    SetFooterItem(i, std::clamp(Long32(b.fixed + 40 + 4 * i), 0, 5));
  }
  SetPageNumberFormat(b.texts[0].empty() ? "- ? -" : b.texts[0].c_str());
}

PrnTablePrintout::~PrnTablePrintout() = default;

// Works in 0.01 mm. A 2100 x 2970 sheet (0.1 mm) with margins of 15 mm leaves 18000 x 26700; cells
// of 3000 x 3500 then give 6 columns and 7 rows, and 100 photos need (100 + 41) / 42 = 3 pages.
int PrnTablePrintout::CountPages() {
  const int W = pageWidth_ * 10 - (margins_[0] + margins_[2]) * 100;
  const int H = pageHeight_ * 10 - (margins_[1] + margins_[3]) * 100;
  const int N = pane_->Count();
  // Without room between the margins there are no pages, and columns_ and rows_ keep their former
  // values.
  if (W <= 0 || H <= 0) return 0;
  if (!detail_) {
    if (cellWidth_ <= 0 || cellHeight_ <= 0) return 0;
    // A cell larger than the printable area still gets one column and one row; DrawPage clips it
    // at the margins.
    columns_ = std::max(1, W / cellWidth_);
    rows_ = std::max(1, H / cellHeight_);
    // A table that does not fill one page shrinks to what it holds, so that CellRect centres the
    // photos and not empty cells. With 6 columns, 10 photos give 2 rows, and 4 photos give 4
    // columns in 1 row.
    if (N < columns_ * rows_) {
      if (N < columns_) {
        columns_ = std::max(1, N);
        rows_ = 1;
      } else {
        rows_ = (N + columns_ - 1) / columns_;
      }
    }
  } else {
    if (cellHeight_ <= 0) return 0;
    columns_ = 1;
    rows_ = std::max(1, H / cellHeight_);
    // In detail view the cell takes the full width, so only the rows can shrink.
    if (N < rows_) rows_ = std::max(1, N);
  }
  // Rounds up, so a partly filled last page counts; with no photos the result is 0.
  return (N + columns_ * rows_ - 1) / (columns_ * rows_);
}

// Cell positions are multiples of one rounded cell size, so neighbours share an edge exactly,
// without gaps from rounding. DrawCellLines depends on this.
RECT PrnTablePrintout::CellRect(const TDC& dc, int row, int column) const {
  const RECT P = MarginRectOnDC(dc);
  const int w = detail_ ? P.right - P.left : HundredthMmToDeviceX(dc, cellWidth_);
  const int h = HundredthMmToDeviceY(dc, cellHeight_);
  int x = P.left, y = P.top;
  // Three cells of 300 in a width of 1000 start at 50. In detail view the cell is as wide as the
  // area, so centring moves the table only vertically.
  if (options & kTableCentre) {
    x += (P.right - P.left - w * columns_) / 2;
    y += (P.bottom - P.top - h * rows_) / 2;
  }
  return RECT{x + column * w, y + row * h, x + column * w + w, y + row * h + h};
}

void PrnTablePrintout::DrawThumbnail(TDC& dc, int index, const RECT& box) {
  if (::IsRectEmpty(&box)) return;
  PhxItemInfo* entry = pane_->Entry(index);
  // Has to come before Thumbnail(), whose size and pixels are used from here on.
  entry->EnsureThumbnail();
  const ImageRecord& t = entry->Thumbnail();
  const POINT dpi = ScreenDpi();
  // Goes from screen pixels through a length to device pixels, so the thumbnail prints about as
  // large as it appears on the screen.
  int w = HundredthMmToDeviceX(dc, ScreenToHiMetric(t.width, dpi.x));
  int h = HundredthMmToDeviceY(dc, ScreenToHiMetric(t.height, dpi.y));
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  int sw = w, sh = h;
  // Shrinks in steps of a thousandth until both sides fit, and never enlarges. A 400 x 300 picture
  // in a 200 x 200 box stops at n = 501, where rounding gives 200 x 150. The lower limit of 1
  // keeps a very narrow picture from vanishing.
  for (int n = 1000; n >= 1 && (sw > bw || sh > bh); --n) {
    sw = std::max(1, ::MulDiv(w, n, 1000));
    sh = std::max(1, ::MulDiv(h, n, 1000));
  }
  const RECT place{box.left + (bw - sw) / 2, box.top + (bh - sh) / 2, box.left + (bw - sw) / 2 + sw,
                   box.top + (bh - sh) / 2 + sh};
  // The shadow has to be drawn first, because the picture covers its inner part.
  if (shadow_ && !frame_) DrawShadow(dc, place);
  std::unique_ptr<PhxPicture> picture;
  // The source picture is used only on a printer, so the preview makes do with thumbnails. An
  // entry of a reference album that cannot be reached falls back to its thumbnail; other albums
  // were checked as a whole in RunSetupDialog.
  if (IsPrinter(dc) && (options & kTableSourcePictures) &&
      !(entry->Album() && entry->Album()->Kind() == kReferenceAlbum && !entry->CheckReachable(true))) {
    picture.reset(PhxPictureFactory::PhxPictureFromItem(*entry, 0));
  } else {
    picture = std::make_unique<PhxPicture>(t, 180, 180);
  }
  DropImageMask(picture->Record());
  ConvertImageTo24Bit(picture->Record());
  // Scaled to the very size of `place`, so that Draw has no stretching left to do.
  std::unique_ptr<PhxPicture> scaled(PhxPicture::PhxPictureScaled(*picture, SIZE{sw, sh}));
  scaled->Draw(dc, place);
}

// Gives the text of one detail column. Unknown kinds give an empty text, as do the file size and
// file time of an entry that is only a part; DrawColumnText then draws nothing.
std::string PrnTablePrintout::ColumnText(int kind, int index) const {
  const PhxItemInfo& e = *pane_->Entry(index);
  const ItemRecord& r = e.Record();
  const bool part = e.IsPart();
  char text[512] = {};
  switch (kind) {
    case 1: return r.name;
    case 2:
      // Files below 1024 bytes show as 1 KB instead of 0.
      if (!part) std::snprintf(text, sizeof text, "%d KB", static_cast<int>(std::max<uint32_t>(1, r.fileSize / 1024)));
      break;
    case 3: {
      int32_t w = 0, h = 0;
      e.GetPixelSize(w, h);
      std::snprintf(text, sizeof text, "%d x %d ﾄﾞｯﾄ", static_cast<int>(w), static_cast<int>(h));
      break;
    }
    case 4: return GetFileTypeName(e.FullPath().c_str());
    // The packed DOS format: the day in the low 5 bits, the month in the next 4 and the years
    // since 1980 above. In the time, the hour starts at bit 11 and the minute at bit 5, so 18592
    // reads as 9:05.
    case 5:
      if (!part)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %2d:%02d", (r.date >> 9) + 1980, (r.date >> 5) & 15, r.date & 31,
                      r.time >> 11, (r.time >> 5) & 63);
      break;
    case 6:
      if (r.colorType >= 0 && r.colorType <= 3)
        return ColourModeText(static_cast<uint32_t>(r.colorType), static_cast<uint32_t>(r.colors), text);
      break;
    case 7: std::snprintf(text, sizeof text, "%d x %d dpi", r.xResolution, r.xResolution); break;
    case 8: return e.Memo().empty() ? "ﾒﾓはありません" : WithoutControls(e.Memo());
    case 9: {
      // The callback captures nothing and reaches this string through the context pointer. Two
      // spaces follow each keyword, which gives the wrapped text places to breathe.
      std::string all;
      e.Keywords().ForEach(
          [](const std::string& keyword, void* context) {
            *static_cast<std::string*>(context) += keyword + "  ";
            return true;
          },
          &all);
      return all.empty() ? "ｷｰﾜｰﾄﾞはありません" : all;
    }
    case 10:
      // Packed differently from the file time: the year fills the upper 16 bits, month and day
      // take one byte each, and the hour is the top byte of the time. 0x09050000 reads as 9:05.
      // Both values zero mean there is nothing to show.
      if (r.shotDate || r.shotTime)
        std::snprintf(text, sizeof text, "%04u/%02u/%02u %2u:%02u", r.shotDate >> 16, (r.shotDate >> 8) & 255,
                      r.shotDate & 255, r.shotTime >> 24, (r.shotTime >> 16) & 255);
      break;
    case 11: return WithoutControls(e.GetExifText());
    default: break;
  }
  return text;
}

// One line shortened with "..." or, for the wrapped kinds, up to wrapLines_ lines, each as
// many whole characters as fit, the last one shortened; the block centred vertically.
void PrnTablePrintout::DrawColumnText(TDC& dc, const RECT& r, int kind, const std::string& text) {
  if (text.empty() || ::IsRectEmpty(&r)) return;
  if (!WrappedColumn(kind)) {
    // File size and pixel size are set to the right so that their figures line up.
    const bool right = kind == 2 || kind == 3;
    DrawTextEllipsis(dc, r, text.c_str(), (right ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                     false);
    return;
  }
  const int width = r.right - r.left;
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    const std::string rest = text.substr(at);
    SIZE whole{};
    ::GetTextExtentPoint32A(dc, rest.c_str(), static_cast<int>(rest.size()), &whole);
    // The last line allowed takes the whole rest, however long, and is shortened when drawn. With
    // wrapLines_ 2, the second piece is that last one.
    if (static_cast<int>(pieces.size()) + 1 >= wrapLines_ || whole.cx <= width) {
      pieces.push_back(rest);
      break;
    }
    int fit = 0;
    ::GetTextExtentExPointA(dc, rest.c_str(), static_cast<int>(rest.size()), width, &fit, nullptr, &whole);
    // `fit` counts bytes and may end inside a double-byte character, so it is cut back to whole
    // characters.
    size_t n = sjis::WholeCharsLength(rest.data(), rest.size(), static_cast<size_t>(std::max(fit, 0)));
    // In a column narrower than one character, one is taken all the same; otherwise `at` would not
    // advance and the loop would not end. The limit covers a lead byte that ends the text.
    if (n == 0) n = std::min(rest.size(), static_cast<size_t>(sjis::Next(rest.c_str()) - rest.c_str()));
    pieces.push_back(rest.substr(0, n));
    at += n;
  }
  // The line height comes from the cell, not from the font. In a cell 400 high with wrapLines_ 4,
  // two pieces of 100 start 100 below the top.
  const int lineHeight = (r.bottom - r.top) / wrapLines_;
  int top = r.top + (r.bottom - r.top - lineHeight * static_cast<int>(pieces.size())) / 2;
  for (size_t i = 0; i < pieces.size(); ++i, top += lineHeight) {
    const RECT line{r.left, top, r.right, top + lineHeight};
    const UINT format = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    // Earlier pieces were already cut to the width, so only the last one can need the dots.
    if (i + 1 == pieces.size())
      DrawTextEllipsis(dc, line, pieces[i].c_str(), format, false);
    else
      ::DrawTextA(dc, pieces[i].c_str(), static_cast<int>(pieces[i].size()), const_cast<RECT*>(&line), format);
  }
}

// Expects shadow_ to be 1 or 2, the two sets of greys. Three rectangles are laid over one another
// from the outside in, the lightest first.
void PrnTablePrintout::DrawShadow(TDC& dc, const RECT& place) {
  const int b = HundredthMmToDeviceX(dc, shadowX_), c = HundredthMmToDeviceY(dc, shadowY_);
  static const COLORREF kLight[3] = {RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64)};
  static const COLORREF kDark[3] = {RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
  const COLORREF* levels = shadow_ == 1 ? kLight : kDark;
  // For a picture from 100 to 200 and a step of 2, the bands run from 102 to 206, 104 to 204 and
  // 106 to 202. After the picture is drawn, three strips of 2 remain at its right, darkest next to
  // the picture.
  RECT band{place.left + b, place.top + c, place.right + 3 * b, place.bottom + 3 * c};
  for (int i = 0; i < 3; ++i) {
    FillRectRop(dc, band, levels[i], PATCOPY);
    ::InflateRect(&band, -b, -c);
  }
}

// The frame is laid over what lies beneath it in memory and the result drawn plainly
// (printer drivers differ in how they take masked blits): the wallpaper's tiles when the
// background is printed with one (or the design's picture), else the background colour,
// else the white paper. What
// lies beneath differs between cells only by where the cell falls on the wallpaper's tiles,
// so a page composes the frame once for each such place and draws the copy it kept.
void PrnTablePrintout::DrawFrame(TDC& dc, const RECT& place, const RECT& page) {
  const ImageRecord& f = frame_->Record();
  if (f.width <= 0 || f.height <= 0 || ::IsRectEmpty(&place)) return;
  const bool printed = (options & kTableBackground) != 0;
  const ImageRecord* tiles = printed ? BackgroundTiles() : nullptr;
  // The tiles start at the page's corner, all in the screen's pixels.
  int ox = 0, oy = 0;
  if (tiles) {
    // The offset from the page corner is scaled to frame pixels. With a place 300 wide and a frame
    // of 150 pixels, an offset of 600 becomes 300, which is column 44 of a tile 128 wide.
    ox = ::MulDiv(place.left - page.left, f.width, std::max(1, static_cast<int>(place.right - place.left)));
    oy = ::MulDiv(place.top - page.top, f.height, std::max(1, static_cast<int>(place.bottom - place.top)));
    // A frame wider than its cell can start before the page corner, and % keeps the minus sign.
    // Adding the width once brings -10 to 118 for a tile of 128.
    ox = (ox % tiles->width + tiles->width) % tiles->width;
    oy = (oy % tiles->height + tiles->height) % tiles->height;
  }
  // Without tiles both offsets stay 0, so one composed copy serves the whole page. DrawPage
  // empties this store, since the options may differ by the next page.
  for (const ComposedFrame& kept : composedFrames_)
    if (kept.x == ox && kept.y == oy) {
      kept.picture->Draw(dc, place);
      return;
    }
  ScopedImage under;
  under->width = f.width;
  under->height = f.height;
  under->bits = 24;
  AllocImage(*under);
  const COLORREF fill = printed ? background_ : RGB(255, 255, 255);
  for (int y = 0; y < f.height; ++y) {
    uint8_t* row = under->pixels + size_t(y) * under->rowBytes;
    if (tiles) {
      const uint8_t* from = tiles->pixels + size_t((oy + y) % tiles->height) * tiles->rowBytes;
      // Copies three bytes per pixel, which relies on BackgroundTiles giving 24-bit pictures. The
      // remainder starts the tile afresh at its right edge.
      for (int x = 0; x < f.width; ++x) std::memcpy(row + 3 * x, from + 3 * ((ox + x) % tiles->width), 3);
      continue;
    }
    for (int x = 0; x < f.width; ++x) {
      // Pixels are stored in the order blue, green, red.
      row[3 * x] = GetBValue(fill);
      row[3 * x + 1] = GetGValue(fill);
      row[3 * x + 2] = GetRValue(fill);
    }
  }
  CompositeImageOver(*under, f);
  composedFrames_.push_back(ComposedFrame{ox, oy, std::make_unique<PhxPicture>(*under, 180, 180)});
  composedFrames_.back().picture->Draw(dc, place);
}

// The picture the printed background is tiled with, in 24 bits: the design's table picture
// or the wallpaper; none when the background is a colour. Made once.
const ImageRecord* PrnTablePrintout::BackgroundTiles() {
  // Only a finished picture is kept; after a null result the next call tries again. The design
  // comes before the wallpaper as in DrawBackground, so that what lies under a frame matches the
  // page around it.
  if (!tiles_) {
    ScopedImage made;
    if (designBitmap_ && designBitmap_->Width() > 0 && designBitmap_->Height() > 0) {
      const TDib& dib = *designBitmap_;
      const int w = dib.Width(), h = dib.Height();
      made->width = w;
      made->height = h;
      made->bits = 24;
      AllocImage(*made);
      BITMAPINFO info{};
      // The negative height makes the rows run from the top down, as the copy below needs.
      info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      ScopedGetDC screen(nullptr);
      ScopedCreateDC memory(::CreateCompatibleDC(screen.Get()));
      ScopedGdiObject<HBITMAP> section(::CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
      if (!section || !bits) return nullptr;
      // Declared after the bitmap and the memory DC, so it is undone first and the bitmap is no
      // longer selected when it is deleted.
      ScopedSelectObject selected(memory.Get(), section.Get());
      ::StretchDIBits(memory.Get(), 0, 0, w, h, 0, 0, w, h, dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
      ::GdiFlush();
      // GdiFlush had to come first, as GDI may hold drawing back while the bits are read directly.
      // DIB rows are padded to 4 bytes: 5 pixels take 15 bytes and occupy 16. The target has its
      // own rowBytes, hence the copy row by row.
      const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
      for (int y = 0; y < h; ++y)
        std::memcpy(made->pixels + size_t(y) * made->rowBytes, static_cast<uint8_t*>(bits) + y * row, size_t(w) * 3);
    } else if (wallpaper_ && wallpaper_->Record().width > 0 && wallpaper_->Record().height > 0) {
      ConvertImageTo24BitInto(*made, wallpaper_->Record());
    } else {
      return nullptr;
    }
    tiles_ = std::make_unique<PhxPicture>(*made, 180, 180);
  }
  return &tiles_->Record();
}

void PrnTablePrintout::DrawBackground(TDC& dc, const RECT& page) {
  const POINT dpi = ScreenDpi();
  // The last tiles usually reach past the margins, so drawing is clipped to the page area, and the
  // saved state takes the clip away again afterwards.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  auto tile = [&](int pixelWidth, int pixelHeight, auto draw) {
    // Tiles keep their size on the screen. The minimum of 1 protects the divisions below when a
    // small tile rounds to nothing in a coarse preview.
    const int w = std::max(1, HundredthMmToDeviceX(dc, ScreenToHiMetric(pixelWidth, dpi.x)));
    const int h = std::max(1, HundredthMmToDeviceY(dc, ScreenToHiMetric(pixelHeight, dpi.y)));
    // Rounds up so that a partial tile fills the edge: a width of 1000 with tiles of 300 takes 4.
    const int across = (page.right - page.left + w - 1) / w, down = (page.bottom - page.top + h - 1) / h;
    for (int y = 0; y < down; ++y)
      for (int x = 0; x < across; ++x) draw(RECT{page.left + x * w, page.top + y * h, page.left + x * w + w, page.top + y * h + h});
  };
  if (designBitmap_ && designBitmap_->Width() > 0 && designBitmap_->Height() > 0) {
    const TDib& dib = *designBitmap_;
    tile(dib.Width(), dib.Height(), [&](const RECT& d) {
      ::StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, dib.Width(), dib.Height(),
                      dib.GetBits(), dib.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
    });
  } else if (wallpaper_ && wallpaper_->Record().width > 0 && wallpaper_->Record().height > 0) {
    tile(wallpaper_->Record().width, wallpaper_->Record().height, [&](const RECT& d) { wallpaper_->Draw(dc, d); });
  } else {
    FillRectRop(dc, page, background_, PATCOPY);
  }
  ::RestoreDC(dc, saved);
}

// Lays out one photo with its name beneath. With a frame, the photo and the name lie inside it;
// without one, the thumbnail box sits at the top of the cell and the name takes what is left.
void PrnTablePrintout::DrawGridCell(TDC& dc, int index, const RECT& cell) {
  RECT I{cell.left + HundredthMmToDeviceX(dc, inset_[0]), cell.top + HundredthMmToDeviceY(dc, inset_[1]),
         cell.right - HundredthMmToDeviceX(dc, inset_[2]), cell.bottom - HundredthMmToDeviceY(dc, inset_[3])};
  RECT B;
  if (frame_) {
    // The frame at its own size in the middle of the cell; the photo in its inner area
    // above the name.
    const POINT dpi = ScreenDpi();
    const int fw = HundredthMmToDeviceX(dc, ScreenToHiMetric(frame_->Record().width, dpi.x));
    const int fh = HundredthMmToDeviceY(dc, ScreenToHiMetric(frame_->Record().height, dpi.y));
    const RECT placed{I.left + (I.right - I.left - fw) / 2, I.top + (I.bottom - I.top - fh) / 2,
                      I.left + (I.right - I.left - fw) / 2 + fw, I.top + (I.bottom - I.top - fh) / 2 + fh};
    // The page area is passed because the background tiles start at its corner, and the frame has
    // to continue their pattern.
    DrawFrame(dc, placed, MarginRectOnDC(dc));
    // A tenth on each side is left to the frame, and the lower quarter of the rest to the name. A
    // frame of 300 x 400 leaves 240 x 320, of which the bottom 80 hold the name.
    I = RECT{placed.left + fw / 10, placed.top + fh / 10, placed.right - fw / 10, placed.bottom - fh / 10};
    B = RECT{I.left, I.top, I.right, I.bottom - (I.bottom - I.top) / 4};
  } else {
    const int bw = HundredthMmToDeviceX(dc, thumbWidth_), bh = HundredthMmToDeviceY(dc, thumbHeight_);
    const int iw = I.right - I.left;
    // The cell's width as a height of equal length, for devices whose resolutions differ: 600
    // across at 600 dpi is 1200 down at 1200 dpi. The thumbnail box is centred in this square.
    const int square = ::MulDiv(iw, dc.GetDeviceCaps(LOGPIXELSY), std::max(1, dc.GetDeviceCaps(LOGPIXELSX)));
    B = RECT{I.left + (iw - bw) / 2, I.top + (square - bh) / 2, I.left + (iw - bw) / 2 + bw, I.top + (square - bh) / 2 + bh};
  }
  DrawThumbnail(dc, index, B);
  if (!names_) return;
  RECT text{I.left, B.bottom, I.right, I.bottom};
  DrawTextEllipsis(dc, text, pane_->Entry(index)->Record().name,
                   DT_CENTER | (frame_ ? DT_BOTTOM : DT_VCENTER) | DT_SINGLELINE | DT_NOPREFIX, true);
}

void PrnTablePrintout::DrawDetailCell(TDC& dc, int index, const RECT& cell) {
  const RECT I{cell.left + HundredthMmToDeviceX(dc, inset_[0]), cell.top + HundredthMmToDeviceY(dc, inset_[1]),
               cell.right - HundredthMmToDeviceX(dc, inset_[2]), cell.bottom - HundredthMmToDeviceY(dc, inset_[3])};
  const int g = HundredthMmToDeviceY(dc, columnGap_);
  int x = I.left;
  for (size_t k = 0; k < columnKinds_.size(); ++k) {
    const int w = HundredthMmToDeviceX(dc, columnWidths_[k]);
    // Half the gap is taken off the column's right side, while the next column still starts at the
    // full width. Columns beyond the cell become empty after the intersection, and both drawing
    // methods return at once for an empty rectangle.
    RECT r{x, I.top, x + w - g / 2, I.bottom};
    ::IntersectRect(&r, &r, &I);
    if (columnKinds_[k] == 0)
      DrawThumbnail(dc, index, r);
    else
      DrawColumnText(dc, r, columnKinds_[k], ColumnText(columnKinds_[k], index));
    x += w;
  }
}

// Neighbouring cells both draw the line between them and must hit the same pixels. Outer lines lie
// wholly inside the table, inner ones straddle the shared edge.
void PrnTablePrintout::DrawCellLines(TDC& dc, const RECT& cell, int row, int column) {
  if (!lines_ || frame_) return;
  // At least one pixel, so that thin lines do not vanish in a small preview.
  const int w = std::max(1, HundredthMmToDeviceX(dc, lineWidth_)), h = std::max(1, HundredthMmToDeviceY(dc, lineHeight_));
  // With w = 3, an inner cell has left = cell.left + 2 and its bar runs from -1 to +2 around the
  // edge. The cell to its left has right = cell.right - 1, so its bar covers the same three
  // pixels. In column 0 the bar runs from 0 to 3.
  const int left = cell.left + (column == 0 ? w : w - w / 2), top = cell.top + (row == 0 ? h : h - h / 2);
  const int right = cell.right - (column == columns_ - 1 ? w : w / 2), bottom = cell.bottom - (row == rows_ - 1 ? h : h / 2);
  const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  // On a printed background the lines take the text colour to stay visible. On white they are
  // black on the printer and grey in the preview.
  const COLORREF colour = (options & kTableBackground) ? textColour_ : IsPrinter(dc) ? RGB(0, 0, 0) : RGB(192, 192, 192);
  const RECT bars[4] = {{left - w, top - h, left - w + cw, top},
                        {left - w, bottom, left - w + cw, bottom + h},
                        {left - w, top - h, left, top - h + ch},
                        {right, top - h, right + w, top - h + ch}};
  for (const RECT& r : bars) FillRectRop(dc, r, colour, PATCOPY);
}

// Draws one page, counted from 1, and uses the columns_ and rows_ that CountPages left.
void PrnTablePrintout::DrawPage(TDC& dc, int page) {
  // The kept frames hold the background they were composed with, so they must not outlast the
  // page.
  composedFrames_.clear();
  const RECT P = MarginRectOnDC(dc);
  if (::IsRectEmpty(&P)) return;
  if (options & kTableBackground) DrawBackground(dc, P);
  // A frame lies behind the name even when the background is not printed, so its text colour still
  // applies.
  const COLORREF ink = (options & kTableBackground) || frame_ ? textColour_ : RGB(0, 0, 0);
  LOGFONTA lf{};
  ::SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
  const POINT dpi = ScreenDpi();
  // The system's icon title font is measured in screen pixels and has to be scaled to the device
  // like the cells.
  lf.lfWidth = HundredthMmToDeviceX(dc, ScreenToHiMetric(lf.lfWidth, dpi.x));
  lf.lfHeight = HundredthMmToDeviceY(dc, ScreenToHiMetric(lf.lfHeight, dpi.y));
  const int N = pane_->Count();
  // With 42 photos to a page, page 3 starts at index 84. The index goes on counting over skipped
  // cells, so position and photo stay in step.
  int i = (page - 1) * columns_ * rows_;
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c, ++i) {
      if (i >= N) continue;
      const RECT cell = CellRect(dc, r, c);
      RECT clip;
      if (::IsRectEmpty(&cell) || !::IntersectRect(&clip, &cell, &P)) continue;
      // The font is selected before SaveDC, so RestoreDC leaves it in place. It is then deselected
      // before it is deleted, because the two objects are destroyed in reverse order.
      ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
      ScopedSelectObject selectedFont(dc, font.Get());
      const int saved = ::SaveDC(dc);
      ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ink);
      if (detail_)
        DrawDetailCell(dc, i, cell);
      else
        DrawGridCell(dc, i, cell);
      ::RestoreDC(dc, saved);
      // Must follow RestoreDC, since inner lines reach a little into the neighbouring cell and the
      // cell's clip would cut them.
      DrawCellLines(dc, cell, r, c);
    }
}

// Returns true only when the dialog was confirmed and the settings were stored. After a cancel, an
// unreachable album or an exception the stored block is not updated.
bool PrnTablePrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  try {
    TableSetupDlg dialog(parent, this, &devInfo);
    if (dialog.Execute() != IDOK) return false;
    PhxCategory* album = pane_->Album();
    // An album that is not a reference album is checked once as a whole. Entries of a reference
    // album are checked one by one in DrawThumbnail.
    if ((options & kTableSourcePictures) && album->Kind() != kReferenceAlbum && !album->CheckReachable(true))
      return false;
    PrintBlock& b = GetPreferenceBlocks().tablePrint;
    // Clears the block first, so the bytes from 52 to 63, which get no value below, are zero.
    std::memset(b.fixed, 0, 64);
    const int16_t paper[4] = {static_cast<int16_t>(orientation_), static_cast<int16_t>(paperCode_),
                              static_cast<int16_t>(pageWidth_), static_cast<int16_t>(pageHeight_)};
    std::memcpy(b.fixed, paper, sizeof paper);
    // These ten values fill the bytes from 8 to 47, with the margins back in 0.01 mm. The third
    // footer item follows separately at 48.
    const int32_t values[10] = {margins_[0] * 100,     margins_[1] * 100,     margins_[2] * 100,     margins_[3] * 100,
                                static_cast<int32_t>(options), headerItems_[0], headerItems_[1], headerItems_[2],
                                footerItems_[0],       footerItems_[1]};
    std::memcpy(b.fixed + 8, values, sizeof values);
    std::memcpy(b.fixed + 48, &footerItems_[2], 4);
    b.texts[0] = pageNumberFormat_;
    return true;
  } catch (...) {
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    return false;
  }
}

// Does nothing without a pane, photos or an album, which the printout's constructor takes for
// granted.
void PrintTableCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  if (!pane || pane->Count() == 0 || !pane->Album()) return;
  try {
    // Declared before the printout, so the lock is held until printing has ended and the printout
    // is destroyed, also when an exception is thrown.
    PhxMonitoringLock lock;
    device.EnsurePrinter();
    PrnTablePrintout printout(pane);
    printout.Print(main, device);
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
}
