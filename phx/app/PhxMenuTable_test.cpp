// The menu table: PHX.EXE started from a private copy of the program folder and driven with
// real input into four fixed states (no album window; an album window with photos; one
// photo marked; the built-in viewer showing it). In each, every item of the running
// program's menus is enabled or greyed as the table says, and every item greyed in a state
// names why. The shortcut menus of the album trees' items and the trees' options buttons
// get a table of their own, read while each menu shows. Items the tables do not know fail
// the test, so a new menu item must be entered here.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "phx/app/PhxUserStart.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

enum MenuTableState { kNoAlbum, kAlbum, kMarked, kViewer, kStates };
const char* const kStateNames[kStates] = {"no album", "album", "marked", "viewer"};

// Why an item is greyed.
constexpr const char* kNoHelpFile = "the help file is not installed here";
constexpr const char* kNoTwain = "no TWAIN library on this machine";
constexpr const char* kNoOlderCatalog = "no older catalog on this machine";
constexpr const char* kNoAssociationTool = "the file-association tool is not in the program folder";
constexpr const char* kNothingToUndo = "state: no edit kept yet";
constexpr const char* kNothingMarked = "state: nothing marked";
constexpr const char* kNotOneMarked = "state: not exactly one photo marked";
constexpr const char* kViewerHidden = "state: the built-in viewer is not shown";
constexpr const char* kFolderAlbum = "state: a folder album, whose photos' files only 削除 deletes";

// One menu item: its state in each program state ('E' enabled, 'G' greyed, '-' not in
// that state's menu) and why it is greyed where it is.
struct MenuRow {
  UINT id;
  const char* states;  // no album, album, marked, viewer
  const char* why;
};

