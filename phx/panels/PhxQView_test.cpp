// The quick viewer and the album window's viewer commands, driven through their messages: a
// frame with the client layout and an album window over albums in a scratch catalog, the
// viewers opened by the album window's command.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "phx/output/SendFiles.h"
#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxExceptionTesting.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/controls/PhxDesign.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/imaging/PhxParts.h"
#include "phx/panels/PhxQView.h"
#include "phx/panels/PhxWind2.h"
#include "phx/slideshow/SlideFrame.h"
#include "phx/panels/ViewerDelete.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Set once the frame has its window. MainWindow hands it to the application link, which takes a
// plain function.
HWND gMain = nullptr;
HWND MainWindow() { return gMain; }

std::string Title(HWND w) { return ctltest::WindowText(w); }

// Gives neighbouring pixels different values: x goes into the third byte, y into the second. For
// (7, 3) it is 0x204060 + 0x070000 + 0x000300 = 0x274360.
uint32_t Colour(int x, int y) { return uint32_t(0x204060 + x * 0x010000 + y * 0x000100); }

class QuickViewer : public ::testing::Test {
 protected:
  // The cache and both makers are set before the catalog place exists, so that its albums get
  // quick-viewer registries and PhxWind2 windows. The application link comes after Create, when
  // the frame has a window to report.
  void SetUp() override {
    ctltest::App();
    SetDisplayCache(&cache);
    SetAlbumViewersMaker(MakeQViewManager);
    SetAlbumWindowMaker(MakePhxWind2);
    place = std::make_unique<windowstest::AlbumPlace>();
    space = new PhxSpace(&place->catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    gMain = frame->HWindow;
    link.title = "試験";
    link.mainWindow = MainWindow;
    SetAppLink(&link);
    InstallAlbumMessages();
  }
  // The viewers close first, while their albums and the cache still exist, and the pumping lets
  // their posted messages run. The frame goes before the catalog whose albums its windows show,
  // and the cache is checked before it is taken away.
  void TearDown() override {
    for (PhxCategory* a = place->catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (PhxQViewManager* m = QViewManagerOf(a)) m->CloseAll();
    ctltest::Pump(50);
    delete frame;
    place.reset();
    ctltest::Pump(20);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    SetAlbumWindowMaker(nullptr);
    SetAlbumViewersMaker(nullptr);
    EXPECT_EQ(0, cache.Count()) << "every viewer lets its picture go";
    SetDisplayCache(nullptr);
    gMain = nullptr;
  }

  PhxCategory* Folder(int count, int w = 60, int h = 40) { return place->FolderAlbum(count, w, h, Colour); }
  // Null when the window shown is not a PhxWind2; most tests check this before they use it.
  PhxWind2* Show(PhxCategory* album) { return dynamic_cast<PhxWind2*>(space->ShowAlbum(album)); }
  // A reference album of the files, stored and unloaded as the catalog keeps albums that
  // are not shown.
  PhxCategory* Reference(const std::vector<std::string>& paths) {
    PhxCategory* album = place->catalog.NewReferenceAlbum();
    for (const std::string& p : paths) album->AddPicture(p.c_str());
    album->SaveItems();
    album->DeleteAllItems();
    return album;
  }
  void Mark(PhxWind* w, std::set<int> marked) {
    // Sets the mark of every entry, so marks outside the given set are removed, not kept.
    for (int i = 0; i < w->Pane()->Count(); ++i) w->Pane()->Entry(i)->SetMarked(marked.count(i) != 0);
    w->Pane()->Reload();
  }
  void Command(HWND w, UINT id) { SendMessageA(w, WM_COMMAND, id, 0); }
  // The first viewer after the full-screen placement has run.
  PhxQViewControl* OpenOne(PhxWind2* w, int index) {
    // Opens through the album window's command, as a user would, which leaves only this entry
    // marked. The answer is the last viewer in the list: the new one if the command opened one,
    // but possibly another if the entry already had its viewer. Null when there is none.
    Mark(w, {index});
    Command(w->HWindow, 10042);
    ctltest::Pump(30);
    PhxQViewManager* m = QViewManagerOf(w->Album());
    return m && !m->Viewers().empty() ? m->Viewers().back() : nullptr;
  }

  CacheDrawPicture::CacheList cache;
  std::unique_ptr<windowstest::AlbumPlace> place;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxAppLink link;
};

// ---- the rules ---------------------------------------------------------------------------

TEST(QuickViewerRules, ZoomSteps) {
  // A step of -n stands for 1/n, and neither 0 nor -1 is a step: below 1 comes -2, and the way in
  // from -2 leads back to 1. The 0 in the first and last case says that there is no further step.
  struct Case {
    int32_t step, in, out;
  } cases[] = {{16, 0, 8}, {8, 16, 4}, {1, 2, -2}, {-2, 1, -4}, {-8, -4, -16}, {-16, -8, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.in, NextZoomIn(c.step)) << c.step;
    EXPECT_EQ(c.out, NextZoomOut(c.step)) << c.step;
  }
}

TEST(QuickViewerRules, TitlesAndSelections) {
  EXPECT_EQ("P001.JPG (x1)", QViewTitle("P001.JPG", 1));
  EXPECT_EQ("P001.JPG (1/4)", QViewTitle("P001.JPG", -4));
  EXPECT_EQ("P001.JPG (x16)", QViewTitle("P001.JPG", 16));
  // All start from the anchor (10, 10). For the end (40, 20) the sides are 30 and 10, so y becomes
  // 40. For (20, -30) they are 10 and -40, so x is lengthened to 50 while y keeps its upward
  // direction. A selection without extent stays as it is.
  struct Square {
    int32_t ex, ey, wantX, wantY;
  } squares[] = {{40, 20, 40, 40}, {-20, 20, -20, 40}, {20, -30, 50, -30}, {10, 10, 10, 10}};
  for (const Square& s : squares) {
    int32_t x = s.ex, y = s.ey;
    SquareSelection(10, 10, x, y);
    EXPECT_EQ(s.wantX, x) << s.ex << "," << s.ey;
    EXPECT_EQ(s.wantY, y) << s.ex << "," << s.ey;
  }
  // Sorted, x runs from 5 to 50 and y from -7 to 30. Clamped into 40 by 20 pixels the ends are 39
  // and 19, the last pixels themselves, because both ends belong to the selection.
  int32_t backwards[4] = {50, 30, 5, -7};
  NormaliseSelection(backwards, 40, 20);
  EXPECT_EQ((std::vector<int32_t>{5, 0, 39, 19}), std::vector<int32_t>(backwards, backwards + 4));
}

// ---- opening -------------------------------------------------------------------------------

TEST_F(QuickViewer, MarkedPhotosOpenInDisplayOrderAndComeBack) {
  PhxWind2* w = Show(Folder(4));
  ASSERT_NE(nullptr, w);
  Mark(w, {0, 2, 3});
  Command(w->HWindow, 10042);
  ctltest::Pump(50);
  PhxQViewManager* m = QViewManagerOf(w->Album());
  ASSERT_EQ(3u, m->Viewers().size());
  // Viewers 0, 1 and 2 must show entries 0, 2 and 3: the unmarked entry 1 is left out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w->Pane()->Entry(i == 0 ? 0 : i + 1), m->Viewers()[i]->Data().entry);
  const HWND first = m->Viewers()[0]->FrameHandle();
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(nullptr, GetWindow(first, GW_OWNER)) << "a viewer has its own task-bar button";
  // The command on a photo whose viewer is minimised must restore that viewer; the count of 3
  // shows that no second one was made.
  ShowWindow(first, SW_MINIMIZE);
  Mark(w, {0});
  Command(w->HWindow, 10042);
  ctltest::Pump(30);
  EXPECT_EQ(3, m->Count());
  EXPECT_FALSE(IsIconic(first));
  // The album window's close takes its viewers with it.
  SendMessageA(w->HWindow, WM_CLOSE, 0, 0);
  ctltest::Pump(30);
  // The registry belongs to the album, not to the window, so it can still be asked after the
  // window has closed.
  EXPECT_EQ(0, m->Count());
  EXPECT_FALSE(IsWindow(first));
}

// Of three viewers only the one highest in Z order is kept.
TEST_F(QuickViewer, KeepFrontmostKeepsTheViewerHighestInZOrder) {
  PhxWind2* w = Show(Folder(3));
  ASSERT_NE(nullptr, w);
  Mark(w, {0, 1, 2});
  Command(w->HWindow, 10042);
  ctltest::Pump(50);
  PhxQViewManager* m = QViewManagerOf(w->Album());
  ASSERT_EQ(3u, m->Viewers().size());
  const HWND middle = m->Viewers()[1]->FrameHandle();
  // The viewers just shown may still be raised by the display's late focus
  // notices; bring the middle one forward until it has stayed first of the
  // three for a moment, as a user's click on it would leave it.
  auto middleFirst = [&] {
    // Walks the top-level windows from the front and stops at the first one that is a viewer's
    // frame; windows of other kinds in between are ignored.
    for (HWND z = GetWindow(GetDesktopWindow(), GW_CHILD); z; z = GetWindow(z, GW_HWNDNEXT))
      for (PhxQViewControl* v : m->Viewers())
        if (v->FrameHandle() == z) return z == middle;
    return false;
  };
  // Ten checks in a row, 20 ms apart, must find the middle viewer in front. Any other result
  // starts the count again, and after 100 tries the loop gives up.
  int steady = 0;
  for (int tries = 0; tries < 100 && steady < 10; ++tries) {
    if (!middleFirst()) {
      steady = 0;
      SetForegroundWindow(middle);
      SetWindowPos(middle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
      ++steady;
    }
    ctltest::Pump(20);
  }
  ASSERT_TRUE(middleFirst()) << "the middle viewer never stayed in front";
  // Called through the catalog's AlbumViewers interface, as code that does not know quick viewers
  // would call it.
  w->Album()->GetViewerManager()->KeepFrontmost();
  ctltest::Pump(50);
  EXPECT_EQ(1, m->Count());
  EXPECT_TRUE(IsWindow(middle));
  ASSERT_EQ(1u, m->Viewers().size());
  EXPECT_EQ(middle, m->Viewers()[0]->FrameHandle());
}

// Entry 0 opens, entry 1 fails with a single message box and entry 2 is not tried any more,
// although it could be read. That leaves one viewer and one box.
TEST_F(QuickViewer, AnUnreadablePhotoStopsTheWalk) {
  PhxCategory* album = Folder(3);
  PhxWind2* w = Show(album);
  ASSERT_NE(nullptr, w);
  const std::string broken = w->Pane()->Entry(1)->FullPath();
  HANDLE f = CreateFileA(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  // The file keeps the two letters a bitmap starts with, but six bytes are too short for the file
  // header.
  WriteFile(f, "BMjunk", 6, &n, nullptr);
  CloseHandle(f);
  ctltest::BoxRecorder boxes;
  Mark(w, {0, 1, 2});
  Command(w->HWindow, 10042);
  ctltest::Pump(30);
  PhxQViewManager* m = QViewManagerOf(album);
  ASSERT_EQ(1u, m->Viewers().size());
  EXPECT_EQ(w->Pane()->Entry(0), m->Viewers()[0]->Data().entry);
  EXPECT_EQ(1u, boxes.texts.size());
}

// Removing an entry from its album must close the viewer that shows it, since the viewer's state
// points to the entry. The window is checked without pumping: the close has to be finished when
// DeleteItem returns.
TEST_F(QuickViewer, TheEntryGoingClosesItsViewer) {
  PhxCategory* album = Folder(2);
  PhxWind2* w = Show(album);
  PhxQViewControl* v = OpenOne(w, 1);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  PhxItemInfo* e = w->Pane()->Entry(1);
  w->Pane()->Reload();
  album->DeleteItem(e);
  w->Pane()->Reload();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(0, QViewManagerOf(album)->Count());
}

// ---- zoom, title and placement ---------------------------------------------------------------------

TEST_F(QuickViewer, FullScreenTitleAndZoomSteps) {
  PhxWind2* w = Show(Folder(1, 200, 100));
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  PhxQViewFrame* f = v->Frame();
  EXPECT_TRUE(f->IsFullScreen());
  // The client window covers the screen; the frame's borders and caption lie outside it.
  RECT client;
  // It is the client that has to match the screen exactly, from (0, 0) to the screen's size, so
  // the frame's own rectangle is not compared.
  GetWindowRect(v->Client()->HWindow, &client);
  EXPECT_EQ(0, client.left);
  EXPECT_EQ(0, client.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), client.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), client.bottom);
  EXPECT_TRUE(v->Data().fitMode);
  // The commands from 25024 to 25032 run from x16 down to 1/16, so 25028 is x1 and 25030 is 1/4.
  // Choosing a step by hand also ends the fit mode.
  struct Step {
    UINT command;
    const char* title;
  } steps[] = {{25028, "0.bmp (x1)"}, {25030, "0.bmp (1/4)"}, {25024, "0.bmp (x16)"}};
  for (const Step& s : steps) {
    Command(h, s.command);
    EXPECT_EQ(s.title, Title(h));
    EXPECT_FALSE(v->Data().fitMode);
  }
  // NextZoomIn answers 0 for 16, which must leave the zoom alone and not be taken for a step.
  Command(h, 25005);  // no step beyond 16
  EXPECT_EQ(16, v->Data().zoom);
  Command(h, 25023);  // fit again
  EXPECT_TRUE(v->Data().fitMode);
  // V: from 1 to the other zoom (8 at first); from 4 to 1 and back to 4.
  Command(h, 25028);
  // V switches between 1 and a remembered step. At 1 it goes to the initial 8; at 4 it goes to 1
  // and remembers the 4, which the next V brings back.
  SendMessageA(h, WM_KEYDOWN, 'V', 0);
  EXPECT_EQ(8, v->Data().zoom);
  Command(h, 25026);
  SendMessageA(h, WM_KEYDOWN, 'V', 0);
  EXPECT_EQ(1, v->Data().zoom);
  SendMessageA(h, WM_KEYDOWN, 'V', 0);
  EXPECT_EQ(4, v->Data().zoom);
  SendMessageA(h, WM_KEYDOWN, 'O', 0);
  EXPECT_EQ(2, v->Data().zoom);
  Command(h, 25028);
  SendMessageA(h, WM_KEYDOWN, 'O', 0);
  EXPECT_EQ(-2, v->Data().zoom);
  SendMessageA(h, WM_KEYDOWN, 'I', 0);
  EXPECT_EQ(1, v->Data().zoom);
  SendMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0);
  ctltest::Pump(20);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(QuickViewer, AWindowedFrameGrowsOnlyToTheWorkArea) {
  PhxCategory* album = Folder(1, 100, 60);
  PhxWind2* w = Show(album);
  PhxQViewManager* m = QViewManagerOf(album);
  // Made as the registry makes it, without the full-screen placement.
  auto* v = new PhxQViewControl(m, w->Pane()->Entry(0), album);
  SetWindowPos(v->FrameHandle(), nullptr, 10, 10, 120, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  const HWND h = v->FrameHandle();
  Command(h, 25000);
  RECT work;
  GetWorkArea(work);
  RECT r;
  POINT centre{5, 5};
  // At x1 the picture is 100 pixels wide, less than the frame's least width, so the width must
  // come out as 240.
  v->SetZoom(1, centre);
  GetWindowRect(h, &r);
  EXPECT_EQ(240, r.right - r.left) << "a small picture keeps the frame 240 wide";
  EXPECT_EQ(10, r.left);
  // At x16 the picture would need 1600 by 960 pixels. The frame keeps its left and top at 10 and
  // grows right and down only as far as the work area goes.
  v->SetZoom(16, centre);
  GetWindowRect(h, &r);
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);
  EXPECT_EQ(10, r.top);
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, m->Count());
}

TEST_F(QuickViewer, PageDownScrollsAHundredPixelsUpToTheLastPage) {
  PhxWind2* w = Show(Folder(1, 100, 60));
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  Command(v->FrameHandle(), 25024);  // x16: 1600 x 960 on a 1024 x 768 screen
  const HWND client = v->Client()->HWindow;
  const RECT in = v->Client()->Inner();
  // The greatest scroll position: the picture's 60 rows at x16 make 960 pixels, less the height
  // that is visible inside the margins.
  const int last = 960 - (in.bottom - in.top);
  v->Data().scroll.y = 0;
  v->Client()->Layout();
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    SendMessageA(client, WM_VSCROLL, SB_PAGEDOWN, 0);
    seen.push_back(v->Data().scroll.y);
  }
  // Each page moves 100 pixels until the limit cuts it short. The second value is a plain 200, so
  // the test relies on an inner height of at most 760.
  EXPECT_EQ((std::vector<int>{100, 200, std::min(300, last), std::min(400, last)}), seen);
  // Three more pages are sent past the end; the position must stay at the limit. One line back
  // then takes 10 pixels off it.
  for (int i = 0; i < 3; ++i) SendMessageA(client, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(last, v->Data().scroll.y);
  SendMessageA(client, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(last - 10, v->Data().scroll.y);
}

// ---- selection and copy -------------------------------------------------------------------------

TEST_F(QuickViewer, SelectionsAreNormalisedSquaredAndCopied) {
  PhxWind2* w = Show(Folder(1, 60, 40));
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  Command(h, 25028);  // x1
  Command(h, 25001);
  ASSERT_EQ(25001, v->Data().tool);
  const HWND child = v->Child()->HWindow;
  ASSERT_TRUE(IsWindow(child));
  // Turns picture pixels into the picture window's coordinates through the viewer's own mapping,
  // so the test does not depend on where the picture lies in the window.
  auto at = [&](int x, int y) {
    const POINT p = v->Child()->ToWindow(POINT{x, y});
    return MAKELPARAM(p.x, p.y);
  };
  // Shift squares 30 across and 10 down into 30 by 30.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 5));
  // From the anchor (10, 5) the mouse goes 30 across and 10 down. Squaring lengthens the shorter
  // side to 30, so y ends at 35.
  SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(40, 15));
  EXPECT_EQ(40, v->Data().selection[2]);
  EXPECT_EQ(35, v->Data().selection[3]);
  // The button comes up at (40, 15) without Shift, yet the selection still ends at y 35: what the
  // last move set is what counts.
  SendMessageA(child, WM_LBUTTONUP, 0, at(40, 15));
  EXPECT_TRUE(v->Data().hasSelection);
  EXPECT_EQ((std::vector<int32_t>{10, 5, 40, 35}), std::vector<int32_t>(v->Data().selection, v->Data().selection + 4));
  // A click outside drops it; one dragged backwards ends normalised and inside the picture.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(55, 38));
  // The point (55, 38) lies outside the selection from (10, 5) to (40, 35), so pressing there is
  // enough to drop it.
  EXPECT_FALSE(v->Data().hasSelection);
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(50, 30));
  SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, at(20, 8));
  SendMessageA(child, WM_LBUTTONUP, 0, at(20, 8));
  // The drag ran from (50, 30) back to (20, 8). On release the lesser corner comes first; during
  // the drag the anchor does.
  EXPECT_EQ((std::vector<int32_t>{20, 8, 50, 30}), std::vector<int32_t>(v->Data().selection, v->Data().selection + 4));
  SendMessageA(h, WM_COMMAND, 25007, 0);
  // One pixel, copied with Ctrl+C: the clipboard holds a 1 x 1 DIB of that pixel.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(7, 3));
  // Pressing and releasing on the same pixel selects that one pixel, since both ends belong to the
  // selection.
  SendMessageA(child, WM_LBUTTONUP, 0, at(7, 3));
  ASSERT_TRUE(v->Data().hasSelection);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard is emptied so that a DIB left by something else cannot satisfy the check below.
  EmptyClipboard();
  CloseClipboard();
  EXPECT_TRUE(v->CopySelection());
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(nullptr, dib);
  auto* head = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  ASSERT_NE(nullptr, head);
  EXPECT_EQ(1, head->biWidth);
  EXPECT_EQ(1, head->biHeight);
  EXPECT_EQ(24, head->biBitCount);
  // At 24 bits without compression no colour table follows the header, so the pixels begin right
  // after biSize bytes.
  const auto* px = reinterpret_cast<const uint8_t*>(head) + head->biSize;
  // The colour is 0x274360. A DIB stores the lowest byte first, so the bytes must be 0x60, 0x43
  // and 0x27.
  const uint32_t want = Colour(7, 3);
  EXPECT_EQ(want & 0xFF, px[0]);
  EXPECT_EQ((want >> 8) & 0xFF, px[1]);
  EXPECT_EQ((want >> 16) & 0xFF, px[2]);
  GlobalUnlock(dib);
  CloseClipboard();
  // The command copies and drops the selection.
  Command(h, 25002);
  EXPECT_FALSE(v->Data().hasSelection);
}

