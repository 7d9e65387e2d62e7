// Photos dropped on album panes, through the drop handler's four drop-target calls with
// the program's own data objects: the effects and hints by album kinds, volumes and keys,
// a drop that copies, a drop on the own pane, blocks that are not ours, and the scroll band
// on a settable clock. Then files from the file manager on album windows, as its
// WM_DROPFILES and as its OLE drag of the shell's file list.
#include "phx/windows/PaneDropHandler.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/testing/SuiteTest.h"

namespace {

// One flat colour for every test picture: the tests look at names, places and order, not at
// pixels.
uint32_t Green(int, int) { return 0x00FF00; }

// Calls the rule function directly with made-up sides, so the whole table runs without panes,
// files or a second drive.
TEST(PaneDrops, EffectsAndHintsByKindsVolumesAndKeys) {
  // The bits are written as plain numbers. The "references" case expects a move with 0x300 on both
  // sides, so that mask must hold both the add and the remove capability; 0x700 contains it.
  const uint32_t all = 0x700, refCaps = 0x300, none = 0;
  // The handler's own constants are local to its source file, so the texts are repeated here and
  // compared by content.
  const char* ctrl = " CTRL : ｺﾋﾟｰ ";
  const char* shift = " SHIFT : 移動 ";
  struct Case {
    const char* what;
    DropSides sides;
    DWORD keys, effect;
    const char* hint;
  } cases[] = {
      {"target takes nothing", {kPartsAlbum, none, kFolderAlbum, all, true, true}, 0, DROPEFFECT_NONE, nullptr},
      {"parts onto folder", {kFolderAlbum, all, kPartsAlbum, all, false, true}, 0, DROPEFFECT_NONE, nullptr},
      {"reference files onto folder", {kFolderAlbum, all, kReferenceAlbum, refCaps, true, true}, MK_SHIFT,
       DROPEFFECT_COPY, nullptr},
      {"reference parts onto folder", {kFolderAlbum, all, kReferenceAlbum, refCaps, false, true}, 0, DROPEFFECT_NONE,
       nullptr},
      {"folder onto reference", {kReferenceAlbum, refCaps, kFolderAlbum, all, true, true}, 0, DROPEFFECT_COPY, nullptr},
      {"source keeps its photos", {kPartsAlbum, all, kPartsAlbum, none, true, true}, 0, DROPEFFECT_COPY, nullptr},
      {"references", {kReferenceAlbum, refCaps, kReferenceAlbum, refCaps, true, true}, 0, DROPEFFECT_MOVE, ctrl},
      {"references, Ctrl", {kReferenceAlbum, refCaps, kReferenceAlbum, refCaps, true, true}, MK_CONTROL,
       DROPEFFECT_COPY, ctrl},
      {"one volume", {kFolderAlbum, all, kFolderAlbum, all, true, true}, 0, DROPEFFECT_MOVE, ctrl},
      {"one volume, Ctrl", {kFolderAlbum, all, kFolderAlbum, all, true, true}, MK_CONTROL, DROPEFFECT_COPY, ctrl},
      {"two volumes", {kFolderAlbum, all, kFolderAlbum, all, true, false}, 0, DROPEFFECT_COPY, shift},
      {"two volumes, Shift", {kFolderAlbum, all, kFolderAlbum, all, true, false}, MK_SHIFT, DROPEFFECT_MOVE, shift},
  };
  for (const Case& c : cases) {
    // Starts as a value that no case expects, so a path that forgot to set the hint would fail.
    const char* hint = "x";
    EXPECT_EQ(DropEffectFor(c.sides, c.keys, &hint), c.effect) << c.what;
    // A null hint becomes "-" on both sides, which lets a missing text and a wrong text be
    // compared and printed alike.
    EXPECT_EQ(hint ? std::string(hint) : "-", c.hint ? std::string(c.hint) : "-") << c.what;
  }
}

// Names collected by TakeNames. The list grows over several logs, so a fixture that checks it
// empties it in SetUp.
std::vector<std::string> listedNames;
void TakeNames(PhxErrorLog& log) {
  for (PhxErrorInfo* e = log.First(); e; e = PhxErrorLog::Next(e)) listedNames.push_back(e->Name());
}

// Starts above 0 because DragEdgeScroll reads a tick of 0 as "not in the band yet".
DWORD fakeNow = 1000;
DWORD FakeClock() { return fakeNow; }

// Two panes without windows on two folder albums of one place. The source album holds three
// pictures, of which only 1.bmp (index 1) is marked; the target album is empty. The tests call the
// handler directly and need no real drag.
class PaneDropTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    SetTransferErrorSink(&TakeNames);
    listedNames.clear();
    const std::string a = place.place.Folder("甲"), b = place.place.Folder("乙");
    for (const char* n : {"0.bmp", "1.bmp", "2.bmp"}) catalogtest::WriteBmp24(a + "\\" + n, 6, 4, Green);
    source = place.catalog.NewFolderAlbum("甲", a.c_str(), nullptr);
    target = place.catalog.NewFolderAlbum("乙", b.c_str(), nullptr);
    targetFolder = b;
    sourcePane = std::make_unique<PhxPane>(nullptr, &place.catalog, source);
    targetPane = std::make_unique<PhxPane>(nullptr, &place.catalog, target);
    source->FindEntryByName("1.bmp")->SetMarked(true);
    sourcePane->RefillFromAlbum();
  }
  // The sink is set program-wide, so it is taken back before the next test.
  void TearDown() override { SetTransferErrorSink(nullptr); }
  // A data object of the source pane's marks whose block the test may change first.
  IDataObject* Offer(void (*change)(SelectedPicturesBlock&) = nullptr) {
    HGLOBAL block = MakeSelectedPicturesBlock(sourcePane.get());
    // The change is made before the data object gets the block, so the handler meets the altered
    // data as if it had been offered that way.
    if (change) {
      auto* b = static_cast<SelectedPicturesBlock*>(::GlobalLock(block));
      change(*b);
      ::GlobalUnlock(block);
    }
    auto* data = new PhxOleDataObject(FormatListEntries(kFormatsWithFiles), block);
    // This reference belongs to the caller; each test gives it back with data->Release().
    data->AddRef();
    return data;
  }

  windowstest::AlbumPlace place;
  PhxCategory* source = nullptr;
  PhxCategory* target = nullptr;
  std::string targetFolder;
  // Declared after place, so the panes are destroyed before the catalog they were made with.
  std::unique_ptr<PhxPane> sourcePane, targetPane;
};

