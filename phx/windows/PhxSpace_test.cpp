// The client layout: album windows placed, paired, replaced and closed, driven through the
// layout's operations, the split bar's and the splitter's own messages, as a table of cases.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/base/AlbumMessages.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxDrawSplitter.h"
#include "phx/controls/SplitBarGadgets.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/controls/PhxSlimBar.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// Shift and Ctrl as the thread's keyboard state shows them, up again at the end.
class Keys {
 public:
  Keys(bool shift, bool ctrl) { Set(shift, ctrl); }
  ~Keys() { Set(false, false); }

 private:
  static void Set(bool shift, bool ctrl) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
  }
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class ClientLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PhxCategory*& a : albums) a = catalog.NewReferenceAlbum();
    space = new PhxSpace(&catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
  }
  void TearDown() override { delete frame; }

  PhxWind* Of(PhxCategory* album) const { return space->WindOfAlbum(album); }
  PhxCategory* FirstAlbum() const { return space->FirstWind() ? space->FirstWind()->Album() : nullptr; }
  PhxCategory* SecondAlbum() const { return space->SecondWind() ? space->SecondWind()->Album() : nullptr; }
  RECT Place(TWindow* w) const {
    RECT r;
    GetWindowRect(w->HWindow, &r);
    MapWindowPoints(nullptr, space->HWindow, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // a in the first place, b in the second, side by side or stacked.
  void Pair(bool sideBySide) {
    space->ShowAlbum(albums[0]);
    space->ShowPair(sideBySide);
  }
  // Drags the split bar by (dx, dy) through the splitter's messages; finish: the button is
  // released there (else the key given cancels).
  void Drag(int dx, int dy, UINT finish = WM_LBUTTONUP) {
    TWindow* bar = space->ActiveBar();
    RECT b;
    GetWindowRect(bar->HWindow, &b);
    const POINT start{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    // The pointer goes back to the middle of the screen, where the display started it:
    // other window tests on this display meet it there.
    struct Park {
      ~Park() { SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2); }
    } park;
    // The drag starts where the pointer is: put it on the bar and make sure it is there.
    // Within a tenth of a second of a move Wine answers GetCursorPos from the move itself;
    // later it asks the display, where the pointer may still be where the display started
    // it: Wine warps the display's pointer only when the position it keeps changes, so a
    // warp that did not take is not repeated by a second SetCursorPos to the same point
    // (hence the step beside it first). A drag begun off the bar would run into the side's
    // limit before it covers (dx, dy).
    static const bool driverLoaded = ReleaseDC(nullptr, GetDC(nullptr)) != 0;
    (void)driverLoaded;
    bool onBar = false;
    for (int tries = 0; tries < 20 && !onBar; ++tries) {
      SetCursorPos(start.x + 1, start.y);
      SetCursorPos(start.x, start.y);
      Sleep(120);
      POINT at{};
      onBar = GetCursorPos(&at) && at.x == start.x && at.y == start.y;
    }
    ASSERT_TRUE(onBar) << "the pointer did not reach the bar";
    ASSERT_TRUE(space->BeginSplitDrag(space->IsSideBySide()));
    PhxDrawSplitter* splitter = space->Splitter();
    ASSERT_NE(nullptr, splitter);
    // The drag moves from where it began, which is where the pointer was read: on a loaded
    // display the warp above can still be under way when the drag reads it. The moves are
    // sent relative to that start (the track is one pixel either side of the pointer), so
    // the drag covers (dx, dy) wherever the pointer really was.
    const RECT began = splitter->StartRect();
    const POINT from = space->IsSideBySide() ? POINT{began.left + 1, start.y}
                                             : POINT{start.x, began.top + 1};
    POINT to{from.x + dx, from.y + dy};
    ScreenToClient(splitter->HWindow, &to);
    SendMessageA(splitter->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    if (finish == WM_LBUTTONUP)
      SendMessageA(splitter->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    else if (finish == WM_KEYDOWN)
      SendMessageA(splitter->HWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    else
      SendMessageA(splitter->HWindow, finish, 0, 0);
    Pump();
    EXPECT_EQ(nullptr, space->Splitter());
  }

  TApplication app{"試験"};
  windowstest::AlbumPlace place;
  PhxData& catalog = place.catalog;
  PhxCategory* albums[4] = {};
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
};

TEST_F(ClientLayout, FirstWindowFillsAndAnotherAlbumReplacesIt) {
  PhxWind* a = space->ShowAlbum(albums[0]);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(1, space->CountWinds());
  EXPECT_EQ(10000, space->SplitPosition());
  EXPECT_EQ(a, space->FirstWind());
  EXPECT_EQ(nullptr, space->SecondWind());
  const RECT client = space->GetClientRect();
  const RECT r = Place(a);
  EXPECT_EQ(client.right, r.right);
  EXPECT_EQ(client.bottom, r.bottom);
  EXPECT_FALSE(space->SplitBar()->IsWindowVisible());
  EXPECT_EQ(std::string(albums[0]->Name()), frame->GetWindowText());
  EXPECT_EQ(a, space->ShowAlbum(albums[0])) << "an album shown is not opened twice";

  const HWND first = a->HWindow;
  PhxWind* b = space->ShowAlbum(albums[1]);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(1, space->CountWinds());
  EXPECT_EQ(b, space->FirstWind());
  EXPECT_EQ(b, space->Current());
  EXPECT_EQ(std::string(albums[1]->Name()), frame->GetWindowText());

  // Closing the last window gives the frame its own caption back.
  space->CloseWind(b);
  EXPECT_EQ(0, space->CountWinds());
  EXPECT_EQ(nullptr, space->Current());
  EXPECT_EQ("枠", frame->GetWindowText());
}

TEST_F(ClientLayout, PairsAtTheMiddle) {
  struct Case {
    bool sideBySide, shift;
    int firstAlbum, secondAlbum;
  } cases[] = {{true, false, 0, 1}, {false, false, 0, 1}, {true, true, 1, 0}, {false, true, 1, 0}};
  for (const Case& c : cases) {
    space->CloseAlbum();
    space->SetSplitPosition(10000);
    space->ShowAlbum(albums[0]);
    {
      Keys keys(c.shift, false);
      space->ShowPair(c.sideBySide);
    }
    ASSERT_EQ(2, space->CountWinds());
    EXPECT_EQ(5000, space->SplitPosition());
    EXPECT_EQ(albums[c.firstAlbum], FirstAlbum());
    EXPECT_EQ(albums[c.secondAlbum], SecondAlbum());
    const RECT bar = space->GetSplitBarRect();
    const RECT one = Place(space->FirstWind()), two = Place(space->SecondWind());
    const RECT client = space->GetClientRect();
    ASSERT_TRUE(space->SplitBar()->IsWindowVisible());
    EXPECT_EQ(bar.left, Place(space->SplitBar()).left);
    EXPECT_EQ(bar.top, Place(space->SplitBar()).top);
    if (c.sideBySide) {
      EXPECT_EQ(20, bar.right - bar.left);
      EXPECT_EQ(5000 * (client.right - 20) / 10000, bar.left);
      EXPECT_EQ(bar.left, one.right);
      EXPECT_EQ(bar.right, two.left);
      EXPECT_EQ(client.bottom, one.bottom);
      EXPECT_TRUE(space->SplitBar()->IsVertical());
    } else {
      EXPECT_EQ(20, bar.bottom - bar.top);
      EXPECT_EQ(bar.top, one.bottom);
      EXPECT_EQ(bar.bottom, two.top);
      EXPECT_EQ(client.right, one.right);
      EXPECT_FALSE(space->SplitBar()->IsVertical());
    }
  }
}

// The pair's second album is one the tree shows: an album removed (its removal still
// undoable) is out of the tree, and the next command that finishes the removal takes the
// album away under its window.
TEST_F(ClientLayout, APairNeverOpensAnAlbumTheTreeNoLongerShows) {
  struct Case {
    int shown, removed, second;
  } cases[] = {{2, 0, 1}, {1, 0, 2}, {0, 1, 2}};
  for (const Case& c : cases) {
    space->CloseAlbum();
    space->SetSplitPosition(10000);
    for (PhxCategory* a : albums) a->SetShownFlag(true);
    space->ShowAlbum(albums[c.removed]);
    space->ShowAlbum(albums[c.shown]);
    // As the tree's removal leaves it: hidden, its window closed, not forgotten.
    albums[c.removed]->SetShownFlag(false);
    space->ShowPair(true);
    ASSERT_EQ(2, space->CountWinds()) << c.shown << " " << c.removed;
    EXPECT_EQ(nullptr, Of(albums[c.removed])) << c.shown << " " << c.removed;
    EXPECT_NE(nullptr, Of(albums[c.second])) << c.shown << " " << c.removed;
  }
  for (PhxCategory* a : albums) a->SetShownFlag(true);
}

namespace {
std::vector<std::string> gLayoutBoxes;
int RecordLayoutBox(HWND, const char* text, const char*, UINT) {
  gLayoutBoxes.push_back(text);
  return IDOK;
}
}  // namespace

// The pair's second album keeps its index file on a removable disk that is out: the user is
// told once to insert it, and no window opens on the album; the first window stays alone.
TEST_F(ClientLayout, APairWhoseSecondAlbumsDiskIsOutOpensNoSecondWindow) {
  PhxAppLink link;
  link.title = "PHX";
  SetAppLink(&link);
  InstallAlbumMessages();
  gLayoutBoxes.clear();
  SetMessageBoxFunction(RecordLayoutBox);
  struct Restore {
    ~Restore() {
      SetMessageBoxFunction(nullptr);
      InstallMessageTable(nullptr);
      SetAppLink(nullptr);
    }
  } restore;
  const std::string folder = place.place.Folder("disk");
  catalogtest::WriteBmp24(folder + "\\0.bmp", 8, 8, [](int, int) { return 0xFF0000u; });
  FakeDrives fake;
  FakeDrives::Drive& disk = fake.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])))];
  disk.type = DRIVE_REMOVABLE;
  disk.label = "PHOTOS";
  disk.serial = 0x4321;
  PhxCategory* onDisk = catalog.NewFolderAlbum("disk", folder.c_str(), nullptr);
  ASSERT_NE(nullptr, onDisk);
  onDisk->SetItemFileInFolder(true);
  ASSERT_TRUE(onDisk->IsIndexInFolder());
  // The album on the disk is the first the tree shows after the first window's.
  for (int i = 1; i < 4; ++i) albums[i]->SetShownFlag(false);
  onDisk->SetShownFlag(true);
  space->ShowAlbum(albums[0]);
  ASSERT_TRUE(gLayoutBoxes.empty());
  disk.mounted = false;
  space->ShowPair(true);
  Pump();
  ASSERT_EQ(1u, gLayoutBoxes.size()) << "the reason is shown once";
  EXPECT_EQ("'PHOTOS' のディスクをセットしてください。", gLayoutBoxes[0]);
  EXPECT_EQ(1, space->CountWinds());
  EXPECT_EQ(nullptr, Of(onDisk));
  EXPECT_EQ(albums[0], FirstAlbum());
  EXPECT_EQ(nullptr, space->SecondWind());
  EXPECT_EQ(albums[0], catalog.ActiveAlbum()) << "the window in front keeps its album active";
  // With the disk back the pair opens on it.
  disk.mounted = true;
  space->ShowPair(true);
  EXPECT_EQ(2, space->CountWinds());
  EXPECT_NE(nullptr, Of(onDisk));
  EXPECT_EQ(1u, gLayoutBoxes.size());
  for (PhxCategory* a : albums) a->SetShownFlag(true);
}

