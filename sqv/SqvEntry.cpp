// SQV.EXE's entry: the player's whole run.
#include "sqv/SqvApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunPlayer(instance); }
