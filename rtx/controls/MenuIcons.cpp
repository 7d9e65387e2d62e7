/*
 * Turns five menu commands into owner-drawn items with an icon and a text, and measures and paints
 * them. MakeIconMenuItems stores an item number in each menu item and loads the bitmaps; Windows
 * hands that number back as itemData when the item is measured or drawn, and it picks both the
 * text and the bitmap slot. The overloads that take an icon and a text directly serve items
 * outside this numbering.
 */
#include "rtx/controls/MenuIcons.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"

namespace {

const char* const kTexts[MenuIconSlots::kCount] = {
    "上下", "左右", "ｽﾗｲﾄﾞ", "台形", "自由な形", "左上", "右上", "左下",
    "右下", "左端", "右端", "上端", "下端", "左右中央", "上下中央", "中央"};

// The position here is the item number, so the order must match the first five entries of kTexts.
const UINT kTransformCommands[] = {10061, 10060, 22, 23, 24};

// Makes the command owner-drawn with its item number, wherever it sits in the menu tree.
bool MakeOwnerDrawn(HMENU menu, UINT command, uintptr_t number) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Submenus are searched depth first, and an entry that opens one is never itself taken for the
    // command.
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      if (MakeOwnerDrawn(sub, command, number)) return true;
      continue;
    }
    if (::GetMenuItemID(menu, i) != command) continue;
    // ModifyMenu replaces all of the item's flags, so its greyed and checked state is read first
    // and passed back in.
    const UINT state = ::GetMenuState(menu, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ::ModifyMenuA(menu, (UINT)i, MF_BYPOSITION | MF_OWNERDRAW | state, command,
                  reinterpret_cast<LPCSTR>(number));
    return true;
  }
  return false;
}

}  // namespace

MenuIconSlots::~MenuIconSlots() = default;

void MenuIconSlots::Load(HINSTANCE module) {
  for (uintptr_t n = 0; n < kCount; ++n) {
    // Filled slots are kept, so a repeated call loads only what is still missing.
    if (slots_[n]) continue;
    // The bitmaps come in two runs: items 0 to 4 use 5065 to 5069, and later ones start at 10110,
    // so item 7 is 10112.
    const int id = n < 5 ? 5065 + (int)n : 10110 + (int)n - 5;
    slots_[n].Reset(static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0)));
  }
}

const char* IconMenuItemText(uintptr_t n) { return n < MenuIconSlots::kCount ? kTexts[n] : nullptr; }

// Returns how many of the five commands were found. A null menu gives 0 and loads no icons.
int MakeIconMenuItems(HMENU menu, MenuIconSlots& icons, HINSTANCE module) {
  if (!menu) return 0;
  int found = 0;
  for (uintptr_t n = 0; n < 5; ++n) found += MakeOwnerDrawn(menu, kTransformCommands[n], n) ? 1 : 0;
  icons.Load(module);
  return found;
}

void MeasureIconMenuItem(MEASUREITEMSTRUCT& item) { MeasureIconMenuItem(item, IconMenuItemText(item.itemData)); }

void MeasureIconMenuItem(MEASUREITEMSTRUCT& item, const char* text) {
  // At least 24 pixels, which leaves room for the 20-pixel icon.
  const int height = std::max(::GetSystemMetrics(SM_CYMENU), 24);
  item.itemHeight = (UINT)height;
  // Half the height for each byte of text, plus 24: 4 bytes at height 24 give 24 * 4 / 2 + 24 =
  // 72.
  item.itemWidth = (UINT)(height * (int)(text ? std::strlen(text) : 0) / 2 + 24);
}

void DrawMenuItemWithIcon(const DRAWITEMSTRUCT& item, const MenuIconSlots& icons) {
  DrawMenuItemWithIcon(item, icons.Slot(item.itemData), IconMenuItemText(item.itemData));
}

void DrawMenuItemWithIcon(const DRAWITEMSTRUCT& item, HBITMAP icon, const char* text) {
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool greyed = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const RECT ground{r.left + 1, r.top + 1, r.right, r.bottom};
  ::FillRect(dc, &ground, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  const int middle = (r.top + r.bottom) / 2;
  if (icon) {
    // The raster operation stands in for a mask. SRCAND lets the menu colour show through the
    // icon's white pixels; SRCPAINT on a selected item lets the highlight show through the black
    // ones.
    if (const ScopedCreateDC memory(::CreateCompatibleDC(dc)); memory) {
      const ScopedSelectObject iconSelected(memory.Get(), icon);
      ::BitBlt(dc, r.left + 8, middle - 10, 20, 20, memory.Get(), 0, 0, selected ? SRCPAINT : SRCAND);
    }
  }
  if (!text) return;
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc, &metrics);
  const int top = middle - metrics.tmHeight / 2;
  const int len = (int)std::strlen(text);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::GetTextColor(dc);
  // Greyed text looks engraved: a light copy one pixel right and down, then the grey text over it
  // from the TextOut shared by both branches.
  if (greyed) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::TextOutA(dc, r.left + 33, top + 1, text, len);
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  } else {
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  ::TextOutA(dc, r.left + 32, top, text, len);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
}
