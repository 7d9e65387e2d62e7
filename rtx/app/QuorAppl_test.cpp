// The application object and its main frame in the test's own process, with the program
// folder in a scratch folder: the frame and its class, the blank document of a plain start,
// the settings file written at close, requests of a second copy (also while a modal dialog
// is up), crash recovery, and the start of the album program.
#include "rtx/app/QuorAppl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/RDocData.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/controls/RtxPrinter.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/toolwindows/MenuModeDialog.h"
#include "rtx/toolwindows/MenuModeDialogIds.h"

namespace {

class FakeMaker : public DocumentMaker {
 public:
  RDocData* OpenFile(const OpenFileRequest& request) override {
    opened.push_back(request.path);
    if (failOpen) throw DocumentCancel();
    return new RDocData(TheApp);
  }
  RDocData* NewBlank() override {
    ++blanks;
    return new RDocData(TheApp);
  }
  void MarkModified(RDocData* document) override { modified.push_back(document); }
  void Print(RDocData*) override {}
  std::vector<std::string> opened;
  std::vector<RDocData*> modified;
  int blanks = 0;
  bool failOpen = false;
};

std::vector<std::string> gMessages;
int gAnswer = IDYES;
int RecordMessage(const char* text, UINT) {
  gMessages.push_back(text);
  return gAnswer;
}

std::string Text(HWND w) {
  char buf[256] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetDocumentMaker(&maker);
    SetProgramMessageShower(RecordMessage);
    gMessages.clear();
    gAnswer = IDYES;
  }
  void TearDown() override {
    SetDocumentMaker(nullptr);
    SetProgramMessageShower(nullptr);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"appl"};
  FakeMaker maker;
};

TEST_F(Application, PlainStartMakesTheFrameAndABlankDocumentAndWritesSettingsAtClose) {
  RemoteQuor remote;
  const std::string prfPath = SettingsFilePath();
  const std::string iniPath = ProgramIniPath();
  {
    QuorAppl app;
    ASSERT_EQ(&app, TheApp);
    app.InitInstance();
    QuorFrame* frame = app.Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->HWindow);
    EXPECT_EQ(frame->HWindow, FindMainFrame());
    char cls[64] = {};
    GetClassNameA(frame->HWindow, cls, sizeof cls);
    EXPECT_STREQ("ov:QuorTry2PP32Class", cls);
    // The factory menu mode is the simple retouch menu.
    EXPECT_EQ("Corvinaフォトレタッチ (簡易レタッチ)", Text(frame->HWindow));
    EXPECT_EQ(6, GetMenuItemCount(GetMenu(frame->HWindow)));
    EXPECT_EQ(1, maker.blanks);
    app.AddRecentFile("C:\\表\\a.jpg");
    EXPECT_EQ("C:\\表\\", app.DefaultFolder());
    app.SetMenuMode(2);
    EXPECT_EQ(10, GetMenuItemCount(GetMenu(frame->HWindow)));
    EXPECT_EQ("Corvinaフォトレタッチ", Text(frame->HWindow));
    ASSERT_TRUE(TheClient->CanClose());
  }
  const auto prf = suitetest::ReadAll(prfPath);
  ASSERT_EQ(4726u, prf.size());
  EXPECT_EQ(2, prf[kPrfProgramOffset + 236]);  // the menu mode chosen during the run
  char folder[300] = {};
  GetPrivateProfileStringA("General", "DefaultFolder", "", folder, sizeof folder, iniPath.c_str());
  EXPECT_EQ("C:\\表\\", std::string(folder));
  char recent[300] = {};
  GetPrivateProfileStringA("Recent File List", "File1", "", recent, sizeof recent, iniPath.c_str());
  EXPECT_STREQ("C:\\表\\a.jpg", recent);
  GetPrivateProfileStringA("Recent Folder List", "Folder1", "", recent, sizeof recent, iniPath.c_str());
  EXPECT_STREQ("C:\\表\\", recent);
}

