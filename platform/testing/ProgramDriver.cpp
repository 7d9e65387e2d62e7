#include "platform/testing/ProgramDriver.h"

#include <commctrl.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <cstdint>
#include <cstdlib>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/testing/SuiteTest.h"

namespace driver {

namespace {

// Input needs a moment to travel from the server's queue to the program's thread; this is
// the pause between the events of one gesture (a double-click's two clicks are closer).
constexpr DWORD kInputPause = 60;
// A thread in any of these is in a menu loop, which takes the keys and clicks for itself.
constexpr DWORD kMenuModes = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && lstrcmpiA(s.c_str() + s.size() - n, tail) == 0;
}

// Test programs and benchmarks are no part of what a user installs.
bool IsTestProgram(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = (char)std::tolower((unsigned char)c);
  return EndsWithNoCase(lower, "_test.exe") || lower.find("bench") != std::string::npos;
}

bool IsDataFolder(const std::string& name) {
  for (const char* data : {"DOC", "TMP", "BUHIN", "PRINT", "FRAME"})
    if (lstrcmpiA(name.c_str(), data) == 0) return true;
  return false;
}

void CopyShippedFiles(const std::string& from, const std::string& to, bool tree = false) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA((from + "\\*").c_str(), &found));
  if (!find) return;
  do {
    const std::string name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!tree || name == "." || name == "..") continue;
      CreateDirectoryA((to + "\\" + name).c_str(), nullptr);
      CopyShippedFiles(from + "\\" + name, to + "\\" + name, true);
      continue;
    }
    CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
  } while (FindNextFileA(find.Get(), &found));
}

void LinkTree(const std::string& from, const std::string& to, bool top) {
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA((from + "\\*").c_str(), &found));
  if (!find) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string source = from + "\\" + name, target = to + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (top && IsDataFolder(name)) {
        // FRAME and PRINT hold what the program ships (the slide frames, the designs, the
        // seal papers and page templates): copied, not linked, so what the program writes
        // there stays in this copy. The others start empty.
        CreateDirectoryA(target.c_str(), nullptr);
        if (lstrcmpiA(name.c_str(), "FRAME") == 0) CopyShippedFiles(source, target);
        if (lstrcmpiA(name.c_str(), "PRINT") == 0) CopyShippedFiles(source, target, true);
        continue;
      }
      CreateDirectoryA(target.c_str(), nullptr);
      LinkTree(source, target, false);
    } else if (!(top && IsTestProgram(name))) {
      if (!CreateHardLinkA(target.c_str(), source.c_str(), nullptr))
        CopyFileA(source.c_str(), target.c_str(), FALSE);
    }
  } while (FindNextFileA(find.Get(), &found));
}

struct WindowSearch {
  DWORD pid;
  std::string cls, caption;
  HWND found;
};

BOOL CALLBACK MatchTopWindow(HWND w, LPARAM lp) {
  WindowSearch* s = reinterpret_cast<WindowSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid || !IsWindowVisible(w) || ClassOf(w) != s->cls) return TRUE;
  if (!s->caption.empty() && Text(w) != s->caption) return TRUE;
  s->found = w;
  return FALSE;
}

BOOL CALLBACK PostClose(HWND w, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner == (DWORD)pid && IsWindowVisible(w) && !GetWindow(w, GW_OWNER)) PostMessageA(w, WM_CLOSE, 0, 0);
  return TRUE;
}

void SendInputs(std::vector<INPUT>& inputs) {
  if (!inputs.empty()) SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT));
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = (WORD)MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
      in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  if (up) in.ki.dwFlags |= KEYEVENTF_KEYUP;
  return in;
}

INPUT MouseInput(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  return in;
}

// A mouse event at a point of the screen: every event carries its place, so that a late
// pointer report from the X server cannot put a press somewhere else.
INPUT MouseAt(DWORD flags, POINT screen) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = MouseInput(flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
  in.mi.dx = (screen.x * 65536 + width - 1) / width;
  in.mi.dy = (screen.y * 65536 + height - 1) / height;
  return in;
}

// Moves the pointer as a mouse does and waits until it is there; the place on the screen.
// Wine takes the pointer's place from the X server whenever it is asked more than a tenth
// of a second after the last move, so the X pointer itself must move: SetCursorPos warps it
// from a process that has the display driver loaded (a console test program loads it with
// its first screen DC). A warp can be refused while another client holds the pointer, so
// the place is asked again after that tenth of a second and the warp repeated until it holds.
POINT MoveTo(HWND window, POINT at) {
  static const bool driverLoaded = ReleaseDC(nullptr, GetDC(nullptr)) != 0;
  (void)driverLoaded;
  ClientToScreen(window, &at);
  // The move goes with the warp: the tenth of a second that confirms the warp is also the
  // pause the program needs to take the move.
  bool there = false;
  for (int attempt = 0; attempt < 20 && !there; ++attempt) {
    SetCursorPos(at.x, at.y);
    std::vector<INPUT> move{MouseAt(0, at)};
    SendInputs(move);
    Sleep(120);
    POINT now{};
    there = GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  }
  if (!there) ADD_FAILURE() << "the pointer did not reach " << at.x << "," << at.y;
  return at;
}

// A step of a gesture on its way to a point that MoveTo then checks: the pointer is warped
// and the move sent, without waiting for the display to confirm the warp. Inside a tenth of
// a second of the last move Wine answers the program's own questions about the pointer from
// the move itself, so a gesture of such steps needs no confirmation until it ends.
void GlideTo(HWND window, POINT at) {
  ClientToScreen(window, &at);
  SetCursorPos(at.x, at.y);
  std::vector<INPUT> move{MouseAt(0, at)};
  SendInputs(move);
  Sleep(kInputPause);
}

