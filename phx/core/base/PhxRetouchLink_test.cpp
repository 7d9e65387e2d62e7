#include "phx/core/base/PhxRetouchLink.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "albumbase/PhxEnvironment.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::string StandIn() { return suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe"; }

std::string ReadText(const std::string& path) {
  auto b = suitetest::ReadAll(path);
  return std::string(b.begin(), b.end());
}

// Asks every 20 ms and once more after the last sleep, so a condition met during that sleep still
// counts.
bool WaitFor(bool (*condition)(const void*), const void* arg, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (condition(arg)) return true;
    Sleep(20);
  }
  return condition(arg);
}

bool FileThere(const void* path) {
  return GetFileAttributesA(static_cast<const std::string*>(path)->c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

bool RetouchGone(const void*) { return FindRetouchWindow() == nullptr; }

// The program path is global state, so the destructor resets it with null even when an assertion
// leaves the test early.
class ProgramAt {
 public:
  explicit ProgramAt(const std::string& path) { SetProgramFilePath(path.c_str()); }
  ~ProgramAt() { SetProgramFilePath(nullptr); }
};

}  // namespace

TEST(RetouchLink, ArgumentForRotationAndActions) {
  struct Case { double degrees; unsigned flags; const char* expected; };
  // 360 comes down to 0 and 450 to 90 degrees, 0x100 lies above the eight action bits, and 12.345
  // rounds to 1235 hundredths, hexadecimal 4d3.
  const Case cases[] = {
      {360, 0, "C:\\表\\a.jpg"},
      {450, 0, "/R2328/C:\\表\\a.jpg"},
      {90, 0x01, "/R2328:A/C:\\表\\a.jpg"},
      {0, 0x81, "/A:W/C:\\表\\a.jpg"},
      {0, 0xFF, "/A:S:C:L:T:V:H:W/C:\\表\\a.jpg"},
      {-90, 0, "C:\\表\\a.jpg"},
      {0, 0x100, "C:\\表\\a.jpg"},
      {12.345, 0x02, "/R4d3:S/C:\\表\\a.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildRetouchArgument("C:\\表\\a.jpg", c.degrees, c.flags), c.expected) << c.degrees;
}

TEST(RetouchLink, CommandLineQuotesTheProgramPath) {
  EXPECT_EQ(BuildRetouchCommandLine("C:\\Program Files\\RTX.EXE", nullptr, nullptr),
            "\"C:\\Program Files\\RTX.EXE\" /nologo");
  EXPECT_EQ(BuildRetouchCommandLine("C:\\a b\\RTX.EXE", "/p", "C:\\表.jpg"),
            "\"C:\\a b\\RTX.EXE\" /nologo /p \"C:\\表.jpg\"");
}

TEST(RetouchLink, CommandsAllowedByColourType) {
  struct Case { unsigned command; int type; int colours; bool allowed; };
  // For command 10603 the palette sizes 16 and 15 stand on either side of the limit; 10699 is no
  // known command and falls to the default.
  const Case cases[] = {
      {10602, 0, 2, true},   {10620, 2, 16, true},  {10601, 1, 0, true},  {10601, 2, 256, false},
      {10604, 3, 0, true},   {10607, 0, 2, false},  {10603, 2, 16, true}, {10603, 2, 15, false},
      {10603, 1, 0, true},   {10608, 3, 0, true},   {10608, 1, 0, false}, {10699, 3, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRetouchCommandAllowed(c.command, c.type, c.colours), c.allowed) << c.command;
}

TEST(RetouchLink, MissingProgramIsNotStarted) {
  // The folder is empty, so there is no program to start beside the named PHX.EXE.
  suitetest::TempFolder dir;
  ProgramAt program(dir.File("PHX.EXE"));
  EXPECT_FALSE(LaunchRetouchProgram(nullptr, nullptr, kNoWait, 0));
}

TEST(RetouchLink, StandInSeesTheLaunchLineAndAnswersItsWindowMessages) {
  suitetest::TempFolder dir("表");
  std::string folder = dir.File("a b");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string rtx = folder + "\\RTX.EXE";
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), rtx.c_str(), FALSE));
  // A program where an unquoted line would end at the blank: it must never start.
  std::string decoy = dir.File("a.exe");
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), decoy.c_str(), FALSE));
  ProgramAt program(folder + "\\PHX.EXE");

  ASSERT_TRUE(OpenInRetouchProgram(nullptr, "C:\\写真\\表.jpg", 90, 0x01, kWaitInputIdle, 10000));
  std::string record = rtx + ".cmdline";
  // Waiting for input idle does not promise that the record is written yet, so the file is polled
  // for.
  ASSERT_TRUE(WaitFor(FileThere, &record));
  EXPECT_EQ(ReadText(record), "\"" + rtx + "\" /nologo \"/R2328:A/C:\\写真\\表.jpg\"");
  std::string decoyRecord = decoy + ".cmdline";
  EXPECT_FALSE(FileThere(&decoyRecord));

  HWND w = nullptr;
  // The window may come up later than the record; this waits up to 500 times 20 ms.
  for (int i = 0; i < 500 && !w; ++i, Sleep(20)) w = FindRetouchWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(QueryRetouchProgram(0));
  EXPECT_EQ(SendRetouchCommand(10601, false), 10602);
  // The window is found by class alone, so one left open could be taken for the program in a later
  // test.
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor(RetouchGone, nullptr));
  EXPECT_FALSE(QueryRetouchProgram(0));
  EXPECT_EQ(SendRetouchCommand(10601, false), 0);
}

TEST(RetouchLink, PrintPathWaitsForTheProgramToEnd) {
  suitetest::TempFolder dir("ソ");
  std::string rtx = dir.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA(StandIn().c_str(), rtx.c_str(), FALSE));
  ProgramAt program(dir.File("PHX.EXE"));
  // A timeout of (DWORD)-1 becomes INFINITE. With neither rotation nor action the path is passed
  // on unchanged.
  ASSERT_TRUE(OpenInRetouchProgram("/p", "C:\\能.jpg", 0, 0, kWaitExit, (DWORD)-1));
  // Waiting for the end means the record is complete when the call returns.
  EXPECT_EQ(ReadText(rtx + ".cmdline"), "\"" + rtx + "\" /nologo /p \"C:\\能.jpg\"");
}