class ChangedDocument : public BackupDocument {
 public:
  bool ChangedSinceBackup() override { return changed; }
  void ClearChangedSinceBackup() override { changed = false; }
  std::string BackupBaseName() override { return "無題"; }
  bool WriteBackupTo(const char* path) override { return suitetest::WriteAll(path, "qrp", 3); }
  bool changed = true;
};

uint32_t gClock = 0;
uint32_t TestClock() { return gClock; }

// Backups are written from the application's idle time once they are due, never while the
// program is inactive.
TEST_F(Application, BackupsAreWrittenInIdleTime) {
  gClock = 0;
  SetBackupClock(TestClock);
  RemoteQuor remote;
  {
    QuorAppl app;
    app.InitInstance();
    ChangedDocument document;
    AutoBackupFile file(&document);
    app.IdleAction(0);
    EXPECT_TRUE(file.Path().empty());
    gClock = 3 * 60 * 1000;
    app.SetAppActive(false);
    app.IdleAction(0);
    EXPECT_TRUE(file.Path().empty());
    app.SetAppActive(true);
    gClock += 30 * 1000;
    EXPECT_TRUE(app.IdleAction(0));
    EXPECT_EQ(dir.File("TMP\\無題.@01"), file.Path());
    EXPECT_EQ(3u, suitetest::ReadAll(file.Path()).size());
    EXPECT_FALSE(document.changed);
  }
  SetBackupClock(nullptr);
}

TEST_F(Application, SecondCopyRequestsWaitWhileAModalDialogIsUp) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->HWindow;
  RemoteQuor second;
  ActionArgs none;
  ASSERT_TRUE(second.SendOpen("C:\\a.jpg", false, nullptr, none));
  ASSERT_EQ(1u, maker.opened.size());
  EXPECT_EQ("C:\\a.jpg", maker.opened[0]);

  EnableWindow(frame, FALSE);  // as a modal dialog does
  ASSERT_TRUE(second.SendOpen("C:\\b.jpg", false, nullptr, none));
  ASSERT_TRUE(second.SendOpen("C:\\c.jpg", false, nullptr, none));
  app.IdleAction(0);
  EXPECT_EQ(1u, maker.opened.size());
  EXPECT_EQ(2, app.PendingRemoteRequests());
  EnableWindow(frame, TRUE);
  app.IdleAction(0);
  ASSERT_EQ(3u, maker.opened.size());
  EXPECT_EQ("C:\\b.jpg", maker.opened[1]);
  EXPECT_EQ("C:\\c.jpg", maker.opened[2]);
  EXPECT_EQ(0, app.PendingRemoteRequests());
  // The paste query answers at once: nothing can be pasted while a dialog is up.
  EnableWindow(frame, FALSE);
  EXPECT_EQ(0, SendMessageA(frame, WM_USER + 7, kRemoteCanPaste, 0));
  EXPECT_EQ(0, app.PendingRemoteRequests());
  EnableWindow(frame, TRUE);
}

TEST_F(Application, RecoveredBackupIsMarkedModifiedAndDeletedOnlyOnceOpened) {
  RemoteQuor remote;
  const std::string tmp = dir.File("TMP");
  CreateDirectoryA(tmp.c_str(), nullptr);
  ASSERT_TRUE(suitetest::WriteAll(tmp + "\\写真.@01", "x", 1));
  {
    maker.failOpen = true;
    QuorAppl app;
    app.InitInstance();
    EXPECT_EQ(1u, gMessages.size());  // the one question
    ASSERT_EQ(1u, maker.opened.size());
    EXPECT_EQ(1, maker.blanks);  // nothing opened: the blank document
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tmp + "\\写真.@01").c_str()));
  }
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));  // freed by the application
  maker.failOpen = false;
  maker.opened.clear();
  maker.blanks = 0;
  {
    QuorAppl app;
    app.InitInstance();
    ASSERT_EQ(1u, maker.opened.size());
    EXPECT_EQ(tmp + "\\写真.@01", maker.opened[0]);
    EXPECT_EQ(1u, maker.modified.size());
    EXPECT_EQ(0, maker.blanks);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tmp + "\\写真.@01").c_str()));
  }
}

