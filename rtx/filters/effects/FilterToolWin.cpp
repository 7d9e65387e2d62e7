#include "rtx/filters/effects/FilterPalette.h"

#include <algorithm>
#include <string>

#include "rtx/core/RtxSettings.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/filters/effects/FilterDriver.h"

namespace {

constexpr char kClass[] = "RtxFilterPalette";
constexpr uint32_t kPaletteOpen = 0x20;  // bit of PanelFlags
constexpr LPARAM kHeader = 1 << 30;
constexpr LPARAM kLoading = 1 << 29;
constexpr int kItemHeight = 16, kButtonHeight = 24, kListHeight = 184 - kButtonHeight;
constexpr int kIndent = 12;
const char* const kGroupTexts[kFilterGroups] = {"色", "ぼかし", "ﾀｯﾁ", "変形", "互換"};

HWND gPalette = nullptr;
HWND gList = nullptr;
int32_t gShownGroup = -1;
int32_t gMarkGroup = -1, gMarkIndex = -1;
// What the enabling was drawn for: the picture and whether filters could run.
const void* gDrawnFor = nullptr;
int32_t gDrawnState = -1;

bool ItemRunnable(LPARAM data) {
  if (data & (kHeader | kLoading)) return false;
  const int32_t index = (int32_t)(data & 0x0FFFFFFF);
  FilterEntry entry{};
  return CanRunFilter() && GetFilterEntry(index, &entry) && FilterSupportsPicture(entry) && FilterIsBuilt(index);
}

void Fill(int32_t group) {
  ::SendMessageA(gList, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(gList, LB_RESETCONTENT, 0, 0);
  const char* category = nullptr;
  if (group == 4 && PluginScanRunning()) {
    const int at = (int)::SendMessageA(gList, LB_ADDSTRING, 0, (LPARAM) "");
    ::SendMessageA(gList, LB_SETITEMDATA, at, (LPARAM)kLoading);
  }
  for (int32_t i = 0; i < FilterCount(); ++i) {
    FilterEntry entry{};
    if (!GetFilterEntry(i, &entry) || entry.group != group) continue;
    if (group == 4 && entry.category && (!category || std::string(category) != entry.category)) {
      category = entry.category;
      const int at = (int)::SendMessageA(gList, LB_ADDSTRING, 0, (LPARAM) "");
      ::SendMessageA(gList, LB_SETITEMDATA, at, (LPARAM)i | kHeader);
    }
    const int at = (int)::SendMessageA(gList, LB_ADDSTRING, 0, (LPARAM) "");
    ::SendMessageA(gList, LB_SETITEMDATA, at, (LPARAM)i);
  }
  ::SendMessageA(gList, LB_SETTOPINDEX, std::max<int>(0, FilterGroupPosition(group)), 0);
  ::SendMessageA(gList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(gList, nullptr, TRUE);
  gShownGroup = group;
  SetCurrentFilterGroup(group);
  for (int g = 0; g < kFilterGroups; ++g)
    ::SendDlgItemMessageA(gPalette, kFilterGroupButton + g, BM_SETCHECK, g == group ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ShowGroup(int32_t group) {
  if (group == gShownGroup) return;
  if (gShownGroup >= 0) SetFilterGroupPosition(gShownGroup, (int32_t)::SendMessageA(gList, LB_GETTOPINDEX, 0, 0));
  Fill(group);
}

void Clicked() {
  const int sel = (int)::SendMessageA(gList, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LPARAM data = ::SendMessageA(gList, LB_GETITEMDATA, sel, 0);
  ::SendMessageA(gList, LB_SETCURSEL, (WPARAM)-1, 0);
  if (!ItemRunnable(data)) return;
  const int32_t index = (int32_t)(data & 0x0FFFFFFF);
  gMarkGroup = gShownGroup;
  gMarkIndex = index;
  ::InvalidateRect(gList, nullptr, TRUE);
  SetFilterGroupPosition(gShownGroup, (int32_t)::SendMessageA(gList, LB_GETTOPINDEX, 0, 0));
  FilterEntry entry{};
  GetFilterEntry(index, &entry);
  const std::string name = entry.name ? entry.name : "";
  if (RunFilter(index)) RememberLastFilter(index, name.c_str());
}

void DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.itemID == (UINT)-1) return;
  const LPARAM data = (LPARAM)item.itemData;
  const int32_t index = (int32_t)(data & 0x0FFFFFFF);
  FilterEntry entry{};
  const bool known = GetFilterEntry(index, &entry);
  const bool header = (data & kHeader) != 0;
  const bool enabled = known && ItemRunnable(data);
  const bool selected = enabled && (item.itemState & ODS_SELECTED);
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item.rcItem;
  if (!header) r.left += kIndent;
  const char* text = (data & kLoading) ? kPluginLoadingText
                     : !known          ? ""
                     : header          ? (entry.category ? entry.category : "")
                                       : entry.name;
  ::DrawTextA(item.hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (!header && gMarkGroup == gShownGroup && gMarkIndex == index) {
    // the mark: a small triangle in the margin
    const int top = item.rcItem.top + 3;
    const POINT p[3] = {{item.rcItem.left + 3, top + 2}, {item.rcItem.left + 3, top + 10}, {item.rcItem.left + 8, top + 6}};
    HGDIOBJ old = ::SelectObject(item.hDC, ::GetSysColorBrush(COLOR_WINDOWTEXT));
    ::Polygon(item.hDC, p, 3);
    ::SelectObject(item.hDC, old);
  }
}

int MinimumHeight() { return ::GetSystemMetrics(SM_CYSMCAPTION) + 184 + 2 * ::GetSystemMetrics(SM_CYSIZEFRAME); }

void Layout(HWND window) {
  RECT c;
  ::GetClientRect(window, &c);
  const int w = c.right / kFilterGroups;
  for (int g = 0; g < kFilterGroups; ++g)
    ::MoveWindow(::GetDlgItem(window, kFilterGroupButton + g), g * w, 0, g == kFilterGroups - 1 ? c.right - g * w : w,
                 kButtonHeight, TRUE);
  ::MoveWindow(gList, 1, kButtonHeight + 1, c.right - 2, std::max<int>(0, c.bottom - kButtonHeight - 2), TRUE);
}

LRESULT CALLBACK PaletteProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE: {
      HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
      for (int g = 0; g < kFilterGroups; ++g) {
        HWND b = ::CreateWindowExA(0, "BUTTON", kGroupTexts[g], WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE,
                                   0, 0, 10, 10, window, (HMENU)(INT_PTR)(kFilterGroupButton + g), nullptr, nullptr);
        ::SendMessageA(b, WM_SETFONT, (WPARAM)font, FALSE);
      }
      gList = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10, window, (HMENU)(INT_PTR)kFilterPaletteList, nullptr, nullptr);
      ::SendMessageA(gList, WM_SETFONT, (WPARAM)font, FALSE);
      return 0;
    }
    case WM_SIZE:
      Layout(window);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      // only the height can change, and not below the minimum
      mm->ptMinTrackSize.x = mm->ptMaxTrackSize.x = kFilterPaletteWidth;
      mm->ptMinTrackSize.y = MinimumHeight();
      return 0;
    }
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = kItemHeight;
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == kFilterPaletteList && HIWORD(wp) == LBN_SELCHANGE) Clicked();
      else if (id >= kFilterGroupButton && id < kFilterGroupButton + kFilterGroups && HIWORD(wp) == BN_CLICKED)
        ShowGroup(id - kFilterGroupButton);
      return 0;
    }
    case WM_CLOSE: {
      RECT r;
      ::GetWindowRect(window, &r);
      FilterPaletteHeight.Set((int16_t)(r.bottom - r.top));
      if (gShownGroup >= 0) SetFilterGroupPosition(gShownGroup, (int32_t)::SendMessageA(gList, LB_GETTOPINDEX, 0, 0));
      PanelFlags.Set(PanelFlags.Get() & ~kPaletteOpen);
      ::DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      gPalette = nullptr;
      gList = nullptr;
      gShownGroup = -1;
      return 0;
  }
  return ::DefWindowProcA(window, message, wp, lp);
}

