// Cells drawn into memory and checked by pixel; the detail texts and the 24-bit canvas.
#include <gtest/gtest.h>
#include <cstring>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/controls/FullColorDC.h"
#include "phx/controls/PhxDesign.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/search/SearchResults.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/WindowsTestSupport.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(CellTexts, SizesDatesAndShootingDates) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FileSizeText(100), "1 KB"},
      {FileSizeText(0), "1 KB"},
      {FileSizeText(2047), "1 KB"},
      {FileSizeText(5 * 1024 * 1024), "5120 KB"},
      // 2024-03-05 09:07:10 packed as file date and time
      {PackedFileDateText(((2024 - 1980) << 9) | (3 << 5) | 5, (9 << 11) | (7 << 5) | 5), "2024/03/05  9:07"},
      {ShotDateText((2023u << 16) | (12u << 8) | 31u, (23u << 24) | (59u << 16) | (58u << 8)), "2023/12/31 23:59"},
      {ShotDateText(0, 0), ""},
      {ControlsToSpaces("a\r\nb\tc"), "a  b c"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CellTexts, KeywordsStopAt383BytesOnAWholeCharacter) {
  struct Case {
    size_t firstLength;
    const char* second;
    size_t want;
  } cases[] = {
      {380, "あい", 382},  // the lead byte alone would fit; it is left out
      {379, "あい", 383},  // "あ" fits exactly
      {381, "x", 383},     // the first keyword's spaces fill the buffer
      {10, "y", 15},       // short lists keep every keyword with its spaces
  };
  for (const Case& c : cases) {
    PhxKeyword k;
    k.Add(std::string(c.firstLength, 'a'));
    k.Add(c.second);
    const std::string joined = JoinedKeywords(k);
    EXPECT_EQ(joined.size(), c.want) << c.firstLength;
    EXPECT_EQ(joined.substr(c.firstLength, 2), "  ");
  }
}

TEST(CellTexts, StyleFromAlbumSizesAndAlignment) {
  AlbumRecord a{};
  a.viewMode = kViewDetails;
  a.cellSize = 96;
  a.flags = kAlbumLargeThumbnails;
  a.displaySwitch2 = 1;   // picture shadow
  a.cellFrameStyle = 0;   // title
  a.wallpaperSwitch = 2;  // text shadow
  a.displaySwitch1 = 1;   // border
  // The album keeps the frame + 1 where the catalog says "wallpaper index", the background
  // kind where it says "frame index" and the wallpaper where it says "text setting".
  a.wallpaperIndex = 5;   // frame 4
  a.frameIndex = 2;       // background kind
  a.textSetting = 3;      // wallpaper
  a.backgroundColor = RGB(1, 2, 3);
  const PaneStyle s = PaneStyle::FromAlbum(a);
  EXPECT_EQ(s.viewMode, kViewDetails);
  EXPECT_EQ(s.sizeSelector, 1);
  EXPECT_EQ(s.pictureShadow, 1);
  EXPECT_EQ(s.title, 0);
  EXPECT_EQ(s.textShadow, 2);
  EXPECT_EQ(s.border, 1);
  EXPECT_EQ(s.frameIndex, 4);
  EXPECT_EQ(s.backgroundKind, 2);
  EXPECT_EQ(s.backgroundColour, RGB(1, 2, 3));
  EXPECT_EQ(s.wallpaperIndex, 3);
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(StyleThumbnailSize(s, true), 96);
  a.flags = 0;
  EXPECT_EQ(PaneStyle::FromAlbum(a).sizeSelector, 0);
  EXPECT_EQ(StyleThumbnailSize(PaneStyle::FromAlbum(a), false), 96);
  EXPECT_EQ(StyleThumbnailSize(PaneStyle::FromAlbum(a), true), 144);

  const int lines[][2] = {{64, 2}, {95, 2}, {96, 4}, {144, 6}};
  for (const auto& l : lines) EXPECT_EQ(DetailLines(l[0]), l[1]);
  const UINT align[] = {DT_CENTER, DT_LEFT, DT_RIGHT, DT_RIGHT, DT_LEFT, DT_LEFT,
                        DT_LEFT,   DT_LEFT, DT_LEFT,  DT_LEFT,  DT_LEFT, DT_LEFT};
  for (int id = 0; id < 12; ++id) EXPECT_EQ(ColumnAlignment(id), align[id]) << id;
}

