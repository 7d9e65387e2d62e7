// The main window's album and catalog commands in the test's own process, reached as a user
// reaches them: through the frame's menus (their enabled and ticked states), the commands
// the menus send, and a click on a column title of the detail view.
#include "phx/app/FrameCommands.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "phx/app/AppTestSupport.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/RecentPaths.h"
#include "albumbase/PhxMessages.h"
#include "phx/app/PhxLock.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PanesColumnHeader.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "platform/testing/SuiteTest.h"

namespace {

using apptest::Pump;
using apptest::StateOf;

std::vector<std::string> PaneNames(const PhxPane* pane) {
  std::vector<std::string> names;
  for (int i = 0; i < pane->Count(); ++i) names.push_back(pane->Entry(i)->Record().name);
  return names;
}

void Command(HWND w, UINT id) { SendMessageA(w, WM_COMMAND, id, 0); }

// Whether the submenu of the main menu that holds the command is enabled, once the frame
// prepared the pop-up around it.
bool SubmenuEnabled(HWND w, UINT id) {
  HMENU holder = apptest::PopupHolding(GetMenu(w), id);
  HMENU bar = GetMenu(w);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU popup = GetSubMenu(bar, i);
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
      if (GetSubMenu(popup, j) != holder) continue;
      SendMessageA(w, WM_INITMENUPOPUP, (WPARAM)popup, i);
      return !(GetMenuState(popup, j, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    }
  }
  ADD_FAILURE() << "no submenu holds " << id;
  return false;
}

// The program with its own folder and, when asked, an album of three photos of different
// sizes in the window of the client layout.
class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
    SetProgramFilePath(dir.File("PHX.EXE").c_str());
    ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(),
                          dir.File("BITMAPCONV.XTD").c_str(), FALSE));
    lock = std::make_unique<PhxLock>();
    app = std::make_unique<PhxAppl>();
    app->InitInstance();
    w = app->Frame()->HWindow;
    space = dynamic_cast<PhxSpace*>(app->Frame()->GetClientWindow());
  }
  void TearDown() override {
    if (IsWindow(w)) DestroyWindow(w);
    app.reset();
    lock.reset();
  }
  PhxPane* OpenPhotoAlbum() {
    CreateDirectoryA(dir.File("写真").c_str(), nullptr);
    catalogtest::WriteBmp24(dir.File("写真\\b.bmp"), 16, 12, [](int, int) { return 0x808080u; });
    catalogtest::WriteBmp24(dir.File("写真\\a.bmp"), 8, 6, [](int, int) { return 0x404040u; });
    catalogtest::WriteBmp24(dir.File("写真\\c.bmp"), 4, 3, [](int, int) { return 0x202020u; });
    album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
    if (!album || !space || !space->ShowAlbum(album)) return nullptr;
    Pump(200);
    return space->Current() ? space->Current()->Pane() : nullptr;
  }
  PhxTreeWin* Tree() const { return dynamic_cast<PhxTreeWin*>(app->Frame()->TreePane()); }

  suitetest::TempFolder dir{"framecmds"};
  std::unique_ptr<PhxLock> lock;
  std::unique_ptr<PhxAppl> app;
  HWND w = nullptr;
  PhxSpace* space = nullptr;
  PhxCategory* album = nullptr;
};

