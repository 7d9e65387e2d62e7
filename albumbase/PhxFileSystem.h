// Tests on files and folders, folder creation and deletion, file-name characters and entry
// dates of the album program. The tests never throw and answer false; they do not switch
// off the system's insert-disk boxes themselves (wrap them in QuietDriveErrors where a box
// must not appear), except EnsureFolder on a drive root.
#pragma once
#include <windows.h>
#include <cstdint>

// A plain file (not hidden, system or folder) matches path; wildcards allowed.
bool FileExists(const char* path);
// The same rule for attributes already at hand (as an open file's).
bool IsPlainFileAttributes(uint32_t attributes);
// path names a folder that is not hidden or system.
bool FolderExists(const char* path);
// Drive roots by their drive type and mounted volume; folders; "\\server\share" listable.
bool PathExists(const char* path);
bool IsHiddenOrSystemFile(const char* path);
bool IsHiddenOrSystemFolder(const char* path);
// False for a missing or read-only path; true for a folder; a file must open read/write.
bool CanWrite(const char* path);
// Equal without case after removing one trailing '\', else equal short (8.3) forms.
bool SamePath(const char* a, const char* b);
// Starts with '.' or holds a single-byte character the file-name table does not allow.
bool HasBadFileNameChar(const char* name);
bool IsBadFileNameChar(unsigned code);
// True when the folder exists or this one level could be made (parents are not made).
bool EnsureFolder(const char* path);
// Deletes everything in the folder and then the folder (never a drive root); true when all went.
bool DeleteFolderTree(const char* path);
// DOS date and time of the first entry matching path (folders allowed); false and 0 when none.
bool GetFolderDateTime(const char* path, uint16_t& date, uint16_t& time);
// DOS date, time and size of the first plain file matching path; false and 0 when none.
bool GetFileDateTimeSize(const char* path, uint16_t& date, uint16_t& time, uint32_t& size);
