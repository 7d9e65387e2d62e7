// The application object and its main frame in the test's own process, with the program
// file placed in a scratch folder: the frame, its menus and command states, the monitoring
// timer, the placement kept in the preferences, the input filter and the hand-over message.
#include "phx/app/PhxAppl.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "phx/app/AppTestSupport.h"
#include "phx/app/PhxFrame.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/ExifInfo.h"
#include "phx/windows/PhxClipData.h"
#include "phx/core/base/PhxIds.h"
#include "phx/app/PhxLock.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxLocks.h"
#include "albumpicture/DisplayPicture.h"
#include "framework/StatusWindow.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/WindowsTestSupport.h"
#include "phx/core/base/HelpContext.h"
#include "phx/windows/ContextHelp.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/panels/ExhibitView.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/search/SearchResults.h"
#include "phx/dialogs/RegistFolderDialog.h"
#include "platform/testing/SuiteTest.h"
#include "xtdhost/XTDProc.h"

namespace {

using apptest::MenuState;
using apptest::Pump;
using apptest::StateOf;

std::string Text(HWND w) {
  char buf[256] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
    SetProgramFilePath(dir.File("PHX.EXE").c_str());
  }
  suitetest::TempFolder dir{"appl"};
};

TEST_F(Application, MainFrameMenusAndCommandStates) {
  PhxLock lock;
  {
    PhxAppl app;
    ASSERT_EQ(&app, GetAppl());
    ASSERT_NE(nullptr, GetCatalog());
    GetGeneralSettingsA().monitorInterval = 60;
    app.InitInstance();
    PhxFrame* frame = app.Frame();
    ASSERT_NE(nullptr, frame);
    HWND w = frame->HWindow;
    ASSERT_NE(nullptr, w);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ("ov:Phx32Class", cls);
    EXPECT_EQ(w, FindMainWindowByClass());
    EXPECT_EQ("デジカメVelmora", Text(w));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_NE(nullptr, GetDlgItem(w, IDW_STATUSBAR)) << "status bar, child id 100";

    // The album tree pane: the folder tree and the album tree.
    int trees = 0;
    EnumChildWindows(
        w,
        [](HWND child, LPARAM count) -> BOOL {
          char cls[64] = {};
          GetClassNameA(child, cls, sizeof cls);
          if (lstrcmpiA(cls, "SysTreeView32") == 0) ++*reinterpret_cast<int*>(count);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&trees));
    EXPECT_EQ(trees, 2);

    // The short menu (no album window): its first popup is the File menu.
    HMENU menu = GetMenu(w);
    ASSERT_NE(nullptr, menu);
    char title[64] = {};
    GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ("ファイル(&F)", title);

    struct Case {
      UINT id;
      bool enabled;
      bool checked;
    } cases[] = {
        {CM_EXIT_PROGRAM, true, false},
        {CM_ABOUT, true, false},
        {CM_START_RETOUCH, true, false},
        {CM_START_ASSOCIATION, false, false},  // no file-association tool in the folder
        {CM_TOOLBAR, true, true},        // bit 0x01 set by default
        {CM_COMMANDBAR, true, true},     // bit 0x80 clear: shown
        {CM_INFOBAR, true, false},      // bit 0x20 clear by default: no information bar
        {CM_TREE_LEFT, true, true},   // the tree pane exists
        {CM_TREE_RIGHT, true, false},
        {CM_OPTIONS, true, false},
        {CM_DESIGN, true, false},
        {CM_NEW_ALBUM, true, false},
        {CM_REGISTER_FOLDER, true, false},
        {CM_IMPORT_OLDER, false, false},
        {CM_SAVE_CSV, true, false},
        // The help file is not installed.
        {CM_HELP_CONTENTS, false, false},
        {CM_HELP_KEYWORD, false, false},
    };
    for (const Case& c : cases) {
      const MenuState s = StateOf(w, c.id);
      ASSERT_TRUE(s.present) << c.id;
      EXPECT_EQ(c.enabled, s.enabled) << c.id;
      EXPECT_EQ(c.checked, s.checked) << c.id;
    }

    // The tool bar (103) in its pager (104) and the command bar; the menu commands switch
    // them off and on again.
    auto toolBar = [&] {
      HWND pager = GetDlgItem(w, 104);
      return pager ? GetDlgItem(pager, IDW_TOOLBAR) : nullptr;
    };
    EXPECT_NE(nullptr, toolBar());
    SendMessageA(w, WM_COMMAND, CM_TOOLBAR, 0);
    EXPECT_EQ(nullptr, toolBar());
    EXPECT_FALSE(GetGeneralSettingsA().displayFlags & kShowToolBar);
    SendMessageA(w, WM_COMMAND, CM_TOOLBAR, 0);
    EXPECT_NE(nullptr, toolBar());
    EXPECT_TRUE(GetGeneralSettingsA().displayFlags & kShowToolBar);
    SendMessageA(w, WM_COMMAND, CM_COMMANDBAR, 0);
    EXPECT_TRUE(GetGeneralSettingsA().displayFlags & kHideCommandBar);
    EXPECT_FALSE(StateOf(w, CM_COMMANDBAR).checked);
    SendMessageA(w, WM_COMMAND, CM_COMMANDBAR, 0);
    EXPECT_FALSE(GetGeneralSettingsA().displayFlags & kHideCommandBar);

    // The one-shot monitoring timer: due once it fired, cleared when restarted.
    EXPECT_EQ(PhxFrame::kMonitorTimerId, frame->RunningTimer());
    EXPECT_FALSE(frame->MonitoringDue());
    Pump(300);
    EXPECT_TRUE(frame->MonitoringDue());
    EXPECT_EQ(0u, frame->RunningTimer());
    SendMessageA(w, WM_TIMER, 7, 0);  // another id changes nothing
    EXPECT_TRUE(frame->MonitoringDue());
    {
      PhxMonitoringLock hold;  // its outermost end restarts the timer
    }
    EXPECT_FALSE(frame->MonitoringDue());
    EXPECT_EQ(PhxFrame::kMonitorTimerId, frame->RunningTimer());

    // The placement goes into general settings A; a maximised close keeps the restored one.
    ShowWindow(w, SW_RESTORE);
    MoveWindow(w, 30, 40, 600, 400, TRUE);
    Pump(50);
    EXPECT_EQ(30, GetGeneralSettingsA().left);
    EXPECT_EQ(40, GetGeneralSettingsA().top);
    EXPECT_EQ(600, GetGeneralSettingsA().width);
    EXPECT_EQ(400, GetGeneralSettingsA().height);
    ShowWindow(w, SW_MAXIMIZE);
    Pump(50);
    EXPECT_EQ(1, GetGeneralSettingsA().maximized);
    SendMessageA(w, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
    EXPECT_FALSE(IsWindow(w));
  }
  EXPECT_EQ(nullptr, GetAppl());
  // The preferences written when the application ended.
  const std::vector<unsigned char> prefs = suitetest::ReadAll(dir.File("DOC\\PHX.PRF"));
  ASSERT_GT(prefs.size(), 640u);
  EXPECT_EQ(0, std::memcmp(&prefs[0], "PHXPREF ", 8));
  int32_t v[5];
  std::memcpy(v, &prefs[128], sizeof v);
  EXPECT_EQ(1, v[0]);
  EXPECT_EQ(30, v[1]);
  EXPECT_EQ(40, v[2]);
  EXPECT_EQ(600, v[3]);
  EXPECT_EQ(400, v[4]);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("DOC\\PHX.QAK").c_str())) << "catalog written";
}

