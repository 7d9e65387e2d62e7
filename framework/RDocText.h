// Helpers of the document classes for their titles and menu texts.
#pragma once
#include <windows.h>

class RDocAppl;

// A text of the program's resources (of the running module when there is no application);
// empty when it is missing.
void LoadDocText(RDocAppl* app, UINT id, char* out, int size);
