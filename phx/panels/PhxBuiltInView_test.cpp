// The built-in viewers under a decorated frame with an album pane beside them, driven
// through their functions, commands and messages: the share rules, opening and collapsing,
// the pair from the marked photos with Shift and Ctrl, the gap and edge drags, fitting and
// panning, linked scrolling, following the album pane's focus, the keys, the drop target
// with blocks of our own and foreign ones, the tool bar's hidden buttons and folding the
// control bar into its strip.
#include "phx/panels/PhxBuiltInView.h"
#include "phx/controls/PhxDesign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "platform/testing/SuiteTest.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/controls/ExToolBar.h"
#include "phx/controls/ExStaticTitle.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/controls/PhxSlimBar.h"
#include "phx/panels/ViewerCommands.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/panels/ViewerSettingsDialog.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TDecoratedFrame.h"
#include "slidefiles/SlideSettings.h"

namespace {

// ---- arithmetic ----------------------------------------------------------------------------

TEST(ViewerArithmetic, SplitsTheAreaWithAGap) {
  const RECT c{0, 0, 200, 100};
  const struct {
    int share, orientation;
    RECT first, second;
  } cases[] = {
      {50, 1, {0, 0, 100, 100}, {103, 0, 200, 100}},
      {100, 1, {0, 0, 200, 100}, {203, 0, 203, 100}},  // viewer 2 at zero width
      {0, 1, {0, 0, 0, 100}, {0, 0, 200, 100}},        // no gap when viewer 1 has nothing
      {99, 1, {0, 0, 198, 100}, {201, 0, 201, 100}},  // past the right edge: zero width
      {30, 2, {0, 0, 200, 30}, {0, 33, 200, 100}},
  };
  for (const auto& k : cases) {
    RECT a, b;
    SplitViewerRects(c, k.share, k.orientation, a, b);
    EXPECT_TRUE(EqualRect(&a, &k.first)) << k.share << " " << a.left << "," << a.top << "," << a.right << "," << a.bottom;
    EXPECT_TRUE(EqualRect(&b, &k.second)) << k.share << " " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
  }
}

TEST(ViewerArithmetic, GapDragRoundsToTheNearestPercent) {
  EXPECT_EQ(50, ShareFromGap(99, 0, 200));
  EXPECT_EQ(49, ShareFromGap(98, 0, 200));
  EXPECT_EQ(0, ShareFromGap(-20, 0, 200));
  EXPECT_EQ(100, ShareFromGap(260, 0, 200));
  EXPECT_EQ(25, ShareFromGap(60, 10, 200));
}

TEST(ViewerArithmetic, FitKeepsTheAspectAndEnlargesSmallPictures) {
  const struct {
    int cw, ch, pw, ph, w, h;
  } cases[] = {{400, 400, 100, 50, 400, 200}, {400, 100, 100, 50, 200, 100}, {300, 300, 3000, 1000, 300, 100},
               {10, 10, 0, 5, 0, 0}};
  for (const auto& k : cases) {
    int w, h;
    FitViewerPicture(k.cw, k.ch, k.pw, k.ph, w, h);
    EXPECT_EQ(k.w, w);
    EXPECT_EQ(k.h, h);
  }
}

TEST(ViewerArithmetic, PanLimitsAndOrigin) {
  int low, high;
  ViewerPanLimits(100, 300, low, high);  // 200 to spare
  EXPECT_EQ(50, low);
  EXPECT_EQ(250, high);
  ViewerPanLimits(400, 300, low, high);  // the picture is narrower: no panning
  EXPECT_EQ(150, low);
  EXPECT_EQ(150, high);
  EXPECT_EQ(-100, ViewerOrigin(100, 300, 150));  // centred pan
  EXPECT_EQ(-200, ViewerOrigin(100, 300, 50));  // the low end shows the right edge
  EXPECT_EQ(0, ViewerOrigin(100, 300, 250));     // the high end the left edge
  EXPECT_EQ(50, ViewerOrigin(400, 300, 999));    // narrower pictures stay centred
  EXPECT_EQ(-50, ViewerClampOffset(100, -80, 50, 250));
  EXPECT_EQ(150, ViewerClampOffset(100, 400, 50, 250));
  EXPECT_EQ(10, ViewerClampOffset(100, 10, 50, 250));
}

// ---- the area in a frame ---------------------------------------------------------------------

uint32_t Blue(int, int) { return 0x0000FF; }

HWND gMain = nullptr;
HWND gAlbumPane = nullptr;

class BuiltInViewers : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    ::OleInitialize(nullptr);
    SetDisplayCache(&cache);
    block = GetViewerSettingsBlock();
    ResetViewerSettings(GetViewerSettingsBlock());
    GetViewerSettingsBlock().viewer[1].follow = 0;
    // Five photos 100 x 50 in one folder album.
    const std::string folder = place.place.Folder("写真");
    for (int i = 0; i < 5; ++i) catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 100, 50, Blue);
    album = place.catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);

    client = new TWindow((TWindow*)nullptr, (const char*)nullptr);
    client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    frame = new TDecoratedFrame(nullptr, "枠", client, false);
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 800;
    frame->Attr.H = 600;
    view = new PhxBuiltInView(frame, &place.catalog, 0);
    frame->Insert(*view, TDecoratedFrame::Bottom);
    pane = new PhxPane(client, &place.catalog, album);
    pane->Attr.Style |= WS_VISIBLE;
    pane->Attr.W = 400;
    pane->Attr.H = 200;
    ASSERT_TRUE(frame->Create());
    ::ShowWindow(frame->HWindow, SW_SHOW);
    ::SetForegroundWindow(frame->HWindow);
    gMain = frame->HWindow;
    gAlbumPane = pane->HWindow;
    link.mainWindow = [] { return gMain; };
    link.currentAlbumPane = [] { return gAlbumPane; };
    SetAppLink(&link);
    pane->RefillFromAlbum();
    ASSERT_EQ(5, pane->Count());
    ::SetFocus(pane->HWindow);
    ctltest::Pump();
  }
  void TearDown() override {
    SetAppLink(nullptr);
    delete frame;
    ctltest::Pump();
    SetDisplayCache(nullptr);
    GetViewerSettingsBlock() = block;
  }

  PhxBuiltInSplitter* Split() const { return view->Splitter(); }
  PhxBuiltInPane* Pane(int n) const { return Split()->PaneOf(n); }
  PhxItemInfo* Entry(int i) const { return pane->Entry(i); }
  void Mark(std::initializer_list<int> indexes) {
    for (int i = 0; i < pane->Count(); ++i) Entry(i)->SetMarked(false);
    for (int i : indexes) Entry(i)->SetMarked(true);
    pane->RefillFromAlbum();
  }
  RECT ViewRect() const {
    RECT r;
    ::GetWindowRect(view->HWindow, &r);
    return r;
  }
  void SetKeys(bool shift, bool ctrl) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  // A data object whose selected-pictures block the test may change first.
  IDataObject* Offer(void (*change)(SelectedPicturesBlock&) = nullptr) {
    HGLOBAL data = MakeSelectedPicturesBlock(pane);
    if (change) {
      auto* b = static_cast<SelectedPicturesBlock*>(::GlobalLock(data));
      change(*b);
      ::GlobalUnlock(data);
    }
    auto* object = new PhxOleDataObject(FormatListEntries(kFormatsPrivateOnly), data);
    object->AddRef();
    return object;
  }

  CacheDrawPicture::CacheList cache;
  ViewerSettingsBlock block{};
  windowstest::AlbumPlace place;
  PhxCategory* album = nullptr;
  TWindow* client = nullptr;
  TDecoratedFrame* frame = nullptr;
  PhxBuiltInView* view = nullptr;
  PhxPane* pane = nullptr;
  PhxAppLink link;
};

