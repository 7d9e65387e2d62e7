// The player's spine: the single running copy, the command line and the choice of the data
// file, the start-up logo, the full-screen main window with its keys, and the orderly end.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "albumbase/PhxException.h"
#include "albumbase/ScrImeStatus.h"
#include "platform/Sjis.h"
#include "rtxcom3/ScreenDither.h"
#include "platform/Scoped.h"
#include "sqv/SqvApp.h"

// Runs one copy of the player from start to finish. RunPlayer takes a named mutex and either
// brings the running copy forward or fixes the data file's path and enters RunMainWindow. The
// document is opened inside the main window's WM_CREATE, under the logo, so the path, the instance
// and the document pointer must be in Sqv() before that window is created. After that the message
// loop feeds keys, clicks and timers to the show until WM_DESTROY posts the quit message. Start-up
// failures travel as exceptions to RunPlayer, or to OnCreate once the window is being made, and
// end in a message box.
const char kSqvCaption[] = "デジカメVelmoraスライド再生プログラム";
const char kSqvMainClass[] = "PhxSlideShowClass";
const char kSqvMainTitle[] = "Phx Slide Show";
const char kSqvMutexName[] = "OvMtxSqvLockObj";
const char kSqvCannotRun[] = "スライドショーを実行できませんでした。";

namespace {

const char kLogoClass[] = "SqvLogo";
const char kLogoTitle[] = "Sqv Logo";
constexpr DWORD kLogoMinimumMs = 3000;

SqvEnvironment gEnvironment;
SqvDocData gDocument;
ScrImeStatus gIme;

// A bitmap of the program's resources, used in place (nothing is copied).
class ResDib {
 public:
  // Keeps a pointer into the loaded resource, so there is no pixel buffer to free. A resource that
  // cannot be found or loaded, or a palette that cannot be created, throws SqvCannot.
  ResDib(HINSTANCE instance, int id) {
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    header_ = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header_) throw SqvCannot{};
    // The header's own count wins. When it is 0 the depth decides: 8 bits give 1 << 8 = 256
    // colours, 24 bits give no table and therefore no palette.
    colours_ = header_->biClrUsed ? int(header_->biClrUsed) : header_->biBitCount == 24 ? 0 : 1 << header_->biBitCount;
    if (colours_) {
      const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header_) + header_->biSize);
      // LOGPALETTE already includes one entry, so the block has room for one more than is filled.
      std::unique_ptr<uint8_t[]> block(new uint8_t[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colours_]);
      auto* lp = reinterpret_cast<LOGPALETTE*>(block.get());
      lp->palVersion = 0x300;
      lp->palNumEntries = WORD(colours_);
      // Copied field by field because RGBQUAD stores blue first and PALETTEENTRY red first.
      for (int i = 0; i < colours_; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
      palette_.Reset(CreatePalette(lp));
      if (!palette_) throw SqvCannot{};
    }
  }
  ResDib(const ResDib&) = delete;
  ResDib& operator=(const ResDib&) = delete;

  int Width() const { return header_->biWidth; }
  // A negative height marks a bitmap stored top row first; the size is its absolute value.
  int Height() const { return header_->biHeight < 0 ? -header_->biHeight : header_->biHeight; }
  void Draw(HDC dc) const {
    HPALETTE old = palette_ ? SelectPalette(dc, palette_.Get(), FALSE) : nullptr;
    if (palette_) RealizePalette(dc);
    // In a packed resource bitmap the pixels follow the header and the colour table directly.
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(header_) + header_->biSize + colours_ * sizeof(RGBQUAD);
    SetDIBitsToDevice(dc, 0, 0, Width(), Height(), 0, 0, 0, Height(), bits,
                      reinterpret_cast<const BITMAPINFO*>(header_), DIB_RGB_COLORS);
    // The logo's class has its own DC, which keeps its selections between paints. The palette must
    // be out of it before the ResDib deletes the palette.
    if (old) SelectPalette(dc, old, FALSE);
  }

 private:
  const BITMAPINFOHEADER* header_ = nullptr;
  int colours_ = 0;
  ScopedGdiObject<HPALETTE> palette_;
};

HWND gLogo = nullptr;
std::unique_ptr<ResDib> gLogoDib;