// Each state of the program against the commands' enabled and ticked states in its menus.
TEST_F(FrameCommandsTest, MenuStatesFollowTheAlbumWindowAndItsMarks) {
  struct Case {
    UINT id;
    bool enabled;
    bool checked;
  };
  const Case noAlbum[] = {
      {CM_NEW_ALBUM, true, false},      {CM_NEW_GROUP, true, false},       {CM_NEW_FOLDER, true, false},
      {CM_REGISTER_PARTS, true, false}, {CM_NEW_PARTS_FILE, true, false},  {CM_TREE_SPLIT, true, false},
      {CM_IMPORT_OLDER, false, false},  // no older catalog on this machine
  };
  for (const Case& c : noAlbum) {
    const apptest::MenuState s = StateOf(w, c.id);
    ASSERT_TRUE(s.present) << c.id;
    EXPECT_EQ(c.enabled, s.enabled) << "no album: " << c.id;
  }

  PhxPane* pane = OpenPhotoAlbum();
  ASSERT_NE(nullptr, pane);
  ASSERT_EQ(3, pane->Count());
  pane->ClearSelection();
  const Case nothingMarked[] = {
      {CM_SORT_NAME, true, false},       {CM_SORT_TYPE, true, false},     {CM_SORT_FILE_SIZE, true, false},
      {CM_SORT_DATE, true, false},       {CM_SORT_COLOURS, true, false},  {CM_SORT_PICTURE_SIZE, true, false},
      {CM_SORT_SHOOTING_DATE, true, false},
      {CM_UNDO, false, false},           {CM_REDO, false, false},         {CM_MARK_ALL, true, false},
      {CM_INVERT_MARKS, true, false},    {CM_CLEAR_MARKS, false, false},  {CM_CELL_LARGE, true, true},
      {CM_CELL_SMALL, true, false},      {CM_VIEW_LIST, true, true},      {CM_VIEW_DETAILS, true, false},
      {CM_VIEW_MEMO, true, false},       {CM_REFRESH, true, false},       {CM_ONLY_ONE_WINDOW, true, true},
      {CM_NEW_ALBUM, true, false},
  };
  EXPECT_TRUE(SubmenuEnabled(w, CM_SORT_NAME)) << "the sort orders, for an album with photos";
  for (const Case& c : nothingMarked) {
    const apptest::MenuState s = StateOf(w, c.id);
    ASSERT_TRUE(s.present) << c.id;
    EXPECT_EQ(c.enabled, s.enabled) << "album, nothing marked: " << c.id;
    EXPECT_EQ(c.checked, s.checked) << "album, nothing marked: " << c.id;
  }

  // Ctrl+A's command marks every photo; the clear command is offered then, and takes them.
  Command(w, CM_MARK_ALL);
  EXPECT_EQ(3, pane->MarkedCount());
  EXPECT_TRUE(StateOf(w, CM_CLEAR_MARKS).enabled);
  Command(w, CM_INVERT_MARKS);
  EXPECT_EQ(0, pane->MarkedCount());
  Command(w, CM_MARK_ALL);
  Command(w, CM_CLEAR_MARKS);
  EXPECT_EQ(0, pane->MarkedCount());

  // The small cells and the detail view take their ticks.
  Command(w, CM_CELL_SMALL);
  EXPECT_EQ(64, album->Record().cellSize);
  EXPECT_TRUE(StateOf(w, CM_CELL_SMALL).checked);
  EXPECT_FALSE(StateOf(w, CM_CELL_LARGE).checked);
  Command(w, CM_VIEW_DETAILS);
  EXPECT_EQ(CM_VIEW_DETAILS, album->Record().viewMode);
  EXPECT_TRUE(StateOf(w, CM_VIEW_DETAILS).checked);
  EXPECT_NE(nullptr, pane->Header());

  // Two album windows side by side: one only keeps the active one.
  PhxCategory* other = GetCatalog()->NewReferenceAlbum();
  space->SetSplitPosition(5000);
  ASSERT_NE(nullptr, space->ShowAlbum(other));
  ASSERT_EQ(2, space->CountWinds());
  EXPECT_FALSE(StateOf(w, CM_ONLY_ONE_WINDOW).checked);
  Command(w, CM_ONLY_ONE_WINDOW);
  EXPECT_EQ(1, space->CountWinds());
  ASSERT_NE(nullptr, space->Current());
  EXPECT_EQ(other, space->Current()->Album());
  EXPECT_TRUE(StateOf(w, CM_ONLY_ONE_WINDOW).checked);
}

