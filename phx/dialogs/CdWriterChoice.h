// The choice of CD-writing program on the options dialog's page. The programs come from the
// CD-R library bound at start-up; where none is installed the box offers only "(なし)".
#pragma once
#include <windows.h>

// Fills the combo box with the programs' names (item data: the program's index), selects the
// stored one (keys compared ignoring case), offers "(なし)" when there is none, and enables
// the box only with more than one entry.
void FillCdWriterCombo(HWND box);
// Stores the key of the selected program as the chosen writer; nothing without a selection.
void StoreCdWriterChoice(HWND box);
