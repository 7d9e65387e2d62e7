// A stand-in for a send tool (a mail program or one of our own "OVSEND" tools): it writes its
// command line to "<own path>.cmdline" and ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH + 16] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::strcat(self, ".cmdline");
  const char* line = GetCommandLineA();
  if (FILE* f = std::fopen(self, "wb")) {
    std::fwrite(line, 1, std::strlen(line), f);
    std::fclose(f);
  }
  return 0;
}