void Button(POINT screen, bool right, bool up) {
  const DWORD flag = right ? (up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN)
                           : (up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN);
  std::vector<INPUT> press{MouseAt(flag, screen)};
  SendInputs(press);
}

// Memory in another process for one message's structure and the text it points to.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (process_)
      base_ = (char*)VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (base_) VirtualFreeEx(process_.Get(), base_, 0, MEM_RELEASE);
  }
  bool Ok() const { return base_ != nullptr; }
  char* At(size_t offset) const { return base_ + offset; }
  bool Write(size_t offset, const void* data, size_t n) {
    return WriteProcessMemory(process_.Get(), base_ + offset, data, n, nullptr) != 0;
  }
  bool Read(size_t offset, void* data, size_t n) const {
    return ReadProcessMemory(process_.Get(), base_ + offset, data, n, nullptr) != 0;
  }

 private:
  ScopedHandle process_;
  char* base_ = nullptr;
  size_t size_;
};

constexpr size_t kTextOffset = 256, kTextSize = 1024;

std::string TreeItemText(HWND tree, RemoteBuffer& remote, HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = remote.At(kTextOffset);
  tv.cchTextMax = (int)kTextSize;
  remote.Write(0, &tv, sizeof tv);
  SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)remote.At(0));
  char text[kTextSize] = {};
  remote.Read(kTextOffset, text, kTextSize - 1);
  return text;
}

HTREEITEM NextTreeItem(HWND tree, HTREEITEM item, UINT relation) {
  return (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, relation, (LPARAM)item);
}

void WalkTree(HWND tree, RemoteBuffer& remote, HTREEITEM item, int depth,
              const std::function<bool(HTREEITEM, const std::string&, int)>& visit) {
  for (; item; item = NextTreeItem(tree, item, TVGN_NEXT)) {
    if (!visit(item, TreeItemText(tree, remote, item), depth)) return;
    WalkTree(tree, remote, NextTreeItem(tree, item, TVGN_CHILD), depth + 1, visit);
  }
}

std::string ProgramName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = sjis::FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    if (done()) return true;
    if ((LONG)(end - GetTickCount()) <= 0) return false;
    Sleep(20);
  }
}

namespace {
// The build hands its folders over with '/' (a Unix path behind Wine's drive Z:).
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}
}  // namespace

std::string RealProgramFolder() { return WindowsPath(SUITE_PROGRAM_FOLDER); }

std::string OutputFolder() {
  const std::string root = WindowsPath(SUITE_TEST_OUTPUT_FOLDER);
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string folder = root + "\\" + ProgramName();
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// ---- ProgramFolder

ProgramFolder::ProgramFolder(const std::string& tag) : folder_(tag) {
  LinkTree(RealProgramFolder(), Path(), true);
  for (const char* data : {"DOC", "TMP", "BUHIN", "PRINT", "FRAME"})
    CreateDirectoryA(File(data).c_str(), nullptr);
}

// A program that one of the test's programs started in turn (the retouch program for a
// photo, say) would outlive the test, keep the test's output pipe open and hold the files:
// whatever still runs from this folder when the test is done is ended.
ProgramFolder::~ProgramFolder() {
  std::string prefix = Path() + "\\";
  std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot.IsValid() && Process32First(snapshot.Get(), &entry); more;
       more = Process32Next(snapshot.Get(), &entry)) {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                     entry.th32ProcessID));
    if (!process) continue;
    char image[MAX_PATH] = {};
    DWORD size = sizeof image;
    if (!QueryFullProcessImageNameA(process.Get(), 0, image, &size)) continue;
    std::string path(image, size);
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 5000);
  }
}

// ---- Program

bool StartProcess(const std::string& exe, const std::string& commandLine, const std::string& folder,
                  PROCESS_INFORMATION* started) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  for (int attempt = 0;; ++attempt) {
    std::string line = commandLine;  // CreateProcess may write into it
    *started = PROCESS_INFORMATION{};
    if (CreateProcessA(exe.empty() ? nullptr : exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &si, started))
      return true;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 1) {
      SetLastError(error);
      return false;
    }
    std::fprintf(stderr, "Wine did not start %s (error %lu); starting it once more\n", commandLine.c_str(), error);
  }
}

Program::Program(const ProgramFolder& folder, const std::string& exeName, const std::string& args)
    : Program(folder.File(exeName), args, folder.Path()) {}

Program::Program(const std::string& exe, const std::string& args, const std::string& folder)
    : Program(exe, CommandLine{"\"" + exe + "\"" + (args.empty() ? "" : " " + args)}, folder) {}

Program::Program(const std::string& exe, const CommandLine& line, const std::string& folder) {
  PROCESS_INFORMATION pi{};
  if (!StartProcess(exe, line.text, folder, &pi)) {
    ADD_FAILURE() << "cannot start " << line.text << " (error " << GetLastError() << ")";
    return;
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  processId_ = pi.dwProcessId;
}

Program::~Program() {
  if (!process_) return;
  if (Running()) {
    EnumWindows(PostClose, (LPARAM)processId_);
    if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the program did not end when its windows were closed; ended by force";
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
    }
  }
  CloseHandle(process_);
}

bool Program::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

HWND Program::FindWindow(const std::string& cls, const std::string& caption) const {
  WindowSearch s{processId_, cls, caption, nullptr};
  EnumWindows(MatchTopWindow, (LPARAM)&s);
  return s.found;
}