// The expanded state of the fixed groups and the two roots' display styles are kept in the
// preferences (the mask at offset 32 of general settings A, the default styles block): with
// the catalog file gone, the next start's new catalog has them.
TEST_F(Application, RootStylesAndExpandedFixedGroupsComeBackFromThePreferences) {
  PhxLock lock;
  {
    PhxAppl app;
    app.InitInstance();
    PhxData* catalog = GetCatalog();
    ASSERT_NE(nullptr, catalog);
    EXPECT_EQ(kViewList, catalog->Root()->Record().viewMode) << "the default style of a first start";
    EXPECT_EQ(0xFFFFFFu, catalog->Root()->Record().backgroundColor);
    EXPECT_FALSE(catalog->AlbumTreeRoot()->Record().flags & kGroupExpanded);
    catalog->AlbumTreeRoot()->SetExpanded(true);
    catalog->Root()->Record().viewMode = kViewDetails;
    catalog->Root()->Record().backgroundColor = 0x123456;
    catalog->AlbumTreeRoot()->Record().viewMode = kViewDetailsMemo;
    SendMessageA(app.Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
  const std::vector<unsigned char> prefs = suitetest::ReadAll(dir.File("DOC\\PHX.PRF"));
  ASSERT_GT(prefs.size(), 128u + 36u);
  int32_t mask = 0;
  std::memcpy(&mask, &prefs[128 + 32], 4);
  EXPECT_EQ(0x02, mask) << "the album tree's root, 0x100005";
  ASSERT_TRUE(DeleteFileA(dir.File("DOC\\PHX.QAK").c_str()));
  {
    PhxAppl app;
    app.InitInstance();
    PhxData* catalog = GetCatalog();
    ASSERT_NE(nullptr, catalog);
    EXPECT_EQ(kViewDetails, catalog->Root()->Record().viewMode);
    EXPECT_EQ(0x123456u, catalog->Root()->Record().backgroundColor);
    EXPECT_EQ(kViewDetailsMemo, catalog->AlbumTreeRoot()->Record().viewMode);
    EXPECT_TRUE(catalog->AlbumTreeRoot()->Record().flags & kGroupExpanded);
    SendMessageA(app.Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
  // The program-wide values go back to a first start's for the tests after this one.
  for (int i = 0; i < 2; ++i) SetDefaultDisplayStyle(DefaultGroupStyle(i));
  FixedGroupExpandedMask() = 0;
}

// The Exif items the user hid are stored with the preferences, and a new start hands them to
// the Exif information shown in the program's dialogs before any is shown.
TEST_F(Application, HiddenExifItemsComeBackAtTheStart) {
  PhxLock lock;
  {
    PhxAppl app;
    app.InitInstance();
    EXPECT_EQ(0u, ExifHiddenItems()) << "a first start hides nothing";
    GetGeneralSettingsA().exifHidden = 0x5;
    SendMessageA(app.Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
  GetGeneralSettingsA().exifHidden = 0;
  SetExifHiddenItems(0);
  {
    PhxAppl app;
    app.InitInstance();
    EXPECT_EQ(0x5, GetGeneralSettingsA().exifHidden);
    EXPECT_EQ(0x5u, ExifHiddenItems());
    SendMessageA(app.Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
  GetGeneralSettingsA().exifHidden = 0;
  SetExifHiddenItems(0);
}

// The album tree pane's choices live in general settings A and come back with the next run.
TEST_F(Application, TreePaneSettingsComeBackAfterARestart) {
  auto albumTree = [](HWND frame) {
    HWND found = nullptr;
    EnumChildWindows(
        frame,
        [](HWND child, LPARAM out) -> BOOL {
          if (GetDlgCtrlID(child) == 110) *reinterpret_cast<HWND*>(out) = child;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  };
  PhxLock lock;
  {
    PhxAppl app;
    app.InitInstance();
    HWND w = app.Frame()->HWindow;
    HWND tree = albumTree(w);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(51, GetGeneralSettingsA().paneSettings[0]) << "a fresh file shares evenly";
    RECT frameClient, pane;
    GetClientRect(w, &frameClient);
    GetWindowRect(GetParent(tree), &pane);
    EXPECT_EQ(frameClient.right / 4, pane.right - pane.left) << "a quarter of the client width";
    ASSERT_EQ(1, TreeView_GetCount(tree)) << "hierarchy mode: the root item";
    SendMessageA(GetParent(tree), WM_COMMAND, 10335, 0);  // album tree: list mode
    SendMessageA(GetParent(tree), WM_COMMAND, 10333, 0);  // the album tree alone
    EXPECT_EQ(0, TreeView_GetCount(tree)) << "list mode: the root's children, none yet";
    SendMessageA(w, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
  const std::vector<unsigned char> prefs = suitetest::ReadAll(dir.File("DOC\\PHX.PRF"));
  ASSERT_GT(prefs.size(), 128u + 154u);
  auto at32 = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, &prefs[128 + offset], 4);
    return v;
  };
  auto at16 = [&](size_t offset) {
    int16_t v;
    std::memcpy(&v, &prefs[128 + offset], 2);
    return v;
  };
  EXPECT_EQ(101, at32(118)) << "split";
  EXPECT_EQ(1, at32(146)) << "lead tree";
  EXPECT_EQ(2, at16(128)) << "album tree's view mode";
  {
    PhxAppl app;
    app.InitInstance();
    HWND w = app.Frame()->HWindow;
    HWND tree = albumTree(w);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(0, TreeView_GetCount(tree)) << "list mode again";
    EXPECT_EQ(101, GetGeneralSettingsA().paneSettings[0]);
    // The album tree leads alone: the folder tree keeps its sliver below it.
    RECT folderRect, albumRect;
    GetWindowRect(GetDlgItem(GetParent(tree), 100), &folderRect);
    GetWindowRect(tree, &albumRect);
    EXPECT_GT(folderRect.top, albumRect.top);
    SendMessageA(w, WM_COMMAND, CM_EXIT_PROGRAM, 0);
    Pump(50);
  }
}

TEST_F(Application, InputIsSwallowedOnlyWhileBlocked) {
  PhxAppl app;
  struct Case {
    UINT message;
    bool input;
  } cases[] = {{WM_KEYDOWN, true},     {WM_CHAR, true},       {WM_LBUTTONDOWN, true}, {WM_MOUSEMOVE, true},
               {WM_NCLBUTTONDOWN, true}, {WM_COMMAND, true},   {WM_SYSCOMMAND, true},  {WM_TIMER, false},
               {WM_PAINT, false},      {WM_USER + 5, false}};
  for (const Case& c : cases) {
    MSG msg{};
    msg.message = c.message;
    {
      PhxCmdAndInputBlock block;
      EXPECT_EQ(c.input, app.ProcessAppMsg(msg)) << std::hex << c.message;
    }
    EXPECT_FALSE(app.ProcessAppMsg(msg)) << std::hex << c.message;
  }
}

// A plain 4 x 3 picture under a fixed key.
class GreyPhoto : public DisplaySource {
 public:
  const void* Key() const override { return this; }
  uint32_t Rotation() const override { return 0; }
  bool NeedsOwnPalette(bool) const override { return false; }
  HPALETTE SharedPalette() const override { return nullptr; }
  void Load(ImageRecord& picture, int32_t, XTNDProgressProc) override {
    ClearImage(picture);
    picture.width = 4;
    picture.height = 3;
    picture.bits = 24;
    picture.rowBytes = RowBytes(4, 24);
    picture.pixelBytes = picture.rowBytes * 3;
    AllocImage(picture);
  }
};

TEST_F(Application, DisplayCacheLivesWithTheApplication) {
  GreyPhoto photo;
  EXPECT_EQ(GetCachedPicture(photo, false, false, nullptr), nullptr);
  {
    PhxAppl app;
    PhxDrawPicture* a = GetCachedPicture(photo, false, false, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(GetCachedPicture(photo, false, false, nullptr), a);
    ReleaseCachedPicture(a);
    ReleaseCachedPicture(a);
  }
  EXPECT_EQ(GetCachedPicture(photo, false, false, nullptr), nullptr);
}

// The album program's boxes and failure texts are its own while it runs: it installs its
// table at its start and takes it away at its end.
std::vector<std::string> gBoxCaptions;
int RecordCaption(HWND, const char*, const char* caption, UINT) {
  gBoxCaptions.push_back(caption ? caption : "");
  return IDOK;
}

TEST_F(Application, TheProgramsMessageTableLivesWithTheApplication) {
  SetMessageBoxFunction(RecordCaption);
  gBoxCaptions.clear();
  const std::bad_alloc refused;
  ShowMessage("前");
  EXPECT_TRUE(gBoxCaptions.empty());
  {
    PhxAppl app;
    ShowMessage("中");
    ASSERT_NE(GetAppLink(), nullptr);
    EXPECT_EQ(gBoxCaptions, std::vector<std::string>{GetAppLink()->title});
    EXPECT_EQ(ExceptionText(refused), "メモリ不足です。");
  }
  ShowMessage("後");
  EXPECT_EQ(gBoxCaptions.size(), 1u);
  EXPECT_EQ(ExceptionText(refused), "アプリケーション内部のエラーです。");
  SetMessageBoxFunction(nullptr);
}

void Click(HWND d, int id);

struct HelpCall {
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> gHelpCalls;
BOOL RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
  gHelpCalls.push_back({command, data});
  return TRUE;
}

// The help file the program's dialogs would open (the path without its window type).
std::string HelpFile() {
  std::string path = HelpContext::HelpPath();
  const size_t window = path.find('>');
  return window == std::string::npos ? path : path.substr(0, window);
}

// Presses the help button twice, without and with the help file, then cancels.
void HelpWithoutAndWithTheFile(HWND d) {
  const std::string file = HelpFile();
  DeleteFileA(file.c_str());
  Click(d, 9);
  EXPECT_TRUE(gHelpCalls.empty()) << "called without the help file";
  CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), nullptr);
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  Click(d, 9);
  DeleteFileA(file.c_str());
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

// Clicks a button of the folder registration dialog once it shows, or does the action.
int gRegistButton = 0;
bool gRegistShown = false;
void (*gRegistAction)(HWND) = nullptr;
void CALLBACK ClickInRegistDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "フォルダの登録");
  if (!dialog) return;
  KillTimer(nullptr, timer);
  gRegistShown = true;
  if (gRegistAction)
    gRegistAction(dialog);
  else
    SendMessageA(GetDlgItem(dialog, gRegistButton), BM_CLICK, 0, 0);
}

TEST_F(Application, RegisterFolderCommandNamesTheAlbumAfterThePickedFolder) {
  CreateDirectoryA(dir.File("Trip").c_str(), nullptr);
  CreateDirectoryA(dir.File("more").c_str(), nullptr);
  CreateDirectoryA(dir.File("more\\trip").c_str(), nullptr);
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  struct Case {
    std::string start;
    int button;
    const char* name;        // the new album's, none when nothing is registered
    std::string remembered;  // afterwards
  } cases[] = {
      {dir.File("Trip"), IDCANCEL, nullptr, dir.File("Trip")},
      {dir.File("Trip"), IDOK, "Trip", dir.Path()},
      {dir.File("more\\trip"), IDOK, "trip(2)", dir.File("more")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    GetRememberedPaths().Set(1, c.start.c_str());
    gRegistButton = c.button;
    gRegistShown = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ClickInRegistDialog);
    SendMessageA(w, WM_COMMAND, 10032, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(gRegistShown);
    PhxCategory* album = GetCatalog()->FindAlbumByPath(c.start.c_str());
    if (c.name) {
      ASSERT_NE(nullptr, album);
      EXPECT_STREQ(album->Name(), c.name);
      // The user names the new album at once: its name is open for editing in the tree.
      auto* tree = dynamic_cast<PhxTreeWin*>(app.Frame()->TreePane());
      ASSERT_NE(nullptr, tree);
      HWND edit = TreeView_GetEditControl(tree->FolderTree()->HWindow);
      ASSERT_NE(nullptr, edit) << "the new album's name is open for editing";
      EXPECT_EQ(c.name, Text(edit));
      TreeView_EndEditLabelNow(tree->FolderTree()->HWindow, TRUE);
    } else {
      EXPECT_EQ(nullptr, album);
    }
    EXPECT_STREQ(GetRememberedPaths().Get(1), c.remembered.c_str());
  }
  // The dialog's help button asks the program's help for the dialog's topic, and only while
  // the help file is there.
  SetHelpEngine(RecordHelp);
  gHelpCalls.clear();
  gRegistAction = HelpWithoutAndWithTheFile;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ClickInRegistDialog);
  SendMessageA(w, WM_COMMAND, 10032, 0);
  KillTimer(nullptr, timer);
  gRegistAction = nullptr;
  SetHelpEngine(nullptr);
  ASSERT_EQ(1u, gHelpCalls.size());
  EXPECT_EQ(gHelpCalls[0].command, (UINT)HELP_CONTEXT);
  EXPECT_EQ(gHelpCalls[0].data, 1040u);
  gHelpCalls.clear();
}

TEST_F(Application, HandedOverFolderIsRegisteredUnlessTheFrameIsDisabled) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  CreateDirectoryA(dir.File("旅行").c_str(), nullptr);
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kPhxSharedRecord);
  ASSERT_NE(nullptr, mapping);
  char* record = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kPhxRecordSize));
  ASSERT_NE(nullptr, record);

  std::strcpy(record, dir.File("写真").c_str());
  EXPECT_EQ(1, SendMessageA(w, lock.Message(), 0, 0));
  PhxCategory* photos = GetCatalog()->FindAlbumByPath(dir.File("写真").c_str());
  ASSERT_NE(nullptr, photos);
  EXPECT_STREQ(photos->Name(), "写真") << "named after its folder";
  EXPECT_EQ(1, SendMessageA(w, lock.Message(), 0, 0)) << "registered once";

  EnableWindow(w, FALSE);
  std::strcpy(record, dir.File("旅行").c_str());
  EXPECT_EQ(0, SendMessageA(w, lock.Message(), 0, 0));
  EXPECT_EQ(nullptr, GetCatalog()->FindAlbumByPath(dir.File("旅行").c_str()));
  EnableWindow(w, TRUE);

  // An index file that is no album's registers its folder. Its name is not the one the
  // program keeps in a photo folder, which the registration would read as the album's own.
  suitetest::WriteAll(dir.File("旅行\\OLD.QAN"), "x", 1);
  app.OpenPath(dir.File("旅行\\OLD.QAN").c_str());
  EXPECT_NE(nullptr, GetCatalog()->FindAlbumByPath(dir.File("旅行").c_str()));
  // Anything else is ignored.
  const int before = GetCatalog()->Albums().Count();
  app.OpenPath(dir.File("旅行\\PHX.QAN.txt").c_str());
  app.OpenPath(dir.File("missing").c_str());
  EXPECT_EQ(before, GetCatalog()->Albums().Count());

  UnmapViewOfFile(record);
  CloseHandle(mapping);
  DestroyWindow(w);
}

}  // namespace

namespace {

// The program started with its information bar off, the status bar telling of the photos
// alone: its main window.
PhxFrame* StartWithTheStatusBarAlone(PhxAppl& app) {
  app.InitInstance();
  GetGeneralSettingsA().infoLineKind = 0;
  PhxFrame* frame = app.Frame();
  if (GetDlgItem(frame->HWindow, 200)) SendMessageA(frame->HWindow, WM_COMMAND, CM_INFOBAR, 0);
  return frame;
}

// The focused photo of the album window shown: its colour kind and size in the status bar,
// its details on the information bar, which "情報表示(&J)" switches on and off; while the
// information bar is shown the status bar names the medium instead.
TEST_F(Application, FocusedPhotoInTheStatusAndInformationBars) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("写真\\a.bmp"), 30, 20, [](int, int) { return 0x808080u; });
  // The program reads the picture through its bitmap plug-in beside it.
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  PhxFrame* frame = StartWithTheStatusBarAlone(app);
  HWND w = frame->HWindow;
  ASSERT_EQ(nullptr, GetDlgItem(w, 200));
  StatusWindow* status = frame->Status();
  ASSERT_NE(nullptr, status->Part(6));
  frame->RefreshItemPanes(false);
  EXPECT_EQ("", status->Part(5)->GetText()) << "no album window";
  EXPECT_EQ("", status->Part(6)->GetText());

  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  ASSERT_NE(nullptr, space);
  PhxWind* shown = space->ShowAlbum(album);
  ASSERT_NE(nullptr, shown);
  SetFocus(shown->Pane()->HWindow);
  ASSERT_NE(nullptr, frame->FocusedItem()) << "the pane has the keyboard";
  frame->RefreshItemPanes(false);
  EXPECT_EQ(" ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ ", status->Part(5)->GetText());
  EXPECT_EQ(" 1 個 ", status->Part(6)->GetText());

  SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  HWND info = GetDlgItem(w, 200);
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(0, std::strncmp(status->Part(5)->GetText().c_str(), " ﾒﾃﾞｨｱ：", std::strlen(" ﾒﾃﾞｨｱ："))) << status->Part(5)->GetText();
  char text[512] = {};
  SendMessageA(info, SB_GETTEXTA, 2, (LPARAM)text);
  EXPECT_EQ(0, std::strncmp(text, " ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ   ", std::strlen(" ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ   "))) << text;
  SendMessageA(info, SB_GETTEXTA, 3, (LPARAM)text);
  EXPECT_EQ(0, std::strncmp(text, " 1 KB   ", 8)) << text;

  SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  EXPECT_EQ(nullptr, GetDlgItem(w, 200));
  EXPECT_EQ(" ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ ", status->Part(5)->GetText());
  DestroyWindow(w);
}

// Two album windows side by side, of one and of three photos: the count field of the status
// bar names the photos of the window the user goes into, at once, with no idle round between.
TEST_F(Application, TheCountFieldFollowsTheAlbumWindowMadeActive) {
  CreateDirectoryA(dir.File("一枚").c_str(), nullptr);
  CreateDirectoryA(dir.File("三枚").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("一枚\\a.bmp"), 30, 20, [](int, int) { return 0x808080u; });
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
    catalogtest::WriteBmp24(dir.File(std::string("三枚\\") + name), 20, 30, [](int, int) { return 0x404040u; });
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  PhxFrame* frame = StartWithTheStatusBarAlone(app);
  HWND w = frame->HWindow;
  StatusWindow* status = frame->Status();
  ASSERT_NE(nullptr, status->Part(6));
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  ASSERT_NE(nullptr, space);
  PhxCategory* one = GetCatalog()->NewFolderAlbum("一枚", dir.File("一枚").c_str(), nullptr);
  PhxCategory* three = GetCatalog()->NewFolderAlbum("三枚", dir.File("三枚").c_str(), nullptr);
  ASSERT_NE(nullptr, one);
  ASSERT_NE(nullptr, three);
  ShowWindow(w, SW_SHOW);
  SetForegroundWindow(w);
  ASSERT_NE(nullptr, space->ShowAlbum(one));
  space->ShowPair(true);
  ASSERT_EQ(2, space->CountWinds());
  PhxWind* first = space->FirstWind();
  PhxWind* second = space->SecondWind();
  ASSERT_EQ(one, first->Album());
  ASSERT_EQ(three, second->Album());
  const struct {
    PhxWind* window;
    const char* count;
  } rows[] = {{second, " 3 個 "}, {first, " 1 個 "}, {second, " 3 個 "}};
  for (const auto& row : rows) {
    // The user's click goes into the window's pane.
    SetFocus(row.window->Pane()->HWindow);
    EXPECT_EQ(row.window->Pane()->HWindow, GetFocus());
    EXPECT_EQ(row.count, status->Part(6)->GetText());
  }
  DestroyWindow(w);
}

// Photos dragged from an album window over another album in the tree: the hint of the key
// that changes the drop shows in the frame's text field of the status bar while the drag is
// over the album, and goes when the drag leaves the tree. The guidance part keeps the drag's
// own text.
std::function<void(IDataObject*)> gDragSteps;
HRESULT WINAPI StepsOfTheDrag(IDataObject* data, IDropSource*, DWORD, DWORD* effect) {
  if (gDragSteps) gDragSteps(data);
  *effect = DROPEFFECT_NONE;
  return DRAGDROP_S_CANCEL;
}

// The node of the album id under parent, each node on the way opened.
HTREEITEM FindNode(HWND tree, HTREEITEM parent, int32_t id) {
  for (const windowstest::Node& n : windowstest::Children(tree, parent)) {
    TreeView_Expand(tree, n.item, TVE_EXPAND);
    if (n.id == id) return n.item;
    if (HTREEITEM below = FindNode(tree, n.item, id)) return below;
  }
  return nullptr;
}

TEST_F(Application, ADragsKeyHintShowsInTheFramesTextField) {
  CreateDirectoryA(dir.File("甲").c_str(), nullptr);
  CreateDirectoryA(dir.File("乙").c_str(), nullptr);
  for (const char* n : {"0.bmp", "1.bmp"})
    catalogtest::WriteBmp24(dir.File(std::string("甲\\") + n), 6, 4, [](int, int) { return 0x00FF00u; });
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  PhxFrame* frame = app.Frame();
  ShowWindow(frame->HWindow, SW_SHOWNORMAL);
  StatusWindow* status = frame->Status();
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  auto* treePane = dynamic_cast<PhxTreeWin*>(frame->TreePane());
  ASSERT_TRUE(space && treePane && treePane->FolderTree());
  PhxCategory* a = GetCatalog()->NewFolderAlbum("甲", dir.File("甲").c_str(), nullptr);
  PhxCategory* b = GetCatalog()->NewFolderAlbum("乙", dir.File("乙").c_str(), nullptr);
  ASSERT_TRUE(a && b);
  treePane->AddAlbumNode(a, 0);
  treePane->AddAlbumNode(b, 0);
  PhxWind* from = space->ShowAlbum(a);
  ASSERT_TRUE(from && from->Pane());
  Pump(100);
  ASSERT_GT(from->Pane()->Count(), 0);
  PhxTree* tree = treePane->FolderTree();
  HTREEITEM node = FindNode(tree->HWindow, nullptr, static_cast<int32_t>(b->Id()));
  ASSERT_NE(nullptr, node);
  IDropTarget* target = tree->DropTarget();
  ASSERT_NE(nullptr, target);
  StatusGadget* field = status->Part(4);
  ASSERT_NE(nullptr, field);
  std::string over = "?", left = "?", guidance = "?";
  gDragSteps = [&](IDataObject* data) {
    RECT r{};
    TreeView_GetItemRect(tree->HWindow, node, &r, TRUE);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tree->HWindow, &p);
    const POINTL at{p.x, p.y};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, at, &effect));
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, at, &effect));
    over = field->GetText();
    guidance = status->Part(StatusWindow::kGuidancePart)->GetText();
    target->DragLeave();
    left = field->GetText();
  };
  SetDoDragDropFunction(&StepsOfTheDrag);
  // The first photo marked with a click, then pressed and dragged off its cell.
  int x = 0, y = 0;
  from->Pane()->Layout().CellOrigin(0, x, y);
  const POINT p{x + from->Pane()->Layout().cellWidth / 2, y + from->Pane()->Layout().cellHeight / 2};
  const POINT off{p.x, p.y + from->Pane()->Layout().cellHeight};
  HWND pane = from->Pane()->HWindow;
  SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageA(pane, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  SendMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(off.x, off.y));
  SetDoDragDropFunction(nullptr);
  gDragSteps = nullptr;
  EXPECT_EQ(" CTRL : ｺﾋﾟｰ ", over);
  EXPECT_EQ("", left);
  EXPECT_EQ("選択した画像を移動／ｺﾋﾟｰします。", guidance) << "the drag's own guidance stays";
  DestroyWindow(frame->HWindow);
}