// Follows one drag through enter, over and drop. Both folders lie in the same test place, so the
// one-volume rule applies: move without a key, copy with Ctrl.
TEST_F(PaneDropTarget, CopyOnCtrlAndMoveByDefaultOnOneVolume) {
  PaneDropHandler handler(targetPane.get());
  IDataObject* data = Offer();
  // On entry the value holds what the source allows; the handler overwrites it with its answer.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(handler.DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
  EXPECT_EQ(handler.SourcePane(), sourcePane.get());
  EXPECT_STREQ(handler.Hint(), " CTRL : ｺﾋﾟｰ ");
  // Only the keys differ from DragEnter, which shows that the effect is computed anew on each
  // call.
  EXPECT_EQ(handler.DragOver(MK_LBUTTON | MK_CONTROL, POINTL{0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  ASSERT_EQ(handler.Drop(data, MK_CONTROL, POINTL{0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // The album's entry and the file on disk are checked apart, since a copy into a folder album has
  // to produce both.
  EXPECT_NE(target->FindEntryByName("1.bmp"), nullptr);
  EXPECT_NE(::GetFileAttributesA((targetFolder + "\\1.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(source->Items().Count(), 3);  // copied, not moved
  // Drop ends with Clear, so the handler is ready for another drag without a DragLeave.
  EXPECT_EQ(handler.SourcePane(), nullptr);
  EXPECT_EQ(handler.Hint(), nullptr);
  data->Release();
}

TEST_F(PaneDropTarget, OwnPaneAlwaysMovesAndReorders) {
  // The handler gets its own reorder function here, so the position is recorded and the photos
  // stay where they are.
  std::vector<int> positions;
  PaneDropHandler handler(sourcePane.get(),
                          [&](const SelectedPicturesBlock& b, int position) { positions.push_back(position); });
  IDataObject* data = Offer();
  DWORD effect = 0;
  ASSERT_EQ(handler.DragEnter(data, 0, POINTL{0, 0}, &effect), S_OK);
  // The own pane is tested before the key rules in DragOver, so neither Ctrl nor Shift has any
  // influence.
  for (DWORD keys : {DWORD{0}, DWORD{MK_CONTROL}, DWORD{MK_SHIFT}}) {
    EXPECT_EQ(handler.DragOver(keys, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE)) << keys;
  }
  // The point lies on no cell (the pane has no window): the last photo is the position.
  ASSERT_EQ(handler.Drop(data, MK_CONTROL, POINTL{-50, -50}, &effect), S_OK);
  // Without a window the point is used as it came, and (-50, -50) hits no cell, so the position is
  // 3 - 1 = 2. The marked photo has index 1, so the "own place" shortcut does not apply and the
  // reorder function runs.
  EXPECT_EQ(positions, (std::vector<int>{2}));
  EXPECT_EQ(target->Items().Count(), 0);
  data->Release();
}

// Each case spoils one thing that the check relies on: the pane must be live, each index must fit
// its entry, and the count must fit the block's size. The marked photo has index 1, so a pair
// claiming index 0 no longer matches.
TEST_F(PaneDropTarget, BlocksThatAreNotOursChangeNothing) {
  struct Case {
    const char* what;
    void (*change)(SelectedPicturesBlock&);
  } cases[] = {
      {"unknown pane", [](SelectedPicturesBlock& b) { b.pane = reinterpret_cast<PhxPane*>(uintptr_t{0x12345678}); }},
      {"index of another entry", [](SelectedPicturesBlock& b) { b.pairs[0].index = 0; }},
      {"more pairs than the block", [](SelectedPicturesBlock& b) { b.count = 1000; }},
  };
  PaneDropHandler handler(targetPane.get());
  for (const Case& c : cases) {
    IDataObject* data = Offer(c.change);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(handler.DragEnter(data, 0, POINTL{0, 0}, &effect), S_OK) << c.what;
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << c.what;
    EXPECT_EQ(handler.SourcePane(), nullptr) << c.what;
    EXPECT_EQ(handler.DragOver(0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << c.what;
    // The refused DragEnter left no source, so Drop fails before it looks at the data again.
    EXPECT_EQ(handler.Drop(data, 0, POINTL{0, 0}, &effect), E_FAIL) << c.what;
    data->Release();
  }
  // Neither the album nor its folder may have gained anything after all three cases.
  EXPECT_EQ(target->Items().Count(), 0);
  EXPECT_EQ(::GetFileAttributesA((targetFolder + "\\1.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Needs a real window, because the band is measured in client coordinates and the scrolling goes
// through window messages. The fake clock makes the wait exact to the millisecond.
TEST_F(PaneDropTarget, ScrollBandScrollsAfterTheDelay) {
  // Many small photos in a small window, so that the pane can scroll down.
  const std::string folder = place.place.Folder("丙");
  for (int i = 0; i < 40; ++i) catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 4, 4, Green);
  PhxCategory* many = place.catalog.NewFolderAlbum("多", folder.c_str(), nullptr);
  ASSERT_NE(many, nullptr);
  auto* pane = new PhxPane(nullptr, &place.catalog, many);
  TFrameWindow frame(nullptr, "枠", pane);
  frame.Attr.W = 240;
  frame.Attr.H = 200;
  ASSERT_TRUE(frame.Create());
  ::ShowWindow(frame.HWindow, SW_SHOWNA);
  // The clock is shared by all handlers, so it has to be put back at the end of the test.
  PaneDropHandler::SetClock(&FakeClock);
  PaneDropHandler handler(pane);
  EXPECT_EQ(handler.ScrollInset(), 11);
  // Five times a drag scroll delay of 50 ms.
  EXPECT_EQ(handler.ScrollDelay(), 250u);
  // The other pane's photos, dropped here: a copy, so the band applies.
  IDataObject* data = Offer();
  DWORD effect = 0;
  ASSERT_EQ(handler.DragEnter(data, 0, POINTL{0, 0}, &effect), S_OK);
  RECT client;
  ::GetClientRect(pane->HWindow, &client);
  // Three pixels above the bottom edge lies within the 11-pixel band, and half the width keeps the
  // point clear of the side bands, so only vertical scrolling can happen. DragOver takes screen
  // points, hence the conversion below.
  POINT band{client.right / 2, client.bottom - 3}, middle{client.right / 2, client.bottom / 2};
  ::ClientToScreen(pane->HWindow, &band);
  ::ClientToScreen(pane->HWindow, &middle);
  const int start = ::GetScrollPos(pane->HWindow, SB_VERT);
  // DragEnter does not touch the scroll tick, so the first DragOver starts the wait at 1000.
  fakeNow = 1000;
  handler.DragOver(0, POINTL{band.x, band.y}, &effect);
  EXPECT_TRUE(effect & DROPEFFECT_SCROLL);
  // 1250 - 1000 is 250, which does not exceed the delay of 250.
  fakeNow = 1250;  // not more than the delay yet
  handler.DragOver(0, POINTL{band.x, band.y}, &effect);
  EXPECT_EQ(::GetScrollPos(pane->HWindow, SB_VERT), start);
  // At 251 ms the wait is over and one line is scrolled.
  fakeNow = 1251;
  handler.DragOver(0, POINTL{band.x, band.y}, &effect);
  const int once = ::GetScrollPos(pane->HWindow, SB_VERT);
  EXPECT_GT(once, start);
  // The middle lies outside the band, so the tick goes back to 0 and the flag is missing from the
  // new effect.
  handler.DragOver(0, POINTL{middle.x, middle.y}, &effect);
  EXPECT_FALSE(effect & DROPEFFECT_SCROLL);
  // If the tick had stayed at 1251, the 3749 ms since then would scroll at once. With the tick at
  // 0, this call only notes the time.
  fakeNow = 5000;
  handler.DragOver(0, POINTL{band.x, band.y}, &effect);  // enters the band again: waits anew
  EXPECT_EQ(::GetScrollPos(pane->HWindow, SB_VERT), once);
  handler.DragLeave();
  PaneDropHandler::SetClock(nullptr);
  data->Release();
}

// ---- drags started in a pane --------------------------------------------------------------

// The drag loop the panes' drags run in: the test's steps, given the data object.
std::function<void(IDataObject*)> dragSteps;
// Tells a drag that never started from one whose steps failed.
int dragRuns = 0;
// Takes the place of the system's drag loop. It runs the steps synchronously inside the pane's
// mouse handling, with the same data object and drop source that a real drag would get.
HRESULT ScriptedDrag(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  ++dragRuns;
  EXPECT_EQ(allowed, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
  // With the left button still down and Escape not pressed, the drop source has to let the drag go
  // on.
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  if (dragSteps) dragSteps(data);
  *effect = DROPEFFECT_NONE;
  // Reports a finished drop, with no effect given back to the source.
  return DRAGDROP_S_DROP;
}

std::string EntryFile(PhxItemInfo* e) {
  const std::string path = e ? e->GetFullPath() : std::string();
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // returned. A null entry gives an empty name.
  return path.substr(path.find_last_of('\\') + 1);
}

// Two albums in real windows, dragged between by mouse messages. Unlike PaneDropTarget, this goes
// through the panes' own drop targets and the drag start.
class PaneDrags : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    SetTransferErrorSink(&TakeNames);
    // Has to come before Show, since a pane made while no maker is set has no handler.
    SetPaneDragDropMaker(&MakePaneDropHandler);
    SetDoDragDropFunction(&ScriptedDrag);
    dragSteps = nullptr;
    dragRuns = 0;
    const std::string a = place.place.Folder("甲"), b = place.place.Folder("乙");
    for (const char* n : {"0.bmp", "1.bmp", "2.bmp", "3.bmp"}) catalogtest::WriteBmp24(a + "\\" + n, 6, 4, Green);
    source = place.catalog.NewFolderAlbum("甲", a.c_str(), nullptr);
    target = place.catalog.NewFolderAlbum("乙", b.c_str(), nullptr);
    targetFolder = b;
    // The frames are 300 wide and start at 0 and 320, so the panes do not overlap.
    sourcePane = Show(source, sourceFrame, 0);
    targetPane = Show(target, targetFrame, 320);
  }
  void TearDown() override {
    // The windows go while the hooks are still set and before the catalog is destroyed.
    sourceFrame.reset();
    targetFrame.reset();
    SetDoDragDropFunction(nullptr);
    SetPaneDragDropMaker(nullptr);
    SetTransferErrorSink(nullptr);
  }
  PhxPane* Show(PhxCategory* album, std::unique_ptr<TFrameWindow>& frame, int x) {
    auto* pane = new PhxPane(nullptr, &place.catalog, album);
    frame = std::make_unique<TFrameWindow>(nullptr, "枠", pane);
    frame->Attr.X = x;
    frame->Attr.W = 300;
    frame->Attr.H = 400;
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(frame->Create());
    ::ShowWindow(frame->HWindow, SW_SHOWNA);
    return pane;
  }
  // The middle of a cell, in the pane's client coordinates or on the screen.
  static POINT CellPoint(PhxPane* pane, int i) {
    int x, y;
    pane->Layout().CellOrigin(i, x, y);
    return POINT{x + pane->Layout().cellWidth / 2, y + pane->Layout().cellHeight / 2};
  }
  static POINTL ScreenPoint(PhxPane* pane, int i) {
    POINT p = CellPoint(pane, i);
    ::ClientToScreen(pane->HWindow, &p);
    return POINTL{p.x, p.y};
  }
  // Null when the pane has no handler or one of another class.
  static PaneDropHandler* Handler(PhxPane* pane) { return dynamic_cast<PaneDropHandler*>(pane->DragDropHandler()); }
  // Marks the cell with a click, then presses on it and moves off it with the button down.
  void DragFrom(int i) {
    // The move has to end on another cell: from cell 0 it goes to 1, from any other cell to 0.
    // SendMessage returns only when the message is handled, so the whole scripted drag is over
    // when this function returns.
    const POINT p = CellPoint(sourcePane, i), next = CellPoint(sourcePane, i == 0 ? 1 : 0);
    ::SendMessageA(sourcePane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(sourcePane->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ::SendMessageA(sourcePane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(sourcePane->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(next.x, next.y));
  }
  // The order as the pane shows it; AlbumOrder reads the album's own list. The reorder test
  // compares both, so that a pane and an album that disagree are noticed.
  std::vector<std::string> Order(PhxPane* pane) const {
    std::vector<std::string> out;
    for (int i = 0; i < pane->Count(); ++i) out.push_back(EntryFile(pane->Entry(i)));
    return out;
  }
  std::vector<std::string> AlbumOrder(PhxCategory* album) const {
    std::vector<std::string> out;
    // Walks the linked list and leaves out entries that are not shown, to match what the pane
    // lists.
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (e->IsShown()) out.push_back(EntryFile(e));
    return out;
  }

  windowstest::AlbumPlace place;
  PhxCategory* source = nullptr;
  PhxCategory* target = nullptr;
  std::string targetFolder;
  std::unique_ptr<TFrameWindow> sourceFrame, targetFrame;
  PhxPane* sourcePane = nullptr;
  PhxPane* targetPane = nullptr;
};

TEST_F(PaneDrags, MarkedPhotosDraggedOntoAnotherPaneAreCopiedWithCtrl) {
  ASSERT_NE(sourcePane->DropTarget(), nullptr);
  // Filled inside the scripted drag and checked after it, together with the state that the drag
  // left behind.
  std::vector<CLIPFORMAT> offered;
  DWORD entered = 0, dropped = 0;
  std::string hint;
  dragSteps = [&](IDataObject* data) {
    // The drag begins with a clean handler in the source pane.
    EXPECT_EQ(Handler(sourcePane)->SourcePane(), nullptr);
    IEnumFORMATETC* formats = nullptr;
    // An ASSERT in this lambda leaves only the lambda; the test body goes on, and its later checks
    // run on whatever was collected.
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC f;
    while (formats->Next(1, &f, nullptr) == S_OK) offered.push_back(f.cfFormat);
    formats->Release();
    IDropTarget* into = targetPane->DropTarget();
    const POINTL at = ScreenPoint(targetPane, 0);
    entered = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(into->DragEnter(data, MK_LBUTTON, at, &entered), S_OK);
    // Read before DragOver, so it is the hint chosen by DragEnter alone.
    hint = Handler(targetPane)->Hint() ? Handler(targetPane)->Hint() : "";
    DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(into->DragOver(MK_LBUTTON | MK_CONTROL, at, &over), S_OK);
    EXPECT_EQ(over, static_cast<DWORD>(DROPEFFECT_COPY));
    dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(into->Drop(data, MK_CONTROL, at, &dropped), S_OK);
  };
  DragFrom(2);
  EXPECT_EQ(dragRuns, 1);
  // The pane must not keep the mouse once the drag loop has returned.
  EXPECT_NE(::GetCapture(), sourcePane->HWindow);
  // The order counts too: the program's own format is offered before the shell's file list.
  EXPECT_EQ(offered, (std::vector<CLIPFORMAT>{SelectedPicturesClipboardFormat(), CF_HDROP}));
  EXPECT_EQ(entered, static_cast<DWORD>(DROPEFFECT_MOVE));  // one volume: move unless Ctrl
  EXPECT_EQ(hint, " CTRL : ｺﾋﾟｰ ");
  EXPECT_EQ(dropped, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(Order(targetPane), (std::vector<std::string>{"2.bmp"}));
  EXPECT_NE(::GetFileAttributesA((targetFolder + "\\2.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // A copy leaves the source pane with all four photos.
  EXPECT_EQ(sourcePane->Count(), 4);
  EXPECT_EQ(Handler(targetPane)->SourcePane(), nullptr);
  EXPECT_EQ(Handler(sourcePane)->SourcePane(), nullptr);
  // The button counts as released after the drag: moving on starts no second drag.
  const POINT p = CellPoint(sourcePane, 3);
  ::SendMessageA(sourcePane->HWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  // The run count is unchanged although the move still reports the button as down.
  EXPECT_EQ(dragRuns, 1);
}

TEST_F(PaneDrags, DroppedOnTheirOwnPaneThePhotosMoveUndoably) {
  const std::vector<std::string> before{"0.bmp", "1.bmp", "2.bmp", "3.bmp"};
  ASSERT_EQ(Order(sourcePane), before);
  DWORD over = 0;
  // Captured by reference, so the same steps serve both drags with different target cells.
  int dropOn = 2;
  dragSteps = [&](IDataObject* data) {
    IDropTarget* own = sourcePane->DropTarget();
    const POINTL at = ScreenPoint(sourcePane, dropOn);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(own->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
    // Reset before each call, so a value left over from the call before cannot pass for an answer.
    over = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    own->DragOver(MK_LBUTTON | MK_CONTROL, at, &over);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(own->Drop(data, MK_CONTROL, at, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
  };
  // One photo dropped on its own cell: nothing moves and no edit is kept.
  dropOn = 1;
  DragFrom(1);
  EXPECT_EQ(Order(sourcePane), before);
  // ReorderDropped returns before any command is made, so the catalog has nothing to undo.
  EXPECT_EQ(place.catalog.LastCommand(), nullptr);

  dropOn = 2;
  DragFrom(0);
  EXPECT_EQ(over, static_cast<DWORD>(DROPEFFECT_MOVE));  // Ctrl changes nothing within a pane
  // Photo 0 is taken out, leaving 1, 2, 3, and put back at index 2: 1, 2, 0, 3.
  const std::vector<std::string> after{"1.bmp", "2.bmp", "0.bmp", "3.bmp"};
  EXPECT_EQ(Order(sourcePane), after);
  EXPECT_EQ(AlbumOrder(source), after);
  // The other album takes no part in a reorder.
  EXPECT_EQ(target->Items().Count(), 0);
  ASSERT_TRUE(place.catalog.CanUndo());
  // Undo and redo have to change the album's list and the open pane together.
  place.catalog.Undo();
  EXPECT_EQ(Order(sourcePane), before);
  EXPECT_EQ(AlbumOrder(source), before);
  ASSERT_TRUE(place.catalog.CanRedo());
  place.catalog.Redo();
  EXPECT_EQ(Order(sourcePane), after);
  EXPECT_EQ(AlbumOrder(source), after);
}

TEST_F(PaneDrags, PanesWithoutAHandlerTakeNoDropAndStartNoDrag) {
  // Affects only panes made from here on; the two from SetUp keep their handlers.
  SetPaneDragDropMaker(nullptr);
  std::unique_ptr<TFrameWindow> frame;
  PhxPane* plain = Show(target, frame, 640);
  EXPECT_EQ(plain->DropTarget(), nullptr);
  EXPECT_EQ(plain->DragDropHandler(), nullptr);
}

}  // namespace

// ---- files from the file manager ----------------------------------------------------------

namespace {

// The shell's file list as the file manager builds it: wide paths after a DROPFILES head.
HGLOBAL ShellFileList(const std::vector<std::string>& paths) {
  std::vector<std::wstring> wide;
  // Starts at 1 for the extra null that ends the whole list after the last path's own terminator.
  size_t chars = 1;
  for (const std::string& p : paths) {
    std::wstring w(MAX_PATH, L'\0');
    // With a length of -1 the result counts the terminator, so one is taken off: "C:\a.bmp" gives
    // 9 and keeps 8 characters.
    w.resize(::MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, &w[0], MAX_PATH) - 1);
    chars += w.size() + 1;
    wide.push_back(w);
  }
  // GMEM_ZEROINIT already supplies the closing null, so the loop below writes only the paths. The
  // caller owns the block until it hands it to a drop message or to ShellFiles.
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* head = static_cast<DROPFILES*>(::GlobalLock(h));
  // Offset in bytes from the start of the block to the first path, which here follows the head
  // directly.
  head->pFiles = sizeof(DROPFILES);
  head->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(head + 1);
  for (const std::wstring& w : wide) {
    std::memcpy(out, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    out += w.size() + 1;
  }
  ::GlobalUnlock(h);
  return h;
}

// A data object of the file manager's drag: the shell's file list and nothing else.
class ShellFiles : public IDataObject {
 public:
  // Takes over the block and frees it in the destructor.
  explicit ShellFiles(HGLOBAL list) : list_(list) {}
  virtual ~ShellFiles() { ::GlobalFree(list_); }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const SIZE_T size = ::GlobalSize(list_);
    // Each caller gets its own copy, so releasing the medium cannot free the list that later calls
    // still need.
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(copy), ::GlobalLock(list_), size);
    ::GlobalUnlock(copy);
    ::GlobalUnlock(list_);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // Null means that the receiver frees the memory itself, through ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    // The program's own format is refused here, which is the condition under which DragEnter goes
    // on to look for a file list.
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // COM asks for a null ptd even when the call is not implemented.
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  HGLOBAL list_;
  // Starts at 1: the creator holds the first reference and gives it back with Release.
  ULONG refs_ = 1;
};

std::vector<std::string> registeredFolders;
// Accepts existing folders only. It returns false for files, and the tests expect those to be
// handled as pictures.
bool RegisterFolder(const char* path) {
  const DWORD a = ::GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  registeredFolders.push_back(path);
  return true;
}

// Kept at file level so that the link's mainWindow lambda needs no capture.
HWND gDropMain = nullptr;

// Album windows in the program's client layout, with the program's drop handlers and path
// registration; files arrive as the file manager sends them.
class FileManagerDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    ::OleInitialize(nullptr);
    SetTransferErrorSink(&TakeNames);
    // Set before any album window is opened, since a pane gets its handler when it is made.
    SetPaneDragDropMaker(&MakePaneDropHandler);
    SetDroppedPathRegistrar(&RegisterFolder);
    listedNames.clear();
    registeredFolders.clear();
    space = new PhxSpace(&place.catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    ASSERT_TRUE(frame->Create());
    gDropMain = frame->HWindow;
    link.title = "試験";
    link.mainWindow = [] { return gDropMain; };
    SetAppLink(&link);
    outside = place.place.Folder("外");
    catalogtest::WriteBmp24(outside + "\\新.bmp", 6, 4, Green);
    // Plain text in a file that exists but holds no picture, for the case of an unreadable file.
    const char junk[] = "plain words";
    suitetest::WriteAll(outside + "\\memo.txt", junk, sizeof junk);
    // In Shift-JIS both characters of this name end in byte 0x5C, the backslash, so path code that
    // looks at bytes instead of characters would cut the name in the wrong place.
    subfolder = place.place.Folder("表ソ");
  }
  void TearDown() override {
    SetAppLink(nullptr);
    // The frame goes while the drop hooks are still set, and the pump then handles the messages
    // left over before they are removed.
    delete frame;
    ctltest::Pump();
    gDropMain = nullptr;
    SetDroppedPathRegistrar(nullptr);
    SetPaneDragDropMaker(nullptr);
    SetTransferErrorSink(nullptr);
  }
  // Opens an empty folder album and notes its folder in albumFolder, where the tests look for the
  // copied files.
  PhxWind* ShowFolderAlbum() {
    albumFolder = place.place.Folder("先");
    PhxCategory* album = place.catalog.NewFolderAlbum("先", albumFolder.c_str(), nullptr);
    return space->ShowAlbum(album);
  }

  windowstest::AlbumPlace place;
  PhxAppLink link;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  std::string outside, subfolder, albumFolder;
};

// A WM_DROPFILES lands on the window under the cursor that takes files: the pane, which
// covers its album window. The folder becomes an album, the picture is copied into the
// album's folder and listed, the text file is listed as unreadable.
TEST_F(FileManagerDrops, DroppedOnAFolderAlbumWindowFilesAreCopiedAndFoldersRegistered) {
  PhxWind* w = ShowFolderAlbum();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(::GetWindowLongA(w->Pane()->HWindow, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  // Not freed here: the window that handles WM_DROPFILES frees the list. The three paths cover a
  // folder, a readable picture and a file that is no picture.
  const HGLOBAL list = ShellFileList({subfolder, outside + "\\新.bmp", outside + "\\memo.txt"});
  ::SendMessageA(w->Pane()->HWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(list), 0);
  ctltest::Pump();  // the client layout takes the drop the window handed it
  EXPECT_EQ(registeredFolders, (std::vector<std::string>{subfolder}));
  EXPECT_NE(::GetFileAttributesA((albumFolder + "\\新.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // ASSERT, because the next line reads entry 0.
  ASSERT_EQ(w->Pane()->Count(), 1);
  EXPECT_EQ(EntryFile(w->Pane()->Entry(0)), "新.bmp");
  EXPECT_EQ(listedNames, (std::vector<std::string>{"memo.txt"}));
}

// The file manager's OLE drag of a file list: the pane offers a copy while it is over the
// pane, and the drop copies the files as the window's file drop does.
TEST_F(FileManagerDrops, AnOleDragOfTheShellFileListIsTakenAsAFileDrop) {
  PhxWind* w = ShowFolderAlbum();
  ASSERT_NE(w, nullptr);
  IDropTarget* into = w->Pane()->DropTarget();
  ASSERT_NE(into, nullptr);
  // Offers nothing but the file list, so the handler sets fileDrag_ and leaves its source pane
  // null.
  auto* data = new ShellFiles(ShellFileList({outside + "\\新.bmp"}));
  RECT r;
  ::GetWindowRect(w->Pane()->HWindow, &r);
  // The middle of the pane in screen coordinates, as OLE passes them.
  const POINTL at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  ASSERT_EQ(into->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // Shift would matter between albums on two volumes, but a file list is offered as a copy
  // whatever the keys.
  EXPECT_EQ(into->DragOver(MK_LBUTTON | MK_SHIFT, at, &effect), S_OK);
  // The scroll flag is masked out, since DragOver may add it when the point falls in the band.
  EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, static_cast<DWORD>(DROPEFFECT_COPY));
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(into->Drop(data, 0, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // Can be released before the files are copied, because the posted message carries its own copy
  // of the list.
  data->Release();
  // Drop only posts WM_DROPFILES to the album window, so the file and its entry are there after
  // the pump and not before.
  ctltest::Pump();
  EXPECT_NE(::GetFileAttributesA((albumFolder + "\\新.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(w->Pane()->Count(), 1);
}

// On a reference album's window the dropped pictures become entries where they lie; a
// picture the album holds already is listed (12804), the folder becomes an album.
TEST_F(FileManagerDrops, DroppedOnAReferenceAlbumWindowPicturesAreAdded) {
  PhxWind* w = space->ShowAlbum(place.catalog.NewReferenceAlbum());
  ASSERT_NE(w, nullptr);
  const std::string picture = outside + "\\新.bmp";
  ::SendMessageA(w->Pane()->HWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(ShellFileList({picture, subfolder})), 0);
  ctltest::Pump();
  EXPECT_EQ(registeredFolders, (std::vector<std::string>{subfolder}));
  ASSERT_EQ(w->Pane()->Count(), 1);
  // The full path still points to the outside folder: a reference album notes the place and copies
  // nothing.
  EXPECT_EQ(w->Pane()->Entry(0)->GetFullPath(), picture);
  EXPECT_TRUE(listedNames.empty());
  ::SendMessageA(w->Pane()->HWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(ShellFileList({picture})), 0);
  ctltest::Pump();
  // The second drop of the same path adds no duplicate entry; the picture is reported through the
  // error sink instead.
  EXPECT_EQ(w->Pane()->Count(), 1);
  EXPECT_EQ(listedNames, (std::vector<std::string>{picture}));
}

}  // namespace
