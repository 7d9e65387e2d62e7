// The main frame in the test's own process: where its decorations lie in each tree position,
// the tree pane's size, the accelerators while a tree name is edited, the tree pane's layout
// commands from anywhere, and what the application does with dropped items and with the
// closing of the last album window.
#include "phx/app/PhxFrame.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "phx/app/AppTestSupport.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxLock.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/core/settings/PhxPreferences.h"
#include "framework/StatusWindow.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxTree.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/testing/Shortcuts.h"
#include "platform/testing/SuiteTest.h"

namespace {

using apptest::Pump;

class MainFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
    SetProgramFilePath(dir.File("PHX.EXE").c_str());
  }
  void TearDown() override { SetMessageBoxFunction(nullptr); }
  suitetest::TempFolder dir{"frame"};
};

// A decoration's rectangle in the frame's client coordinates.
RECT In(HWND frame, HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A started album program: its lock, its application and the main frame with its tree pane.
struct StartedProgram {
  PhxLock lock;
  PhxAppl app;
  PhxFrame* frame = nullptr;
  PhxTreeWin* tree = nullptr;
  StartedProgram() {
    app.InitInstance();
    frame = app.Frame();
    tree = frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr;
  }
};

constexpr int kToolPager = 104, kViewer = 777;

// In every tree position the tool bar and the viewer are as wide as the album layout and lie
// over and under it; a tree above or below is as wide too; the command bar and a tree beside
// the layout run from the tool bar's top to the viewer's bottom.
TEST_F(MainFrame, TheBarsAndTheViewerAreAsWideAsTheAlbumLayout) {
  PhxLock lock;
  PhxAppl app;
  GetGeneralSettingsA().displayFlags = kShowToolBar;  // the command bar shown, no information bar
  app.InitInstance();
  PhxFrame* frame = app.Frame();
  HWND w = frame->HWindow;
  SetWindowPos(w, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE);
  HWND pager = GetDlgItem(w, kToolPager);
  HWND viewer = GetDlgItem(w, kViewer);
  ASSERT_NE(nullptr, pager);
  ASSERT_NE(nullptr, viewer);
  TWindow* commandBar = nullptr;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = {};
    GetClassNameA(c, cls, sizeof cls);
    TWindow* win = TWindow::GetWindowPtr(c);
    if (win && c != pager && c != viewer && win != frame->TreePane() && win != frame->GetClientWindow() &&
        c != frame->Status()->HWindow && IsWindowVisible(c))
      commandBar = win;
  }
  ASSERT_NE(nullptr, commandBar) << "the command bar";
  const char* names[] = {"left", "right", "top", "bottom"};
  for (int position = 0; position < 4; ++position) {
    SCOPED_TRACE(names[position]);
    SendMessageA(w, WM_COMMAND, CM_TREE_LEFT + position, 0);
    Pump(30);
    const RECT album = In(w, frame->GetClientWindow()->HWindow);
    const RECT tool = In(w, pager), view = In(w, viewer), tree = In(w, frame->TreePane()->HWindow);
    const RECT command = In(w, commandBar->HWindow);
    EXPECT_EQ(album.left, tool.left);
    EXPECT_EQ(album.right, tool.right);
    EXPECT_EQ(album.left, view.left);
    EXPECT_EQ(album.right, view.right);
    EXPECT_EQ(tool.bottom, album.top) << "the tool bar over the albums";
    EXPECT_EQ(album.bottom, view.top) << "the viewer under them";
    EXPECT_EQ(position == 3 ? tree.bottom : view.bottom, command.bottom);
    if (position < 2) {
      EXPECT_EQ(tool.top, tree.top);
      EXPECT_EQ(view.bottom, tree.bottom);
      EXPECT_EQ(tool.top, command.top);
      EXPECT_EQ(position == 0 ? tree.right : command.right, album.left);
      if (position == 1) EXPECT_EQ(album.right, tree.left);
    } else {
      EXPECT_EQ(album.left, tree.left);
      EXPECT_EQ(album.right, tree.right);
      if (position == 2) {
        EXPECT_EQ(tree.top, command.top);
        EXPECT_EQ(tree.bottom, tool.top) << "the tree over the tool bar";
      } else {
        EXPECT_EQ(tool.top, command.top);
        EXPECT_EQ(view.bottom, tree.top) << "the tree under the viewer";
      }
    }
  }
  SendMessageA(w, WM_COMMAND, CM_TREE_LEFT, 0);
  DestroyWindow(w);
}