// The album program is looked for in the program folder only, never in the current folder
// or along the search path: here the current folder holds a PHX.EXE (a harmless program of
// the system under that name), the program folder none.
TEST_F(Application, AlbumProgramIsStartedFromTheProgramFolderOnly) {
  suitetest::TempFolder current("cwd");
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  ASSERT_TRUE(CopyFileA((std::string(system) + "\\hostname.exe").c_str(), current.File("PHX.EXE").c_str(), FALSE));
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  RemoteQuor remote;
  bool started = true;
  {
    QuorAppl app;
    app.InitInstance();
    gMessages.clear();
    started = app.RunAlbumProgram();
  }
  SetCurrentDirectoryA(saved);
  EXPECT_FALSE(started);
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ("画像一覧プログラム(デジカメVelmora)が見つかりません。", gMessages[0]);
}

// While a picture is printed the application lets only paints and DDE through.
TEST_F(Application, InputWaitsWhileAPrintoutLives) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->HWindow;
  auto filtered = [&](UINT message) {
    MSG msg{frame, message, 0, 0, 0, {0, 0}};
    return app.ProcessAppMsg(msg);
  };
  EXPECT_FALSE(filtered(WM_KEYDOWN));
  {
    RPrinter printer;
    vdatadef picture{};
    RPrintout printout(printer, nullptr, &picture, "x");
    for (UINT m : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_LBUTTONDOWN), UINT(WM_COMMAND), UINT(WM_TIMER)})
      EXPECT_TRUE(filtered(m)) << m;
    for (UINT m : {UINT(WM_PAINT), UINT(0x3E0) /* WM_DDE_INITIATE */, UINT(0x3E8) /* WM_DDE_LAST */})
      EXPECT_FALSE(filtered(m)) << m;
  }
  EXPECT_FALSE(filtered(WM_KEYDOWN));
  ASSERT_TRUE(TheClient->CanClose());
}

// The help tables come from the program's resources: the options pages' topics, the New
// command's, and no pop-ups.
TEST(RtxHelp, TablesAreReadFromTheProgramsResources) {
  const std::string exe = suitetest::ProgramFolder() + "\\RTX.EXE";
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  LoadProgramHelpTables(module);
  FreeLibrary(module);
  EXPECT_EQ(ProgramHelpTopic(1, 10020), 201u);
  EXPECT_EQ(ProgramHelpTopic(2, 6045), 2924u);
  EXPECT_EQ(ProgramHelpTopic(2, 5270), 2935u);
  EXPECT_EQ(ProgramHelpTopic(2, 6090), 5002u);
  EXPECT_EQ(ProgramHelpTopic(2, 10020), 0u);
  EXPECT_EQ(ProgramHelpTopic(3, 6045), 0u);
  // Without the help file nothing is shown.
  EXPECT_EQ(ShowProgramHelp(nullptr, 6045, 2), 0);
  SetProgramHelpTables(nullptr, nullptr, nullptr);
}

// ---- the menu mode ------------------------------------------------------------------------

std::vector<int> gAskedModes;
int gChosenMode = 2;
int RecordChooser(int mode, TWindow*) {
  gAskedModes.push_back(mode);
  return gChosenMode;
}

