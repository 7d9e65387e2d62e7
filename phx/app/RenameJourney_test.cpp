// The batch rename as a user runs it: PHX started on a folder album, all photos marked,
// the rename commands sent to the main window as the picture menu sends them, the title
// dialog filled in and the question answered. The files on disk are checked by name and
// content; the rule's settings are there again after PHX starts anew.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmMarkAll = 10011, kCmRenameTitle = 10541, kCmRenameDate = 10542, kCmRenameUpper = 10544;
constexpr int kTitle = 19001, kStart = 19002, kDigits = 19004, kExample = 19006, kCount = 19007;
constexpr int kDateSource = 19011, kDateExample = 19014;
constexpr int kFolderTree = 100;
constexpr char kTitleCaption[] = "名前の一括変更 - ﾀｲﾄﾙ＋連番";

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

// The names in the folder as the file system spells them.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = ::FindFirstFileA((folder + "\\*.jpg").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (::FindNextFileA(h, &found));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

HWND StartOnAlbum(driver::Program& phx, bool openTree) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  phx.WaitIdle();
  if (openTree) driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", kFolderTree), "写真");
  if (!driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000)) return nullptr;
  phx.WaitIdle();
  // All marked once the album has read its photos: the rename is then offered.
  driver::WaitUntil(
      [&] {
        ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
        phx.WaitIdle();
        const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
        const driver::MenuItem* item = driver::FindMenuItem(menus, 10056);
        return item && item->enabled;
      },
      20000);
  return frame;
}

bool AnswerYes(driver::Program& phx, const std::string& shot) {
  HWND ask = phxdrive::WaitForBoxSaying(phx, "名前を変更します。元に戻すことはできません。");
  if (!ask) return false;
  driver::Shot::OfScreen().Save(shot);
  ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
  return driver::WaitUntil([&] { return !::IsWindow(ask); });
}

