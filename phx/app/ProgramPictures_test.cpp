// PHX.EXE's pictures: every bitmap, icon and cursor the program loads is in the program file
// with its size and is a drawing (not a flat square), and the running program's tool bar and
// command bar show a picture on every button.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phx/controls/BarCommands.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

struct Expected {
  LPCSTR type;  // RT_BITMAP, RT_GROUP_CURSOR or RT_GROUP_ICON
  int id;
  int width, height;  // bitmaps only; 0 when the loader takes any size
  const char* user;
};

// The pictures the program loads by id besides those in the bar tables (which the test reads
// from the tables themselves).
const Expected kOtherPictures[] = {
    {RT_BITMAP, 280, 22, 22, "customisation: a tool-bar label in the lists"},
    {RT_BITMAP, 281, 48, 48, "customisation: a command-bar section in the lists"},
    {RT_BITMAP, 282, 11, 22, "sort button's arrow part"},
    {RT_BITMAP, 460, 26, 21, "customisation and folder registration: instruction picture"},
    {RT_BITMAP, 301, 940, 16, "small tree icons, split bar's album icon"},
    {RT_BITMAP, 302, 1410, 24, "large tree icons, album information dialog"},
    {RT_BITMAP, 303, 940, 20, "split bar's album icon, first place on a vertical bar"},
    {RT_BITMAP, 304, 940, 20, "split bar's album icon, second place on a vertical bar"},
    {RT_BITMAP, 261, 73, 23, "tree pane: folder tree button"},
    {RT_BITMAP, 268, 73, 23, "tree pane: album tree button"},
    {RT_BITMAP, 262, 17, 17, "tree pane button"}, {RT_BITMAP, 263, 17, 17, "tree pane button"},
    {RT_BITMAP, 264, 17, 17, "tree pane button"}, {RT_BITMAP, 265, 17, 17, "tree pane button"},
    {RT_BITMAP, 266, 17, 17, "tree pane button"}, {RT_BITMAP, 267, 17, 17, "tree pane button"},
    {RT_BITMAP, 269, 17, 17, "tree pane button"}, {RT_BITMAP, 270, 17, 17, "tree pane button"},
    {RT_BITMAP, 401, 12, 12, "previous button"}, {RT_BITMAP, 402, 12, 12, "next button"},
    {RT_BITMAP, 403, 12, 12, "previous button, disabled"}, {RT_BITMAP, 404, 12, 12, "next button, disabled"},
    {RT_BITMAP, 440, 0, 0, "split bar button"}, {RT_BITMAP, 441, 0, 0, "split bar button"},
    {RT_BITMAP, 442, 0, 0, "split bar button"}, {RT_BITMAP, 443, 0, 0, "split bar button"},
    {RT_BITMAP, 444, 0, 0, "split bar button"}, {RT_BITMAP, 445, 0, 0, "split bar button"},
    {RT_BITMAP, 446, 0, 0, "split bar button"}, {RT_BITMAP, 447, 0, 0, "split bar button"},
    {RT_BITMAP, 448, 0, 0, "split bar collapse button"}, {RT_BITMAP, 449, 0, 0, "split bar collapse button"},
    {RT_BITMAP, 451, 0, 0, "split bar hold button"}, {RT_BITMAP, 452, 0, 0, "split bar hold button"},
    {RT_BITMAP, 453, 0, 0, "split bar hold button"}, {RT_BITMAP, 454, 0, 0, "split bar hold button"},
    {RT_BITMAP, 455, 0, 0, "split bar hold button, down"}, {RT_BITMAP, 456, 0, 0, "split bar hold button, down"},
    {RT_BITMAP, 457, 0, 0, "split bar hold button, down"}, {RT_BITMAP, 458, 0, 0, "split bar hold button, down"},
    {RT_BITMAP, 450, 160, 16, "built-in viewer's tool bar strip"},
    {RT_BITMAP, 520, 128, 16, "exhibit window's tool bar strip"},
    {RT_BITMAP, 311, 96, 72, "design dialog: the system colours' preview"},
    {RT_BITMAP, 430, 16, 16, "rotation dialog: turn right"}, {RT_BITMAP, 431, 16, 16, "rotation dialog: turn left"},
    {RT_BITMAP, 461, 32, 32, "photo import dialog"},
    {RT_BITMAP, 1000, 64, 64, "about box"},
    {RT_GROUP_CURSOR, 3, 0, 0, "status bar's selection-mode tool: pointing hand"},
    {RT_GROUP_CURSOR, 4, 0, 0, "help button hover, tree pane buttons"},
    {RT_GROUP_CURSOR, 5, 0, 0, "up-down split move"},
    {RT_GROUP_CURSOR, 6, 0, 0, "left-right split move"},
    {RT_GROUP_CURSOR, 7, 0, 0, "draggable item, column titles"},
    {RT_GROUP_CURSOR, 10000, 0, 0, "viewer: zoom in"}, {RT_GROUP_CURSOR, 10001, 0, 0, "viewer: zoom out"},
    {RT_GROUP_CURSOR, 10002, 0, 0, "viewer: hand"}, {RT_GROUP_CURSOR, 10003, 0, 0, "viewer: hand, dragging"},
    {RT_GROUP_CURSOR, 10004, 0, 0, "viewer: selection"},
    {RT_GROUP_CURSOR, 10005, 0, 0, "viewer: hand, linked"}, {RT_GROUP_CURSOR, 10006, 0, 0, "viewer: hand, linked, dragging"},
    {RT_GROUP_ICON, 1, 0, 0, "main window"},
};