// ---- the file watch ---------------------------------------------------------------------------------

TEST_F(QuickViewer, AChangedFileIsShownAnewAndAMissingOneRetried) {
  PhxWind2* w = Show(Folder(1, 60, 40));
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  Command(h, 25027);  // x2
  const PhxDrawPicture* before = v->Data().picture;
  const std::string path = w->Pane()->Entry(0)->FullPath();
  Sleep(20);
  catalogtest::WriteBmp24(path, 60, 40, [](int, int) { return uint32_t(0x0000FF); });
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  // File times count units of 100 nanoseconds, so 20000000 of them move the time 2 seconds ahead.
  // The change is then visible even where file times are kept coarsely.
  reinterpret_cast<ULARGE_INTEGER*>(&later)->QuadPart += 20000000;
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(f, nullptr, nullptr, &later);
  CloseHandle(f);
  // A new address shows that the picture was read again. Zoom and title are checked next, because
  // reading anew must not reset the step.
  EXPECT_TRUE(ctltest::PumpUntil([&] { return v->Data().picture != before; }, 2500));
  EXPECT_EQ(2, v->Data().zoom);
  EXPECT_EQ("0.bmp (x2)", Title(h));
  // Gone: the viewer stays with its picture and tries again at every tick.
  const PhxDrawPicture* shown = v->Data().picture;
  DeleteFileA(path.c_str());
  // The pumping gives the watch 3.3 seconds to notice the missing file. The viewer must neither
  // close nor let go of the picture it has.
  ctltest::Pump(3300);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(shown, v->Data().picture);
}

