/*
 * Makes menu items owner-drawn and answers the window's requests to measure and draw them.
 * PrepareOwnerDrawMenu packs a tag, a kind and a table index into an item's data; the measure and
 * draw functions unpack it to reach the same table row, so an item must go through
 * PrepareOwnerDrawMenu before they accept it. The data is a plain number, so nothing has to be
 * freed with the menu. Separately, EnableMainSubmenus recognises a pop-up and its submenus by the
 * commands they hold, so their positions may change.
 */
#include "phx/windows/FramePopups.h"

#include <algorithm>
#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxIds.h"
#include "platform/Scoped.h"

namespace {

constexpr WORD kMenuResource = 3;
// Zero-based positions in the loaded menu, indexed by kind, so the effects' 13 comes first.
constexpr int kPopupOfKind[2] = {13, 12};
// Item data of our items: a tag, the kind and the index in its list.
constexpr ULONG_PTR kItemTag = 0x50580000;

struct PopupItem {
  UINT command;
  const char* text;
  // Bitmap resource id, loaded afresh at each draw.
  int bitmap;
};
constexpr PopupItem kEffects[] = {
    {CM_ADJUST_AUTO_LEVEL, "自動明るさ補正", 118}, {CM_ADJUST_COLOUR, "写真調整", 119},     {CM_ADJUST_SHARPEN_EDGES, "シャープ細かく", 120},
    {CM_ADJUST_RESIZE, "画像の拡大縮小", 121}, {CM_ADJUST_HISTOGRAM, "レベル補正", 122},   {CM_ADJUST_TONE_CURVE, "トーンカーブ補正", 123},
    {CM_ADJUST_VARIATIONS, "バリエーション", 124}, {CM_ADJUST_WHITE_BALANCE, "ホワイトバランス", 125},
};
// An index must fit in the low byte of the item data, so a table can have at most 256 rows.
constexpr PopupItem kSorts[] = {
    {CM_SORT_NAME, "名前順", 107},       {CM_SORT_TYPE, "種類順", 112},           {CM_SORT_DATE, "日付順", 113}, {CM_SORT_COLOURS, "色数順", 114},
    {CM_SORT_PICTURE_SIZE, "画像サイズ順", 115}, {CM_SORT_FILE_SIZE, "ファイルサイズ順", 116}, {CM_SORT_SHOOTING_DATE, "撮影日付順", 117},
};

// A kind other than kSortPopup counts as effects here and in ListItem, so size and row come from
// the same table.
int ListSize(int kind) { return kind == kSortPopup ? static_cast<int>(std::size(kSorts)) : static_cast<int>(std::size(kEffects)); }
const PopupItem& ListItem(int kind, int i) { return kind == kSortPopup ? kSorts[i] : kEffects[i]; }

// The range check keeps ListItem inside its table; kind and index mean something only when this
// returns true.
bool Decode(ULONG_PTR data, int& kind, int& index) {
  if ((data & 0xFFFF0000) != kItemTag) return false;
  kind = static_cast<int>((data >> 8) & 0xFF);
  index = static_cast<int>(data & 0xFF);
  return (kind == kEffectsPopup || kind == kSortPopup) && index < ListSize(kind);
}

int ItemHeight() { return std::max(24, ::GetSystemMetrics(SM_CYMENU)); }

// The position of the first pop-up of the menu that holds the command.
int SubmenuHolding(HMENU menu, UINT id) {
  // On failure the count is -1, so the loop is skipped and -1 is returned.
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i))
      if (::GetMenuState(sub, id, MF_BYCOMMAND) != 0xFFFFFFFF) return i;
  return -1;
}

// Looks at direct items only: GetMenuItemID gives -1 for an item that opens a submenu.
bool Holds(HMENU menu, UINT id) {
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (::GetMenuItemID(menu, i) == id) return true;
  return false;
}