class ProgramFile {
 public:
  ProgramFile() {
    const std::string path = suitetest::ProgramFolder() + "\\PHX.EXE";
    module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  ~ProgramFile() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE Module() const { return module_; }
  // The resource's bytes, or none.
  const BYTE* Find(LPCSTR type, int id, DWORD* size = nullptr) const {
    HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
    if (!r) return nullptr;
    if (size) *size = SizeofResource(module_, r);
    return static_cast<const BYTE*>(LockResource(LoadResource(module_, r)));
  }

 private:
  HMODULE module_ = nullptr;
};

// A bitmap resource's pixels as 0xRRGGBB values, rows top down.
struct Pixels {
  int width = 0, height = 0;
  std::vector<COLORREF> rgb;
};

Pixels Decode(const BYTE* resource) {
  Pixels p;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(resource);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1 << h.biBitCount : 0);
  const BYTE* bits = resource + h.biSize + colours * sizeof(RGBQUAD) + (h.biCompression == BI_BITFIELDS ? 12 : 0);
  p.width = h.biWidth;
  p.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, &h, CBM_INIT, bits, info, DIB_RGB_COLORS);
  BITMAPINFO out{};
  out.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB};
  p.rgb.resize(size_t(p.width) * p.height);
  GetDIBits(screen, b, 0, p.height, p.rgb.data(), &out, DIB_RGB_COLORS);
  for (COLORREF& c : p.rgb) c &= 0xFFFFFF;
  DeleteObject(b);
  ReleaseDC(nullptr, screen);
  return p;
}

// Whether the bitmap is a drawing: something drawn on the transparent light grey, or a
// picture of three colours or more. A flat square (one colour, or one colour with a frame)
// and an empty bitmap are not.
bool IsDrawing(const Pixels& p) {
  std::set<COLORREF> seen(p.rgb.begin(), p.rgb.end());
  const bool ground = seen.erase(0xC0C0C0) != 0;
  return !seen.empty() && (ground || seen.size() >= 3);
}

// Every picture of the two bar tables and of the sort button, with the size its bar gives it.
std::vector<Expected> BarPictures() {
  std::vector<Expected> all;
  for (const BarCommandEntry* e = ToolBarCommandTable; e->command; ++e)
    if (e->command != kLabelCommand) all.push_back({RT_BITMAP, e->value, 22, 22, e->tip});
  for (const SortPicture* s = SortPictureTable; s->command; ++s)
    all.push_back({RT_BITMAP, s->bitmap, 22, 22, "sort button"});
  for (const BarCommandEntry* e = CommandBarCommandTable; e->command; ++e) {
    if (e->command == kHelpButtonCommand) {
      all.push_back({RT_BITMAP, e->value, 51, 27, e->tip});
    } else if (e->command < 0) {
      all.push_back({RT_BITMAP, e->value, 50, 16, e->tip});
    } else {
      all.push_back({RT_BITMAP, e->value, 48, 48, e->tip});
      all.push_back({RT_BITMAP, e->value + 30, 48, 48, e->tip});  // its disabled picture
    }
  }
  return all;
}