// The viewer with the keyboard describes its photo on the information bar, its folder in the
// first pane, and a turn made there at once; back in the album pane the bar describes the
// pane's photo and the folder goes; with the keyboard in the tree it describes none.
TEST_F(Application, TheInformationBarFollowsTheViewerWithTheFocus) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("写真\\a.bmp"), 30, 20, [](int, int) { return 0x808080u; });
  catalogtest::WriteBmp24(dir.File("写真\\b.bmp"), 40, 10, [](int, int) { return 0x808080u; });
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  GetGeneralSettingsA().infoLineKind = 0;
  PhxFrame* frame = app.Frame();
  HWND w = frame->HWindow;
  if (!GetDlgItem(w, 200)) SendMessageA(w, WM_COMMAND, CM_INFOBAR, 0);
  HWND info = GetDlgItem(w, 200);
  ASSERT_NE(nullptr, info);
  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto* space = dynamic_cast<PhxSpace*>(frame->GetClientWindow());
  ASSERT_NE(nullptr, space);
  PhxWind* shown = space->ShowAlbum(album);
  ASSERT_NE(nullptr, shown);
  ShowWindow(w, SW_SHOW);
  SetForegroundWindow(w);
  SetFocus(shown->Pane()->HWindow);
  auto paneText = [&](int i) {
    char text[512] = {};
    SendMessageA(info, SB_GETTEXTA, i, (LPARAM)text);
    return std::string(text);
  };
  frame->RefreshItemPanes(false);
  EXPECT_EQ("", paneText(1)) << "no viewer photo: no folder";
  EXPECT_EQ(0, paneText(2).find(" ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ")) << paneText(2);

  // The second photo in viewer 1, and the keyboard in its pane.
  PhxItemInfo* second = shown->Pane()->Entry(1);
  ASSERT_NE(nullptr, second);
  BuiltInViewerShowEntry(0, album, second);
  HWND area = GetDlgItem(w, 777);
  ASSERT_NE(nullptr, area);
  HWND viewer = nullptr;
  for (HWND c = GetWindow(area, GW_CHILD); c && !viewer; c = GetWindow(c, GW_HWNDNEXT)) viewer = GetDlgItem(c, 778);
  ASSERT_NE(nullptr, viewer);
  HWND viewerPane = GetDlgItem(viewer, 778);
  ASSERT_NE(nullptr, viewerPane);
  SetFocus(viewerPane);
  ASSERT_EQ(second, BuiltInViewerCurrentItem());
  frame->RefreshItemPanes(false);
  EXPECT_EQ("ﾊﾟｽ：" + dir.File("写真") + " ", paneText(1));
  EXPECT_EQ(0, paneText(2).find(" ﾌﾙｶﾗｰ   40 x 10 ﾄﾞｯﾄ")) << "the viewer's photo: " << paneText(2);
  // A quarter turn in the viewer, of a photo that is not the pane's current one: the bar
  // marks the turn and names the turned size at the next look.
  ASSERT_NE(second, shown->Pane()->Entry(shown->Pane()->Current()));
  SendMessageA(viewer, WM_COMMAND, CM_ROTATE_RIGHT, 0);
  Pump(50);
  ASSERT_TRUE(second->Record().flags & 0x08) << "turned";
  SetFocus(viewerPane);
  frame->RefreshItemPanes(false);
  EXPECT_EQ(0, paneText(2).find(" ﾌﾙｶﾗｰ   ※ 10 x 40 ﾄﾞｯﾄ")) << "the turned photo: " << paneText(2);

  SetFocus(shown->Pane()->HWindow);
  frame->RefreshItemPanes(false);
  EXPECT_EQ("", paneText(1));
  EXPECT_EQ(0, paneText(2).find(" ﾌﾙｶﾗｰ   30 x 20 ﾄﾞｯﾄ")) << paneText(2);

  // With the keyboard in the tree no photo is described.
  HWND tree = frame->TreePane() ? frame->TreePane()->HWindow : nullptr;
  ASSERT_NE(nullptr, tree);
  SetFocus(tree);
  frame->RefreshItemPanes(false);
  EXPECT_EQ(nullptr, frame->FocusedItem());
  EXPECT_EQ(std::string::npos, paneText(2).find("30 x 20")) << paneText(2);
  DestroyWindow(w);
}

}  // namespace

