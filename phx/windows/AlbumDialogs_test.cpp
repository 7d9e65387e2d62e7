// The album windows' dialogs driven through their messages: the HTML confirmation's count
// and size texts, the album information per kind, and the context help over the program's
// help tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/windows/ContextHelp.h"
#include "phx/windows/HtmlConfirmDialog.h"
#include "phx/windows/ShowCategoryInfoDialog.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string Text(HWND dialog, int id) { return ctltest::WindowText(::GetDlgItem(dialog, id)); }
bool Visible(HWND dialog, int id) {
  return (::GetWindowLongA(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}
int Height(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  return r.bottom - r.top;
}

// A file of `size` bytes without writing them (sparse where the file system allows).
void MakeFileOfSize(const std::string& path, uint64_t size) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)size;
  ASSERT_TRUE(::SetFilePointerEx(f, at, nullptr, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(f));
  ::CloseHandle(f);
}

std::string CurrentDir() {
  char d[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof d, d);
  return d;
}

}  // namespace

// ---- HTML confirmation ----------------------------------------------------------------------

TEST(HtmlConfirm, SizeTexts) {
  const struct { uint64_t bytes; const char* text; } cases[] = {
      {0, "0.00 キロバイト"},
      {1536, "1.50 キロバイト"},             // 512 / 102 = 5, then 2 / 10 = 0
      {1048576, "1024.00 キロバイト"},       // still kilobytes
      {1048577, "1.00 メガバイト"},
      {0x40000000, "1024.00 メガバイト"},
      {0x40000001, "1.00 ギガバイト"},
      {5ull << 30, "5.00 ギガバイト"},       // past 32 bits
      {(5ull << 30) + (3ull << 29), "6.50 ギガバイト"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, HtmlSizeText(c.bytes)) << c.bytes;
}

TEST(HtmlConfirm, CountsListedPlainFilesInSixtyFourBits) {
  suitetest::TempFolder dir("ＨＴＭＬ");
  suitetest::WriteAll(dir.File("index.html"), "<html>", 6);
  suitetest::WriteAll(dir.File("写真.jpg"), "0123456789", 10);
  MakeFileOfSize(dir.File("big.avi"), 5ull << 30);
  ::CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  // Names that reach outside the folder, or twice the same file, count for nothing more.
  suitetest::WriteAll(dir.File("sub\\deep.txt"), "below", 5);
  const std::string list = "index.html\r\n写真.jpg\r\nnone.gif\r\nsub\r\n*.jpg\r\nbig.avi\r\n"
                           "sub\\deep.txt\r\n..\\" + GetLastComponent(dir.Path().c_str()) + "\\index.html\r\n" +
                           dir.File("big.avi") + "\r\nINDEX.HTML\r\n";
  suitetest::WriteAll(dir.File(kHtmlListFileName), list.data(), list.size());
  const std::string before = CurrentDir();
  int count = -1;
  uint64_t total = 0;
  ASSERT_TRUE(CountHtmlListFiles(dir.File("index.html").c_str(), &count, &total));
  EXPECT_EQ(3, count);  // the missing file, the folder and the pattern do not count
  EXPECT_EQ((5ull << 30) + 16, total);
  EXPECT_EQ(before, CurrentDir());

  ::DeleteFileA(dir.File(kHtmlListFileName).c_str());
  count = 77;
  EXPECT_FALSE(CountHtmlListFiles(dir.File("index.html").c_str(), &count, &total));
  EXPECT_EQ(77, count);
  EXPECT_EQ(before, CurrentDir());
  ::DeleteFileA(dir.File("big.avi").c_str());
}

TEST(HtmlConfirm, DialogTextsAnswerAndPlace) {
  ctltest::App();
  suitetest::TempFolder dir("ＨＴＭＬ");
  suitetest::WriteAll(dir.File("index.html"), "<html>", 6);
  suitetest::WriteAll(dir.File("a.jpg"), "0123456789", 10);
  suitetest::WriteAll(dir.File(kHtmlListFileName), "index.html\r\na.jpg\r\n", 19);
  const std::string path = dir.File("index.html");
  int shortHeight = 0;
  for (int answer : {IDOK, IDCANCEL}) {
    bool result = answer != IDOK;
    EXPECT_TRUE(ctltest::WhileModal([&] { result = ConfirmHtmlExport(path.c_str(), 400, 300); },
                                    [&](HWND d) {
                                      EXPECT_EQ(path + "を作成しました。", Text(d, 15261));
                                      EXPECT_TRUE(Visible(d, 15261));
                                      EXPECT_EQ("2個", Text(d, 15263));
                                      EXPECT_EQ("0.01 キロバイト", Text(d, 15265));
                                      RECT r;
                                      ::GetWindowRect(d, &r);
                                      EXPECT_NEAR(400, (r.left + r.right) / 2, 1);
                                      EXPECT_NEAR(300, (r.top + r.bottom) / 2, 1);
                                      shortHeight = Height(d);
                                      ::SendMessageA(d, WM_COMMAND, answer, 0);
                                    }));
    EXPECT_EQ(answer == IDOK, result);
  }

  // No list: the rows go, the height stays.
  ::DeleteFileA(dir.File(kHtmlListFileName).c_str());
  ctltest::WhileModal([&] { ConfirmHtmlExport(path.c_str(), 400, 300); }, [&](HWND d) {
    for (int id = 15262; id <= 15265; ++id) EXPECT_FALSE(Visible(d, id)) << id;
    EXPECT_EQ(shortHeight, Height(d));
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });

  // A long path wraps and pushes the rows and buttons down.
  const std::string longPath = dir.Path() + "\\" + std::string(150, 'x') + "\\" + std::string(60, 'y') + ".html";
  ctltest::WhileModal([&] { ConfirmHtmlExport(longPath.c_str(), 400, 300); }, [&](HWND d) {
    EXPECT_GT(Height(d), shortHeight);
    const RECT message = ctltest::ChildRect(d, 15261), button = ctltest::ChildRect(d, IDOK);
    EXPECT_GE(button.top, message.bottom);
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}

// ---- album information -----------------------------------------------------------------------

class AlbumInfo : public ::testing::Test {
 protected:
  AlbumInfo() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    ClearCatalogReport();
    folder = place.Folder("写真");
    for (const char* name : {"a.bmp", "b.bmp"})
      catalogtest::WriteBmp24(folder + "\\" + name, 8, 8, [](int, int) { return 0x808080u; });
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
  }
  ~AlbumInfo() override { ctltest::Pump(); }

  std::unique_ptr<ShowCategoryInfoDialog> Open(PhxCategory& album) {
    auto d = std::make_unique<ShowCategoryInfoDialog>(album);
    d->Create();
    return d;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::unique_ptr<PhxData> catalog;
  std::string folder;
};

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
  EXPECT_EQ("旅行", Text(h, 13504));
  EXPECT_EQ(album->PathText(), Text(h, 13506));
  EXPECT_EQ("2 個", Text(h, 13508));
  EXPECT_EQ(0, album->Items().Count());
  EXPECT_EQ(album->GetItemFilePath(), Text(h, 13526));
  EXPECT_EQ(4, PhxCategoryIcon::ImageIndex(*album));
  EXPECT_EQ(0, PhxCategoryIcon::Overlay(*album));
  // The icon: cell 4 of the program's strip 302, drawn transparent over what lies below,
  // exactly as the image list draws that cell.
  HIMAGELIST images = d->Icon()->Images();
  ASSERT_NE(nullptr, images);
  EXPECT_EQ(47, ImageList_GetImageCount(images));
  int cw = 0, ch = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &cw, &ch));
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
    for (int y = 0; y < ch + 4; ++y)
      for (int x = 0; x < cw + 4; ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return pixels;
  };
  const std::vector<COLORREF> shown = drawn(true);
  EXPECT_TRUE(shown == drawn(false));
  EXPECT_NE(std::count(shown.begin(), shown.end(), RGB(255, 255, 255)), static_cast<long>(shown.size()))
      << "the cell draws something";
  album->Record().iconNumber = 30;
  album->Record().flags |= kAlbumIndexInFolder;
  EXPECT_EQ(30, PhxCategoryIcon::ImageIndex(*album));
  EXPECT_EQ(4, PhxCategoryIcon::Overlay(*album));
  d->Destroy(IDCANCEL);
}