HWND Program::WaitForWindow(const std::string& cls, const std::string& caption, DWORD ms) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWindow(cls, caption)) != nullptr || !Running(); }, ms);
  if (found) WaitIdle(ms);
  return found;
}

void Program::WaitIdle(DWORD ms) const {
  if (!process_) return;
  // A round trip through each of the program's windows' threads after its input queue
  // has drained: WaitForInputIdle says when the program waits for input again.
  Sleep(kInputPause);
  WaitForInputIdle(process_, ms);
}

DWORD Program::Close(HWND frame, DWORD ms) {
  if (Running() && IsWindow(frame)) {
    Key(frame, VK_F4, MOD_ALT);
    if (!WaitUntil([&] { return !Running() || !IsWindowVisible(frame); }, 3000) && IsWindow(frame))
      PostMessageA(frame, WM_CLOSE, 0, 0);
  }
  return WaitForExit(ms);
}

void Program::Kill() {
  if (!Running()) return;
  TerminateProcess(process_, 99);
  WaitForSingleObject(process_, 5000);
}

DWORD Program::WaitForExit(DWORD ms) {
  if (!process_ || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

// ---- Input

void BringToFront(HWND window) {
  const HWND top = GetAncestor(window, GA_ROOT);
  if (GetForegroundWindow() != top) SetForegroundWindow(top);
  // The window's thread must have it active and be out of any menu loop (a menu that is
  // still closing takes the next click and keys for itself).
  const DWORD thread = GetWindowThreadProcessId(top, nullptr);
  WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == top && GetGUIThreadInfo(thread, &info) && info.hwndActive == top &&
           !(info.flags & (kMenuModes | GUI_INMOVESIZE));
  }, 3000);
}

void Click(HWND window, POINT at, bool right) {
  BringToFront(window);
  const POINT screen = MoveTo(window, at);
  Button(screen, right, false);
  Sleep(kInputPause);
  Button(screen, right, true);
  Sleep(kInputPause);
}

void ClickInPlace(HWND window, POINT at) {
  const POINT screen = MoveTo(window, at);
  Button(screen, false, false);
  Sleep(kInputPause);
  Button(screen, false, true);
  Sleep(kInputPause);
}

void Hover(HWND window, POINT at) { MoveTo(window, at); }

bool HoverUntil(HWND window, POINT at, const std::function<bool()>& done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    MoveTo(window, at);
    if (WaitUntil(done, 8 * kInputPause)) return true;
    if ((LONG)(end - GetTickCount()) <= 0) return false;
  }
}

void DoubleClick(HWND window, POINT at) {
  BringToFront(window);
  const POINT screen = MoveTo(window, at);
  for (int i = 0; i < 2; ++i) {
    Button(screen, false, false);
    Button(screen, false, true);
  }
  Sleep(kInputPause);
}

void Drag(HWND window, POINT from, POINT to) { Drag(window, from, to, nullptr); }

void Drag(HWND window, POINT from, POINT to, const std::function<void()>& whileHeld) {
  BringToFront(window);
  Button(MoveTo(window, from), false, false);
  Sleep(kInputPause);
  // A hand leaves the press point by a few dots first. A control that begins its drag only
  // once the pointer has left a small square round the press (a list view's item) and sees
  // the pointer only over itself then sees it go, however far the first even step would go.
  const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
  constexpr double kLead = 8;
  if (length > 2 * kLead)
    GlideTo(window, POINT{from.x + std::lround(dx * kLead / length), from.y + std::lround(dy * kLead / length)});
  constexpr int kSteps = 8;
  for (int i = 1; i < kSteps; ++i)
    GlideTo(window, POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
  POINT screen = MoveTo(window, to);
  if (whileHeld) {
    whileHeld();
    screen = MoveTo(window, to);
  }
  Button(screen, false, true);
  Sleep(kInputPause);
}

bool DisplayInputAvailable() { return GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES; }

void DisplayInput(const std::string& command) {
  PROCESS_INFORMATION pi{};
  if (!StartProcess("", "start /unix /usr/bin/xdotool " + command, "", &pi)) {
    ADD_FAILURE() << "cannot start xdotool " << command << " (error " << GetLastError() << ")";
    return;
  }
  ScopedHandle process(pi.hProcess), thread(pi.hThread);
  WaitForSingleObject(process.Get(), 5000);
}

void Key(HWND window, WORD virtualKey, UINT modifiers) {
  BringToFront(window);
  std::vector<INPUT> keys;
  std::vector<WORD> held;
  if (modifiers & MOD_CONTROL) held.push_back(VK_CONTROL);
  if (modifiers & MOD_SHIFT) held.push_back(VK_SHIFT);
  if (modifiers & MOD_ALT) held.push_back(VK_MENU);
  for (WORD m : held) keys.push_back(KeyInput(m, false));
  keys.push_back(KeyInput(virtualKey, false));
  keys.push_back(KeyInput(virtualKey, true));
  for (auto m = held.rbegin(); m != held.rend(); ++m) keys.push_back(KeyInput(*m, true));
  SendInputs(keys);
  Sleep(kInputPause);
}

namespace {
// Puts Shift-JIS text on the clipboard as Unicode text.
bool SetClipboardText(const std::string& text) {
  const int n = MultiByteToWideChar(932, 0, text.c_str(), -1, nullptr, 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, n * sizeof(wchar_t));
  if (!memory) return false;
  MultiByteToWideChar(932, 0, text.c_str(), -1, ScopedGlobalLock(memory).As<wchar_t>(), n);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(memory);
  return ok;
}
}  // namespace

namespace {
// Waits until the window's program has emptied its input queue and waits for more.
void WaitForInputTaken(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid));
  Sleep(kInputPause);
  if (process) WaitForInputIdle(process.Get(), kWait);
}
}  // namespace