namespace {

// Acts on the first visible dialog with the caption while a command's modal loop runs.
struct DialogAction {
  std::string caption;
  void (*act)(HWND dialog);
  bool done = false;
};
DialogAction* gDialogAction = nullptr;
void CALLBACK WatchDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (!gDialogAction || gDialogAction->done) return;
  HWND d = FindWindowA("#32770", gDialogAction->caption.c_str());
  if (!d || !IsWindowVisible(d)) return;
  gDialogAction->done = true;
  gDialogAction->act(d);
}
bool RunCommandWithDialog(HWND frame, UINT id, const char* caption, void (*act)(HWND)) {
  DialogAction action{caption, act};
  gDialogAction = &action;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchDialog);
  SendMessageA(frame, WM_COMMAND, id, 0);
  KillTimer(nullptr, timer);
  gDialogAction = nullptr;
  return action.done;
}
void Click(HWND d, int id) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d, id)); }

}  // namespace

// Both keyword commands of an album window open their dialogs over the marked photos; the
// sets reach the album's index file, also those written before the editor ended with Escape.
TEST_F(Application, KeywordCommandsOfTheAlbumWindow) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  catalogtest::WriteBmp24(dir.File("写真\\a.bmp"), 8, 6, [](int, int) { return 0x808080u; });
  catalogtest::WriteBmp24(dir.File("写真\\b.bmp"), 8, 6, [](int, int) { return 0x404040u; });
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto* space = dynamic_cast<PhxSpace*>(app.Frame()->GetClientWindow());
  ASSERT_NE(nullptr, space);
  ASSERT_NE(nullptr, space->ShowAlbum(album));
  ASSERT_NE(nullptr, space->Current());
  ASSERT_EQ(space->Current()->Album(), album);
  PhxPane* pane = space->Current()->Pane();
  ASSERT_NE(nullptr, pane);
  pane->MarkAll();
  ASSERT_EQ(pane->MarkedCount(), 2);
  Pump(300);
  album->SaveItems();
  album->SetChanged(false);

  EXPECT_TRUE(RunCommandWithDialog(w, 10082, "キーワード入力", [](HWND d) {
    SetDlgItemTextA(d, 10253, "旅行");
    Click(d, 10255);
    Click(d, IDOK);
  }));
  EXPECT_FALSE(album->IsChanged()) << "the index file was written as the dialog ended";

  SetFocus(pane->HWindow);
  EXPECT_TRUE(RunCommandWithDialog(w, 10081, "ｷｰﾜｰﾄﾞ編集", [](HWND d) {
    SetDlgItemTextA(d, 10213, "海");
    Click(d, 10202);
    Click(d, 10207);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_FALSE(album->IsChanged()) << "the index file was written as the dialog ended";
  album->DeleteAllItems();
  album->ReadIndexFile(album->GetItemFilePath());
  ASSERT_EQ(album->Items().Count(), 2);
  std::vector<std::vector<std::string>> sets;
  for (int i = 0; i < 2; ++i) {
    sets.emplace_back();
    const PhxKeyword& k = album->Items().At(i)->Keywords();
    for (int j = 0; j < k.Count(); ++j) sets.back().push_back(k.At(j));
  }
  const int focused = std::string(album->Items().At(0)->Record().name) == "a.bmp" ? 0 : 1;
  EXPECT_EQ(sets[focused], (std::vector<std::string>{"旅行", "海"}));
  EXPECT_EQ(sets[1 - focused], std::vector<std::string>{"旅行"});
  album->SetChanged(false);
  DestroyWindow(w);
}

// The main frame owns the clipboard data and the dialogs of converters asked without an
// owner; both end with the frame.
TEST_F(Application, MainFrameOwnsTheClipboardDataAndConverterDialogs) {
  PhxLock lock;
  {
    PhxAppl app;
    app.InitInstance();
    PhxFrame* frame = app.Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(PhxClipData::Current(), &frame->ClipData());
    EXPECT_EQ(frame->ClipData().Owner(), frame->HWindow);
    EXPECT_EQ(frame->HWindow, ConverterOwnerWindow());
    ImageRecord picture;
    ClearImage(picture);
    picture.bits = 24;
    picture.width = 3;
    picture.height = 2;
    picture.rowBytes = 12;
    picture.pixelBytes = 24;
    AllocImage(picture);
    std::memset(picture.pixels, 0x40, 24);
    ASSERT_TRUE(CopyPictureToClipboard(picture, nullptr, "写真"));
    FreeImage(picture);
    // A delayed format is rendered by the frame on request.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(3, static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))->biWidth);
    GlobalUnlock(dib);
    CloseClipboard();
    EXPECT_TRUE(frame->ClipData().IsHolding());
    // Another owner taking the clipboard lets the frame's data go.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(frame->ClipData().IsHolding());
    ImageRecord again;
    ClearImage(again);
    again.bits = 24;
    again.width = 5;
    again.height = 1;
    again.rowBytes = 16;
    again.pixelBytes = 16;
    AllocImage(again);
    std::memset(again.pixels, 0x80, 16);
    ASSERT_TRUE(CopyPictureToClipboard(again, nullptr, "写真"));
    FreeImage(again);
  }
  EXPECT_EQ(nullptr, ConverterOwnerWindow());
  // With the frame gone every format it offered has its data.
  ASSERT_TRUE(OpenClipboard(nullptr));
  UINT format = 0;
  int formats = 0;
  while ((format = EnumClipboardFormats(format)) != 0) {
    if (format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT || format == CF_LOCALE ||
        format == CF_BITMAP || format == CF_ENHMETAFILE || format == CF_DIBV5)
      continue;  // the system's own conversions
    ++formats;
    EXPECT_NE(nullptr, GetClipboardData(format)) << format;
  }
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(5, static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))->biWidth);
  GlobalUnlock(dib);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_GE(formats, 4);
}

