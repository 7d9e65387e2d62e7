/*
 * Works out the program's folders, its INI files and the file-name checks of its dialogs.
 * SetProgramFolderFromPath has to run first, because the other folder paths are built on the
 * global ProgramFolder; without it they come out relative, such as "DOC\". The path of the main
 * INI file is worked out on first use and cached, the INI readers and writers go through that
 * cache, and setting or freeing the program folder empties it. The name functions keep no state,
 * and their character scans take double-byte characters as pairs.
 */
#include "rtx/core/RtxFolders.h"

#include <cstdlib>
#include <cstring>

#include "platform/Sjis.h"
#include "rtxcom3/rtxcom3.h"

char* ProgramFolder = nullptr;

namespace {

constexpr const char* kIniName = "RTX.INI";
constexpr const char* kAlbumTreeIniName = "PHXTREE.INI";
constexpr const char* kFrameIniName = "RTXFRAME.INI";
constexpr int kIniTextLimit = 260;

// An empty text means the path has not been worked out yet.
std::string& IniPathCache() {
  static std::string path;
  return path;
}

bool IsLead(char c) { return sjis::IsLeadByte((unsigned char)c); }

}  // namespace

bool SetProgramFolderFromPath(const char* programPath) {
  // The old folder goes before the new path is checked, so a failed call leaves none set. The
  // argument must therefore not point into ProgramFolder.
  FreeProgramFolder();
  if (!programPath || !*programPath) return false;
  const char* name = sjis::FileNamePart(programPath);
  const size_t length = (size_t)(name - programPath);
  if (length == 0) return false;
  // The block is the folder text, its terminator and room for one more backslash.
  ProgramFolder = (char*)std::calloc(1, length + 5);
  if (!ProgramFolder) return false;
  // The block is zeroed by calloc, so the copied folder is already terminated for the two calls
  // below.
  std::memcpy(ProgramFolder, programPath, length);
  if (!sjis::EndsWithSeparator(ProgramFolder)) std::strcat(ProgramFolder, "\\");
  IniPathCache().clear();
  return true;
}

void FreeProgramFolder() {
  std::free(ProgramFolder);
  ProgramFolder = nullptr;
  IniPathCache().clear();
}

std::string ProgramFolderPath() {
  std::string folder = ProgramFolder ? ProgramFolder : "";
  if (!folder.empty()) AppendBackslash(folder);
  return folder;
}

std::string DocFolderPath() { return ProgramFolderPath() + "DOC\\"; }
std::string DataFolderPath() { return DocFolderPath(); }
std::string TempFolderPath() { return ProgramFolderPath() + "TMP\\"; }
std::string PartsFolderPath() { return ProgramFolderPath() + "BUHIN\\"; }

std::string ProgramIniFolderPath(const char* name) {
  std::string doc = DocFolderPath();
  // The folder is looked up by its name without the trailing backslash; an answer of 0 is taken as
  // a folder.
  doc.pop_back();
  if (find_file(doc.c_str()) == 0) return sjis::JoinPath(doc.c_str(), name);
  return ProgramFolderPath() + name;
}

bool EnsureDocFolder() {
  std::string doc = DocFolderPath();
  doc.pop_back();
  // When a file is named DOC, the answer is not 0, the attempt to make the folder fails and the
  // result is false.
  if (find_file(doc.c_str()) == 0) return true;
  return wlmkdir(doc.c_str()) == 0;
}

// ---- INI files ----

const std::string& ProgramIniPath() {
  // The choice between DOC and the program folder is made once. EnsureDocFolder should run before
  // the first INI access, since a path cached without DOC stays in use until the program folder is
  // set or freed.
  std::string& path = IniPathCache();
  if (path.empty()) path = ProgramIniFolderPath(kIniName);
  return path;
}

int ReadIniInt(const char* section, const char* key, int defaultValue) {
  return (int)GetPrivateProfileIntA(section, key, defaultValue, ProgramIniPath().c_str());
}

int ReadIniString(const char* section, const char* key, char* buffer, int size,
                  const char* defaultValue) {
  if (!buffer || size <= 0) return 0;
  return (int)GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", buffer,
                                       (DWORD)size, ProgramIniPath().c_str());
}

void WriteIniInt(const char* section, const char* key, int value) {
  // The longest value, -2147483648, needs 11 characters and a terminator.
  char text[16];
  wsprintfA(text, "%d", value);
  WritePrivateProfileStringA(section, key, text, ProgramIniPath().c_str());
}

void WriteIniString(const char* section, const char* key, const char* text) {
  WritePrivateProfileStringA(section, key, text, ProgramIniPath().c_str());
}

std::string AlbumTreeIniPath() { return ProgramIniFolderPath(kAlbumTreeIniName); }

bool AlbumTreeIniExists() {
  // Only a positive answer counts, so a folder of that name is not taken for the file.
  return find_file(ProgramIniFolderPath(kAlbumTreeIniName).c_str()) > 0;
}

int ReadFrameIni(std::string& path, const char* section, const char* key, char* buffer,
                 int size, const char* defaultValue) {
  // The path is filled in even when the buffer is unusable. It belongs to the caller, so a change
  // of program folder does not reset it.
  if (path.empty()) path = ProgramIniFolderPath(kFrameIniName);
  if (!buffer || size <= 0) return 0;
  return (int)GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", buffer,
                                       (DWORD)size, path.c_str());
}