TEST_F(AlbumInfo, LongNameGrowsTheDialog) {
  PhxCategory* album = catalog->NewFolderAlbum("旅", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto d = Open(*album);
  const int shortHeight = Height(d->GetHandle());
  const RECT shortButton = ctltest::ChildRect(d->GetHandle(), 152);
  d->Destroy(IDCANCEL);
  std::string name;
  for (int i = 0; i < 40; ++i) name += "長い名前";
  album->SetName(name.substr(0, 250).c_str());
  d = Open(*album);
  const int grown = Height(d->GetHandle()) - shortHeight;
  EXPECT_GT(grown, 0);
  EXPECT_EQ(shortButton.top + grown, ctltest::ChildRect(d->GetHandle(), 152).top);
  const RECT nameRect = ctltest::ChildRect(d->GetHandle(), 13504);
  EXPECT_GE(ctltest::ChildRect(d->GetHandle(), 13506).top, nameRect.bottom);
  d->Destroy(IDCANCEL);
}

// ShowAlbumInfo runs the dialog modally; "閉じる" ends it.
TEST_F(AlbumInfo, CloseButtonEndsTheModalRun) {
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
  EXPECT_EQ(album->Name(), Text(d->GetHandle(), 13510));
  EXPECT_EQ("0 個", Text(d->GetHandle(), 13512));
  EXPECT_EQ(8, PhxCategoryIcon::ImageIndex(*album));
  album->Record().flags &= ~kAlbumIndexInFolder;
  EXPECT_EQ(0, PhxCategoryIcon::Overlay(*album));
  d->Destroy(IDCANCEL);
}

TEST_F(AlbumInfo, PartsAlbumSizeRow) {
  PhxCategory* album = catalog->NewAlbumAt("部品", PathInfo((folder + "\\部品.dlb").c_str(), false), nullptr);
  ASSERT_NE(nullptr, album);
  album->Record().kind = kPartsAlbum;
  album->Record().librarySize = 1000;  // under a kilobyte: 1
  auto d = Open(*album);
  HWND h = d->GetHandle();
  EXPECT_EQ("部品情報", ctltest::WindowText(h));
  EXPECT_EQ("1 KB", Text(h, 13524));
  EXPECT_TRUE(Visible(h, 13523));
  EXPECT_EQ("部品.dlb", Text(h, 13516));
  const int fullHeight = Height(h);
  const RECT countRow = ctltest::ChildRect(h, 13522);
  const int pitch = ctltest::ChildRect(h, 13523).top - ctltest::ChildRect(h, 13519).top;
  d->Destroy(IDCANCEL);

  album->Record().librarySize = 0;
  d = Open(*album);
  h = d->GetHandle();
  EXPECT_FALSE(Visible(h, 13523));
  EXPECT_FALSE(Visible(h, 13524));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, 13524)));
  EXPECT_EQ(fullHeight - pitch, Height(h));
  EXPECT_EQ(countRow.top - pitch, ctltest::ChildRect(h, 13522).top);
  d->Destroy(IDCANCEL);

  const struct { uint32_t bytes; const char* text; } sizes[] = {
      {1, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {5000, "4 KB"}, {0xFFFFFFFFu, "4194303 KB"}};
  for (const auto& s : sizes) EXPECT_EQ(s.text, ShowCategoryInfoDialog::LibrarySizeText(s.bytes));
  for (uint16_t sub : {0, 1, 2}) {
    album->Record().subKind = sub;
    EXPECT_EQ(12 + 4 * sub, PhxCategoryIcon::ImageIndex(*album));
  }
}