void Type(HWND window, const std::string& text) {
  BringToFront(window);
  for (const char* p = text.c_str(); *p;) {
    const unsigned char c = (unsigned char)*p;
    const SHORT scan = c < 0x80 ? VkKeyScanA((char)c) : -1;
    if (scan != -1 && c >= 0x20 && c < 0x7f) {
      // A run of printable characters goes as one series of key strokes, as from a quick
      // typist: the program's queue keeps them in order, and a pause after each character
      // would only make a long path slow to type.
      std::vector<INPUT> keys;
      for (; *p && (unsigned char)*p >= 0x20 && (unsigned char)*p < 0x7f && VkKeyScanA(*p) != -1; ++p) {
        const SHORT k = VkKeyScanA(*p);
        const bool shift = (k & 0x100) != 0, control = (k & 0x200) != 0;
        if (control) keys.push_back(KeyInput(VK_CONTROL, false));
        if (shift) keys.push_back(KeyInput(VK_SHIFT, false));
        keys.push_back(KeyInput((WORD)(k & 0xff), false));
        keys.push_back(KeyInput((WORD)(k & 0xff), true));
        if (shift) keys.push_back(KeyInput(VK_SHIFT, true));
        if (control) keys.push_back(KeyInput(VK_CONTROL, true));
      }
      BringToFront(window);
      SendInputs(keys);
      Sleep(kInputPause);
      continue;
    }
    if (scan != -1) {
      const UINT mods = ((scan & 0x100) ? MOD_SHIFT : 0) | ((scan & 0x200) ? MOD_CONTROL : 0);
      Key(window, (WORD)(scan & 0xff), mods);
      ++p;
      continue;
    }
    // No key makes these characters here and there is no IME to compose them. An ANSI
    // edit control under Wine takes a double-byte WM_CHAR byte by byte (each half turns
    // into another character), so the run is pasted as a user would paste it.
    const char* end = p;
    while (*end && ((unsigned char)*end >= 0x80 || VkKeyScanA(*end) == -1)) end = sjis::Next(end);
    // The clipboard changes only once the program has taken every key before it, an
    // earlier paste among them: else that paste would take this run's text.
    WaitForInputTaken(window);
    if (SetClipboardText(std::string(p, end))) Key(window, 'V', MOD_CONTROL);
    p = end;
  }
}

// The popup menus of the window's program that show.
static int MenusShowing(HWND window) {
  DWORD program = 0;
  GetWindowThreadProcessId(window, &program);
  int shown = 0;
  for (HWND menu = FindWindowExA(nullptr, nullptr, "#32768", nullptr); menu;
       menu = FindWindowExA(nullptr, menu, "#32768", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(menu, &owner);
    if (owner == program && IsWindowVisible(menu)) ++shown;
  }
  return shown;
}

// Whether the window's thread is in a menu loop.
static bool InMenuMode(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & kMenuModes) != 0;
}

// Whether a popup menu of the window's program shows.
static bool MenuShows(HWND window) { return MenusShowing(window) > 0; }

// Sends a key to an open menu and gives the menu loop the time to take it: a key that opens
// a submenu shows one more popup, one that chooses an item or closes the last popup ends the
// loop; the next key goes once that is seen. A key that only moves the highlight changes
// nothing that shows, and then the pause runs out.
static void MenuLoopKey(HWND window, WORD virtualKey) {
  const int popups = MenusShowing(window);
  std::vector<INPUT> press{KeyInput(virtualKey, false), KeyInput(virtualKey, true)};
  SendInputs(press);
  WaitUntil([&] { return MenusShowing(window) != popups || !InMenuMode(window); }, 2 * kInputPause);
}

void ChooseMenu(HWND window, const std::string& keys) {
  if (keys.empty()) return;
  auto vk = [](char c) {
    if (c == '\n') return (WORD)VK_RETURN;
    if (c == kMenuDown) return (WORD)VK_DOWN;
    return (WORD)(VkKeyScanA((char)std::tolower((unsigned char)c)) & 0xff);
  };
  // The first Alt after a click may only end the window's own mouse handling, and the rest
  // of the path would then go to the window itself (an Enter there opens the photo): the
  // rest goes only once the popup shows; Alt and the first key are pressed again till then.
  // A program busy painting on a loaded machine takes the keys late, not never: each press
  // waits until the window's thread answers messages again.
  bool shows = false;
  for (int attempt = 0; attempt < 3 && !shows; ++attempt) {
    if (attempt > 0) CloseMenus(window);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &answer);
    Key(window, vk(keys[0]), MOD_ALT);
    shows = keys.size() == 1 || WaitUntil([&] { return MenuShows(window); }, 5000);
  }
  if (!shows) return;
  // The menu loop must have taken the popup's own opening before the next key.
  Sleep(2 * kInputPause);
  for (size_t i = 1; i < keys.size(); ++i) MenuLoopKey(window, vk(keys[i]));
}

