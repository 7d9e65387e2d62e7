// A stand-in for the program a movie entry is opened with, for the quick viewers' registry
// tests: it shows one window with a system menu, titled with its command line's first
// argument, until it is closed. Started with " /stubborn" it refuses to be closed: it answers
// WM_QUERYENDSESSION with FALSE and ignores WM_CLOSE. Either way it ends after a minute, so
// that no test run leaves it behind.
#include <windows.h>

#include <cstring>

namespace {

bool gStubborn = false;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_QUERYENDSESSION: return gStubborn ? FALSE : TRUE;
    case WM_CLOSE:
      if (gStubborn) return 0;
      break;
    case WM_TIMER: DestroyWindow(w); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR line, int) {
  gStubborn = std::strstr(line, "/stubborn") != nullptr;
  char title[MAX_PATH] = {};
  const char* end = std::strchr(line, ' ');
  const size_t n = end ? size_t(end - line) : std::strlen(line);
  std::memcpy(title, line, n < sizeof title - 1 ? n : sizeof title - 1);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = "MoviePlayerStandIn";
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
  HWND w = CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 240, 160, nullptr, nullptr,
                         instance, nullptr);
  SetTimer(w, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
