// The program driver against a tiny window program of its own: a broken driver shows up
// here, apart from the end-to-end tests that stand on it.
#include "platform/testing/ProgramDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using driver::Program;

std::string Caption(HWND w) { return driver::Text(w); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Entries(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((path + "\\*.*").c_str(), &found);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do ++entries; while (FindNextFileA(find, &found));
    FindClose(find);
  }
  return entries;
}

TEST(ProgramDriver, APrivateProgramFolderHasFreshDataFoldersAndNoTestPrograms) {
  driver::ProgramFolder folder("drv");
  for (const char* data : {"DOC", "TMP", "BUHIN"}) {
    const std::string path = folder.File(data);
    EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << path;
    EXPECT_EQ(2, Entries(path)) << path << " holds only . and ..";
  }
  // FRAME and PRINT hold copies of what the program ships there, PRINT with its folders.
  EXPECT_EQ(Entries(driver::RealProgramFolder() + "\\FRAME"), Entries(folder.File("FRAME")));
  EXPECT_LT(2, Entries(folder.File("FRAME")));
  EXPECT_EQ(Entries(driver::RealProgramFolder() + "\\PRINT"), Entries(folder.File("PRINT")));
  const std::string shipped = driver::RealProgramFolder() + "\\PRINT\\LABEL";
  EXPECT_EQ(Entries(shipped), Entries(folder.File("PRINT\\LABEL")));
  EXPECT_TRUE(Exists(folder.File("RTXCOM3.DLL")));
  EXPECT_FALSE(Exists(folder.File("program_driver_test.exe")));
  // The real folder's data stays where it is.
  EXPECT_NE(folder.Path(), driver::RealProgramFolder());
}

// One start of the target serves every gesture: Wine start-ups are costly.
TEST(ProgramDriver, DrivesAWindowProgramWithRealInputAndReadsItBack) {
  Program target(SUITE_DRIVER_TARGET, "", driver::OutputFolder());
  ASSERT_TRUE(target.Started());
  HWND w = target.WaitForWindow("DriverTarget");
  ASSERT_NE(nullptr, w);

  // Menus: the items as the window greys and checks them when their popup opens.
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(w);
  ASSERT_EQ(7u, menus.size());
  const driver::MenuItem* open = driver::FindMenuItem(menus, 101);
  ASSERT_NE(nullptr, open);
  EXPECT_EQ("ファイル(&F) > 開く(&O)...", open->PathText());
  EXPECT_TRUE(open->enabled);
  EXPECT_FALSE(open->checked);
  EXPECT_FALSE(driver::FindMenuItem(menus, 102)->enabled);
  EXPECT_TRUE(driver::FindMenuItem(menus, 103)->checked);
  EXPECT_EQ("ファイル(&F) > 下へ(&U) > 下の項目(&S)", driver::FindMenuItem(menus, 105)->PathText());

  // A menu item by its access letters, through the keyboard.
  driver::ChooseMenu(w, "FUS");
  EXPECT_TRUE(driver::WaitUntil([&] { return Caption(w).find(" sub") != std::string::npos; }))
      << Caption(w);

  driver::Click(w, POINT{100, 100});
  EXPECT_TRUE(driver::WaitUntil([&] { return Caption(w).rfind("target 1 0 0 click", 0) == 0; })) << Caption(w);
  driver::Key(w, 'K', MOD_CONTROL | MOD_SHIFT);
  EXPECT_TRUE(driver::WaitUntil([&] { return Caption(w) == "target 1 0 1 key"; })) << Caption(w);
  driver::DoubleClick(w, POINT{150, 100});
  EXPECT_TRUE(driver::WaitUntil([&] { return Caption(w).rfind("target 2 1 1", 0) == 0; }))
      << Caption(w);

  // The red square of the first click shows on a screenshot of the window.
  const driver::Shot shot = driver::Shot::OfWindow(w);
  const RECT client = driver::RectInShot(w, w);
  EXPECT_EQ(RGB(255, 0, 0), shot.Pixel(client.left + 100, client.top + 100));
  EXPECT_LE(shot.CountColours(RECT{client.left + 20, client.top + 20, client.left + 60, client.top + 60}), 1u);
  EXPECT_GE(shot.CountColours(), 4u);
  EXPECT_TRUE(Exists(shot.Save("driver-target")));

  // Typing, ASCII through keys and Japanese as characters: a short text, then a path whose
  // two Japanese runs lie one key apart (the second paste must not overtake the first).
  HWND edit = GetDlgItem(w, 201);
  for (const char* text : {"Ab1 写真", "C:\\Temp~1\\旅行\\写真_A.jpg"}) {
    driver::Click(edit, POINT{5, 5});
    driver::Key(edit, VK_END);
    driver::Key(edit, VK_HOME, MOD_SHIFT);
    driver::Key(edit, VK_DELETE);
    driver::Type(edit, text);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(edit) == text; })) << driver::Text(edit);
  }

  // Controls of the other process.
  EXPECT_EQ(edit, driver::FindChild(w, "Edit", 201));
  EXPECT_EQ((std::vector<std::string>{"花.jpg", "dog.jpg"}), driver::ListViewItems(GetDlgItem(w, 202)));
  HWND tree = GetDlgItem(w, 203);
  EXPECT_EQ((std::vector<std::string>{"アルバム", "  旅行"}), driver::TreeViewItems(tree));
  ASSERT_TRUE(driver::ClickTreeItem(tree, "旅行"));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::TreeViewSelection(tree) == "旅行"; }, 3000))
      << driver::TreeViewSelection(tree) << " " << driver::Shot::OfWindow(w).Save("driver-tree");

  // The labels' texts measured inside the program, in the large font the labels have there:
  // the narrow label cuts its text, the wide one does not; the radio button lies over its
  // group box's frame; the low label cuts its letters' feet.
  const std::vector<textfit::Misfit> cut = driver::MisfitsIn(w);
  ASSERT_EQ(3u, cut.size()) << textfit::Describe(0, cut);
  EXPECT_EQ(204, cut[0].controlId);
  EXPECT_EQ("static", cut[0].kind);
  EXPECT_EQ("見出し", cut[0].text);
  EXPECT_EQ(60, cut[0].room.cx);
  EXPECT_GT(cut[0].needed.cx, 60);
  EXPECT_GE(cut[0].needed.cy, 28) << "the label's own font";
  EXPECT_EQ(207, cut[1].controlId);
  EXPECT_EQ(textfit::kPastItsGroup, cut[1].kind);
  EXPECT_EQ(300, cut[1].needed.cy);
  EXPECT_EQ(297, cut[1].room.cy);
  EXPECT_EQ(208, cut[2].controlId);
  EXPECT_EQ(textfit::kCutBelow, cut[2].kind);
  EXPECT_EQ(14, cut[2].room.cy);
  EXPECT_GT(cut[2].needed.cy, 20) << "the label's own font";

  EXPECT_EQ(3u, target.Close(w));
}