void MenuKey(HWND window, WORD virtualKey) {
  if (!WaitUntil([&] { return MenuShows(window); })) {
    // What the last click met tells why no menu came: another window under the pointer, a
    // program that had not come to the front, or the click taken by a capture.
    POINT at{};
    GetCursorPos(&at);
    HWND under = WindowFromPoint(at);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    ADD_FAILURE() << "no menu of " << ClassOf(window) << " is open for the key " << virtualKey << "; under the pointer ("
                  << at.x << ", " << at.y << "): " << ClassOf(under) << " " << GetDlgCtrlID(under)
                  << (under == window ? " (the window itself)" : "") << ", the foreground " << ClassOf(GetForegroundWindow())
                  << ", the capture " << (info.hwndCapture ? ClassOf(info.hwndCapture) : std::string("none"));
    return;
  }
  // The menu loop must have taken the popup's own opening before the key.
  Sleep(2 * kInputPause);
  MenuLoopKey(window, virtualKey);
}

void CloseMenus(HWND window) {
  for (int i = 0; i < 3; ++i) {
    std::vector<INPUT> escape{KeyInput(VK_ESCAPE, false), KeyInput(VK_ESCAPE, true)};
    SendInputs(escape);
    Sleep(2 * kInputPause);
  }
  (void)window;
}

// ---- Windows

std::string Text(HWND window) {
  // WM_GETTEXT reaches controls of another process (GetWindowText would not ask them);
  // asked in UTF-16 and turned into Shift-JIS here, as a cross-process ANSI answer is not
  // always converted.
  wchar_t wide[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, (LPARAM)wide, SMTO_ABORTIFHUNG, 5000, nullptr);
  char text[2048] = {};
  WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::string ClassOf(HWND window) {
  char cls[256] = {};
  GetClassNameA(window, cls, sizeof cls);
  return cls;
}

namespace {
struct ChildSearch {
  std::string cls;
  int id;
  std::vector<HWND> found;
};
BOOL CALLBACK MatchChild(HWND w, LPARAM lp) {
  ChildSearch* s = reinterpret_cast<ChildSearch*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  if (!s->cls.empty() && lstrcmpiA(ClassOf(w).c_str(), s->cls.c_str()) != 0) return TRUE;
  if (s->id != -1 && GetDlgCtrlID(w) != s->id) return TRUE;
  s->found.push_back(w);
  return TRUE;
}
}  // namespace

std::vector<HWND> Children(HWND parent, const std::string& cls) {
  ChildSearch s{cls, -1, {}};
  EnumChildWindows(parent, MatchChild, (LPARAM)&s);
  return s.found;
}

HWND FindChild(HWND parent, const std::string& cls, int id) {
  ChildSearch s{cls, id, {}};
  EnumChildWindows(parent, MatchChild, (LPARAM)&s);
  return s.found.empty() ? nullptr : s.found.front();
}

namespace {
void Describe(HWND w, int depth, std::string& out) {
  RECT r{};
  GetWindowRect(w, &r);
  char line[160];
  std::snprintf(line, sizeof line, "%*s%s #%d (%ld,%ld %ldx%ld) ", depth * 2, "", ClassOf(w).c_str(),
                GetDlgCtrlID(w), r.left, r.top, r.right - r.left, r.bottom - r.top);
  out += line + Text(w).substr(0, 60) + "\n";
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) Describe(c, depth + 1, out);
}
}  // namespace

std::string DescribeWindows(HWND top) {
  std::string out;
  if (IsWindow(top)) Describe(top, 0, out);
  return out;
}

void ClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) {
    ADD_FAILURE() << "no control " << id << " in " << Text(dialog);
    return;
  }
  RECT r{};
  if (!GetClientRect(button, &r)) {
    ADD_FAILURE() << "control " << id << " went away before the click";
    return;
  }
  Click(button, POINT{r.right / 2, r.bottom / 2});
}

std::string FileDialogFolder(HWND dialog) {
  RemoteBuffer remote(dialog, kTextSize);
  if (!remote.Ok()) return std::string();
  if (SendMessageA(dialog, CDM_GETFOLDERPATH, kTextSize, (LPARAM)remote.At(0)) <= 0) return std::string();
  char text[kTextSize] = {};
  remote.Read(0, text, kTextSize - 1);
  return text;
}

HWND FileDialogNameField(HWND dialog) {
  HWND field = GetDlgItem(dialog, 1152) ? GetDlgItem(dialog, 1152) : GetDlgItem(dialog, 1148);
  if (!field || ClassOf(field) == "Edit") return field;
  return FindChild(field, "Edit");
}

bool TypeFileDialogName(HWND dialog, const std::string& name) {
  HWND field = FileDialogNameField(dialog);
  if (!field) return false;
  Click(field, POINT{6, 6});
  SendMessageA(field, EM_SETSEL, 0, -1);
  Type(field, name);
  return true;
}

std::vector<std::string> ListViewItems(HWND listView, int column) {
  std::vector<std::string> items;
  RemoteBuffer remote(listView, kTextOffset + kTextSize);
  if (!remote.Ok()) return items;
  const int count = (int)SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = remote.At(kTextOffset);
    item.cchTextMax = (int)kTextSize;
    remote.Write(0, &item, sizeof item);
    SendMessageA(listView, LVM_GETITEMTEXTA, i, (LPARAM)remote.At(0));
    char text[kTextSize] = {};
    remote.Read(kTextOffset, text, kTextSize - 1);
    items.push_back(text);
  }
  return items;
}

RECT ListViewItemRect(HWND listView, int index) {
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  RemoteBuffer remote(listView, sizeof r);
  if (!remote.Ok()) return RECT{};
  remote.Write(0, &r, sizeof r);
  if (!SendMessageA(listView, LVM_GETITEMRECT, index, (LPARAM)remote.At(0))) return RECT{};
  remote.Read(0, &r, sizeof r);
  return r;
}