// ---- context menu ------------------------------------------------------------------------------------

std::string MenuText(HMENU m, UINT id) {
  char text[128] = {};
  // An absent command gives an empty string, so comparing with "" tests that the item is not in
  // the menu.
  return GetMenuStringA(m, id, text, sizeof text, MF_BYCOMMAND) > 0 ? text : "";
}

// Three albums with one viewer each: a folder album offers to delete the picture, a reference
// album to take it out of the album, and a parts album offers no deletion in this menu.
// BuildContextMenu makes a new menu each time, which the test must destroy.
TEST_F(QuickViewer, TheContextMenuFollowsTheAlbumKind) {
  PhxCategory* folder = Folder(2);
  PhxWind2* w = Show(folder);
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  HMENU m = v->BuildContextMenu();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ("画像削除(&D)\tDel", MenuText(m, 25014));
  EXPECT_EQ("", MenuText(m, 25002)) << "no copy without a selection";
  EXPECT_EQ("", MenuText(m, 25007));
  EXPECT_NE("", MenuText(m, 25019));
  EXPECT_TRUE(GetMenuState(m, 25003, MF_BYCOMMAND) & MF_CHECKED) << "full screen takes the scroll tool";
  DestroyMenu(m);
  // This command leaves a selection behind, and with one the menu built next has to offer copying.
  Command(v->FrameHandle(), 25004);
  m = v->BuildContextMenu();
  EXPECT_EQ("コピー(&C)\tCtrl+C", MenuText(m, 25002));
  DestroyMenu(m);

  PhxCategory* reference = Reference({w->Pane()->Entry(1)->FullPath()});
  PhxWind2* rw = Show(reference);
  PhxQViewControl* rv = OpenOne(rw, 0);
  ASSERT_NE(nullptr, rv);
  m = rv->BuildContextMenu();
  EXPECT_EQ("アルバム抹消(&D)\tDel", MenuText(m, 25014));
  EXPECT_EQ("", MenuText(m, 25019));
  DestroyMenu(m);

  const std::string library = place->place.Folder("部品") + "\\部品.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "試験部品"));
  ImageRecord picture{};
  catalogtest::MakePicture24(picture, 20, 10, Colour);
  AddPictureToPartsFile(library.c_str(), "丸", picture);
  // The library file has the picture by now, so the record in memory is freed before the album is
  // made from the file.
  FreeImage(picture);
  PhxCategory* parts = place->catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(nullptr, parts);
  PhxWind2* pw = Show(parts);
  PhxQViewControl* pv = OpenOne(pw, 0);
  ASSERT_NE(nullptr, pv);
  m = pv->BuildContextMenu();
  EXPECT_EQ("", MenuText(m, 25014));
  EXPECT_FALSE(pv->Frame()->IsCommandEnabled(10601)) << "no image adjustments for parts";
  DestroyMenu(m);
}