// clang-format off
const MenuRow kMenuTable[] = {
    // File
    {CM_NEW_ALBUM,          "EEEE", nullptr},
    {CM_NEW_GROUP,          "EEEE", nullptr},
    {CM_NEW_FOLDER,         "EEEE", nullptr},
    {CM_REGISTER_FOLDER,    "EEEE", nullptr},
    {CM_REGISTER_PARTS,     "EEEE", nullptr},
    {CM_NEW_PARTS_FILE,     "EEEE", nullptr},
    {CM_REGISTER_MANY,      "EEEE", nullptr},
    {CM_IMPORT_OLDER,       "GGGG", kNoOlderCatalog},
    {CM_IMPORT_CARD,        "EEEE", nullptr},
    {CM_IMPORT_TWAIN,       "-GGG", kNoTwain},
    {CM_CHOOSE_SOURCE,      "GGGG", kNoTwain},
    {CM_TABLE_PRINT,        "-EEE", nullptr},
    {CM_IMAGE_PRINT,        "-EEE", nullptr},
    {CM_PHOTO_PRINT,        "-EEE", nullptr},
    {CM_LABEL_PRINT,        "-GEE", kNotOneMarked},
    {CM_ALBUM_PRINT,        "-EEE", nullptr},
    {CM_PRINT_SERVICE,      "-GEE", kNotOneMarked},
    {CM_SEND_MAIL,          "-EEE", nullptr},
    {CM_SAVE_CSV,           "EEEE", nullptr},
    {CM_SAVE_HTML,          "-EEE", nullptr},
    {CM_SAVE_SLIDES,        "-EEE", nullptr},
    {CM_SAVE_AVI,           "-EEE", nullptr},
    {CM_WRITE_CD,           "-EEE", nullptr},
    {CM_EXIT_PROGRAM,       "EEEE", nullptr},
    // Edit
    {CM_UNDO,               "-GGG", kNothingToUndo},
    {CM_REDO,               "-GGG", kNothingToUndo},
    {CM_MARK_ALL,           "-EEE", nullptr},
    {CM_INVERT_MARKS,       "-EEE", nullptr},
    {CM_CLEAR_MARKS,        "-GEE", kNothingMarked},
    {CM_FIND,               "-EEE", nullptr},
    {CM_SIMILAR_SEARCH,     "-GEE", kNotOneMarked},
    // View
    {CM_TOOLBAR,            "EEEE", nullptr},
    {CM_COMMANDBAR,         "EEEE", nullptr},
    {CM_INFOBAR,            "EEEE", nullptr},
    {CM_TREE_LEFT,          "EEEE", nullptr},
    {CM_TREE_RIGHT,         "EEEE", nullptr},
    {CM_TREE_TOP,           "EEEE", nullptr},
    {CM_TREE_BOTTOM,        "EEEE", nullptr},
    {CM_TREE_SPLIT,         "EEEE", nullptr},
    {CM_TREE_FOLDERS_ONLY,  "EEEE", nullptr},
    {CM_TREE_EVEN,          "EEEE", nullptr},
    {CM_TREE_ALBUMS_ONLY,   "EEEE", nullptr},
    {CM_STACKED,            "-EEE", nullptr},
    {CM_SIDE_BY_SIDE,       "-EEE", nullptr},
    {CM_ONLY_ONE_WINDOW,    "-EEE", nullptr},
    {CM_SORT_NAME,          "-EEE", nullptr},
    {CM_SORT_TYPE,          "-EEE", nullptr},
    {CM_SORT_FILE_SIZE,     "-EEE", nullptr},
    {CM_SORT_DATE,          "-EEE", nullptr},
    {CM_SORT_COLOURS,       "-EEE", nullptr},
    {CM_SORT_PICTURE_SIZE,  "-EEE", nullptr},
    {CM_SORT_SHOOTING_DATE, "-EEE", nullptr},
    {CM_CELL_LARGE,         "-EEE", nullptr},
    {CM_CELL_SMALL,         "-EEE", nullptr},
    {CM_VIEW_LIST,          "-EEE", nullptr},
    {CM_VIEW_DETAILS,       "-EEE", nullptr},
    {CM_VIEW_MEMO,          "-EEE", nullptr},
    {CM_ALBUM_DRAWING,      "-EEE", nullptr},
    {CM_VIEWER_SPLIT,       "-GGE", kViewerHidden},
    {CM_CLOSE_VIEWERS,      "-GGE", kViewerHidden},
    {CM_VIEWER_SETTINGS,    "-EEE", nullptr},
    {CM_SLIDE_SETTINGS,     "-EEE", nullptr},
    {CM_SLIDE_SHOW,         "-EEE", nullptr},
    {CM_AUTO_BROWSE,        "-EEE", nullptr},
    {CM_REFRESH,            "-EEE", nullptr},
    {CM_REBUILD_THUMBNAILS, "-EEE", nullptr},
    // Picture
    {CM_OPEN_ENTRIES,         "-GEE", kNothingMarked},
    {CM_FULL_SCREEN_VIEWER,   "-GEE", kNothingMarked},
    {CM_ENTRY_INFORMATION,    "-GEE", kNothingMarked},
    {CM_EDIT_MEMO,            "-GEE", kNothingMarked},
    {CM_INPUT_KEYWORDS,       "-GEE", kNothingMarked},
    {CM_EDIT_KEYWORDS,        "-GEE", kNothingMarked},
    {CM_DELETE_ENTRIES,       "-EEE", nullptr},  // album: the tree's album, 分類抹消
    {CM_DELETE_WITH_FILES,    "-GGG", kFolderAlbum},
    {CM_RENAME_ENTRY,         "-GEE", kNotOneMarked},
    {CM_RENAME_TITLE,         "-GEE", kNothingMarked},
    {CM_RENAME_DATE,          "-GEE", kNothingMarked},
    {CM_RENAME_TIME,          "-GEE", kNothingMarked},
    {CM_RENAME_UPPER,         "-GEE", kNothingMarked},
    {CM_RENAME_LOWER,         "-GEE", kNothingMarked},
    {CM_COPY_TO_CLIPBOARD,    "-GEE", kNotOneMarked},
    {CM_ADJUST_AUTO_LEVEL,    "-GEE", kNotOneMarked},
    {CM_ADJUST_RESIZE,        "-GEE", kNotOneMarked},
    {CM_ADJUST_COLOUR,        "-GEE", kNotOneMarked},
    {CM_ADJUST_HISTOGRAM,     "-GEE", kNotOneMarked},
    {CM_ADJUST_TONE_CURVE,    "-GEE", kNotOneMarked},
    {CM_ADJUST_VARIATIONS,    "-GEE", kNotOneMarked},
    {CM_ADJUST_SHARPEN_EDGES, "-GEE", kNotOneMarked},
    {CM_ADJUST_WHITE_BALANCE, "-GEE", kNotOneMarked},
    {CM_COMPOSE_PANORAMA,     "-GEE", kNothingMarked},
    {CM_SET_WALLPAPER,        "-GEE", kNotOneMarked},
    // Tools
    {CM_CUSTOMISE_BARS2,    "EEEE", nullptr},
    {CM_CONVERT_FILES,      "-GEE", kNothingMarked},
    {CM_CONVERT_FOR_MOBILE, "-GEE", kNotOneMarked},
    {CM_DESIGN,             "EEEE", nullptr},
    {CM_OPTIONS,            "EEEE", nullptr},
    {CM_START_RETOUCH,      "EEEE", nullptr},
    {CM_START_ASSOCIATION,  "GGGG", kNoAssociationTool},
    // Help
    {CM_HELP_CONTENTS,      "GGGG", kNoHelpFile},
    {CM_HELP_INDEX,         "GGGG", kNoHelpFile},
    {CM_HELP_KEYWORD,       "GGGG", kNoHelpFile},
    {CM_HELP_ONEPOINT,      "EEEE", nullptr},
    {CM_ABOUT,              "EEEE", nullptr},
};
// clang-format on

// The submenus, by their text: greyed as a whole where nothing in them could act.
struct SubmenuRow {
  const char* text;
  const char* states;
};
const SubmenuRow kSubmenuTable[] = {
    {"新規作成(&N)", "EEEE"}, {"取り込み(&G)", "EEEE"},      {"印刷(&P)", "-EEE"},
    {"分類一覧の位置(&P)", "EEEE"}, {"並べ替え(&O)", "-EEE"},
    // Picture: the batch rename while photos of a folder album are marked; the effects only
    // while the pane (or the built-in viewer) has the focus and may edit the photo.
    {"名前の一括変更(&N)", "-GEE"}, {"画像効果(&E)", "-GEE"},
};

// The key texts shown beside the items of the menu bar (after their tabs); every other item
// shows none.
struct KeyRow {
  UINT id;
  const char* key;
};
const KeyRow kMenuKeys[] = {
    {CM_TABLE_PRINT, "Ctrl+P"},      {CM_UNDO, "Ctrl+Z"},        {CM_MARK_ALL, "Ctrl+A"},
    {CM_FIND, "Ctrl+F"},             {CM_SLIDE_SHOW, "S"},       {CM_REFRESH, "F5"},
    {CM_OPEN_ENTRIES, "Enter"},      {CM_ENTRY_INFORMATION, "I"}, {CM_EDIT_MEMO, "M"},
    {CM_INPUT_KEYWORDS, "K"},        {CM_DELETE_ENTRIES, "Del"}, {CM_DELETE_WITH_FILES, "Ctrl+Del"},
};

