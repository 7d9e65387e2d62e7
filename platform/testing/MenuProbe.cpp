// The menu probe: a small library the program driver hooks into another program's window
// thread (a message hook with this module loads it into that process), because a menu can
// only be read inside the process that owns it. When the thread takes the probe's message
// off its queue, the probe walks the menu bar of the window it was posted to, sends
// WM_INITMENU and WM_INITMENUPOPUP for each popup as the menu loop does (so the program's
// command enablers grey and check the items), and writes every item to the file whose
// path the message carries as a global atom.
//
// One line an item, fields split by 0x1F: command id (0 for a submenu), E or G (enabled,
// greyed), C or - (checked), the item's key text (what follows its tab, often empty), then
// the texts from the bar down. The file is written under
// a temporary name and renamed when complete, so the driver never reads half of it.
//
// Posted with the second message, the probe writes the shortcut menu the thread shows at that
// moment (its menu loop takes posted messages off the queue as any loop does): the items of
// the open popup, read from its menu window, with "(popup)" as the path's first text; the
// popup's submenus get WM_INITMENUPOPUP from the window the message was posted to, which
// the caller names as the window that tracks the menu (its menu window's owner is only the
// top-level window).
//
// Posted with the third message, the probe looks at the controls of the window it was posted
// to (a dialog the program shows) as the dialog text checker does, in the controls' own
// fonts, which are objects of this process: the texts that do not fit, the controls that
// reach over their group box's frame, and the statics that cut off their letters' feet. One line a misfit, fields split by 0x1F: control id,
// kind, the two numbers of what it needs, the two of what it has, then the text (its line
// feeds written as 0x1E).
//
// The same library records a status bar's first part: a call-window hook that appends each
// text the thread puts there (a long operation's progress text) to a file of the prefix's
// temporary folder named after the process, one text a line. The same hook looks at the
// bar's gauge whenever the bar is sent a message (a progress step's drawing asks the bar for
// its font; a new text repaints it), and appends each look that differs from the last to a
// second file: the dots of the selection colour in the bar's visible controls other than its
// static texts.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/DialogTextFit.h"

