// A grabber that never answers, as one stuck in the media framework would: the tests put it
// beside a copy of the plug-in as PHXVGRAB.EXE.
#include <windows.h>

int main() {
  Sleep(INFINITE);
  return 0;
}