// The bars switched off and on and the tree moved, in several orders, the window maximised:
// after each command every bar the display flags ask for is there (and no other), beside the
// album layout where it belongs, and the tree lies on the side chosen. A bar switched off
// once stayed among the decorations after its deletion, so that the next layout read it.
TEST_F(MainFrame, BarsSwitchedAndTreeMovedInAnyOrderEachTakeEffectAtOnce) {
  PhxLock lock;
  PhxAppl app;
  GetGeneralSettingsA().displayFlags = kShowToolBar;
  GetGeneralSettingsA().treePosition = 0;
  app.InitInstance();
  PhxFrame* frame = app.Frame();
  HWND w = frame->HWindow;
  ShowWindow(w, SW_MAXIMIZE);
  Pump(30);
  constexpr UINT kTool = CM_TOOLBAR, kCommand = CM_COMMANDBAR, kInfo = CM_INFOBAR;
  constexpr UINT kLeft = CM_TREE_LEFT, kRight = CM_TREE_RIGHT, kTop = CM_TREE_TOP, kBottom = CM_TREE_BOTTOM;
  const std::vector<std::vector<UINT>> orders = {
      {kTool, kTool, kCommand, kCommand, kInfo, kInfo, kRight, kLeft},
      {kTool, kRight, kTool, kTop, kCommand, kBottom, kCommand, kInfo, kLeft, kInfo},
      {kInfo, kTop, kTool, kBottom, kTool, kCommand, kRight, kCommand, kInfo, kLeft},
      {kCommand, kTool, kInfo, kRight, kTop, kBottom, kLeft, kInfo, kTool, kCommand},
  };
  auto visible = [](HWND c) { return c && IsWindowVisible(c); };
  for (size_t o = 0; o < orders.size(); ++o) {
    for (size_t i = 0; i < orders[o].size(); ++i) {
      SCOPED_TRACE("order " + std::to_string(o) + " step " + std::to_string(i) + " command " +
                   std::to_string(orders[o][i]));
      SendMessageA(w, WM_COMMAND, orders[o][i], 0);
      Pump(10);
      const int32_t flags = GetGeneralSettingsA().displayFlags;
      const int position = GetGeneralSettingsA().treePosition;
      HWND pager = GetDlgItem(w, kToolPager), info = GetDlgItem(w, IDW_INFOBAR);
      EXPECT_EQ((flags & kShowToolBar) != 0, visible(pager)) << "the tool bar";
      EXPECT_EQ((flags & kShowInfoBar) != 0, visible(info)) << "the information bar";
      // The command bar: the one visible child that is none of the other decorations.
      int others = 0;
      HWND command = nullptr;
      for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || c == pager || c == info || c == GetDlgItem(w, kViewer) ||
            c == frame->TreePane()->HWindow || c == frame->GetClientWindow()->HWindow || c == frame->Status()->HWindow)
          continue;
        command = c;
        ++others;
      }
      EXPECT_EQ((flags & kHideCommandBar) ? 0 : 1, others) << "the command bar";
      RECT client{};
      GetClientRect(w, &client);
      const RECT album = In(w, frame->GetClientWindow()->HWindow), tree = In(w, frame->TreePane()->HWindow);
      EXPECT_GT(album.right - album.left, 0);
      EXPECT_GT(album.bottom - album.top, 0);
      for (HWND c : {pager, info, command}) {
        if (!visible(c)) continue;
        const RECT r = In(w, c);
        EXPECT_GT(r.right - r.left, 0);
        EXPECT_GT(r.bottom - r.top, 0);
        EXPECT_GE(r.top, client.top);
        EXPECT_LE(r.bottom, client.bottom);
      }
      if (visible(pager)) {
        const RECT tool = In(w, pager);
        EXPECT_EQ(tool.bottom, album.top) << "the tool bar over the albums";
        EXPECT_EQ(album.left, tool.left);
        EXPECT_EQ(album.right, tool.right);
      }
      if (visible(command)) EXPECT_LE(In(w, command).right, album.left) << "the command bar left of the albums";
      switch (position) {
        case 0: EXPECT_LE(tree.right, album.left) << "the tree at the left"; break;
        case 1: EXPECT_EQ(album.right, tree.left) << "the tree at the right"; break;
        case 2: EXPECT_LE(tree.bottom, album.top) << "the tree at the top"; break;
        default: EXPECT_GE(tree.top, album.bottom) << "the tree at the bottom"; break;
      }
    }
  }
  SendMessageA(w, WM_COMMAND, CM_TREE_LEFT, 0);
  DestroyWindow(w);
}

