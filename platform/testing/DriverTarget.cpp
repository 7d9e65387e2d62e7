// A tiny window program the program driver's own test drives: a menu whose items the
// window greys and checks only when a popup opens (as a program's command enablers do),
// an edit control, a list view, a tree view, three labels in a large font of the window's
// own, one too narrow for its text, one wide enough and one too low, and a group box with a
// radio button that reaches over its frame. What the window receives is shown in its
// caption, so the test can read from the outside what its input did.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace {

// Menu ids and control ids keep to separate ranges because WM_COMMAND brings both in the low word
// of wParam: a notice from the edit control arrives as 201 and matches no menu item.
enum : UINT { kMenuOpen = 101, kMenuGreyed = 102, kMenuChecked = 103, kMenuExit = 104, kSubItem = 105 };
enum : int { kEdit = 201, kList = 202, kTree = 203, kNarrowLabel = 204, kWideLabel = 205, kGroup = 206,
             kPastTheFrame = 207, kLowLabel = 208 };

int gClicks = 0, gDoubleClicks = 0, gCtrlShiftK = 0;

// Rewrites the whole caption on each call. It reads plain "target" until the first input; one
// double click sends a button-down and then a double-click message, so it ends as "target 1 1 0
// double".
void ShowCounts(HWND w, const char* last) {
  char caption[128];
  std::snprintf(caption, sizeof caption, "target %d %d %d %s", gClicks, gDoubleClicks, gCtrlShiftK, last);
  SetWindowTextA(w, caption);
}

// The grey and checked items are added in their plain state; TargetProc sets that state when a
// popup opens. The window owns the finished bar and destroys it with its popups.
HMENU MakeMenu() {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kMenuOpen, "開く(&O)...\tCtrl+O");
  AppendMenuA(file, MF_STRING, kMenuGreyed, "灰色(&G)");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(sub, MF_STRING, kSubItem, "下の項目(&S)");
  AppendMenuA(file, MF_POPUP, (UINT_PTR)sub, "下へ(&U)");
  AppendMenuA(file, MF_STRING, kMenuChecked, "印(&C)");
  AppendMenuA(file, MF_STRING, kMenuExit, "終了(&X)");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "ファイル(&F)");
  return bar;
}

// Needs the list and the tree to exist already, since it finds them by id. In report view the list
// shows its items only once it has a column.
void AddItems(HWND w) {
  HWND list = GetDlgItem(w, kList), tree = GetDlgItem(w, kTree);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
  const char* names[] = {"花.jpg", "dog.jpg"};
  for (int i = 0; i < 2; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char*>(names[i]);
    SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
  }
  TVINSERTSTRUCTA ins{};
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<char*>("アルバム");
  HTREEITEM root = (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&ins);
  ins.hParent = root;
  ins.item.pszText = const_cast<char*>("旅行");
  SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&ins);
  // Expanding comes last because an item without children has nothing to expand.
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root);
}

LRESULT CALLBACK TargetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      HINSTANCE inst = ((CREATESTRUCTA*)lp)->hInstance;
      CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 200, 200, 24,
                      w, (HMENU)kEdit, inst, nullptr);
      CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 220, 10, 150, 100, w,
                      (HMENU)kList, inst, nullptr);
      CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_SHOWSELALWAYS, 220, 120,
                      150, 100, w, (HMENU)kTree, inst, nullptr);
      AddItems(w);
      {
        // WM_SETFONT hands over only the handle, so the font has to live as long as the labels
        // that draw with it.
        static HFONT large = CreateFontA(-28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                         "MS UI Gothic");
        // The two kanji alone take about 56 of the 60 dots, so the kana after them runs over; the
        // wide label has 150.
        HWND narrow = CreateWindowExA(0, "STATIC", "見出し", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 10, 120, 60,
                                      36, w, (HMENU)kNarrowLabel, inst, nullptr);
        HWND wide = CreateWindowExA(0, "STATIC", "見出し", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 10, 158, 150,
                                    36, w, (HMENU)kWideLabel, inst, nullptr);
        SendMessageA(narrow, WM_SETFONT, (WPARAM)large, FALSE);
        SendMessageA(wide, WM_SETFONT, (WPARAM)large, FALSE);
        // 14 dots of height for letters of 28.
        HWND low = CreateWindowExA(0, "STATIC", "低い", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 220, 226, 150, 14,
                                   w, (HMENU)kLowLabel, inst, nullptr);
        SendMessageA(low, WM_SETFONT, (WPARAM)large, FALSE);
      }
      CreateWindowExA(0, "BUTTON", "枠", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 240, 200, 60, w, (HMENU)kGroup,
                      inst, nullptr);
      // Ends at 280 + 20 = 300, the same bottom as its group box (240 + 60), so it lies on the
      // frame's lower line.
      CreateWindowExA(0, "BUTTON", "下", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 20, 280, 100, 20, w,
                      (HMENU)kPastTheFrame, inst, nullptr);
      return 0;
    }
    // Arrives for the submenu too, where neither id is found and both calls change nothing.
    case WM_INITMENUPOPUP: {
      HMENU popup = (HMENU)wp;
      EnableMenuItem(popup, kMenuGreyed, MF_BYCOMMAND | MF_GRAYED);
      CheckMenuItem(popup, kMenuChecked, MF_BYCOMMAND | MF_CHECKED);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == kMenuExit) DestroyWindow(w);
      if (LOWORD(wp) == kMenuOpen) ShowCounts(w, "open");
      if (LOWORD(wp) == kSubItem) ShowCounts(w, "sub");
      return 0;
    case WM_LBUTTONDOWN:
      // A red square where the last click landed, for the screenshot check.
      ++gClicks;
      {
        HDC dc = GetDC(w);
        // A click at 50, 60 paints from 40, 50 up to 60, 70. Nothing repaints the square, so it
        // lasts only until that area is next erased.
        RECT r{LOWORD(lp) - 10, HIWORD(lp) - 10, LOWORD(lp) + 10, HIWORD(lp) + 10};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        ReleaseDC(w, dc);
      }
      ShowCounts(w, "click");
      return 0;
    case WM_LBUTTONDBLCLK:
      ++gDoubleClicks;
      ShowCounts(w, "double");
      return 0;
    case WM_KEYDOWN:
      // Ctrl and Shift send key messages of their own, which change the caption's last word but
      // not this count.
      if (wp == 'K' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) ++gCtrlShiftK;
      ShowCounts(w, "key");
      return 0;
    case WM_DESTROY:
      // The 3 comes back in WM_QUIT's wParam and becomes the program's exit code.
      PostQuitMessage(3);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
  // Registers the list view and tree view classes, which WM_CREATE needs while CreateWindowA is
  // still running.
  InitCommonControls();
  WNDCLASSA wc{};
  // Without this style a second quick click would arrive as another WM_LBUTTONDOWN.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TargetProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DriverTarget";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("DriverTarget", "target", WS_OVERLAPPEDWINDOW, 60, 60, 400, 360, nullptr, MakeMenu(),
                         inst, nullptr);
  ShowWindow(w, show);
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}