namespace {

UINT ProbeMessage() {
  static const UINT message = RegisterWindowMessageA("SuiteMenuProbe.Read");
  return message;
}

UINT PopupProbeMessage() {
  static const UINT message = RegisterWindowMessageA("SuiteMenuProbe.ReadPopup");
  return message;
}

UINT MeasureProbeMessage() {
  static const UINT message = RegisterWindowMessageA("SuiteMenuProbe.MeasureTexts");
  return message;
}

// The first shown menu window of this thread: the open shortcut menu.
BOOL CALLBACK FindShownPopup(HWND window, LPARAM found) {
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (lstrcmpA(cls, "#32768") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void WriteItems(HWND owner, HMENU menu, std::vector<std::string>& path, FILE* out, bool bar) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    if (!GetMenuItemInfoA(menu, i, TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) continue;
    // A maximized MDI child puts its system menu and buttons on the bar as pictures.
    if (bar && (info.fType & MFT_BITMAP)) continue;
    if (info.fType & MFT_OWNERDRAW) text[0] = '\0';
    std::string label = text, key;
    const size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      key = label.substr(tab + 1);
      label.resize(tab);
    }
    path.push_back(label);
    const bool enabled = !(info.fState & (MFS_DISABLED | MFS_GRAYED));
    std::fprintf(out, "%u\x1f%c\x1f%c\x1f%s", info.hSubMenu ? 0u : info.wID, enabled ? 'E' : 'G',
                 (info.fState & MFS_CHECKED) ? 'C' : '-', key.c_str());
    for (const std::string& t : path) std::fprintf(out, "\x1f%s", t.c_str());
    std::fputc('\n', out);
    if (info.hSubMenu) {
      SendMessageA(owner, WM_INITMENUPOPUP, (WPARAM)info.hSubMenu, MAKELPARAM(i, FALSE));
      WriteItems(owner, info.hSubMenu, path, out, false);
      SendMessageA(owner, WM_UNINITMENUPOPUP, (WPARAM)info.hSubMenu, 0);
    }
    path.pop_back();
  }
}

// A text of several lines goes on one line of the answer, each line feed written as 0x1E.
void WriteMisfits(HWND window, FILE* out) {
  std::vector<textfit::Misfit> misfits = textfit::MisfitTexts(window);
  for (const auto& more : {textfit::ControlsPastTheirGroups(window), textfit::StaticsCutBelow(window)})
    misfits.insert(misfits.end(), more.begin(), more.end());
  for (const textfit::Misfit& m : misfits) {
    std::string text = m.text;
    for (char& c : text)
      if (c == '\n') c = '\x1e';
    std::fprintf(out, "%d\x1f%s\x1f%ld\x1f%ld\x1f%ld\x1f%ld\x1f%s\n", m.controlId, m.kind.c_str(), (long)m.needed.cx,
                 (long)m.needed.cy, (long)m.room.cx, (long)m.room.cy, text.c_str());
  }
}

enum class Asked { menus, popup, texts };

void Answer(HWND window, ATOM pathAtom, Asked asked) {
  char target[MAX_PATH] = {};
  if (!GlobalGetAtomNameA(pathAtom, target, sizeof target)) return;
  const std::string partial = std::string(target) + ".part";
  FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return;
  if (asked == Asked::texts) {
    WriteMisfits(window, out);
  } else if (asked == Asked::popup) {
    HWND shown = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownPopup, reinterpret_cast<LPARAM>(&shown));
    if (HMENU menu = shown ? (HMENU)SendMessageA(shown, MN_GETHMENU, 0, 0) : nullptr) {
      std::vector<std::string> path{"(popup)"};
      WriteItems(window, menu, path, out, false);
    }
  } else if (HMENU bar = GetMenu(window)) {
    SendMessageA(window, WM_INITMENU, (WPARAM)bar, 0);
    std::vector<std::string> path;
    WriteItems(window, bar, path, out, true);
  }
  std::fclose(out);
  MoveFileExA(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SuiteMenuProbeHook(int code, WPARAM removed,
                                                                     LPARAM lp) {
  MSG* msg = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && removed == PM_REMOVE &&
      (msg->message == ProbeMessage() || msg->message == PopupProbeMessage() ||
       msg->message == MeasureProbeMessage())) {
    const HWND window = msg->hwnd;
    const ATOM atom = (ATOM)msg->wParam;
    const Asked asked = msg->message == PopupProbeMessage()     ? Asked::popup
                        : msg->message == MeasureProbeMessage() ? Asked::texts
                                                                : Asked::menus;
    msg->message = WM_NULL;  // the window itself never sees the probe's message
    Answer(window, atom, asked);
  }
  return CallNextHookEx(nullptr, code, removed, lp);
}

namespace {

// The recorder's file of this process with the name's start.
std::string RecordPath(const char* file) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + file + std::to_string(GetCurrentProcessId()) + ".txt";
}

void AppendRecord(const char* file, const std::string& line) {
  if (FILE* out = std::fopen(RecordPath(file).c_str(), "ab")) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
}

// The dots of the selection colour the status bar's gauge shows now, or -1 when no gauge
// shows.
long GaugeDots(HWND bar) {
  const COLORREF filled = GetSysColor(COLOR_HIGHLIGHT);
  long dots = -1;
  for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (!IsWindowVisible(c) || lstrcmpiA(cls, "Static") == 0) continue;
    RECT r;
    GetClientRect(c, &r);
    HDC dc = GetDC(c);
    if (!dc) continue;
    if (dots < 0) dots = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetPixel(dc, x, y) == filled) ++dots;
    ReleaseDC(c, dc);
  }
  return dots;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SuiteStatusRecorderHook(int code, WPARAM sent, LPARAM lp) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lp);
  char cls[32] = {};
  if (code == HC_ACTION && GetClassNameA(call->hwnd, cls, sizeof cls) && lstrcmpiA(cls, STATUSCLASSNAMEA) == 0) {
    if (call->message == SB_SETTEXTA && (call->wParam & 0xFF) == 0) {
      const char* text = reinterpret_cast<const char*>(call->lParam);
      AppendRecord("suite-status-", text ? text : "");
    }
    // The last look recorded, forgotten when a new recorder has taken the file away.
    static long lastDots = -1;
    if (GetFileAttributesA(RecordPath("suite-gauge-").c_str()) == INVALID_FILE_ATTRIBUTES) lastDots = -1;
    const long dots = GaugeDots(call->hwnd);
    if (dots >= 0 && dots != lastDots) AppendRecord("suite-gauge-", std::to_string(dots));
    lastDots = dots;
  }
  return CallNextHookEx(nullptr, code, sent, lp);
}
