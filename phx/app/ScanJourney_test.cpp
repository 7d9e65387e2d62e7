// Scanning as a user meets it: with the TWAIN manager file in the Windows folder and the
// stand-in scanner behind Wine's source manager, PHX started from its program folder
// chooses the source in the manager's dialog and scans three pictures from the feeder into
// the folder album it shows, as new photos.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "phx/app/PhxUserStart.h"
#include "phx/dialogs/OnePointGuide.h"
#include "platform/testing/InstalledScanner.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

using driver::InstalledScanner;

TEST(ScanJourney, TheChosenSourceScansThreePicturesIntoTheFolderAlbum) {
  driver::ProgramFolder program("scan");
  const std::string photos = program.File("スキャン");
  CreateDirectoryA(photos.c_str(), nullptr);
  suitetest::TempFolder work("scan");
  const std::string config = work.File("source.ini");
  WritePrivateProfileStringA("source", "pictures", "3", config.c_str());
  for (int k = 0; k < 3; ++k) {
    const std::string s = "picture" + std::to_string(k);
    WritePrivateProfileStringA(s.c_str(), "width", "64", config.c_str());
    WritePrivateProfileStringA(s.c_str(), "height", "48", config.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
  InstalledScanner scanner(config);

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("スキャン", 0) == 0; }, 8000))
      << driver::Text(frame);

  // TWAIN機器選択: the manager's own dialog lists the stand-in scanner.
  PostMessageA(frame, WM_COMMAND, 10001, 0);
  HWND chooser = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (chooser = FindWindowA("#32770", "ソースの選択")) != nullptr; }, 15000));
  // The dialog is found by its caption as soon as it exists, before its list is made and
  // filled: ask for the list again each time round.
  HWND list = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    list = GetDlgItem(chooser, 1001);
    return list != nullptr && SendMessageA(list, LB_GETCOUNT, 0, 0) >= 1;
  }, 10000));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  PostMessageA(chooser, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); }, 10000));

  // 取り込み: the pictures arrive, the save dialog asks once, and they become new photos.
  HWND save = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    PostMessageA(frame, WM_COMMAND, 10002, 0);
    return (save = phx.WaitForWindow("#32770", "取り込み画像の保存", 3000)) != nullptr;
  }, 20000));
  HWND format = GetDlgItem(save, 14202);
  char type[64] = {};
  GetWindowTextA(format, type, sizeof type);
  driver::Key(save, VK_RETURN);
  for (const char* name : {"PHOTO001", "PHOTO002", "PHOTO003"}) {
    WIN32_FIND_DATAA found;
    const std::string pattern = photos + "\\" + name + ".JPG";
    EXPECT_TRUE(driver::WaitUntil([&] {
      HANDLE h = FindFirstFileA(pattern.c_str(), &found);
      if (h == INVALID_HANDLE_VALUE) return false;
      FindClose(h);
      return true;
    }, 15000)) << name << " (" << type << ")";
  }
  driver::Shot::OfWindow(frame).Save("scan-three-photos");
  EXPECT_EQ(0u, phx.Close(frame));
}

// The start-up guide's 「TWAIN機器から」 follows the TWAIN library: greyed while the Windows
// folder has none, at a start and when ヘルプ › ワンポイント opens the guide again, where a click
// on it leaves the guide up and opens nothing; with the library there a start offers it.
TEST(ScanJourney, TheGuidesTwainButtonIsGreyedWithoutTheTwainLibrary) {
  char windows[MAX_PATH] = {};
  ::GetWindowsDirectoryA(windows, sizeof windows);
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((std::string(windows) + "\\TWAIN_32.DLL").c_str()));
  driver::ProgramFolder program("twainguide");
  const auto guideShown = [](driver::Program& phx) {
    HWND guide = nullptr;
    driver::WaitUntil([&] { return (guide = phxdrive::StartupGuide(phx)) != nullptr && ::IsWindowVisible(guide); });
    if (guide) phx.WaitIdle();
    return guide;
  };
  const auto clickButton = [](HWND guide, int id) {
    HWND button = ::GetDlgItem(guide, id);
    RECT r{};
    ::GetClientRect(button, &r);
    driver::Click(button, POINT{r.right / 2, r.bottom / 2});
  };
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phx.WaitForWindow(phxdrive::kFrameClass);
    ASSERT_NE(nullptr, frame);
    HWND guide = guideShown(phx);
    ASSERT_NE(nullptr, guide) << driver::Shot::OfScreen().Save("twainguide-no-guide");
    driver::Shot::OfWindow(guide).Save("twainguide-greyed");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(guide, 1010))) << "「TWAIN機器から」 without the library";
    clickButton(guide, 1010);
    phx.WaitIdle();
    EXPECT_TRUE(::IsWindowVisible(guide)) << "the greyed button leaves the guide up";
    EXPECT_EQ(guide, phx.FindWindow("#32770")) << "and opens nothing: " << driver::Shot::OfScreen().Save("twainguide-clicked");
    clickButton(guide, IDC_OP_CLOSE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(guide) || !::IsWindowVisible(guide); }));
    phx.WaitIdle();

    driver::ChooseMenu(frame, "HO");  // ヘルプ > ワンポイント(&O)...
    guide = guideShown(phx);
    ASSERT_NE(nullptr, guide) << driver::Shot::OfScreen().Save("twainguide-no-menu-guide");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(guide, 1010))) << "「TWAIN機器から」 from the menu's guide";
    clickButton(guide, IDC_OP_CLOSE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(guide) || !::IsWindowVisible(guide); }));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  InstalledScanner scanner("");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phx.WaitForWindow(phxdrive::kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND guide = guideShown(phx);
  ASSERT_NE(nullptr, guide) << driver::Shot::OfScreen().Save("twainguide-no-guide-with-library");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(guide, 1010))) << "「TWAIN機器から」 with the library";
  clickButton(guide, IDC_OP_CLOSE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(guide) || !::IsWindowVisible(guide); }));
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