// The first start (no settings file) asks once and shows the chosen menu; a start with a
// settings file keeps the stored mode without asking.
TEST_F(Application, FirstStartAsksTheMenuModeAndLaterStartsKeepIt) {
  RemoteQuor remote;
  SetFirstStartChooser(RecordChooser);
  gAskedModes.clear();
  struct Case {
    int chosen;
    std::vector<int> asked;  // the modes the chooser was asked with
    const char* caption;
    int menus;
  } cases[] = {
      {2, {1}, "Corvinaフォトレタッチ", 10},  // no settings file: asked with the factory mode
      {0, {}, "Corvinaフォトレタッチ", 10},   // the file keeps the full menu: not asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    gAskedModes.clear();
    gChosenMode = c.chosen;
    ResetSettingsToFactory();
    // The application frees the program folder when it ends.
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    const std::string prfPath = SettingsFilePath();
    {
      QuorAppl app;
      app.InitInstance();
      HWND frame = app.Frame()->HWindow;
      EXPECT_EQ(c.asked, gAskedModes);
      EXPECT_EQ(c.caption, Text(frame));
      EXPECT_EQ(c.menus, GetMenuItemCount(GetMenu(frame)));
      ASSERT_TRUE(TheClient->CanClose());
    }
    const auto prf = suitetest::ReadAll(prfPath);
    ASSERT_EQ(4726u, prf.size());
    EXPECT_EQ(2, prf[kPrfProgramOffset + 236]);
  }
  SetFirstStartChooser(nullptr);
}

// The dialog's radio buttons as the menu switch shows them, then the action on it.
std::string gRadiosShown;
enum class DialogAnswer { kPaint, kRetouch, kFull, kCancel } gDialogAnswer;
void CALLBACK AnswerMenuModeDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "Corvinaフォトレタッチ");
  if (!dialog || !IsWindowVisible(dialog) || !GetDlgItem(dialog, IDC_MENU_MODE_FULL)) return;
  KillTimer(nullptr, timer);
  gRadiosShown.clear();
  for (int id : {IDC_MENU_MODE_PAINT, IDC_MENU_MODE_RETOUCH, IDC_MENU_MODE_FULL})
    gRadiosShown += IsDlgButtonChecked(dialog, id) == BST_CHECKED ? '1' : '0';
  if (gDialogAnswer == DialogAnswer::kCancel) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const int radio = gDialogAnswer == DialogAnswer::kPaint     ? IDC_MENU_MODE_PAINT
                    : gDialogAnswer == DialogAnswer::kRetouch ? IDC_MENU_MODE_RETOUCH
                                                              : IDC_MENU_MODE_FULL;
  SendDlgItemMessageA(dialog, radio, BM_CLICK, 0, 0);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Application, MenuSwitchCommandChoosesTheMenuThroughItsDialog) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->HWindow;
  struct Case {
    DialogAnswer answer;
    const char* shownBefore;  // paint, retouch, full
    int mode;
    const char* caption;
    int menus;
  } cases[] = {
      {DialogAnswer::kFull, "010", 2, "Corvinaフォトレタッチ", 10},
      {DialogAnswer::kCancel, "001", 2, "Corvinaフォトレタッチ", 10},
      {DialogAnswer::kPaint, "001", 0, "Corvinaフォトレタッチ (簡易ペイント)", 6},
      {DialogAnswer::kRetouch, "100", 1, "Corvinaフォトレタッチ (簡易レタッチ)", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    gDialogAnswer = c.answer;
    gRadiosShown.clear();
    SetTimer(nullptr, 0, 30, AnswerMenuModeDialog);
    SendMessageA(frame, WM_COMMAND, CM_RTX_MENU_SWITCH, 0);
    EXPECT_EQ(c.shownBefore, gRadiosShown);
    EXPECT_EQ(c.mode, MenuMode());
    EXPECT_EQ(c.caption, Text(frame));
    EXPECT_EQ(c.menus, GetMenuItemCount(GetMenu(frame)));
  }
  // A value outside the three modes shows the full menu chosen; cancel answers it unchanged.
  gDialogAnswer = DialogAnswer::kCancel;
  SetTimer(nullptr, 0, 30, AnswerMenuModeDialog);
  EXPECT_EQ(7, ChooseMenuMode(7, app.Frame()));
  EXPECT_EQ("001", gRadiosShown);
  ASSERT_TRUE(TheClient->CanClose());
}

}  // namespace
