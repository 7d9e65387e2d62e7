// The album tree pane, the client layout and the album windows in the test's own process:
// a frame with the layout as client and the tree pane beside it, driven through the trees'
// own messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/windows/WindowsTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TTreeWindow.h"

namespace {

using windowstest::Children;
using windowstest::Node;

class AlbumWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    a = catalog.NewReferenceAlbum();
    b = catalog.NewReferenceAlbum();
    space = new PhxSpace(&catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
    tree = new PhxTreeWin(frame, &catalog, space);
    ASSERT_TRUE(tree->Create());
  }
  void TearDown() override { delete frame; }

  TApplication app{"試験"};
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders()};
  PhxCategory* a = nullptr;
  PhxCategory* b = nullptr;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxTreeWin* tree = nullptr;
};

// A frame whose album area shows the album in thumbnail cells of 96; the pane is none when
// it could not be made.
struct ShownAlbum {
  ShownAlbum(PhxData& catalog, PhxCategory* album) {
    album->Record().viewMode = kViewList;
    album->Record().cellSize = 96;
    space = new PhxSpace(&catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    if (!frame->Create()) return;
    ShowWindow(frame->HWindow, SW_SHOWNA);
    if (PhxWind* w = space->ShowAlbum(album)) pane = w->Pane();
  }
  ~ShownAlbum() { delete frame; }
  ShownAlbum(const ShownAlbum&) = delete;
  ShownAlbum& operator=(const ShownAlbum&) = delete;

  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxPane* pane = nullptr;
};

}  // namespace