// ---- deleting ----------------------------------------------------------------------------------------

TEST_F(QuickViewer, DeletingARemovedReferenceCanBeUndoneAndKeepsOtherMarks) {
  PhxCategory* folder = Folder(3);
  PhxWind2* fw = Show(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) paths.push_back(fw->Pane()->Entry(i)->FullPath());
  PhxCategory* reference = Reference(paths);
  PhxWind2* w = Show(reference);
  PhxQViewControl* v = OpenOne(w, 1);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  PhxItemInfo* shown = v->Data().entry;
  // OpenOne had marked entry 1. The marks are moved to its neighbours, so that a deletion going by
  // the marks instead of the viewer's photo would take the wrong entries.
  Mark(w, {0, 2});
  SendMessageA(h, WM_KEYDOWN, VK_DELETE, 0);
  ctltest::Pump(50);
  EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(2, w->Pane()->Count());
  // Entries 0 and 1 are now the former 0 and 2, and both must still carry their marks.
  EXPECT_TRUE(w->Pane()->Entry(0)->IsMarked());
  EXPECT_TRUE(w->Pane()->Entry(1)->IsMarked());
  EXPECT_EQ(2, w->Pane()->MarkedCount());
  ASSERT_NE(nullptr, place->catalog.LastCommand());
  place->catalog.LastCommand()->Undo();
  ASSERT_EQ(3, w->Pane()->Count());
  // The comparison is by address: undoing has to put the same entry object back in its old place,
  // not a new one for the same file.
  EXPECT_EQ(shown, w->Pane()->Entry(1));
}

TEST_F(QuickViewer, DeletingAFolderPhotoAsksTheShell) {
  PhxCategory* folder = Folder(2);
  PhxWind2* w = Show(folder);
  const std::string path = w->Pane()->Entry(1)->FullPath();
  // The refusal comes first, because the acceptance removes the file that both rounds need.
  for (bool yes : {false, true}) {
    PhxQViewControl* v = OpenOne(w, 1);
    ASSERT_NE(nullptr, v);
    const HWND h = v->FrameHandle();
    // The command does not return while the question is open, so the answer has to come from the
    // second function, which is given the box.
    const bool asked = ctltest::WhileModal([&] { SendMessageA(h, WM_COMMAND, 25014, 0); },
                                           [&](HWND box) { SendMessageA(box, WM_COMMAND, yes ? IDYES : IDNO, 0); });
    EXPECT_TRUE(asked);
    ctltest::Pump(50);
    if (!yes) {
      EXPECT_TRUE(IsWindow(h));
      EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
      EXPECT_EQ(2, w->Pane()->Count());
      // Closed so that the next round starts with a viewer of its own.
      SendMessageA(h, WM_CLOSE, 0, 0);
    } else {
      EXPECT_FALSE(IsWindow(h));
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "the file left its folder";
      EXPECT_EQ(1, w->Pane()->Count());
    }
  }
}

// ---- deleting a part -----------------------------------------------------------------------

std::vector<std::string> gDeleteBoxes;
// What the box answers next. The tests set it before each call and clear the recorded texts, so
// that every check sees the boxes of one call only.
int gDeleteAnswer = IDNO;
int AnswerDeleteBox(HWND, const char* text, const char*, UINT) {
  gDeleteBoxes.push_back(text);
  return gDeleteAnswer;
}

