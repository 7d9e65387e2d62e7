// The menu table: in four fixed states of the program (no album; an album window with
// photos; photos marked; a built-in viewer showing a photo) every item of the main menu is
// enabled or greyed as the table says, and every item greyed in a state names why. Items
// the table does not know fail the test, so a new menu item must be entered here.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "phx/app/AppTestSupport.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/app/PhxIds.h"
#include "phx/app/PhxLock.h"
#include "phx/core/base/PhxEnvironment.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "platform/testing/SuiteTest.h"

namespace {

enum MenuTableState { kNoAlbum, kAlbum, kMarked, kViewer, kStates };
const char* const kStateNames[kStates] = {"no album", "album", "marked", "viewer"};

// Why an item is greyed.
constexpr const char* kNotBuiltPrint = "printing is not built yet";
constexpr const char* kNotBuiltOutput = "output and exchange are not built yet";
constexpr const char* kNotBuiltSlides = "slide shows are not built yet";
constexpr const char* kNoHelpFile = "the help file is not installed here";
constexpr const char* kNoTwain = "no TWAIN library on this machine";
constexpr const char* kNoOlderCatalog = "no older catalog on this machine";
constexpr const char* kNothingToUndo = "state: no edit kept yet";
constexpr const char* kNothingMarked = "state: nothing marked";
constexpr const char* kNotOneMarked = "state: not exactly one photo marked";
constexpr const char* kViewerHidden = "state: the built-in viewer is not shown";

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
    {CM_TABLE_PRINT,        "-GGG", kNotBuiltPrint},
    {CM_IMAGE_PRINT,        "-GGG", kNotBuiltPrint},
    {CM_PHOTO_PRINT,        "-GGG", kNotBuiltPrint},
    {CM_LABEL_PRINT,        "-GGG", kNotBuiltPrint},
    {CM_ALBUM_PRINT,        "-GGG", kNotBuiltPrint},
    {CM_PRINT_SERVICE,      "-GGG", kNotBuiltPrint},
    {CM_SEND_MAIL,          "-GGG", kNotBuiltOutput},
    {CM_SAVE_CSV,           "GGGG", kNotBuiltOutput},
    {CM_SAVE_HTML,          "-GGG", kNotBuiltOutput},
    {CM_WRITE_CD,           "-GGG", kNotBuiltOutput},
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
    {CM_SLIDE_SETTINGS,     "-GGG", kNotBuiltSlides},
    {CM_SLIDE_SHOW,         "-GGG", kNotBuiltSlides},
    {CM_AUTO_BROWSE,        "-EEE", nullptr},
    {CM_REFRESH,            "-EEE", nullptr},
    {CM_REBUILD_THUMBNAILS, "-EEE", nullptr},
    // Tools
    {CM_CUSTOMISE_BARS,     "EEEE", nullptr},
    {CM_CONVERT_FILES,      "-GGG", kNotBuiltOutput},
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

// Every command item of the menu (at any depth), enabled or not, after the frame prepared
// each pop-up as it does before showing it.
void ReadMenu(HWND frame, HMENU menu, std::map<UINT, bool>& out) {
  SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)menu, 0);
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      ReadMenu(frame, sub, out);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == (UINT)-1) continue;
    out[id] = !(GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
  }
}

std::map<UINT, bool> ReadMainMenu(HWND frame) {
  std::map<UINT, bool> items;
  HMENU bar = GetMenu(frame);
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i)
    if (HMENU popup = GetSubMenu(bar, i)) ReadMenu(frame, popup, items);
  return items;
}

void CheckState(HWND frame, MenuTableState state) {
  const std::map<UINT, bool> items = ReadMainMenu(frame);
  std::map<UINT, const MenuRow*> rows;
  for (const MenuRow& row : kMenuTable) rows[row.id] = &row;
  for (const auto& item : items) {
    auto it = rows.find(item.first);
    if (it == rows.end()) {
      ADD_FAILURE() << kStateNames[state] << ": menu item " << item.first << " is not in the table";
      continue;
    }
    const char want = it->second->states[state];
    EXPECT_NE('-', want) << kStateNames[state] << ": " << item.first << " should not be in this menu";
    EXPECT_EQ(want == 'E', item.second) << kStateNames[state] << ": " << item.first << " is "
                                        << (item.second ? "enabled" : "greyed");
  }
  for (const MenuRow& row : kMenuTable) {
    if (row.states[state] == '-') continue;
    EXPECT_TRUE(items.count(row.id)) << kStateNames[state] << ": " << row.id << " missing from the menu";
    if (row.states[state] == 'G') EXPECT_NE(nullptr, row.why) << row.id << " is greyed without a reason";
  }
}

TEST(PhxMenuTable, EveryItemInEveryStateIsAsTheTableSays) {
  suitetest::TempFolder dir{"menutable"};
  CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(),
                        FALSE));
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("写真\\a.bmp"), 16, 12, [](int, int) { return 0x808080u; });
  catalogtest::WriteBmp24(dir.File("写真\\b.bmp"), 8, 6, [](int, int) { return 0x404040u; });
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  apptest::Pump(100);
  CheckState(w, kNoAlbum);

  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  GetCatalog()->SetActiveAlbum(album);
  auto* space = dynamic_cast<PhxSpace*>(app.Frame()->GetClientWindow());
  ASSERT_NE(nullptr, space->ShowAlbum(album));
  PhxPane* pane = space->Current()->Pane();
  apptest::Pump(200);
  pane->ClearSelection();
  SetFocus(pane->HWindow);
  CheckState(w, kAlbum);

  pane->Select(0, PhxPane::kSelectSingle);
  ASSERT_EQ(1, pane->MarkedCount());
  CheckState(w, kMarked);

  SendMessageA(w, WM_COMMAND, CM_VIEWER_SYNC, 0);  // the built-in viewer shows the marked photo
  apptest::Pump(200);
  ASSERT_TRUE(IsBuiltInViewerShown());
  SetFocus(pane->HWindow);
  CheckState(w, kViewer);
  DestroyWindow(w);
}

}  // namespace
