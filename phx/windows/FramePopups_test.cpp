// The main window's pop-ups drawn with pictures and the greying of its submenus, on the
// program's own menu resource.
#include "phx/windows/FramePopups.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

// The sort pop-up (12 of menu 3) made owner-drawn: every item measures as the menu's
// height (at least 24) and half a height per byte of its text plus 24, and draws its
// picture left of the text.
TEST(FramePopups, SortItemsAreMeasuredAndDrawnWithTheirPictures) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3));
  ASSERT_NE(nullptr, menu);
  HMENU popup = GetSubMenu(menu, 12);
  ASSERT_NE(nullptr, popup);
  ASSERT_EQ(7, GetMenuItemCount(popup));
  PrepareOwnerDrawMenu(popup, kSortPopup);
  const int height = GetSystemMetrics(SM_CYMENU) > 24 ? GetSystemMetrics(SM_CYMENU) : 24;
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {{10121, "名前順"}, {10123, "ファイルサイズ順"}, {10131, "撮影日付順"}};
  for (const Case& c : cases) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoA(popup, c.id, FALSE, &info)) << c.id;
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << c.id;
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemID = c.id;
    m.itemData = info.dwItemData;
    ASSERT_TRUE(MeasureFramePopupItem(m)) << c.id;
    EXPECT_EQ((UINT)height, m.itemHeight) << c.id;
    EXPECT_EQ((UINT)(height * (int)std::strlen(c.text) / 2 + 24), m.itemWidth) << c.id;

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 200, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemID = c.id;
    d.itemData = info.dwItemData;
    d.hDC = dc;
    d.rcItem = RECT{0, 0, 200, height};
    ASSERT_TRUE(DrawFramePopupItem(d)) << c.id;
    const COLORREF background = GetPixel(dc, 195, 2);  // right of the text
    int picture = 0;
    for (int y = height / 2 - 8; y < height / 2 + 8; ++y)
      for (int x = 10; x < 28; ++x) picture += GetPixel(dc, x, y) != background;
    EXPECT_GT(picture, 20) << c.id << ": the picture is drawn";
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
  }
  // Items of other menus are not ours.
  MEASUREITEMSTRUCT other{};
  other.CtlType = ODT_MENU;
  other.itemData = 12345;
  EXPECT_FALSE(MeasureFramePopupItem(other));
  DestroyMenu(menu);
}

// The View menu's sort submenu follows the pane's entries; the File menu's print submenu
// too, and its tree submenu the tree's focus; a pop-up of no main menu is left alone.
TEST(FramePopups, SubmenusAreGreyedByWhatTheyActOn) {
  auto popupWith = [](UINT own, UINT held) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, own, "own");
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, held, "held");
    AppendMenuA(popup, MF_POPUP, (UINT_PTR)sub, "sub");
    return popup;
  };
  auto subEnabled = [](HMENU popup) { return !(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED); };
  struct Case {
    UINT own, held;
    SubmenuState state;
    bool enabled;
  } cases[] = {
      {10451, 10121, {false, false, false, false}, false},
      {10451, 10121, {false, true, false, false}, true},
      {24310, 24337, {false, false, false, false}, false},
      {24310, 24337, {false, true, false, false}, true},
      {24310, 14001, {true, false, false, false}, true},
      {10093, 10541, {false, true, false, false}, false},
      {10093, 10541, {false, true, true, false}, true},
      {10093, 10601, {false, true, true, false}, false},
      {10093, 10601, {false, true, true, true}, true},
      {10001, 10121, {false, false, false, false}, true},  // not a main menu: unchanged
  };
  for (const Case& c : cases) {
    HMENU popup = popupWith(c.own, c.held);
    EnableMainSubmenus(popup, c.state);
    EXPECT_EQ(c.enabled, subEnabled(popup)) << c.own << " holding " << c.held;
    DestroyMenu(popup);
  }
}

}  // namespace
