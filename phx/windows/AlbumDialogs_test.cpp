// The album windows' dialogs driven through their messages: the album information per
// kind, and the context help over the program's help tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/DialogItemTesting.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/windows/ContextHelp.h"
#include "phx/windows/ShowCategoryInfoDialog.h"
#include "platform/testing/SuiteTest.h"

// ---- album information -----------------------------------------------------------------------

class AlbumInfo : public ::testing::Test {
 protected:
  // The folder gets two small gray bitmaps, which is where the count of 2 in FolderAlbumFacts
  // comes from. The formats are loaded before the catalog is made, because the catalog is given a
  // plain pointer to them.
  AlbumInfo() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    ClearCatalogReport();
    folder = place.Folder("写真");
    for (const char* name : {"a.bmp", "b.bmp"})
      catalogtest::WriteBmp24(folder + "\\" + name, 8, 8, [](int, int) { return 0x808080u; });
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
  }
  // Messages still queued are handled here, while the catalog and the formats exist; the members
  // are destroyed after this body.
  ~AlbumInfo() override { ctltest::Pump(); }

  // The dialog is created without a modal loop, so a test can read its controls directly. It
  // refers to the album, which must stay alive, and the caller ends it with Destroy.
  std::unique_ptr<ShowCategoryInfoDialog> Open(PhxCategory& album) {
    auto d = std::make_unique<ShowCategoryInfoDialog>(album);
    d->Create();
    return d;
  }

  // The order of these members matters: they are destroyed from the bottom up, so the catalog goes
  // before the formats it points to and before the place its folders come from.
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::unique_ptr<PhxData> catalog;
  std::string folder;
};

// Checks the texts and icon shown for a folder album whose items are saved and then dropped from
// memory. Icon cell and overlay are tested first with the defaults, then after the record has been
// changed.
TEST_F(AlbumInfo, FolderAlbumFacts) {
  PhxCategory* album = catalog->NewFolderAlbum("旅行", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  ASSERT_EQ(2, album->Items().Count());
  album->SetChanged(true);
  ASSERT_TRUE(album->SaveItems());
  album->DeleteAllItems();  // not open: the count comes from the index file
  auto d = Open(*album);
  HWND h = d->GetHandle();
  ASSERT_NE(nullptr, h);
  EXPECT_EQ("ﾌｫﾙﾀﾞ情報", ctltest::WindowText(h));
  EXPECT_EQ("旅行", ctltest::ItemText(h, 13504));
  EXPECT_EQ(album->PathText(), ctltest::ItemText(h, 13506));
  EXPECT_EQ("2 個", ctltest::ItemText(h, 13508));
  // The dialog shows 2 while the album still holds no items, so displaying the count did not load
  // them.
  EXPECT_EQ(0, album->Items().Count());
  EXPECT_EQ(album->GetItemFilePath(), ctltest::ItemText(h, 13526));
  EXPECT_EQ(4, PhxCategoryIcon::ImageIndex(*album));
  EXPECT_EQ(0, PhxCategoryIcon::Overlay(*album));
  // The icon: cell 4 of the program's strip 302, drawn transparent over what lies below,
  // exactly as the image list draws that cell.
  HIMAGELIST images = d->Icon()->Images();
  ASSERT_NE(nullptr, images);
  EXPECT_EQ(47, ImageList_GetImageCount(images));
  int cw = 0, ch = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &cw, &ch));
  // Draws the icon on a white 24-bit bitmap, either through the dialog's control or straight from
  // the image list, and returns the pixels. The bitmap is 4 pixels larger each way and the cell
  // starts at (2, 2), so drawing that strays into the margin shows up in the comparison too.
  auto drawn = [&](bool byDialog) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), cw + 4, ch + 4, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP target = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, target);
    RECT all{0, 0, cw + 4, ch + 4};
    ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    if (byDialog) {
      DRAWITEMSTRUCT dis{};
      dis.hDC = dc;
      dis.rcItem = RECT{2, 2, 2 + cw, 2 + ch};
      d->Icon()->ODADrawEntire(dis);
    } else {
      ImageList_Draw(images, 4, dc, 2, 2, ILD_TRANSPARENT);
    }
    std::vector<COLORREF> pixels;
    // The old bitmap is selected back afterwards, because a bitmap still selected into a device
    // context cannot be deleted.
    for (int y = 0; y < ch + 4; ++y)
      for (int x = 0; x < cw + 4; ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return pixels;
  };
  const std::vector<COLORREF> shown = drawn(true);
  EXPECT_TRUE(shown == drawn(false));
  // Two blank pictures would also be equal, so at least one pixel has to differ from white.
  EXPECT_NE(std::count(shown.begin(), shown.end(), RGB(255, 255, 255)), static_cast<long>(shown.size()))
      << "the cell draws something";
  // An icon number in the record takes the place of cell 4, and the index-in-folder flag turns the
  // overlay from 0 into 4.
  album->Record().iconNumber = 30;
  album->Record().flags |= kAlbumIndexInFolder;
  EXPECT_EQ(30, PhxCategoryIcon::ImageIndex(*album));
  EXPECT_EQ(4, PhxCategoryIcon::Overlay(*album));
  d->Destroy(IDCANCEL);
}