namespace {

std::vector<std::string> PaneNames(PhxPane* pane) {
  std::vector<std::string> names;
  for (int i = 0; pane && i < pane->Count(); ++i) names.push_back(pane->Entry(i)->Record().name);
  return names;
}

}  // namespace

// After a similar search through the album window's command, the results album's pane
// shows the reference photo first and the others from the most to the least alike, even
// where the album keeps photos of an earlier search in their old places. The search
// dialogs' help follows in the same run of the program.
TEST_F(Application, SimilarSearchResultsPaneInScoreOrder) {
  CreateDirectoryA(dir.File("写真").c_str(), nullptr);
  // 0 is the reference; 1 is closest to it, then 2; 3 is far from all.
  const uint32_t colours[4] = {0x804020, 0x824222, 0x8A4A2A, 0x20C0F0};
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = colours[i];
    catalogtest::WriteBmp24(dir.File("写真\\" + std::to_string(i) + ".bmp"), 16, 12,
                            [c](int x, int y) { return x < 8 ? c : (y < 6 ? 0x102030u : c); });
  }
  for (const char* file : {"BITMAPCONV.XTD", "simseek.dll", "BITMAPLIB.DLL"})
    ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\" + file).c_str(), dir.File(file).c_str(), FALSE)) << file;
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  SimilarSearchSettings& settings = GetPreferenceBlocks().similarSearch;
  settings.count = 3;
  settings.preset = 3;
  std::fill(settings.checks, settings.checks + 5, 1);
  PhxCategory* album = GetCatalog()->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  ASSERT_NE(nullptr, album);
  auto* space = dynamic_cast<PhxSpace*>(app.Frame()->GetClientWindow());
  ASSERT_NE(nullptr, space);
  // The watcher answers the dialog with OK; a key left waiting by an earlier test of this
  // program may answer it first, so what counts is the results album the search fills.
  auto searchFrom = [&](const char* name) {
    ASSERT_NE(nullptr, space->ShowAlbum(album));
    PhxPane* pane = PhxPane::ForAlbum(album);
    ASSERT_NE(nullptr, pane);
    ASSERT_EQ(pane, space->Current()->Pane());
    pane->ClearSelection();
    for (int i = 0; i < pane->Count(); ++i)
      if (std::string(pane->Entry(i)->Record().name) == name) pane->Select(i, PhxPane::kSelectSingle);
    ASSERT_EQ(1, pane->MarkedCount());
    RunCommandWithDialog(w, 25015, "類似検索", [](HWND d) { Click(d, IDOK); });
  };
  searchFrom("3.bmp");
  PhxCategory* results = FindResultsAlbum(*GetCatalog());
  ASSERT_NE(nullptr, results);
  PhxPane* resultsPane = PhxPane::ForAlbum(results);
  ASSERT_NE(nullptr, resultsPane);
  ASSERT_EQ(4, resultsPane->Count());
  EXPECT_EQ("3.bmp", PaneNames(resultsPane).front());

  // The second search keeps every photo: the album's order is the first search's.
  searchFrom("0.bmp");
  resultsPane = PhxPane::ForAlbum(results);
  ASSERT_NE(nullptr, resultsPane);
  EXPECT_EQ(PaneNames(resultsPane), (std::vector<std::string>{"0.bmp", "1.bmp", "2.bmp", "3.bmp"}));
  EXPECT_EQ(0, resultsPane->Current());

  // The find and similar-search dialogs open their help topics, and only while the
  // program's help file is there.
  ASSERT_NE(nullptr, space->ShowAlbum(album));
  SetHelpEngine(RecordHelp);
  gHelpCalls.clear();
  EXPECT_TRUE(RunCommandWithDialog(w, 24351, "検索", HelpWithoutAndWithTheFile));
  ASSERT_GE(gHelpCalls.size(), 1u);
  EXPECT_EQ(gHelpCalls[0].command, (UINT)HELP_CONTEXT);
  EXPECT_EQ(gHelpCalls[0].data, 1000u);
  // The similar-search dialog's help button asks the same way for its own dialog id.
  const std::string file = HelpFile();
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  gHelpCalls.clear();
  ShowContextHelp(w, 12400, 2);
  DeleteFileA(file.c_str());
  ASSERT_EQ(1u, gHelpCalls.size());
  EXPECT_EQ(gHelpCalls[0].command, (UINT)HELP_CONTEXT);
  EXPECT_EQ(gHelpCalls[0].data, 1029u);
  SetHelpEngine(nullptr);
  gHelpCalls.clear();
  DestroyWindow(w);
}

