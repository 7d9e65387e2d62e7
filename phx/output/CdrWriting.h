// Data CD-Rs: the writing of a staging folder's entries through the CD-R library and the
// CD-writing program the user chose. Window thread only.
#pragma once
#include <string>
#include <vector>

#include "phx/dialogs/CdrLibrary.h"

// The folder's direct entries (files and folders) as full paths, each once (compared
// ignoring case), in the order the file system lists them.
std::vector<std::string> ListFolderEntries(const std::string& folder);
// Hands every entry of the folder to the chosen program, the main window hidden and
// disabled meanwhile; failures are shown (12002, 12003, 12004, 12830), a cancel is not.
// The caller deletes the folder afterwards.
void WriteFolderToCD(const std::string& folder);
// The message a writing result shows; 0 for none (done, cancelled, unknown values).
unsigned CdrResultMessage(int result);