// An item that opens a submenu is addressed by position; when no submenu holds the command,
// nothing changes.
void EnableHolder(HMENU menu, UINT id, bool on) {
  const int pos = SubmenuHolding(menu, id);
  if (pos >= 0) ::EnableMenuItem(menu, static_cast<UINT>(pos), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void PrepareOwnerDrawMenu(HMENU menu, int kind) {
  if (!menu) return;
  for (int i = 0; i < ListSize(kind); ++i) {
    const PopupItem& item = ListItem(kind, i);
    const UINT state = ::GetMenuState(menu, item.command, MF_BYCOMMAND);
    // The menu need not hold the whole table; absent commands are skipped.
    if (state == 0xFFFFFFFF) continue;
    // Row 2 of the sorts gives 0x50580102. With MF_OWNERDRAW the text argument carries this value,
    // which comes back as itemData. The call sets the item's flags anew, so greying is passed on.
    const ULONG_PTR data = kItemTag | (static_cast<ULONG_PTR>(kind) << 8) | static_cast<ULONG_PTR>(i);
    ::ModifyMenuA(menu, item.command, MF_BYCOMMAND | MF_OWNERDRAW | (state & (MF_GRAYED | MF_DISABLED)),
                  item.command, reinterpret_cast<const char*>(data));
  }
}

void ShowFramePopupMenu(int kind) {
  HWND main = GetMainWindowHandle();
  HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kMenuResource));
  if (!menu) return;
  // Without a main window nothing is shown, but the menu is still destroyed, and the pop-up with
  // it.
  if (HMENU popup = main ? ::GetSubMenu(menu, kPopupOfKind[kind == kSortPopup ? 1 : 0]) : nullptr) {
    PrepareOwnerDrawMenu(popup, kind);
    POINT p;
    ::GetCursorPos(&p);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, p.x, p.y, 0, main, nullptr);
  }
  ::DestroyMenu(menu);
}

bool MeasureFramePopupItem(MEASUREITEMSTRUCT& m) {
  int kind, index;
  if (m.CtlType != ODT_MENU || !Decode(m.itemData, kind, index)) return false;
  const int h = ItemHeight();
  m.itemHeight = static_cast<UINT>(h);
  // Multiplied before halving: six bytes at height 24 give 24 * 6 / 2 + 24 = 96.
  m.itemWidth = static_cast<UINT>(h * static_cast<int>(std::strlen(ListItem(kind, index).text)) / 2 + 24);
  return true;
}

bool DrawFramePopupItem(const DRAWITEMSTRUCT& d) {
  int kind, index;
  if (d.CtlType != ODT_MENU || !Decode(d.itemData, kind, index)) return false;
  const PopupItem& item = ListItem(kind, index);
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const bool disabled = (d.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  RECT r = d.rcItem;
  RECT fill = {r.left + 1, r.top + 1, r.right, r.bottom};
  ::FillRect(d.hDC, &fill, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  const int middle = (r.top + r.bottom) / 2;
  // If the bitmap does not load, the text is still drawn. White pixels leave the background alone
  // under SRCAND, black ones under SRCPAINT.
  if (ScopedGdiObject<HBITMAP> picture{::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(item.bitmap))}) {
    ScopedCreateDC memory(::CreateCompatibleDC(d.hDC));
    ScopedSelectObject selectedPicture(memory.Get(), picture.Get());
    ::BitBlt(d.hDC, r.left + 8, middle - 10, 22, 22, memory.Get(), 0, 0, selected ? SRCPAINT : SRCAND);
  }
  TEXTMETRICA tm{};
  ::GetTextMetricsA(d.hDC, &tm);
  const int top = middle - tm.tmHeight / 2;
  // Keeps the text from painting over the fill; the old mode and colour are put back before
  // returning.
  const int mode = ::SetBkMode(d.hDC, TRANSPARENT);
  const COLORREF colour = ::GetTextColor(d.hDC);
  const int length = static_cast<int>(std::strlen(item.text));
  // Disabled text is drawn twice, a light copy one pixel right and down, then the grey one over
  // it, which looks engraved.
  if (disabled) {
    ::SetTextColor(d.hDC, ::GetSysColor(COLOR_3DHILIGHT));
    ::TextOutA(d.hDC, r.left + 33, top + 1, item.text, length);
    ::SetTextColor(d.hDC, ::GetSysColor(COLOR_GRAYTEXT));
  } else {
    ::SetTextColor(d.hDC, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
  }
  ::TextOutA(d.hDC, r.left + 32, top, item.text, length);
  ::SetTextColor(d.hDC, colour);
  ::SetBkMode(d.hDC, mode);
  return true;
}

void EnableMainSubmenus(HMENU popup, const SubmenuState& s) {
  if (!popup) return;
  if (Holds(popup, CM_EXIT_PROGRAM)) {  // File
    EnableHolder(popup, CM_TREE_RENAME_ALBUM, s.treeFocused);
    EnableHolder(popup, CM_TABLE_PRINT, s.paneItems);
  }
  if (Holds(popup, CM_COMMANDBAR)) EnableHolder(popup, CM_SORT_NAME, s.paneItems);  // View
  if (Holds(popup, CM_SET_WALLPAPER)) {  // Picture
    EnableHolder(popup, CM_RENAME_TITLE, s.folderMarks);
    EnableHolder(popup, CM_ADJUST_AUTO_LEVEL, s.effects);
    EnableHolder(popup, CM_TABLE_PRINT, s.paneItems);
  }
  if (Holds(popup, CM_CONVERT_FOR_MOBILE)) EnableHolder(popup, CM_CONVERT_FOR_MOBILE, true);  // Tools: the extension tools
}
