// Small name, path and picture functions that every output of the album program shares:
// the format conversion, the pictures for mobile phones, sending and the extension tools.
// Texts are code page 932: a double-byte character is always walked whole.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct ImageRecord;

// Makes a text usable as a file name, in place: a leading '.' becomes '_', every single
// byte the file-name table refuses becomes '_' (double-byte characters stay whole), and a
// run of dots at the end goes.
void SanitizeFileName(std::string& text);
// A name that may be created as a file directly in a folder: not empty, not "." or "..",
// no separator, drive colon or other character the file-name table refuses.
bool IsPlainFileName(const char* name);
// Appends '\' unless the path already ends with one (a trail byte is never taken for it).
void AddTrailingBackslash(std::string& path);
// Byte position of the last single-byte character c, walking whole characters; the text's
// length when there is none.
size_t FindLastChar(const char* text, char c);
// A name without its extension (from the last '.', walking whole characters); the
// extension itself, the folder and the file name are sjis::ExtensionOf, FolderOf and
// FileNameOf (platform/Sjis.h).
std::string StemOfName(const std::string& name);
// A dialog item's text (up to 1023 bytes).
std::string DialogItemText(HWND dialog, int id);
// Centres a window on its parent, keeping its size; nothing without a parent.
void CenterOnParent(HWND window);
// Replaces the picture by one of the given size with the same kind of pixels and palette
// (area averaging where it shrinks, else nearest neighbour). On failure both are freed,
// the record is left empty and the failure passes on.
void ResizeImageTo(ImageRecord& image, int32_t width, int32_t height);
// The size a picture of width x height gets inside maxWidth x maxHeight: first held to the
// height, then to the width, never below 1 x 1.
void FitSizeInto(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight);
// Whether two paths name one existing file: the same full long path, or the same file of
// the same volume (a short name, a trailing dot or another spelling of the folder all
// reach the file itself).
bool IsSameExistingFile(const char* a, const char* b);
