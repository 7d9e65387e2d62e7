// The older catalog's import as a user meets it: PHX.EXE started from a private program
// folder on a machine where the older product's folder is registered and holds its album
// lists. "Tintora分類箱のインポート" is enabled, asks first, and turns the older boxes into
// albums under "画像の箱" and "ｻﾝﾌﾟﾙの箱" in the album tree; the last one opens showing its
// photo.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(OlderImportJourney, TheOlderBoxesBecomeAlbums) {
  driver::ProgramFolder program("older");
  const std::string older = program.File("旧分類箱");
  const std::string photos = program.File("旅行");
  const std::string samples = program.File("見本");
  for (const std::string& f : {older, photos, samples}) ::CreateDirectoryA(f.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(), (photos + "\\camera.jpg").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/tall.jpg").c_str(), (samples + "\\tall.jpg").c_str(), FALSE));
  catalogtest::WriteOlderCatalog(older, {
                                            {0, 0, "旅行", photos, 1, {{"camera.jpg", 0, 1, "海", "夏"}}},
                                            {1001, 3, "見本", samples, 2, {{"tall.jpg", 0, 1, "", "山"}}},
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

  ::PostMessageA(frame, WM_COMMAND, kCmImportOlder, 0);
  HWND ask = phxdrive::WaitForBoxSaying(phx, "インポートを開始しますか？");
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("older-no-question");
  driver::Shot::OfScreen().Save("older-question");
  ::PostMessageA(ask, WM_COMMAND, IDYES, 0);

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
  phx.WaitIdle();
  driver::Shot::OfWindow(frame).Save("older-imported");
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