void CheckKeys(const std::vector<driver::MenuItem>& items, const char* where) {
  for (const driver::MenuItem& item : items) {
    if (item.id == 0) continue;
    std::string want;
    for (const KeyRow& row : kMenuKeys)
      if (row.id == item.id) want = row.key;
    EXPECT_EQ(want, item.key) << where << ": " << item.PathText() << " (" << item.id << ")";
  }
}

void CheckState(const std::vector<driver::MenuItem>& items, MenuTableState state) {
  CheckKeys(items, kStateNames[state]);
  ASSERT_FALSE(items.empty()) << kStateNames[state] << ": no menus read";
  std::map<UINT, const MenuRow*> rows;
  for (const MenuRow& row : kMenuTable) rows[row.id] = &row;
  std::map<UINT, bool> seen;
  for (const driver::MenuItem& item : items) {
    if (item.id == 0) {
      for (const SubmenuRow& sub : kSubmenuTable)
        if (item.path.back() == sub.text)
          EXPECT_EQ(sub.states[state] == 'E', item.enabled) << kStateNames[state] << ": " << item.PathText();
      continue;
    }
    seen[item.id] = true;
    auto it = rows.find(item.id);
    if (it == rows.end()) {
      ADD_FAILURE() << kStateNames[state] << ": " << item.PathText() << " (" << item.id << ") is not in the table";
      continue;
    }
    const char want = it->second->states[state];
    EXPECT_NE('-', want) << kStateNames[state] << ": " << item.PathText() << " should not be in this menu";
    EXPECT_EQ(want == 'E', item.enabled) << kStateNames[state] << ": " << item.PathText() << " (" << item.id
                                         << ") is " << (item.enabled ? "enabled" : "greyed");
  }
  for (const MenuRow& row : kMenuTable) {
    if (row.states[state] == '-') continue;
    EXPECT_TRUE(seen.count(row.id)) << kStateNames[state] << ": " << row.id << " missing from the menu";
    if (row.states[state] == 'G') EXPECT_NE(nullptr, row.why) << row.id << " is greyed without a reason";
  }
}

// A plain 24-bit picture file of w x h pixels in one colour.
void WriteBmp(const std::string& path, int w, int h, unsigned char grey) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + row * h, grey);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = (unsigned char)(v >> (8 * i));
  };
  std::fill(file.begin(), file.begin() + 54, 0);
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1;
  file[28] = 24;
  put32(34, (uint32_t)(row * h));
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// The tree item whose text ends with the folder's name (the album is named by its path).
std::string TreeItemEndingWith(HWND tree, const std::string& name) {
  for (std::string item : driver::TreeViewItems(tree)) {
    item.erase(0, item.find_first_not_of(' '));
    if (item.size() >= name.size() && item.compare(item.size() - name.size(), name.size(), name) == 0) return item;
  }
  return "";
}

TEST(PhxMenuTable, EveryItemInEveryStateIsAsTheTableSays) {
  suitetest::TempFolder photos{"menuphotos"};
  WriteBmp(photos.File("a.bmp"), 80, 60, 0x40);
  WriteBmp(photos.File("b.bmp"), 60, 40, 0x80);
  driver::ProgramFolder program("menutable");
  // A first start in a fresh program folder: no album yet.
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  CheckState(driver::ReadMenus(frame), kNoAlbum);

  // The photo folder is registered by starting the program again with it, which hands it
  // to the running copy.
  {
    driver::Program second(program, "PHX.EXE", "\"" + photos.Path() + "\"");
    ASSERT_EQ(0u, second.WaitForExit());
  }
  phx.WaitIdle();

  // A new album opens its window and the album tree offers its name for editing, which is
  // taken as offered; then the registered folder's album, chosen in the folder tree with
  // the keys, takes the window's place.
  driver::ChooseMenu(frame, "FNA");
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FindChild(frame, "Edit") != nullptr; }))
      << driver::DescribeWindows(frame);
  driver::Key(frame, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FindChild(frame, "Edit") == nullptr; }));
  phx.WaitIdle();
  HWND folderTree = driver::FindChild(frame, "SysTreeView32", 100);
  ASSERT_NE(nullptr, folderTree);
  const std::string folderName = photos.Path().substr(photos.Path().find_last_of('\\') + 1);
  ASSERT_FALSE(TreeItemEndingWith(folderTree, folderName).empty()) << folderName << " is not in the folder tree";
  auto shown = [&] { return driver::Text(frame).find(folderName) != std::string::npos; };
  // The folder tree's root, then the album below it; a key that came before the tree had
  // the focus is given again.
  for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
    ASSERT_TRUE(driver::ClickTreeItem(folderTree, "ﾌｫﾙﾀﾞ"));
    phx.WaitIdle();
    driver::Key(folderTree, VK_DOWN);
    phx.WaitIdle();
    driver::WaitUntil(shown, 5000);
  }
  ASSERT_TRUE(shown()) << driver::Text(frame) << "\n" << driver::DescribeWindows(frame);
  phx.WaitIdle();
  CheckState(driver::ReadMenus(frame), kAlbum);

  // A click on the first photo marks it: it lies at the top left of the album area, beside
  // the tree pane.
  RECT treeRect;
  GetWindowRect(GetParent(folderTree), &treeRect);
  POINT first{treeRect.right + 60, treeRect.top + 50};
  ScreenToClient(frame, &first);
  driver::Click(frame, first);
  phx.WaitIdle();
  CheckState(driver::ReadMenus(frame), kMarked);
  {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* remove = driver::FindMenuItem(menus, CM_DELETE_ENTRIES);
    ASSERT_NE(nullptr, remove);
    EXPECT_EQ("画像削除(&D)", remove->path.back()) << "the main menu in a folder album";
  }
  // The photo's shortcut menu (a right click on it) names its delete entry as the main menu.
  driver::Click(frame, first, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000))
      << driver::Shot::OfScreen().Save("menu-table-no-pane-popup");
  {
    const std::vector<driver::MenuItem> popup = driver::ReadOpenPopup(frame);
    driver::LeaveMenus(frame);
    phx.WaitIdle();
    const driver::MenuItem* remove = driver::FindMenuItem(popup, CM_DELETE_ENTRIES);
    ASSERT_NE(nullptr, remove) << "the photo's shortcut menu";
    EXPECT_EQ("画像削除(&D)", remove->path.back());
    EXPECT_EQ("Del", remove->key);
    EXPECT_TRUE(remove->enabled);
  }
  // The effects follow the focus: with the photo still marked and the focus in the tree,
  // 画像効果 is greyed.
  auto effectsEnabled = [&] {
    for (const driver::MenuItem& item : driver::ReadMenus(frame))
      if (item.id == 0 && item.path.back() == "画像効果(&E)") return item.enabled ? 1 : 0;
    return -1;
  };
  EXPECT_EQ(1, effectsEnabled()) << "the pane has the focus";
  driver::Key(frame, VK_TAB);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::ClassOf(driver::FocusOf(frame)) == "SysTreeView32"; }, 5000));
  phx.WaitIdle();
  EXPECT_EQ(0, effectsEnabled()) << "the focus left the pane";
  // Back into the pane by a click (once more when Wine let the first one go by, the focus
  // still in the tree).
  for (int attempt = 0; attempt < 3 && driver::ClassOf(driver::FocusOf(frame)) == "SysTreeView32"; ++attempt) {
    driver::Click(frame, first);
    phx.WaitIdle();
  }

  // Space shows the marked photo in the first built-in viewer; the viewer reads its photo
  // after the key: its commands come with it. The menus are checked as read once they
  // offer them (under load a read made after that once found no menus at all).
  std::vector<driver::MenuItem> viewerMenus;
  const auto viewerShown = [&] {
    viewerMenus = driver::ReadMenus(frame);
    const driver::MenuItem* close = driver::FindMenuItem(viewerMenus, CM_CLOSE_VIEWERS);
    return close && close->enabled;
  };
  for (int attempt = 0; attempt < 2 && !viewerShown(); ++attempt) {
    driver::Key(frame, VK_SPACE);
    phx.WaitIdle();
    driver::WaitUntil(viewerShown, 8000);
  }
  CheckState(viewerMenus, kViewer);
  driver::Shot::OfWindow(frame).Save("menu-table-viewer");
  // The program ends with the viewer still showing its photo.
  const DWORD code = phx.Close(frame);
  if (code != 0) driver::Shot::OfScreen().Save("menu-table-close");
  EXPECT_EQ(0u, code);
}

}  // namespace