TEST_F(BuiltInViewers, StartsCollapsedAndOpensWithTheFirstPhoto) {
  EXPECT_EQ(0, view->Height());
  EXPECT_FALSE(IsBuiltInViewerShown());
  EXPECT_EQ(100, BuiltInViewerShare(0));
  BuiltInViewerShowEntry(0, album, Entry(0));
  EXPECT_TRUE(IsBuiltInViewerShown());
  RECT c;
  ::GetClientRect(frame->HWindow, &c);
  EXPECT_EQ(c.bottom / 4, view->Height());  // a quarter of the frame's client
  EXPECT_TRUE(Pane(0)->HasPicture());
  EXPECT_EQ(Entry(0), Pane(0)->Shown().entry);
  EXPECT_EQ(100, BuiltInViewerShare(0));
  EXPECT_STREQ("0.bmp", Split()->Viewer(0)->Bar()->Title()->Title());
  // Opening an open area changes nothing, not even the shares.
  EXPECT_EQ(0, OpenBuiltInViewerArea(1, 30, 50));
  EXPECT_EQ(100, BuiltInViewerShare(0));
}

TEST_F(BuiltInViewers, ShareRules) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  Split()->SetShare(1, 3);
  BuiltInViewerShowEntry(1, album, Entry(1));  // partner shows a photo, 3 % -> 50/50
  EXPECT_EQ(50, BuiltInViewerShare(0));
  EXPECT_EQ(50, BuiltInViewerShare(1));
  Split()->SetShare(1, 30);
  BuiltInViewerShowEntry(1, album, Entry(2));  // above 5 % the share stays
  EXPECT_EQ(30, BuiltInViewerShare(1));
  CloseBuiltInViewer(0);  // the other still shows: it gets everything
  EXPECT_EQ(100, BuiltInViewerShare(1));
  EXPECT_TRUE(IsBuiltInViewerShown());
  CloseBuiltInViewer(1);  // the last one: the area collapses
  EXPECT_EQ(0, view->Height());
  EXPECT_FALSE(Pane(1)->HasPicture());
}

TEST_F(BuiltInViewers, AnEmptyPartnerGivesTheWholeArea) {
  BuiltInViewerShowEntry(1, album, Entry(3));
  EXPECT_EQ(100, BuiltInViewerShare(1));
  EXPECT_EQ(0, BuiltInViewerShare(0));
  RECT r;
  ::GetClientRect(Split()->Viewer(1)->HWindow, &r);
  EXPECT_GT(r.right, 0);
  // Closing viewer 1 (empty, no share) keeps viewer 2 at 100 %.
  CloseBuiltInViewer(0);
  EXPECT_EQ(100, BuiltInViewerShare(1));
  EXPECT_TRUE(Pane(1)->HasPicture());
}

TEST_F(BuiltInViewers, SyncTakesTheMarkedPairWithShiftAndCtrl) {
  const struct {
    std::initializer_list<int> marked;
    bool shift, ctrl;
    int share;          // viewer 1's share before
    int first, second;  // entry indexes in viewer 1 and viewer 2, -1 none
  } cases[] = {
      {{1, 3}, false, false, 100, 1, 3},
      {{1, 3}, false, true, 100, 3, 1},  // Ctrl: the first marked goes to viewer 2
      {{1, 3}, true, true, 40, 1, 3},    // Shift wins, whatever the shares
      {{}, false, false, 100, 0, -1},    // nothing marked: the focused (else first) photo
      {{2}, false, false, 40, -1, 2},    // viewer 1 below half: viewer 2 is the default
  };
  for (const auto& k : cases) {
    CloseBuiltInViewer(0);
    CloseBuiltInViewer(1);
    Split()->SetShare(0, k.share);
    ::SetFocus(pane->HWindow);
    Mark(k.marked);
    SetKeys(k.shift, k.ctrl);
    EXPECT_TRUE(BuiltInViewerSync());
    SetKeys(false, false);
    EXPECT_EQ(k.first < 0 ? nullptr : Entry(k.first), Pane(0)->Shown().entry) << k.first;
    EXPECT_EQ(k.second < 0 ? nullptr : Entry(k.second), Pane(1)->Shown().entry) << k.second;
  }
}