TEST(ProgramPictures, EveryPictureTheProgramLoadsIsDrawnInTheProgramFile) {
  ProgramFile program;
  ASSERT_NE(nullptr, program.Module());
  std::vector<Expected> all = BarPictures();
  all.insert(all.end(), std::begin(kOtherPictures), std::end(kOtherPictures));
  std::map<int, std::vector<COLORREF>> seen;
  for (const Expected& e : all) {
    SCOPED_TRACE(testing::Message() << (e.type == RT_BITMAP ? "bitmap " : e.type == RT_GROUP_ICON ? "icon " : "cursor ")
                                    << e.id << " (" << e.user << ")");
    const BYTE* data = program.Find(e.type, e.id);
    ASSERT_NE(nullptr, data);
    if (e.type != RT_BITMAP) continue;
    const Pixels p = Decode(data);
    if (e.width) EXPECT_EQ(e.width, p.width);
    if (e.height) EXPECT_EQ(e.height, p.height);
    EXPECT_TRUE(IsDrawing(p));
    seen[e.id] = p.rgb;
  }
  // A command-bar button's disabled picture is its own drawing, not a copy of the normal one.
  for (const BarCommandEntry* e = CommandBarCommandTable; e->command; ++e)
    if (e->command > 0 && e->command != kHelpButtonCommand) EXPECT_NE(seen[e->value], seen[e->value + 30]) << e->value;
}

// ---- the bars of the running program ----

// A tool of a bar's tool-tip control: the gadget's id and its rectangle in the bar.
struct BarTool {
  HWND bar;
  UINT_PTR id;
  RECT rect;
};

struct TopWindows {
  DWORD pid;
  std::vector<HWND> found;
  const char* cls;
};

