// The album pane's input, marks and model, driven through the pane's window messages: a
// folder album of fourteen pictures in a pane of five columns (the fifteenth cell empty).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/controls/Progress.h"
#include "albumpicture/Drawing.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxWall.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PaneArt.h"
#include "phx/windows/PaneMenu.h"
#include "phx/core/settings/PaneStyle.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/SelItems.h"
#include "phx/search/FindConditions.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

std::vector<UINT> gPosted;
std::vector<std::vector<UINT>> gMenus;  // the items of each popup the main window saw open
std::vector<std::string> gDeleteTexts;  // the delete entry's text in each of them ("" without)

void CALLBACK ClosePaneMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  EndMenu();
}

LRESULT CALLBACK RecordingPaneMain(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    gPosted.push_back(LOWORD(wp));
    return 0;
  }
  if (msg == WM_INITMENUPOPUP && HIWORD(lp) == 0 && gMenus.size() < 16) {
    std::vector<UINT> ids;
    HMENU m = reinterpret_cast<HMENU>(wp);
    for (int i = 0; i < GetMenuItemCount(m); ++i)
      ids.push_back(GetSubMenu(m, i) ? 1u : GetMenuItemID(m, i));  // 1 stands for a popup
    gMenus.push_back(ids);
    char text[128] = {};
    GetMenuStringA(m, 24325, text, sizeof text, MF_BYCOMMAND);
    gDeleteTexts.push_back(text);
    SetTimer(nullptr, 0, 10, ClosePaneMenu);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

HWND gPaneMain = nullptr;
HWND PaneMainHandle() { return gPaneMain; }

void PumpPane() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

void SetPaneKeys(bool shift, bool ctrl, bool alt = false) {
  BYTE keys[256] = {};
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_MENU] = alt ? 0x80 : 0;
  SetKeyboardState(keys);
}

class PaneInput : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingPaneMain;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PaneInputMain";
    RegisterClassA(&wc);
    gPaneMain = CreateWindowA("PaneInputMain", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    link.mainWindow = PaneMainHandle;
    SetAppLink(&link);
    album = albums.FolderAlbum(14, 8, 8, [](int, int) { return 0x00FF00u; });
    ASSERT_NE(album, nullptr);
    album->Record().viewMode = kViewList;
    album->Record().cellSize = 64;
    space = new PhxSpace(&albums.catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 800;
    frame->Attr.H = 700;
    ASSERT_TRUE(frame->Create());
    ShowWindow(frame->HWindow, SW_SHOWNA);
    PhxWind* w = space->ShowAlbum(album);
    ASSERT_NE(w, nullptr);
    pane = w->Pane();
    ASSERT_EQ(pane->Count(), 14);
    FitColumns(5);
    ASSERT_EQ(pane->Layout().columns, 5);
    SetPaneKeys(false, false);
    PumpPane();
    gPosted.clear();
    gMenus.clear();
    gDeleteTexts.clear();
  }
  void TearDown() override {
    SetPaneKeys(false, false);
    delete frame;
    SetAppLink(nullptr);
    DestroyWindow(gPaneMain);
    gPaneMain = nullptr;
  }
  // Sizes the album window so that its pane shows `columns` cells across.
  void FitColumns(int columns, int rows = 0) {
    const int cw = pane->Layout().cellWidth, ch = pane->Layout().cellHeight;
    RECT outer, inner;
    GetWindowRect(pane->HWindow, &outer);
    GetClientRect(pane->HWindow, &inner);
    const int extraW = (outer.right - outer.left) - inner.right + GetSystemMetrics(SM_CXVSCROLL);
    const int extraH = (outer.bottom - outer.top) - inner.bottom + GetSystemMetrics(SM_CYHSCROLL);
    const int h = rows > 0 ? rows * ch + ch / 2 + extraH : 600;
    MoveWindow(GetParent(pane->HWindow), 0, 0, columns * cw + cw / 2 + extraW, h, TRUE);
  }
  LPARAM CellPoint(int i) const {
    int x, y;
    pane->Layout().CellOrigin(i, x, y);
    return MAKELPARAM(x + pane->Layout().cellWidth / 2, y + pane->Layout().cellHeight / 2);
  }
  void Click(int i, WPARAM flags) {
    SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | flags, CellPoint(i));
    SendMessageA(pane->HWindow, WM_LBUTTONUP, flags, CellPoint(i));
  }
  void Key(WPARAM vk, bool shift = false, bool ctrl = false, bool alt = false) {
    SetPaneKeys(shift, ctrl, alt);
    SendMessageA(pane->HWindow, WM_KEYDOWN, vk, 1);
    SetPaneKeys(false, false);
  }
  std::set<int> Marks() const {
    std::set<int> out;
    for (int i = 0; i < pane->Count(); ++i)
      if (pane->Entry(i)->IsMarked()) out.insert(i);
    return out;
  }
  void ExpectCounts() const {
    int photos = 0;
    for (int i = 0; i < pane->Count(); ++i) photos += pane->Entry(i)->IsMarked() ? 1 : 0;
    EXPECT_EQ(pane->MarkedCount(), photos);
    EXPECT_EQ(pane->MarkedPhotos(), photos);
    EXPECT_EQ(pane->MarkedParts(), 0);
  }

  TApplication app{"試験"};
  PhxAppLink link;
  windowstest::AlbumPlace albums;
  PhxCategory* album = nullptr;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxPane* pane = nullptr;
};