TEST_F(BuiltInViewers, MainCommandsOpenCloseAndMoveTheBars) {
  Mark({2});
  EXPECT_TRUE(CanShowViewerPair());
  ViewerPairCommand(true);  // (absent, first): viewer 2 shows it
  EXPECT_EQ(Entry(2), Pane(1)->Shown().entry);
  EXPECT_FALSE(Pane(0)->HasPicture());
  ViewerAreaCommand();  // open: closes every viewer
  EXPECT_FALSE(IsViewerAreaOpen());
  ViewerAreaCommand();  // closed: the marked photo comes back in the default viewer, here
  EXPECT_TRUE(IsViewerAreaOpen());  // viewer 2, which still has the whole area
  EXPECT_EQ(Entry(2), Pane(1)->Shown().entry);
  SetBuiltInViewerBarPosition(1);
  EXPECT_EQ(1, GetBuiltInViewerBarPosition());
  EXPECT_TRUE(Split()->Viewer(1)->IsBarAtBottom());
  SetBuiltInViewerBarPosition(5);  // not a position
  EXPECT_EQ(1, GetBuiltInViewerBarPosition());
  // The pane lies above the bar.
  RECT bar, pic;
  ::GetWindowRect(Split()->Viewer(0)->Bar()->HWindow, &bar);
  ::GetWindowRect(Pane(0)->HWindow, &pic);
  EXPECT_LE(pic.bottom, bar.top);
  SetBuiltInViewerBarPosition(0);
  EXPECT_EQ(0, GetBuiltInViewerBarPosition());
  CloseAllViewersCommand();
  EXPECT_FALSE(IsBuiltInViewerShown());
}

TEST_F(BuiltInViewers, NegativeIndexGivesNoPendingPhoto) {
  SetBuiltInViewerCurrent(pane, 2);
  EXPECT_EQ(Entry(2), Pane(0)->Pending().entry);
  EXPECT_EQ(Entry(2), view->CurrentEntry());
  SetBuiltInViewerCurrent(pane, -1);
  EXPECT_EQ(nullptr, Pane(0)->Pending().entry);
  EXPECT_EQ(nullptr, Pane(1)->Pending().entry);
  EXPECT_EQ(nullptr, view->CurrentEntry());
  EXPECT_EQ(album, view->CurrentAlbum());
  SetBuiltInViewerCurrent(pane, pane->Count());
  EXPECT_EQ(nullptr, view->CurrentEntry());
}

TEST_F(BuiltInViewers, GapAndEdgeDrags) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  ASSERT_EQ(1, Split()->Orientation());
  RECT c;
  ::GetClientRect(Split()->HWindow, &c);
  const int w = c.right;
  Split()->FinishDrag(POINT{w * 99 / 200, 5});
  EXPECT_EQ(ShareFromGap(w * 99 / 200, 0, w), Split()->Share());
  EXPECT_EQ(50, ShareFromGap(99, 0, 200));
  RECT v1;
  ::GetClientRect(Split()->Viewer(0)->HWindow, &v1);
  EXPECT_GT(v1.right, 0);

  // The upper edge: moved up grows the area; within 24 pixels of the bottom it collapses.
  RECT r = ViewRect();
  ::MapWindowPoints(nullptr, frame->HWindow, reinterpret_cast<POINT*>(&r), 2);
  view->FinishHeightDrag(r.top - 40);
  EXPECT_EQ(r.bottom - r.top + 40, view->Height());
  r = ViewRect();
  ::MapWindowPoints(nullptr, frame->HWindow, reinterpret_cast<POINT*>(&r), 2);
  view->FinishHeightDrag(r.bottom - 20);
  EXPECT_EQ(0, view->Height());
}

TEST_F(BuiltInViewers, FitAndPanWithLinkedScrolling) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  BuiltInViewerShowEntry(1, album, Entry(1));
  // 100 x 50 fitted into 400 x 400 shows 400 x 200.
  ::SetWindowPos(Pane(0)->HWindow, nullptr, 0, 0, 400, 400, SWP_NOZORDER | SWP_NOMOVE);
  Pane(0)->SetFit(true);
  EXPECT_EQ(400, Pane(0)->DisplaySize().cx);
  EXPECT_EQ(200, Pane(0)->DisplaySize().cy);
  EXPECT_EQ(100, Pane(0)->Origin().y);  // centred
  Pane(0)->SetFit(false);
  EXPECT_EQ(100, Pane(0)->DisplaySize().cx);

  // Both panes 40 x 20 over their 100 x 50 pictures: 60 and 30 to spare.
  ::SetWindowPos(Pane(0)->HWindow, nullptr, 0, 0, 40, 20, SWP_NOZORDER | SWP_NOMOVE);
  ::SetWindowPos(Pane(1)->HWindow, nullptr, 0, 0, 70, 20, SWP_NOZORDER | SWP_NOMOVE);
  Pane(0)->SetLinked(true);
  EXPECT_EQ(-30, Pane(0)->Origin().x);
  ::SetFocus(Pane(0)->HWindow);
  ::SendMessageA(Pane(0)->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
  ASSERT_EQ(Pane(0)->HWindow, ::GetCapture());
  ::SendMessageA(Pane(0)->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 10));  // 25 right
  EXPECT_EQ(-5, Pane(0)->Origin().x);
  EXPECT_EQ(0, Pane(1)->Origin().x);  // the partner had only 15 to spare: it stops at its edge
  ::SendMessageA(Pane(0)->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(45, 10));
  EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(BuiltInViewers, FollowsTheAlbumPaneAfterTheDelayOnlyWhileActive) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  PhxBuiltInPane* p = Pane(0);
  ASSERT_TRUE(p->Follows());
  ASSERT_EQ(7, p->Delay());
  ::SetFocus(pane->HWindow);
  pane->SetCurrent(3);
  p->StopTimer();
  p->StartTimer();
  for (int i = 0; i < 7; ++i) p->FollowTick();
  EXPECT_EQ(Entry(0), p->Shown().entry);  // 0.7 s: not yet
  p->FollowTick();
  EXPECT_EQ(Entry(3), p->Shown().entry);  // 0.8 s
  // Another window in front: the count stands still.
  TWindow* other = new TFrameWindow(nullptr, "他", new TWindow((TWindow*)nullptr, (const char*)nullptr));
  other->Create();
  ::ShowWindow(other->HWindow, SW_SHOW);
  ::SetForegroundWindow(other->HWindow);
  ::SetFocus(other->HWindow);
  pane->SetCurrent(4);
  p->StartTimer();
  for (int i = 0; i < 20; ++i) p->FollowTick();
  EXPECT_EQ(0, p->FollowCount());
  EXPECT_EQ(Entry(3), p->Shown().entry);
  delete other;
}