// The same sort twice turns round; the order is the undoable edit; a click on the name
// column's title sorts the same way through the main window.
TEST_F(FrameCommandsTest, SortFromTheMenuAndTheColumnTitleAndUndoIt) {
  PhxPane* pane = OpenPhotoAlbum();
  ASSERT_NE(nullptr, pane);
  const std::vector<std::string> ascending{"a.bmp", "b.bmp", "c.bmp"};
  const std::vector<std::string> descending{"c.bmp", "b.bmp", "a.bmp"};
  Command(w, CM_SORT_NAME);
  EXPECT_EQ(ascending, PaneNames(pane));
  Command(w, CM_SORT_NAME);
  EXPECT_EQ(descending, PaneNames(pane));
  ASSERT_TRUE(StateOf(w, CM_UNDO).enabled);
  EXPECT_FALSE(StateOf(w, CM_REDO).enabled);
  Command(w, CM_UNDO);
  EXPECT_EQ(ascending, PaneNames(pane));
  EXPECT_TRUE(StateOf(w, CM_REDO).enabled);
  Command(w, CM_REDO);
  EXPECT_EQ(descending, PaneNames(pane));

  // By picture size: smallest first, then largest first.
  Command(w, CM_SORT_PICTURE_SIZE);
  EXPECT_EQ((std::vector<std::string>{"c.bmp", "a.bmp", "b.bmp"}), PaneNames(pane));
  Command(w, CM_SORT_PICTURE_SIZE);
  EXPECT_EQ((std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}), PaneNames(pane));

  // The name column's title, clicked with the mouse.
  Command(w, CM_VIEW_DETAILS);
  ASSERT_NE(nullptr, pane->Header());
  HWND header = pane->Header()->HWindow;
  RECT r{};
  ASSERT_TRUE(Header_GetItemRect(header, 1, &r));
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(header, WM_LBUTTONUP, 0, at);
  Pump(50);
  const std::vector<std::string> afterClick = PaneNames(pane);
  EXPECT_EQ(ascending, afterClick);
  // The album keeps the order once the edit is finished (a newer one is kept, or none).
  GetCatalog()->SetLastCommand(nullptr);
  std::vector<PhxItemInfo*> stored;
  FillItemArray(album, stored);
  ASSERT_EQ(3u, stored.size());
  EXPECT_EQ(afterClick[0], stored[0]->Record().name);
}

// A new album appears in the album tree and in the catalog with its window, named for
// editing; renaming it is undone and redone from the Edit menu; a new group goes under the
// root of the tree.
TEST_F(FrameCommandsTest, NewAlbumAndGroupAndUndoOfTheirRename) {
  PhxData* catalog = GetCatalog();
  const int albumsBefore = catalog->Albums().Count();
  Command(w, CM_NEW_ALBUM);
  Pump(200);
  ASSERT_EQ(albumsBefore + 1, catalog->Albums().Count());
  PhxCategory* made = catalog->ActiveAlbum();
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(kReferenceAlbum, made->Kind());
  EXPECT_STREQ("ｱﾙﾊﾞﾑ1", made->Name());
  ASSERT_NE(nullptr, space->WindOfAlbum(made)) << "its window opens";
  PhxTreeWin* tree = Tree();
  ASSERT_NE(nullptr, tree);
  EXPECT_NE(nullptr, tree->AlbumTree()->FindAlbumNode(made)) << "it is in the album tree";
  HWND edit = TreeView_GetEditControl(tree->AlbumTree()->HWindow);
  EXPECT_NE(nullptr, edit) << "the tree starts renaming it";
  if (edit) TreeView_EndEditLabelNow(tree->AlbumTree()->HWindow, TRUE);
  Pump(50);
  EXPECT_FALSE(SubmenuEnabled(w, CM_SORT_NAME)) << "nothing to sort in the new album";

  tree->RenameAlbum(made, "旅行");
  EXPECT_STREQ("旅行", made->Name());
  ASSERT_TRUE(StateOf(w, CM_UNDO).enabled);
  Command(w, CM_UNDO);
  EXPECT_STREQ("ｱﾙﾊﾞﾑ1", made->Name());
  ASSERT_TRUE(StateOf(w, CM_REDO).enabled);
  Command(w, CM_REDO);
  EXPECT_STREQ("旅行", made->Name());

  SetFocus(w);
  Command(w, CM_NEW_GROUP);
  Pump(100);
  PhxGroup* group = catalog->Root()->FindChild("ｸﾞﾙｰﾌﾟ1");
  ASSERT_NE(nullptr, group) << "a new group under the root";
  EXPECT_FALSE(catalog->CanUndo()) << "making it forgot the kept edit";
}

std::vector<std::string> gBoxTexts;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxTexts.push_back(text ? text : "");
  return IDOK;
}
// The place of the new folder goes while the name is asked (a medium taken out, another
// program's removal), then the name is given with OK.
std::string gGoneFolder;
bool gNameGiven = false;
void CALLBACK NameTheFolderWhenAsked(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowA("#32770", "ﾌｫﾙﾀﾞの新規作成");
  if (gNameGiven || !d || !IsWindowVisible(d)) return;
  gNameGiven = true;
  SetDlgItemTextA(d, 13061, "新しい");
  RemoveDirectoryA(gGoneFolder.c_str());
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
}