// The tree pane's size by position, never below 3 pixels; the split command takes it.
TEST_F(MainFrame, TreePaneSizeByPosition) {
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  PhxFrame* frame = app.Frame();
  HWND w = frame->HWindow;
  SetWindowPos(w, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE);
  HWND tree = frame->TreePane()->HWindow;
  const struct {
    int position, size, width, height;  // -1: unchanged
  } cases[] = {{0, 150, 150, -1}, {0, 1, 3, -1}, {2, 120, -1, 120}, {3, 2, -1, 3}, {1, 200, 200, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position * 1000 + c.size);
    SendMessageA(w, WM_COMMAND, CM_TREE_LEFT + c.position, 0);
    const RECT before = In(w, tree);
    frame->SetTreePaneSize(c.size);
    const RECT after = In(w, tree);
    EXPECT_EQ(c.width >= 0 ? c.width : before.right - before.left, after.right - after.left);
    EXPECT_EQ(c.height >= 0 ? c.height : before.bottom - before.top, after.bottom - after.top);
    const RECT album = In(w, frame->GetClientWindow()->HWindow);
    if (c.position == 0) EXPECT_EQ(after.right, album.left) << "the albums follow";
    if (c.position == 2) EXPECT_EQ(c.height, (int)TreePaneHeight());
  }
  SendMessageA(w, WM_COMMAND, CM_TREE_LEFT, 0);
  DestroyWindow(w);
}

// F5 typed into a tree name being edited stays a key of the name; elsewhere it refreshes.
TEST_F(MainFrame, AcceleratorsRestWhileATreeNameIsEdited) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  StartedProgram phx;
  PhxFrame* frame = phx.frame;
  PhxTreeWin* tree = phx.tree;
  ASSERT_NE(nullptr, tree);
  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  tree->AddAlbumNode(album, 0);
  MSG key{};
  key.message = WM_KEYDOWN;
  key.wParam = VK_F5;
  key.hwnd = tree->FolderTree()->HWindow;
  EXPECT_TRUE(frame->PreProcessMsg(key)) << "F5 is the refresh command";
  ASSERT_TRUE(tree->EditAlbumName(album));
  ASSERT_TRUE(tree->LabelEditing());
  key.hwnd = TreeView_GetEditControl(tree->FolderTree()->HWindow);
  ASSERT_NE(nullptr, key.hwnd);
  EXPECT_FALSE(frame->PreProcessMsg(key)) << "the key reaches the name";
  MSG queued;
  while (PeekMessageA(&queued, frame->HWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  TreeView_EndEditLabelNow(tree->FolderTree()->HWindow, TRUE);
  EXPECT_FALSE(tree->LabelEditing());
  key.hwnd = tree->FolderTree()->HWindow;
  EXPECT_TRUE(frame->PreProcessMsg(key)) << "the accelerators are back";
  DestroyWindow(frame->HWindow);
}

// The tree's three layouts from the View menu while an album window holds the focus.
TEST_F(MainFrame, TreeLayoutCommandsReachTheTreeFromTheAlbumWindow) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  StartedProgram phx;
  PhxFrame* frame = phx.frame;
  HWND w = frame->HWindow;
  PhxTreeWin* tree = phx.tree;
  ASSERT_NE(nullptr, tree);
  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  PhxWind* window = space->ShowAlbum(album);
  ASSERT_NE(nullptr, window);
  const struct {
    UINT id;
    int split, leadTree;
  } cases[] = {{CM_TREE_FOLDERS_ONLY, 101, 0}, {CM_TREE_ALBUMS_ONLY, 101, 1}, {CM_TREE_EVEN, 51, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SetFocus(window->Pane()->HWindow);
    const apptest::MenuState state = apptest::StateOf(w, c.id);
    EXPECT_TRUE(state.present) << "on the View menu";
    EXPECT_TRUE(state.enabled);
    SendMessageA(w, WM_COMMAND, c.id, 0);
    EXPECT_EQ(c.split, GetTreePaneSettings().split) << "the tree took the layout";
    EXPECT_EQ(c.leadTree, GetTreePaneSettings().leadTree);
  }
  DestroyWindow(w);
}

// ---- dropped items ----------------------------------------------------------------------

std::vector<std::string> gBoxes;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text ? text : "");
  return IDOK;
}