constexpr int kEmptyCell = 14;

struct Step {
  int index;
  WPARAM flags;
};
struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  std::set<int> marks;
  int current;
  int anchor;
};

TEST_F(PaneInput, ClicksMarkByTheFiveModes) {
  const ClickCase cases[] = {
      {"single", {{3, 0}}, {3}, 3, -1},
      {"ctrl adds", {{3, 0}, {8, MK_CONTROL}}, {3, 8}, 8, -1},
      // From (1, 0) to (3, 2): a block of the grid, not a run of positions.
      {"shift block", {{1, 0}, {13, MK_SHIFT}}, {1, 2, 3, 6, 7, 8, 11, 12, 13}, 13, 1},
      {"shift keeps its anchor", {{1, 0}, {13, MK_SHIFT}, {5, MK_SHIFT}}, {0, 1, 5, 6}, 5, 1},
      {"shift without anchor starts at the caret", {{6, MK_SHIFT}}, {0, 1, 5, 6}, 6, 0},
      {"other marking clears the anchor", {{1, 0}, {7, MK_SHIFT}, {9, MK_CONTROL}}, {1, 2, 6, 7, 9}, 9, -1},
      {"ctrl click on a marked one unmarks it", {{3, 0}, {8, MK_CONTROL}, {3, MK_CONTROL}}, {8}, 3, -1},
      {"a click on one of several keeps only it", {{3, 0}, {8, MK_CONTROL}, {3, 0}}, {3}, 3, -1},
      {"empty space clears and keeps the caret", {{3, 0}, {8, MK_CONTROL}, {kEmptyCell, 0}}, {}, 8, -1},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    pane->ClearSelection();
    pane->SetCurrent(0);
    pane->Select(-1, PhxPane::kSelectClear);  // clears the anchor
    for (const Step& s : c.steps) Click(s.index, s.flags);
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_EQ(pane->Current(), c.current);
    EXPECT_EQ(pane->Anchor(), c.anchor);
    ExpectCounts();
    EXPECT_NE(GetCapture(), pane->HWindow);
  }
}

TEST_F(PaneInput, CtrlClickUnmarksOnReleaseAndDragsInstead) {
  Click(3, 0);
  Click(8, MK_CONTROL);
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, CellPoint(3));
  EXPECT_EQ(Marks(), (std::set<int>{3, 8}));  // nothing yet on the press
  EXPECT_EQ(GetCapture(), pane->HWindow);
  // Moving off the cell with the button down starts a drag of the marked entries instead.
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, CellPoint(4));
  EXPECT_NE(GetCapture(), pane->HWindow);
  SendMessageA(pane->HWindow, WM_LBUTTONUP, MK_CONTROL, CellPoint(3));
  EXPECT_EQ(Marks(), (std::set<int>{3, 8}));

  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, CellPoint(3));
  SendMessageA(pane->HWindow, WM_LBUTTONUP, MK_CONTROL, CellPoint(3));
  EXPECT_EQ(Marks(), (std::set<int>{8}));
  // From empty space nothing is marked by dragging.
  SendMessageA(pane->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(kEmptyCell));
  SendMessageA(pane->HWindow, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(2));
  SendMessageA(pane->HWindow, WM_LBUTTONUP, 0, CellPoint(2));
  EXPECT_TRUE(Marks().empty());
}

TEST_F(PaneInput, DoubleClickAndRightButton) {
  Click(4, 0);
  SendMessageA(pane->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(4));
  SendMessageA(pane->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, CellPoint(kEmptyCell));
  PumpPane();
  EXPECT_EQ(gPosted, std::vector<UINT>{10041});
  // A right press on a marked entry keeps the marks for the menu; on another marks it alone.
  Click(6, MK_CONTROL);
  SendMessageA(pane->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, CellPoint(4));
  EXPECT_EQ(Marks(), (std::set<int>{4, 6}));
  EXPECT_EQ(pane->Current(), 4);
  SendMessageA(pane->HWindow, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, CellPoint(9));
  EXPECT_EQ(Marks(), (std::set<int>{4, 6}));
  SendMessageA(pane->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, CellPoint(9));
  EXPECT_EQ(Marks(), (std::set<int>{9}));
  SendMessageA(pane->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, CellPoint(kEmptyCell));
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(pane->Current(), 9);
}