TEST_F(ClientLayout, AThirdAlbumReplacesTheActiveOneUnlessKeysOrAHoldSayOtherwise) {
  enum { kActiveFirst, kActiveSecond };
  struct Case {
    const char* what;
    int active, held;
    bool shift, ctrl;
    int firstAfter, secondAfter;  // album numbers; 2 is the new one
  } cases[] = {
      {"the active first", kActiveFirst, 0, false, false, 2, 1},
      {"the active second", kActiveSecond, 0, false, false, 0, 2},
      {"Shift: the first", kActiveSecond, 0, true, false, 2, 1},
      {"Ctrl: the second", kActiveFirst, 0, false, true, 0, 2},
      {"first held: the second", kActiveFirst, 1, true, false, 0, 2},
      {"second held: the first", kActiveSecond, 2, false, true, 2, 1},
  };
  for (const Case& c : cases) {
    space->CloseAlbum();
    space->SetSplitPosition(10000);
    Pair(true);
    ASSERT_EQ(2, space->CountWinds()) << c.what;
    space->OnWindActivated(c.active == kActiveFirst ? space->FirstWind() : space->SecondWind());
    if (c.held == 1) EXPECT_TRUE(space->Hold(space->FirstWind()));
    if (c.held == 2) EXPECT_TRUE(space->Hold(space->SecondWind()));
    {
      Keys keys(c.shift, c.ctrl);
      space->ShowAlbum(albums[2]);
    }
    EXPECT_EQ(2, space->CountWinds()) << c.what;
    EXPECT_EQ(albums[c.firstAfter], FirstAlbum()) << c.what;
    EXPECT_EQ(albums[c.secondAfter], SecondAlbum()) << c.what;
    EXPECT_EQ(albums[2], space->Current()->Album()) << c.what;
    if (c.held) EXPECT_EQ(c.held, space->HeldPlace()) << c.what;
  }
}

