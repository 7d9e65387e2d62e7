// The HTML album's closing confirmation driven through its messages: the count and size
// texts over the output's list of written files, its answer and its place.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/DialogItemTesting.h"
#include "albumbase/PhxPath.h"
#include "phx/output/HtmlConfirmDialog.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A file of `size` bytes without writing them (sparse where the file system allows).
void MakeFileOfSize(const std::string& path, uint64_t size) {
  // CREATE_ALWAYS empties a file left from before, so the size set below is the whole size.
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)size;
  // Moving past the end does not change the file yet; SetEndOfFile then makes the current position
  // its length.
  ASSERT_TRUE(::SetFilePointerEx(f, at, nullptr, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(f));
  ::CloseHandle(f);
}

// Lets a test compare the process's current folder before and after a call, since a change there
// would affect relative paths elsewhere.
std::string CurrentDir() {
  char d[MAX_PATH] = {};
  ::GetCurrentDirectoryA(sizeof d, d);
  return d;
}

}  // namespace

// The cases sit on both sides of each unit limit, where one byte decides the unit. The last adds 3
// << 29, which is one and a half gigabytes, to five.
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
  // The folder name is made of full-width characters, so the path handling meets multi-byte text
  // here too.
  suitetest::TempFolder dir("ＨＴＭＬ");
  suitetest::WriteAll(dir.File("index.html"), "<html>", 6);
  suitetest::WriteAll(dir.File("写真.jpg"), "0123456789", 10);
  MakeFileOfSize(dir.File("big.avi"), 5ull << 30);
  ::CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  // Names that reach outside the folder, or twice the same file, count for nothing more.
  suitetest::WriteAll(dir.File("sub\\deep.txt"), "below", 5);
  // Three files remain from ten lines. index.html also comes back through "..\\" and in capitals,
  // and big.avi with its full path; none of these may add to the count or the size.
  const std::string list = "index.html\r\n写真.jpg\r\nnone.gif\r\nsub\r\n*.jpg\r\nbig.avi\r\n"
                           "sub\\deep.txt\r\n..\\" + GetLastComponent(dir.Path().c_str()) + "\\index.html\r\n" +
                           dir.File("big.avi") + "\r\nINDEX.HTML\r\n";
  suitetest::WriteAll(dir.File(kHtmlListFileName), list.data(), list.size());
  const std::string before = CurrentDir();
  int count = -1;
  uint64_t total = 0;
  ASSERT_TRUE(CountHtmlListFiles(dir.File("index.html").c_str(), &count, &total));
  EXPECT_EQ(3, count);  // the missing file, the folder and the pattern do not count
  // 6 bytes of index.html and 10 of the picture make the 16 on top of the 5 GB.
  EXPECT_EQ((5ull << 30) + 16, total);
  EXPECT_EQ(before, CurrentDir());

  ::DeleteFileA(dir.File(kHtmlListFileName).c_str());
  // A value the function would not produce here, so that an output written on failure shows.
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
  // The list is 19 bytes long: 12 for the first line and 7 for the second, each with its line end.
  suitetest::WriteAll(dir.File(kHtmlListFileName), "index.html\r\na.jpg\r\n", 19);
  const std::string path = dir.File("index.html");
  int shortHeight = 0;
  for (int answer : {IDOK, IDCANCEL}) {
    // Starts as the opposite of the expected answer, so a result that was never assigned fails the
    // check below.
    bool result = answer != IDOK;
    // The first function blocks in the modal dialog while the second gets its window. The second
    // has to end with a command that closes the dialog, or the first would not return.
    EXPECT_TRUE(ctltest::WhileModal([&] { result = ConfirmHtmlExport(path.c_str(), 400, 300); },
                                    [&](HWND d) {
                                      EXPECT_EQ(path + "を作成しました。", ctltest::ItemText(d, 15261));
                                      EXPECT_TRUE(ctltest::ItemVisible(d, 15261));
                                      EXPECT_EQ("2個", ctltest::ItemText(d, 15263));
                                      // 16 bytes: 16 / 102 gives 0 for the first decimal, and the
                                      // remaining 16 / 10 gives 1 for the second.
                                      EXPECT_EQ("0.01 キロバイト", ctltest::ItemText(d, 15265));
                                      RECT r;
                                      ::GetWindowRect(d, &r);
                                      // One pixel of play, because halving an odd width or height
                                      // drops the remainder.
                                      EXPECT_NEAR(400, (r.left + r.right) / 2, 1);
                                      EXPECT_NEAR(300, (r.top + r.bottom) / 2, 1);
                                      // Kept as the measure for the two dialogs further down, so
                                      // this loop has to run first.
                                      shortHeight = ctltest::WindowHeight(d);
                                      ::SendMessageA(d, WM_COMMAND, answer, 0);
                                    }));
    EXPECT_EQ(answer == IDOK, result);
  }

  // No list: the rows go, the height stays.
  ::DeleteFileA(dir.File(kHtmlListFileName).c_str());
  ctltest::WhileModal([&] { ConfirmHtmlExport(path.c_str(), 400, 300); }, [&](HWND d) {
    // The ids cover the labels as well as the two values.
    for (int id = 15262; id <= 15265; ++id) EXPECT_FALSE(ctltest::ItemVisible(d, id)) << id;
    EXPECT_EQ(shortHeight, ctltest::WindowHeight(d));
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });

  // A long path wraps and pushes the rows and buttons down.
  const std::string longPath = dir.Path() + "\\" + std::string(150, 'x') + "\\" + std::string(60, 'y') + ".html";
  ctltest::WhileModal([&] { ConfirmHtmlExport(longPath.c_str(), 400, 300); }, [&](HWND d) {
    EXPECT_GT(ctltest::WindowHeight(d), shortHeight);
    // Both rectangles come from the same dialog, so the button's top can be compared directly with
    // the message's bottom.
    const RECT message = ctltest::ChildRect(d, 15261), button = ctltest::ChildRect(d, IDOK);
    EXPECT_GE(button.top, message.bottom);
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}