// Opens the dialog with a short name and again with a long one, and compares the layouts. Heights
// are compared as differences, so the test does not depend on font or screen resolution.
TEST_F(AlbumInfo, LongNameGrowsTheDialog) {
  PhxCategory* album = catalog->NewFolderAlbum("旅", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto d = Open(*album);
  const int shortHeight = ctltest::WindowHeight(d->GetHandle());
  const RECT shortButton = ctltest::ChildRect(d->GetHandle(), 152);
  d->Destroy(IDCANCEL);
  std::string name;
  for (int i = 0; i < 40; ++i) name += "長い名前";
  // Forty repeats make more text than is wanted; the name is cut to 250 bytes.
  album->SetName(name.substr(0, 250).c_str());
  d = Open(*album);
  const int grown = ctltest::WindowHeight(d->GetHandle()) - shortHeight;
  EXPECT_GT(grown, 0);
  // The button has to move down by exactly the height gained, and the row after the name must
  // begin no higher than the name's lower edge.
  EXPECT_EQ(shortButton.top + grown, ctltest::ChildRect(d->GetHandle(), 152).top);
  const RECT nameRect = ctltest::ChildRect(d->GetHandle(), 13504);
  EXPECT_GE(ctltest::ChildRect(d->GetHandle(), 13506).top, nameRect.bottom);
  d->Destroy(IDCANCEL);
}

// ShowAlbumInfo runs the dialog modally; "閉じる" ends it.
TEST_F(AlbumInfo, CloseButtonEndsTheModalRun) {
  // The second callback works on the dialog while the first is inside ShowAlbumInfo. The flag is
  // set after that call returns, so it proves that the click ended the modal loop.
  PhxCategory* album = catalog->NewReferenceAlbum();
  ASSERT_NE(nullptr, album);
  bool ended = false;
  EXPECT_TRUE(ctltest::WhileModal([&] { ShowAlbumInfo(album); ended = true; }, [](HWND d) {
    EXPECT_EQ("ｱﾙﾊﾞﾑ情報", ctltest::WindowText(d));
    ::SendMessageA(::GetDlgItem(d, 152), BM_CLICK, 0, 0);
  }));
  EXPECT_TRUE(ended);
  ShowAlbumInfo(nullptr);  // nothing without an album
}

TEST_F(AlbumInfo, ReferenceAlbumTemplate) {
  PhxCategory* album = catalog->NewReferenceAlbum();
  ASSERT_NE(nullptr, album);
  auto d = Open(*album);
  EXPECT_EQ("ｱﾙﾊﾞﾑ情報", ctltest::WindowText(d->GetHandle()));
  EXPECT_EQ(album->Name(), ctltest::ItemText(d->GetHandle(), 13510));
  EXPECT_EQ("0 個", ctltest::ItemText(d->GetHandle(), 13512));
  EXPECT_EQ(8, PhxCategoryIcon::ImageIndex(*album));
  // The flag is cleared explicitly, so the overlay of 0 does not depend on how the new album was
  // set up.
  album->Record().flags &= ~kAlbumIndexInFolder;
  EXPECT_EQ(0, PhxCategoryIcon::Overlay(*album));
  d->Destroy(IDCANCEL);
}

// Covers the row with the library's size: shown for a known size, and taken out with the layout
// closed up when the size is 0. The size text and the icons of the sub-kinds follow.
TEST_F(AlbumInfo, PartsAlbumSizeRow) {
  PhxCategory* album = catalog->NewAlbumAt("部品", PathInfo((folder + "\\部品.dlb").c_str(), false), nullptr);
  ASSERT_NE(nullptr, album);
  // Kind and size are set before the dialog opens, as its title and rows are expected to follow
  // them.
  album->Record().kind = kPartsAlbum;
  album->Record().librarySize = 1000;  // under a kilobyte: 1
  auto d = Open(*album);
  HWND h = d->GetHandle();
  EXPECT_EQ("部品情報", ctltest::WindowText(h));
  EXPECT_EQ("1 KB", ctltest::ItemText(h, 13524));
  EXPECT_TRUE(ctltest::ItemVisible(h, 13523));
  EXPECT_EQ("部品.dlb", ctltest::ItemText(h, 13516));
  const int fullHeight = ctltest::WindowHeight(h);
  const RECT countRow = ctltest::ChildRect(h, 13522);
  // The distance between two neighbouring rows is measured here, as the amount by which the dialog
  // should shrink once the size row is gone.
  const int pitch = ctltest::ChildRect(h, 13523).top - ctltest::ChildRect(h, 13519).top;
  d->Destroy(IDCANCEL);

  album->Record().librarySize = 0;
  d = Open(*album);
  h = d->GetHandle();
  EXPECT_FALSE(ctltest::ItemVisible(h, 13523));
  EXPECT_FALSE(ctltest::ItemVisible(h, 13524));
  // Hiding alone is not enough: the control must be disabled as well.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 13524)));
  EXPECT_EQ(fullHeight - pitch, ctltest::WindowHeight(h));
  EXPECT_EQ(countRow.top - pitch, ctltest::ChildRect(h, 13522).top);
  d->Destroy(IDCANCEL);

  // Kilobytes are rounded down but never below 1: 5000 / 1024 is 4.88 and gives 4, while 1023
  // gives 1. The largest 32-bit size gives 4194303, so the calculation must not round up or
  // overflow.
  const struct { uint32_t bytes; const char* text; } sizes[] = {
      {1, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {5000, "4 KB"}, {0xFFFFFFFFu, "4194303 KB"}};
  for (const auto& s : sizes) EXPECT_EQ(s.text, ShowCategoryInfoDialog::LibrarySizeText(s.bytes));
  for (uint16_t sub : {0, 1, 2}) {
    album->Record().subKind = sub;
    // The three sub-kinds use cells 12, 16 and 20.
    EXPECT_EQ(12 + 4 * sub, PhxCategoryIcon::ImageIndex(*album));
  }
}

// ---- context help -----------------------------------------------------------------------------

namespace {
// One recorded call to the help engine. The path is copied into a string, so the record does not
// depend on the caller's buffer.
struct HelpCall {
  std::string path;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> gCalls;
// Takes the help engine's place and notes its arguments instead of opening help. It is a plain
// function without captured state, hence the global list, which the test clears before each case.
BOOL RecordHelp(HWND, const char* path, UINT command, ULONG_PTR data) {
  gCalls.push_back({path, command, data});
  return TRUE;
}
}  // namespace

// Runs the lookup first without a help file and then with one, and compares the answer with the
// call that reaches the engine. The program path must be set first, because the help file is
// expected beside the program.
TEST(ContextHelp, TablesAndTheHelpFile) {
  suitetest::TempFolder dir("ﾍﾙﾌﾟ");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  SetHelpEngine(RecordHelp);
  gCalls.clear();
  // Without the help file nothing reaches the engine.
  EXPECT_EQ(0, ShowContextHelp(nullptr, 10100, 2));
  // Even the request to quit help answers 0 while the file is missing; the last case of the table
  // repeats it with the file present and expects 1.
  EXPECT_EQ(0, ShowContextHelp(nullptr, 0, 0));
  EXPECT_TRUE(gCalls.empty());

  // A single byte is enough, since the recording engine never reads the file.
  suitetest::WriteAll(dir.File("PHX.HLP"), "?", 1);
  const struct { int key, command, answer; UINT call; ULONG_PTR context; } cases[] = {
      {10100, 2, 1, HELP_CONTEXT, 1028},
      {20000, 2, 1, HELP_CONTEXT, 9161},
      {19501, 2, 1, HELP_CONTEXT, 9127},
      {13500, 2, 0, 0, 0},   // a dialog without a topic
      {10100, 1, 0, 0, 0},   // no command topics
      {10100, 3, 0, 0, 0},   // no pop-up topics
      {-1, 2, 0, 0, 0},      // the end record is no key
      {10100, 4, 0, 0, 0},   // no such command
      {0, 0, 1, HELP_QUIT, 0},
  };
  for (const auto& c : cases) {
    // Key and command are joined into one number for failure messages: 10100 with 2 reads 101002.
    SCOPED_TRACE(c.key * 10 + c.command);
    gCalls.clear();
    EXPECT_EQ(c.answer, ShowContextHelp(nullptr, c.key, c.command));
    // This has to stop the test on a mismatch, because the lines below read the first recorded
    // call.
    ASSERT_EQ(c.answer ? 1u : 0u, gCalls.size());
    if (!c.answer) continue;
    EXPECT_EQ(c.call, gCalls[0].command);
    EXPECT_EQ(c.context, gCalls[0].data);
    // The text after ">" names the help window to use, as WinHelp's file argument allows.
    EXPECT_EQ(dir.File("PHX.HLP") + ">PROC1", gCalls[0].path);
  }
  EXPECT_EQ(9162u, HelpTopicForControl(19900));
  // Engine and program path outlive this test, so both are reset before the temporary folder goes
  // away.
  SetHelpEngine(nullptr);
  SetProgramFilePath(nullptr);
}
