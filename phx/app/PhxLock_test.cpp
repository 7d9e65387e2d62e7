// The single-instance objects inside one process: the second lock sees the first, counts
// and hands paths over through the shared record and the registered message, and the
// record read back always ends inside its 260 bytes.
#include "phx/app/PhxLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "phx/app/PhxStartup.h"
#include "albumbase/PhxEnvironment.h"
#include "platform/testing/SuiteTest.h"

namespace {

std::vector<std::string> gReceived;
// Gives the window procedure its way to the first lock; while null, each message gets default
// handling.
PhxLock* gFirst = nullptr;

// Runs while the sender is still inside SendMessageA, so each path is stored before the next one
// overwrites the record.
LRESULT CALLBACK ReceiverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (gFirst && m == gFirst->Message()) {
    gReceived.push_back(gFirst->HandedOverPath());
    return 1;
  }
  return DefWindowProcA(w, m, wp, lp);
}

// A stand-in for the running copy's main window: a top-level window of the program's class.
HWND MakeReceiver() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kPhxWindowClass;
  RegisterClassA(&wc);
  return CreateWindowA(kPhxWindowClass, "receiver", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                       wc.hInstance, nullptr);
}

// Both locks live in one process, yet the second still finds the named mutex, because the kernel
// reports an existing name whichever process made it. Current stays with the first lock, since a
// later one does not replace it.
TEST(PhxLock, TheSecondLockSeesTheFirstAndCountsOnlyPaths) {
  PhxLock first;
  EXPECT_FALSE(first.AnotherCopy());
  EXPECT_EQ(&first, PhxLock::Current());
  PhxLock second;
  EXPECT_TRUE(second.AnotherCopy());
  EXPECT_EQ(&first, PhxLock::Current());
  EXPECT_EQ(first.Message(), second.Message());
  EXPECT_EQ(RegisterWindowMessageA("OvMsgPhxRemote"), first.Message());

  struct Case {
    std::vector<const char*> args;
    int paths;
  } cases[] = {
      {{"PHX.EXE"}, 0},
      {{"PHX.EXE", "/nologo", "C:\\a", "-x", "b"}, 2},
      {{"PHX.EXE", "/setup", "C:\\a"}, 0},
      {{"PHX.EXE", "-setup"}, 0},
      {{"PHX.EXE", "/Setup", "C:\\a"}, 1},
  };
  // The program name at index 0 is not counted. In the second row the two switches drop out and
  // two paths remain. A set-up switch forces 0 even with a path, but the match is case-sensitive:
  // /Setup is just another switch, so its row gives 1.
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(c.paths, second.SendPaths((int)argv.size(), argv.data(), false)) << c.args.size();
  }
}

TEST(PhxLock, PathsAreHandedOverOneMessageEachInOrder) {
  suitetest::TempFolder dir("lock");
  CreateDirectoryA(dir.File("一").c_str(), nullptr);
  CreateDirectoryA(dir.File("表ソ").c_str(), nullptr);
  // A relative path is resolved against this copy's start-up folder.
  SetCurrentDirectoryA(dir.Path().c_str());
  RememberStartDirectory();
  PhxLock first;
  gFirst = &first;
  gReceived.clear();
  HWND receiver = MakeReceiver();
  ASSERT_NE(nullptr, receiver);
  {
    PhxLock second;
    std::string one = dir.File("一");
    std::string two = dir.File("表ソ");
    std::vector<char*> argv = {const_cast<char*>("PHX.EXE"), &one[0], const_cast<char*>("/nologo"),
                               const_cast<char*>("missing-folder"), &two[0], const_cast<char*>("一")};
    // Does not block here: the first lock took the flag on this same thread, and a mutex lets its
    // owning thread acquire it again.
    second.WaitForFirstInstance((int)argv.size(), argv.data());
    EXPECT_EQ(receiver, second.RunningWindow());
    // Four arguments count as paths, but missing-folder does not resolve and is not sent, so three
    // messages arrive.
    EXPECT_EQ(4, second.SendPaths((int)argv.size(), argv.data(), true));
  }
  DestroyWindow(receiver);
  // Reset before the first lock goes out of scope, so the pointer never outlives it.
  gFirst = nullptr;
  ASSERT_EQ(3u, gReceived.size()) << "the missing path is skipped";
  EXPECT_STREQ(dir.File("一").c_str(), gReceived[0].c_str());
  EXPECT_STREQ(dir.File("表ソ").c_str(), gReceived[1].c_str());
  EXPECT_STREQ(dir.File("一").c_str(), gReceived[2].c_str());
}

// The record comes from another process: a record without a terminator is read up to its
// last byte and never beyond.
TEST(PhxLock, ARecordWithoutTerminatorEndsAtItsLastByte) {
  PhxLock first;
  // Opens the same memory by name, as another process would, so the writes below bypass SendPaths.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "OvMmfPhxTryLockObj");
  ASSERT_NE(nullptr, mapping);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 260));
  ASSERT_NE(nullptr, view);
  std::memset(view, 'A', 260);
  const std::string path = first.HandedOverPath();
  EXPECT_EQ(259u, path.size());
  EXPECT_EQ(std::string(259, 'A'), path);
  // Nine bytes are the eight characters and their terminator; the old bytes behind it stay but are
  // not returned.
  std::memcpy(view, "C:\\short", 9);
  EXPECT_EQ("C:\\short", first.HandedOverPath());
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

TEST(PhxStartup, ProgramFolderAndDatabaseFolder) {
  suitetest::TempFolder dir("start");
  const std::string program = dir.File("PHX.EXE");
  SetProgramFolderFrom(program.c_str());
  ASSERT_NE(nullptr, GetProgramFolderPath());
  EXPECT_EQ(dir.Path() + "\\", GetProgramFolderPath());
  EXPECT_TRUE(EnsureDatabaseFolder());
  const DWORD attributes = GetFileAttributesA(dir.File("DOC").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(EnsureDatabaseFolder()) << "an existing folder is fine";

  // A plain file named DOC cannot become the folder.
  RemoveDirectoryA(dir.File("DOC").c_str());
  suitetest::WriteAll(dir.File("DOC"), "x", 1);
  EXPECT_FALSE(EnsureDatabaseFolder());

  SetProgramFolderFrom("");
  EXPECT_EQ(nullptr, GetProgramFolderPath());
  EXPECT_FALSE(EnsureDatabaseFolder());
  SetProgramFolderFrom("PHX.EXE");
  EXPECT_STREQ("", GetProgramFolderPath()) << "no drive and no folder: empty, not unset";
  // The program folder is kept outside this test, so it is cleared for those that run after it.
  ClearProgramFolder();
}

// The limit is 4.72: 4.71 is too old and 4.72 is not. The major number decides first, so 3.99 is
// too old despite its large minor part and 5.0 passes despite its zero.
TEST(PhxStartup, CommonControlsVersionLimit) {
  struct Case {
    int major, minor;
    bool old;
  } cases[] = {{3, 99, true}, {4, 0, true}, {4, 71, true}, {4, 72, false}, {5, 0, false}, {6, 10, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.old, IsCommonControlsVersionTooOld(c.major, c.minor)) << c.major << "." << c.minor;
  EXPECT_FALSE(IsCommonControlsTooOld()) << "the system's library is new enough";
}

}  // namespace
