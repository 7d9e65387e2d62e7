// The older catalog's import as a user meets it: PHX.EXE started from a private program
// folder on a machine where the older product's folder is registered and holds its album
// lists. "Tintora分類箱のインポート" is enabled, asks first, and turns the older boxes into
// albums under "画像の箱" and "ｻﾝﾌﾟﾙの箱" in the album tree; the last one opens showing its
// photos. The older box kept no thumbnail of a photo and of a damaged movie there: the photo
// gets one made from its file, the movie, which the video plug-in refuses, the catalog's
// blank one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/catalog/OlderCatalogFixture.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmImportOlder = 14007;
constexpr int kFolderTree = 100;

// The older product's folder in the machine's shared folder key while the test runs.
class RegisteredOlderFolder {
 public:
  explicit RegisteredOlderFolder(const std::string& folder) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFolderKey, 0, nullptr, 0, KEY_SET_VALUE,
                                               nullptr, &key, nullptr));
    ::RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), DWORD(folder.size() + 1));
    ::RegCloseKey(key);
  }
  ~RegisteredOlderFolder() {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFolderKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(key, kValue);
    ::RegCloseKey(key);
  }

 private:
  static constexpr const char* kValue = "Ovlib32UserTintora";
};

bool Contains(const std::vector<std::string>& items, const std::string& text) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return i.find(text) != std::string::npos; });
}

// Whether `area` of the shot shows a blank picture with its shadow: a white square at least
// `side` dots wide whose right and bottom edges meet in the shadow's corner, a grey with
// two lighter greys below and right of it. A photo's shadow frames no white square; the
// lines between cells are no shadow.
bool ShowsBlankPicture(const driver::Shot& shot, const RECT& area, int side) {
  const COLORREF white = RGB(255, 255, 255);
  auto grey = [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
  for (int y = area.top + side; y < area.bottom - 2; ++y) {
    for (int x = area.left + side; x < area.right - 2; ++x) {
      const COLORREF shadow = shot.Pixel(x, y), nearer = shot.Pixel(x + 1, y + 1), outer = shot.Pixel(x + 2, y + 2);
      if (!grey(shadow) || !grey(nearer) || !grey(outer) || !(GetRValue(shadow) < GetRValue(nearer)) ||
          !(GetRValue(nearer) < GetRValue(outer)) || outer == white)
        continue;
      bool corner = true;
      for (int k = 1; k < side && corner; ++k) corner = shot.Pixel(x, y - k) == shadow && shot.Pixel(x - k, y) == shadow;
      bool blank = corner;
      for (int j = 4; j <= side && blank; ++j)
        for (int i = 4; i <= side && blank; ++i) blank = shot.Pixel(x - i, y - j) == white;
      if (blank) return true;
    }
  }
  return false;
}

TEST(OlderImportJourney, TheOlderBoxesBecomeAlbums) {
  driver::ProgramFolder program("older");
  // The movie and its grabber are there: the movie is asked of the video plug-in.
  for (const char* file : {"PHXVIDEO.DLL", "PHXVGRAB.EXE"})
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(program.File(file).c_str())) << file;
  const std::string older = program.File("旧分類箱");
  const std::string photos = program.File("旅行");
  const std::string samples = program.File("見本");
  for (const std::string& f : {older, photos, samples}) ::CreateDirectoryA(f.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(), (photos + "\\camera.jpg").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/tall.jpg").c_str(), (samples + "\\tall.jpg").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(), (samples + "\\海.jpg").c_str(), FALSE));
  // A movie that kept the media framework busy for good before the plug-in bounded its grab.
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("plugins/common/testing/movies/damaged-913012.mpg").c_str(),
                          (samples + "\\壊れた動画.mpg").c_str(), FALSE));
  catalogtest::WriteOlderCatalog(older, {
                                            {0, 0, "旅行", photos, 1, {{"camera.jpg", 0, 1, "海", "夏"}}},
                                            {1001, 3, "見本", samples, 2,
                                             {{"tall.jpg", 0, 1, "", "山"},
                                              {"海.jpg", kZkbNoThumbnail, 1, "", ""},
                                              {"壊れた動画.mpg", kZkbNoThumbnail, 1, "", ""}}},
                                        });
  RegisteredOlderFolder registered(older);

  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = driver::FindMenuItem(menus, kCmImportOlder);
  ASSERT_NE(nullptr, item);
  EXPECT_TRUE(item->enabled) << "an older catalog is there";

  driver::ChooseMenu(frame, "FD");
  HWND ask = phxdrive::WaitForBoxSaying(phx, "インポートを開始しますか？");
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("older-no-question");
  driver::Shot::OfScreen().Save("older-question");
  driver::ClickButton(ask, IDYES);
  const ULONGLONG start = ::GetTickCount64();

  HWND tree = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, tree);
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        const std::vector<std::string> items = driver::TreeViewItems(tree);
        // The groups hold the new albums (their nodes are filled when opened).
        return Contains(items, "画像の箱") && Contains(items, "ｻﾝﾌﾟﾙの箱");
      },
      30000))
      << driver::Shot::OfScreen().Save("older-not-imported");
  // Each imported album opens in turn; the last one stays.
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("見本", 0) == 0; }, 10000)) << driver::Text(frame);
  // The photo without a thumbnail gets one made from its file (the pane shows many colours)
  // and the movie the blank one, without the program stopping at the movie.
  bool shown = false;
  EXPECT_TRUE(driver::WaitUntil(
      [&] {
        HWND pane = phxdrive::FrontPane(frame);
        if (!pane) return false;
        const driver::Shot shot = driver::Shot::OfWindow(frame);
        const RECT area = driver::RectInShot(frame, pane);
        shown = shot.CountColours(area) > 50 && ShowsBlankPicture(shot, area, 40);
        return shown;
      },
      30000))
      << driver::Shot::OfWindow(frame).Save("older-no-blank-thumbnail");
  if (shown) std::printf("The imported album shows its thumbnails %llu ms after the import was begun\n", ::GetTickCount64() - start);
  phx.WaitIdle();
  driver::Shot::OfWindow(frame).Save("older-imported");
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