struct KeyCase {
  const char* name;
  int start;
  WPARAM key;
  bool shift, ctrl;
  int current;
  std::set<int> marks;
};

TEST_F(PaneInput, CaretKeys) {
  const KeyCase cases[] = {
      {"right", 0, VK_RIGHT, false, false, 1, {1}},
      {"right at the end", 13, VK_RIGHT, false, false, 13, {13}},
      {"left", 3, VK_LEFT, false, false, 2, {2}},
      {"left at the start", 0, VK_LEFT, false, false, 0, {0}},
      {"down", 2, VK_DOWN, false, false, 7, {7}},
      {"down into the short row", 9, VK_DOWN, false, false, 13, {13}},
      {"up", 7, VK_UP, false, false, 2, {2}},
      {"up in the first row", 2, VK_UP, false, false, 2, {2}},
      {"home", 8, VK_HOME, false, false, 0, {0}},
      {"end", 8, VK_END, false, false, 13, {13}},
      {"shift right", 6, VK_RIGHT, true, false, 7, {6, 7}},
      {"shift down", 6, VK_DOWN, true, false, 11, {6, 11}},
      {"shift up makes a block", 8, VK_UP, true, false, 3, {3, 8}},
      {"ctrl moves only the caret", 6, VK_RIGHT, false, true, 7, {6}},
      {"ctrl end", 6, VK_END, false, true, 13, {6}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.start, 0);
    Key(c.key, c.shift, c.ctrl);
    EXPECT_EQ(pane->Current(), c.current);
    EXPECT_EQ(Marks(), c.marks);
    ExpectCounts();
  }
}

struct CommandKey {
  const char* name;
  int marked;  // entries marked before the key (from 0 on)
  WPARAM key;
  bool shift, ctrl, alt;
  std::vector<UINT> posted;
};

TEST_F(PaneInput, CommandKeys) {
  const CommandKey cases[] = {
      {"enter opens", 1, VK_RETURN, false, false, false, {10041}},
      {"enter without marks", 0, VK_RETURN, false, false, false, {}},
      {"alt enter with one", 1, VK_RETURN, false, false, true, {10045}},
      {"alt enter with two", 2, VK_RETURN, false, false, true, {}},
      {"space", 1, VK_SPACE, false, false, false, {10035}},
      {"shift space", 1, VK_SPACE, true, false, false, {10036}},
      {"space without marks marks", 0, VK_SPACE, false, false, false, {}},
      {"I", 1, 'I', false, false, false, {10045}},
      {"K", 1, 'K', false, false, false, {10082}},
      {"M", 1, 'M', false, false, false, {10046}},
      {"S", 0, 'S', false, false, false, {10054}},
      {"ctrl W", 0, 'W', false, true, false, {10062}},
      {"W", 0, 'W', false, false, false, {}},
  };
  for (const CommandKey& c : cases) {
    SCOPED_TRACE(c.name);
    pane->ClearSelection();
    pane->SetCurrent(2);
    for (int i = 0; i < c.marked; ++i) pane->Select(i, PhxPane::kSelectAdd);
    pane->SetCurrent(2);
    PumpPane();
    gPosted.clear();
    Key(c.key, c.shift, c.ctrl, c.alt);
    PumpPane();
    EXPECT_EQ(gPosted, c.posted);
  }
  // Space with nothing marked marks the caret's entry; the next Space opens viewer 1.
  pane->ClearSelection();
  Key(VK_SPACE);
  EXPECT_EQ(Marks(), std::set<int>{2});
  PumpPane();
  gPosted.clear();
  Key(VK_SPACE);
  PumpPane();
  EXPECT_EQ(gPosted, std::vector<UINT>{10035});
}