namespace {

// The tree item's shortcut menu as it shows: its items with their states; the menu closed
// again.
std::vector<driver::MenuItem> TreePopup(driver::Program& phx, HWND frame, HWND tree, const std::string& item) {
  if (!driver::ClickTreeItem(tree, item, true)) {
    ADD_FAILURE() << item << " is not in the tree";
    return {};
  }
  if (!driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) {
    ADD_FAILURE() << "no shortcut menu on " << item << ": " << driver::Shot::OfScreen().Save("menu-table-no-popup")
                  << "\n" << driver::DescribeWindows(frame);
    return {};
  }
  std::vector<driver::MenuItem> items = driver::ReadOpenPopup(frame);
  driver::LeaveMenus(frame);
  phx.WaitIdle();
  return items;
}

// The shortcut menu of the group that holds the album, opened from the keyboard: the album
// selected by a click, Left to its group, Shift+F10.
std::vector<driver::MenuItem> GroupOfAlbumPopup(driver::Program& phx, HWND frame, HWND tree, const std::string& album) {
  if (!driver::ClickTreeItem(tree, album)) {
    ADD_FAILURE() << album << " is not in the tree";
    return {};
  }
  phx.WaitIdle();
  driver::Key(tree, VK_LEFT);
  phx.WaitIdle();
  driver::Key(tree, VK_F10, MOD_SHIFT);
  if (!driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) {
    ADD_FAILURE() << "no shortcut menu on the group of " << album << ": "
                  << driver::Shot::OfScreen().Save("menu-table-no-popup") << "\n" << driver::DescribeWindows(frame);
    return {};
  }
  std::vector<driver::MenuItem> items = driver::ReadOpenPopup(frame);
  driver::LeaveMenus(frame);
  phx.WaitIdle();
  return items;
}

// A new group or album named as the tree offers its name for editing.
void NewNode(driver::Program& phx, HWND frame, HWND tree, const std::string& under, const std::string& keys,
             const std::string& name) {
  ASSERT_TRUE(driver::ClickTreeItem(tree, under)) << under;
  phx.WaitIdle();
  driver::ChooseMenu(frame, keys);
  HWND label = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (label = driver::FindChild(tree, "Edit")) != nullptr; }, 5000)) << name;
  driver::Key(label, 'A', MOD_CONTROL);
  driver::Type(label, name);
  driver::Key(label, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FindChild(tree, "Edit") == nullptr; }, 5000));
  phx.WaitIdle();
}

// Why a shortcut menu's item is greyed.
constexpr const char* kFolderGone = "state: the album's folder is not there";
constexpr const char* kNothingSelected = "state: nothing is selected in the tree; the command acts on the selected item";
constexpr const char* kHierarchy = "state: the tree shows its hierarchy; the caption is for list mode";

