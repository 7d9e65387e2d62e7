// The choice of CD-writing program in the options dialog. The programs come from the CD-R
// writing library; where none is installed the box offers only "(なし)".
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct CdWriterProgram {
  std::string name;  // shown in the box
  std::string key;   // stored, at most 16 characters
};

// The CD-writing programs found (none without the writing library).
const std::vector<CdWriterProgram>& CdWriterPrograms();
// For tests: the programs the box offers.
void SetCdWriterProgramsForTesting(const std::vector<CdWriterProgram>& programs);

// Fills the combo box with the programs found (item data: the position), selects the stored
// one, offers "(なし)" when there is none, and enables the box only with more than one entry.
void FillCdWriterCombo(HWND box);
// Stores the key of the selected program in the general settings (zero-filled to 16).
void StoreCdWriterChoice(HWND box);