LRESULT CALLBACK LogoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (gLogoDib) gLogoDib->Draw(dc);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// If the class cannot be registered the player goes on without a logo. A missing bitmap throws
// instead, after the class has been unregistered again.
void ShowLogo(HINSTANCE instance, HWND owner) {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  wc.lpfnWndProc = LogoProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  wc.lpszClassName = kLogoClass;
  if (!RegisterClassA(&wc)) return;
  try {
    gLogoDib = std::make_unique<ResDib>(instance, kSqvLogoBitmap);
  } catch (...) {
    UnregisterClassA(kLogoClass, instance);
    throw;
  }
  const int w = gLogoDib->Width(), h = gLogoDib->Height();
  // Centred on the primary screen: a 400 x 300 logo on 1024 x 768 lands at 312, 234.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  gLogo = CreateWindowExA(WS_EX_TOPMOST, kLogoClass, kLogoTitle, WS_POPUP | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                          x, y, w, h, owner, nullptr, instance, nullptr);
  // Paints at once, since OnCreate next opens the document and sleeps without running a message
  // loop.
  if (gLogo) UpdateWindow(gLogo);
}

// A start-up failure: no owner, no icon.
void StartupMessage(const char* text) {
  // The logo is topmost and could cover the box.
  CloseLogo();
  MessageBoxA(nullptr, text, kSqvCaption, MB_OK);
}

// The argument's path taken apart at its last separator and extension.
std::string WithExtension(const std::string& path, const char* extension) {
  const char* dot = sjis::ExtensionDot(path.c_str());
  return (dot ? path.substr(0, static_cast<size_t>(dot - path.c_str())) : path) + extension;
}

// The input is the folder or first file that FindOnlyDataFile left behind, and it sets where the
// dialog opens. Returns false with the output untouched when the dialog gives no file.
bool ChooseDataFile(const std::string& in, std::string& out) {
  char found[MAX_PATH] = "", *filePart = nullptr;
  char folder[MAX_PATH] = "", file[MAX_PATH] = "";
  if (SearchPathA(nullptr, in.c_str(), nullptr, MAX_PATH, found, &filePart)) {
    if (filePart) {
      // The name is copied before the cut that follows: "C:\show\a.sqv" gives the file "a.sqv" and
      // the folder "C:\show\".
      lstrcpynA(file, filePart, MAX_PATH);
      *filePart = 0;
    }
    lstrcpynA(folder, found, MAX_PATH);
    const size_t n = strlen(folder);
    // A root such as "C:\" has three characters and keeps its backslash, as "C:" would mean the
    // drive's current folder. The sjis test is needed because the second byte of a Shift-JIS
    // character can equal a backslash.
    if (n > 3 && sjis::EndsWith(folder, '\\')) folder[n - 1] = 0;
  } else {
    GetWindowsDirectoryA(folder, MAX_PATH);
    lstrcpynA(file, in.c_str(), MAX_PATH);
  }
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "SQVﾌｧｲﾙ(*.SQV)\0*.SQV\0";
  ofn.nFilterIndex = 1;
  // Used both ways: the proposed name goes in and the chosen full path comes back.
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = "デジカメVelmora･ｽﾗｲﾄﾞ再生ﾌﾟﾛｸﾞﾗﾑ ﾃﾞｰﾀ ﾌｧｲﾙの選択";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  ofn.lpstrDefExt = "SQV";
  if (!GetOpenFileNameA(&ofn)) return false;
  out = file;
  return true;
}

void ReadCommandLine(int argc, char** argv) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  const std::string folder = sjis::FolderOf(module);
  Sqv().programFolder = folder;
  if (argc > 2) throw PhxException(std::string("コマンドラインの引数が多すぎます。"));
  std::string candidate;
  if (argc == 2) {
    candidate = argv[1];
  } else if (!FindOnlyDataFile(folder, candidate)) {
    std::string chosen;
    // Even after a false result the candidate holds the folder or the first file found. SqvCancel
    // makes RunPlayer end without a message.
    if (!ChooseDataFile(candidate, chosen)) throw SqvCancel{};
    candidate = chosen;
  }
  Sqv().dataFile = PlayerDataPath(candidate);
}

// The start: logo, data file, at least 3 s of logo, input method closed, show started.
bool OnCreate(HWND window) {
  try {
    ShowLogo(Sqv().instance, window);
    const DWORD start = GetTickCount();
    Sqv().document->Open(Sqv().dataFile.c_str());
    // Opening time counts towards the minimum: 1200 ms of loading leaves 1800 ms of sleep. The
    // unsigned subtraction stays right when the tick count wraps.
    const DWORD spent = GetTickCount() - start;
    if (spent < kLogoMinimumMs) Sleep(kLogoMinimumMs - spent);
    CloseLogo();
  } catch (const PhxException& e) {
    Sleep(1000);
    StartupMessage(e.what());
    PostMessageA(window, WM_CLOSE, 0, 0);
    return false;
  } catch (...) {
    Sleep(1000);
    StartupMessage(kSqvCannotRun);
    PostMessageA(window, WM_CLOSE, 0, 0);
    return false;
  }
  // Set once the document is open; until then TakeShowKeyFromController forwards nothing and
  // PlayerBox has no default owner.
  Sqv().mainWindow = window;
  gIme.Attach(window);
  return StartShow(window);
}

