/*
 * Tests context help, the splash picture and the program cursors against a temporary program
 * folder. SetProgramFilePath points the program there, so each test decides whether PHX.HLP or
 * PHX.TBL exists, and sets the path back to null at its end. Help calls go to Record instead of
 * the platform's engine and are read back from gCalls. The splash tests write a small bitmap,
 * whole or damaged, and run a message loop of their own, because the splash ends by a timer.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxLogo.h"
#include "phx/core/base/ProgramCursors.h"
#include "platform/testing/FailingAllocation.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The path is copied into a string because the engine gets a pointer into a local of
// CallProgramHelpFile, gone once the call returns.
struct HelpCall {
  std::string path;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> gCalls;
BOOL Record(HWND, const char* path, UINT command, ULONG_PTR data) {
  gCalls.push_back({path, command, data});
  return TRUE;
}

// Runs the message loop for about ms milliseconds, so that timers of this thread's windows are
// served. The signed difference keeps the end test right when the tick count wraps: with end 0x10
// and now 0xFFFFFFF0 it gives 32 ms left.
void Pump(int ms) {
  DWORD end = GetTickCount() + ms;
  MSG msg;
  while ((int)(end - GetTickCount()) > 0) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

// A 4x2 24-bit bitmap file; `damage` may spoil it before it is written.
void WriteBitmap(const std::string& path,
                 void (*damage)(std::vector<unsigned char>& file) = nullptr) {
  // 14 + 40 + 24 = 78 bytes. A row is 4 pixels of 3 bytes, 12 bytes, already a multiple of 4, so
  // it needs no padding.
  std::vector<unsigned char> f(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 2 * 12);
  auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(f.data());
  auto* ih = reinterpret_cast<BITMAPINFOHEADER*>(f.data() + sizeof(BITMAPFILEHEADER));
  fh->bfType = 0x4D42;
  fh->bfSize = (DWORD)f.size();
  fh->bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  ih->biSize = sizeof(BITMAPINFOHEADER);
  ih->biWidth = 4;
  ih->biHeight = 2;
  ih->biPlanes = 1;
  ih->biBitCount = 24;
  // Runs after the headers are complete, so a damage function spoils one thing in an otherwise
  // valid file.
  if (damage) damage(f);
  suitetest::WriteAll(path, f.data(), f.size());
}

}  // namespace

TEST(HelpContext, TopicsFromTheTable) {
  EXPECT_EQ(HelpTopicForControl(100), 1001u);  // the first pair wins
  EXPECT_EQ(HelpTopicForControl(200), 2002u);
  EXPECT_EQ(HelpTopicForControl(300), 0u);
  // The first id above 16 bits; cut to 16 bits it would look like control 0.
  EXPECT_EQ(HelpTopicForControl(0x10000), 0u);
}

TEST(HelpContext, NothingWithoutAnInstalledHelpFile) {
  suitetest::TempFolder dir("表");
  // Must come before the HelpContext is made: its constructor builds the help path from the
  // program folder, and the path then stays for the whole process.
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  SetHelpEngine(Record);
  gCalls.clear();
  static const DWORD table[] = {100, 1001, 0, 0};
  HelpContext help(77, table);
  EXPECT_EQ(HelpContext::HelpPath(), dir.File("PHX.HLP") + ">PROC1");
  help.ShowTopic(nullptr);
  help.OnContextMenu(nullptr);
  EXPECT_FALSE(IsProgramHelpInstalled());
  EXPECT_FALSE(CallProgramHelpFile(nullptr, false, HELP_CONTEXT, 5053));
  EXPECT_TRUE(gCalls.empty());

  // One byte is enough, since only the presence of the file is tested before the engine is called.
  suitetest::WriteAll(dir.File("PHX.HLP"), "?", 1);
  // The help menu: the file is there whatever window its topics open in.
  EXPECT_TRUE(IsProgramHelpInstalled());
  CallProgramHelpFile(nullptr, false, HELP_CONTEXT, 5053);
  CallProgramHelpFile(nullptr, true, HELP_CONTEXT, 9047);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].path, dir.File("PHX.HLP"));
  EXPECT_EQ(gCalls[1].path, dir.File("PHX.HLP") + ">PROC1");
  gCalls.clear();
  help.ShowTopic(nullptr);
  HELPINFO info = {};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  help.OnHelp(&info);
  help.OnContextMenu(nullptr);
  help.Quit(nullptr);
  HelpContext none(0, nullptr);
  none.ShowTopic(nullptr);
  none.OnHelp(&info);
  // ShowTopic, OnHelp, OnContextMenu and Quit of help make four calls; the two on none add
  // nothing, having topic 0 and no table.
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[0].command, (UINT)HELP_CONTEXT);
  EXPECT_EQ(gCalls[0].data, 77u);
  EXPECT_EQ(gCalls[0].path, dir.File("PHX.HLP") + ">PROC1");
  EXPECT_EQ(gCalls[1].command, (UINT)HELP_WM_HELP);
  // The engine gets the caller's own table, not a copy, so a table has to live as long as its
  // HelpContext is used.
  EXPECT_EQ(gCalls[1].data, (ULONG_PTR)table);
  EXPECT_EQ(gCalls[2].command, (UINT)HELP_CONTEXTMENU);
  EXPECT_EQ(gCalls[3].command, (UINT)HELP_QUIT);
  // With no engine set, help calls go to WinHelpA again.
  SetHelpEngine(nullptr);
  SetProgramFilePath(nullptr);
}

TEST(PhxLogo, NoPictureNoSplash) {
  suitetest::TempFolder dir;
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  PhxLogo logo(true);
  EXPECT_EQ(logo.Window(), nullptr);
  PhxLogo off(false);
  EXPECT_EQ(off.Window(), nullptr);
  SetProgramFilePath(nullptr);
}

BITMAPINFOHEADER& InfoOf(std::vector<unsigned char>& f) {
  return *reinterpret_cast<BITMAPINFOHEADER*>(f.data() + sizeof(BITMAPFILEHEADER));
}

TEST(PhxLogo, DamagedPictureNoSplash) {
  suitetest::TempFolder dir("表");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  void (*const damages[])(std::vector<unsigned char>&) = {
      [](std::vector<unsigned char>& f) { f.resize(f.size() - 1); },  // pixels cut short
      [](std::vector<unsigned char>& f) { InfoOf(f).biHeight = 20000; },
      [](std::vector<unsigned char>& f) {  // a colour table far larger than the file
        // 0x10000000 entries of 4 bytes would need 1 GiB, against a file of 78 bytes.
        InfoOf(f).biBitCount = 8;
        InfoOf(f).biClrUsed = 0x10000000;
      },
      [](std::vector<unsigned char>& f) { InfoOf(f).biBitCount = 7; },
  };
  for (auto damage : damages) {
    WriteBitmap(dir.File("PHX.TBL"), damage);
    PhxLogo logo(true);
    EXPECT_EQ(logo.Window(), nullptr);
  }
  SetProgramFilePath(nullptr);
}

// A failed allocation while the splash picture is read leaves the picture file closed.
TEST(PhxLogo, AFailureWhileReadingLeavesThePictureClosed) {
  suitetest::TempFolder dir("能");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  const std::string picture = dir.File("PHX.TBL");
  WriteBitmap(picture);
  int failures = 0;
  // Each round moves the failure one step further on, until the splash is made without a throw;
  // the limit of 1000 only stops an endless run.
  for (long n = 0; n < 1000; ++n) {
    bool threw = false;
    suitetest::FailAllocationAfter(n);
    try {
      PhxLogo logo(true);
      // Failures end before the clean-up below, which is not what is tested here.
      suitetest::StopFailingAllocations();
      // The splash window outlives its PhxLogo, so a round that succeeds has to destroy it by
      // hand.
      if (logo.Window() && logo.Window()->Handle()) DestroyWindow(logo.Window()->Handle());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // Needed again because a throw skips the call inside the try block, and the checks below may
    // allocate.
    suitetest::StopFailingAllocations();
    EXPECT_TRUE(suitetest::CanOpenExclusively(picture)) << "failure after " << n;
    if (!threw) break;
    ++failures;
  }
  // Without a single failure the loop would have proved nothing.
  EXPECT_GT(failures, 0);
  SetProgramFilePath(nullptr);
}

TEST(PhxLogo, SplashRefusesToCloseAndEndsItselfAfterItsTime) {
  suitetest::TempFolder dir("ソ");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  WriteBitmap(dir.File("PHX.TBL"));
  // Kept outside the block so the window can still be watched after the PhxLogo is gone.
  HWND splash = nullptr;
  {
    PhxLogo logo(true);
    ASSERT_NE(logo.Window(), nullptr);
    splash = logo.Window()->Handle();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(logo.Window()->UsesPalette());  // the test display has 24 bits
    RECT r;
    GetWindowRect(splash, &r);
    // The window is exactly as large as the 4x2 bitmap, without borders.
    EXPECT_EQ(r.right - r.left, 4);
    EXPECT_EQ(r.bottom - r.top, 2);
    EXPECT_TRUE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(splash, WM_CLOSE, 0, 0);  // refused
    EXPECT_TRUE(IsWindow(splash));
  }  // the end of start-up leaves it to its timer
  EXPECT_TRUE(IsWindow(splash));
  DWORD start = GetTickCount();
  // The splash must still stand after 1500 ms and may not end before 2000 ms; the loop below gives
  // up after 6000 ms. Plain sleeping would not do, as the timer message has to be dispatched.
  Pump(1500);
  EXPECT_TRUE(IsWindow(splash));
  while (IsWindow(splash) && GetTickCount() - start < 6000) Pump(50);
  EXPECT_FALSE(IsWindow(splash));
  EXPECT_GE(GetTickCount() - start, 2000u);
  SetProgramFilePath(nullptr);
}

TEST(ProgramCursors, MissingCursorsAreNone) {
  LoadProgramCursors();
  EXPECT_EQ(GetProgramCursor(0), nullptr);
  EXPECT_EQ(GetProgramCursor(5), nullptr);
  FreeProgramCursors();
  // Asking for a cursor is still allowed after they are freed.
  EXPECT_EQ(GetProgramCursor(0), nullptr);
}