TEST_F(ClientLayout, DraggingTheBarMovesOrClosesASide) {
  struct Case {
    const char* what;
    bool sideBySide;
    double to;  // where the bar's centre goes, as a share of the client extent
    UINT finish;
    int windows;
    int remaining;  // album left alone, or -1
  } cases[] = {
      {"to 30 %", true, 0.30, WM_LBUTTONUP, 2, -1},
      {"to 4 % closes the first", true, 0.04, WM_LBUTTONUP, 1, 1},
      {"to 96 % closes the second", true, 0.96, WM_LBUTTONUP, 1, 0},
      {"stacked, to 3 %", false, 0.03, WM_LBUTTONUP, 1, 1},
      {"stacked, to 97 %", false, 0.97, WM_LBUTTONUP, 1, 0},
      {"Esc cancels", true, 0.04, WM_KEYDOWN, 2, -1},
      {"a right click cancels", true, 0.96, WM_RBUTTONDOWN, 2, -1},
      {"losing the capture cancels", true, 0.04, WM_CANCELMODE, 2, -1},
  };
  for (const Case& c : cases) {
    space->CloseAlbum();
    space->SetSplitPosition(10000);
    Pair(c.sideBySide);
    ASSERT_EQ(2, space->CountWinds()) << c.what;
    const RECT client = space->GetClientRect();
    const RECT bar = space->GetSplitBarRect();
    const int extent = c.sideBySide ? client.right : client.bottom;
    const int centre = c.sideBySide ? (bar.left + bar.right) / 2 : (bar.top + bar.bottom) / 2;
    const int move = static_cast<int>(c.to * extent) - centre;
    Drag(c.sideBySide ? move : 0, c.sideBySide ? 0 : move, c.finish);
    EXPECT_EQ(c.windows, space->CountWinds()) << c.what;
    if (c.remaining >= 0) {
      ASSERT_NE(nullptr, space->FirstWind()) << c.what;
      EXPECT_EQ(albums[c.remaining], space->FirstWind()->Album()) << c.what;
      // Closing the first place leaves the position at the start until the next layout.
      EXPECT_EQ(c.remaining == 1 ? 0 : 10000, space->SplitPosition()) << c.what;
      EXPECT_FALSE(space->SplitBar()->IsWindowVisible()) << c.what;
      const RECT r = Place(space->FirstWind());
      EXPECT_EQ(client.right, r.right) << c.what;
      EXPECT_EQ(client.bottom, r.bottom) << c.what;
    } else if (c.finish == WM_LBUTTONUP) {
      EXPECT_NEAR(c.to * 10000, space->SplitPosition(), 30) << c.what;
    } else {
      EXPECT_EQ(5000, space->SplitPosition()) << c.what;
    }
  }
  // A release without movement changes nothing.
  space->CloseAlbum();
  space->SetSplitPosition(10000);
  Pair(true);
  Drag(0, 0);
  EXPECT_EQ(5000, space->SplitPosition());
  EXPECT_EQ(2, space->CountWinds());
}