TEST_F(PaneInput, PageKeysByWholeRowsShown) {
  FitColumns(5, 1);  // one whole row: the page keys act as Up and Down
  ASSERT_EQ(pane->Layout().columns, 5);
  Click(1, 0);
  Key(VK_NEXT);
  EXPECT_EQ(pane->Current(), 6);
  Key(VK_PRIOR);
  EXPECT_EQ(pane->Current(), 1);
  FitColumns(5, 2);
  ASSERT_EQ(pane->Layout().vertical.page, 2);
  Click(1, 0);
  Key(VK_NEXT);  // to the last whole row shown
  EXPECT_EQ(pane->Current(), 6);
  Key(VK_NEXT);  // a page on, kept to the last entry of a shorter column
  EXPECT_EQ(pane->Current(), 11);
  Click(9, 0);
  Key(VK_NEXT);  // the caret's column ends above: the very last entry
  EXPECT_EQ(pane->Current(), 13);
  ASSERT_EQ(pane->Layout().FirstRow(), 1);
  Key(VK_PRIOR);  // below the first row shown: to the first row shown
  EXPECT_EQ(pane->Current(), 8);
  Key(VK_PRIOR);
  Key(VK_PRIOR);
  EXPECT_EQ(pane->Current(), 3);
  EXPECT_EQ(Marks(), std::set<int>{3});
}

// A detail row wider than the pane is read from left to right before the caret moves on,
// and from its right end back when going left.
TEST_F(PaneInput, WideDetailRowsScrollBeforeTheCaretMoves) {
  for (int i = 0; i < 9; ++i) album->Columns().columns[i].width = 80;
  pane->SetViewMode(kViewDetails);
  MoveWindow(GetParent(pane->HWindow), 0, 0, 400, 500, TRUE);
  const PaneScroll& h = pane->Layout().horizontal;
  ASSERT_GT(h.maximum, h.page);
  Click(0, 0);
  int steps = 0;
  while (h.position < h.maximum - h.page && steps < 50) {
    Key(VK_RIGHT);
    ++steps;
    EXPECT_EQ(pane->Current(), 0);
  }
  EXPECT_GT(steps, 1);
  Key(VK_RIGHT);
  EXPECT_EQ(pane->Current(), 1);
  EXPECT_EQ(h.position, 0);
  Key(VK_LEFT);
  EXPECT_EQ(pane->Current(), 0);
  EXPECT_EQ(h.position, h.maximum - h.page);
  Key(VK_LEFT);
  EXPECT_EQ(pane->Current(), 0);
  EXPECT_LT(h.position, h.maximum - h.page);
}

// The context menu per album kind, opened through WM_CONTEXTMENU and seen by the main
// window that owns it; its delete entry named by the kind as the main menu's.
TEST_F(PaneInput, ContextMenuPerAlbumKind) {
  const UINT kPopup = 1;
  const std::vector<UINT> folder = {10041, 10035, 10036, 10042, 0, 10045, 10049, kPopup, 10444, 0, kPopup,
                                    10047, 0, 24325, 0, 10044, kPopup, 0, 10046, 10082, 10093, 10098};
  const std::vector<UINT> reference = {10041, 10035, 10036, 10042, 0, 10045, 10049, kPopup, 10444, 0, kPopup,
                                       10047, 0, 24325, 10018, 0, 10046, 10082, 10093, 10098};
  const std::vector<UINT> lockedParts = {10041, 10035, 10036, 10042, 0, 10045, 10049, kPopup, 10444, 0,
                                         kPopup, 10047, 0, 10046, 10082, 10093, 10098};
  const std::vector<UINT> parts = {10041, 10035, 10036, 10042, 0, 10045, 10049, kPopup, 10444, 0, kPopup,
                                   10047, 0, 24325, 0, 10044, 0, 10046, 10082, 10093, 10098};
  // Each menu counts once: the pointer is kept off the menus, so that none of their
  // sub-menus opens under it (an earlier test on this desktop may have left it anywhere).
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  Click(2, 0);
  SendMessageA(pane->HWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->HWindow), MAKELPARAM(-1, -1));
  ASSERT_EQ(gMenus.size(), 1u);
  EXPECT_EQ(gMenus[0], folder);
  EXPECT_EQ(gDeleteTexts[0], "画像削除(&D)\tDel");
  struct {
    uint16_t kind, subKind;
    const std::vector<UINT>* items;
    const char* deleteText;
  } kinds[] = {{kReferenceAlbum, 0, &reference, "アルバム抹消(&D)\tDel"},
               {kPartsAlbum, 1, &lockedParts, ""},
               {kPartsAlbum, 0, &parts, "画像削除(&D)\tDel"}};
  for (const auto& k : kinds) {
    album->Record().kind = k.kind;
    album->Record().subKind = k.subKind;
    album->UpdateCapabilities();
    gMenus.clear();
    gDeleteTexts.clear();
    SendMessageA(pane->HWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->HWindow), MAKELPARAM(10, 10));
    ASSERT_EQ(gMenus.size(), 1u) << k.kind;
    EXPECT_EQ(gMenus[0], *k.items) << k.kind << " " << k.subKind;
    EXPECT_EQ(gDeleteTexts[0], k.deleteText) << k.kind << " " << k.subKind;
  }
  album->Record().kind = kFolderAlbum;
  album->UpdateCapabilities();
  // No menu while a drag runs.
  gMenus.clear();
  pane->SetContextMenuEnabled(false);
  SendMessageA(pane->HWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane->HWindow), MAKELPARAM(10, 10));
  EXPECT_TRUE(gMenus.empty());
}

