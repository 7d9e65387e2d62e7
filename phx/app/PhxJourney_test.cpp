// PHX.EXE as a user meets it: started from a private copy of the program folder, driven
// with real mouse and key input, checked by reading its windows and by screenshots (saved
// in the build's test output folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr const char* kFrameClass = "ov:Phx32Class";
constexpr int kFolderTree = 100, kAlbumTree = 110;

// Six small photos, named in one order and dated in the reverse one, so that the name and
// date orders differ.
std::string MakePhotoFolder(const driver::ProgramFolder& program, const std::string& name) {
  const std::string folder = program.File(name);
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg", "camera8.jpg", "progressive.jpg", "restart.jpg"};
  const char* names[] = {"a_海.jpg", "b_山.jpg", "c_川.jpg", "d_空.jpg", "e_花.jpg", "f_森.jpg"};
  for (int i = 0; i < 6; ++i) {
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i]);
    const std::string to = folder + "\\" + names[i];
    EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 6;
    st.wDay = WORD(20 - i);
    st.wHour = 10;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, &ft, &ft, &ft);
    CloseHandle(h);
  }
  return folder;
}

// The album area: the frame's client window, the one beside the bars and the tree pane.
HWND AlbumArea(HWND frame) {
  HWND best = nullptr;
  long bestArea = 0;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c) || driver::ClassOf(c) != "ClasslibWindow") continue;
    RECT r;
    GetWindowRect(c, &r);
    const long area = (r.right - r.left) * (r.bottom - r.top);
    if (area > bestArea) best = c, bestArea = area;
  }
  return best;
}

// Whether the album area shows an album window (a child of its own) with photos on it.
size_t AlbumAreaColours(HWND frame, const std::string& shotName) {
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  shot.Save(shotName);
  HWND area = AlbumArea(frame);
  return area ? shot.CountColours(driver::RectInShot(frame, area)) : 0;
}

TEST(PhxJourney, TheProbeReadsTheMenusOfPhx) {
  driver::ProgramFolder program("menus");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* exit = driver::FindMenuItem(menus, 24310);
  ASSERT_NE(nullptr, exit) << menus.size() << " items";
  EXPECT_EQ("ファイル(&F) > 終了(&X)", exit->PathText());
  EXPECT_TRUE(exit->enabled);
  const driver::MenuItem* toolbar = driver::FindMenuItem(menus, 10021);
  ASSERT_NE(nullptr, toolbar);
  EXPECT_TRUE(toolbar->checked) << "the tool bar shows at first";
  EXPECT_EQ(0u, phx.Close(frame));
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The frame is titled with the album of the album window in front.
::testing::AssertionResult ShowsAlbum(HWND frame, const std::string& album, const std::string& shotName) {
  const bool titled = driver::WaitUntil([&] { return StartsWith(driver::Text(frame), album + " - "); }, 8000);
  const bool photos = titled && driver::WaitUntil([&] { return AlbumAreaColours(frame, shotName) > 50; }, 8000);
  if (photos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the title is \"" << driver::Text(frame) << "\"; the screen is in "
                                       << driver::Shot::OfScreen().Save(shotName + "-failed");
}

// The main road: a folder registered opens in its album window; choosing an album in the
// tree, by mouse or keys, brings up its window; the next start shows the album that was
// active at exit.
TEST(PhxJourney, ARegisteredFolderOpensInItsAlbumWindowAndTheTreeChoosesAlbums) {
  driver::ProgramFolder program("road");
  const std::string photos = MakePhotoFolder(program, "写真");
  const std::string trip = MakePhotoFolder(program, "旅行");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(ShowsAlbum(frame, "写真", "road-registered")) << driver::DescribeWindows(frame);

    // A second start hands its folder to the running copy, which registers and shows it.
    driver::Program second(program, "PHX.EXE", "\"" + trip + "\"");
    EXPECT_EQ(0u, second.WaitForExit());
    EXPECT_TRUE(ShowsAlbum(frame, "旅行", "road-second"));

    HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
    ASSERT_NE(nullptr, folders);
    ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
    EXPECT_TRUE(ShowsAlbum(frame, "写真", "road-clicked"));
    driver::Key(folders, VK_DOWN);
    EXPECT_TRUE(ShowsAlbum(frame, "旅行", "road-key"));
    EXPECT_EQ("旅行", driver::TreeViewSelection(folders));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  driver::Program again(program, "PHX.EXE", "/nologo");
  HWND frame = again.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(ShowsAlbum(frame, "旅行", "road-restarted")) << "the album active at exit is shown again";
  EXPECT_EQ(0u, again.Close(frame));
}

}  // namespace