// The application closes a window of a pair (its close command): the other one takes the
// area and the bar goes.
TEST_F(ClientLayout, AWindowClosedFromElsewhereLeavesNoGap) {
  const struct {
    bool closeFirst;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    space->CloseAlbum();
    space->SetSplitPosition(10000);
    Pair(true);
    PhxWind* gone = c.closeFirst ? space->FirstWind() : space->SecondWind();
    PhxWind* left = c.closeFirst ? space->SecondWind() : space->FirstWind();
    gone->Destroy(0);
    delete gone;
    EXPECT_EQ(1, space->CountWinds());
    EXPECT_EQ(left, space->Current());
    const RECT client = space->GetClientRect();
    const RECT r = Place(left);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(client.right, r.right);
    EXPECT_FALSE(space->SplitBar()->IsWindowVisible());
    EXPECT_EQ(std::string(left->Album()->Name()), frame->GetWindowText());
  }
}

TEST_F(ClientLayout, SlimBarTakesTheSplitBarsPlaceAndItsButtonGivesItBack) {
  Pair(true);
  ASSERT_TRUE(space->SplitBar()->IsWindowVisible());
  space->ToggleSlimBar();
  EXPECT_TRUE(space->IsSlimBarInUse());
  EXPECT_FALSE(space->SplitBar()->IsWindowVisible());
  ASSERT_TRUE(space->SlimBar()->IsWindowVisible());
  const RECT bar = space->GetSplitBarRect();
  EXPECT_EQ(7, bar.right - bar.left);
  const RECT slim = Place(space->SlimBar());
  EXPECT_EQ(bar.left, slim.left);
  EXPECT_EQ(7, slim.right - slim.left);
  EXPECT_EQ(bar.left, Place(space->FirstWind()).right);
  EXPECT_EQ(bar.right, Place(space->SecondWind()).left);
  // The 8-pixel button at the start of the bar restores the split bar.
  SendMessageA(space->SlimBar()->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_FALSE(space->IsSlimBarInUse());
  EXPECT_TRUE(space->SplitBar()->IsWindowVisible());
  EXPECT_FALSE(space->SlimBar()->IsWindowVisible());
  EXPECT_EQ(20, space->GetSplitBarRect().right - space->GetSplitBarRect().left);
}

// Transfers that record what they are asked.
struct TransferCall {
  std::string what;
  PhxPane* source;
  PhxPane* target;
  bool operator==(const TransferCall& o) const { return what == o.what && source == o.source && target == o.target; }
};
struct {
  bool allowCopy = false, allowMove = false;
  std::vector<TransferCall> calls;
} transfers;
const PaneTransfers kRecordingTransfers{
    [](PhxPane* s, PhxPane* t) { transfers.calls.push_back({"can copy", s, t}); return transfers.allowCopy; },
    [](PhxPane* s, PhxPane* t) { transfers.calls.push_back({"can move", s, t}); return transfers.allowMove; },
    [](PhxPane* s, PhxPane* t) { transfers.calls.push_back({"copy", s, t}); },
    [](PhxPane* s, PhxPane* t) { transfers.calls.push_back({"move", s, t}); },
};

TEST_F(ClientLayout, SplitBarNamesAndClicks) {
  Pair(false);
  PhxSpaceSplitBar* bar = space->SplitBar();
  ASSERT_TRUE(bar->IsWindowVisible());
  const SplitBarGroup& one = bar->FirstGroup();
  const SplitBarGroup& two = bar->SecondGroup();
  EXPECT_STREQ(albums[0]->Name(), one.name->GetText());
  EXPECT_STREQ(albums[1]->Name(), two.name->GetText());
  EXPECT_EQ(7, one.name->Icon()) << "a reference album's icon";
  // The second set last stays enabled until an activation.
  EXPECT_FALSE(one.name->GetEnabled());
  EXPECT_TRUE(two.name->GetEnabled());
  space->OnWindActivated(space->FirstWind());
  EXPECT_TRUE(one.name->GetEnabled());
  EXPECT_FALSE(two.name->GetEnabled());
  // Without the transfers the copy and move buttons stay disabled.
  SetPaneTransfers(nullptr);
  bar->IdleAction(0);
  EXPECT_FALSE(one.copy->GetEnabled());
  EXPECT_FALSE(two.move->GetEnabled());
  // With them each button asks and acts over the two windows' panes in its direction.
  SetPaneTransfers(&kRecordingTransfers);
  PhxPane* a = space->FirstWind()->Pane();
  PhxPane* b = space->SecondWind()->Pane();
  for (bool allowCopy : {false, true}) {
    transfers.allowCopy = allowCopy;
    transfers.allowMove = !allowCopy;
    transfers.calls.clear();
    bar->IdleAction(0);
    EXPECT_EQ(one.copy->GetEnabled(), allowCopy);
    EXPECT_EQ(two.copy->GetEnabled(), allowCopy);
    EXPECT_EQ(one.move->GetEnabled(), !allowCopy);
    EXPECT_EQ(two.move->GetEnabled(), !allowCopy);
    EXPECT_EQ(transfers.calls, (std::vector<TransferCall>{{"can move", a, b}, {"can copy", a, b},
                                                          {"can move", b, a}, {"can copy", b, a}}));
  }
  transfers.calls.clear();
  for (int id : {10014, 10015, 10016, 10017}) SendMessageA(space->HWindow, WM_COMMAND, id, 0);
  EXPECT_EQ(transfers.calls, (std::vector<TransferCall>{{"copy", a, b}, {"move", a, b}, {"copy", b, a}, {"move", b, a}}));
  SetPaneTransfers(nullptr);
  // A click on a name focuses that place's window.
  const TRect n = two.name->GetBounds();
  SendMessageA(bar->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(n.left + 3, n.top + 3));
  EXPECT_EQ(space->SecondWind()->HWindow, GetFocus() == space->SecondWind()->Pane()->HWindow
                                              ? space->SecondWind()->HWindow
                                              : GetFocus());
  EXPECT_EQ(4, bar->CursorAt(TPoint(n.left + 3, n.top + 3)));
  // The direction follows the layout: side by side makes the bar vertical, once.
  const int rebuilt = bar->RebuildCount();
  space->SetSideBySide(true);
  space->Layout();
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_EQ(rebuilt + 1, bar->RebuildCount());
  space->Layout();
  EXPECT_EQ(rebuilt + 1, bar->RebuildCount());
  EXPECT_STREQ(albums[1]->Name(), bar->SecondGroup().name->GetText());
}

// An edit that names a window, telling when it is dropped.
class NamedEdit : public PhxCommand {
 public:
  NamedEdit(const void* window, bool* dropped) : PhxCommand(window), dropped_(dropped) { SetApplied(); }
  ~NamedEdit() override { *dropped_ = true; }
  void Undo() override {}
  void Redo() override {}

 private:
  bool* dropped_;
};

TEST_F(ClientLayout, WindowsKeepTheirPlacementAndDropTheirOwnEdit) {
  PhxWind* a = space->ShowAlbum(albums[0]);
  const RECT client = space->GetClientRect();
  EXPECT_EQ(client.right, albums[0]->Record().width);
  EXPECT_EQ(client.bottom, albums[0]->Record().height);
  space->ShowPair(true);
  EXPECT_EQ(space->GetSplitBarRect().left, albums[0]->Record().width) << "the first place's width";
  EXPECT_EQ(space->GetSplitBarRect().right, albums[1]->Record().left);

  // An edit of the other window survives the close; one of this window's pane goes with it.
  bool otherDropped = false, ownDropped = false;
  catalog.SetLastCommand(new NamedEdit(Of(albums[1]), &otherDropped));
  space->CloseWind(a);
  EXPECT_FALSE(otherDropped);
  EXPECT_NE(nullptr, catalog.LastCommand());
  PhxWind* b = Of(albums[1]);
  catalog.SetLastCommand(new NamedEdit(b->Pane(), &ownDropped));
  EXPECT_TRUE(otherDropped);
  space->CloseWind(b);
  EXPECT_TRUE(ownDropped);
  EXPECT_EQ(nullptr, catalog.LastCommand());

  // A window opens where its album's window last was.
  albums[2]->Record().left = 5;
  albums[2]->Record().top = 6;
  albums[2]->Record().width = 70;
  albums[2]->Record().height = 80;
  PhxWind w(&catalog, albums[2]);
  EXPECT_EQ(5, w.Attr.X);
  EXPECT_EQ(6, w.Attr.Y);
  EXPECT_EQ(70, w.Attr.W);
  EXPECT_EQ(80, w.Attr.H);
}

TEST(ClientLayoutCaption, FolderAlbumNameAndPathUnlessThePreferenceHidesIt) {
  TApplication app{"試験"};
  windowstest::AlbumPlace place;
  PhxCategory* album = place.FolderAlbum(1, 10, 10, [](int, int) { return 0u; });
  ASSERT_NE(nullptr, album);
  auto* space = new PhxSpace(&place.catalog);
  auto* frame = new TFrameWindow(nullptr, "枠", space);
  ASSERT_TRUE(frame->Create());
  const int32_t flags = GetGeneralSettingsA().displayFlags;
  GetGeneralSettingsA().displayFlags = flags & ~0x08;
  PhxWind* w = space->ShowAlbum(album);
  EXPECT_EQ(std::string(album->Name()) + " - " + album->PathText(), frame->GetWindowText());
  GetGeneralSettingsA().displayFlags = flags | 0x08;
  w->UpdateCaption();
  EXPECT_EQ(album->Name(), frame->GetWindowText());
  GetGeneralSettingsA().displayFlags = flags;
  delete frame;
}

// A shown frame of 640 x 480 around the client layout; null when it could not be made.
TFrameWindow* ShownFrameOf(PhxSpace* space) {
  auto* frame = new TFrameWindow(nullptr, "枠", space);
  frame->Attr.W = 640;
  frame->Attr.H = 480;
  if (!frame->Create()) {
    delete frame;
    return nullptr;
  }
  ShowWindow(frame->HWindow, SW_SHOWNA);
  return frame;
}

// Only the catalog's active album window looks for changed files in the idle time.
TEST(ClientLayoutIdle, OnlyTheActiveWindowChecksForChanges) {
  TApplication app{"試験"};
  windowstest::AlbumPlace place;
  PhxData& catalog = place.catalog;
  const std::string pictures[2] = {place.place.File("a.bmp"), place.place.File("b.bmp")};
  PhxCategory* albums[2];
  for (int i = 0; i < 2; ++i) {
    catalogtest::WriteBmp24(pictures[i], 20, 10, [](int, int) { return 0x00FF00u; });
    albums[i] = catalog.NewReferenceAlbum();
    ASSERT_NE(nullptr, albums[i]->AddPicture(pictures[i].c_str()));
    albums[i]->SaveItems();
    albums[i]->DeleteAllItems();
  }
  auto* space = new PhxSpace(&catalog);
  TFrameWindow* frame = ShownFrameOf(space);
  ASSERT_NE(nullptr, frame);
  space->ShowAlbum(albums[0]);
  space->ShowPair(true);
  ASSERT_EQ(2, space->CountWinds());
  PhxWind* windows[2] = {space->WindOfAlbum(albums[0]), space->WindOfAlbum(albums[1])};
  space->OnWindActivated(windows[0]);
  // Both pictures change on disk.
  for (int i = 0; i < 2; ++i) {
    catalogtest::WriteBmp24(pictures[i], 40, 30, [](int, int) { return 0x0000FFu; });
    catalogtest::TouchLater(pictures[i]);
  }
  SetMonitoringDueQuery([] { return true; });
  windows[1]->IdleAction(0);
  EXPECT_EQ(20, windows[1]->Pane()->Entry(0)->Record().width) << "not the active window";
  EXPECT_EQ(20, windows[0]->Pane()->Entry(0)->Record().width);
  windows[0]->IdleAction(0);
  EXPECT_EQ(40, windows[0]->Pane()->Entry(0)->Record().width) << "the active window re-reads its picture";
  EXPECT_EQ(20, windows[1]->Pane()->Entry(0)->Record().width);
  SetMonitoringDueQuery([] { return false; });
  space->OnWindActivated(windows[1]);
  windows[1]->IdleAction(0);
  EXPECT_EQ(20, windows[1]->Pane()->Entry(0)->Record().width) << "nothing without the frame's due flag";
  SetMonitoringDueQuery(nullptr);
  delete frame;
}

// A photo taken out of a reference album, then another photo of it changed on disk and
// re-read by the idle check: the refresh leaves the entries in place, so the removal can
// still be taken back, and undo brings the photo back.
TEST(ClientLayoutIdle, TheRefreshOfAChangedPhotoKeepsTheUndoOfARemoval) {
  TApplication app{"試験"};
  windowstest::AlbumPlace place;
  PhxData& catalog = place.catalog;
  const std::string sea = place.place.File("海.bmp"), mountain = place.place.File("山.bmp");
  PhxCategory* trip = catalog.NewReferenceAlbum();
  for (const std::string& p : {sea, mountain}) {
    catalogtest::WriteBmp24(p, 20, 10, [](int, int) { return 0x00FF00u; });
    ASSERT_NE(nullptr, trip->AddPicture(p.c_str()));
  }
  trip->SaveItems();
  trip->DeleteAllItems();
  auto* space = new PhxSpace(&catalog);
  TFrameWindow* frame = ShownFrameOf(space);
  ASSERT_NE(nullptr, frame);
  PhxWind* w = space->ShowAlbum(trip);
  ASSERT_NE(nullptr, w);
  PhxPane* pane = w->Pane();
  ASSERT_EQ(2, pane->Count());
  for (int i = 0; i < pane->Count(); ++i) pane->Entry(i)->SetMarked(pane->Entry(i)->FullPath() == sea);
  pane->Reload();
  w->SendMessage(WM_COMMAND, CM_DELETE_ENTRIES, 0);
  ASSERT_EQ(1, pane->Count()) << "Del took 海 out";
  ASSERT_TRUE(catalog.CanUndo());
  catalogtest::WriteBmp24(mountain, 40, 30, [](int, int) { return 0x0000FFu; });
  catalogtest::TouchLater(mountain);
  SetMonitoringDueQuery([] { return true; });
  w->IdleAction(0);
  SetMonitoringDueQuery(nullptr);
  EXPECT_EQ(40, pane->Entry(0)->Record().width) << "山 was read again";
  ASSERT_TRUE(catalog.CanUndo()) << "取り消し stays";
  catalog.Undo();
  ASSERT_EQ(2, pane->Count()) << "undo brought 海 back";
  delete frame;
}

}  // namespace
