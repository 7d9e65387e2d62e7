// An A4 page scanned at 600 dpi in colour (4960 x 7016, 24 bits, rows unpadded, 64 KB
// strips) from the stand-in TWAIN source through Wine's source manager into RTXTWIO2.EXE's
// mapping, timed from the program's start to the set event (best of three). Installs the
// stand-in source and the manager file for the run and restores them after. Prints
// "rtxtwio <ms>".
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/Sjis.h"

namespace {

std::string Folder() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, sjis::LastIndexOf(path, '\\'));
}

}  // namespace

int main() {
  char windows[MAX_PATH];
  ::GetWindowsDirectoryA(windows, sizeof windows);
  const std::string manager = std::string(windows) + "\\TWAIN_32.DLL";
  const std::string source = std::string(windows) + "\\twain_64\\sane.ds";
  const std::string backup = source + ".bench";
  const std::string folder = Folder();
  if (!::CopyFileA(source.c_str(), backup.c_str(), FALSE) ||
      !::CopyFileA((folder + "\\twainsource\\STANDIN.DS").c_str(), source.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot install the stand-in source\n");
    return 1;
  }
  HANDLE file = ::CreateFileA(manager.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(file);
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof temp, temp);
  const std::string config = std::string(temp) + "rtxtwio-bench.ini";
  const char* settings[][2] = {{"type", "2"},      {"bits", "24"},      {"width", "4960"}, {"height", "7016"},
                               {"padded", "0"},    {"preferred", "65536"}, {"xres", "600"}};
  ::WritePrivateProfileStringA("source", "pictures", "1", config.c_str());
  for (auto& s : settings) ::WritePrivateProfileStringA("picture0", s[0], s[1], config.c_str());
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
  ::SetEnvironmentVariableA("TWAIN_STANDIN", config.c_str());

  double best = 0;
  int failures = 0;
  for (int run = 0; run < 3; ++run) {
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, "ScanEvReadyData1");
    char line[] = "RTXTWIO2.EXE -Scan2-0 -APNAME-\"bench\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessA((folder + "\\RTXTWIO2.EXE").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
      ++failures;
      ::CloseHandle(ready);
      break;
    }
    const bool signalled = ::WaitForSingleObject(ready, 120000) == WAIT_OBJECT_0;
    ::QueryPerformanceCounter(&end);
    // The picture must be there: one picture of the page's size.
    HANDLE map = ::OpenFileMappingA(FILE_MAP_READ, FALSE, "QuorTwScanDt0");
    const int* view = map ? static_cast<const int*>(::MapViewOfFile(map, FILE_MAP_READ, 0, 0, 64)) : nullptr;
    if (!signalled || !view || view[0] != 1 || view[2] != 4960) ++failures;
    if (view) ::UnmapViewOfFile(view);
    if (map) ::CloseHandle(map);
    ::TerminateProcess(process.hProcess, 0);
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(ready);
    const double ms = (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    if (run == 0 || ms < best) best = ms;
  }
  ::CopyFileA(backup.c_str(), source.c_str(), FALSE);
  ::DeleteFileA(backup.c_str());
  ::DeleteFileA(manager.c_str());
  ::DeleteFileA(config.c_str());
  if (failures) {
    std::fprintf(stderr, "the scan did not arrive\n");
    return 1;
  }
  std::printf("rtxtwio %.0f\n", best);
  return 0;
}