TEST(RenameJourney, MarkedPhotosTakeTitleNumbersThroughAFreeNameAndTheRuleStays) {
  driver::ProgramFolder program("rename");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  const std::string camera = Read(suitetest::SourcePath("phx/output/testdata/camera.jpg"));
  const std::string tall = Read(suitetest::SourcePath("phx/output/testdata/tall.jpg"));
  ASSERT_TRUE(suitetest::WriteAll(photos + "\\A.jpg", camera.data(), camera.size()));
  ASSERT_TRUE(suitetest::WriteAll(photos + "\\PHOTO001.jpg", tall.data(), tall.size()));
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartOnAlbum(phx, false);
    ASSERT_NE(nullptr, frame) << driver::Shot::OfScreen().Save("rename-no-album");

    // Title and number with the defaults: A.jpg takes PHOTO001.jpg, which the second photo
    // has; that one goes aside to PHOTO001(2).jpg first and then becomes PHOTO002.jpg.
    ::PostMessageA(frame, WM_COMMAND, kCmRenameTitle, 0);
    HWND dialog = phx.WaitForWindow("#32770", kTitleCaption);
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("rename-no-dialog");
    phx.WaitIdle();
    driver::Shot::OfScreen().Save("rename-title-dialog");
    EXPECT_EQ("PHOTO", driver::Text(::GetDlgItem(dialog, kTitle)));
    EXPECT_EQ("1", driver::Text(::GetDlgItem(dialog, kStart)));
    EXPECT_EQ("3", driver::Text(::GetDlgItem(dialog, kDigits)));
    EXPECT_EQ("PHOTO001.jpg", driver::Text(::GetDlgItem(dialog, kExample)));
    EXPECT_EQ("すべてのﾌｧｲﾙ名を変更します。", driver::Text(::GetDlgItem(dialog, kCount)));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerYes(phx, "rename-question")) << driver::Shot::OfScreen().Save("rename-no-question");
    phx.WaitIdle();
    ASSERT_TRUE(driver::WaitUntil([&] { return FolderNames(photos).size() == 2 && FolderNames(photos)[1] == "PHOTO002.jpg"; }))
        << driver::Shot::OfScreen().Save("rename-not-done");
    EXPECT_EQ((std::vector<std::string>{"PHOTO001.jpg", "PHOTO002.jpg"}), FolderNames(photos));
    EXPECT_EQ(camera, Read(photos + "\\PHOTO001.jpg")) << "the first photo took the first number";
    EXPECT_EQ(tall, Read(photos + "\\PHOTO002.jpg"));

    // Upper case: no dialog, only the question; the extension changes too.
    ::PostMessageA(frame, WM_COMMAND, kCmRenameUpper, 0);
    ASSERT_TRUE(AnswerYes(phx, "rename-upper-question"));
    ASSERT_TRUE(driver::WaitUntil([&] { return FolderNames(photos) == std::vector<std::string>{"PHOTO001.JPG", "PHOTO002.JPG"}; }))
        << driver::Shot::OfScreen().Save("rename-upper-not-done");

    // The date rule's dialog offers its formats by example; with today's date as source
    // they follow. Cancel renames nothing.
    ::PostMessageA(frame, WM_COMMAND, kCmRenameDate, 0);
    dialog = phx.WaitForWindow("#32770", "名前の一括変更 - 日付の追加");
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("rename-no-date-dialog");
    phx.WaitIdle();
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char today[32];
    wsprintfA(today, "%u年%u月%u日", now.wYear, now.wMonth, now.wDay);
    HWND sources = ::GetDlgItem(dialog, kDateSource);
    ::SendMessageA(sources, CB_SETCURSEL, 1, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDateSource, CBN_SELCHANGE), LPARAM(sources));
    phx.WaitIdle();
    driver::Shot::OfScreen().Save("rename-date-dialog");
    EXPECT_EQ(std::string("PHOTO001(") + today + ").JPG", driver::Text(::GetDlgItem(dialog, kDateExample)));
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }));

    // A file the album does not show (hidden) holds the second photo's new name: that photo
    // is listed and left alone, the other one is renamed.
    ASSERT_TRUE(suitetest::WriteAll(photos + "\\旅行051.JPG", "hidden", 6));
    ::SetFileAttributesA((photos + "\\旅行051.JPG").c_str(), FILE_ATTRIBUTE_HIDDEN);

    // The rule's own settings: a new title and a start typed without leaving the edit.
    ::PostMessageA(frame, WM_COMMAND, kCmRenameTitle, 0);
    dialog = phx.WaitForWindow("#32770", kTitleCaption);
    ASSERT_NE(nullptr, dialog);
    phx.WaitIdle();
    ::SetDlgItemTextA(dialog, kTitle, "旅行");
    ::SetDlgItemTextA(dialog, kStart, "50");
    phx.WaitIdle();
    EXPECT_EQ("旅行050.JPG", driver::Text(::GetDlgItem(dialog, kExample)));
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(AnswerYes(phx, "rename-question-3"));
    HWND errors = phx.WaitForWindow("#32770", "以下の画像が名前変更できませんでした。");
    ASSERT_NE(nullptr, errors) << driver::Shot::OfScreen().Save("rename-no-error-list");
    phx.WaitIdle();
    driver::Shot::OfScreen().Save("rename-error-list");
    EXPECT_EQ(std::vector<std::string>{"PHOTO002.JPG -> 旅行051.JPG"}, driver::ListViewItems(::GetDlgItem(errors, 101), 0));
    EXPECT_EQ(std::vector<std::string>{"すでに同名のファイルが存在しています。"}, driver::ListViewItems(::GetDlgItem(errors, 101), 1));
    ::PostMessageA(errors, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(errors); }));
    EXPECT_EQ((std::vector<std::string>{"PHOTO002.JPG", "旅行050.JPG", "旅行051.JPG"}), FolderNames(photos));
    EXPECT_EQ(camera, Read(photos + "\\旅行050.JPG"));
    EXPECT_EQ("hidden", Read(photos + "\\旅行051.JPG"));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  // After a new start the title rule offers what was last confirmed.
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = StartOnAlbum(phx, true);
    ASSERT_NE(nullptr, frame) << driver::Shot::OfScreen().Save("rename-restart");
    ::PostMessageA(frame, WM_COMMAND, kCmRenameTitle, 0);
    HWND dialog = phx.WaitForWindow("#32770", kTitleCaption);
    ASSERT_NE(nullptr, dialog);
    phx.WaitIdle();
    EXPECT_EQ("旅行", driver::Text(::GetDlgItem(dialog, kTitle)));
    EXPECT_EQ("50", driver::Text(::GetDlgItem(dialog, kStart)));
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_EQ((std::vector<std::string>{"PHOTO002.JPG", "旅行050.JPG", "旅行051.JPG"}), FolderNames(photos))
        << "Cancel renames nothing";
    EXPECT_EQ(0u, phx.Close(frame));
  }
}

}  // namespace
