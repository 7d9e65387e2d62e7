/*
 * Exercises the window services with real windows, menus and the mouse pointer. Tests that need an
 * application link install one from a local record and set it back to null at the end, because the
 * link would otherwise outlast the test and other tests expect to start without it. Placement at
 * the cursor depends on the display settling, so a helper repeats each move until the position
 * reads back steadily.
 */
#include "albumbase/PhxWindowServices.h"

#include <gtest/gtest.h>

#include "albumbase/PhxAppLink.h"

TEST(PhxWindowServices, UserInputMessages) {
  for (UINT m : {0x100u, 0x108u, 0x200u, 0x209u, 0xA0u, 0xA9u, 0x111u, 0x112u})
    EXPECT_TRUE(IsUserInputMessage(m)) << m;
  for (UINT m : {0x0Fu, 0x109u, 0x20Au, 0x113u, 0xAAu, 0x9Fu, 0x1FFu})
    EXPECT_FALSE(IsUserInputMessage(m)) << m;
}

TEST(PhxWindowServices, SwitchValues) {
  // Three of these count as switches: the program name is skipped and the path begins with a
  // letter.
  char a0[] = "PHX.EXE", a1[] = "/setup", a2[] = "C:\\表.ini", a3[] = "-mi", a4[] = "/last";
  char* argv[] = {a0, a1, a2, a3, a4};
  CmdArgs args(5, argv);
  EXPECT_EQ(CountSwitches(args), 3);
  EXPECT_STREQ(GetSwitchValue(args, "setup"), "C:\\表.ini");
  EXPECT_STREQ(GetSwitchValue(args, "mi"), "/last");
  EXPECT_EQ(GetSwitchValue(args, "last"), nullptr);  // the last argument has no value
  EXPECT_EQ(GetSwitchValue(args, "SETUP"), nullptr);  // compared with case
}

TEST(PhxWindowServices, MenuLookups) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu(), edit = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 100, "開く");
  AppendMenuA(file, MF_STRING, 101, "閉じる");
  AppendMenuA(edit, MF_STRING, 200, "コピー");
  // Id 100 is now in both popups, so the look-up through the bar must give the first one, position
  // 0.
  AppendMenuA(edit, MF_STRING, 100, "again");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "ファイル");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)edit, "編集");
  EXPECT_EQ(FindMenuItemPos(edit, 100), 1);
  EXPECT_EQ(FindMenuItemPos(edit, 999), -1);
  EXPECT_EQ(FindSubMenuPos(bar, 200), 1);
  EXPECT_EQ(FindSubMenuPos(bar, 100), 0);
  EXPECT_EQ(FindSubMenuPos(bar, 999), -1);
  EXPECT_EQ(FindMainMenuPopup(100), nullptr);  // no main window yet

  // Static, so that the lambda below can use it without a capture.
  static HWND main;
  main = CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, bar,
                       nullptr, nullptr);
  PhxAppLink link;
  link.title = "t";
  link.mainWindow = [] { return main; };
  SetAppLink(&link);
  EXPECT_EQ(FindMainMenuPopup(200), edit);
  // Unset while link still exists; the menu bar and its popups are then destroyed with the window
  // they belong to.
  SetAppLink(nullptr);
  DestroyWindow(main);
}

TEST(PhxWindowServices, CurrentNodeFallsBackToTheRootGroup) {
  // Starts false, so the check for true proves that the function wrote it.
  bool root = false;
  EXPECT_EQ(GetCurrentNodeId(&root), 0x100000u);
  EXPECT_TRUE(root);
  PhxAppLink link;
  link.currentNodeId = [](bool* isRoot) {
    *isRoot = false;
    return (uint32_t)0x200003;
  };
  SetAppLink(&link);
  EXPECT_EQ(GetCurrentNodeId(&root), 0x200003u);
  EXPECT_FALSE(root);
  SetAppLink(nullptr);
}

// Moves the pointer and waits until the display's echo of earlier moves has come and gone,
// so that the position read next is the one asked for.
static void MovePointerSettled(int x, int y) {
  // Counts matching readings in a row; a miss starts again from 0. Three end the loop, and 50
  // rounds of 20 ms limit the wait to about a second, after which the helper returns without
  // reporting a failure.
  int steady = 0;
  for (int round = 0; round < 50 && steady < 3; ++round) {
    SetCursorPos(x, y);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(20);
    POINT p;
    steady = GetCursorPos(&p) && p.x == x && p.y == y ? steady + 1 : 0;
  }
}

TEST(PhxWindowServices, WorkAreaAndPlacementAtTheCursor) {
  RECT area;
  GetWorkArea(area);
  EXPECT_GT(area.right - area.left, 0);
  EXPECT_GT(area.bottom - area.top, 0);
  HWND w = CreateWindowA("STATIC", "p", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  MovePointerSettled(5, 5);  // near the corner: kept on the screen
  PlaceWindowAtCursor(w);
  RECT r;
  GetWindowRect(w, &r);
  // 5 - 150 and 5 - 100 are both negative, so each coordinate is raised to 0.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 300);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  MovePointerSettled(sw - 2, sh - 2);
  PlaceWindowAtCursor(w);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right, sw);
  EXPECT_EQ(r.bottom, sh);
  DestroyWindow(w);
}

TEST(PhxWindowServices, CommonControlsVersion) {
  // The system's library tells its version; read by full path from the system folder.
  EXPECT_FALSE(IsCommonControlsBefore470());
  EXPECT_GE(CommonControlsMajorVersion(), 5);
  // major starts at 0, so finding 4 afterwards shows that a failed read writes the default too.
  int major = 0, minor = 0;
  // A library without the version export stays at 4.0.
  EXPECT_FALSE(ReadLibraryVersion(SystemLibraryPath("kernel32.dll").c_str(), major, minor));
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 0);
  EXPECT_FALSE(ReadLibraryVersion("C:\\no\\such.dll", major, minor));
}