TEST(FullColourCanvas, HeaderFlipAndLimit) {
  try {
    FullColorDC too(10000, 10);
    ADD_FAILURE() << "a 10000-pixel canvas was made";
  } catch (const TXOwl& e) {
    EXPECT_STREQ(e.what(), "作成しようとする画像が大きすぎます。");
  }
  EXPECT_THROW(FullColorDC(10, 10000), TXOwl);

  FullColorDC dc(3, 2);
  const BITMAPINFOHEADER& h = dc.BitmapHeader();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_EQ(h.biSizeImage, 24u);
  SetPixel(dc, 0, 0, kRed);  // top row, which is the last row in memory
  GdiFlush();
  EXPECT_EQ(dc.Pixels()[12 + 2], 255);
  ASSERT_TRUE(dc.FlipRows());
  EXPECT_EQ(dc.Pixels()[2], 255);
  EXPECT_EQ(dc.Pixels()[12 + 2], 0);
  ImageRecord image;
  dc.AsImage(image);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bits, 24);
  EXPECT_EQ(image.rowBytes, 12);
  EXPECT_EQ(image.pixelBytes, 24);
  EXPECT_EQ(image.pixels, dc.Pixels());
  EXPECT_EQ(image.palette, nullptr);
}

// An album of one photo whose thumbnail is a red 40 x 30 picture.
class CellDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = place.Folder("cells");
    picture = folder + "\\p.bmp";
    catalogtest::WriteBmp24(picture, 40, 30, [](int, int) { return 0xFF0000u; });
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
    album = catalog->NewAlbumAt("cells", PathInfo(folder.c_str(), true), nullptr);
    ImageRecord red;
    catalogtest::MakePicture24(red, 40, 30, [](int, int) { return 0xFF0000u; });
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(picture.c_str(), GetFileExInfoStandard, &data));
    entry = new PhxItemInfo(album, FoundFileOf("p.bmp", data.ftLastWriteTime, 100), &red, 0);
    FreeImage(red);
    screen = GetDC(nullptr);
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  void TearDown() override {
    ReleaseDC(nullptr, screen);
    SetCellArt(CellArt());
  }
  CellLayout Layout(int mode) {
    CellLayout l;
    l.style.viewMode = static_cast<int16_t>(mode);
    l.style.backgroundKind = 1;
    l.style.backgroundColour = RGB(255, 255, 255);
    l.style.title = 0;
    l.thumb = 96;
    l.columns = &columns;
    l.g = 16;
    l.font = font;
    return l;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  std::string folder, picture;
  std::unique_ptr<PhxData> catalog;
  PhxCategory* album = nullptr;
  PhxItemInfo* entry = nullptr;
  PhxColumnHeader columns;
  HDC screen = nullptr;
  HFONT font = nullptr;
};

TEST_F(CellDrawing, ThumbnailCellShadowBorderAndMarkedFill) {
  const int w = 110, h = 110;
  CellDC dc(screen, w, h, nullptr, &columns);
  dc.SetLayout(Layout(kViewList));
  RECT drawn{};
  dc.SetPictureRectSlot(&drawn);
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, true);

  // The box of 96 sits 3 + (103 - 96) / 2 = 6 from the left and the top; the 40 x 30
  // picture is centred in it at full size.
  EXPECT_EQ(drawn.left, 6 + 28);
  EXPECT_EQ(drawn.top, 6 + 33);
  EXPECT_EQ(drawn.right - drawn.left, 40);
  EXPECT_EQ(drawn.bottom - drawn.top, 30);
  EXPECT_EQ(GetPixel(dc, drawn.left + 20, drawn.top + 15), kRed);
  // Dark shadow: black next to the picture, then 64 and 128 grey, at the right and below.
  const int y = drawn.top + 10, x = drawn.left + 10;
  EXPECT_EQ(GetPixel(dc, drawn.right, y), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, drawn.right + 1, y), RGB(64, 64, 64));
  EXPECT_EQ(GetPixel(dc, drawn.right + 2, y), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dc, x, drawn.bottom), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, x, drawn.bottom + 2), RGB(128, 128, 128));
  // The marked fill covers the inner rectangle (3, 3, w - 4, h - 4) only.
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(GetPixel(dc, 3, 3), highlight);
  EXPECT_EQ(GetPixel(dc, w - 5, h - 5), highlight);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, w - 4, h - 4), RGB(255, 255, 255));
  // Dark border: white at the top and the left, black at the right and the bottom.
  EXPECT_EQ(GetPixel(dc, 0, 50), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 50, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, w - 1, 50), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 50, h - 1), RGB(0, 0, 0));

  // The light styles.
  CellLayout light = Layout(kViewList);
  light.style.pictureShadow = 1;
  light.style.border = 1;
  dc.SetLayout(light);
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  EXPECT_EQ(GetPixel(dc, drawn.right, y), RGB(64, 64, 64));
  EXPECT_EQ(GetPixel(dc, drawn.right + 1, y), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dc, drawn.right + 2, y), RGB(204, 204, 204));
  EXPECT_EQ(GetPixel(dc, w - 1, 50), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
}

