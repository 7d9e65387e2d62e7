// The ウィンドウ menu of the running program: the window list the MDI client keeps there is
// enabled, and choosing a picture's entry brings its window to the front.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr UINT kFirstWindowEntry = 0xFF10;  // the client's first child entry

// Whether the client comes to hold n document windows.
bool WaitForDocumentWindows(HWND client, int n, DWORD ms = driver::kWait) {
  return driver::WaitUntil([&] {
    int count = 0;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
    return count == n;
  }, ms);
}

TEST(RtxWindowMenu, EachOpenPicturesEntryIsEnabledAndBringsItsWindowToTheFront) {
  driver::ProgramFolder folder("rtxwindows");
  const std::string first = folder.File("一枚目.bmp"), second = folder.File("二枚目.bmp");
  rtxjourney::WritePhoto(first, 80, 60, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 40; });
  rtxjourney::WritePhoto(second, 80, 60, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 200; });
  driver::Program rtx(folder, "RTX.EXE", "\"" + first + "\" \"" + second + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.frame);
  HWND client = driver::FindChild(open.frame, "MDIClient");
  ASSERT_TRUE(WaitForDocumentWindows(client, 2));
  rtx.WaitIdle();
  auto active = [&] { return (HWND)SendMessageA(client, WM_MDIGETACTIVE, 0, 0); };
  ASSERT_EQ(0u, driver::Text(active()).find("二枚目.bmp")) << driver::Text(active());

  // Both pictures are listed, each entry enabled.
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(open.frame);
  std::vector<std::string> listed;
  for (UINT id = kFirstWindowEntry; id < kFirstWindowEntry + 2; ++id) {
    const driver::MenuItem* item = driver::FindMenuItem(menus, id);
    ASSERT_NE(nullptr, item) << "entry " << id - kFirstWindowEntry + 1;
    EXPECT_TRUE(item->enabled) << item->PathText();
    listed.push_back(item->path.back());
  }
  ASSERT_EQ(2u, listed.size());
  // The entry of the picture behind ("&1 一枚目.bmp") chosen by its key brings it forward.
  const int behind = listed[0].find("一枚目.bmp") != std::string::npos ? 1 : 2;
  ASSERT_NE(std::string::npos, listed[behind - 1].find("一枚目.bmp")) << listed[0] << " / " << listed[1];
  driver::ChooseMenu(open.frame, "W" + std::to_string(behind));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(active()).find("一枚目.bmp") == 0; }))
      << driver::Text(active());
  EXPECT_EQ(active(), GetWindow(client, GW_CHILD)) << "its window is in front";
  driver::Shot::OfScreen().Save("rtx-window-menu-second-entry");

  // The picture in front changed by イメージ › 左90度回転: its caption takes the change mark,
  // and its entry reads the caption as it is now, not as it was when the window opened.
  driver::ChooseMenu(open.frame, "IL");
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(active()) == "一枚目.bmp *"; }))
      << driver::Text(active());
  rtx.WaitIdle();
  const std::vector<driver::MenuItem> after = driver::ReadMenus(open.frame);
  const driver::MenuItem* changed = driver::FindMenuItem(after, kFirstWindowEntry + behind - 1);
  ASSERT_NE(nullptr, changed);
  EXPECT_EQ("&" + std::to_string(behind) + " 一枚目.bmp *", changed->path.back());
  // The other picture brought forward, then the changed one by its entry again.
  const int other = 3 - behind;
  driver::ChooseMenu(open.frame, "W" + std::to_string(other));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(active()).find("二枚目.bmp") == 0; }))
      << driver::Text(active());
  driver::ChooseMenu(open.frame, "W" + std::to_string(behind));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(active()) == "一枚目.bmp *"; }))
      << driver::Text(active());
  driver::Shot::OfScreen().Save("rtx-window-menu-changed-entry");
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
}

