// A stand-in for the CD-writing programs the CD-R library hands its lists to (outside
// products, not delivered). Started with the library's command line, it records what it was
// given and where, then shows a small window for a while, as a writing program does. The
// environment (inherited from the caller) configures it:
//   CDWRITER_RECORD  a file that gets three lines (command line, current folder, own path,
//                    each ended by CR LF); the list file is copied to this name + ".list"
//   CDWRITER_STATUS  written as [GOLD] "Status" into the list file when set
//   CDWRITER_MS      how long the window shows, in ms (default 200)
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name) {
  char value[1024];
  const DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
  return n && n < sizeof value ? std::string(value, n) : std::string();
}

// The list file's path: the text in the last pair of double quotes, or what follows the
// "-X"/"-L" switch behind the quoted program path.
std::string ListPath(const std::string& commandLine) {
  if (!commandLine.empty() && commandLine.back() == '"') {
    const size_t open = commandLine.rfind('"', commandLine.size() - 2);
    if (open != std::string::npos) return commandLine.substr(open + 1, commandLine.size() - open - 2);
  }
  for (const char* option : {" -X", " -L"}) {
    const size_t at = commandLine.find(option);
    if (at != std::string::npos) return commandLine.substr(at + 3);
  }
  return std::string();
}

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    ::DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::string commandLine = ::GetCommandLineA();
  const std::string list = ListPath(commandLine);
  const std::string record = Env("CDWRITER_RECORD");
  if (!record.empty()) {
    char folder[MAX_PATH] = {}, self[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof folder, folder);
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    WriteFileText(record, commandLine + "\r\n" + folder + "\r\n" + self + "\r\n");
    ::CopyFileA(list.c_str(), (record + ".list").c_str(), FALSE);
  }
  const std::string status = Env("CDWRITER_STATUS");
  if (!status.empty() && !list.empty()) ::WritePrivateProfileStringA("GOLD", "Status", status.c_str(), list.c_str());
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, list.c_str());

  const std::string ms = Env("CDWRITER_MS");
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "CdWriterStandIn";
  ::RegisterClassA(&wc);
  HWND window = ::CreateWindowA("CdWriterStandIn", "CD writer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 240, 80,
                                nullptr, nullptr, instance, nullptr);
  ::SetTimer(window, 1, ms.empty() ? 200 : std::atoi(ms.c_str()), nullptr);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return 0;
}