TEST_F(BuiltInViewers, ArrowKeysStepThroughTheAlbumPane) {
  BuiltInViewerShowEntry(0, album, Entry(1));
  ::SetFocus(Pane(0)->HWindow);
  ::SendMessageA(Pane(0)->HWindow, WM_KEYDOWN, VK_RIGHT, 0);
  ctltest::Pump();
  EXPECT_EQ(Entry(2), Pane(0)->Shown().entry);
  EXPECT_EQ(2, pane->Current());
  ::SendMessageA(Pane(0)->HWindow, WM_KEYDOWN, VK_LEFT, 0);
  ::SendMessageA(Pane(0)->HWindow, WM_KEYDOWN, VK_LEFT, 0);
  ::SendMessageA(Pane(0)->HWindow, WM_KEYDOWN, VK_LEFT, 0);
  ctltest::Pump();
  EXPECT_EQ(Entry(0), Pane(0)->Shown().entry);  // no photo before the first
}

TEST_F(BuiltInViewers, DropsOnePhotoAndRefusesEverythingElse) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  PhxBuiltInPane* p = Pane(0);
  ::SetFocus(pane->HWindow);
  // One marked photo is taken and switches following off.
  Mark({4});
  IDataObject* one = Offer();
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(S_OK, p->DragEnter(one, &effect));
  EXPECT_EQ(DWORD(DROPEFFECT_COPY), effect);
  EXPECT_EQ(S_OK, p->Drop(one, &effect));
  EXPECT_EQ(DWORD(DROPEFFECT_COPY), effect);
  EXPECT_EQ(Entry(4), p->Shown().entry);
  EXPECT_FALSE(p->Follows());
  one->Release();

  const struct {
    const char* what;
    void (*change)(SelectedPicturesBlock&);
    std::initializer_list<int> marked;
  } refused[] = {
      {"two photos", nullptr, {1, 2}},
      {"a pane that is not ours", [](SelectedPicturesBlock& b) { b.pane = reinterpret_cast<PhxPane*>(0x1234); }, {1}},
      {"an entry not in the pane", [](SelectedPicturesBlock& b) { b.pairs[0].entry = reinterpret_cast<PhxItemInfo*>(0x5678); }, {1}},
      {"a count the block cannot hold", [](SelectedPicturesBlock& b) { b.count = 1000; }, {1}},
      {"a wrong index", [](SelectedPicturesBlock& b) { b.pairs[0].index = 3; }, {1}},
  };
  for (const auto& k : refused) {
    ::SetFocus(pane->HWindow);
    Mark(k.marked);
    IDataObject* data = Offer(k.change);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, p->DragEnter(data, &effect)) << k.what;
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect) << k.what;
    EXPECT_EQ(S_OK, p->DragOver(&effect));
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect) << k.what;
    EXPECT_EQ(S_OK, p->Drop(data, &effect)) << k.what;
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect) << k.what;
    EXPECT_EQ(Entry(4), p->Shown().entry) << k.what;
    data->Release();
  }
}

TEST_F(BuiltInViewers, ToolBarHidesTheLinkButtonsWithOneViewer) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  PhxBuiltInWindow* w = Split()->Viewer(0);
  ExToolBar* tb = w->Bar()->ToolBar();
  tb->IdleAction(0);
  EXPECT_TRUE(w->IsButtonHidden(25051));
  EXPECT_TRUE(w->IsButtonHidden(25069));
  EXPECT_TRUE(w->IsButtonHidden(25068));
  EXPECT_FALSE(w->IsButtonHidden(25066));
  BuiltInViewerShowEntry(1, album, Entry(1));
  Split()->SetShare(0, 60);
  tb->IdleAction(0);
  EXPECT_FALSE(w->IsButtonHidden(25051));
  // 25062 with both shown gives the pressed viewer everything; again, half.
  ::SendMessageA(w->HWindow, WM_COMMAND, 25062, 0);
  ctltest::Pump();
  EXPECT_EQ(100, BuiltInViewerShare(0));
  ::SendMessageA(w->HWindow, WM_COMMAND, 25062, 0);
  EXPECT_EQ(50, BuiltInViewerShare(0));
}

TEST_F(BuiltInViewers, FoldsTheBarIntoASevenPixelStripAndBack) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  for (int position : {0, 1}) {
    SetBuiltInViewerBarPosition(position);
    PhxBuiltInWindow* w = Split()->Viewer(0);
    ::SendMessageA(w->HWindow, WM_COMMAND, 25060, 0);
    EXPECT_FALSE(::IsWindowVisible(w->Bar()->HWindow));
    ASSERT_TRUE(::IsWindowVisible(w->Slim()->HWindow));
    RECT c, s;
    ::GetClientRect(w->HWindow, &c);
    ::GetWindowRect(w->Slim()->HWindow, &s);
    ::MapWindowPoints(nullptr, w->HWindow, reinterpret_cast<POINT*>(&s), 2);
    EXPECT_EQ(7, s.bottom - s.top);
    EXPECT_EQ(position ? c.bottom - 7 : 0, s.top) << position;
    RECT p;
    ::GetWindowRect(Pane(0)->HWindow, &p);
    ::MapWindowPoints(nullptr, w->HWindow, reinterpret_cast<POINT*>(&p), 2);
    EXPECT_EQ(c.bottom - 7, p.bottom - p.top);
    // A click on the strip's button range brings the bar back.
    ::SendMessageA(w->Slim()->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ctltest::Pump();
    EXPECT_TRUE(::IsWindowVisible(w->Bar()->HWindow)) << position;
    EXPECT_FALSE(::IsWindowVisible(w->Slim()->HWindow)) << position;
    EXPECT_EQ(position == 1, w->IsBarAtBottom());
  }
}

