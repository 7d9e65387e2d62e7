// The effect chooser opened as its callers open it (effect::Dialog), here with no album window:
// the previews play between the white and the black backing. Keys, clicks, the scroll bar and
// the group list move the page and the selection; the page's cells replay reversed together.
#include "phx/slideshow/EffectChooser.h"

#include <gtest/gtest.h>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TFrameWindow.h"
#include "slidefiles/SlideTiming.h"
#include "rtxcom3/ScreenDither.h"

namespace {

struct Chooser {
  explicit Chooser(int current, bool palette = false) {
    ctltest::App();
    ForcePaletteScreen(palette);
    effect::RegisterEffectChooser();
    dialog = new effect::Dialog(nullptr, current, nullptr);
    dialog->Create();
    ShowWindow(dialog->HWindow, SW_SHOW);
  }
  ~Chooser() {
    if (dialog->HWindow) dialog->Destroy();
    delete dialog;
    ForcePaletteScreen(false);
  }
  effect::List& list() { return dialog->List(); }
  HWND groups() { return GetDlgItem(dialog->HWindow, effect::Dialog::kGroupsId); }
  void Key(UINT key) { SendMessageA(list().HWindow, WM_KEYDOWN, key, 0); }
  void Click(int x, int y) { SendMessageA(list().HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void ClickCell(int cell) {
    const RECT r = list().PictureRect(cell);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Scroll(int code) { SendMessageA(list().HWindow, WM_VSCROLL, MAKEWPARAM(code, 0), 0); }
  void ChooseGroup(int index) {
    SendMessageA(groups(), LB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dialog->HWindow, WM_COMMAND, MAKEWPARAM(effect::Dialog::kGroupsId, LBN_SELCHANGE), LPARAM(groups()));
  }
  effect::Dialog* dialog;
};

TEST(EffectChooser, OpensOnTheCurrentEffectsPageAndGroup) {
  Chooser c(130);
  EXPECT_EQ(130, c.list().SelectedEffect());
  EXPECT_EQ(14, SendMessageA(c.groups(), LB_GETCURSEL, 0, 0));
  EXPECT_EQ(15, SendMessageA(c.groups(), LB_GETCOUNT, 0, 0));
  EXPECT_EQ(42, c.list().FirstRow());
  EXPECT_EQ(6, c.list().RunningCells());
  char text[32] = "";
  GetWindowTextA(c.dialog->HWindow, text, sizeof text);
  EXPECT_STREQ("ｴﾌｪｸﾄ", text);
  GetClassNameA(c.list().HWindow, text, sizeof text);
  EXPECT_STREQ("PhxEffectList", text);
  // The picture cells: 3 x 2, none overlapping its neighbour.
  const RECT a = c.list().PictureRect(0), b = c.list().PictureRect(1), d = c.list().PictureRect(3);
  EXPECT_GT(b.left, a.right);
  EXPECT_GT(d.top, a.bottom);
}

TEST(EffectChooser, KeysScrollBarAndGroupsMoveThePage) {
  Chooser c(0);
  c.Key(VK_LEFT);
  EXPECT_EQ(0, c.list().SelectedEffect());  // nothing left of effect 0
  c.Key(VK_DOWN);
  EXPECT_EQ(3, c.list().SelectedEffect());
  c.Key(VK_RIGHT);
  EXPECT_EQ(4, c.list().SelectedEffect());
  c.Key(VK_DOWN);  // row 2 lies below the page of two rows
  EXPECT_EQ(7, c.list().SelectedEffect());
  EXPECT_EQ(1, c.list().FirstRow());
  c.Key(VK_END);
  EXPECT_EQ(42, c.list().FirstRow());
  c.Key(VK_PRIOR);
  EXPECT_EQ(41, c.list().FirstRow());
  c.Key(VK_HOME);
  EXPECT_EQ(0, c.list().FirstRow());
  c.Scroll(SB_BOTTOM);
  EXPECT_EQ(42, c.list().FirstRow());
  EXPECT_EQ(42, GetScrollPos(c.list().HWindow, SB_VERT));
  c.Scroll(SB_LINEUP);
  EXPECT_EQ(41, c.list().FirstRow());
  c.Scroll(SB_PAGEDOWN);
  EXPECT_EQ(42, c.list().FirstRow());
  c.Scroll(SB_TOP);
  EXPECT_EQ(0, c.list().FirstRow());
  c.ChooseGroup(14);  // "特殊" asks for row 42
  EXPECT_EQ(42, c.list().FirstRow());
  c.ChooseGroup(3);  // "ｽﾗｲﾄﾞ" from effect 28
  EXPECT_EQ(9, c.list().FirstRow());
  c.ChooseGroup(0);
  EXPECT_EQ(0, c.list().FirstRow());
  c.Key(VK_END);
  c.Key(VK_DOWN);  // from 7 to 10, in row 3 above the page: the page starts there
  EXPECT_EQ(10, c.list().SelectedEffect());
  EXPECT_EQ(3, c.list().FirstRow());
}

// Clicks select the effect under the pointer; the selected cell, an empty cell and the strip
// outside the cells change nothing.
TEST(EffectChooser, ClicksOutsideTheCellsAndPastTheLastEffectChangeNothing) {
  {
    Chooser c(0);
    c.ClickCell(4);
    EXPECT_EQ(4, c.list().SelectedEffect());
    c.ClickCell(4);
    EXPECT_EQ(4, c.list().SelectedEffect());
    RECT client;
    GetClientRect(c.list().HWindow, &client);
    const RECT first = c.list().PictureRect(0), second = c.list().PictureRect(1), below = c.list().PictureRect(3);
    const int cellWidth = second.left - first.left, cellHeight = below.top - first.top;
    int outside = 0;
    if (3 * cellWidth < client.right) {
      c.Click(client.right - 1, first.top + 1);  // right of the last column, on row 0
      ++outside;
    }
    if (2 * cellHeight < client.bottom) {
      c.Click(first.left + 1, client.bottom - 1);  // below the last row
      ++outside;
    }
    ASSERT_GT(outside, 0) << "the client is a whole number of cells both ways";
    EXPECT_EQ(4, c.list().SelectedEffect());
    EXPECT_EQ(0, c.list().FirstRow());
  }
  {
    Chooser c(130, true);  // a palette screen: 127 effects, 130 is effect 3
    EXPECT_EQ(3, c.list().SelectedEffect());
    EXPECT_EQ(0, SendMessageA(c.groups(), LB_GETCURSEL, 0, 0));
    c.Key(VK_END);
    EXPECT_EQ(41, c.list().FirstRow());
    EXPECT_EQ(4, c.list().RunningCells());  // 123..126; the last two cells are empty
    c.ClickCell(4);
    EXPECT_EQ(3, c.list().SelectedEffect());
    c.ClickCell(3);
    EXPECT_EQ(126, c.list().SelectedEffect());
    c.Key(VK_DOWN);
    EXPECT_EQ(126, c.list().SelectedEffect());
  }
}

// The page plays 500 ms still, 2000 ms moving and 500 ms still, then again reversed.
TEST(EffectChooser, ThePageReplaysReversedWhenEveryCellHasFinished) {
  // Timed from before the chooser is made: the page starts playing while it is made.
  const DWORD start = GetTickCount();
  Chooser c(60);
  EXPECT_FALSE(c.list().Reversed());
  ASSERT_TRUE(ctltest::PumpUntil([&] { return c.list().Reversed(); }, 8000));
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 2900u);
  EXPECT_EQ(6, c.list().RunningCells());
  // A scroll stops the page: completions of its threads find no cell and change nothing.
  c.Key(VK_HOME);
  EXPECT_EQ(6, c.list().RunningCells());
}

// Previews that cannot be set up (here: no room for a picture) close the chooser as cancelled.
TEST(EffectChooser, ASetUpFailureClosesTheChooser) {
  Chooser c(0);
  HWND dialog = c.dialog->HWindow;
  SetWindowPos(c.list().HWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  c.list().Layout();
  EXPECT_EQ(0, c.list().RunningCells());
  EXPECT_TRUE(ctltest::PumpUntil([&] { return !IsWindow(dialog); }, 3000));
}

// The settings page's sample on a window of its own, with no album: white and black backings.
struct SampleHost {
  explicit SampleHost(uint8_t off, uint8_t random, int16_t number) : frame(nullptr, "見本", nullptr) {
    ctltest::App();
    ForcePaletteScreen(false);
    effect::RegisterEffectChooser();
    frame.Attr.W = 320;
    frame.Attr.H = 280;
    const uint8_t selection[4] = {off, random, uint8_t(number & 0xFF), uint8_t(number >> 8)};
    sample = new effect::Sample(&frame, 100, RECT{10, 10, 210, 190}, selection, nullptr);
    frame.Create();
    frame.Show(SW_SHOW);
    // Read back from the screen: kept above other tests' windows.
    SetWindowPos(frame.HWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    sample->effectTime = 400;
    sample->pause = 300;
  }
  COLORREF Middle() {
    RECT r;
    GetClientRect(sample->HWindow, &r);
    HDC dc = GetDC(sample->HWindow);
    const COLORREF c = GetPixel(dc, r.right / 2, (r.bottom - 20) / 2);
    ReleaseDC(sample->HWindow, dc);
    return c;
  }
  TFrameWindow frame;
  effect::Sample* sample;
};

TEST(EffectChooser, TheSamplePlaysItsEffectAfterThePauseAndAlternates) {
  SampleHost host(0, 0, 52);
  EXPECT_EQ("ｽｸﾛｰﾙ1-1", host.sample->ShownName());
  ctltest::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(RGB(255, 255, 255), host.Middle()) << "the first picture's white backing";
  const DWORD start = GetTickCount();
  host.sample->Restart();
  ASSERT_TRUE(ctltest::PumpUntil([&] { return host.sample->Playing(); }, 3000));
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 250u);
  EXPECT_LT(waited, 700u);
  EXPECT_EQ(52, host.sample->Preview()->EffectNumber());
  ASSERT_TRUE(ctltest::PumpUntil([&] { return host.sample->Reversed(); }, 3000));
  ctltest::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(RGB(0, 0, 0), host.Middle()) << "the second picture's black backing";
  ASSERT_TRUE(ctltest::PumpUntil([&] { return !host.sample->Reversed(); }, 3000)) << "the next run goes back";
  host.sample->Stop();
  EXPECT_FALSE(host.sample->Playing());
}

TEST(EffectChooser, WithEffectsOffTheSampleSwapsAfterPauseAndEffectTime) {
  SampleHost host(1, 0, 52);
  EXPECT_EQ("", host.sample->ShownName());
  const DWORD start = GetTickCount();
  host.sample->Restart();
  ASSERT_TRUE(ctltest::PumpUntil([&] { return host.sample->Reversed(); }, 3000));
  EXPECT_GE(GetTickCount() - start, 650u) << "the pause plus the effect time";
  host.sample->Stop();
}

// Hosted on a real album window, the previews play between its first two photos: the first
// on white, the second on black.
TEST(EffectChooser, PlaysBetweenTheAlbumWindowsFirstTwoPhotos) {
  ctltest::App();
  ForcePaletteScreen(false);
  effect::RegisterEffectChooser();
  windowstest::AlbumPlace place;
  PhxSpace* space = new PhxSpace(&place.catalog);
  TFrameWindow frame(nullptr, "枠", space);
  frame.Attr.W = 640;
  frame.Attr.H = 480;
  ASSERT_TRUE(frame.Create());
  const std::string folder = place.place.Folder("写真");
  catalogtest::WriteBmp24(folder + "\\0.bmp", 16, 16, [](int, int) { return 0xFF00FFu; });
  catalogtest::WriteBmp24(folder + "\\1.bmp", 16, 16, [](int, int) { return 0x00FF00u; });
  PhxWind* album = space->ShowAlbum(place.catalog.NewFolderAlbum("写真", folder.c_str(), nullptr));
  ASSERT_NE(nullptr, album);
  ASSERT_EQ(2, album->Pane()->Count());
  const effect::SamplePictures pictures = effect::SamplePicturesOf(album);
  ASSERT_NE(nullptr, pictures.first);
  ASSERT_NE(nullptr, pictures.second);

  effect::Dialog dialog(album, 0, album);
  dialog.Create();
  // The previews draw on the screen and are read back from it: other tests' windows on the
  // shared desktop must not cover them.
  SetWindowPos(dialog.HWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  effect::List& list = dialog.List();
  // A cell that played its effect shows the second photo, centred on black, until it goes
  // back. Six previews share the machine with the rest of the test run, and a loaded machine
  // may start a cell again before the moment it stands finished is seen, so the screen is
  // read whenever the cells are pumped: the wait is generous.
  int green = 0, black = 0;
  ctltest::PumpUntil([&] {
    HDC dc = GetDC(list.HWindow);
    green = black = 0;
    for (int cell = 0; cell < 6; ++cell) {
      const RECT r = list.PictureRect(cell);
      const COLORREF centre = GetPixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      const COLORREF edge = GetPixel(dc, r.left + 1, (r.top + r.bottom) / 2);
      if (centre == RGB(0, 255, 0)) ++green;
      if (edge == RGB(0, 0, 0)) ++black;
    }
    ReleaseDC(list.HWindow, dc);
    return green > 0 && black > 0;
  }, 20000);
  EXPECT_GT(green, 0);
  EXPECT_GT(black, 0);
  dialog.Destroy();
}

}  // namespace
