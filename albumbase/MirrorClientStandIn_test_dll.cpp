// A stand-in for the online-disk client library, for the album program's tests: it names
// a fixed mirror folder.
#include <windows.h>

#include <cstring>

extern "C" __declspec(dllexport) BOOL WINAPI iVltGetMirrorFolderPath(char* path) {
  std::strcpy(path, "C:\\ミラー\\表");
  return TRUE;
}