// Another window design: both viewers' bars take its bar colour and, when it brings them,
// its bar pictures; back without a design, the program's own ten pictures and face colour.
TEST_F(BuiltInViewers, DesignRefreshTakesTheBarColourAndPictures) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  folder.resize(folder.rfind('\\') + 1);
  PhxDesign::SetFolder((folder + "viewerdesign\\").c_str());
  auto bandColour = [](PhxBuiltInWindow* w) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_COLORS;
    ::SendMessageA(w->Bar()->HWindow, RB_GETBANDINFOA, 1, reinterpret_cast<LPARAM>(&band));
    return band.clrBack;
  };
  auto pictures = [](PhxBuiltInWindow* w) {
    auto list = reinterpret_cast<HIMAGELIST>(::SendMessageA(w->Bar()->ToolBar()->HWindow, TB_GETIMAGELIST, 0, 0));
    return list ? ImageList_GetImageCount(list) : -1;
  };
  {
    PhxDesign design;
    ASSERT_TRUE(design.Select(9)) << design.ModulePath(9);
    SetCurrentDesign(&design);
    BuiltInViewerRefresh();
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(RGB(1, 2, 3), bandColour(Split()->Viewer(n))) << n;
      EXPECT_EQ(1, pictures(Split()->Viewer(n))) << n;
    }
    SetCurrentDesign(nullptr);
  }
  BuiltInViewerRefresh();
  PhxDesign::SetFolder(nullptr);
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), bandColour(Split()->Viewer(n))) << n;
    EXPECT_EQ(10, pictures(Split()->Viewer(n))) << n;
  }
}

// The viewer's keyword commands run the keyword dialogs on its photo; K is the key of the
// adding one.
static bool HasKeyword(PhxItemInfo* e, const char* word) {
  const PhxKeyword& k = e->Keywords();
  for (int i = 0; i < k.Count(); ++i)
    if (k.At(i) == word) return true;
  return false;
}

TEST_F(BuiltInViewers, KeywordCommandsOfTheViewer) {
  BuiltInViewerShowEntry(0, album, Entry(2));
  PhxBuiltInWindow* w = Split()->Viewer(0);
  auto click = [](HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id)); };
  album->SetChanged(false);
  EXPECT_TRUE(ctltest::WhileModal([&] { SendMessageA(w->HWindow, WM_COMMAND, 10082, 0); }, [&](HWND d) {
    SetDlgItemTextA(d, 10253, "旅行");
    click(d, 10255);
    click(d, IDOK);
  }));
  EXPECT_TRUE(HasKeyword(Entry(2), "旅行"));
  EXPECT_FALSE(album->IsChanged()) << "the index file was written as the dialog ended";
  album->SetChanged(false);
  EXPECT_TRUE(ctltest::WhileModal([&] { SendMessageA(w->HWindow, WM_COMMAND, 10081, 0); }, [&](HWND d) {
    SetDlgItemTextA(d, 10213, "海");
    click(d, 10202);
    click(d, 152);  // "終了"
  }));
  EXPECT_TRUE(HasKeyword(Entry(2), "海"));
  EXPECT_FALSE(album->IsChanged()) << "the index file was written as the dialog ended";
  EXPECT_FALSE(HasKeyword(Entry(1), "海"));
}

// What the viewer's copy handed the program's clipboard owner.
struct CopiedPicture {
  int width = 0, height = 0;
  std::string name;
  int count = 0;
} gCopied;
bool RecordCopiedPicture(const ImageRecord& picture, HGLOBAL document, const char* name) {
  if (document) GlobalFree(document);
  gCopied.width = picture.width;
  gCopied.height = picture.height;
  gCopied.name = name ? name : "";
  ++gCopied.count;
  return true;
}

// The viewer's own photo commands act on the photo it shows, not on the album pane's marks:
// the copy goes to the program's clipboard owner as the album window's copy does, and the
// memo, rename and information dialogs open over the viewer's photo.
TEST_F(BuiltInViewers, PhotoCommandsOfTheViewerTakeItsPhoto) {
  Mark({0});
  BuiltInViewerShowEntry(0, album, Entry(3));
  PhxBuiltInWindow* w = Split()->Viewer(0);
  ClipboardSink sink;
  sink.picture = RecordCopiedPicture;
  const ClipboardSink before = GetClipboardSink();
  SetClipboardSink(sink);
  gCopied = CopiedPicture();
  ::SendMessageA(w->HWindow, WM_COMMAND, 10047, 0);
  SetClipboardSink(before);
  EXPECT_EQ(1, gCopied.count) << "through the clipboard owner";
  EXPECT_EQ(100, gCopied.width);
  EXPECT_EQ(50, gCopied.height);
  EXPECT_EQ("3", gCopied.name) << "the viewer's photo, named without its extension";

  const struct {
    UINT command;
    int field;  // a control of the dialog that holds the photo's name
  } dialogs[] = {{10045, 10112}, {10044, -1}, {10046, -1}, {25015, -1}};
  for (const auto& d : dialogs) {
    std::string shown;
    const bool opened = ctltest::WhileModal([&] { ::SendMessageA(w->HWindow, WM_COMMAND, d.command, 0); },
                                            [&](HWND dialog) {
                                              if (d.field > 0) shown = ctltest::WindowText(GetDlgItem(dialog, d.field));
                                              ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                                            });
    EXPECT_TRUE(opened) << d.command;
    if (d.field > 0) EXPECT_NE(std::string::npos, shown.find("3.bmp")) << d.command << ": " << shown;
  }
  EXPECT_TRUE(Entry(0)->IsMarked()) << "the album pane's mark stays";
}