// A viewer's part is deleted from its library after the question 12900, which names the part
// cut at 50 bytes; No keeps it. A read-only library refuses with 12306, a part gone from
// its library meanwhile gives 12308, and Shift takes the references to it along. The marks of
// the album pane stay (the parts album's kind, not its thumbnail size, allows the deletion).
TEST_F(QuickViewer, DeletingAPartAsksAndRefusesAsItsLibraryAllows) {
  const std::string library = place->place.Folder("部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  ImageRecord made{};
  catalogtest::MakePicture24(made, 30, 20, Colour);
  const std::string longName(24, 'a');  // the longest name a part keeps
  for (const char* name : {longName.c_str(), "二", "三"}) AddPictureToPartsFile(library.c_str(), name, made);
  FreeImage(made);
  PhxCategory* parts = place->catalog.NewPartsAlbum(library.c_str(), nullptr);
  ASSERT_NE(nullptr, parts);
  // These checks pin down the setting: the album has small thumbnails and still allows removal, so
  // the deletions below cannot succeed because of the thumbnail size.
  ASSERT_EQ(0u, parts->Record().flags & 0x02) << "small thumbnails";
  ASSERT_NE(0u, parts->Capabilities() & kCanRemoveEntries) << parts->Capabilities();
  ASSERT_TRUE(parts->CheckReachable(false));
  PhxWind2* w = Show(parts);
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(3, w->Pane()->Count());
  SetMessageBoxFunction(AnswerDeleteBox);
  // A failing ASSERT leaves the test early; the destructor still takes the replacement box
  // function away.
  struct Restore {
    ~Restore() { SetMessageBoxFunction(nullptr); }
  } restore;
  // Looks the entry up anew at every use, since a rescan of the library may replace the entries
  // and leave old pointers behind.
  const auto partNamed = [&](const std::string& name) -> PhxItemInfo* {
    for (int i = 0; i < w->Pane()->Count(); ++i)
      if (name == w->Pane()->Entry(i)->Record().name) return w->Pane()->Entry(i);
    return nullptr;
  };
  // Opens the library file afresh each time, so it counts what is in the file and not what the
  // album believes.
  const auto libraryCount = [&] { return PhxParts(library.c_str(), 0).Count(); };

  ASSERT_NE(nullptr, partNamed(longName));
  // No: the part stays; the question names it (a longer name, as a file has, is cut to 50
  // bytes with its ellipsis).
  gDeleteBoxes.clear();
  gDeleteAnswer = IDNO;
  EXPECT_FALSE(DeletePhotoFromViewer(parts, partNamed(longName), nullptr));
  ASSERT_EQ(1u, gDeleteBoxes.size());
  EXPECT_EQ("部品 '" + longName + "' を削除します。元に戻すことはできません。\nよろしいですか？", gDeleteBoxes[0]);
  // The limit of 50 bytes includes the dots: 47 letters and 3 dots. The name of 24 letters above
  // fits and appears whole.
  EXPECT_EQ("部品 '" + std::string(47, 'b') + "...' を削除します。元に戻すことはできません。\nよろしいですか？",
            DeleteQuestionText(kPartsAlbum, 1, 3, std::string(60, 'b').c_str()));
  EXPECT_EQ(3, libraryCount());

  // Yes with another part marked: the part goes, the mark stays.
  Mark(w, {0});
  const std::string marked = w->Pane()->Entry(0)->Record().name;
  PhxItemInfo* two = partNamed("二");
  // Makes sure that the marked part is not the one about to be deleted; otherwise the check of the
  // mark would prove nothing.
  ASSERT_NE(marked, "二");
  gDeleteBoxes.clear();
  gDeleteAnswer = IDYES;
  EXPECT_TRUE(DeletePhotoFromViewer(parts, two, nullptr));
  EXPECT_EQ(2, libraryCount());
  EXPECT_EQ(nullptr, partNamed("二"));
  ASSERT_NE(nullptr, partNamed(marked));
  EXPECT_TRUE(partNamed(marked)->IsMarked());

  // Gone from its library behind the album's back: 12308 (the rescan after the question lets
  // go of its entry, which the deletion then must not use).
  PhxItemInfo* three = partNamed("三");
  ASSERT_NE(nullptr, three);
  {
    // Opened for writing in a block of its own, so this object is gone before the album's deletion
    // opens the library.
    PhxParts writable(library.c_str(), 1);
    writable.Delete(writable.IndexOfSlot(three->Record().partSlot));
  }
  gDeleteBoxes.clear();
  EXPECT_FALSE(DeletePhotoFromViewer(parts, three, nullptr));
  ASSERT_FALSE(gDeleteBoxes.empty());
  // The last box counts, because the question comes before the message that the part is missing.
  EXPECT_EQ("該当する部品がありません。", gDeleteBoxes.back());

  // A read-only library: 12306, nothing asked.
  SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_READONLY);
  gDeleteBoxes.clear();
  EXPECT_FALSE(DeletePhotoFromViewer(parts, partNamed(longName), nullptr));
  // A single box, although the answer is set to yes: the refusal comes in place of the question,
  // not after it.
  ASSERT_EQ(1u, gDeleteBoxes.size());
  EXPECT_EQ("この部品ファイルが書き込み禁止のため、削除できません。", gDeleteBoxes[0]);
  SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Of the three parts only the one with the long name is left, two having gone by the album and
  // one directly from the library.
  EXPECT_EQ(1, libraryCount());

  // With Shift held the reference album that holds the part loses it too.
  PhxCategory* reference = place->catalog.NewReferenceAlbum();
  auto references = std::make_unique<PhxPane>(nullptr, &place->catalog, reference);
  // Marks exactly this part, so that the copy puts one reference into the other album.
  for (int i = 0; i < w->Pane()->Count(); ++i) w->Pane()->Entry(i)->SetMarked(w->Pane()->Entry(i) == partNamed(longName));
  w->Pane()->Reload();
  CopyPhotosToPane(w->Pane(), references.get());
  ASSERT_EQ(1, references->Count()) << "the part is referred to";
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit of a key's state means that it is down. SetKeyboardState changes this thread's
  // own table, which is where the deletion can see Shift without a real key press.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  gDeleteBoxes.clear();
  const bool deleted = DeletePhotoFromViewer(parts, partNamed(longName), nullptr);
  // Shift is let go before the results are checked, so that a failing check cannot leave it held
  // for later tests.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(0, libraryCount());
  references->RefillFromAlbum();
  EXPECT_EQ(0, references->Count()) << "the reference went with the part";
}

// ---- launched players -----------------------------------------------------------------------