// A highlighted menu item puts its hint into the status bar, and leaving the menu puts the
// default text back; the reason a plain file dropped on the main window is refused is the
// program's own text.
TEST_F(Application, MenuHintsInTheStatusBar) {
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  StatusWindow* status = app.Frame()->Status();
  ASSERT_NE(nullptr, status);
  const struct {
    UINT id;
    const char* hint;
  } cases[] = {{24321, "直前の操作を取り消します。"},
               {10042, "選択した画像を画面いっぱいに表示します。"},
               {14001, "選択した分類の名前を変更します。"},
               {10096, "画像を右に90度回転します。"},
               {10032, "分類一覧にフォルダを登録します。"},
               {10057, "フォルダと部品ファイルを検索し、分類一覧に登録します。"},
               {10001, "使用するTWAIN32規格のドライバを選択します。"},
               {10002, "機器で画像を取り込み、新しいファイルまたは部品として保存します。"},
               {10442, "メモリカードから写真を取り込みます。"},
               {10443, "TWAIN機器から写真を取り込みます。"},
               {10065, "デジカメVelmoraの画面デザインを変更します。"},
               {2012, "デジカメVelmoraの便利な使い方を紹介します。"}};
  HMENU menu = GetMenu(w);
  for (const auto& c : cases) {
    SendMessageA(w, WM_MENUSELECT, MAKEWPARAM(c.id, MF_STRING), (LPARAM)menu);
    EXPECT_STREQ(c.hint, status->GetGuidanceText()) << c.id;
  }
  SendMessageA(w, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_STRNE("画像を右に90度回転します。", status->GetGuidanceText());
  EXPECT_EQ("フォルダと部品ファイル以外は登録できません。", LoadMessageText(12805));
  DestroyWindow(w);
}

// The text of the tree view's selected item.
std::string SelectedTreeText(HWND tree) {
  char text[260] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetSelection(tree);
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!item.hItem || !TreeView_GetItem(tree, &item)) return "";
  return text;
}

