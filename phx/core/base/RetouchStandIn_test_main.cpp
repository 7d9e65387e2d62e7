// A stand-in for the retouch program, for the album program's launch tests. It writes its
// command line to "<own path>.cmdline", then (unless started with " /p", the print path,
// after which it simply ends) owns a window of the retouch program's frame class that
// answers the query message 1031 with 1 (0 when started with " /query0") and a WM_COMMAND
// with its id + 1, until closed. Each query and command is added to "<own path>.requests"
// as "query N" or "command N", one a line.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

LRESULT gQueryAnswer = 1;
char gRequests[MAX_PATH + 16] = {};

void Record(const char* kind, WPARAM value) {
  if (FILE* f = std::fopen(gRequests, "ab")) {
    std::fprintf(f, "%s %u\n", kind, static_cast<unsigned>(value));
    std::fclose(f);
  }
}

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_USER + 7:
      Record("query", wp);
      return gQueryAnswer;
    case WM_COMMAND:
      Record("command", LOWORD(wp));
      return (LRESULT)(LOWORD(wp) + 1);
    case WM_TIMER:  // never outlive a test run that forgot to close it
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::strcat(self, ".cmdline");
  const char* line = GetCommandLineA();
  if (FILE* f = std::fopen(self, "wb")) {
    std::fwrite(line, 1, std::strlen(line), f);
    std::fclose(f);
  }
  if (std::strstr(line, " /p ")) return 0;
  if (std::strstr(line, " /query0")) gQueryAnswer = 0;
  GetModuleFileNameA(nullptr, gRequests, MAX_PATH);
  std::strcat(gRequests, ".requests");

  WNDCLASSA wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = "ov:QuorTry2PP32Class";
  RegisterClassA(&wc);
  HWND w = CreateWindowA(wc.lpszClassName, "RTX", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                         nullptr, instance, nullptr);
  if (!w) return 1;
  SetTimer(w, 1, 30000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
