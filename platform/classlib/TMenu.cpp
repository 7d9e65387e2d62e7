/*
 * Loads menus from module resources, destroys the ones it owns, and searches a menu tree for a
 * command id.
 */
#include "platform/classlib/TMenu.h"

TMenu::TMenu(TModule& module, TResId resId) : handle_(module.LoadMenu(resId)), owned_(true) {}

TMenu::~TMenu() {
  if (owned_ && handle_) ::DestroyMenu(handle_);
}

std::string TMenu::GetMenuString(UINT idOrPos, UINT flags) const {
  char buf[256] = {};
  int n = ::GetMenuStringA(handle_, idOrPos, buf, sizeof buf, flags);
  return std::string(buf, n > 0 ? n : 0);
}

int TMenu::FindItemPosition(UINT id, bool holdingPopup) const {
  int count = GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    if (GetMenuItemID(i) == id) return i;
    if (holdingPopup) {
      HMENU sub = GetSubMenu(i);
      // The temporary wrapper borrows the submenu's handle, so its destructor does not destroy it.
      if (sub && TMenu(sub).FindItemPosition(id, true) >= 0) return i;
    }
  }
  return -1;
}