// ---- the model -------------------------------------------------------------------------------

// The marked photos of a reference album are each made reachable by themselves: photos of a
// disc read later under another drive letter are found there one by one, and the photos not
// marked are left as they were.
TEST_F(PaneInput, AReferenceAlbumsMarkedPhotosAreEachFoundWhereTheirDiscIsNow) {
  const std::string tail = "\\tmp\\suite_apply_" + std::to_string(GetCurrentProcessId());
  const std::string first = "C:" + tail, moved = "Z:" + tail;
  const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
  for (const std::string& root : {first, moved}) {
    CreateDirectoryA(root.substr(0, 6).c_str(), nullptr);
    CreateDirectoryA(root.c_str(), nullptr);
    for (const char* n : names) catalogtest::WriteBmp24(root + "\\" + n, 8, 8, [](int, int) { return 0x808080u; });
  }
  struct Cleanup {
    std::vector<std::string> roots;
    ~Cleanup() {
      for (const std::string& r : roots) {
        for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) DeleteFileA((r + "\\" + n).c_str());
        RemoveDirectoryA(r.c_str());
      }
    }
  } cleanup{{first, moved}};
  FakeDrives fake;
  fake.drives['C'] = FakeDrives::Drive{DRIVE_CDROM, true, ERROR_NOT_READY, "PHOTOS", 0x1234};
  PhxCategory* reference = albums.catalog.NewReferenceAlbum();
  PhxPane refPane(nullptr, &albums.catalog, reference);
  for (const char* n : names) ASSERT_NE(reference->AddPicture((first + "\\" + n).c_str()), nullptr) << n;
  refPane.RefillFromAlbum();
  ASSERT_EQ(refPane.Count(), 3);
  // The disc goes into the drive Z: stands for; C: holds another disc.
  fake.drives['C'].serial = 0x9999;
  fake.drives['Z'] = FakeDrives::Drive{DRIVE_CDROM, true, ERROR_NOT_READY, "PHOTOS", 0x1234};
  for (int i = 0; i < refPane.Count(); ++i) refPane.Entry(i)->SetMarked(std::string(refPane.Entry(i)->Record().name) != "b.bmp");
  refPane.RefillFromAlbum();
  SelItems marked(&refPane);
  ASSERT_EQ(marked.count, 2);
  marked.ApplyToAll(false);
  for (int i = 0; i < refPane.Count(); ++i) {
    PhxItemInfo* e = refPane.Entry(i);
    const std::string name = e->Record().name;
    EXPECT_EQ(e->GetFullPath(), (name == "b.bmp" ? first : moved) + "\\" + name);
  }
}

TEST_F(PaneInput, MarkedSnapshotsAndSelectionOutputs) {
  {
    SelItems none(pane);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.items, nullptr);
    none.ApplyToAll(false);  // nothing to reach
    SelectedItems all(pane);
    ASSERT_EQ(all.Count(), 14u);
    for (unsigned i = 0; i < all.Count(); ++i) EXPECT_EQ(all.At(i), pane->Entry(static_cast<int>(i)));
    EXPECT_EQ(all.At(14), nullptr);
  }
  Click(2, 0);
  Click(11, MK_CONTROL);
  Click(5, MK_CONTROL);
  SelItems marked(pane);
  ASSERT_EQ(marked.count, 3);
  const int expected[] = {2, 5, 11};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(marked.items[i].index, expected[i]);
    EXPECT_EQ(marked.items[i].item, pane->Entry(expected[i]));
  }
  SelectedItems selected(pane);
  ASSERT_EQ(selected.Count(), 3u);
  EXPECT_EQ(selected.At(1), pane->Entry(5));
  EXPECT_EQ(selected.At(3), nullptr);
  marked.SelectAllItems();
  ASSERT_EQ(marked.count, 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(marked.items[i].index, i);
  std::vector<PhxItemInfo*> list;
  EXPECT_EQ(pane->MarkedItems(list), 3);
  EXPECT_EQ(list, (std::vector<PhxItemInfo*>{pane->Entry(2), pane->Entry(5), pane->Entry(11)}));
  EXPECT_EQ(pane->FirstMarkedItem(), pane->Entry(2));
  pane->InvertMarks();
  EXPECT_EQ(pane->MarkedCount(), 11);
  EXPECT_EQ(pane->FirstMarkedItem(), pane->Entry(0));
  pane->MarkAll();
  EXPECT_EQ(pane->MarkedCount(), 14);
  pane->ClearSelection();
  EXPECT_EQ(pane->MarkedCount(), 0);
  EXPECT_EQ(pane->FirstMarkedItem(), nullptr);
}

