/*
 * Tests two services that act on the system around them. The temporary-file tests give files
 * chosen ages and see which ones a clean-up removes. The input-method tests attach to a real
 * window and compare its input context, or the calls logged in an environment variable, before and
 * after. The program path set for the library search is process-wide and is put back to none.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileHead.h"
#include "phx/core/base/PhxTempFile.h"
#include "albumbase/ScrImeStatus.h"
#include "albumbase/current_dir.h"
#include "platform/testing/SuiteTest.h"

namespace {

// A window of this thread for the input-method tests: they ask for its input context, which
// does not need the keyboard focus.
HWND InputWindow() {
  return CreateWindowA("EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 80, nullptr, nullptr,
                       nullptr, nullptr);
}

FILETIME Shift(const FILETIME& base, long long units) {
  // The signed shift is added in unsigned 64-bit arithmetic, which wraps, so a negative count
  // moves the time back correctly, with any borrow between the two halves.
  ULONGLONG v = ((ULONGLONG)base.dwHighDateTime << 32 | base.dwLowDateTime) + units;
  return FILETIME{(DWORD)v, (DWORD)(v >> 32)};
}


// Writes a file whose last-write time is the given local time.
void WriteAt(const std::string& path, const FILETIME& local) {
  suitetest::WriteAll(path, "t", 1);
  FILETIME utc;
  // File times are stored in UTC while the clean-up compares local time, so the wanted local time
  // is converted here and converted back there.
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Done after the content is written, because writing would set the time to now again. The null
  // arguments leave the creation and access times as they are.
  SetFileTime(h, nullptr, nullptr, &utc);
  CloseHandle(h);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One minute in the 100-ns units of FILETIME: 60 seconds times 10,000,000.
constexpr long long kMinute = 600000000LL;

std::string ImeCalls() {
  // The zeroed buffer makes an unset variable read as an empty log.
  char buf[512] = {};
  GetEnvironmentVariableA("PHX_IME_CALLS", buf, sizeof buf);
  return buf;
}

std::string ImeStandIn() {
  return suitetest::ProgramFolder() + "\\..\\testdata\\ime\\QWIMELIB.DLL";
}

}  // namespace

TEST(PhxTempFile, OldFilesGoFilesOfThisRunStay) {
  suitetest::TempFolder dir("表");
  FILETIME now = LocalFileTimeNow();
  WriteAt(dir.File("two_hours.jpg"), Shift(now, -120 * kMinute));
  WriteAt(dir.File("half_hour.jpg"), Shift(now, -30 * kMinute));
  WriteAt(dir.File("hidden.jpg"), Shift(now, -120 * kMinute));
  SetFileAttributesA(dir.File("hidden.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  WriteAt(dir.File("sub\\deep.jpg"), Shift(now, -120 * kMinute));
  PhxTempFile::MarkFirstUse();
  // The limit is one hour before now, as the first use is later than that: the file at -120
  // minutes goes, the one at -30 stays.
  PhxTempFile::CleanUp(dir.Path().c_str());
  EXPECT_FALSE(Exists(dir.File("two_hours.jpg")));
  EXPECT_TRUE(Exists(dir.File("half_hour.jpg")));
  EXPECT_TRUE(Exists(dir.File("hidden.jpg")));
  EXPECT_TRUE(Exists(dir.File("sub\\deep.jpg")));  // not in subfolders
  // From here on the former hidden file counts as a plain one and may be deleted by the next
  // clean-up.
  SetFileAttributesA(dir.File("hidden.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);

  // Five hours later in the same run: a file written after the first use stays.
  WriteAt(dir.File("this_run.jpg"), Shift(now, 10 * kMinute));
  WriteAt(dir.File("before_use.jpg"), Shift(now, -1 * kMinute));
  // The hour rule alone would now put the limit at +240 minutes and take this_run.jpg at +10. The
  // first use, near 0, is earlier and becomes the limit, so only the files at -1 and -30 fall
  // before it.
  FILETIME later = Shift(now, 300 * kMinute);
  PhxTempFile::MarkFirstUse();  // the reference is set once
  PhxTempFile::CleanUp(dir.Path().c_str(), &later);
  EXPECT_TRUE(Exists(dir.File("this_run.jpg")));
  EXPECT_FALSE(Exists(dir.File("before_use.jpg")));
  EXPECT_FALSE(Exists(dir.File("half_hour.jpg")));
  // A single file by its name.
  WriteAt(dir.File("one.jpg"), Shift(now, -120 * kMinute));
  // Without a time the clock is used again, so the limit is back at one hour ago.
  PhxTempFile::CleanUp(dir.File("one.jpg").c_str());
  EXPECT_FALSE(Exists(dir.File("one.jpg")));
}

TEST(ScrImeStatus, AttachTwiceSavesOnceAndRestoreTwiceRestoresOnce) {
  HWND w = InputWindow();
  HIMC before = ImmGetContext(w);
  // Each context obtained must be released; only its value is kept, for the comparison after
  // Restore.
  if (before) ImmReleaseContext(w, before);
  ScrImeStatus ime;
  ime.Attach(w);
  EXPECT_EQ(ime.Window(), w);
  EXPECT_EQ(ImmGetContext(w), nullptr);  // no input method can open in the window
  ime.Attach(w);  // the same window: nothing
  ime.Restore();
  HIMC after = ImmGetContext(w);
  // The very same context has to come back, not merely some context.
  EXPECT_EQ(after, before);
  if (after) ImmReleaseContext(w, after);
  ime.Restore();  // detached: nothing
  EXPECT_EQ(ime.Window(), nullptr);
  DestroyWindow(w);
}

TEST(ScrImeStatus, InputMethodLibraryInTheCurrentFolderIsNeverLoaded) {
  suitetest::TempFolder photos("写真");
  // The library lies only in the folder that becomes the current one; the program folder made next
  // stays empty.
  ASSERT_TRUE(CopyFileA(ImeStandIn().c_str(), photos.File("QWIMELIB.DLL").c_str(), FALSE));
  suitetest::TempFolder program("prog");
  SetProgramFilePath(program.File("PHX.EXE").c_str());
  // Emptied first so that calls logged by an earlier test cannot be mistaken for this one's.
  SetEnvironmentVariableA("PHX_IME_CALLS", "");
  HWND w = InputWindow();
  {
    current_dir cd(photos.Path().c_str());
    EXPECT_EQ(FindImeLibrary(), "");
    ScrImeStatus ime;
    ime.Attach(w);
    ime.Restore();
  }
  EXPECT_EQ(ImeCalls(), "");
  // Asked by bare name, which finds a module of that name loaded from whatever folder.
  EXPECT_EQ(GetModuleHandleA("QWIMELIB.DLL"), nullptr);
  DestroyWindow(w);
  SetProgramFilePath(nullptr);
}

TEST(ScrImeStatus, InputMethodLibraryModeIsSwitchedOffAndBack) {
  suitetest::TempFolder program("prog");
  ASSERT_TRUE(CopyFileA(ImeStandIn().c_str(), program.File("QWIMELIB.DLL").c_str(), FALSE));
  SetProgramFilePath(program.File("PHX.EXE").c_str());
  SetEnvironmentVariableA("PHX_IME_CALLS", "");
  HWND w = InputWindow();
  HIMC context = ImmGetContext(w);
  if (!context) GTEST_SKIP() << "no input context in this window";
  ImmReleaseContext(w, context);
  {
    ScrImeStatus ime;
    ime.Attach(w);
    // Compared while still attached, so that the entry added by the restore can be told apart from
    // those of Attach.
    EXPECT_EQ(ImeCalls(), "238;237:0;");
  }  // the destructor restores
  EXPECT_EQ(ImeCalls(), "238;237:0;237:1;");
  EXPECT_EQ(GetModuleHandleA(program.File("QWIMELIB.DLL").c_str()), nullptr);  // released
  DestroyWindow(w);
  SetProgramFilePath(nullptr);
}
