// The progress indicator driven as long operations drive it: its range and position, the
// queue it empties (paint, DDE and program messages pass, input is dropped), and the stop
// requests by click, Escape and Alt+T.
#include "rtx/controls/ProgressIndicator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/raster/RasterProgress.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// A window that records the messages it receives.
std::vector<UINT> gReceived;

LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN || m == WM_LBUTTONDOWN || m == WM_TIMER || m == WM_MOUSEMOVE ||
      (m >= 0x03E0 && m <= 0x03E8) || m >= WM_USER)
    gReceived.push_back(m);
  return DefWindowProcA(h, m, wp, lp);
}

HWND MakeRecorder() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ProgressTestRecorder";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowA("ProgressTestRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

// The keys held down for the stop check.
std::vector<int> gDown;
SHORT WINAPI FakeKeyState(int key) {
  for (int k : gDown)
    if (k == key) return SHORT(0x8000);
  return 0;
}

TEST(ProgressIndicator, NothingWithoutAnIndicator) {
  ASSERT_FALSE(IsProgressShown());
  EXPECT_EQ(0, SetProgressPosition(5));
  EXPECT_EQ(0, SetProgressRange(0, 10));
  EXPECT_EQ(nullptr, CurrentProgress());
}

TEST(ProgressIndicator, RangePositionAndPercent) {
  {
    Progress scope("読み込み中", 0, 200, 50);
    ASSERT_TRUE(IsProgressShown());
    ProgressIndicator* ind = CurrentProgress();
    ASSERT_NE(nullptr, ind);
    ASSERT_NE(nullptr, ind->GetHandle());
    EXPECT_FALSE(IsWindowVisible(ind->GetHandle()));  // made hidden
    EXPECT_EQ(nullptr, ind->Stop());
    EXPECT_EQ(25, ind->Bar().Percent());
    RECT bar = ind->Bar().Rect();
    EXPECT_EQ(388, bar.right);
    ShowProgressWindow();
    EXPECT_TRUE(IsWindowVisible(ind->GetHandle()));
    EXPECT_EQ(0, SetProgressPosition(300));
    EXPECT_EQ(100, ind->Bar().Percent());
    EXPECT_EQ(0, SetProgressPosition(-4));
    EXPECT_EQ(0, ind->Bar().Percent());
    SetProgressRange(10, 10);
    EXPECT_EQ(10, ind->Start());
    EXPECT_EQ(11, ind->End());
    EXPECT_EQ(10, ind->Position());  // moved into the new range
    // A second show updates the one indicator.
    ShowProgress("書き込み中", 0, 4, 1);
    EXPECT_EQ(ind, CurrentProgress());
    EXPECT_STREQ("書き込み中", ind->Text().GetText());
    EXPECT_EQ(25, ind->Bar().Percent());
    // The common image library's callbacks move the same indicator.
    LibraryProgressRange(0, 1000);
    LibraryProgressPosition(500);
    EXPECT_EQ(50, ind->Bar().Percent());
    // Enter and Escape do not close it.
    SendMessageA(ind->GetHandle(), WM_COMMAND, IDCANCEL, 0);
    SendMessageA(ind->GetHandle(), WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(ind->GetHandle()));
    EXPECT_EQ(ind, CurrentProgress());
  }
  EXPECT_FALSE(IsProgressShown());
}

TEST(ProgressIndicator, PhasedReports) {
  Progress scope("変換中", 0, 1000, 0);
  ProgressCallback(0, 1000);  // the passes start over
  const int32_t reports[] = {50, 100, 0, 40};
  const int32_t shown[] = {50, 100, 100, 140};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(0, PhasedProgressCallback(reports[i], 0));
    EXPECT_EQ(shown[i], CurrentProgress()->Position()) << i;
  }
}

// The raster engine reports through the indicator without knowing it: the indicator is
// installed as the engine's reporter as soon as a program carries it.
TEST(ProgressIndicator, IsTheRasterEnginesReporter) {
  RasterProgress* reporter = CurrentRasterProgress();
  ASSERT_NE(nullptr, reporter);
  {
    RasterProgressScope scope(true, "処理中...", 0, 4);
    ASSERT_TRUE(IsProgressShown());
    EXPECT_STREQ("処理中...", CurrentProgress()->Text().GetText());
    scope.Move(2);
    EXPECT_EQ(50, CurrentProgress()->Bar().Percent());
    ProgressCallback(0, 4);  // the passes start over
    PhasedRasterProgress(1, 0);
    PhasedRasterProgress(0, 0);
    PhasedRasterProgress(2, 0);
    EXPECT_EQ(3, CurrentProgress()->Position());
  }
  EXPECT_FALSE(IsProgressShown());
  // A scope not shown opens nothing.
  RasterProgressScope hidden(false, "処理中...", 0, 4);
  EXPECT_FALSE(IsProgressShown());
}