// 元画像にジャンプ from a reference album shows the photo's folder album and selects it in
// the folder tree, where the tree showed another album before.
TEST_F(Application, TheJumpToTheSourcePhotoSelectsItsAlbumInTheTree) {
  for (const char* name : {"写真", "旅行"}) {
    CreateDirectoryA(dir.File(name).c_str(), nullptr);
    catalogtest::WriteBmp24(dir.File(std::string(name) + "\\a.bmp"), 30, 20, [](int, int) { return 0x808080u; });
  }
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\BITMAPCONV.XTD").c_str(), dir.File("BITMAPCONV.XTD").c_str(), FALSE));
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  auto* tree = dynamic_cast<PhxTreeWin*>(app.Frame()->TreePane());
  ASSERT_NE(nullptr, tree);
  PhxData* catalog = GetCatalog();
  PhxCategory* photos = catalog->NewFolderAlbum("写真", dir.File("写真").c_str(), nullptr);
  PhxCategory* trip = catalog->NewFolderAlbum("旅行", dir.File("旅行").c_str(), nullptr);
  ASSERT_TRUE(photos && trip);
  tree->AddAlbumNode(photos, 0);
  tree->AddAlbumNode(trip, 0);
  PhxCategory* reference = catalog->NewReferenceAlbum();
  ASSERT_NE(nullptr, reference);
  ASSERT_NE(nullptr, reference->AddPicture(dir.File("写真\\a.bmp").c_str()));
  // Stored and unloaded, as the catalog keeps albums no window shows.
  reference->SaveItems();
  reference->DeleteAllItems();
  tree->SelectAlbumInTree(trip);
  Pump(50);
  HWND folders = tree->FolderTree()->HWindow;
  ASSERT_EQ("旅行", SelectedTreeText(folders));

  auto* space = dynamic_cast<PhxSpace*>(app.Frame()->GetClientWindow());
  ASSERT_NE(nullptr, space);
  PhxWind* shown = space->ShowAlbum(reference);
  ASSERT_NE(nullptr, shown);
  ASSERT_EQ(1, shown->Pane()->Count());
  shown->Pane()->Entry(0)->SetMarked(true);
  shown->Pane()->Reload();
  SendMessageA(shown->HWindow, WM_COMMAND, 10098, 0);
  Pump(50);
  EXPECT_EQ(photos, catalog->ActiveAlbum());
  EXPECT_EQ("写真", SelectedTreeText(folders)) << "the tree follows the jump";
  DestroyWindow(w);
}

// The tree's selected node is the program's current target, the root group when nothing is
// chosen; auto-browse starts on that group.
TEST_F(Application, CurrentNodeOfTheTreeIsTheCurrentTarget) {
  PhxLock lock;
  PhxAppl app;
  app.InitInstance();
  HWND w = app.Frame()->HWindow;
  auto* tree = dynamic_cast<PhxTreeWin*>(app.Frame()->TreePane());
  ASSERT_NE(nullptr, tree);
  PhxData* catalog = GetCatalog();
  bool root = false;
  EXPECT_EQ(0x100000u, GetCurrentNodeId(&root)) << "nothing chosen: the root group";
  EXPECT_TRUE(root);

  PhxGroup* group = catalog->GetOrAddGroupPath("家族");
  ASSERT_NE(nullptr, group);
  tree->AddGroupNode(group, 1);
  ASSERT_TRUE(tree->RevealGroup(group, false));
  Pump(50);
  EXPECT_EQ(group->Id(), GetCurrentNodeId(&root)) << "the selected group";
  EXPECT_FALSE(root);
  EXPECT_EQ(group, PhxExhibit::GetExhibitStartGroup(*catalog));
  DestroyWindow(w);
}
