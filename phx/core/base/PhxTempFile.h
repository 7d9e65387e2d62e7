// Clean-up of the album program's temporary files (mail attachments, sent pictures). A
// file is old when it was last written more than an hour ago, and never when it was
// written after the first use of temporary files in this run, so a clean-up cannot take
// a file this run still needs. Hidden, system and read-only files are left alone.
#pragma once
#include <windows.h>

namespace PhxTempFile {

// On its first call in the run notes the current local time; later calls change nothing.
void MarkFirstUse();
// Deletes old plain files directly in a folder (or drive root), or the file path names.
// now: the current local time, or none for the clock's.
void CleanUp(const char* path, const FILETIME* now = nullptr);

}  // namespace PhxTempFile