// A helper started with the command line given whole, in this program's own current folder,
// and ended by force once the test has done with it; a program that is not there is not
// started twice and says why.
TEST(ProgramDriver, StartsAHelperWithItsWholeCommandLineAndEndsItByForce) {
  Program helper(SUITE_DRIVER_TARGET, Program::CommandLine{"helper /x"}, "");
  ASSERT_TRUE(helper.Started());
  ASSERT_NE(nullptr, helper.WaitForWindow("DriverTarget"));
  helper.Kill();
  EXPECT_FALSE(helper.Running());
  EXPECT_EQ(99u, helper.WaitForExit(0));

  PROCESS_INFORMATION started{};
  const std::string missing = driver::OutputFolder() + "\\NOTHERE.EXE";
  EXPECT_FALSE(driver::StartProcess(missing, "\"" + missing + "\"", "", &started));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(nullptr, started.hProcess);
}

// A window of a thread of its own, topmost, that changes its colour every 30 ms while asked
// to: a drawing that goes on for a while and then stops.
class ChangingWindow {
 public:
  ChangingWindow() {
    thread_ = std::thread([this] {
      HWND w = CreateWindowExA(WS_EX_TOPMOST, "Static", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
      window_ = w;
      for (int step = 0; !end_; ++step) {
        if (changing_) {
          HDC dc = GetDC(w);
          HBRUSH brush = CreateSolidBrush(RGB(step * 37 % 256, step * 91 % 256, 128));
          RECT r{0, 0, 200, 150};
          FillRect(dc, &r, brush);
          DeleteObject(brush);
          ReleaseDC(w, dc);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(30);
      }
      DestroyWindow(w);
    });
    while (!window_) Sleep(10);
  }
  ~ChangingWindow() {
    end_ = true;
    thread_.join();
  }
  void Changing(bool on) { changing_ = on; }

 private:
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> changing_{false}, end_{false};
  std::thread thread_;
};

TEST(ProgramDriver, AStillScreenIsOneThatStoppedChanging) {
  ChangingWindow window;
  // Changing the whole time: never still.
  window.Changing(true);
  EXPECT_FALSE(driver::WaitForStillScreen(300, 1500));
  // Changing for a while longer, then no more: still only after the changes ended.
  const DWORD start = GetTickCount();
  std::thread stop([&] {
    Sleep(800);
    window.Changing(false);
  });
  EXPECT_TRUE(driver::WaitForStillScreen(300, 10000));
  // Still no sooner than 300 ms after the last change, which comes before the stop by up to
  // a step of the window's drawing (30 ms, longer on a loaded machine). A wait that did not
  // watch the changes would end after 300 ms.
  EXPECT_GE(GetTickCount() - start, 800u + 300u - 200u);
  stop.join();
}

}  // namespace