std::vector<std::string> TreeViewItems(HWND treeView) {
  std::vector<std::string> items;
  RemoteBuffer remote(treeView, kTextOffset + kTextSize);
  if (!remote.Ok()) return items;
  WalkTree(treeView, remote, NextTreeItem(treeView, nullptr, TVGN_ROOT), 0,
           [&](HTREEITEM, const std::string& text, int depth) {
             items.push_back(std::string(depth * 2, ' ') + text);
             return true;
           });
  return items;
}

bool ChooseInFolderBrowser(HWND browser, const std::string& folder) {
  HWND tree = FindChild(browser, "SysTreeView32");
  RemoteBuffer remote(tree, kTextOffset + kTextSize);
  if (!tree || !remote.Ok() || folder.size() < 3 || folder[1] != ':') return false;
  auto children = [&](HTREEITEM item) {
    // The browser fills an item's children when it is first opened.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)item);
    std::vector<std::pair<HTREEITEM, std::string>> found;
    WaitUntil([&] {
      found.clear();
      for (HTREEITEM c = NextTreeItem(tree, item, TVGN_CHILD); c; c = NextTreeItem(tree, c, TVGN_NEXT))
        found.push_back({c, TreeItemText(tree, remote, c)});
      return !found.empty();
    }, 3000);
    return found;
  };
  // The drive: an item naming "(C:)", looked for two levels below the roots.
  const std::string drive = "(" + folder.substr(0, 2) + ")";
  HTREEITEM at = nullptr;
  std::vector<HTREEITEM> level;
  for (HTREEITEM r = NextTreeItem(tree, nullptr, TVGN_ROOT); r; r = NextTreeItem(tree, r, TVGN_NEXT)) level.push_back(r);
  for (int depth = 0; depth < 3 && !at; ++depth) {
    std::vector<HTREEITEM> next;
    for (HTREEITEM item : level) {
      for (const auto& c : children(item)) {
        if (c.second.find(drive) != std::string::npos) at = c.first;
        next.push_back(c.first);
      }
      if (at) break;
    }
    level = next;
  }
  if (!at) return false;
  for (const char* p = folder.c_str() + 2; *p;) {
    while (sjis::IsSeparator(p)) ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && !sjis::IsSeparator(end)) end = sjis::Next(end);
    const std::string name(p, end);
    HTREEITEM match = nullptr;
    for (const auto& c : children(at))
      if (_stricmp(c.second.c_str(), name.c_str()) == 0) match = c.first;
    if (!match) return false;
    at = match;
    p = end;
  }
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)at);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)at);
  Sleep(kInputPause);
  ClickButton(browser, IDOK);
  return true;
}

std::string TreeViewSelection(HWND treeView) {
  RemoteBuffer remote(treeView, kTextOffset + kTextSize);
  HTREEITEM caret = NextTreeItem(treeView, nullptr, TVGN_CARET);
  return remote.Ok() && caret ? TreeItemText(treeView, remote, caret) : std::string();
}

bool ClickTreeItem(HWND treeView, const std::string& text, bool right) {
  RECT r{};
  if (!TreeItemRect(treeView, text, &r)) return false;
  Click(treeView, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, right);
  return true;
}

bool TreeItemRect(HWND treeView, const std::string& text, RECT* rect) {
  RemoteBuffer remote(treeView, kTextOffset + kTextSize);
  if (!remote.Ok()) return false;
  HTREEITEM target = nullptr;
  WalkTree(treeView, remote, NextTreeItem(treeView, nullptr, TVGN_ROOT), 0,
           [&](HTREEITEM item, const std::string& t, int) {
             if (t == text) target = item;
             return target == nullptr;
           });
  if (!target) return false;
  SendMessageA(treeView, TVM_ENSUREVISIBLE, 0, (LPARAM)target);
  RECT r{};
  std::memcpy(&r, &target, sizeof target);  // the item goes in, its rectangle comes out
  remote.Write(0, &r, sizeof r);
  if (!SendMessageA(treeView, TVM_GETITEMRECT, TRUE, (LPARAM)remote.At(0))) return false;
  remote.Read(0, &r, sizeof r);
  *rect = r;
  return true;
}

std::vector<RECT> TabRects(HWND tabControl) {
  std::vector<RECT> rects;
  RemoteBuffer remote(tabControl, sizeof(RECT));
  if (!remote.Ok()) return rects;
  const int count = (int)SendMessageA(tabControl, TCM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (SendMessageA(tabControl, TCM_GETITEMRECT, i, (LPARAM)remote.At(0))) remote.Read(0, &r, sizeof r);
    rects.push_back(r);
  }
  return rects;
}

// ---- Shots