// Ten pictures open: the client lists nine of them and "ウィンドウの一覧(M)..." for the rest,
// every one of these entries enabled; the list lists all ten, and the tenth chosen there
// comes to the front.
TEST(RtxWindowMenu, WithTenPicturesTheNineEntriesAndTheListAreEnabled) {
  driver::ProgramFolder folder("rtxtenwindows");
  std::string arguments;
  for (int i = 1; i <= 10; ++i) {
    const std::string photo = folder.File("photo" + std::to_string(i) + ".bmp");
    rtxjourney::WritePhoto(photo, 40, 30, [i](int, int, unsigned char* p) { p[0] = p[1] = p[2] = (unsigned char)(i * 20); });
    arguments += (arguments.empty() ? "\"" : " \"") + photo + "\"";
  }
  driver::Program rtx(folder, "RTX.EXE", arguments);
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.frame);
  HWND client = driver::FindChild(open.frame, "MDIClient");
  ASSERT_TRUE(WaitForDocumentWindows(client, 10, 60000)) << driver::DescribeWindows(open.frame);
  rtx.WaitIdle();
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(open.frame);
  for (UINT id = kFirstWindowEntry; id < kFirstWindowEntry + 9; ++id) {
    const driver::MenuItem* item = driver::FindMenuItem(menus, id);
    ASSERT_NE(nullptr, item) << "entry " << id - kFirstWindowEntry + 1;
    EXPECT_TRUE(item->enabled) << item->PathText();
    EXPECT_EQ(0u, item->path.back().find("&" + std::to_string(id - kFirstWindowEntry + 1) + " photo")) << item->PathText();
  }
  const driver::MenuItem* more = driver::FindMenuItem(menus, kFirstWindowEntry + 9);
  ASSERT_NE(nullptr, more) << "the entry for the rest";
  EXPECT_TRUE(more->enabled) << more->PathText();
  EXPECT_EQ("ウィンドウの一覧(&M)...", more->path.back());
  EXPECT_EQ(nullptr, driver::FindMenuItem(menus, kFirstWindowEntry + 10)) << "no tenth picture's own entry";
  driver::Shot::OfScreen().Save("rtx-window-menu-ten");

  // The picture without an entry of its own, put behind another first when it is in front,
  // is chosen in ウィンドウの一覧(M)...'s list by a double click: it comes to the front.
  std::vector<std::string> entries;
  for (UINT id = kFirstWindowEntry; id < kFirstWindowEntry + 9; ++id)
    if (const driver::MenuItem* item = driver::FindMenuItem(menus, id)) entries.push_back(item->path.back());
  std::string tenth;
  for (int i = 1; i <= 10 && tenth.empty(); ++i) {
    const std::string name = "photo" + std::to_string(i) + ".bmp";
    if (std::none_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.substr(e.find(' ') + 1) == name; }))
      tenth = name;
  }
  ASSERT_FALSE(tenth.empty()) << "every picture has an entry";
  auto active = [&] { return (HWND)SendMessageA(client, WM_MDIGETACTIVE, 0, 0); };
  if (driver::Text(active()) == tenth) {
    driver::ChooseMenu(open.frame, "W1");
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(active()) != tenth; })) << driver::Text(active());
    rtx.WaitIdle();
  }
  driver::ChooseMenu(open.frame, "WM");
  HWND chooser = rtx.WaitForWindow("#32770");
  ASSERT_NE(nullptr, chooser) << driver::DescribeWindows(open.frame);
  HWND list = driver::FindChild(chooser, "ListBox");
  ASSERT_NE(nullptr, list) << driver::DescribeWindows(chooser);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-window-menu-list");
  const int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  EXPECT_EQ(10, count) << "every picture listed";
  // The list's texts are read as the list keeps them (wide), which a message across the
  // processes carries.
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i) {
    wchar_t text[MAX_PATH] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < MAX_PATH) SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
    if (std::wstring(tenth.begin(), tenth.end()) == text) at = i;
  }
  ASSERT_LE(0, at) << tenth << " in the list";
  // Its row, scrolled into sight.
  const int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0), height = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  RECT shown{};
  GetClientRect(list, &shown);
  ASSERT_TRUE(at >= top && (at - top + 1) * height <= shown.bottom) << "row " << at << " from row " << top;
  driver::DoubleClick(list, POINT{20, (at - top) * height + height / 2});
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); })) << "the list goes";
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(active()) == tenth; }))
      << driver::Text(active()) << driver::Shot::OfScreen().Save("rtx-window-menu-list-chosen");
  EXPECT_EQ(active(), GetWindow(client, GW_CHILD)) << "its window is in front";
  driver::Shot::OfScreen().Save("rtx-window-menu-tenth-in-front");
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
}

}  // namespace
