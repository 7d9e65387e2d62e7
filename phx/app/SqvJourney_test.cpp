// The whole road of a slide-show package: PHX started from a program folder with a folder of
// photos, "スライド保存" with the player copied into a new folder, that folder copied away
// and the program folder gone, and SQV.EXE started there without argument as someone
// given the package would: logo, framed slides, keys, and a clean end.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Drives two real programs in turn and checks what passes between them on disk. PHX loads three
// generated bitmaps and writes a package through its save dialog; the test compares the resulting
// file list, copies the files to a second folder and drops the first. The player is then started
// from the copy and questioned through a registered window message while keys steer it. The order
// matters: the package must be complete and PHX closed before the copy, and the copy made before
// the program folder goes.
constexpr UINT kCmSavePackage = 10064;

// Builds a 24-bit bottom-up BMP in memory: 54 header bytes, then rows padded to a multiple of 4
// bytes, so a width of 5 gives 15 bytes rounded up to 16. Blue is the constant level, while green
// grows with x and red with y: at x = 160 of 320, green is 160 * 255 / 320 = 127. These ramps give
// a slide the many colours the test later waits for. A failed write ends only this helper, not the
// calling test.
void WriteBmp(const std::string& path, int w, int h, int level) {
  const int row = (w * 3 + 3) & ~3;
  std::string file(54 + size_t(row) * h, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[size_t(at + i)] = char(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, uint32_t(file.size())), put32(10, 54), put32(14, 40), put32(18, uint32_t(w)), put32(22, uint32_t(h));
  file[26] = 1, file[28] = 24;
  put32(34, uint32_t(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char* p = &file[54 + size_t(y) * row + size_t(x) * 3];
      p[0] = char(level), p[1] = char(x * 255 / w), p[2] = char(y * 255 / h);
    }
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

// Lists plain files only, sorted so that two listings compare equal whatever order the file system
// returns. A folder that can't be searched gives an empty list, the same as one without files.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
  } while (FindNextFileA(h, &d));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// Registering the same name gives the same message number in both processes. A send that gets no
// answer within 5 s leaves the initial 0, so the callers wait for nonzero answers.
LRESULT Command(HWND show, WPARAM code) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(show, RegisterWindowMessageA("Phx_Slide_Command"), code, 0, SMTO_ABORTIFHUNG, 5000, &result);
  return LRESULT(result);
}

TEST(SqvJourney, APackageSavedByPhxPlaysInACopyWithoutTheProgramFolder) {
  // Declared outside the inner block so that the copy outlives the program folder.
  suitetest::TempFolder elsewhere("given");
  {
    auto program = std::make_unique<driver::ProgramFolder>("sqvjourney");
    const std::string photos = program->File("写真");
    CreateDirectoryA(photos.c_str(), nullptr);
    WriteBmp(photos + "\\a.bmp", 320, 240, 60);
    WriteBmp(photos + "\\b.bmp", 180, 240, 140);  // portrait
    WriteBmp(photos + "\\c.bmp", 300, 200, 220);
    const std::string out = program->File("新しいフォルダ");
    CreateDirectoryA(out.c_str(), nullptr);
    driver::Program phx(*program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
    phx.WaitIdle();
    // Posted, not sent: a send would hold the test until the command's handler returned, which a
    // modal dialog delays until it closes.
    PostMessageA(frame, WM_COMMAND, kCmSavePackage, 0);
    HWND dialog = phx.WaitForWindow("#32770", "スライド保存");
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("journey-no-dialog");
    phx.WaitIdle();
    HWND copyPlayer = driver::FindChild(dialog, "Button", 15253);
    ASSERT_NE(nullptr, copyPlayer);
    EXPECT_EQ(BST_CHECKED, SendMessageA(copyPlayer, BM_GETCHECK, 0, 0)) << "the player goes with the show";
    // The name field is looked for under two ids, 1152 first; the assert fails only when neither
    // exists.
    HWND field = GetDlgItem(dialog, 1152) ? GetDlgItem(dialog, 1152) : GetDlgItem(dialog, 1148);
    ASSERT_NE(nullptr, field);
    const std::string path = out + "\\trip.sqv";
    SendMessageA(field, WM_SETTEXT, 0, LPARAM(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND terms = phx.WaitForWindow("#32770", "デジカメVelmora スライド再生プログラムについて");
    ASSERT_NE(nullptr, terms) << driver::Shot::OfScreen().Save("journey-no-terms");
    PostMessageA(terms, WM_COMMAND, IDOK, 0);
    const std::vector<std::string> expected = {"Autorun.inf", "SQV.EXE", "playsqv.jar", "trip.htm", "trip.sqv",
                                               "ご使用条件.TXT"};
    ASSERT_TRUE(driver::WaitUntil(
        [&] {
          // Both lists are sorted the same way, so the order written in `expected` doesn't matter.
          // The match is exact: an extra file fails it just as a missing one does.
          std::vector<std::string> got = FilesIn(out), want = expected;
          std::sort(want.begin(), want.end());
          return got == want;
        },
        30000))
        << driver::Shot::OfScreen().Save("journey-not-written") << " " << FilesIn(out).size();
    // The listing proves only that the names exist, so PHX is left to finish and close before the
    // files are copied.
    phx.WaitIdle();
    EXPECT_EQ(0u, phx.Close(frame));
    // Given away: the folder copied elsewhere, the program folder removed below.
    for (const std::string& name : FilesIn(out))
      ASSERT_TRUE(CopyFileA((out + "\\" + name).c_str(), elsewhere.File(name).c_str(), FALSE)) << name;
    const std::string player = program->File("SQV.EXE");
    // Compared byte for byte, and before the reset, while the program folder's own player can
    // still be read.
    EXPECT_EQ(suitetest::ReadAll(player), suitetest::ReadAll(elsewhere.File("SQV.EXE"))) << "the player as built";
    program.reset();
  }

  driver::Program sqv(elsewhere.File("SQV.EXE"), "", elsewhere.Path());
  HWND show = sqv.WaitForWindow("PhxSlideShowClass", "Phx Slide Show", 20000);
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("journey-no-show");
  // The built-in settings: auto-advance every 5 s with the wood frame and the file names.
  EXPECT_EQ(3, Command(show, 0));
  EXPECT_EQ(1, Command(show, 1));
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfScreen().CountColours() > 50; }, 10000));
  driver::WaitForStillScreen(400, 5000);  // the slide's transition drawn to its end
  driver::Shot::OfScreen().Save("journey-first-slide");
  driver::BringToFront(show);
  // Pausing first keeps the 5 s auto-advance from moving the show, so the change checked after
  // Right comes from the key.
  driver::Key(show, 'P');
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 2) == 1; }, 5000)) << "P pauses";
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 5) == 1; }, 5000)) << Command(show, 5);
  driver::WaitForStillScreen(400, 5000);
  driver::Shot::OfScreen().Save("journey-second-slide");
  driver::Key(show, VK_ESCAPE);
  EXPECT_EQ(0u, sqv.WaitForExit(10000));
  EXPECT_FALSE(sqv.Running()) << "no process left";
}

}  // namespace
