// The retouch program's small text routines. Texts are code page 932: a lead byte starts a
// two-byte character whose second byte may be '\' (表 95 5C), so every walk steps over
// whole characters (platform/Sjis.h).
#pragma once

#include <windows.h>

#include <cstdint>

// Bytes before the terminating NUL.
int32_t StrLen(const char* text);
// 2 when the byte at p starts a double-byte character, else 1.
int32_t CharByteCount(const char* p);
// Copies one character (one or two bytes); true when it was double-byte.
bool CopyChar(char* destination, const char* source);
// The next character after p.
const char* NextChar(const char* p);
inline char* NextChar(char* p) { return const_cast<char*>(NextChar(static_cast<const char*>(p))); }

// The text when its width on dc is at most width; else the longest leading part, cut
// between characters, that still fits with "..." appended, followed by "..." (only "..."
// when not even the first character fits). destination holds size bytes; a result longer
// than that is cut between characters.
void FitTextWithEllipsis(HDC dc, const char* text, char* destination, int32_t size,
                         int32_t width);

// The full path of a name (at most 259 characters) into destination (260 bytes); when a
// file (not a folder) of that name exists, its name part as the file system stores it
// (letter case, long name) when that fits. false when the full path cannot be made or is
// too long; a name that does not exist is not an error.
bool ResolveFileName(const char* name, char* destination);

// Cuts a trailing single-byte backslash (the trail byte of a double-byte character is not
// one).
void RemoveTrailingBackslash(char* path);