// One item of a tree's shortcut menu on one node: 'E' enabled, 'G' greyed. The node is the
// item's text, or "@photos" and "@gone" for the two folder albums (named by their paths),
// or "@options0" / "@options1" for the options menus of the folder tree and the album tree.
struct PopupRow {
  const char* node;
  UINT id;
  char state;
  const char* why;
};

// clang-format off
const PopupRow kPopupTable[] = {
    // The folder tree's root.
    {"ﾌｫﾙﾀﾞ", CM_NEW_GROUP, 'E', nullptr},     {"ﾌｫﾙﾀﾞ", CM_NEW_FOLDER, 'E', nullptr},
    {"ﾌｫﾙﾀﾞ", CM_REGISTER_FOLDER, 'E', nullptr}, {"ﾌｫﾙﾀﾞ", CM_NEW_PARTS_FILE, 'E', nullptr},
    {"ﾌｫﾙﾀﾞ", CM_REGISTER_PARTS, 'E', nullptr},  {"ﾌｫﾙﾀﾞ", CM_FIND, 'E', nullptr},
    // A group of the folder tree.
    {"旅", CM_NEW_GROUP, 'E', nullptr},          {"旅", CM_NEW_FOLDER, 'E', nullptr},
    {"旅", CM_REGISTER_FOLDER, 'E', nullptr},    {"旅", CM_NEW_PARTS_FILE, 'E', nullptr},
    {"旅", CM_REGISTER_PARTS, 'E', nullptr},     {"旅", CM_TREE_MOVE_LOCATION, 'E', nullptr},
    {"旅", CM_DELETE_ENTRIES, 'E', nullptr},     {"旅", CM_TREE_RENAME_GROUP, 'E', nullptr},
    {"旅", CM_TREE_CHANGE_ICON, 'E', nullptr},   {"旅", CM_TREE_WRITE_TO_CD, 'E', nullptr},
    // A folder album, and one whose folder has gone.
    {"@photos", CM_TREE_OPEN_FOLDER, 'E', nullptr},    {"@photos", CM_TREE_EXPLORE_FOLDER, 'E', nullptr},
    {"@photos", CM_TREE_MOVE_LOCATION, 'E', nullptr},  {"@photos", CM_DELETE_ENTRIES, 'E', nullptr},
    {"@photos", CM_TREE_RENAME_ALBUM, 'E', nullptr},   {"@photos", CM_TREE_ALBUM_INFO, 'E', nullptr},
    {"@photos", CM_TREE_CHANGE_ICON, 'E', nullptr},    {"@photos", CM_TREE_WRITE_TO_CD, 'E', nullptr},
    {"@gone", CM_TREE_OPEN_FOLDER, 'G', kFolderGone},  {"@gone", CM_TREE_EXPLORE_FOLDER, 'G', kFolderGone},
    {"@gone", CM_TREE_MOVE_LOCATION, 'E', nullptr},    {"@gone", CM_DELETE_ENTRIES, 'E', nullptr},
    {"@gone", CM_TREE_RENAME_ALBUM, 'E', nullptr},     {"@gone", CM_TREE_ALBUM_INFO, 'E', nullptr},
    {"@gone", CM_TREE_CHANGE_ICON, 'E', nullptr},      {"@gone", CM_TREE_WRITE_TO_CD, 'E', nullptr},
    // The album tree's root, a group and an album of it, and the search results.
    {"ｱﾙﾊﾞﾑ", CM_NEW_GROUP, 'E', nullptr},       {"ｱﾙﾊﾞﾑ", CM_NEW_ALBUM, 'E', nullptr},
    {"行事", CM_NEW_GROUP, 'E', nullptr},         {"行事", CM_NEW_ALBUM, 'E', nullptr},
    {"行事", CM_DELETE_ENTRIES, 'E', nullptr},    {"行事", CM_TREE_RENAME_GROUP, 'E', nullptr},
    {"行事", CM_TREE_CHANGE_ICON, 'E', nullptr},
    {"家族", CM_DELETE_ENTRIES, 'E', nullptr},    {"家族", CM_TREE_RENAME_ALBUM, 'E', nullptr},
    {"家族", CM_TREE_ALBUM_INFO, 'E', nullptr},   {"家族", CM_TREE_CHANGE_ICON, 'E', nullptr},
    {"検索結果", CM_DELETE_ENTRIES, 'E', nullptr}, {"検索結果", CM_TREE_RENAME_ALBUM, 'E', nullptr},
    {"検索結果", CM_TREE_ALBUM_INFO, 'E', nullptr}, {"検索結果", CM_TREE_CHANGE_ICON, 'E', nullptr},
    // A parts album: its parts keep the parts file's own pictures, so no icon is chosen for it.
    {"@parts", CM_DELETE_ENTRIES, 'E', nullptr},   {"@parts", CM_TREE_RENAME_ALBUM, 'E', nullptr},
    {"@parts", CM_TREE_ALBUM_INFO, 'E', nullptr},
    // The empty space of the folder tree listing a group, nothing selected: the listed
    // group's menu; what acts on the selected item has none to act on.
    {"@listed", CM_NEW_GROUP, 'E', nullptr},          {"@listed", CM_NEW_FOLDER, 'E', nullptr},
    {"@listed", CM_REGISTER_FOLDER, 'E', nullptr},    {"@listed", CM_NEW_PARTS_FILE, 'E', nullptr},
    {"@listed", CM_REGISTER_PARTS, 'E', nullptr},     {"@listed", CM_TREE_MOVE_LOCATION, 'G', kNothingSelected},
    {"@listed", CM_DELETE_ENTRIES, 'G', kNothingSelected}, {"@listed", CM_TREE_RENAME_GROUP, 'G', kNothingSelected},
    {"@listed", CM_TREE_CHANGE_ICON, 'E', nullptr},   {"@listed", CM_TREE_WRITE_TO_CD, 'G', kNothingSelected},
    // The same in the album tree.
    {"@listedalbums", CM_NEW_GROUP, 'E', nullptr},    {"@listedalbums", CM_NEW_ALBUM, 'E', nullptr},
    {"@listedalbums", CM_DELETE_ENTRIES, 'G', kNothingSelected},
    {"@listedalbums", CM_TREE_RENAME_GROUP, 'G', kNothingSelected},
    {"@listedalbums", CM_TREE_CHANGE_ICON, 'E', nullptr},
    // A group dropped on another group of a tree kept in the user's order: into it or after it.
    {"@move", CM_TREE_MOVE_INTO, 'E', nullptr},      {"@move", CM_TREE_MOVE_AFTER, 'E', nullptr},
    {"@move", CM_TREE_MOVE_CANCEL, 'E', nullptr},
    // The options buttons' menus, with the focus in the album pane.
    {"@options0", CM_TREE_CAPTION_FOLDER, 'G', kHierarchy}, {"@options0", CM_TREE_LARGE_FOLDER, 'E', nullptr},
    {"@options0", CM_TREE_SMALL_FOLDER, 'E', nullptr},      {"@options0", CM_TREE_SORT_FOLDER, 'E', nullptr},
    {"@options0", CM_TREE_PATHS, 'E', nullptr},
    {"@options1", CM_TREE_CAPTION_ALBUM, 'G', kHierarchy},  {"@options1", CM_TREE_LARGE_ALBUM, 'E', nullptr},
    {"@options1", CM_TREE_SMALL_ALBUM, 'E', nullptr},       {"@options1", CM_TREE_SORT_ALBUM, 'E', nullptr},
};
// clang-format on