void OnKeyDown(HWND window, WPARAM key, LPARAM flags) {
  switch (key & 0xFF) {
    case VK_SPACE: case VK_NEXT: case VK_RIGHT:
      SendMessageA(window, SlideCommandId(), 9, 0);
      break;
    case VK_BACK: case VK_PRIOR: case VK_LEFT:
      SendMessageA(window, SlideCommandId(), 10, 0);
      break;
    case 'P':
      // Only the first press: a held key repeats without toggling again.
      if ((flags & 0xFFFF) == 1 && !(flags & (1 << 30))) SendMessageA(window, SlideCommandId(), 11, 0);
      break;
    case 'S':
      ShowControllerWindow();
      break;
    case VK_ESCAPE: case VK_DECIMAL:
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// The controller takes the keyboard focus while it shows: the show's keys typed into it go
// to the show, as they do over the picture. The arrows stay with the controller's slider
// when it has the focus, which moves its thumb by them.
bool TakeShowKeyFromController(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !Sqv().mainWindow) return false;
  HWND controller = ControllerWindow();
  if (!controller || (msg.hwnd != controller && !IsChild(controller, msg.hwnd))) return false;
  const UINT key = UINT(msg.wParam & 0xFF);
  switch (key) {
    case VK_LEFT: case VK_RIGHT: {
      char cls[32] = {};
      GetClassNameA(msg.hwnd, cls, sizeof cls);
      if (lstrcmpiA(cls, TRACKBAR_CLASSA) == 0) return false;
      break;
    }
    case VK_SPACE: case VK_NEXT: case VK_BACK: case VK_PRIOR: case 'P': case VK_ESCAPE: case VK_DECIMAL:
      break;
    default:
      return false;
  }
  OnKeyDown(Sqv().mainWindow, msg.wParam, msg.lParam);
  return true;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Tested before the switch because a number obtained from RegisterWindowMessageA is known only
  // at run time and cannot be a case label.
  if (IsShowMessage(message)) return HandleShowMessage(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // -1 makes CreateWindowExA destroy the window and return null, so RunMainWindow skips its
      // loop.
      return OnCreate(window) ? 0 : -1;
    case WM_DESTROY:
      EndShow();
      gIme.Restore();
      PostQuitMessage(0);
      return 0;
    case WM_SETFOCUS:
      HandFocusToController(HWND(wParam));
      break;
    case WM_PAINT:
      PaintShow(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, which avoids a flash before PaintShow draws.
      return 1;
    case WM_KEYDOWN:
      OnKeyDown(window, wParam, lParam);
      break;
    case WM_TIMER:
      if (wParam == 1) {
        OnShowTimer();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // Client coordinates are signed: the word 0xFFF6 must become -10, not 65526.
      ToggleController(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
      break;
    case WM_QUERYNEWPALETTE:
      return RealiseShowPalette(window);
    case WM_PALETTECHANGED:
      OnShowPaletteChanged(window, HWND(wParam));
      break;
    case MM_MCINOTIFY:
      // Posted back under the registered number, so the notification returns at once and is
      // handled later from the queue.
      PostMessageA(window, RegisterWindowMessageA(kSoundNotifiedMessage), wParam, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RunMainWindow(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  wc.lpszClassName = kSqvMainClass;
  if (!RegisterClassA(&wc)) return;
  HWND window = CreateWindowExA(0, kSqvMainClass, kSqvMainTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                instance, nullptr);
  if (window) {
    // The document is already loaded here, as WM_CREATE runs inside CreateWindowExA.
    CreateController(window);
    MSG msg;
    // GetMessageA returns 0 for the quit message and -1 for an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (TakeShowKeyFromController(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseLogo();
  DestroyControllerServices();
  UnregisterClassA(kSqvMainClass, instance);
}

void BringRunningShowForward() {
  HWND running = FindWindowA(kSqvMainClass, kSqvMainTitle);
  if (running && IsWindow(running)) SetForegroundWindow(running);
}

}  // namespace

SqvEnvironment& Sqv() { return gEnvironment; }

// Does nothing without a logo, so the various error and message paths can call it freely. The
// order matters: the sent WM_CLOSE destroys the window before its bitmap is freed, and a class
// cannot be unregistered while a window of it exists.
void CloseLogo() {
  if (!gLogo) return;
  SendMessageA(gLogo, WM_CLOSE, 0, 0);
  gLogo = nullptr;
  gLogoDib.reset();
  UnregisterClassA(kLogoClass, Sqv().instance);
}

namespace {

// The player's boxes: its own caption, over the show's window, the logo closed first.
int PlayerBox(HWND owner, const char* text, UINT style) {
  CloseLogo();
  return MessageBoxA(owner ? owner : Sqv().mainWindow, text, kSqvCaption, style);
}

// The player's own failures carry their text; anything else (a library's English text
// among them) is the internal error.
std::string PlayerFailureText(const std::exception& e) {
  const auto* own = dynamic_cast<const PhxException*>(&e);
  // A PhxException with an empty text also gets the internal error, so the box is not blank.
  return own && !own->Text().empty() ? own->Text() : LoadMessageText(kSqvInternalError);
}

const PhxMessageTable kPlayerMessages = {PlayerBox, PlayerFailureText};

}  // namespace

void InstallPlayerMessages() { InstallMessageTable(&kPlayerMessages); }

void ShowResourceMessage(unsigned id, HWND owner) {
  if (!Sqv().instance) return;
  char text[129] = "";
  LoadStringA(Sqv().instance, id, text, sizeof text);
  ShowMessage(text, owner);
}

void ThrowResourceMessage(unsigned id) {
  char text[129] = "";
  // The load only checks that the string exists; the exception carries the id. The module handle
  // is asked for directly, so this works before Sqv().instance is set.
  if (LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text) > 0) throw PhxException(id);
  snprintf(text, sizeof text, "リソースID%dをメッセージに変更できません。", int(id));
  throw PhxException(std::string(text));
}

std::string PlayerDataPath(const std::string& argument) {
  // A path without a drive letter keeps its folder part: "sub\trip.sqv" is taken from the
  // current folder, "\\srv\pkg\trip.sqv" stays on its server.
  char full[MAX_PATH] = "";
  char* filePart = nullptr;
  const DWORD n = GetFullPathNameA(argument.c_str(), MAX_PATH, full, &filePart);
  // A result of MAX_PATH or more is the size that was needed, not a path; the argument is then
  // used as given.
  const std::string path = n && n < MAX_PATH ? std::string(full) : argument;
  return WithExtension(path, ".SQV");
}

// The folder must end in a backslash, since names are appended directly. The path is set on
// failure too: the folder itself when nothing matches, the first file when there are several.
bool FindOnlyDataFile(const std::string& folder, std::string& path) {
  path = folder;
  WIN32_FIND_DATAA data;
  ScopedFindHandle find(FindFirstFileA((folder + "*.SQV").c_str(), &data));
  if (!find) return false;
  const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  int count = 0;
  do {
    // The listing ends at the first entry that is a folder or a hidden or system file.
    if (data.dwFileAttributes & refused) break;
    if (count++ == 0) path = folder + data.cFileName;
  } while (count < 2 && FindNextFileA(find.Get(), &data));
  // The search stops at the second match, so three files also leave the count at 2 and give false.
  return count == 1;
}

int RunPlayer(HINSTANCE instance) {
  InstallPlayerMessages();
  // Declared outside the try so that the mutex is still held while a catch block shows its
  // message.
  ScopedHandle mutex;
  try {
    mutex.Reset(CreateMutexA(nullptr, FALSE, kSqvMutexName));
    if (!mutex) throw PhxException(std::string(kSqvCannotRun));
    // Creating a mutex that exists still yields a valid handle; only the last error tells the
    // copies apart, so it is read before later calls can overwrite it.
    const bool running = GetLastError() == ERROR_ALREADY_EXISTS;
    Sqv().instance = instance;
    DetectPaletteScreen();
    if (running) {
      BringRunningShowForward();
    } else {
      RegisterTicText(instance);
      Sqv().document = &gDocument;
      ReadCommandLine(__argc, __argv);
      RunMainWindow(instance);
      // Emptied here, after the window is gone, rather than left to the destruction of globals.
      gDocument.Clear();
      UnregisterTicText(instance);
    }
  } catch (const PhxException& e) {
    StartupMessage(e.what());
  } catch (const SqvCancel&) {
    CloseLogo();
  } catch (...) {
    StartupMessage(kSqvCannotRun);
  }
  return 0;
}