// ---- context help -----------------------------------------------------------------------------

namespace {
struct HelpCall {
  std::string path;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> gCalls;
BOOL RecordHelp(HWND, const char* path, UINT command, ULONG_PTR data) {
  gCalls.push_back({path, command, data});
  return TRUE;
}
}  // namespace

TEST(ContextHelp, TablesAndTheHelpFile) {
  suitetest::TempFolder dir("ﾍﾙﾌﾟ");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  SetHelpEngine(RecordHelp);
  gCalls.clear();
  // Without the help file nothing reaches the engine.
  EXPECT_EQ(0, ShowContextHelp(nullptr, 10100, 2));
  EXPECT_EQ(0, ShowContextHelp(nullptr, 0, 0));
  EXPECT_TRUE(gCalls.empty());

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
    SCOPED_TRACE(c.key * 10 + c.command);
    gCalls.clear();
    EXPECT_EQ(c.answer, ShowContextHelp(nullptr, c.key, c.command));
    ASSERT_EQ(c.answer ? 1u : 0u, gCalls.size());
    if (!c.answer) continue;
    EXPECT_EQ(c.call, gCalls[0].command);
    EXPECT_EQ(c.context, gCalls[0].data);
    EXPECT_EQ(dir.File("PHX.HLP") + ">PROC1", gCalls[0].path);
  }
  EXPECT_EQ(9162u, HelpTopicForControl(19900));
  SetHelpEngine(nullptr);
  SetProgramFilePath(nullptr);
}