// 壁紙に設定 from the viewer writes the viewer's photo, not the album pane's mark, as the
// desktop's wallpaper.
TEST_F(BuiltInViewers, TheWallpaperIsTheViewersPhoto) {
  char windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  const std::string path = std::string(windows) + "\\" + kWallpaperFileName;
  windowstest::WallpaperGuard guard(path);
  catalogtest::WriteBmp24(place.place.Folder("写真") + "\\wide.bmp", 120, 30, Blue);
  ASSERT_TRUE(album->Rescan(nullptr, nullptr, nullptr));
  pane->RefillFromAlbum();
  Mark({0});
  PhxItemInfo* wide = nullptr;
  for (int i = 0; i < pane->Count(); ++i)
    if (std::string(Entry(i)->Record().name) == "wide.bmp") wide = Entry(i);
  ASSERT_NE(nullptr, wide);
  BuiltInViewerShowEntry(0, album, wide);
  ::SendMessageA(Split()->Viewer(0)->HWindow, WM_COMMAND, 10093, 0);
  const std::vector<unsigned char> bmp = suitetest::ReadAll(path);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(120, catalogtest::Get(bmp, 18));
  EXPECT_EQ(30, catalogtest::Get(bmp, 22));
}

// The viewer's 開く and its image adjustments start the retouch program on the viewer's
// photo with the photo's turn and the adjustment's letter.
TEST_F(BuiltInViewers, OpenAndAdjustmentsStartTheRetouchProgramOnTheViewersPhoto) {
  suitetest::TempFolder programs("修整");
  const std::string rtx = programs.File("RTX.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\phxbase_retouch_standin.exe").c_str(), rtx.c_str(), FALSE));
  SetProgramFilePath(programs.File("PHX.EXE").c_str());
  ForgetProgramPaths();
  struct Restore {
    ~Restore() {
      SetProgramFilePath(nullptr);
      ForgetProgramPaths();
    }
  } restore;
  Mark({0});
  Entry(3)->SetRotation(8);
  BuiltInViewerShowEntry(0, album, Entry(3));
  PhxBuiltInWindow* w = Split()->Viewer(0);
  const std::string path = Entry(3)->FullPath();
  const double degrees = Entry(3)->GetRotationDegrees();
  const struct {
    UINT command;
    std::string line;
  } cases[] = {
      {10041, BuildRetouchCommandLine(rtx, nullptr, BuildRetouchArgument(path.c_str(), degrees, 0).c_str())},
      {10604, BuildRetouchCommandLine(rtx, nullptr, BuildRetouchArgument(path.c_str(), degrees, 0x08).c_str())},
  };
  for (const auto& c : cases) {
    const std::string recorded = rtx + ".cmdline";
    DeleteFileA(recorded.c_str());
    ::SendMessageA(w->HWindow, WM_COMMAND, c.command, 0);
    EXPECT_TRUE(ctltest::PumpUntil([&] { return GetFileAttributesA(recorded.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000))
        << c.command;
    ctltest::Pump(50);
    const std::vector<unsigned char> line = suitetest::ReadAll(recorded);
    EXPECT_EQ(c.line, std::string(line.begin(), line.end())) << c.command;
    for (int i = 0; i < 250 && FindRetouchWindow(); ++i) {
      PostMessageA(FindRetouchWindow(), WM_CLOSE, 0, 0);
      Sleep(20);
    }
  }
}

struct ViewerEnabler : TCommandEnabler {
  explicit ViewerEnabler(UINT id) : TCommandEnabler(id) {}
  void Enable(bool on) override {
    TCommandEnabler::Enable(on);
    enabled = on;
  }
  void SetText(const char*) override {}
  void SetCheck(int) override {}
  bool enabled = false;
};

// The viewer turns its own photo a quarter right (10096) and left (10097): the entry keeps
// the turn, and the viewer shows the turned picture (100 x 50 stands up as 50 x 100).
TEST_F(BuiltInViewers, TurnsItsPhotoAQuarterRightAndLeft) {
  PhxBuiltInWindow* w = Split()->Viewer(0);
  const auto enabled = [w](UINT id) {
    ViewerEnabler ce(id);
    w->EvCommandEnable(ce);
    return ce.enabled;
  };
  EXPECT_FALSE(enabled(10096)) << "no photo shown";
  BuiltInViewerShowEntry(0, album, Entry(1));
  Pane(0)->SetFollow(false);  // the turned photo is shown at once
  for (UINT id : {10049u, 10096u, 10097u}) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_EQ(100, Pane(0)->DisplaySize().cx);
  ::SendMessageA(w->HWindow, WM_COMMAND, 10096, 0);
  ctltest::Pump();
  EXPECT_EQ(270.0, Entry(1)->GetRotationDegrees()) << "turned clockwise (degrees count the other way)";
  EXPECT_EQ(50, Pane(0)->DisplaySize().cx) << "the turned picture is shown";
  EXPECT_EQ(100, Pane(0)->DisplaySize().cy);
  ::SendMessageA(w->HWindow, WM_COMMAND, 10097, 0);
  ::SendMessageA(w->HWindow, WM_COMMAND, 10097, 0);
  ctltest::Pump();
  EXPECT_EQ(90.0, Entry(1)->GetRotationDegrees()) << "then twice anticlockwise";
  EXPECT_EQ(0.0, Entry(2)->GetRotationDegrees()) << "only the viewer's photo turns";
}

TEST_F(BuiltInViewers, AViewerSizedToNothingGoesBackToTheStoredSettings) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  Pane(0)->SetFit(true);
  Pane(0)->SetFollow(false);
  Split()->SetShare(0, 0);  // viewer 1 gets no width
  EXPECT_FALSE(Pane(0)->Fits());
  EXPECT_TRUE(Pane(0)->Follows());
}

