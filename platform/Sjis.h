// The one Shift-JIS (code page 932) lead-byte rule of the suite, and the character step and
// path-name split built on it, for code that does not belong to the album program (the class
// library, the common library, the shared framework, the retouch program, test support).
// The album program's own texts and paths go through albumbase's PhxSjis.h and PhxPath.h,
// which step with these same functions.
//
// A double-byte character is a lead byte and a trail byte; the trail byte may equal '\'
// (表 95 5C, ソ 83 5C, 能 94 5C), so every scan steps over whole characters and only a
// single-byte '\' is a separator. The rule is the code page's, not the running system's:
// the lead bytes of 932 are 81-9F and E0-FC whatever the ANSI code page is.
#pragma once

#include <cstddef>
#include <string>

namespace sjis {

constexpr unsigned kCodePage = 932;

constexpr bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The bytes that may follow a lead byte: 40-FC (7F included, as the code page's tables
// leave it to the font).
constexpr bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC; }

// The next character after p (never past the terminator); a lead byte right before the
// terminator counts as one byte.
inline const char* Next(const char* p) {
  if (!*p) return p;
  if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) return p + 2;
  return p + 1;
}

// The start of the last character of text, or null for an empty text.
inline const char* LastChar(const char* text) {
  if (!text || !*text) return nullptr;
  const char* last = text;
  for (const char* p = text; *p; p = Next(p)) last = p;
  return last;
}

// The length of the longest beginning of text[0, length) that is at most limit bytes long
// and does not end inside a double-byte character: what a fixed-size field can take of a text.
// A lead byte at the very end of the text counts as one byte.
inline size_t WholeCharsLength(const char* text, size_t length, size_t limit) {
  size_t n = 0;
  while (n < length) {
    const size_t step = IsLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < length ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

// The first (last) single-byte c of a text, or null when it has none: a trail byte equal to c
// (the '\' of 表) does not count. c is a single-byte character.
inline const char* Find(const char* text, char c) {
  for (const char* p = text; *p; p = Next(p))
    if (*p == c) return p;
  return nullptr;
}

inline const char* FindLast(const char* text, char c) {
  const char* last = nullptr;
  for (const char* p = text; *p; p = Next(p))
    if (*p == c) last = p;
  return last;
}

// The offsets of the same, for callers that hold a std::string: kNone (std::string::npos)
// when the text has no single-byte c.
constexpr size_t kNone = static_cast<size_t>(-1);

inline size_t IndexOf(const char* text, char c) {
  const char* p = Find(text, c);
  return p ? static_cast<size_t>(p - text) : kNone;
}

inline size_t LastIndexOf(const char* text, char c) {
  const char* p = FindLast(text, c);
  return p ? static_cast<size_t>(p - text) : kNone;
}

// The offset of the last single-byte character of a text that is one of chars (single-byte
// characters, as "\\/:"), or kNone.
inline size_t LastIndexOfAny(const char* text, const char* chars) {
  size_t last = kNone;
  for (const char* p = text; *p; p = Next(p))
    for (const char* c = chars; *c; ++c)
      if (*p == *c) last = static_cast<size_t>(p - text);
  return last;
}

// Whether the last character of a text is the single-byte c (表 does not end in '\').
inline bool EndsWith(const char* text, char c) {
  const char* last = LastChar(text);
  return last && *last == c;
}

// Whether p (a character start) is a single-byte path separator.
inline bool IsSeparator(const char* p) { return *p == '\\' || *p == '/'; }

// The last single-byte '\' or '/' of a path, or null when it has none.
inline const char* LastSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* q = path; *q; q = Next(q))
    if (IsSeparator(q)) last = q;
  return last;
}

// The file-name part of a path: what follows its last single-byte '\' or '/', or a leading
// drive "X:"; the whole path when it has neither.
inline const char* FileNamePart(const char* path) {
  const char* p = path;
  if (p[0] && p[1] == ':' && !IsLeadByte(static_cast<unsigned char>(p[0]))) p += 2;
  const char* last = LastSeparator(p);
  return last ? last + 1 : p;
}

// Whether a path ends in a single-byte '\' or '/' (a trail byte 0x5C does not count).
inline bool EndsWithSeparator(const char* path) {
  const char* last = LastChar(path);
  return last && IsSeparator(last);
}

// ---- the path names of the whole suite, built on the split above ----
// Folder, file name and extension of a path, and a folder and name joined: every program,
// library and plug-in takes them from here. "C:\表\ソ.jpg" has the folder "C:\表\", the file
// name "ソ.jpg" and the extension ".jpg"; "C:" and "\\srv\share\" are folders without a name.

// What comes before the file-name part: the folder with its trailing separator, or the drive
// "X:"; empty when the path is a bare name. A null path is an empty one.
inline std::string FolderOf(const char* path) { return path ? std::string(path, FileNamePart(path)) : std::string(); }
inline std::string FolderOf(const std::string& path) { return FolderOf(path.c_str()); }

inline std::string FileNameOf(const char* path) { return path ? FileNamePart(path) : ""; }
inline std::string FileNameOf(const std::string& path) { return FileNameOf(path.c_str()); }

// The last '.' of the file-name part (a dot in a folder's name does not count), or null.
inline const char* ExtensionDot(const char* path) {
  const char* dot = nullptr;
  for (const char* p = path ? FileNamePart(path) : ""; *p; p = Next(p))
    if (*p == '.') dot = p;
  return dot;
}

// The extension with its dot (".jpg"), or empty when the file name has none.
inline std::string ExtensionOf(const char* path) {
  const char* dot = ExtensionDot(path);
  return dot ? std::string(dot) : std::string();
}
inline std::string ExtensionOf(const std::string& path) { return ExtensionOf(path.c_str()); }

// folder, a '\' unless it is empty or already ends in a separator, and name.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || EndsWithSeparator(folder.c_str())) return folder + name;
  return folder + '\\' + name;
}
// The same for texts that may be null (as empty ones).
inline std::string JoinPath(const char* folder, const char* name) {
  return JoinPath(std::string(folder ? folder : ""), std::string(name ? name : ""));
}

}  // namespace sjis