TEST_F(PaneInput, ApplyOrderExchangesWithTheCaller) {
  std::vector<PhxItemInfo*> before;
  for (int i = 0; i < pane->Count(); ++i) before.push_back(pane->Entry(i));
  pane->SetCurrent(3);
  std::vector<PhxItemInfo*> shorter(before.begin(), before.end() - 1);
  EXPECT_FALSE(pane->ApplyOrder(shorter));
  EXPECT_FALSE(pane->OrderChanged());
  std::vector<PhxItemInfo*> same = before;
  EXPECT_FALSE(pane->ApplyOrder(same));
  EXPECT_EQ(same, before);
  std::vector<PhxItemInfo*> reversed(before.rbegin(), before.rend());
  EXPECT_TRUE(pane->ApplyOrder(reversed));
  EXPECT_TRUE(pane->OrderChanged());
  EXPECT_EQ(reversed, before);  // the caller keeps the previous order to undo
  for (int i = 0; i < pane->Count(); ++i) EXPECT_EQ(pane->Entry(i), before[13 - i]);
  EXPECT_EQ(pane->Current(), 10);  // the caret followed its entry
  EXPECT_EQ(pane->GoToItem(before[0]), 13);
  EXPECT_EQ(Marks(), std::set<int>{13});
}

// The scope on an album no window shows loads its entries and frees them at the end; on a
// shown album the pane keeps its entries.
TEST_F(PaneInput, AccessScopeLoadsOnlyWhatNoWindowHolds) {
  { PhxCategoryAccess nothing(nullptr); }
  const std::string folder = albums.place.Folder("別");
  for (int i = 0; i < 2; ++i)
    catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 8, 8, [](int, int) { return 0u; });
  PhxCategory* other = albums.catalog.NewFolderAlbum("別", folder.c_str(), nullptr);
  ASSERT_NE(other, nullptr);
  other->SaveItems();
  other->DeleteAllItems();
  ASSERT_EQ(other->Items().Count(), 0);
  {
    PhxCategoryAccess access(other);
    EXPECT_EQ(access.Pane(), nullptr);
    EXPECT_EQ(other->Items().Count(), 2);
  }
  EXPECT_EQ(other->Items().Count(), 0);
  {
    PhxCategoryAccess access(album);
    EXPECT_EQ(access.Pane(), pane);
  }
  EXPECT_EQ(album->Items().Count(), 14);
  EXPECT_EQ(pane->Count(), 14);
}

// The display setters store their value in the album under its own names and mark it for
// saving only for the background, the frame and the text shadow.
TEST_F(PaneInput, StyleSettersStoreThroughTheStyleRecord) {
  AlbumRecord& r = album->Record();
  album->SetChanged(false);
  pane->SetBorderStyle(1);
  EXPECT_EQ(r.displaySwitch1, 1);
  EXPECT_FALSE(album->IsChanged());
  pane->SetPictureShadow(0);
  EXPECT_EQ(r.displaySwitch2, 0);
  const int heightWithTitle = pane->Layout().cellHeight;
  pane->SetTitleStyle(0);
  EXPECT_EQ(r.cellFrameStyle, 0);
  EXPECT_LT(pane->Layout().cellHeight, heightWithTitle);
  EXPECT_FALSE(album->IsChanged());
  struct {
    void (*set)(PhxPane&);
    bool (*stored)(const AlbumRecord&);
  } marking[] = {
      {[](PhxPane& p) { p.SetFrameIndex(2); }, [](const AlbumRecord& a) { return a.wallpaperIndex == 3; }},
      {[](PhxPane& p) { p.SetBackgroundKind(1); }, [](const AlbumRecord& a) { return a.frameIndex == 1; }},
      {[](PhxPane& p) { p.SetBackColour(RGB(10, 20, 30)); },
       [](const AlbumRecord& a) { return a.backgroundColor == RGB(10, 20, 30); }},
      {[](PhxPane& p) { p.SetWallpaperIndex(7); }, [](const AlbumRecord& a) { return a.textSetting == 7; }},
      {[](PhxPane& p) { p.SetTextShadow(1); }, [](const AlbumRecord& a) { return a.wallpaperSwitch == 1; }},
  };
  for (const auto& m : marking) {
    album->SetChanged(false);
    m.set(*pane);
    EXPECT_TRUE(m.stored(r));
    EXPECT_TRUE(album->IsChanged());
    album->SetChanged(false);
    m.set(*pane);  // the same value again changes nothing
    EXPECT_FALSE(album->IsChanged());
  }
  pane->SetCellSize(96);
  EXPECT_EQ(r.cellSize, 96);
  EXPECT_EQ(pane->Layout().cellWidth, 116);
  // The whole style goes to an open pane through the same setters.
  PaneStyle style;
  style.ToPane(*pane);
  const PaneStyle stored = PaneStyle::FromAlbum(r);
  EXPECT_EQ(std::memcmp(&style, &stored, sizeof style), 0);
}