namespace {
void ShotOf(RECT area, int& width, int& height, std::vector<unsigned char>& bgr) {
  width = std::max(0L, area.right - area.left);
  height = std::max(0L, area.bottom - area.top);
  const int stride = (width * 3 + 3) & ~3;
  bgr.assign((size_t)stride * height, 0);
  if (width && height) {
    ScopedGetDC screen(nullptr);
    ScopedCreateDC memory(CreateCompatibleDC(screen.Get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> dib(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (dib) {
      ScopedSelectObject select(memory.Get(), dib.Get());
      // Only the part on the screen is copied: under X a copy that reaches past the screen's
      // edge copies nothing at all, and a window that stands out a little came out black.
      const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
      const RECT screenRect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      RECT visible{};
      if (IntersectRect(&visible, &area, &screenRect))
        BitBlt(memory.Get(), visible.left - area.left, visible.top - area.top, visible.right - visible.left,
               visible.bottom - visible.top, screen.Get(), visible.left, visible.top, SRCCOPY);
      GdiFlush();
      std::memcpy(bgr.data(), bits, bgr.size());
    }
  }
}
}  // namespace

Shot Shot::OfScreen() {
  return OfWindow(GetDesktopWindow());
}

Shot Shot::OfWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  Shot shot;
  ShotOf(r, shot.width_, shot.height_, shot.bgr_);
  return shot;
}

COLORREF Shot::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const int stride = (width_ * 3 + 3) & ~3;
  const unsigned char* p = &bgr_[(size_t)(height_ - 1 - y) * stride + x * 3];
  return RGB(p[2], p[1], p[0]);
}

size_t Shot::CountPixels(COLORREF colour, RECT area) const {
  const unsigned char b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  size_t count = 0;
  const int stride = (width_ * 3 + 3) & ~3;
  for (int y = std::max(0L, area.top); y < std::min((LONG)height_, area.bottom); ++y) {
    const unsigned char* row = &bgr_[(size_t)(height_ - 1 - y) * stride];
    for (int x = std::max(0L, area.left); x < std::min((LONG)width_, area.right); ++x) {
      const unsigned char* p = row + x * 3;
      count += p[0] == b && p[1] == g && p[2] == r;
    }
  }
  return count;
}

size_t Shot::CountColours(RECT area) const {
  // One bit for each of the 2^24 colours rather than a tree of them: waits ask this again
  // and again of whole windows.
  std::vector<uint64_t> seen(size_t(1) << 18, 0);
  size_t count = 0;
  const int stride = (width_ * 3 + 3) & ~3;
  for (int y = std::max(0L, area.top); y < std::min((LONG)height_, area.bottom); ++y) {
    const unsigned char* row = &bgr_[(size_t)(height_ - 1 - y) * stride];
    for (int x = std::max(0L, area.left); x < std::min((LONG)width_, area.right); ++x) {
      const unsigned char* p = row + x * 3;
      const uint32_t colour = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
      uint64_t& word = seen[colour >> 6];
      const uint64_t bit = uint64_t(1) << (colour & 63);
      if (!(word & bit)) {
        word |= bit;
        ++count;
      }
    }
  }
  return count;
}

std::string Shot::Save(const std::string& name) const {
  const std::string path = OutputFolder() + "\\" + name + ".bmp";
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width_;
  info.biHeight = height_;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = (DWORD)bgr_.size();
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof head + sizeof info;
  head.bfSize = head.bfOffBits + info.biSizeImage;
  std::vector<unsigned char> file(head.bfSize);
  std::memcpy(&file[0], &head, sizeof head);
  std::memcpy(&file[sizeof head], &info, sizeof info);
  if (!bgr_.empty()) std::memcpy(&file[head.bfOffBits], bgr_.data(), bgr_.size());
  suitetest::WriteAll(path, file.data(), file.size());
  return path;
}

RECT RectInShot(HWND top, HWND child) {
  RECT outer{}, inner{};
  GetWindowRect(top, &outer);
  GetClientRect(child, &inner);
  MapWindowPoints(child, nullptr, (POINT*)&inner, 2);
  OffsetRect(&inner, -outer.left, -outer.top);
  return inner;
}

Shot ShotShowing(HWND top, HWND child, size_t colours, bool* shown, int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Topmost only for the shot, so the window keeps its place among the others after.
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    GdiFlush();
    Shot shot = Shot::OfWindow(top);
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    *shown = shot.CountColours(RectInShot(top, child)) > colours;
    if (*shown || GetTickCount() - start >= (DWORD)ms) return shot;
    Sleep(100);
  }
}

// ---- Menus

std::string MenuItem::PathText() const {
  std::string text;
  for (const std::string& p : path) text += (text.empty() ? "" : " > ") + p;
  return text;
}

namespace {

// The lines the menu probe writes when the message named `message` reaches the window's
// thread, each split into its fields; false (a failure added) when it did not answer.
bool ProbeAnswer(HWND window, const char* message, std::vector<std::vector<std::string>>* lines) {
  static HMODULE probe = LoadLibraryA(WindowsPath(SUITE_MENU_PROBE).c_str());
  auto hook = probe ? (HOOKPROC)GetProcAddress(probe, "SuiteMenuProbeHook") : nullptr;
  if (!hook) {
    ADD_FAILURE() << "the menu probe " << SUITE_MENU_PROBE << " cannot be loaded";
    return false;
  }
  // The answer goes to the Wine prefix's own temporary folder: process ids repeat from one
  // prefix to another, and the test run's desktop lanes each have a prefix of their own.
  static int serial = 0;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "suite-menus-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(++serial) + ".txt";
  DeleteFileA(path.c_str());
  HHOOK hooked = SetWindowsHookExA(WH_GETMESSAGE, hook, probe, GetWindowThreadProcessId(window, nullptr));
  const ATOM atom = GlobalAddAtomA(path.c_str());
  PostMessageA(window, RegisterWindowMessageA(message), atom, 0);
  const bool done = WaitUntil([&] { return Exists(path); }, 10000);
  UnhookWindowsHookEx(hooked);
  GlobalDeleteAtom(atom);
  if (!done) {
    ADD_FAILURE() << "the menu probe did not answer in " << ClassOf(window);
    return false;
  }
  const std::vector<unsigned char> data = suitetest::ReadAll(path);
  DeleteFileA(path.c_str());
  std::string line;
  for (unsigned char c : data) {
    if (c != '\n') {
      line += (char)c;
      continue;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find('\x1f', start)) != std::string::npos; start = end + 1)
      fields.push_back(line.substr(start, end - start));
    fields.push_back(line.substr(start));
    line.clear();
    lines->push_back(std::move(fields));
  }
  return true;
}