// The movie opener of these tests: every entry opens in the stand-in player, titled with the
// entry's name; the test keeps a handle of each player to end it.
bool gStubbornPlayer = false;
std::vector<HANDLE> gPlayers;
// The registry closes the handles it receives, so the test makes a duplicate to watch and end the
// process by. A failed start answers false, and Open would then treat the entry as a photo.
// Waiting for the player to become idle gives it time to show its window, which the registry must
// find to bring the player back.
int OpenInStandInPlayer(PhxItemInfo* entry, PROCESS_INFORMATION* info) {
  const std::string exe = suitetest::ProgramFolder() + "\\phxpanels_player_standin.exe";
  const std::string line = "\"" + exe + "\" " + entry->Record().name + (gStubbornPlayer ? " /stubborn" : "");
  if (!driver::StartProcess(exe, line, "", info)) return false;
  HANDLE own = nullptr;
  DuplicateHandle(GetCurrentProcess(), info->hProcess, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
  gPlayers.push_back(own);
  WaitForInputIdle(info->hProcess, 10000);
  return true;
}

// The visible window of the player that is titled with the name, or null.
HWND PlayerWindow(const char* name) {
  HWND w = FindWindowA("MoviePlayerStandIn", name);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// Waits up to 10 seconds, since closing a player only asks it to end and its process goes some
// time later.
bool Ended(HANDLE process) { return WaitForSingleObject(process, 10000) == WAIT_OBJECT_0; }

// A movie entry starts its player, and the registry counts, brings back, closes and forgets
// the players: one that will not close stays running but leaves the list with CloseAll, and
// one that ended by itself is no longer counted.
TEST_F(QuickViewer, LaunchedPlayersAreCountedClosedAndForgotten) {
  PhxCategory* album = Folder(2);
  PhxWind2* w = Show(album);
  ASSERT_NE(nullptr, w);
  PhxItemInfo* first = w->Pane()->Entry(0);
  PhxItemInfo* second = w->Pane()->Entry(1);
  PhxQViewManager* m = QViewManagerOf(album);
  ASSERT_NE(nullptr, m);
  gPlayers.clear();
  gStubbornPlayer = false;
  // The players end and the opener goes with the test, whatever stops it.
  struct Players {
    // Installs the opener for this test only. The destructor also runs after a failed ASSERT: it
    // ends the players still running, among them the stubborn ones the registry has let go, and
    // closes the duplicated handles.
    Players() { SetMovieOpener(OpenInStandInPlayer); }
    ~Players() {
      SetMovieOpener(nullptr);
      for (HANDLE p : gPlayers) {
        TerminateProcess(p, 0);
        WaitForSingleObject(p, 5000);
        CloseHandle(p);
      }
      gPlayers.clear();
    }
  } players;

  ASSERT_TRUE(m->Open(first, album));
  ASSERT_EQ(1u, gPlayers.size());
  EXPECT_EQ(1, m->Count());
  EXPECT_NE(nullptr, PlayerWindow(first->Record().name));
  EXPECT_TRUE(m->Viewers().empty()) << "a player, not a quick viewer";
  // The second call finds the running player by its entry and then by its window, so the opener is
  // not called and the number of players stays at 1.
  ASSERT_TRUE(m->Open(first, album));
  EXPECT_EQ(1u, gPlayers.size()) << "the running player is brought back, no second one started";
  ASSERT_TRUE(m->Open(second, album));
  ASSERT_EQ(2u, gPlayers.size());
  EXPECT_EQ(2, m->Count());

  // The frontmost one stays.
  SetForegroundWindow(PlayerWindow(second->Record().name));
  ctltest::Pump(50);
  // The second player is in front, so the first is the one asked to close. It was started first,
  // which makes it gPlayers[0].
  m->KeepFrontmost();
  EXPECT_TRUE(Ended(gPlayers[0])) << "the player behind closes";
  EXPECT_EQ(1, m->Count());
  EXPECT_NE(nullptr, PlayerWindow(second->Record().name));
  m->CloseFor(second);
  EXPECT_TRUE(Ended(gPlayers[1]));
  EXPECT_EQ(0, m->Count());

  // A player that ended by itself is forgotten.
  ASSERT_TRUE(m->Open(first, album));
  ASSERT_EQ(3u, gPlayers.size());
  TerminateProcess(gPlayers[2], 0);
  // TerminateProcess returns before the process is gone. Without this wait the registry could
  // still find it active and count it.
  ASSERT_TRUE(Ended(gPlayers[2]));
  EXPECT_EQ(0, m->Count());

  // One that will not close: CloseFor leaves it running without its entry, CloseAll lets
  // it go from the list.
  gStubbornPlayer = true;
  ASSERT_TRUE(m->Open(first, album));
  ASSERT_EQ(4u, gPlayers.size());
  m->CloseFor(first);
  ctltest::Pump(100);
  // The player ignored the close, so waiting for its end must time out. It is still counted,
  // because its record stays while the process runs.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(gPlayers[3], 200)) << "it refused";
  EXPECT_EQ(1, m->Count());
  ASSERT_TRUE(m->Open(first, album));
  // CloseFor took the entry from the old record, so Open no longer matches it. With the new player
  // there are five started in all and two in the list.
  EXPECT_EQ(5u, gPlayers.size()) << "the player kept no entry: the photo starts a new one";
  EXPECT_EQ(2, m->Count());
  m->CloseAll();
  // Both stubborn players still run, but CloseAll drops their records without waiting, so nothing
  // is left to count.
  EXPECT_EQ(0, m->Count());
}

// Deleting from a viewer needs the album's window; without one the call must answer false and
// leave the file where it is. The path is copied before the window closes, and the items are
// loaded again afterwards because the old entry pointer may no longer be used.
TEST_F(QuickViewer, NothingIsDeletedWithoutAnAlbumWindow) {
  PhxCategory* folder = Folder(1);
  PhxWind2* w = Show(folder);
  PhxItemInfo* e = w->Pane()->Entry(0);
  const std::string path = e->FullPath();
  const HWND window = w->HWindow;
  space->CloseWind(w);
  ctltest::Pump(20);
  ASSERT_FALSE(IsWindow(window));
  folder->LoadItems();
  EXPECT_FALSE(DeletePhotoFromViewer(folder, folder->Items().First(), nullptr));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  // Unloads what the test loaded itself, as albums that are not shown are kept.
  folder->DeleteAllItems();
}

// ---- the album window -------------------------------------------------------------------------------

TEST_F(QuickViewer, TheFocusFrameIsDrawnWhileTheWindowHoldsTheFocus) {
  PhxWind2* w = Show(Folder(1));
  ASSERT_NE(nullptr, w);
  EXPECT_TRUE(GetWindowLongA(w->HWindow, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  ShowWindow(frame->HWindow, SW_SHOW);
  SetForegroundWindow(frame->HWindow);
  SetFocus(w->Pane()->HWindow);
  ASSERT_TRUE(w->HoldsFocus());
  // Repaints the frame at once, so that the pixel read next is not an old one. The window's own DC
  // is needed because the point (1, 1) lies in the border, outside the client area.
  RedrawWindow(w->HWindow, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetWindowDC(w->HWindow);
  const COLORREF focused = GetPixel(dc, 1, 1);
  ReleaseDC(w->HWindow, dc);
  EXPECT_EQ(FocusFrameColor(), focused);
  // The focus leaves the window (the client layout itself would hand it back to the pane).
  SetFocus(nullptr);
  ASSERT_FALSE(w->HoldsFocus());
  RedrawWindow(w->HWindow, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  dc = GetWindowDC(w->HWindow);
  EXPECT_NE(FocusFrameColor(), GetPixel(dc, 1, 1));
  ReleaseDC(w->HWindow, dc);
}

// Bits 0x18 of the record's flags hold the turn. The first command takes the marked entries from 0
// to 8 and leaves the unmarked one alone; the second takes them back to 0.
TEST_F(QuickViewer, RotationTurnsTheMarkedPhotos) {
  PhxWind2* w = Show(Folder(3));
  Mark(w, {0, 2});
  Command(w->HWindow, 10096);
  EXPECT_EQ(8u, w->Pane()->Entry(0)->Record().flags & 0x18);
  EXPECT_EQ(0u, w->Pane()->Entry(1)->Record().flags & 0x18);
  EXPECT_EQ(8u, w->Pane()->Entry(2)->Record().flags & 0x18);
  Command(w->HWindow, 10097);
  EXPECT_EQ(0u, w->Pane()->Entry(0)->Record().flags & 0x18);
}

// A name whose second byte is the path separator's (表 95 5C, ソ 83 5C, 能 94 5C) leaves its
// folder whole: the jump finds the photo's folder album.
TEST_F(QuickViewer, TheJumpFindsPhotosWhoseNamesHoldTheSeparatorByte) {
  // The folder's own name starts with such a character too, so splitting the path at the last 5C
  // byte would go wrong in the folder part as well as in the file name.
  const std::string folder = place->place.Folder("表紙の写真");
  const char* const names[] = {"表紙.bmp", "ソナタ.bmp", "能.bmp"};
  for (const char* name : names) catalogtest::WriteBmp24(folder + "\\" + name, 4, 4, Colour);
  PhxCategory* album = place->catalog.NewFolderAlbum("表紙の写真", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  PhxWind2* fw = Show(album);
  ASSERT_NE(nullptr, fw);
  PhxCategory* reference = place->catalog.NewReferenceAlbum();
  for (const char* name : names) {
    const std::string path = folder + "\\" + name;
    PhxItemInfo* ref = reference->AddPicture(path.c_str());
    ASSERT_NE(nullptr, ref) << name;
    PhxItemInfo* found = nullptr;
    EXPECT_EQ(album, PhxWind2::SourceAlbumOf(&place->catalog, ref, &found)) << name;
    ASSERT_NE(nullptr, found) << name;
    // The entry found must have the whole path. The right album alone would not show that the name
    // was split correctly.
    EXPECT_EQ(path, found->FullPath()) << name;
  }
}

TEST_F(QuickViewer, TheJumpFindsTheReferredPhotoOrSaysItsAlbumIsMissing) {
  PhxCategory* folder = Folder(3);
  PhxWind2* fw = Show(folder);
  const std::string path = fw->Pane()->Entry(2)->FullPath();
  PhxItemInfo* found = nullptr;
  PhxCategory* reference = place->catalog.NewReferenceAlbum();
  PhxItemInfo* ref = reference->AddPicture(path.c_str());
  // The photo is found by its path: the reference's entry is a different object from the folder's,
  // and the result has to be the folder's own entry.
  EXPECT_EQ(folder, PhxWind2::SourceAlbumOf(&place->catalog, ref, &found));
  EXPECT_EQ(fw->Pane()->Entry(2), found);
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // A file in a folder that none of the catalog's albums covers, so the reference is valid but has
  // no album to jump to.
  const std::string elsewhere = std::string(temp) + "qv_elsewhere.bmp";
  catalogtest::WriteBmp24(elsewhere, 4, 4, Colour);
  PhxCategory* lonely = Reference({elsewhere});
  PhxWind2* w = Show(lonely);
  Mark(w, {0});
  ctltest::BoxRecorder boxes;
  Command(w->HWindow, 10098);
  ASSERT_EQ(1u, boxes.texts.size());
  EXPECT_EQ("元画像の所属する分類が見つかりませんでした。", boxes.texts[0]);
  DeleteFileA(elsewhere.c_str());
}

// ---- the retouch program ------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  auto b = suitetest::ReadAll(path);
  return std::string(b.begin(), b.end());
}

// Waits up to 10 seconds, 500 times 20 ms, for the file to appear. The 50 ms after that let the
// other process finish writing, because the file exists before its text is complete.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
  Sleep(50);
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Looks for the window again in each round, as several may be open, and gives up after 250 rounds
// of 20 ms.
void CloseRetouchWindows() {
  for (int i = 0; i < 250; ++i) {
    HWND w = FindRetouchWindow();
    if (!w) return;
    PostMessageA(w, WM_CLOSE, 0, 0);
    Sleep(20);
  }
}

TEST_F(QuickViewer, ThePhotoGoesToTheRetouchProgramWithItsTurnAndAdjustment) {
  suitetest::TempFolder programs("修整");
  const std::string rtx = programs.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe").c_str(), rtx.c_str(), FALSE));
  SetProgramFilePath(programs.File("PHX.EXE").c_str());
  ForgetProgramPaths();
  PhxCategory* folder = Folder(2);
  PhxWind2* w = Show(folder);
  // The turn is set before the viewer opens, and the angle expected in the command lines is read
  // from the same entry.
  w->Pane()->Entry(1)->SetRotation(8);
  PhxQViewControl* v = OpenOne(w, 1);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  const std::string path = w->Pane()->Entry(1)->FullPath();
  const double degrees = w->Pane()->Entry(1)->GetRotationDegrees();
  // The first command passes the file with its turn, the second adds the adjustment 0x08, and
  // printing passes /p and the plain path without a turn.
  struct Case {
    UINT command;
    std::string line;
  } cases[] = {
      {25011, BuildRetouchCommandLine(rtx, nullptr, BuildRetouchArgument(path.c_str(), degrees, 0).c_str())},
      {10604, BuildRetouchCommandLine(rtx, nullptr, BuildRetouchArgument(path.c_str(), degrees, 0x08).c_str())},
      {25012, BuildRetouchCommandLine(rtx, "/p", path.c_str())},
  };
  for (const Case& c : cases) {
    // Removes the record of the previous round; otherwise the wait would end at once and the old
    // command line would be compared.
    DeleteFileA((rtx + ".cmdline").c_str());
    Command(h, c.command);
    ASSERT_TRUE(WaitForFile(rtx + ".cmdline")) << c.command;
    EXPECT_EQ(c.line, ReadText(rtx + ".cmdline")) << c.command;
    CloseRetouchWindows();
  }
  // The expected lines come from the same functions as the real ones, so this looks directly at
  // the text for the turn's argument.
  EXPECT_NE(std::string::npos, cases[0].line.find(" /nologo \"/R"));
  SetProgramFilePath(nullptr);
  ForgetProgramPaths();
}

std::vector<std::string> gQvBoxes;
int CaptureQvBox(HWND, const char* text, const char*, UINT) {
  gQvBoxes.push_back(text);
  return IDOK;
}
bool gQvPut = false;
// Stands in for the clipboard and takes over the document block, so it has to free it. Answering
// true lets the paste go on as if the picture had been put there.
bool RecordQvPicture(const ImageRecord&, HGLOBAL document, const char*) {
  if (document) GlobalFree(document);
  gQvPut = true;
  return true;
}

// A part shown in the quick viewer goes to the retouch program by pasting: the program is
// found under the foreground window, asked, and sent the paste with the picture on the
// clipboard. Without the paste targets nothing is found and 12806 says so. Printing it
// goes through a picture file staged in the sending folder.
TEST_F(QuickViewer, APartGoesToTheRetouchProgramByPasting) {
  suitetest::TempFolder programs("修整");
  const std::string rtx = programs.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe").c_str(), rtx.c_str(), FALSE));
  SetProgramFilePath(programs.File("PHX.EXE").c_str());
  ForgetProgramPaths();
  const std::string library = place->place.Folder("部品") + "\\花束.dlb";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花束"));
  ImageRecord made{};
  catalogtest::MakePicture24(made, 30, 20, Colour);
  AddPictureToPartsFile(library.c_str(), "一", made);
  FreeImage(made);
  PhxWind2* w = Show(place->catalog.NewPartsAlbum(library.c_str(), nullptr));
  ASSERT_NE(nullptr, w);
  PhxQViewControl* v = OpenOne(w, 0);
  ASSERT_NE(nullptr, v);
  const HWND h = v->FrameHandle();
  SetMessageBoxFunction(CaptureQvBox);
  gQvBoxes.clear();
  gQvPut = false;
  ClipboardSink sink;
  sink.picture = RecordQvPicture;
  // The sink in force is kept and put back at the end, because it outlives the test.
  const ClipboardSink before = GetClipboardSink();
  SetClipboardSink(sink);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPasteTargetsKey);
  // The retouch program runs behind the viewer (the stand-in's window stays hidden and is
  // put at the bottom, where a program the user left would be).
  ASSERT_TRUE(LaunchRetouchProgram(nullptr, nullptr, kWaitInputIdle, 10000));
  // The program has reported idle, but its window may come later; the loop waits up to 5 seconds
  // for it.
  for (int i = 0; i < 250 && !FindRetouchWindow(); ++i) Sleep(20);
  ASSERT_NE(nullptr, FindRetouchWindow());
  SetForegroundWindow(h);
  // The viewer must be the foreground window and the retouch window below it, because the search
  // runs downwards from the foreground. SWP_NOACTIVATE keeps the move from changing that.
  SetWindowPos(FindRetouchWindow(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  {
    // The targets exist only within this block. When the same command is sent again below, they
    // are gone and the retouch windows have been closed.
    PhxPasteLib targets;
    Command(h, 25011);
    EXPECT_TRUE(gQvBoxes.empty()) << (gQvBoxes.empty() ? "" : gQvBoxes[0]);
    EXPECT_TRUE(gQvPut) << "the part was put on the clipboard for the paste";
  }
  CloseRetouchWindows();
  gQvPut = false;
  Command(h, 25011);
  ASSERT_EQ(1u, gQvBoxes.size());
  // The viewer reports that the program is not running, and the clipboard must not have been
  // touched for a paste that cannot happen.
  EXPECT_EQ("Corvinaフォトレタッチが起動されていません。", gQvBoxes[0]);
  EXPECT_FALSE(gQvPut);
  CloseRetouchWindows();
  // Printing the part: it is staged as a picture file where the photos to send are staged,
  // printed from there and deleted after.
  DeleteFileA((rtx + ".cmdline").c_str());
  // The part has no file of its own, so a picture file named after it is expected in the sending
  // folder, and its path must be what /p is given.
  const std::string staged = SendFolder::Path() + "一.BMP";
  Command(h, 25012);
  ASSERT_TRUE(WaitForFile(rtx + ".cmdline"));
  EXPECT_EQ(BuildRetouchCommandLine(rtx, "/p", staged.c_str()), ReadText(rtx + ".cmdline"));
  CloseRetouchWindows();
  // The staged file goes only some time after the print command, so the test pumps messages for up
  // to 5 seconds until it has disappeared.
  EXPECT_TRUE(ctltest::PumpUntil([&] { return GetFileAttributesA(staged.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000));
  SetClipboardSink(before);
  SetMessageBoxFunction(nullptr);
  SetProgramFilePath(nullptr);
  ForgetProgramPaths();
}

// ---- slide frames ------------------------------------------------------------------------------------

TEST(SlideFrames, TheFirstFrameOfTheExactNameIsLoaded) {
  suitetest::TempFolder programs("縁");
  SetProgramFilePath(programs.File("PHX.EXE").c_str());
  ForgetProgramPaths();
  ImageRecord picture{};
  // Without a library file the load fails with 11501. A library that lacks the name gives 11500,
  // and 0 means that nothing was thrown.
  EXPECT_EQ(11501u, IdOf([&] { LoadSlideFramePicture(picture, "Frame"); }));
  const std::string library = SlideFrameLibraryPath();
  EXPECT_EQ(programs.File("frame\\slideframe.dlb"), library);
  CreateDirectoryA(programs.File("frame").c_str(), nullptr);
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "スライド用縁"));
  struct Part {
    const char* name;
    // Two parts share the name "Frame". The size tells them apart: 30 by 20 is the first and the
    // one that must be loaded.
    int w, h;
  } parts[] = {{"Frame", 30, 20}, {"Frame", 40, 10}, {"花", 12, 12}};
  for (const Part& p : parts) {
    ImageRecord made{};
    catalogtest::MakePicture24(made, p.w, p.h, Colour);
    AddPictureToPartsFile(library.c_str(), p.name, made);
    FreeImage(made);
  }
  // Names are compared with their case, so "frame" does not match "Frame". The failed load leaves
  // the record without pixels, so there is nothing to free.
  EXPECT_EQ(11500u, IdOf([&] { LoadSlideFramePicture(picture, "frame"); }));
  EXPECT_EQ(nullptr, picture.pixels);
  EXPECT_EQ(0u, IdOf([&] { LoadSlideFramePicture(picture, "Frame"); }));
  EXPECT_EQ(30, picture.width);
  EXPECT_EQ(20, picture.height);
  FreeImage(picture);
  EXPECT_EQ(0u, IdOf([&] { LoadSlideFramePicture(picture, "花"); }));
  EXPECT_EQ(12, picture.width);
  FreeImage(picture);
  SetProgramFilePath(nullptr);
  ForgetProgramPaths();
}

// ---- the dialog guard -------------------------------------------------------------------------------

TEST_F(QuickViewer, AViewersDialogDisablesTheOtherViewers) {
  PhxCategory* album = Folder(2);
  PhxWind2* w = Show(album);
  Mark(w, {0, 1});
  Command(w->HWindow, 10042);
  ctltest::Pump(30);
  PhxQViewManager* m = QViewManagerOf(album);
  ASSERT_EQ(2u, m->Viewers().size());
  // Static because the query is a plain function pointer: the lambda given for it cannot capture a
  // local variable.
  static PhxCategory* gActive = nullptr;
  gActive = album;
  SetDialogGuardAlbumQuery([]() { return gActive; });
  const HWND first = m->Viewers()[0]->FrameHandle(), second = m->Viewers()[1]->FrameHandle();
  // A dialog template in memory needs three words after its header. All zero they mean no menu,
  // the standard dialog class and no title.
  struct {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tpl{};
  tpl.t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  tpl.t.cx = 80;
  tpl.t.cy = 40;
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  std::vector<HWND> dialogs;
  dialogs.push_back(CreateDialogIndirectA(nullptr, &tpl.t, second, proc));
  ASSERT_NE(nullptr, dialogs[0]);
  // The dialog belongs to the second viewer, so that one is skipped and only the first is
  // disabled.
  EXPECT_FALSE(IsWindowEnabled(first));
  EXPECT_TRUE(IsWindowEnabled(second)) << "the dialog's own viewer stays";
  EXPECT_FALSE(IsWindowEnabled(gMain)) << "a viewer's dialog holds the main window off";
  // Another top-level window of the program is not let in front of the dialog.
  HWND other = CreateWindowA("STATIC", "他", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(dialogs[0]);
  // This window has no owner and is not a recorded dialog, so the guard refuses its activation and
  // gives the focus back to the dialog.
  SetActiveWindow(other);
  EXPECT_NE(other, GetActiveWindow());
  DestroyWindow(other);
  // With these ten there are eleven dialogs for ten slots. The later ones find more than one alive
  // and disable nothing again.
  for (int i = 1; i < 11; ++i) dialogs.push_back(CreateDialogIndirectA(nullptr, &tpl.t, second, proc));
  EXPECT_EQ(10, DialogGuardRecordCount()) << "an eleventh dialog is not recorded";
  // The viewers and the main window come back when the last recorded dialog goes; the unrecorded
  // eleventh has no part in that.
  for (HWND d : dialogs) DestroyWindow(d);
  EXPECT_EQ(0, DialogGuardRecordCount());
  EXPECT_TRUE(IsWindowEnabled(first));
  EXPECT_TRUE(IsWindowEnabled(gMain));
  // The album goes with the test, so the guard must not be able to ask for it afterwards.
  SetDialogGuardAlbumQuery(nullptr);
}

}  // namespace