TEST_F(CellDrawing, StaleThumbnailDrawsTheCatalogPlaceholder) {
  ASSERT_TRUE(DeleteFileA(picture.c_str()));
  entry->Record().flags |= kItemNoThumbnail;
  CellDC dc(screen, 110, 110, nullptr, &columns);
  dc.SetLayout(Layout(kViewList));
  RECT drawn{};
  dc.SetPictureRectSlot(&drawn);
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  const RECT box{6, 6, 102, 102};
  const RECT want = FitImageRect(catalog->BlankThumbnail(), box);
  EXPECT_TRUE(EqualRect(&drawn, &want));
  EXPECT_NE(GetPixel(dc, (drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2), kRed);
}

TEST_F(CellDrawing, MarkedTextTakesTheHighlightTextExceptInFramedCells) {
  CellDC dc(screen, 180, 180, nullptr, &columns);
  const struct {
    int mode;
    COLORREF want;
  } cases[] = {{kViewList, GetSysColor(COLOR_HIGHLIGHTTEXT)}, {kViewWallpaper, RGB(0, 0, 0)}};
  for (const auto& c : cases) {
    CellLayout l = Layout(c.mode);
    l.style.textShadow = 0;
    dc.SetLayout(l);
    dc.BeginText(DT_CENTER | DT_SINGLELINE | DT_NOPREFIX, true);
    dc.DrawTextRaw("ABC", 3, RECT{0, 0, 180, 20});
    EXPECT_EQ(GetTextColor(dc), c.want) << c.mode;
    dc.EndText();
  }
}

// A frame picture whose outer ten pixels are red and the rest blue.
HBITMAP FramePicture(HDC screen, int size) {
  HBITMAP b = CreateCompatibleBitmap(screen, size, size);
  HDC m = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(m, b);
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, size, size}, inside{10, 10, size - 10, size - 10};
  FillRect(m, &all, red);
  FillRect(m, &inside, blue);
  DeleteObject(red);
  DeleteObject(blue);
  SelectObject(m, old);
  DeleteDC(m);
  return b;
}

TEST_F(CellDrawing, FramesLargerThanTheCellAreCutAtTheirCentreSmallerOnesCentred) {
  HBITMAP large = FramePicture(screen, 200), small = FramePicture(screen, 100);
  HBITMAP current = large;
  CellArt art;
  art.frame = [&](int) {
    CellFrameArt f;
    f.image = current;
    return f;
  };
  SetCellArt(art);
  CellDC dc(screen, 180, 180, nullptr, &columns);
  CellLayout l = Layout(kViewWallpaper);
  l.style.frameIndex = 0;
  dc.SetLayout(l);
  RECT drawn{};
  dc.SetPictureRectSlot(&drawn);
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  // Cut at the centre: the frame's red rim of ten pixels lies just outside the cell.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 179, 179), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 90, 5), RGB(0, 0, 255));
  // The picture box: the cell less a tenth at each side, above the last quarter.
  RECT box{18, 18, 162, 162 - 36};
  RECT want = FitImageRect(entry->Thumbnail(), box);
  EXPECT_TRUE(EqualRect(&drawn, &want));

  current = small;
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  EXPECT_EQ(GetPixel(dc, 39, 39), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 40, 40), kRed);
  EXPECT_EQ(GetPixel(dc, 139, 139), kRed);
  EXPECT_EQ(GetPixel(dc, 140, 140), RGB(255, 255, 255));
  box = RECT{50, 50, 130, 130 - 20};
  want = FitImageRect(entry->Thumbnail(), box);
  EXPECT_TRUE(EqualRect(&drawn, &want));
  DeleteObject(large);
  DeleteObject(small);
}

