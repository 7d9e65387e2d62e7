// The player's rules that need no window: the data file a command line names, the tile
// count a frame's name gives, the rectangle a transition changes and the placing of the
// tick captions.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "slideengine/PhxSlideLayout.h"
#include "platform/testing/SuiteTest.h"
#include "sqv/SqvApp.h"

namespace {

std::string CurrentFolder() {
  char here[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, here);
  std::string s = here;
  if (s.back() != '\\') s += '\\';
  return s;
}

TEST(SqvCommandLine, TheArgumentBecomesAFullPathWithTheDataExtension) {
  const std::string here = CurrentFolder();
  const struct {
    const char* argument;
    std::string expected;
  } cases[] = {
      {"trip.sqv", here + "trip.SQV"},             // a bare name: the current folder
      {"trip", here + "trip.SQV"},                 // no extension
      {"trip.txt", here + "trip.SQV"},             // another extension
      {"sub\\trip.sqv", here + "sub\\trip.SQV"},   // a relative folder is kept
      {"\\\\srv\\pkg\\trip.sqv", "\\\\srv\\pkg\\trip.SQV"},  // a UNC path stays on its server
      {"C:\\show\\v1.0\\trip", "C:\\show\\v1.0\\trip.SQV"},  // a dot in a folder is no extension
      {"C:\\show\\旅行.sqv", "C:\\show\\旅行.SQV"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, PlayerDataPath(c.argument)) << c.argument;
}

TEST(SqvCommandLine, OnlyASingleDataFileInTheFolderIsTakenWithoutAsking) {
  suitetest::TempFolder dir;
  const std::string folder = dir.Path() + "\\";
  std::string path;
  EXPECT_FALSE(FindOnlyDataFile(folder, path));
  EXPECT_EQ(folder, path) << "none: the dialog opens on the folder";
  ASSERT_TRUE(suitetest::WriteAll(dir.File("a.sqv"), "x", 1));
  EXPECT_TRUE(FindOnlyDataFile(folder, path));
  EXPECT_EQ(dir.File("a.sqv"), path);
  ASSERT_TRUE(suitetest::WriteAll(dir.File("b.sqv"), "x", 1));
  EXPECT_FALSE(FindOnlyDataFile(folder, path)) << "two: the user chooses";
  EXPECT_EQ(folder, path.substr(0, folder.size())) << "with the first proposed";
  EXPECT_NE(folder, path);
}

TEST(SqvFrame, TheTileCountIsTheNamesLastDigit) {
  const struct {
    const char* name;
    int n;  // 0: refused with 11200
  } cases[] = {
      {"Wood_4.JPG", 4}, {"Wood_4", 4}, {"Gold_9.jpg", 9}, {"a.b_3.JPG", 3},
      {"Wood_40001.JPG", 1},  // a temporary name would give the wrong count: the writer keeps the own name
      {"Wood_0.JPG", 0},      // 0 would divide by zero in the layout
      {"Wood.JPG", 0}, {"", 0}, {".JPG", 0},
  };
  for (const auto& c : cases) {
    if (c.n) {
      EXPECT_EQ(c.n, FrameTileCount(c.name)) << c.name;
    } else {
      try {
        FrameTileCount(c.name);
        ADD_FAILURE() << c.name << " accepted";
      } catch (const PhxException& e) {
        EXPECT_EQ(11200u, e.Id()) << c.name;
        EXPECT_EQ("スライドの縁に使用する画像の形式が違います。", e.Text());
      }
    }
  }
}

TEST(SqvShow, TransitionRectangleOnTheEightPixelGrid) {
  PhxSlideLayout a, b;
  a.outer = {100, 60, 740, 540};
  a.picture = {132, 92, 708, 508};
  b = a;
  b.picture = {180, 92, 660, 508};
  PhxSlideLayout c;
  c.outer = {3, 5, 13, 17};
  const struct {
    const PhxSlideLayout* old;
    const PhxSlideLayout* fresh;
    RECT expected;
  } cases[] = {
      {&a, &b, {128, 88, 712, 512}},  // same frame: the pictures' union
      {&a, &c, {0, 0, 744, 544}},     // different frames: the outer rectangles' union
      {nullptr, &c, {0, 0, 16, 24}},
      {&a, nullptr, {96, 56, 744, 544}},
  };
  for (const auto& t : cases) {
    const RECT r = TransitionRect(t.old, t.fresh);
    EXPECT_TRUE(EqualRect(&r, &t.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(SqvTicText, FirstAndLastCaptionsThenTheMiddleOnesFourPixelsApart) {
  struct Case {
    const char* what;
    int right;
    std::vector<int> x, widths;
    std::vector<TicPlacement> expected;
  };
  const Case cases[] = {
      {"all fit", 200, {10, 60, 110, 160}, {10, 10, 10, 10}, {{0, 5}, {3, 155}, {1, 55}, {2, 105}}},
      {"the first clamped to the span", 200, {2, 190}, {20, 20}, {{0, 0}, {1, 180}}},
      {"crowded middle: only those 4 px apart", 200, {10, 30, 42, 60, 190}, {20, 20, 20, 20, 20},
       {{0, 0}, {4, 180}, {2, 32}}},
      {"no room even for the first", 10, {5, 8}, {30, 30}, {}},
      {"the last would overlap the first", 60, {10, 30}, {30, 30}, {{0, 0}}},
      {"empty captions are skipped", 200, {10, 60, 110}, {10, 0, 10}, {{0, 5}, {2, 105}}},
  };
  for (const Case& c : cases) {
    TicPlacement out[8];
    const int n = PlaceTicLabels(0, c.right, c.x.data(), c.widths.data(), int(c.x.size()), out);
    ASSERT_EQ(int(c.expected.size()), n) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(c.expected[size_t(i)].index, out[i].index) << c.what << " #" << i;
      EXPECT_EQ(c.expected[size_t(i)].left, out[i].left) << c.what << " #" << i;
    }
  }
}

}  // namespace

// A failure's box in the player: the player's own text as it is, and for a library's failure
// the internal error, never the library's English text.
TEST(SqvMessages, AFailureIsToldInThePlayersWords) {
  Sqv().instance = GetModuleHandleA(nullptr);
  InstallPlayerMessages();
  const struct {
    std::function<void()> fail;
    const char* shown;
  } cases[] = {
      {[] { throw PhxException(std::string("額縁ファイルが見つかりません。")); }, "額縁ファイルが見つかりません。"},
      {[] { (void)std::string("ab").at(5); }, "アプリケーション内部のエラーです。"},
  };
  for (const auto& c : cases) {
    std::string shown;
    std::thread reader([&shown] {
      for (int i = 0; i < 1000; ++i) {
        if (HWND box = FindWindowA("#32770", kSqvCaption)) {
          char text[256] = "";
          GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
          shown = text;
          PostMessageA(box, WM_COMMAND, IDOK, 0);
          return;
        }
        Sleep(10);
      }
    });
    try {
      c.fail();
    } catch (const std::exception& e) {
      ShowExceptionMessage(e, nullptr);
    }
    reader.join();
    EXPECT_EQ(shown, c.shown);
  }
  InstallMessageTable(nullptr);
  Sqv().instance = nullptr;
}