TEST(ProgressIndicator, QueueServesPaintDdeAndProgramMessagesDropsInputAndKeepsTheRest) {
  HWND rec = MakeRecorder();
  Progress scope("処理中", false);
  ShowProgressWindow();
  gReceived.clear();
  const UINT posted[] = {WM_KEYDOWN, WM_LBUTTONDOWN, WM_TIMER, WM_MOUSEMOVE, 0x03E0,       0x03E1,
                         0x03E9,     WM_CLOSE,       WM_USER,  WM_USER + 30, WM_USER + 31, WM_NCLBUTTONDOWN};
  for (UINT m : posted) PostMessageA(rec, m, 0, 0);
  // Also with an unchanged position the queue is served.
  EXPECT_EQ(0, SetProgressPosition(CurrentProgress()->Position()));
  const std::vector<UINT> served = {0x03E0, 0x03E1, WM_USER, WM_USER + 30};
  EXPECT_EQ(served, gReceived);
  // What is neither served nor input waits, in its order, for the message loop: a window's
  // close posted before a long read is not lost.
  std::vector<UINT> waiting;
  MSG msg;
  while (PeekMessageA(&msg, rec, 0, 0, PM_REMOVE)) waiting.push_back(msg.message);
  EXPECT_EQ((std::vector<UINT>{0x03E9, WM_CLOSE, WM_USER + 31}), waiting);
  DestroyWindow(rec);
}

TEST(ProgressIndicator, StopByClickOnlyWhileMoving) {
  Progress scope("処理中", true);
  ShowProgressWindow();
  ProgressIndicator* ind = CurrentProgress();
  ASSERT_NE(nullptr, ind->Stop());
  EXPECT_EQ(296, ind->Bar().Rect().right);
  HWND button = ind->Stop()->GetHandle();
  ASSERT_NE(nullptr, button);
  RECT r;
  GetWindowRect(button, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // A click while the position stands still is dropped with the queue.
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 13));
  EXPECT_EQ(0, SetProgressPosition(ind->Position()));
  EXPECT_EQ(0, SetProgressPosition(1));
  EXPECT_FALSE(ind->Stop()->Pressed());
  // One arriving before a move stops the work, and every later report says so.
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 13));
  EXPECT_EQ(1, SetProgressPosition(2));
  EXPECT_TRUE(ind->Stop()->Pressed());
  EXPECT_EQ(1, SetProgressPosition(3));
  EXPECT_EQ(1, ProgressCallback(4, 100));
}

TEST(ProgressIndicator, StopByEscapeOrAltT) {
  SetProgressKeyReader(FakeKeyState);
  const std::vector<std::vector<int>> chords = {{VK_ESCAPE}, {VK_MENU, 'T'}, {'T'}, {VK_MENU}, {}};
  const int stops[] = {1, 1, 0, 0, 0};
  for (size_t i = 0; i < chords.size(); ++i) {
    Progress scope("処理中", true);
    ShowProgressWindow();
    gDown = chords[i];
    // Not while the position stands still.
    EXPECT_EQ(0, SetProgressPosition(CurrentProgress()->Position())) << i;
    EXPECT_EQ(stops[i], SetProgressPosition(10)) << i;
    gDown.clear();
    EXPECT_EQ(stops[i], SetProgressPosition(11)) << i;  // once stopped, always stopped
  }
  // Without a stop button nothing stops.
  {
    Progress scope("処理中", false);
    gDown = {VK_ESCAPE};
    EXPECT_EQ(0, SetProgressPosition(10));
    gDown.clear();
  }
  SetProgressKeyReader(nullptr);
}

// The common image library reports through the same indicator.
TEST(ProgressIndicator, ImageLibraryMovesTheIndicator) {
  static const INITDEF_FC callbacks = {
      [](uint32_t size) -> void* { return std::calloc(1, size); }, [](void* p) { std::free(p); },
      LibraryProgressRange, LibraryProgressPosition};
  InitComdll(&callbacks);
  Progress scope("読み込み中", 0, 100, 60);
  const int32_t head[3] = {0, 0, 400};  // the record's progress end
  const std::string path = suitetest::SourcePath("rtxcom3\\testdata\\grey8.tif");
  EXPECT_EQ(0, TIFopenImage(path.c_str(), nullptr,
                            reinterpret_cast<vdatadef*>(const_cast<int32_t*>(head))));
  EXPECT_EQ(0, CurrentProgress()->Start());
  EXPECT_EQ(400, CurrentProgress()->End());
  EXPECT_EQ(0, CurrentProgress()->Position());
  EXPECT_EQ(0, CurrentProgress()->Bar().Percent());
  static const INITDEF_FC none = {};
  InitComdll(&none);
}

}  // namespace
