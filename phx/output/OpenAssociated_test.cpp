// Movies opened with the program associated with their type: the command line built from the
// registered open command, the program started, and which entries count as movies.
#include "phx/output/OpenAssociated.h"

#include <gtest/gtest.h>

#include <string>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/testing/SuiteTest.h"
#include "plugins/contract/XtndInterface.h"

namespace {

// A file type registered for the test under HKEY_CLASSES_ROOT, removed again.
struct RegisteredType {
  RegisteredType(const char* extension, const char* type, const std::string& command)
      : extension_(extension), type_(type) {
    RegSetValueA(HKEY_CLASSES_ROOT, extension, REG_SZ, type, 0);
    if (!command.empty())
      RegSetValueA(HKEY_CLASSES_ROOT, (std::string(type) + "\\Shell\\Open\\Command").c_str(), REG_SZ,
                   command.c_str(), 0);
  }
  ~RegisteredType() {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, type_.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, extension_.c_str());
  }
  std::string extension_, type_;
};

std::string ShortPathOf(const std::string& path) {
  char buffer[MAX_PATH] = {};
  GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return buffer;
}

}  // namespace

TEST(OpenAssociated, CommandLinesPutThePathInPlace) {
  suitetest::TempFolder dir("動画");
  const std::string movie = dir.File("旅行の動画 1.phxmov");
  suitetest::WriteAll(movie, "RIFF", 4);
  const std::string shortPath = ShortPathOf(movie);
  ASSERT_FALSE(shortPath.empty());
  struct Case {
    std::string command, expected;
  } cases[] = {
      {"\"C:\\PLAYER.EXE\" \"%1\"", "\"C:\\PLAYER.EXE\" \"" + movie + "\""},
      {"C:\\PLAYER.EXE %1 /play", "C:\\PLAYER.EXE " + shortPath + " /play"},
      {"C:\\PLAYER.EXE %1", "C:\\PLAYER.EXE " + shortPath},
      {"C:\\PLAYER.EXE", "C:\\PLAYER.EXE"},
      {"\"C:\\PLAYER.EXE\" \"%1", "\"C:\\PLAYER.EXE\" \"" + movie + "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildOpenCommandLine(c.command.c_str(), movie.c_str()), c.expected) << c.command;
  // Where the file system makes no 8.3 names the short path is the long one, spaces and all.
  EXPECT_EQ(BuildOpenCommandLine("C:\\PLAYER.EXE %1 /play", movie.c_str(), "C:\\動画\\旅行の動画 1.phxmov"),
            "C:\\PLAYER.EXE \"C:\\動画\\旅行の動画 1.phxmov\" /play");
}

// The registered program starts with the movie's long path in quotes; a type without an open
// command starts nothing.
TEST(OpenAssociated, TheRegisteredProgramStartsWithTheMovie) {
  suitetest::TempFolder dir("再生");
  const std::string player = dir.File("player.exe");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe").c_str(), player.c_str(), FALSE));
  const std::string movie = dir.File("夏 の 旅.phxmov");
  suitetest::WriteAll(movie, "RIFF", 4);
  {
    // " /p " makes the stand-in record its command line and end at once.
    RegisteredType type(".phxmov", "PhxTestMovie", "\"" + player + "\" \"%1\" /p x");
    EXPECT_EQ(GetOpenCommand(movie.c_str()), "\"" + player + "\" \"%1\" /p x");
    PROCESS_INFORMATION info{};
    // Wine now and then fails to start a process on a loaded machine (the test runner starts
    // its own programs again for that): the start is tried once more then, and a failure
    // tells the errors.
    bool started = RunOpenCommand(movie.c_str(), &info);
    const DWORD firstError = started ? 0 : GetLastError();
    if (!started) started = RunOpenCommand(movie.c_str(), &info);
    ASSERT_TRUE(started) << "error " << firstError << ", then " << GetLastError();
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    const std::vector<unsigned char> line = suitetest::ReadAll(player + ".cmdline");
    EXPECT_EQ(std::string(line.begin(), line.end()), "\"" + player + "\" \"" + movie + "\" /p x");
  }
  RegisteredType bare(".phxmov", "PhxTestMovie", "");
  PROCESS_INFORMATION none{};
  EXPECT_FALSE(RunOpenCommand(movie.c_str(), &none));
  EXPECT_EQ(none.hProcess, nullptr);
}

std::vector<std::string> movieBoxes;
int RecordMovieBox(HWND, const char* text, const char*, UINT) {
  movieBoxes.push_back(text);
  return IDOK;
}

// Only entries with the movie flag are handled: a photo is left to its usual opening, and a
// movie of a type without an open command still counts as handled, the user told that
// nothing started.
TEST(OpenAssociated, OnlyMoviesAreHandled) {
  PhxAppLink link;
  link.title = "試験";
  SetAppLink(&link);
  InstallAlbumMessages();
  SetMessageBoxFunction(&RecordMovieBox);
  movieBoxes.clear();
  windowstest::AlbumPlace albums;
  PhxCategory* album = albums.FolderAlbum(1, 4, 4, [](int, int) { return 0x808080u; });
  PhxItemInfo* entry = album->Items().First();
  ASSERT_NE(entry, nullptr);
  PROCESS_INFORMATION info{};
  EXPECT_EQ(OpenWithAssociatedProgram(entry, &info), 0);
  entry->Record().fileTypeFlags |= XTND_KIND_VIDEO;
  lstrcpynA(entry->Record().name, "0.phxnone", sizeof entry->Record().name);  // a type with no program
  EXPECT_EQ(OpenWithAssociatedProgram(entry, &info), 1);
  EXPECT_EQ(info.hProcess, nullptr);
  ASSERT_EQ(1u, movieBoxes.size());
  EXPECT_EQ("0.phxnoneを起動することができませんでした。", movieBoxes[0]);
  SetMessageBoxFunction(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  EXPECT_EQ(OpenWithAssociatedProgram(nullptr, &info), 0);
}
