// The menu table: PHX.EXE started from a private copy of the program folder and driven with
// real input into four fixed states (no album window; an album window with photos; one
// photo marked; the built-in viewer showing it). In each, every item of the running
// program's menus is enabled or greyed as the table says, and every item greyed in a state
// names why. Items the table does not know fail the test, so a new menu item must be
// entered here.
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
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

enum MenuTableState { kNoAlbum, kAlbum, kMarked, kViewer, kStates };
const char* const kStateNames[kStates] = {"no album", "album", "marked", "viewer"};

// Why an item is greyed.
constexpr const char* kNotBuiltOutput = "output and exchange are not built yet";
constexpr const char* kNoHelpFile = "the help file is not installed here";
constexpr const char* kNoTwain = "no TWAIN library on this machine";
constexpr const char* kNoOlderCatalog = "no older catalog on this machine";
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
    {CM_START_ASSOCIATION,  "EEEE", nullptr},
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

void CheckState(const std::vector<driver::MenuItem>& items, MenuTableState state) {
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
  // after the key: its commands come with it.
  const auto viewerShown = [&] {
    const std::vector<driver::MenuItem> items = driver::ReadMenus(frame);
    const driver::MenuItem* close = driver::FindMenuItem(items, CM_CLOSE_VIEWERS);
    return close && close->enabled;
  };
  for (int attempt = 0; attempt < 2 && !viewerShown(); ++attempt) {
    driver::Key(frame, VK_SPACE);
    phx.WaitIdle();
    driver::WaitUntil(viewerShown, 8000);
  }
  CheckState(driver::ReadMenus(frame), kViewer);
  driver::Shot::OfWindow(frame).Save("menu-table-viewer");
  // The program ends with the viewer still showing its photo.
  const DWORD code = phx.Close(frame);
  if (code != 0) driver::Shot::OfScreen().Save("menu-table-close");
  EXPECT_EQ(0u, code);
}

}  // namespace
