// Menus: TMenu wraps a menu handle (owned when the menu was loaded or made here, borrowed
// when taken from a window); TPopupMenu is a new pop-up menu that can be tracked.
#pragma once
#include <windows.h>
#include <string>

#include "platform/classlib/TModule.h"
#include "platform/classlib/TRect.h"

class TMenu {
 public:
  TMenu(HMENU handle, bool autoDelete = false) : handle_(handle), owned_(autoDelete) {}
  TMenu(TModule& module, TResId resId);
  virtual ~TMenu();
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  operator HMENU() const { return handle_; }
  HMENU GetHandle() const { return handle_; }
  bool IsOK() const { return handle_ != nullptr; }

  int GetMenuItemCount() const { return ::GetMenuItemCount(handle_); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(handle_, pos); }
  UINT GetMenuState(UINT idOrPos, UINT flags) const { return ::GetMenuState(handle_, idOrPos, flags); }
  std::string GetMenuString(UINT idOrPos, UINT flags) const;
  HMENU GetSubMenu(int pos) const { return ::GetSubMenu(handle_, pos); }
  // The position of the item with the id, or of the pop-up that holds it (-1: none).
  int FindItemPosition(UINT id, bool holdingPopup = false) const;
  bool AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr) {
    return ::AppendMenuA(handle_, flags, idOrPopup, text) != 0;
  }
  bool RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(handle_, item, flags) != 0; }
  bool DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(handle_, item, flags) != 0; }
  UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(handle_, item, flags); }
  UINT CheckMenuItem(UINT item, UINT flags) { return (UINT)::CheckMenuItem(handle_, item, flags); }
  // Gives the handle up (not destroyed by this object any more).
  HMENU Detach() { owned_ = false; return handle_; }

 protected:
  HMENU handle_;
  bool owned_;
};

class TPopupMenu : public TMenu {
 public:
  TPopupMenu() : TMenu(::CreatePopupMenu(), true) {}
  TPopupMenu(HMENU handle, bool autoDelete = false) : TMenu(handle, autoDelete) {}
  // Shows the menu at the screen point; with TPM_RETURNCMD answers the chosen command.
  int TrackPopupMenu(UINT flags, const TPoint& p, HWND owner, const TRect* excluded = nullptr) {
    (void)excluded;
    return ::TrackPopupMenu(handle_, flags, p.x, p.y, 0, owner, nullptr);
  }
};