// The columns' pixel extent of dark text pixels in a horizontal band.
struct Ink {
  int left = -1, right = -1;
};
Ink InkIn(HDC dc, int left, int right, int top, int bottom) {
  Ink ink;
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
        if (ink.left < 0) ink.left = x;
        ink.right = x;
        break;
      }
  return ink;
}

TEST_F(CellDrawing, DetailRowDrawsEveryColumnAlignedInItsPlace) {
  for (int i = 0; i < PhxColumnHeader::kDetailsCount; ++i) columns.columns[i].width = 100;
  const PhxColumn order[] = {{0, 100}, {2, 100}, {1, 100}, {3, 100}, {4, 100},
                             {5, 100}, {10, 100}, {6, 100}, {7, 100}};
  for (int i = 0; i < 9; ++i) columns.columns[i] = order[i];
  const int w = 3 + 900 + 4, h = 40;
  CellDC dc(screen, w, h, nullptr, &columns);
  CellLayout l = Layout(kViewDetails);
  l.style.textShadow = 0;
  l.style.border = 0;
  l.style.pictureShadow = 0;
  dc.SetLayout(l);
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  // The size column (right-aligned "1 KB") ends at its right edge less g / 2; the name
  // column (left-aligned) starts at its left edge plus g / 2.
  const Ink size = InkIn(dc, 103, 203, 3, h - 4);
  ASSERT_GE(size.left, 0) << "no text in the size column";
  EXPECT_GE(size.right, 203 - 8 - 3);
  EXPECT_GT(size.left, 103 + 40);
  const Ink name = InkIn(dc, 203, 303, 3, h - 4);
  ASSERT_GE(name.left, 0);
  EXPECT_LE(name.left, 203 + 8 + 2);
  // The thumbnail column draws the picture centred in its narrowed rectangle.
  EXPECT_EQ(GetPixel(dc, 3 + 50, h / 2), kRed);
  // A part has no size: that column stays empty.
  entry->Record().flags |= kItemPart;
  dc.PaintBackground(POINT{0, 0});
  dc.PaintItem(entry, false);
  EXPECT_LT(InkIn(dc, 103, 203, 3, h - 4).left, 0);
}

TEST_F(CellDrawing, AOneLineNameSitsInTheMiddleOfItsBlock) {
  CellDC dc(screen, 200, 90, nullptr, &columns);
  CellLayout l = Layout(kViewDetails);
  l.style.textShadow = 0;
  dc.SetLayout(l);
  dc.PaintBackground(POINT{0, 0});
  dc.BeginText(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false);
  dc.DrawTextBlock("HHHH", RECT{0, 0, 200, 90}, 3);
  dc.EndText();
  int top = -1, bottom = -1;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 60; ++x)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  ASSERT_GE(top, 0);
  // One piece of three lines of 30: its line is the middle one, 30 to 60.
  EXPECT_GE(top, 30);
  EXPECT_LT(bottom, 60);
}

// The photo a similar search started from carries the found mark in the results album,
// where its cell names it "元画像" in every view: the same cell as a photo of that name.
// Without the mark, or in an album of another name, it shows its own name.
TEST_F(CellDrawing, TheSearchsSourcePhotoIsNamedAsSuchInTheResultsAlbumOnly) {
  PhxCategory* results = CreateResultsAlbum(*catalog);
  ASSERT_NE(nullptr, results);
  PhxItemInfo* source = results->CopyItemFrom(*entry);
  ASSERT_NE(nullptr, source);
  PhxItemInfo* named = results->CopyItemFrom(*entry);
  ASSERT_NE(nullptr, named);
  std::strcpy(named->Record().name, "元画像");
  auto cell = [&](PhxItemInfo* e, int mode) {
    CellDC dc(screen, 180, 140, nullptr, &columns);
    CellLayout l = Layout(mode);
    l.style.title = 2;
    dc.SetLayout(l);
    dc.PaintBackground(POINT{0, 0});
    dc.PaintItem(e, false);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 180; ++x) pixels.push_back(GetPixel(dc, x, y));
    return pixels;
  };
  const int modes[] = {kViewList, kViewWallpaper, kViewDetails};
  for (int mode : modes) {
    source->SetFoundFlag(true);
    results->SetName(SearchResultsAlbumName());
    EXPECT_TRUE(cell(source, mode) == cell(named, mode)) << "mode " << mode;
    source->SetFoundFlag(false);
    EXPECT_FALSE(cell(source, mode) == cell(named, mode)) << "mode " << mode << ", without the mark";
    source->SetFoundFlag(true);
    results->SetName("旅行");
    EXPECT_FALSE(cell(source, mode) == cell(named, mode)) << "mode " << mode << ", another album";
    EXPECT_TRUE(cell(source, mode) == cell(entry, mode)) << "mode " << mode << ", its own name";
  }
}

}  // namespace

