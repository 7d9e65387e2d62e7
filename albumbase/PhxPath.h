// Path texts of the album program: zero-terminated Shift-JIS of at most 260 bytes
// (kPathSize with the terminator). Every scan steps over double-byte characters, so a
// trail byte equal to '\' (表, ソ, 能) is never taken for a separator. In-place functions
// expect a buffer of kPathSize bytes and never write past it.
#pragma once
#include <string>

constexpr size_t kPathSize = 260;

// Appends '\' unless the last character is one; an empty path stays empty.
void AddBackslash(char* path);
// The form for user-set folders: an empty path becomes a lone '\'.
void AddBackslashEvenEmpty(char* path);
// Removes one trailing '\'.
void RemoveBackslash(char* path);
std::string WithoutBackslash(const std::string& path);
// A drive root ("c:" or "C:\") gets its '\', any other path loses one.
void NormalizeFolderPath(char* path);
// The last character's last byte (a double-byte character gives its trail byte); 0 when empty.
unsigned char LastChar(const char* text);
// How often the single-byte c occurs outside double-byte characters.
int CountChar(const char* text, char c);
bool IsDriveRoot(const char* path);
bool EndsWithBackslash(const char* path);

struct PathParts {
  std::string drive;   // "C:" or empty
  std::string folder;  // "\a\b\" (ends in '\' when there is a folder part) or empty
  std::string name;    // base name
  std::string ext;     // ".ext" or empty
};
PathParts SplitPath(const char* path);

std::string GetFolderOf(const char* path);      // drive and folder
std::string GetFileNameOf(const char* path);    // name and extension
// AddBackslash on a copy of folder, then its drive and folder with the name of namePath.
std::string JoinPath(const char* folder, const char* namePath);
// "%s%s" when tail starts with '\', else "%s\%s".
std::string JoinWithBackslash(const char* head, const char* tail);
// A drive root unchanged, else the last component without trailing '\'.
std::string GetLastComponent(const char* path);
// Replaces the extension (a missing leading dot is added); false when it would not fit.
bool ReplaceExtension(char* path, const char* extension);
bool HasExtension(const char* path, const char* extension);
void LowerCaseExtension(char* path);
// Copies text into a kPathSize buffer; false (and an empty out) when it does not fit.
bool CopyPath(char* out, const std::string& text);