TEST_F(AlbumWindows, TreesHoldTheirRootsAndAlbums) {
  const HWND folders = tree->FolderTree()->HWindow;
  const HWND albums = tree->AlbumTree()->HWindow;
  auto folderTop = Children(folders, nullptr);
  ASSERT_EQ(folderTop.size(), 1u);
  EXPECT_EQ(folderTop[0].id, 0x100000);
  EXPECT_EQ(folderTop[0].text, "ﾌｫﾙﾀﾞ");
  // The album tree's root is not repeated inside the folder tree.
  for (const Node& n : Children(folders, folderTop[0].item)) EXPECT_NE(n.id, 0x100005);
  auto albumTop = Children(albums, nullptr);
  ASSERT_EQ(albumTop.size(), 1u);
  EXPECT_EQ(albumTop[0].id, 0x100005);
  EXPECT_EQ(albumTop[0].text, "ｱﾙﾊﾞﾑ");
  auto inAlbums = Children(albums, albumTop[0].item);
  ASSERT_EQ(inAlbums.size(), 2u);
  EXPECT_EQ(inAlbums[0].text, "ｱﾙﾊﾞﾑ1");
  EXPECT_EQ(inAlbums[1].text, "ｱﾙﾊﾞﾑ2");
  // The root never collapses, not even by the key that collapses the selected node.
  ASSERT_TRUE(TreeView_GetItemState(albums, albumTop[0].item, TVIS_EXPANDED) & TVIS_EXPANDED);
  TreeView_SelectItem(albums, albumTop[0].item);
  SendMessageA(albums, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_TRUE(TreeView_GetItemState(albums, albumTop[0].item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(AlbumWindows, SelectingAnAlbumShowsItAndAnotherReplacesIt) {
  const HWND albums = tree->AlbumTree()->HWindow;
  auto inAlbums = Children(albums, Children(albums, nullptr)[0].item);
  ASSERT_EQ(inAlbums.size(), 2u);
  EXPECT_EQ(space->Current(), nullptr);
  TreeView_SelectItem(albums, inAlbums[0].item);
  ASSERT_NE(space->Current(), nullptr);
  EXPECT_EQ(space->Current()->Album(), a);
  EXPECT_EQ(catalog.ActiveAlbum(), a);
  const HWND first = space->Current()->HWindow;
  ASSERT_TRUE(IsWindow(first));
  // The first window fills the layout, and its pane fills the window.
  RECT s, w, p;
  GetClientRect(space->HWindow, &s);
  GetClientRect(first, &w);
  GetClientRect(space->Current()->Pane()->HWindow, &p);
  EXPECT_EQ(w.right, s.right);
  EXPECT_EQ(w.bottom, s.bottom);
  EXPECT_GT(p.right, 0);

  TreeView_SelectItem(albums, inAlbums[1].item);
  ASSERT_NE(space->Current(), nullptr);
  EXPECT_EQ(space->Current()->Album(), b);
  EXPECT_FALSE(IsWindow(first));
  // Selecting the group closes nothing.
  TreeView_SelectItem(albums, Children(albums, nullptr)[0].item);
  EXPECT_EQ(space->Current()->Album(), b);
  EXPECT_TRUE(tree->RevealAlbum(a, false));
  EXPECT_EQ(space->Current()->Album(), a);
}

TEST_F(AlbumWindows, EmptyAlbumPaneIsOneCellOfBackground) {
  a->Record().viewMode = kViewList;
  a->Record().cellSize = 96;
  PhxWind* w = space->ShowAlbum(a);
  ASSERT_NE(w, nullptr);
  PhxPane* pane = w->Pane();
  EXPECT_EQ(pane->Count(), 0);
  EXPECT_EQ(pane->Layout().cellWidth, 116);
  EXPECT_EQ(pane->Layout().cellHeight, 116 + PhxPane::TextHeight());
  EXPECT_EQ(pane->Layout().rows, 1);
  EXPECT_EQ(pane->Layout().vertical.maximum, 0);
  EXPECT_EQ(pane->HitTest(60, 60), -1);
  // Painting covers the pane with the window colour.
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(pane->HWindow);
  const COLORREF c = GetPixel(dc, 5, 5);
  ReleaseDC(pane->HWindow, dc);
  EXPECT_EQ(c, GetSysColor(COLOR_WINDOW));
  // Switching to the detail rows lays out again with the columns' width.
  pane->SetViewMode(kViewDetails);
  EXPECT_EQ(pane->Layout().cellWidth, a->Columns().TotalWidth(kViewDetails));
  EXPECT_EQ(pane->Layout().centring, 0);
}

// The album window's pane is the framework's: refreshing the catalog's windows (as a palette
// realised anew or another document's change does) invalidates it, and a pane that goes
// leaves its window without one.
TEST_F(AlbumWindows, RefreshingTheCatalogsWindowsRepaintsTheirPanes) {
  PhxWind* w = space->ShowAlbum(a);
  ASSERT_NE(w, nullptr);
  PhxPane* pane = w->Pane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(w->GetPane(), pane);
  EXPECT_EQ(pane->GetDocWindow(), w);
  EXPECT_EQ(pane->GetDocument(), &catalog);
  const auto invalid = [&] {
    RECT r{};
    return GetUpdateRect(pane->HWindow, &r, FALSE) != FALSE;
  };
  UpdateWindow(pane->HWindow);
  ASSERT_FALSE(invalid());
  catalog.RefreshWindows(nullptr);
  EXPECT_TRUE(invalid());
  UpdateWindow(pane->HWindow);
  // The window named to be left out is not refreshed; its own refresh reaches the pane.
  catalog.RefreshWindows(w);
  EXPECT_FALSE(invalid());
  w->RefreshPane();
  EXPECT_TRUE(invalid());
}

// A folder album of three pictures: the pane lists them, draws each thumbnail into its
// cell, and a click moves the caret.
TEST(AlbumPane, ThumbnailsDrawnInTheirCells) {
  TApplication app{"試験"};
  windowstest::AlbumPlace albums;
  PhxData& catalog = albums.catalog;
  PhxCategory* album = albums.FolderAlbum(3, 200, 100, [](int x, int) { return x < 100 ? 0xFF0000u : 0x0000FFu; });
  ASSERT_NE(album, nullptr);
  ShownAlbum shown(catalog, album);
  PhxPane* pane = shown.pane;
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Count(), 3);
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  int x, y;
  pane->Layout().CellOrigin(1, x, y);
  const int cw = pane->Layout().cellWidth, ch = pane->Layout().cellHeight;
  HDC dc = GetDC(pane->HWindow);
  bool red = false, blue = false;
  for (int yy = y; yy < y + ch; yy += 2)
    for (int xx = x; xx < x + cw; xx += 2) {
      const COLORREF c = GetPixel(dc, xx, yy);
      red |= c == RGB(255, 0, 0);
      blue |= c == RGB(0, 0, 255);
    }
  ReleaseDC(pane->HWindow, dc);
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  EXPECT_EQ(pane->HitTest(x + 5, y + 5), 1);
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 5, y + 5));
  EXPECT_EQ(pane->Current(), 1);
}

// A repaint of part of the pane draws only what lies in it: with only the bottom edge of a
// cell to draw, a thumbnail that must be made again from its photo is not made; the
// uncovered picture makes it and shows it.
TEST(AlbumPane, APartialRepaintMakesNoThumbnailItDoesNotShow) {
  TApplication app{"試験"};
  windowstest::AlbumPlace albums;
  PhxCategory* album = albums.FolderAlbum(1, 200, 100, [](int, int) { return 0x0000FFu; });
  ASSERT_NE(album, nullptr);
  ShownAlbum shown(albums.catalog, album);
  PhxPane* pane = shown.pane;
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Count(), 1);
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PhxItemInfo* entry = pane->Entry(0);
  entry->Record().flags |= kItemNoThumbnail;
  int x, y;
  pane->Layout().CellOrigin(0, x, y);
  const int cw = pane->Layout().cellWidth, ch = pane->Layout().cellHeight;
  const RECT edge{x, y + ch - 3, x + cw, y + ch};
  RedrawWindow(pane->HWindow, &edge, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_NE(0u, entry->Record().flags & kItemNoThumbnail) << "made for a repaint that does not show it";
  const RECT middle{x + cw / 2 - 2, y + ch / 2 - 2, x + cw / 2 + 2, y + ch / 2 + 2};
  RedrawWindow(pane->HWindow, &middle, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(0u, entry->Record().flags & kItemNoThumbnail);
  HDC dc = GetDC(pane->HWindow);
  EXPECT_EQ(GetPixel(dc, x + cw / 2, y + ch / 2), RGB(0, 0, 255));
  ReleaseDC(pane->HWindow, dc);
}

TEST(AlbumCaption, NameAndPath) {
  struct Case {
    const char* name;
    const char* path;
    bool folder;
    int flags;
    const char* caption;
  } cases[] = {
      {"旅行", "C:\\写真\\旅行", true, 0, "旅行 - C:\\写真\\旅行"},
      {"c:\\photo", "C:\\PHOTO", true, 0, "c:\\photo"},
      {"旅行", "C:\\写真\\旅行", true, 0x08, "旅行"},
      {"ｱﾙﾊﾞﾑ1", "", false, 0, "ｱﾙﾊﾞﾑ1"},
  };
  for (const Case& c : cases) EXPECT_EQ(AlbumCaption(c.name, c.path, c.folder, c.flags), c.caption);
}

// A sheet of the pane's cells: columns x cell width by ceil(n / columns) x cell height,
// each cell drawn as in the pane; an oversized sheet is refused.
TEST(AlbumPane, ThumbnailSheetHoldsEveryCell) {
  TApplication app{"試験"};
  windowstest::AlbumPlace albums;
  catalogtest::CatalogPlace& place = albums.place;
  PhxData& catalog = albums.catalog;
  PhxCategory* album = albums.FolderAlbum(7, 60, 40, [](int, int) { return 0xFF0000u; });
  ASSERT_NE(album, nullptr);
  album->Record().viewMode = kViewList;
  album->Record().cellSize = 96;
  auto* space = new PhxSpace(&catalog);
  auto* frame = new TFrameWindow(nullptr, "枠", space);
  frame->Attr.W = 640;
  frame->Attr.H = 480;
  ASSERT_TRUE(frame->Create());
  PhxWind* w = space->ShowAlbum(album);
  ASSERT_NE(w, nullptr);
  PhxPane* pane = w->Pane();
  ASSERT_EQ(pane->Count(), 7);
  const int columns = pane->Layout().columns, cw = pane->Layout().cellWidth, ch = pane->Layout().cellHeight;
  ASSERT_GE(columns, 2);
  ASSERT_LT(columns, 7);
  const std::string sheet = place.File("sheet.bmp");
  ASSERT_TRUE(pane->SaveThumbnailSheet(sheet.c_str()));
  ImageRecord read;
  ClearImage(read);
  ReadImageFile(*albums.formats, sheet.c_str(), nullptr, read, 0, nullptr, nullptr);
  EXPECT_EQ(read.width, columns * cw);
  EXPECT_EQ(read.height, ((7 + columns - 1) / columns) * ch);
  // The red picture of the last cell, and the window colour where the last row ends.
  auto pixel = [&](int x, int y) {
    const uint8_t* p = read.pixels + static_cast<size_t>(y) * read.rowBytes + 3 * x;
    return RGB(p[2], p[1], p[0]);
  };
  const int last = 6, lx = (last % columns) * cw + cw / 2, ly = (last / columns) * ch + 10 + 48;
  EXPECT_EQ(pixel(lx, ly), RGB(255, 0, 0));
  EXPECT_EQ(pixel(0, 0), GetSysColor(COLOR_WINDOW));
  if (7 % columns) {
    EXPECT_EQ(pixel(read.width - 2, read.height - 2), GetSysColor(COLOR_WINDOW));
  }
  FreeImage(read);

  // Only the marked entries when some are marked.
  pane->Select(0, PhxPane::kSelectSingle);
  ASSERT_TRUE(pane->SaveThumbnailSheet(sheet.c_str()));
  ClearImage(read);
  ReadImageFile(*albums.formats, sheet.c_str(), nullptr, read, 0, nullptr, nullptr);
  EXPECT_EQ(read.height, ch);
  FreeImage(read);
  pane->ClearSelection();

  // Rows wider than 9999 pixels cannot become a sheet.
  pane->SetViewMode(kViewDetails);
  album->Columns().columns[1].width = 10000;
  pane->SetViewMode(kViewList);
  pane->SetViewMode(kViewDetails);
  try {
    pane->SaveThumbnailSheet(sheet.c_str());
    ADD_FAILURE() << "a sheet over 9999 pixels was written";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "作成しようとする画像が大きすぎます。");
  }
  delete frame;
}