// The files as the shell hands a drop to a window.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) bytes += p.size() + 1;
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  files->pFiles = sizeof(DROPFILES);
  char* at = reinterpret_cast<char*>(files) + sizeof(DROPFILES);
  for (const std::string& p : paths) {
    memcpy(at, p.c_str(), p.size());
    at += p.size() + 1;
  }
  GlobalUnlock(drop);
  return static_cast<HDROP>(drop);
}

// The rows of the error-list window, read while a drop's modal loop shows it, then ended
// with its OK button.
struct ListedRows {
  std::vector<std::string> names, messages;
  int shown = 0;
};
ListedRows* gListed = nullptr;
void CALLBACK ReadErrorList(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA("#32770", "ｴﾗｰ一覧");
  if (!gListed || !d || !IsWindowVisible(d)) return;
  HWND list = GetDlgItem(d, 101);
  const int rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (int r = 0; r < rows; ++r) {
    for (int column : {0, 1}) {
      char text[512] = {};
      LVITEMA item = {};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, r, (LPARAM)&item);
      (column == 0 ? gListed->names : gListed->messages).push_back(text);
    }
  }
  ++gListed->shown;
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
}
// `handled` hears when the window dropped on has handled the message.
ListedRows DropListing(HWND w, const std::vector<std::string>& paths, const std::function<void()>& handled = nullptr) {
  ListedRows rows;
  gListed = &rows;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadErrorList);
  SendMessageA(w, WM_DROPFILES, (WPARAM)MakeDrop(paths), 0);
  if (handled) handled();
  // A window that hands the drop on posts it: the messages waiting are taken.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  KillTimer(nullptr, timer);
  gListed = nullptr;
  return rows;
}

// A shortcut to a folder registers the folder; a plain file is listed in the error-list
// window and the drop goes on; a shortcut to an item without a path is listed and ends the
// drop.
TEST_F(MainFrame, DroppedShortcutsRegisterTheirFoldersAndAnItemWithoutAPathEndsTheDrop) {
  for (const char* f : {"写真", "旅行", "後"}) CreateDirectoryA(dir.File(f).c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("表紙.bmp"), 4, 4, [](int, int) { return 0x808080u; });
  // The shortcuts are made as the shell makes them; the program asks the shell on its own.
  ASSERT_NO_FATAL_FAILURE(
      suitetest::MakeFolderAndComputerShortcuts(dir.File("写真へ.lnk"), dir.File("写真"), dir.File("コンピュータ.lnk")));
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  SetMessageBoxFunction(RecordBox);
  PhxData* catalog = GetCatalog();

  gBoxes.clear();
  ListedRows listed = DropListing(w, {dir.File("写真へ.lnk"), dir.File("表紙.bmp"), dir.File("旅行")});
  PhxCategory* first = catalog->FindAlbumByPath(dir.File("写真").c_str());
  PhxCategory* second = catalog->FindAlbumByPath(dir.File("旅行").c_str());
  ASSERT_NE(nullptr, first) << "the shortcut's folder";
  ASSERT_NE(nullptr, second) << "the drop went on after the file";
  EXPECT_STREQ("写真", first->Name());
  EXPECT_STREQ("旅行", second->Name()) << "each album keeps its own folder's name";
  EXPECT_EQ(1, listed.shown);
  EXPECT_EQ(listed.names, (std::vector<std::string>{dir.File("表紙.bmp")}));
  EXPECT_EQ(listed.messages, (std::vector<std::string>{"フォルダと部品ファイル以外は登録できません。"}));
  EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];

  listed = DropListing(w, {dir.File("コンピュータ.lnk"), dir.File("後")});
  EXPECT_EQ(nullptr, catalog->FindAlbumByPath(dir.File("後").c_str())) << "the items after it are left";
  EXPECT_EQ(1, listed.shown);
  ASSERT_EQ(1u, listed.names.size());
  EXPECT_EQ(listed.messages, (std::vector<std::string>{"このフォルダは指定できません。"}));
  EXPECT_EQ(std::string::npos, listed.names[0].find("コンピュータ.lnk")) << "listed under the shell's name";
  EXPECT_FALSE(listed.names[0].empty());
  EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
  DestroyWindow(w);
}