TEST_F(BuiltInViewers, PhotosThatLeftTheAlbumAreNotUsed) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  PhxItemInfo* gone = Entry(0);
  EXPECT_EQ(gone, Pane(0)->LiveEntry());
  album->DeleteItem(gone);
  pane->RefillFromAlbum();
  EXPECT_EQ(nullptr, Pane(0)->LiveEntry());
  EXPECT_FALSE(IsEntryInCatalog(&place.catalog, album, gone));
}

}  // namespace

namespace {

// ---- the settings dialog ------------------------------------------------------------------------

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Click(HWND dialog, int id) { ::SendMessageA(Item(dialog, id), BM_CLICK, 0, 0); }

TEST_F(BuiltInViewers, SettingsDialogTrackBarResetAndOk) {
  ViewerSettingsBlock& b = GetViewerSettingsBlock();
  b.viewer[0].delay = 0;  // shows at the left end
  b.viewer[0].backgroundKind = 1;
  bool sawStates = false;
  ASSERT_TRUE(ctltest::WhileModal([] { BuiltInViewerSettingsCommand(); }, [&](HWND d) {
    HWND track = Item(d, 15619);
    EXPECT_EQ(1, ::SendMessageA(track, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(21, ::SendMessageA(track, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(21, ::SendMessageA(track, TBM_GETPOS, 0, 0));
    // "色" shows the colour button in place of the list; "画像" the list; "標準" neither.
    EXPECT_TRUE(::IsWindowVisible(Item(d, 15612)));
    EXPECT_FALSE(::IsWindowVisible(Item(d, 15613)));
    Click(d, 15611);
    EXPECT_FALSE(::IsWindowVisible(Item(d, 15612)));
    EXPECT_TRUE(::IsWindowVisible(Item(d, 15613)));
    // The wallpapers as the drawing options list them: owner-drawn 48-pixel items.
    EXPECT_TRUE(::GetWindowLongA(Item(d, 15613), GWL_STYLE) & CBS_OWNERDRAWFIXED);
    EXPECT_EQ(48, ::SendMessageA(Item(d, 15613), CB_GETITEMHEIGHT, 0, 0));
    Click(d, 15609);
    EXPECT_FALSE(::IsWindowVisible(Item(d, 15612)));
    EXPECT_FALSE(::IsWindowVisible(Item(d, 15613)));
    // Both follow boxes off: the delay and its labels grey out.
    if (IsChecked(d, 15616)) Click(d, 15616);
    if (IsChecked(d, 15617)) Click(d, 15617);
    EXPECT_FALSE(::IsWindowEnabled(track));
    EXPECT_FALSE(::IsWindowEnabled(Item(d, 15620)));
    Click(d, 15601);  // reset: viewer 1 follows again, 7 ticks
    EXPECT_TRUE(IsChecked(d, 15616));
    EXPECT_FALSE(IsChecked(d, 15617));
    EXPECT_TRUE(::IsWindowEnabled(track));
    EXPECT_EQ(15, ::SendMessageA(track, TBM_GETPOS, 0, 0));
    // Choices for OK: the bar at the bottom, the right end of the track bar, viewer 2 fits.
    Click(d, 15606);
    ::SendMessageA(track, TBM_SETPOS, TRUE, 21);
    Click(d, 15624);
    Click(d, 15626);
    sawStates = true;
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  ASSERT_TRUE(sawStates);
  EXPECT_EQ(1, b.viewer[0].delay);
  EXPECT_EQ(1, b.viewer[1].delay);
  EXPECT_EQ(1, b.viewer[0].barPosition);
  EXPECT_EQ(1, b.viewer[1].barPosition);
  EXPECT_EQ(1, b.viewer[1].fit);
  EXPECT_EQ(0, b.viewer[0].fit);
  EXPECT_EQ(1, b.viewer[0].linked);
  EXPECT_EQ(0, b.viewer[0].backgroundKind);
  EXPECT_EQ(0xFFFFFF, b.viewer[1].colour);
  // Applied to the panes and the bars.
  EXPECT_TRUE(Pane(1)->Fits());
  EXPECT_TRUE(Pane(0)->Linked());
  EXPECT_EQ(1, GetBuiltInViewerBarPosition());

  // Cancel changes nothing; the track bar's left end stores 21.
  ASSERT_TRUE(ctltest::WhileModal([] { BuiltInViewerSettingsCommand(); }, [&](HWND d) {
    ::SendMessageA(Item(d, 15619), TBM_SETPOS, TRUE, 1);
    ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(1, b.viewer[0].delay);
  ASSERT_TRUE(ctltest::WhileModal([] { BuiltInViewerSettingsCommand(); }, [&](HWND d) {
    ::SendMessageA(Item(d, 15619), TBM_SETPOS, TRUE, 1);
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(21, b.viewer[0].delay);
  EXPECT_EQ(21, Pane(0)->Delay());
}

// The chooser a dialog opens over itself, answered by `act` once it shows.
std::function<void(HWND)>* gChooserAct = nullptr;
HWND gChooserOwner = nullptr;
void CALLBACK WatchForChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  for (HWND h : ctltest::ThreadDialogs()) {
    if (h == gChooserOwner || !gChooserAct) continue;
    ::KillTimer(nullptr, timer);
    std::function<void(HWND)>* act = gChooserAct;
    gChooserAct = nullptr;
    (*act)(h);
    return;
  }
}
bool ClickOpeningChooser(HWND dialog, int id, std::function<void(HWND)> act) {
  gChooserAct = &act;
  gChooserOwner = dialog;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchForChooser);
  Click(dialog, id);
  const bool showed = gChooserAct == nullptr;
  gChooserAct = nullptr;
  ::KillTimer(nullptr, timer);
  return showed;
}

// The background colour's button is the program's colour button: the chooser starts from the
// custom colours every colour button shares and leaves its additions there, and the button
// shows the chosen colour 3 pixels inside its face.
TEST_F(BuiltInViewers, SettingsColourButtonSharesTheProgramsCustomColours) {
  ViewerSettingsBlock& b = GetViewerSettingsBlock();
  b.viewer[0].backgroundKind = 1;
  b.viewer[0].colour = 0x000000;
  uint32_t* shared = GetDefaultSlideSettings().customColors;
  const uint32_t kept0 = shared[0], kept1 = shared[1];
  shared[0] = RGB(255, 255, 255);
  shared[1] = RGB(200, 100, 50);
  COLORREF face = CLR_INVALID;
  bool chose = false;
  ASSERT_TRUE(ctltest::WhileModal([] { BuiltInViewerSettingsCommand(); }, [&](HWND d) {
    chose = ClickOpeningChooser(d, 15612, [&](HWND chooser) {
      // The chooser's red, green and blue boxes, then "add to custom colours".
      ::SetDlgItemInt(chooser, 706, 10, FALSE);
      ::SetDlgItemInt(chooser, 707, 20, FALSE);
      ::SetDlgItemInt(chooser, 708, 30, FALSE);
      ::SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(712, BN_CLICKED), (LPARAM)::GetDlgItem(chooser, 712));
      ::PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    });
    HWND button = Item(d, 15612);
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(button);
    RECT r;
    ::GetClientRect(button, &r);
    face = ::GetPixel(dc, r.left + 4, (r.top + r.bottom) / 2);
    ::ReleaseDC(button, dc);
    ::PostMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(chose);
  EXPECT_EQ(RGB(10, 20, 30), shared[0]) << "the added custom colour is the program's";
  EXPECT_EQ(RGB(200, 100, 50), shared[1]) << "and the chooser started from the program's";
  EXPECT_EQ(RGB(10, 20, 30), face);
  EXPECT_EQ(RGB(10, 20, 30), (COLORREF)b.viewer[0].colour);
  EXPECT_EQ(RGB(10, 20, 30), (COLORREF)b.viewer[1].colour);
  shared[0] = kept0;
  shared[1] = kept1;
}

}  // namespace

namespace {

// ---- the prepared layouts in a frame with a tree at the left ----------------------------------

TWindow* gTree = nullptr;

class ViewerLayoutFrame : public BuiltInViewers {
 protected:
  void SetUp() override {
    BuiltInViewers::SetUp();
    gTree = new TWindow(frame, nullptr);
    gTree->Attr.Style = WS_CHILD | WS_VISIBLE;
    gTree->Attr.W = 180;
    gTree->Create();
    frame->Insert(*gTree, TDecoratedFrame::Left);
    SetViewerLayoutHost(ViewerLayoutHost{[] { return gTree; }, [] { return 0; }});
    GetViewerSettingsBlock().layoutMode = 0;
  }
  void TearDown() override {
    SetViewerLayoutHost(ViewerLayoutHost());
    BuiltInViewers::TearDown();
  }
  int TreeWidth() const {
    RECT r;
    ::GetWindowRect(gTree->HWindow, &r);
    return r.right - r.left;
  }
  int AlbumsHeight() const {
    RECT r;
    ::GetWindowRect(client->HWindow, &r);
    return r.bottom - r.top;
  }
};

TEST_F(ViewerLayoutFrame, EnlargeReduceRestoreAndReopen) {
  BuiltInViewerShowEntry(0, album, Entry(0));
  const int height = view->Height(), albums = AlbumsHeight();
  ASSERT_GT(albums, 133);
  EXPECT_EQ(1, ToggleBuiltInViewerEnlarged());
  EXPECT_TRUE(IsBuiltInViewerEnlarged());
  EXPECT_EQ(100, TreeWidth());
  EXPECT_EQ(133, AlbumsHeight());
  EXPECT_EQ(height + albums - 133, view->Height());
  ToggleBuiltInViewerReduced();  // straight to the other layout: the saved values stay
  EXPECT_TRUE(IsBuiltInViewerReduced());
  EXPECT_EQ(29, view->Height());
  ToggleBuiltInViewerReduced();  // restore
  EXPECT_EQ(0, GetViewerSettingsBlock().layoutMode);
  EXPECT_EQ(height, view->Height());
  EXPECT_EQ(albums, AlbumsHeight());
  EXPECT_EQ(180, TreeWidth());

  // The enlarged mode is re-applied when a closed area opens again (as after a restart).
  ToggleBuiltInViewerEnlarged();
  CloseBuiltInViewer(0);
  EXPECT_EQ(0, view->Height());
  BuiltInViewerShowEntry(0, album, Entry(1));
  EXPECT_EQ(133, AlbumsHeight());
  // The viewer's tool bar offers the way back instead of the enlargement.
  PhxBuiltInWindow* w = Split()->Viewer(0);
  w->Bar()->ToolBar()->IdleAction(0);
  EXPECT_TRUE(w->IsButtonHidden(25066));
  EXPECT_FALSE(w->IsButtonHidden(25068));
  ::SendMessageA(w->HWindow, WM_COMMAND, 25068, 0);
  EXPECT_FALSE(IsBuiltInViewerEnlarged());
  w->Bar()->ToolBar()->IdleAction(0);
  EXPECT_FALSE(w->IsButtonHidden(25066));
  EXPECT_TRUE(w->IsButtonHidden(25068));
}

TEST(ViewerMenu, DeleteTextByAlbumKindAndPhoto) {
  const struct {
    bool photo, reference;
    const char* text;
  } cases[] = {{false, false, "削除(&D)"}, {false, true, "削除(&D)"}, {true, false, "画像削除(&D)\tDel"},
               {true, true, "アルバム抹消(&D)\tDel"}};
  for (const auto& c : cases) {
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(52));
    ASSERT_NE(nullptr, menu);
    HMENU popup = ::GetSubMenu(menu, 0);
    PrepareViewerMenu(popup, c.photo, c.reference);
    char text[64] = {};
    ::GetMenuStringA(popup, 25055, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(c.text, text) << c.photo << c.reference;
    EXPECT_EQ(8, ::GetMenuItemCount(popup));
    ::DestroyMenu(menu);
  }
}

}  // namespace
