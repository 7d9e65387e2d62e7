// Stands in for two files of the program registered for ".psd" pictures in the tests: its
// support library PLUGIN.DLL (which plug-ins made for it expect in the process) and, built
// as PSHOST.EXE, the program the association names (never started).
#include <windows.h>

#ifdef STAND_IN_PROGRAM
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
#else
extern "C" __declspec(dllexport) int __cdecl StandInSupport() { return 1; }
#endif