BOOL CALLBACK CollectTop(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<TopWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (pid == s->pid && std::strcmp(cls, s->cls) == 0) s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> TopWindowsOf(DWORD pid, const char* cls) {
  TopWindows s{pid, {}, cls};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Every tool of the program's tool-tip controls, read through memory in its process (the
// gadget bars register each gadget's rectangle with their tool tips).
std::vector<BarTool> ToolsOf(HANDLE process, DWORD pid) {
  std::vector<BarTool> tools;
  void* remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return tools;
  for (HWND tip : TopWindowsOf(pid, TOOLTIPS_CLASSA)) {
    const LRESULT count = SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      TTTOOLINFOA ti{};
      ti.cbSize = TTTOOLINFOA_V1_SIZE;
      ti.lpszText = static_cast<char*>(remote) + 1024;
      SIZE_T done = 0;
      WriteProcessMemory(process, remote, &ti, sizeof ti, &done);
      if (!SendMessageA(tip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(remote))) continue;
      ReadProcessMemory(process, remote, &ti, sizeof ti, &done);
      tools.push_back({ti.hwnd, ti.uId, ti.rect});
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return tools;
}

// The pixels on the screen inside a rectangle of a window's client area.
Pixels Screenshot(HWND w, RECT r) {
  POINT origin{r.left, r.top};
  ClientToScreen(w, &origin);
  Pixels p;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  p.rgb.resize(size_t(p.width) * p.height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, p.width, p.height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  std::memcpy(p.rgb.data(), bits, p.rgb.size() * sizeof(COLORREF));
  for (COLORREF& c : p.rgb) c &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return p;
}

// Whether a button's rectangle on the screen shows a picture: several colours, and rows that
// differ (a blank square, flat or embossed as a disabled silhouette, has at most a few kinds
// of row: its top and bottom edges and one middle row repeated).
bool ShowsPicture(const Pixels& p) {
  std::set<COLORREF> colours(p.rgb.begin(), p.rgb.end());
  std::set<std::vector<COLORREF>> rows;
  for (int y = 0; y < p.height; ++y) rows.emplace(p.rgb.begin() + y * p.width, p.rgb.begin() + (y + 1) * p.width);
  return colours.size() >= 3 && rows.size() >= 6;
}

// A button of the main tool bar (id 103) or of the command bar (the bar with the help
// button) as the screen shows it now.
struct BarButton {
  bool toolBar;
  HWND bar;
  UINT_PTR id;
  RECT rect;
  Pixels pixels;
};

std::vector<BarButton> BarButtons(HANDLE process, DWORD pid) {
  std::vector<BarButton> buttons;
  HWND commandBar = nullptr;
  for (const BarTool& t : ToolsOf(process, pid)) {
    const bool toolBar = GetDlgCtrlID(t.bar) == 103;
    if (!toolBar && t.id != kHelpButtonCommand && t.bar != commandBar) continue;
    if (!toolBar) commandBar = t.bar;
    if (t.id == 0) continue;  // the tool bar's labels
    buttons.push_back({toolBar, t.bar, t.id, t.rect, Screenshot(t.bar, t.rect)});
  }
  return buttons;
}

TEST(ProgramPictures, TheRunningProgramsToolBarAndCommandBarShowAPictureOnEveryButton) {
  suitetest::TempFolder dir("bars");
  for (const char* file : {"PHX.EXE", "RTXCOM3.DLL"})
    ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\" + file).c_str(), dir.File(file).c_str(), FALSE));
  driver::Program phx(dir.File("PHX.EXE"), "", dir.Path());
  ASSERT_TRUE(phx.Started());
  const HWND frame = phx.WaitForWindow("ov:Phx32Class");
  ASSERT_NE(nullptr, frame);
  ShowWindow(frame, SW_MAXIMIZE);  // room for the whole command bar
  // The bars enable their buttons and paint at idle time once the window has grown: they
  // are read again until every button of both bars shows its picture (or the time is up,
  // and the checks below tell what is missing).
  std::vector<BarButton> buttons;
  const DWORD end = GetTickCount() + 20000;
  for (;;) {
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    buttons = BarButtons(phx.Handle(), phx.ProcessId());
    const size_t onToolBar = std::count_if(buttons.begin(), buttons.end(), [](const BarButton& b) { return b.toolBar; });
    const bool pictures = std::all_of(buttons.begin(), buttons.end(), [](const BarButton& b) { return ShowsPicture(b.pixels); });
    if ((onToolBar == 10 && buttons.size() == 24 && pictures) || (LONG)(end - GetTickCount()) <= 0) break;
    Sleep(100);
  }

  std::map<std::string, std::vector<Pixels>> shots;  // by bar
  std::set<UINT_PTR> commandBarIds;
  for (const BarButton& b : buttons) {
    const std::string bar = b.toolBar ? "tool bar" : "command bar";
    if (!b.toolBar) commandBarIds.insert(b.id);
    SCOPED_TRACE(testing::Message() << bar << ", gadget " << int(b.id));
    RECT client{}, inside{};
    GetClientRect(b.bar, &client);
    EXPECT_TRUE(IntersectRect(&inside, &client, &b.rect) && EqualRect(&inside, &b.rect)) << "not all shown";
    EXPECT_TRUE(ShowsPicture(b.pixels));
    for (const Pixels& other : shots[bar]) EXPECT_NE(other.rgb, b.pixels.rgb) << "the same picture twice";
    shots[bar].push_back(b.pixels);
  }
  // The default bars: ten buttons on the tool bar; on the command bar the help button, nine
  // buttons and four section pictures.
  EXPECT_EQ(10u, shots["tool bar"].size());
  EXPECT_EQ(14u, shots["command bar"].size());
  EXPECT_EQ(1u, commandBarIds.count(kHelpButtonCommand));

  PostMessageA(frame, WM_CLOSE, 0, 0);
  phx.WaitForExit();
}

}  // namespace