// ファイル › 新規フォルダ: a folder that cannot be made once the name was given is told
// ("新しいフォルダを作成できませんでした。") and nothing is registered.
TEST_F(FrameCommandsTest, ANewFolderThatCannotBeMadeIsToldAndNotRegistered) {
  gGoneFolder = dir.File("取り外し");
  ASSERT_TRUE(CreateDirectoryA(gGoneFolder.c_str(), nullptr));
  GetRememberedPaths().Set(0, gGoneFolder.c_str());
  const int albumsBefore = GetCatalog()->Albums().Count();
  gBoxTexts.clear();
  gNameGiven = false;
  SetMessageBoxFunction(RecordBox);
  ASSERT_TRUE(StateOf(w, CM_NEW_FOLDER).enabled);
  // What the program left waiting is taken first: the dialog's own loop would take it.
  for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, NameTheFolderWhenAsked);
  Command(w, CM_NEW_FOLDER);
  KillTimer(nullptr, timer);
  SetMessageBoxFunction(nullptr);
  EXPECT_TRUE(gNameGiven);
  EXPECT_EQ(gBoxTexts, (std::vector<std::string>{"新しいフォルダを作成できませんでした。"}));
  EXPECT_EQ(GetCatalog()->Albums().Count(), albumsBefore);
  EXPECT_EQ(GetFileAttributesA((gGoneFolder + "\\新しい").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The tree and the album area swap their shares, and swapping again gives the tree its
// width back.
TEST_F(FrameCommandsTest, TreeSplitSwapsTheSharesAndBack) {
  TWindow* tree = app->Frame()->TreePane();
  ASSERT_NE(nullptr, tree);
  auto width = [&] {
    RECT r;
    GetWindowRect(tree->HWindow, &r);
    return static_cast<int>(r.right - r.left);
  };
  RECT client, treeRect;
  GetClientRect(w, &client);
  GetWindowRect(tree->HWindow, &treeRect);
  MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&treeRect), 2);
  const int before = width();
  ASSERT_GT(before, 3);
  Command(w, CM_TREE_SPLIT);
  EXPECT_EQ(client.right - treeRect.left - before, width());
  EXPECT_EQ(width(), GetGeneralSettingsA().treeWidth) << "kept for the next run";
  Command(w, CM_TREE_SPLIT);
  EXPECT_EQ(before, width());
}

// The rules that hang on the layout and the program folder rather than on the marks: the
// rebuild of thumbnails as the refresh, each window's maximise while that window exists, the
// file-association tool while it is in the program folder (or runs).
TEST(FrameCommandRules, RebuildMaximiseAndAssociationTool) {
  struct Case {
    const char* what;
    UINT id;
    FrameCommandState state;
    bool enabled;
  };
  FrameCommandState none, folder, emptyReference, fullReference, one, two, tool;
  folder.pane = true, folder.albumKind = 0, folder.items = 0;
  emptyReference.pane = true, emptyReference.albumKind = 1, emptyReference.items = 0;
  fullReference = emptyReference, fullReference.items = 2;
  one.layout = two.layout = true, one.windows = 1, two.windows = 2;
  tool.associationTool = true;
  const Case cases[] = {
      {"no album", CM_REBUILD_THUMBNAILS, none, false},
      {"an empty folder album", CM_REBUILD_THUMBNAILS, folder, true},
      {"an empty reference album", CM_REBUILD_THUMBNAILS, emptyReference, false},
      {"a reference album", CM_REBUILD_THUMBNAILS, fullReference, true},
      {"no window", CM_MAXIMISE_FIRST, none, false},
      {"one window", CM_MAXIMISE_FIRST, one, true},
      {"one window", CM_MAXIMISE_SECOND, one, false},
      {"two windows", CM_MAXIMISE_FIRST, two, true},
      {"two windows", CM_MAXIMISE_SECOND, two, true},
      {"no tool", CM_START_ASSOCIATION, none, false},
      {"the tool", CM_START_ASSOCIATION, tool, true},
  };
  for (const Case& c : cases) {
    const FrameCommandAvailability a = GetFrameCommandAvailability(c.state, c.id);
    EXPECT_TRUE(a.handled) << c.id;
    EXPECT_EQ(c.enabled, a.enabled) << c.what << ": " << c.id;
  }
}

// The file-association tool's menu item follows the program file in the program folder.
TEST_F(FrameCommandsTest, AssociationToolItemFollowsItsProgramFile) {
  EXPECT_FALSE(StateOf(w, CM_START_ASSOCIATION).enabled) << "no RTXEXT.EXE in the program folder";
  suitetest::WriteAll(dir.File("RTXEXT.EXE"), "MZ", 2);
  EXPECT_TRUE(StateOf(w, CM_START_ASSOCIATION).enabled);
}

}  // namespace