// The items the menu probe writes when the message named `message` reaches the window's
// thread.
std::vector<MenuItem> ProbeMenus(HWND window, const char* message) {
  std::vector<MenuItem> items;
  std::vector<std::vector<std::string>> lines;
  if (!ProbeAnswer(window, message, &lines)) return items;
  for (const std::vector<std::string>& fields : lines) {
    if (fields.size() < 5) continue;
    MenuItem item;
    item.id = (UINT)std::strtoul(fields[0].c_str(), nullptr, 10);
    item.enabled = fields[1] == "E";
    item.checked = fields[2] == "C";
    item.key = fields[3];
    item.path.assign(fields.begin() + 4, fields.end());
    items.push_back(item);
  }
  return items;
}

}  // namespace

std::vector<MenuItem> ReadMenus(HWND window) { return ProbeMenus(window, "SuiteMenuProbe.Read"); }

std::vector<textfit::Misfit> MisfitsIn(HWND window) {
  std::vector<textfit::Misfit> misfits;
  std::vector<std::vector<std::string>> lines;
  if (!ProbeAnswer(window, "SuiteMenuProbe.MeasureTexts", &lines)) return misfits;
  for (const std::vector<std::string>& fields : lines) {
    if (fields.size() < 7) continue;
    textfit::Misfit m;
    m.controlId = std::atoi(fields[0].c_str());
    m.kind = fields[1];
    m.needed = SIZE{std::atol(fields[2].c_str()), std::atol(fields[3].c_str())};
    m.room = SIZE{std::atol(fields[4].c_str()), std::atol(fields[5].c_str())};
    m.text = fields[6];
    for (char& c : m.text)
      if (c == '\x1e') c = '\n';
    misfits.push_back(m);
  }
  return misfits;
}

std::vector<MenuItem> ReadOpenPopup(HWND window) {
  // The probe reads what the thread shows when it takes the probe's message. A popup the
  // caller saw may have been one still closing, the new one not yet open: the popup is read
  // again once one shows.
  std::vector<MenuItem> items;
  for (int attempt = 0; attempt < 3; ++attempt) {
    items = ProbeMenus(window, "SuiteMenuProbe.ReadPopup");
    if (!items.empty()) break;
    std::fprintf(stderr, "the menu probe found no popup open in %s; reading again once one shows\n",
                 ClassOf(window).c_str());
    if (!WaitUntil([&] { return MenuShows(window); }, 5000)) break;
    Sleep(2 * kInputPause);
  }
  return items;
}

StatusTexts::StatusTexts(HWND window) {
  static HMODULE probe = LoadLibraryA(WindowsPath(SUITE_MENU_PROBE).c_str());
  auto hook = probe ? (HOOKPROC)GetProcAddress(probe, "SuiteStatusRecorderHook") : nullptr;
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &process);
  // The probe writes to the prefix's temporary folder, which the program shares with us.
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + "suite-status-" + std::to_string(process) + ".txt";
  gaugePath_ = std::string(temp) + "suite-gauge-" + std::to_string(process) + ".txt";
  DeleteFileA(path_.c_str());
  DeleteFileA(gaugePath_.c_str());
  if (hook && thread) hook_ = SetWindowsHookExA(WH_CALLWNDPROC, hook, probe, thread);
  if (!hook_) ADD_FAILURE() << "the status recorder cannot be hooked into " << ClassOf(window);
}

StatusTexts::~StatusTexts() {
  if (hook_) UnhookWindowsHookEx(hook_);
  DeleteFileA(path_.c_str());
  DeleteFileA(gaugePath_.c_str());
}

// The whole lines of a recorder's file.
static std::vector<std::string> RecordedLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string line;
  for (unsigned char c : suitetest::ReadAll(path)) {
    if (c != '\n') {
      line += (char)c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

std::vector<std::string> StatusTexts::Texts() const { return RecordedLines(path_); }

std::vector<long> StatusTexts::GaugeLooks() const {
  std::vector<long> looks;
  for (const std::string& line : RecordedLines(gaugePath_)) looks.push_back(std::atol(line.c_str()));
  return looks;
}

const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, UINT id) {
  for (const MenuItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// ---- A screen that has settled.

bool WaitForStillScreen(DWORD still, DWORD ms) {
  Shot last = Shot::OfScreen();
  DWORD since = GetTickCount();
  return WaitUntil([&] {
    Shot now = Shot::OfScreen();
    if (!now.SameAs(last)) {
      last = std::move(now);
      since = GetTickCount();
    }
    return GetTickCount() - since >= still;
  }, ms);
}

// ---- Menus opened for a look

void LeaveMenus(HWND window) {
  // A menu bar with one popup and one submenu open takes three Escapes; one more is never
  // needed. Each goes once the menu loop has taken the key before it and waits again, so
  // that the mode read after it is the one that key left.
  for (int level = 0; level < 4; ++level) {
    WaitForInputTaken(window);
    if (!InMenuMode(window)) break;
    std::vector<INPUT> escape{KeyInput(VK_ESCAPE, false), KeyInput(VK_ESCAPE, true)};
    SendInputs(escape);
  }
  // The thread leaves the mode before it has hidden the popups; on a loaded machine one can
  // still show when the next menu is asked for, and be taken for it.
  if (!WaitUntil([&] { return !InMenuMode(window) && !MenuShows(window); }))
    ADD_FAILURE() << "the menus of " << ClassOf(window) << " stay open";
}

}  // namespace driver