// Outside the grid the pane shows the album's background: here its colour.
TEST_F(PaneInput, BackgroundOutsideTheGridInTheAlbumsColour) {
  pane->SetBackgroundKind(1);
  pane->SetBackColour(RGB(0, 0, 255));
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(pane->HWindow, &client);
  HDC dc = GetDC(pane->HWindow);
  const COLORREF below = GetPixel(dc, client.right / 2, client.bottom - 2);
  ReleaseDC(pane->HWindow, dc);
  EXPECT_EQ(below, RGB(0, 0, 255));
}

// The cells and the pane's background take the program's wallpaper library: a grey
// wallpaper fills the pane outside the grid.
TEST_F(PaneInput, WallpaperLibraryConnectedToTheCells) {
  DrawingBuffer buffer(0);
  SetCellArt(CellArt());
  ConnectProgramCellArt();
  ASSERT_TRUE(GetCellArt().wallpaper);
  const std::string folder = albums.place.Folder("frame");
  const std::string library = folder + "\\PaneWall.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "walls"));
  ImageRecord grey;
  ClearImage(grey);
  grey.width = 16;
  grey.height = 16;
  grey.bits = 24;
  AllocImage(grey);
  std::memset(grey.pixels, 0x40, static_cast<size_t>(grey.pixelBytes));
  ASSERT_EQ(0, AddPictureToPartsFile(library.c_str(), "grey", grey));
  FreeImage(grey);
  PaneWallpapers().SetFolder(albums.place.File(""));
  ASSERT_EQ(PaneWallpapers().Count(), 1);
  EXPECT_NE(GetCellArt().wallpaper(0), nullptr);
  EXPECT_LT(GetCellArt().wallpaperBrightness(0), 128);
  EXPECT_EQ(GetCellArt().wallpaper(1), nullptr);
  pane->SetWallpaperIndex(0);
  pane->SetBackgroundKind(2);
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(pane->HWindow, &client);
  HDC dc = GetDC(pane->HWindow);
  const COLORREF below = GetPixel(dc, client.right / 2, client.bottom - 2);
  ReleaseDC(pane->HWindow, dc);
  for (int channel : {GetRValue(below), GetGValue(below), GetBValue(below)}) EXPECT_NEAR(channel, 0x40, 16);
  // Art connected already stays as it is.
  CellArt own;
  own.wallpaperBrightness = [](int) { return 7; };
  SetCellArt(own);
  ConnectProgramCellArt();
  EXPECT_EQ(GetCellArt().wallpaperBrightness(0), 7);
  SetCellArt(CellArt());
}

