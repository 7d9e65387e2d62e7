// Save As through its entry point on a system without the Explorer-style dialogs: the
// old-style save dialog driven through its messages while it runs.
#include "rtx/files/SaveImageDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/files/FormatHost.h"

namespace {

struct OldSaveRun {
  std::string folder, sub;
  // The next step to play. It advances only on a timer tick that finds the dialog open.
  int step = 0;
  std::vector<std::string> log;
};
// A timer callback gets no pointer of the caller's, so the run is reached through this global. The
// test sets it before starting the timer and clears it after stopping the timer.
OldSaveRun* gRun = nullptr;

std::string Text(HWND dialog, int id) {
  char text[MAX_PATH * 2] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string CurrentFolder() {
  char dir[MAX_PATH * 2] = {};
  ::GetCurrentDirectoryA(MAX_PATH, dir);
  std::string s = dir;
  AppendBackslash(s);
  return s;
}

// ShowSaveImageDialog blocks the test, so this callback, dispatched by the dialog's own message
// loop, plays the user one step per tick. Changes whose result is logged at once are sent; the
// folder button and OK are posted, so the callback can return before the menu opens or the dialog
// closes.
void CALLBACK DriveOldSave(HWND, UINT, UINT_PTR, DWORD) {
  OldSaveRun& run = *gRun;
  HWND h = suitetest::ThreadWindow(nullptr, "名前を付けて保存");
  if (!h) return;
  switch (run.step++) {
    case 0: {
      run.log.push_back("start " + Text(h, 1152) + " title " + Text(h, IDC_IMGDLG_TITLE_EDIT) +
                        (::IsWindowEnabled(::GetDlgItem(h, IDC_IMGDLG_TITLE_EDIT)) ? " on" : " off") +
                        ((::GetWindowLongA(::GetDlgItem(h, 1038), GWL_STYLE) & WS_VISIBLE) ? " help" : " nohelp"));
      // A new file type: what the platform tells the hook of a choice in the type list.
      ::SetDlgItemTextA(h, 1152, "IMAGE.BMP");
      ::SendMessageA(h, FileDialogSelChangedMessage(), 1136, MAKELPARAM(0, 0));
      run.log.push_back("type " + Text(h, 1152));
      ::SetDlgItemTextA(h, 1152, "a.QRP");
      // The recent folders pop up from the folder button.
      ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_IMGDLG_FOLDER_BUTTON, BN_CLICKED),
                     (LPARAM)::GetDlgItem(h, IDC_IMGDLG_FOLDER_BUTTON));
      break;
    }
    case 1: {
      // The recent-folder menu is open by now and its loop still dispatches the timer. #32768 is
      // the platform's window class for menus. With no popup found, the log gets -1 instead of a
      // count.
      HWND popup = suitetest::ThreadWindow("#32768");
      HMENU menu = popup ? (HMENU)::SendMessageA(popup, MN_GETHMENU, 0, 0) : nullptr;
      run.log.push_back("menu " + std::to_string(menu ? ::GetMenuItemCount(menu) : -1));
      if (menu) ::EndMenu();
      ::PostMessageA(h, WM_COMMAND, 10022, 0);  // the sub folder
      break;
    }
    case 2:
      // CurrentFolder ends in a backslash and run.folder is its prefix, so the cut leaves only the
      // part below the temporary folder. The name must have survived the change of folder.
      run.log.push_back("in " + CurrentFolder().substr(run.folder.size()) + " name " + Text(h, 1152));
      ::SetDlgItemTextA(h, IDC_IMGDLG_TITLE_EDIT, "新しい見出し");
      ::SetDlgItemTextA(h, 1152, "photo");  // no extension: the type's comes with OK
      ::PostMessageA(h, WM_COMMAND, IDOK, 0);
      break;
    default: break;
  }
}

TEST(SaveImageDialog, TheOldDialogAddsTheTypesExtensionMovesThroughRecentFoldersAndKeepsTheTitle) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  suitetest::TempFolder folder("旧保存");
  OldSaveRun run;
  run.folder = folder.Path() + "\\";
  run.sub = folder.Path() + "\\下";
  ASSERT_TRUE(::CreateDirectoryA(run.sub.c_str(), nullptr));
  // Picking a folder moves the process's current directory. It is put back after the dialog, since
  // Windows does not remove a directory that is some process's current one.
  char startDir[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, startDir);
  RecentListBase recent("SaveDlgTestFolders");
  recent.Clear();
  recent.Add((run.sub + "\\").c_str());
  ImageFolderState folders;
  folders.recentFolders = &recent;
  // 0 forces the old-style dialog on a system that has the newer one; the call with -1 after the
  // dialog ends the forcing.
  ForceExplorerDialogs(0);
  gRun = &run;
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%sa.xyz", run.folder.c_str());  // no writer: a.QRP
  char title[64] = "見出し";
  UINT_PTR timer = ::SetTimer(nullptr, 0, 250, DriveOldSave);
  const int result = ShowSaveImageDialog(nullptr, path, title, folders);
  ::KillTimer(nullptr, timer);
  gRun = nullptr;
  ForceExplorerDialogs(-1);
  ::SetCurrentDirectoryA(startDir);
  DestroyConverterList();
  EXPECT_EQ(1, result);
  EXPECT_EQ(run.sub + "\\photo.qrp", path);
  EXPECT_STREQ("新しい見出し", title);
  // The sub folder is in front because OK adds the chosen file's folder to the list.
  EXPECT_EQ(run.sub + "\\", std::string(recent.Get(0) ? recent.Get(0) : ""));
  EXPECT_EQ(run.log, (std::vector<std::string>{"start a.QRP title 見出し on help", "type IMAGE.qrp",
                                               "menu 1", "in 下\\ name a.QRP"}));
  recent.Clear();
}

}  // namespace
