// Menu items drawn with icons: the main frame's Edit menu transform items (mirror up and
// down, left and right, slide, trapezoid, free shape) and the placement positions of the
// tools' context menu, each owner-drawn with an item number 0-15 that names both its icon
// and its text; other menus (the layer palette's alignments) draw theirs with an icon and
// a text of their own.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"

// The sixteen icons (20 x 20 on white), loaded from the program's resources on first use
// and deleted with the object.
class MenuIconSlots {
 public:
  MenuIconSlots() = default;
  ~MenuIconSlots();
  MenuIconSlots(const MenuIconSlots&) = delete;
  MenuIconSlots& operator=(const MenuIconSlots&) = delete;

  // Loads every empty slot: 0-4 from bitmaps 5065-5069, 5-15 from 10110-10120.
  void Load(HINSTANCE module);
  HBITMAP Slot(uintptr_t n) const { return n < kCount ? slots_[n].Get() : nullptr; }
  static constexpr uintptr_t kCount = 16;

 private:
  ScopedGdiObject<HBITMAP> slots_[kCount];
};

// The text of item number n ("上下" .. "中央"), or null past the last.
const char* IconMenuItemText(uintptr_t n);
// Makes the transform commands (10061, 10060, 22, 23, 24) anywhere in the menu and its
// sub-menus owner-drawn with item numbers 0-4, and loads the icons. Returns how many
// items it found.
int MakeIconMenuItems(HMENU menu, MenuIconSlots& icons, HINSTANCE module);

// WM_MEASUREITEM: height max(menu bar height, 24); width height x text bytes / 2 + 24.
void MeasureIconMenuItem(MEASUREITEMSTRUCT& item);
void MeasureIconMenuItem(MEASUREITEMSTRUCT& item, const char* text);
// WM_DRAWITEM: the menu or highlight ground (less one pixel at left and top), the icon at
// (left + 8, middle - 10) ANDed onto it (ORed when selected), the text from left + 32; a
// greyed item's text embossed in the highlight-text colour one pixel right and down.
void DrawMenuItemWithIcon(const DRAWITEMSTRUCT& item, const MenuIconSlots& icons);
// The same for an item with its own icon (20 x 20 on white, or none) and text.
void DrawMenuItemWithIcon(const DRAWITEMSTRUCT& item, HBITMAP icon, const char* text);