std::string Listing(const std::vector<driver::MenuItem>& items) {
  std::string text;
  for (const driver::MenuItem& i : items)
    text += "  " + std::to_string(i.id) + (i.enabled ? " E " : " G ") + i.PathText() + "\n";
  return text;
}

void CheckPopup(const std::string& node, const std::vector<driver::MenuItem>& items) {
  ASSERT_FALSE(items.empty()) << node << ": no menu read";
  std::map<UINT, const PopupRow*> rows;
  for (const PopupRow& row : kPopupTable)
    if (node == row.node) rows[row.id] = &row;
  ASSERT_FALSE(rows.empty()) << node << " is not in the table";
  size_t commands = 0;
  for (const driver::MenuItem& item : items) {
    if (item.id == 0) continue;  // a submenu: its items are rows of their own
    ++commands;
    auto it = rows.find(item.id);
    if (it == rows.end()) {
      ADD_FAILURE() << node << ": " << item.PathText() << " (" << item.id << ") is not in the table\n" << Listing(items);
      continue;
    }
    EXPECT_EQ(it->second->state == 'E', item.enabled) << node << ": " << item.PathText() << " (" << item.id << ") is "
                                                      << (item.enabled ? "enabled" : "greyed") << "\n" << Listing(items);
    if (it->second->state == 'G') EXPECT_NE(nullptr, it->second->why) << node << ": " << item.id << " without a reason";
  }
  EXPECT_EQ(rows.size(), commands) << node << ": items of the table missing\n" << Listing(items);
}

// A button of the row just above a tree, counted from the right by its picture: 0 the
// share button's arrow, 1 the options button's menu symbol, 2 the up arrow, 3 the view
// button. A point 3 dots inside the picture's right edge (its darkest dots), in the tree
// pane's client coordinates.
POINT TreeButton(HWND frame, HWND pane, HWND tree, int fromRight) {
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  const RECT p = driver::RectInShot(frame, pane), t = driver::RectInShot(frame, tree);
  auto darkAt = [&](int x, int* row) {
    for (int y = t.top - 22; y < t.top - 4; ++y) {
      const COLORREF c = shot.Pixel(x, y);
      if (GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40) {
        if (row) *row = y;
        return true;
      }
    }
    return false;
  };
  // The pane's edges (which drag its size) lie outside the tree's width.
  int x = t.right - 6, row = 0;
  for (int picture = 0;; ++picture) {
    while (x >= t.left && !darkAt(x, &row)) --x;
    if (x < t.left) return POINT{-1, -1};
    if (picture == fromRight) break;
    while (x >= t.left && darkAt(x, nullptr)) --x;
  }
  return POINT{x - 3 - p.left, row - p.top};
}

POINT OptionsButton(HWND frame, HWND pane, HWND tree) { return TreeButton(frame, pane, tree, 1); }

// The options menu of one tree, opened by a click on its button, read and closed.
std::vector<driver::MenuItem> OptionsPopup(driver::Program& phx, HWND frame, HWND tree) {
  HWND pane = GetParent(tree);
  const POINT at = OptionsButton(frame, pane, tree);
  if (at.x < 0) {
    ADD_FAILURE() << "no options button: " << driver::Shot::OfWindow(frame).Save("menu-table-no-options");
    return {};
  }
  driver::Click(pane, at);
  if (!driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) {
    ADD_FAILURE() << "no options menu: " << driver::Shot::OfScreen().Save("menu-table-no-options-menu");
    return {};
  }
  driver::Shot::OfScreen().Save("menu-table-options");
  // The tree pane tracks its options menu.
  std::vector<driver::MenuItem> items = driver::ReadOpenPopup(pane);
  driver::LeaveMenus(frame);
  phx.WaitIdle();
  return items;
}

std::string Unindented(std::string item) { return item.erase(0, item.find_first_not_of(' ')); }

}  // namespace

