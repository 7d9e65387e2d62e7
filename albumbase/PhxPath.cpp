/*
 * Splits, joins and edits path texts, leaving the recognition of characters to the sjis helpers.
 * SplitPath is the centre: joining, the last component and the extension functions all work from
 * its parts. The functions for a trailing '\' rest on EndsWithBackslash instead. Where a text
 * could grow, its length is checked before the caller's buffer is written.
 */
#include "albumbase/PhxPath.h"

#include <cstring>

#include "albumbase/PhxSjis.h"

bool EndsWithBackslash(const char* path) {
  const char* last = sjis::LastChar(path);
  // Looks at the first byte of the last character: 表 is 0x95 0x5C, so 0x95 is compared and its
  // trail byte is not mistaken for '\'.
  return last && *last == '\\' && !sjis::IsLeadByte((unsigned char)*last);
}

void AddBackslash(char* path) {
  size_t n = std::strlen(path);
  // The '\' and the terminator need two bytes: a path of 258 bytes just fits, one of 259 stays
  // unchanged.
  if (n == 0 || EndsWithBackslash(path) || n + 2 > kPathSize) return;
  path[n] = '\\';
  path[n + 1] = 0;
}

void AddBackslashEvenEmpty(char* path) {
  if (*path == 0) {
    std::strcpy(path, "\\");
    return;
  }
  AddBackslash(path);
}

void RemoveBackslash(char* path) {
  if (EndsWithBackslash(path)) path[std::strlen(path) - 1] = 0;
}

std::string WithoutBackslash(const std::string& path) {
  return EndsWithBackslash(path.c_str()) ? path.substr(0, path.size() - 1) : path;
}

bool IsDriveRoot(const char* path) {
  if (!path) return false;
  char c = path[0];
  // The tests stop at the first mismatch, so a short text is not read past its terminator.
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || path[1] != ':') return false;
  return path[2] == 0 || (path[2] == '\\' && path[3] == 0);
}

void NormalizeFolderPath(char* path) {
  // A bare "c:" means the current folder of that drive to Windows, so a root must keep its '\'.
  if (IsDriveRoot(path)) AddBackslash(path);
  else RemoveBackslash(path);
}

unsigned char LastChar(const char* text) {
  const char* last = sjis::LastChar(text);
  if (!last) return 0;
  // For a single-byte character last[1] is the terminator, so the first byte is returned. A result
  // of 0x5C may be the trail byte of 表; use EndsWithBackslash to test for a separator.
  return (unsigned char)(last[1] ? last[1] : last[0]);
}

int CountChar(const char* text, char c) {
  int n = 0;
  for (const char* p = text; *p; p = sjis::Next(p))
    if (*p == c && !sjis::IsLeadByte((unsigned char)*p)) ++n;
  return n;
}

PathParts SplitPath(const char* path) {
  PathParts parts;
  const char* p = path;
  if (p[0] && p[1] == ':' && !sjis::IsLeadByte((unsigned char)p[0])) {
    parts.drive.assign(p, 2);
    p += 2;
  }
  // The folder part runs to the last single-byte separator, the extension from the last
  // dot of the name.
  const char* nameStart = sjis::FileNamePart(path);
  // "C:\a\b.jpg" gives the drive "C:", the folder "\a\", the name "b" and the extension ".jpg".
  parts.folder.assign(p, nameStart - p);
  const char* dot = sjis::ExtensionDot(path);
  if (dot) {
    parts.name.assign(nameStart, dot - nameStart);
    parts.ext = dot;
  } else {
    parts.name = nameStart;
  }
  return parts;
}

std::string GetFolderOf(const char* path) { return sjis::FolderOf(path); }

std::string GetFileNameOf(const char* path) { return sjis::FileNameOf(path); }

std::string JoinPath(const char* folder, const char* namePath) {
  char head[kPathSize * 2];
  std::strncpy(head, folder, kPathSize - 1);
  // strncpy writes no terminator when folder fills the whole count.
  head[kPathSize - 1] = 0;
  // Without the '\', SplitPath would take the last folder of "C:\表" for a file name and it would
  // be missing from the result.
  AddBackslash(head);
  PathParts f = SplitPath(head);
  PathParts n = SplitPath(namePath);
  return f.drive + f.folder + n.name + n.ext;
}

std::string JoinWithBackslash(const char* head, const char* tail) {
  if (tail[0] == '\\') return std::string(head) + tail;
  return std::string(head) + "\\" + tail;
}

std::string GetLastComponent(const char* path) {
  // Taken apart like other paths, a root would have no name and give an empty text.
  if (IsDriveRoot(path)) return path;
  std::string s = WithoutBackslash(path);
  PathParts p = SplitPath(s.c_str());
  return p.name + p.ext;
}

bool CopyPath(char* out, const std::string& text) {
  // A text of 260 bytes is already too long, as the terminator needs one; 259 is the longest that
  // fits.
  if (text.size() >= kPathSize) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

namespace {
// A null or empty extension stays empty, so ReplaceExtension then removes the extension and
// HasExtension asks whether there is none.
std::string Dotted(const char* extension) {
  if (!extension || !*extension) return std::string();
  return extension[0] == '.' ? std::string(extension) : "." + std::string(extension);
}
}  // namespace

bool ReplaceExtension(char* path, const char* extension) {
  PathParts p = SplitPath(path);
  std::string result = p.drive + p.folder + p.name + Dotted(extension);
  // The new path is built apart, so path is still unchanged when this fails.
  if (result.size() >= kPathSize) return false;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return true;
}

bool HasExtension(const char* path, const char* extension) {
  PathParts p = SplitPath(path);
  return sjis::EqualsNoCase(p.ext.c_str(), Dotted(extension).c_str());
}

void LowerCaseExtension(char* path) {
  PathParts p = SplitPath(path);
  if (p.ext.empty()) return;
  // The extension is the end of the path, so its start is the length less its size: for "a.JPG" 5
  // - 4 = 1.
  sjis::ToLower(path + std::strlen(path) - p.ext.size());
}