// Over a picture the cursor says it can be dragged; elsewhere the arrow; the wait cursor
// while a progress display runs.
TEST_F(PaneInput, CursorOverPictures) {
  // The pointer is the display's, shared with the tests that follow: it goes back at the end.
  POINT saved{};
  GetCursorPos(&saved);
  struct Restore {
    POINT at;
    ~Restore() { SetCursorPos(at.x, at.y); }
  } restore{saved};
  RedrawWindow(pane->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT picture = pane->PictureRect(0);
  ASSERT_LT(picture.left, picture.right);
  int x, y;
  pane->Layout().CellOrigin(0, x, y);
  auto cursorAt = [&](int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(pane->HWindow, &p);
    // The pointer moves through the display server, and other programs on the display may
    // move it too: the answer counts only when the pointer stood there before and after it.
    auto there = [&] {
      POINT now;
      return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
    };
    HCURSOR shown = nullptr;
    for (int tries = 0; tries < 100; ++tries) {
      SetCursorPos(p.x, p.y);
      PumpPane();
      if (!there()) {
        Sleep(10);
        continue;
      }
      SendMessageA(pane->HWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(pane->HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      shown = GetCursor();
      if (there()) break;
    }
    return shown;
  };
  const HCURSOR drag = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(7));
  ASSERT_NE(drag, nullptr);
  const int px = x + (picture.left + picture.right) / 2, py = y + (picture.top + picture.bottom) / 2;
  EXPECT_EQ(cursorAt(px, py), drag);
  EXPECT_EQ(cursorAt(x + 1, y + 1), LoadCursorA(nullptr, IDC_ARROW));
  int ex, ey;
  pane->Layout().CellOrigin(kEmptyCell, ex, ey);
  EXPECT_EQ(cursorAt(ex + 40, ey + 40), LoadCursorA(nullptr, IDC_ARROW));
  {
    Progress running(nullptr, 0);
    EXPECT_EQ(cursorAt(px, py), LoadCursorA(nullptr, IDC_WAIT));
  }
}

// While a scope brings a shown album up to date, the catalog's changes reach its pane: a
// new picture in the folder is listed at once. A reload shows what the album holds in
// memory, unsaved entries included.
TEST_F(PaneInput, ShownAlbumChangesReachThePane) {
  const std::string folder = albums.place.Folder("写真");
  catalogtest::WriteBmp24(folder + "\\new.bmp", 8, 8, [](int, int) { return 0u; });
  {
    PhxCategoryAccess access(album);
    EXPECT_EQ(pane->Count(), 15);
  }
  EXPECT_EQ(album->Items().Count(), 15);
  catalogtest::WriteBmp24(folder + "\\newer.bmp", 8, 8, [](int, int) { return 0u; });
  ASSERT_NE(album->AddPicture((folder + "\\newer.bmp").c_str()), nullptr);
  pane->Reload();
  EXPECT_EQ(pane->Count(), 16);
}

// Ctrl+Tab hands the focus to the other album window's pane.
TEST_F(PaneInput, CtrlTabGoesToTheOtherPane) {
  albums.catalog.NewReferenceAlbum();
  // The pair command opens the second window beside the first.
  space->ShowPair(true);
  ASSERT_EQ(space->CountWinds(), 2);
  PhxWind* other = space->SecondWind() == pane->GetParentO() ? space->FirstWind() : space->SecondWind();
  ASSERT_NE(other->Pane()->HWindow, nullptr);
  PumpPane();
  SetFocus(pane->HWindow);
  ASSERT_EQ(GetFocus(), pane->HWindow);
  Key(VK_TAB, false, true);
  EXPECT_EQ(GetFocus(), other->Pane()->HWindow);
  SetPaneKeys(false, true);
  SendMessageA(other->Pane()->HWindow, WM_KEYDOWN, VK_TAB, 1);
  SetPaneKeys(false, false);
  EXPECT_EQ(GetFocus(), pane->HWindow);
}

// Checking every entry against its file drops the one whose file is gone; marks live in the
// entries and survive the rebuild.
TEST_F(PaneInput, RefreshAllFollowsTheFiles) {
  Click(3, 0);
  Click(9, MK_CONTROL);
  PhxItemInfo* third = pane->Entry(3);
  std::string gone = albums.place.Folder("写真") + "\\" + pane->Entry(0)->Record().name;
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  pane->RefreshAll();
  EXPECT_EQ(pane->Count(), 13);
  EXPECT_EQ(pane->MarkedCount(), 2);
  EXPECT_NE(pane->IndexOf(third), -1);
  EXPECT_TRUE(third->IsMarked());
}

}  // namespace

// F3 goes to the next photo the last find's conditions match, wrapping at the end, and
// Shift+F3 to the previous; the focused photo itself is never the answer.
TEST_F(PaneInput, F3FindsTheNextMatchingPhoto) {
  pane->Entry(3)->SetMemo("海の日");
  pane->Entry(9)->SetMemo("夏の海");
  FindConditions& conditions = GetFindConditions();
  conditions.Clear();
  ASSERT_TRUE(conditions.EnsureLog());
  conditions.Add(new FindMemoCondition(kJoinNone, conditions.Log(), 0, "海"));
  Click(0, 0);
  SetForegroundWindow(frame->HWindow);
  SetFocus(pane->HWindow);
  ASSERT_EQ(pane->FocusIndex(), 0);
  const std::vector<std::pair<bool, int>> steps = {{false, 3}, {false, 9}, {false, 3}, {true, 9}, {true, 3}};
  for (const auto& s : steps) {
    Key(VK_F3, s.first);
    EXPECT_EQ(pane->Current(), s.second) << (s.first ? "shift" : "plain");
    EXPECT_EQ(Marks(), std::set<int>{s.second});
  }
  pane->Entry(9)->SetMemo("");
  Key(VK_F3);  // the only match is the focused photo
  EXPECT_EQ(pane->Current(), 3);
  conditions.Clear();
}