// The shortcut menus of the album trees' items and the trees' options buttons, in a catalog
// with a folder album, one whose folder has gone, a group of each tree, an album and the
// search results: every item is enabled or greyed as the table says, and every greyed item
// names why.
TEST(PhxMenuTable, TheTreesShortcutMenusAreAsTheTableSays) {
  suitetest::TempFolder photos{"menuphotos"};
  WriteBmp(photos.File("a.bmp"), 80, 60, 0x40);
  suitetest::TempFolder gone{"menugone"};
  WriteBmp(gone.File("b.bmp"), 80, 60, 0x80);
  driver::ProgramFolder program("menutree");
  // An installer's set-up run first: a folder and a parts library named with no group go
  // to the fixed groups of their kinds.
  suitetest::TempFolder fixed{"menufixed"};
  WriteBmp(fixed.File("c.bmp"), 80, 60, 0xC0);
  const std::string setupLibrary = fixed.File("草.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(setupLibrary.c_str(), "草の部品"));
  const std::string ini = fixed.File("setup.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("Folders", "Path0", fixed.Path().c_str(), ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Folders", "Name0", "fixedalbum", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Parts", "Path0", setupLibrary.c_str(), ini.c_str()));
  {
    driver::Program setup(program, "PHX.EXE", "/setup \"" + ini + "\"");
    ASSERT_EQ(0u, setup.WaitForExit());
  }
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos.Path() + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  HWND folders = driver::FindChild(frame, "SysTreeView32", 100);
  HWND albums = driver::FindChild(frame, "SysTreeView32", 110);
  ASSERT_NE(nullptr, folders);
  ASSERT_NE(nullptr, albums);
  if (HWND label = driver::FindChild(folders, "Edit")) driver::Key(label, VK_RETURN);
  {
    driver::Program second(program, "PHX.EXE", "\"" + gone.Path() + "\"");
    ASSERT_EQ(0u, second.WaitForExit());
  }
  phx.WaitIdle();
  if (HWND label = driver::FindChild(folders, "Edit")) driver::Key(label, VK_RETURN);
  phx.WaitIdle();
  ASSERT_NO_FATAL_FAILURE(NewNode(phx, frame, folders, "ﾌｫﾙﾀﾞ", "FNG", "旅"));
  ASSERT_NO_FATAL_FAILURE(NewNode(phx, frame, albums, "ｱﾙﾊﾞﾑ", "FNG", "行事"));
  ASSERT_NO_FATAL_FAILURE(NewNode(phx, frame, albums, "行事", "FNA", "家族"));
  const std::string photosName = photos.Path().substr(photos.Path().find_last_of('\\') + 1);
  const std::string goneName = gone.Path().substr(gone.Path().find_last_of('\\') + 1);
  auto nodeOf = [&](const std::string& item) -> std::string {
    if (item == photosName) return "@photos";
    if (item == goneName) return "@gone";
    if (item.find("花の部品") != std::string::npos) return "@parts";
    if (item.size() > 5 && item.compare(item.size() - 5, 5, " 部品") == 0) return "@partsgroup";
    return item;
  };
  auto checkTrees = [&](const std::vector<std::string>& nodes) {
    size_t checked = 0;
    std::string listing;
    for (HWND tree : {folders, albums})
      for (const std::string& listed : driver::TreeViewItems(tree)) {
        listing += listed + "\n";
        const std::string item = Unindented(listed);
        // The fixed folder group bears the root's name: it is the one further in.
        const std::string node = item == "ﾌｫﾙﾀﾞ" && listed != item ? "@fixed" : nodeOf(item);
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) continue;
        SCOPED_TRACE(node);
        ++checked;
        // The set-up run files its folders and parts libraries in groups named after the
        // kinds' default groups; they are groups of the user's like any other and show a
        // group's menu.
        const bool setupGroup = node == "@fixed" || node == "@partsgroup";
        CheckPopup(setupGroup ? "旅" : node, node == "@fixed" ? GroupOfAlbumPopup(phx, frame, tree, "fixedalbum") : TreePopup(phx, frame, tree, item));
      }
    EXPECT_EQ(nodes.size(), checked) << "nodes missing from the trees:\n" << listing;
  };
  checkTrees({"ﾌｫﾙﾀﾞ", "旅", "@photos", "ｱﾙﾊﾞﾑ", "行事", "家族", "@fixed", "@partsgroup"});

  // A parts file handed to the program as the shell hands it over.
  suitetest::TempFolder partsFolder{"menuparts"};
  const std::string library = partsFolder.File("花.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花の部品"));
  {
    driver::Program second(program, "PHX.EXE", "\"" + library + "\"");
    ASSERT_EQ(0u, second.WaitForExit());
  }
  phx.WaitIdle();
  if (HWND label = driver::FindChild(folders, "Edit")) driver::Key(label, VK_RETURN);
  phx.WaitIdle();
  checkTrees({"@parts"});

  // The options menus while the focus lies in the album pane.
  ASSERT_TRUE(driver::ClickTreeItem(folders, photosName));
  phx.WaitIdle();
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(frame) == pane; }, 3000));
  CheckPopup("@options0", OptionsPopup(phx, frame, folders));
  CheckPopup("@options1", OptionsPopup(phx, frame, albums));
  // An option chosen there is carried out: パス名表示 shows the folder albums by their paths.
  auto showsPaths = [&] {
    for (const std::string& item : driver::TreeViewItems(folders))
      if (item.find(photos.Path()) != std::string::npos) return true;
    return false;
  };
  ASSERT_FALSE(showsPaths());
  const POINT options = OptionsButton(frame, GetParent(folders), folders);
  for (int round = 0; round < 2; ++round) {
    driver::Click(GetParent(folders), options);
    ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000));
    driver::MenuKey(frame, 'F');
    phx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return showsPaths() == (round == 0); }, 5000))
        << "round " << round << ": " << driver::Shot::OfWindow(frame).Save("menu-table-paths");
  }

  // The search results, and the other folder album's folder gone.
  ASSERT_TRUE(phxdrive::FindPhotosNamed(phx, frame, "a.bmp"));
  phx.WaitIdle();
  ASSERT_TRUE(MoveFileA(gone.Path().c_str(), (gone.Path() + "_moved").c_str()));
  checkTrees({"検索結果", "@gone"});
  ASSERT_TRUE(MoveFileA((gone.Path() + "_moved").c_str(), gone.Path().c_str()));

  // List mode, by the view button, with an album of a group selected: the tree lists that
  // group; a right click on the empty space below its items opens the menu of the item
  // selected.
  // The album tree's buttons stand in the folder tree's columns, the view button's picture
  // lighter there.
  const POINT folderView = TreeButton(frame, GetParent(folders), folders, 3);
  const POINT albumView{folderView.x, OptionsButton(frame, GetParent(albums), albums).y};
  ASSERT_GE(folderView.x, 0) << "no view button: " << driver::Shot::OfWindow(frame).Save("menu-table-no-view");
  auto listedGroupPopup = [&](HWND tree, POINT view, const std::string& album) -> std::vector<driver::MenuItem> {
    HWND treePane = GetParent(tree);
    if (!driver::ClickTreeItem(tree, album)) {
      ADD_FAILURE() << album << " is not in the tree";
      return {};
    }
    phx.WaitIdle();
    const size_t hierarchy = driver::TreeViewItems(tree).size();
    driver::Click(treePane, view);
    phx.WaitIdle();
    if (!driver::WaitUntil([&] { return driver::TreeViewItems(tree).size() < hierarchy; }, 5000)) {
      ADD_FAILURE() << "the view button left the hierarchy: " << driver::Shot::OfWindow(frame).Save("menu-table-list");
      return {};
    }
    RECT client;
    GetClientRect(tree, &client);
    driver::Click(tree, POINT{20, client.bottom - 8}, true);
    std::vector<driver::MenuItem> items;
    if (driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) {
      items = driver::ReadOpenPopup(frame);
      driver::LeaveMenus(frame);
      phx.WaitIdle();
    } else {
      ADD_FAILURE() << "no menu on the empty space: " << driver::Shot::OfScreen().Save("menu-table-no-list-popup");
    }
    // Back to the hierarchy.
    driver::Click(treePane, view);
    phx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::TreeViewItems(tree).size() == hierarchy; }, 5000));
    return items;
  };
  {
    SCOPED_TRACE("list mode");
    // The album stays selected: a right click on the empty space offers its menu.
    CheckPopup("@photos", listedGroupPopup(folders, folderView, "fixedalbum"));
    CheckPopup("家族", listedGroupPopup(albums, albumView, "家族"));
  }
  // A group entered by a double click in list mode: nothing of the list is selected, and
  // the empty space offers the listed group's menu.
  auto enteredGroupPopup = [&](HWND tree, POINT view, const std::string& group, const std::string& node) {
    SCOPED_TRACE("list mode, " + group + " entered");
    ASSERT_TRUE(driver::ClickTreeItem(tree, group));
    phx.WaitIdle();
    driver::Click(GetParent(tree), view);
    phx.WaitIdle();
    RECT item{};
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::TreeItemRect(tree, group, &item); }, 5000));
    driver::DoubleClick(tree, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    phx.WaitIdle();
    ASSERT_TRUE(driver::WaitUntil([&] { return !driver::TreeItemRect(tree, group, &item); }, 5000))
        << driver::Shot::OfWindow(frame).Save("menu-table-entered");
    EXPECT_EQ("", driver::TreeViewSelection(tree)) << "nothing of " << group << " is selected";
    RECT client;
    GetClientRect(tree, &client);
    driver::Click(tree, POINT{20, client.bottom - 8}, true);
    ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000));
    CheckPopup(node, driver::ReadOpenPopup(frame));
    driver::LeaveMenus(frame);
    phx.WaitIdle();
    driver::Click(GetParent(tree), view);
    phx.WaitIdle();
  };
  ASSERT_NO_FATAL_FAILURE(enteredGroupPopup(folders, folderView, "旅", "@listed"));
  ASSERT_NO_FATAL_FAILURE(enteredGroupPopup(albums, albumView, "行事", "@listedalbums"));

  // The folder tree kept in the user's order (項目のソート off), a group dragged onto another
  // group: the menu asks where it goes; left, it moves nothing.
  driver::Click(GetParent(folders), options);
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000));
  driver::MenuKey(frame, 'S');
  phx.WaitIdle();
  const std::string partsGroup = "Corvinaﾌｫﾄﾚﾀｯﾁ 部品";
  RECT from{}, to{};
  ASSERT_TRUE(driver::TreeItemRect(folders, "旅", &from));
  ASSERT_TRUE(driver::TreeItemRect(folders, partsGroup, &to));
  const std::vector<std::string> before = driver::TreeViewItems(folders);
  driver::Drag(folders, POINT{(from.left + from.right) / 2, (from.top + from.bottom) / 2},
               POINT{(to.left + to.right) / 2, (to.top + to.bottom) / 2});
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000))
      << "no menu after the drag: " << driver::Shot::OfScreen().Save("menu-table-no-move-menu");
  {
    SCOPED_TRACE("group move");
    CheckPopup("@move", driver::ReadOpenPopup(frame));
  }
  driver::LeaveMenus(frame);
  phx.WaitIdle();
  EXPECT_EQ(before, driver::TreeViewItems(folders));
  checkTrees({"@photos", "家族"});
  EXPECT_EQ(0u, phx.Close(frame));
}