// Files dropped on a parts album's window go to the main window, which registers what it
// can: a folder becomes a folder album, a parts library a parts album, and a picture file is
// listed in the error-list window; the parts album itself takes nothing.
TEST_F(MainFrame, FilesDroppedOnAPartsAlbumWindowAreRegisteredByTheMainWindow) {
  CreateDirectoryA(dir.File("旅行").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("表紙.bmp"), 4, 4, [](int, int) { return 0x808080u; });
  ASSERT_TRUE(CreatePartsLibraryFile(dir.File("花.DLB").c_str(), "花"));
  ASSERT_TRUE(CreatePartsLibraryFile(dir.File("草.DLB").c_str(), "草"));
  StartedProgram phx;
  HWND w = phx.frame->HWindow;
  SetMessageBoxFunction(RecordBox);
  PhxData* catalog = GetCatalog();
  PhxCategory* parts = catalog->NewPartsAlbum(dir.File("花.DLB").c_str(), nullptr);
  ASSERT_NE(nullptr, parts);
  auto* space = dynamic_cast<PhxSpace*>(phx.frame->GetClientWindow());
  PhxWind* window = space->ShowAlbum(parts);
  ASSERT_NE(nullptr, window);
  const int entries = parts->Items().Count();

  gBoxes.clear();
  // Shown alone, the window makes way for the album registered first; it does so only
  // once it has handled the drop, never while the message is still in its hands.
  const HWND dropped = window->HWindow;
  bool stoodThrough = false;
  const ListedRows listed = DropListing(dropped, {dir.File("旅行"), dir.File("表紙.bmp"), dir.File("草.DLB")},
                                        [&] { stoodThrough = IsWindow(dropped) != FALSE; });
  EXPECT_TRUE(stoodThrough);
  PhxCategory* folder = catalog->FindAlbumByPath(dir.File("旅行").c_str());
  ASSERT_NE(nullptr, folder);
  EXPECT_EQ(kFolderAlbum, folder->Kind());
  bool library = false;
  for (PhxCategory* a = catalog->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    std::string path;
    if (a->Kind() == kPartsAlbum && a != parts && a->GetLibraryPath(path) && path == dir.File("草.DLB")) library = true;
  }
  EXPECT_TRUE(library) << "the library dropped became a parts album";
  EXPECT_EQ(1, listed.shown);
  EXPECT_EQ(listed.names, (std::vector<std::string>{dir.File("表紙.bmp")}));
  EXPECT_EQ(listed.messages, (std::vector<std::string>{"フォルダと部品ファイル以外は登録できません。"}));
  EXPECT_EQ(parts->Items().Count(), entries) << "the parts album took nothing";
  EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
  DestroyWindow(w);
}

// A folder and a picture dropped on a folder album's window shown alone: the folder's new
// album takes the window's place, but only once the window has handled the drop; the picture
// is still copied into the first album's folder and kept in its entries with those it had.
TEST_F(MainFrame, APictureDroppedWithAFolderReachesTheAlbumWhoseWindowMadeWay) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  CreateDirectoryA(dir.File("旅行").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("写真\\元.bmp"), 4, 4, [](int, int) { return 0x404040u; });
  catalogtest::WriteBmp24(dir.File("表紙.bmp"), 4, 4, [](int, int) { return 0x808080u; });
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  StartedProgram phx;
  HWND w = phx.frame->HWindow;
  SetMessageBoxFunction(RecordBox);
  PhxData* catalog = GetCatalog();
  PhxCategory* photos = catalog->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, photos);
  auto* space = dynamic_cast<PhxSpace*>(phx.frame->GetClientWindow());
  PhxWind* window = space->ShowAlbum(photos);
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(1, window->Pane()->Count());

  gBoxes.clear();
  const HWND dropped = window->HWindow;
  bool stoodThrough = false;
  const ListedRows listed = DropListing(window->Pane()->HWindow, {dir.File("旅行"), dir.File("表紙.bmp")},
                                        [&] { stoodThrough = IsWindow(dropped) != FALSE; });
  EXPECT_TRUE(stoodThrough);
  PhxCategory* trip = catalog->FindAlbumByPath(dir.File("旅行").c_str());
  ASSERT_NE(nullptr, trip);
  ASSERT_NE(nullptr, space->Current());
  EXPECT_EQ(trip, space->Current()->Album());
  EXPECT_EQ(nullptr, space->WindOfAlbum(photos)) << "the window made way";
  EXPECT_EQ(0, listed.shown) << (listed.names.empty() ? "" : listed.names[0]);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("写真\\表紙.bmp").c_str()));
  photos->LoadItems();
  std::vector<std::string> names;
  for (PhxItemInfo* e = photos->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) names.push_back(e->Record().name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"元.bmp", "表紙.bmp"}));
  EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
  DestroyWindow(w);
}