namespace {

size_t CountColour(HDC dc, const RECT& r, COLORREF c) {
  size_t n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c ? 1 : 0;
  return n;
}

// The window design dresses the standard background of a cell: its cell picture tiled from
// the pane's origin or its cell colour, its text colour with a shadow chosen by that colour's
// brightness. A plain cell, another background, the framed mode's unshadowed title and no
// design keep the system's look.
TEST_F(CellDrawing, TheWindowDesignDressesTheStandardBackgroundUnlessTheCellIsPlain) {
  const int w = 110, h = 110;
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  CellDC dc(screen, w, h, nullptr, &columns);
  auto standard = [&](bool plain) {
    CellLayout l = Layout(kViewList);
    l.style.backgroundKind = 0;
    l.plain = plain ? 1 : 0;
    return l;
  };
  {
    windowstest::TestDesign scope(10);
    ASSERT_TRUE(scope.selected) << scope.design.ModulePath(10);
    ASSERT_NE(nullptr, scope.design.CellPicture());
    dc.SetLayout(standard(false));
    dc.PaintBackground(POINT{5, 7});
    for (POINT p : {POINT{0, 0}, POINT{4, 6}, POINT{13, 7}, POINT{50, 61}, POINT{109, 109}})
      EXPECT_EQ(GetPixel(dc, p.x, p.y), windowstest::TilePixel(scope.design.CellPicture(), p.x - 5, p.y - 7)) << p.x << "," << p.y;
    // A plain cell (the exhibit panel's) keeps the window colour.
    dc.SetLayout(standard(true));
    dc.PaintBackground(POINT{5, 7});
    EXPECT_EQ(w * h, static_cast<int>(CountColour(dc, RECT{0, 0, w, h}, window)));
  }
  {
    windowstest::TestDesign scope(11);
    ASSERT_TRUE(scope.selected) << scope.design.ModulePath(11);
    dc.SetLayout(standard(false));
    dc.PaintBackground(POINT{0, 0});
    EXPECT_EQ(w * h, static_cast<int>(CountColour(dc, RECT{0, 0, w, h}, RGB(40, 30, 20)))) << "the cell colour";
  }
  {
    windowstest::TestDesign none(0);
    dc.SetLayout(standard(false));
    dc.PaintBackground(POINT{0, 0});
    EXPECT_EQ(w * h, static_cast<int>(CountColour(dc, RECT{0, 0, w, h}, window))) << "no design";
  }

  // The text colours: design 10's text is dark (RGB(20, 20, 20)), design 11's light
  // (RGB(240, 230, 200)); the window colour is light.
  ScopedGdiObject<HFONT> bold(CreateFontA(-24, 0, 0, 0, FW_HEAVY, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Tahoma"));
  const COLORREF kNone = CLR_INVALID, dark = RGB(20, 20, 20), light = RGB(240, 230, 200);
  const struct {
    int design;
    bool plain;
    int kind;
    int shadow;
    int mode;
    COLORREF text, shade;
  } cases[] = {
      {10, false, 0, 2, kViewList, dark, RGB(255, 255, 255)},
      {10, false, 0, 1, kViewList, dark, RGB(204, 204, 204)},
      {11, false, 0, 2, kViewList, light, RGB(0, 0, 0)},
      {11, false, 0, 1, kViewList, light, RGB(128, 128, 128)},
      {11, false, 0, 0, kViewList, light, kNone},
      {11, false, 0, 0, kViewDetails, light, kNone},
      // The framed mode's title goes without a shadow and without the design's colour.
      {11, false, 0, 0, kViewWallpaper, RGB(0, 0, 0), kNone},
      // Plain, or another background: by the background's brightness alone.
      {11, true, 0, 2, kViewList, RGB(0, 0, 0), RGB(255, 255, 255)},
      {11, true, 0, 0, kViewList, RGB(0, 0, 0), kNone},
      {11, false, 1, 1, kViewList, RGB(128, 128, 128), RGB(255, 255, 255)},
      {11, false, 1, 0, kViewList, RGB(0, 0, 0), kNone},
      {0, false, 0, 2, kViewList, RGB(0, 0, 0), RGB(255, 255, 255)},
  };
  for (const auto& c : cases) {
    windowstest::TestDesign scope(c.design);
    CellLayout l = standard(c.plain);
    l.style.backgroundKind = static_cast<int16_t>(c.kind);
    l.style.textShadow = static_cast<int16_t>(c.shadow);
    l.style.viewMode = static_cast<int16_t>(c.mode);
    l.font = bold.Get();
    dc.SetLayout(l);
    const RECT box{0, 0, w, 40};
    ScopedGdiObject<HBRUSH> green(CreateSolidBrush(RGB(0, 128, 0)));
    FillRect(dc, &box, green.Get());
    dc.BeginText(DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, false);
    dc.DrawTextRaw("MWM", 3, RECT{4, 4, w, 40});
    EXPECT_EQ(GetTextColor(dc), c.text) << "design " << c.design << " plain " << c.plain << " kind " << c.kind
                                        << " shadow " << c.shadow << " mode " << c.mode;
    EXPECT_GT(CountColour(dc, box, c.text), 20u) << "design " << c.design << " kind " << c.kind << " shadow " << c.shadow;
    if (c.shade != kNone)
      EXPECT_GT(CountColour(dc, box, c.shade), 5u) << "the shadow; design " << c.design << " plain " << c.plain
                                                    << " kind " << c.kind << " shadow " << c.shadow;
    dc.EndText();
  }
}

// The display style as stored: defaults byte for byte, the checked ranges, and the album's
// values through their stored order both ways.
TEST(PaneStyleRecord, BytesRangesAndTheAlbumsNames) {
  const PaneStyle defaults;
  const uint8_t expected[30] = {0x51, 0x28, 0, 0, 2, 0, 2, 0, 2, 0, 2, 0, 0xFF, 0xFF, 0, 0,
                                0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&defaults, expected, 30), 0);
  EXPECT_TRUE(defaults.IsValid());
  struct {
    void (*edit)(PaneStyle&);
    bool valid;
  } cases[] = {
      {[](PaneStyle& s) { s.viewMode = 10325; }, false},
      {[](PaneStyle& s) { s.viewMode = 10320; }, false},
      {[](PaneStyle& s) { s.viewMode = 10324; }, true},
      {[](PaneStyle& s) { s.sizeSelector = 2; }, false},
      {[](PaneStyle& s) { s.backgroundKind = 3; }, false},
      {[](PaneStyle& s) { s.border = -1; }, false},  // compared unsigned
      {[](PaneStyle& s) { s.textShadow = 3; }, false},
      {[](PaneStyle& s) { s.wallpaperIndex = 500; }, true},
      {[](PaneStyle& s) { s.frameIndex = 40; }, true},
  };
  for (const auto& c : cases) {
    PaneStyle s;
    c.edit(s);
    EXPECT_EQ(s.IsValid(), c.valid);
  }

  AlbumRecord a{};
  PaneStyle s;
  s.viewMode = kViewWallpaper;
  s.sizeSelector = 1;
  s.frameIndex = 1;
  s.backgroundKind = 2;
  s.wallpaperIndex = 6;
  s.backgroundColour = RGB(9, 8, 7);
  EXPECT_TRUE(s.ToAlbum(a));
  EXPECT_EQ(a.wallpaperIndex, 2);
  EXPECT_EQ(a.frameIndex, 2);
  EXPECT_EQ(a.textSetting, 6);
  EXPECT_EQ(a.cellSize, 64);
  const PaneStyle back = PaneStyle::FromAlbum(a);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
  // Only the background values, the frame and the text shadow make the album changed.
  EXPECT_FALSE(s.ToAlbum(a));
  s.border = 0;
  s.pictureShadow = 1;
  EXPECT_FALSE(s.ToAlbum(a));
  s.textShadow = 0;
  EXPECT_TRUE(s.ToAlbum(a));
}

}  // namespace