// ---- path functions ----

void AppendBackslash(std::string& folder) {
  // An empty text becomes a lone backslash, which is why ProgramFolderPath tests for empty before
  // calling.
  if (folder.empty() || !sjis::EndsWithSeparator(folder.c_str())) folder += '\\';
}

std::string LowerCaseExtension(const char* path) {
  std::string out = path ? path : "";
  const char* dot = sjis::ExtensionDot(out.c_str());
  if (!dot) return out;
  for (size_t i = (size_t)(dot - out.c_str()); i < out.size(); ++i) {
    // A trail byte can have the value of a capital letter; lowering it would turn the character
    // into another one.
    if (IsLead(out[i]) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = (char)(out[i] - 'A' + 'a');
  }
  return out;
}

// Scans forward, because from the end a trail byte cannot be told from a single one. keep is the
// length up to the last character that is not a space: for "a" and two ideographic spaces it stays
// 1 while i runs to 5. A text of spaces alone becomes empty.
void TrimTrailingSpaces(std::string& text) {
  size_t keep = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = (unsigned char)text[i];
    if (sjis::IsLeadByte(c) && i + 1 < text.size()) {
      const bool ideographicSpace = c == 0x81 && (unsigned char)text[i + 1] == 0x40;
      i += 2;
      if (!ideographicSpace) keep = i;
      continue;
    }
    ++i;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') keep = i;
  }
  text.resize(keep);
}

bool IsValidFileName(const char* name, bool strict) {
  if (!name) return false;
  const unsigned char* s = (const unsigned char*)name;
  int lastDot = -1;
  int i = 0;
  while (s[i]) {
    const unsigned char c = s[i];
    if (c == '.') {
      // Rejects a leading dot and two dots in a row.
      if (i == 0 || lastDot == i - 1) return false;
      lastDot = i;
      ++i;
      continue;
    }
    if (sjis::IsLeadByte(c)) {
      // The terminator is no trail byte, so a lead byte at the very end is refused and the scan
      // cannot step past the text.
      if (!sjis::IsTrailByte(s[i + 1])) return false;
      i += 2;
      continue;
    }
    if (c < 0x20) return false;  // control characters never name a file
    if (c <= 0x7E) {
      if (std::strchr("<>:\"/\\|", c)) return false;
      if (strict && (c == '*' || c == '?')) return false;
    }
    ++i;
  }
  // The length is counted in bytes, so a double-byte character uses two of the 255.
  if (i == 0 || i > 255) return false;
  // Strict names have at most three bytes after the last dot: "a.jpeg" gives 6 - 1 - 1 = 4 and
  // fails.
  if (strict && lastDot >= 0 && i - lastDot - 1 > 3) return false;
  // Device names are compared without their extension, so "CON.txt" is refused while "conx", with
  // a base of four, passes.
  const int baseLength = lastDot >= 0 ? lastDot : i;
  if (baseLength == 3) {
    static const char* const kDevices[] = {"AUX", "PRN", "NUL", "CON"};
    for (const char* device : kDevices)
      if (_strnicmp(name, device, 3) == 0) return false;
  }
  return true;
}

// The list is pairs of description and pattern, each ending in a zero, with an empty text at the
// end. For n = 1 the first pair is stepped over and "*.qrp" in the second gives ".qrp". Empty is
// returned both for a pattern without an extension and past the end.
std::string FilterExtension(const char* filterList, int n) {
  if (!filterList || n < 0) return std::string();
  const char* p = filterList;
  for (int i = 0; *p; ++i) {
    p += std::strlen(p) + 1;  // description
    if (!*p) break;
    const char* pattern = p;
    p += std::strlen(p) + 1;
    if (i == n) {
      const char* dot = sjis::ExtensionDot(pattern);
      if (!dot) return std::string();
      std::string ext(dot);
      const size_t semicolon = ext.find(';');
      if (semicolon != std::string::npos) ext.resize(semicolon);
      return ext;
    }
  }
  return std::string();
}

int FindFilterIndex(const char* filterList, const char* defaultExtension) {
  if (!defaultExtension || !*defaultExtension) return 0;
  // Accepts the extension with or without its dot.
  if (*defaultExtension == '.') ++defaultExtension;
  for (int i = 0;; ++i) {
    const std::string ext = FilterExtension(filterList, i);
    if (ext.empty()) {
      // A pattern without an extension does not end the list; the list's end does.
      const char* p = filterList;
      int count = 0;
      while (p && *p) {
        p += std::strlen(p) + 1;
        if (!*p) break;
        p += std::strlen(p) + 1;
        ++count;
      }
      // Counting the pairs tells the two empty answers apart. With three filters and "png", i
      // reaches 3, equals the count and ends the search with 0.
      if (i >= count) return 0;
      continue;
    }
    // Skips the dot and ignores case; a match in the second pair, i = 1, answers 2.
    if (_stricmp(ext.c_str() + 1, defaultExtension) == 0) return i + 1;
  }
}