// A registration fills the tree again; a name still being edited there (the album a drop
// registered before) is taken for its own album first. Left open, the edit's end named its
// node by a handle the refill had freed, and the control could give that handle to the next
// album's node, which then took the other album's name.
TEST_F(MainFrame, ANameEditedWhileTheTreeIsFilledAgainStaysWithItsAlbum) {
  for (const char* f : {"写真", "旅行"}) CreateDirectoryA(dir.File(f).c_str(), nullptr);
  StartedProgram phx;
  ASSERT_NE(nullptr, phx.tree);
  PhxData* catalog = GetCatalog();
  PhxCategory* first = catalog->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  phx.tree->Fill();
  ASSERT_TRUE(phx.tree->EditAlbumName(first));
  const HWND names = phx.tree->FolderTree()->HWindow;
  const HWND edit = TreeView_GetEditControl(names);
  ASSERT_NE(nullptr, edit);
  SetWindowTextA(edit, "夏の写真");
  PhxCategory* second = catalog->NewFolderAlbum("旅行", dir.File("旅行").c_str(), nullptr);
  phx.tree->Fill();
  EXPECT_FALSE(phx.tree->LabelEditing()) << "the edit ended before its node went";
  EXPECT_EQ(nullptr, TreeView_GetEditControl(names));
  SetFocus(phx.frame->HWindow);
  Pump(30);
  EXPECT_STREQ("夏の写真", first->Name()) << "the typed name went to the edited album";
  EXPECT_STREQ("旅行", second->Name());
  DestroyWindow(phx.frame->HWindow);
}

// An information bar that cannot be made is shown as a failure and left away, and its
// display flag is cleared: the frame goes on without it.
TEST_F(MainFrame, AnInformationBarThatCannotBeMadeIsLeftAway) {
  StartedProgram started;
  ASSERT_NE(nullptr, started.frame);
  HWND w = started.frame->HWindow;
  SetMessageBoxFunction(RecordBox);
  gBoxes.clear();
  PhxDecorationMakers& makers = GetDecorationMakers();
  const DecorationMaker kept = makers.infoBar;
  makers.infoBar = [](TWindow*, PhxData*) -> TWindow* { throw std::bad_alloc(); };
  if (GetDlgItem(w, 200)) SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  ASSERT_EQ(nullptr, GetDlgItem(w, 200));
  SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  makers.infoBar = kept;
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(nullptr, GetDlgItem(w, 200));
  EXPECT_FALSE(GetGeneralSettingsA().displayFlags & kShowInfoBar);
  EXPECT_EQ(1u, gBoxes.size()) << "the failure is shown";
  // Made again as usual.
  SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  EXPECT_NE(nullptr, GetDlgItem(w, 200));
  DestroyWindow(w);
}

// The active album's window opens with the focus; closing the last album window hands the
// focus to the tree, which then shows no album as chosen.
TEST_F(MainFrame, ClosingTheLastAlbumWindowFocusesTheTree) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  CreateDirectoryA(dir.File("旅行").c_str(), nullptr);
  StartedProgram phx;
  PhxFrame* frame = phx.frame;
  HWND w = frame->HWindow;
  PhxTreeWin* tree = phx.tree;
  ASSERT_NE(nullptr, tree);
  PhxData* catalog = GetCatalog();
  PhxCategory* album = catalog->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  tree->AddAlbumNode(album, 0);
  // Chosen in the tree, the album opens in its window.
  tree->SelectAlbumInTree(album);
  Pump(50);
  ASSERT_EQ(1, catalog->CountWindows());
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  PhxWind* window = space->Current();
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, TreeView_GetSelection(tree->FolderTree()->HWindow));
  catalog->SetActiveAlbum(album);
  SetFocus(window->Pane()->HWindow);
  SendMessageA(w, WM_COMMAND, CM_OPEN_ACTIVE_ALBUM, 0);
  EXPECT_TRUE(GetFocus() == window->HWindow || IsChild(window->HWindow, GetFocus())) << "the window has the focus";
  EXPECT_TRUE(IsWindowVisible(space->HWindow));
  SetFocus(window->Pane()->HWindow);
  window->CloseWindow();
  Pump(50);
  EXPECT_EQ(0, catalog->CountWindows());
  EXPECT_TRUE(tree->HasFocus()) << "the focus is in the tree";
  // The tree view chooses a node of its own when it gets the focus without one: never the
  // album's, which a click opens again.
  EXPECT_EQ(nullptr, tree->FolderTree()->NodeAlbum(TreeView_GetSelection(tree->FolderTree()->HWindow)))
      << "the album's node is no longer chosen";
  DestroyWindow(w);
}

}  // namespace
