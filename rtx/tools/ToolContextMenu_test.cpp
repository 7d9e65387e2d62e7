// The selection tool's shortcut menu as it is loaded: "透明(&T)..." for the transparency
// dialog, and no access key twice among the items of the menu.
#include "rtx/tools/ToolContextMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string ItemText(HMENU menu, UINT id) {
  char text[128] = "";
  ::GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

TEST(SelectionShortcutMenu, TransparencyHasItsOwnAccessKey) {
  MenuIconSlots icons;
  HMENU menu = LoadToolContextMenu(::GetModuleHandleA(nullptr), kSelectionMenuFull, icons);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("透明(&T)...", ItemText(menu, 137));
  std::map<char, std::string> keys;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    ::GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    const std::string item = text;
    const size_t amp = item.find('&');
    if (amp == std::string::npos || amp + 1 >= item.size()) continue;
    const char key = (char)::toupper((unsigned char)item[amp + 1]);
    EXPECT_TRUE(keys.emplace(key, item).second) << item << " and " << keys[key] << " share " << key;
  }
  ::DestroyMenu(menu);
}

}  // namespace