void RegisterPaletteClass() {
  WNDCLASSA wc{};
  if (::GetClassInfoA(::GetModuleHandleA(nullptr), kClass, &wc)) return;
  wc.lpfnWndProc = PaletteProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  ::RegisterClassA(&wc);
}

}  // namespace

HWND FilterPaletteWindow() { return gPalette; }

void CloseFilterPalette() {
  if (gPalette) ::SendMessageA(gPalette, WM_CLOSE, 0, 0);
}

void ToggleFilterPalette(HWND owner) {
  if (gPalette) {
    CloseFilterPalette();
    return;
  }
  RegisterPaletteClass();
  RECT o{0, 0, 800, 600};
  if (owner) ::GetWindowRect(owner, &o);
  const int height = std::max<int>(MinimumHeight(), FilterPaletteHeight.Get());
  gPalette = ::CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "効果", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                               std::max<int>(0, (int)o.right - kFilterPaletteWidth - 16), o.top + 80,
                               kFilterPaletteWidth, height, owner, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  if (!gPalette) return;
  PanelFlags.Set(PanelFlags.Get() | kPaletteOpen);
  Layout(gPalette);
  Fill(CurrentFilterGroup());
  ::ShowWindow(gPalette, SW_SHOWNOACTIVATE);
}

void SelectFilterPaletteEntry(int32_t index) {
  if (!gPalette) return;
  FilterEntry entry{};
  if (!GetFilterEntry(index, &entry)) return;
  ShowGroup(entry.group);
  gMarkGroup = entry.group;
  gMarkIndex = index;
  ::SendMessageA(gList, LB_SETTOPINDEX, std::max<int>(0, FilterGroupPosition(entry.group)), 0);
  ::InvalidateRect(gList, nullptr, TRUE);
}

const char kPluginLoadingText[] = "ﾌｨﾙﾀを読み込み中...";

void ReloadFilterPalette() {
  if (!gPalette || gShownGroup < 0) return;
  const int32_t top = (int32_t)::SendMessageA(gList, LB_GETTOPINDEX, 0, 0);
  Fill(gShownGroup);
  ::SendMessageA(gList, LB_SETTOPINDEX, (WPARAM)std::max<int>(0, top), 0);
}

void RefreshFilterPalette() {
  if (!gPalette) return;
  VDefData* document = ActiveImageDocument();
  const void* picture = document ? document->Picture() : nullptr;
  const int32_t state = document ? (CanRunFilter() ? 1 : 0) | ((int32_t)document->Picture()->bits << 1) |
                                       (int32_t)(document->Picture()->flags & 0x100000)
                                 : -2;
  if (picture == gDrawnFor && state == gDrawnState) return;
  gDrawnFor = picture;
  gDrawnState = state;
  ::InvalidateRect(gList, nullptr, TRUE);
}
