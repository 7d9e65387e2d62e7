// The album program's writer and checker of the suite's 128-byte file head, and the packed
// date and time values of its records. The head's layout is the suite's; the album
// program writes its own product word "PHX   ", versions 1 and 1 and a title of at most
// 60 bytes, and recognises its files by check value, kind tag and product word only.
#pragma once
#include <windows.h>
#include <cstdint>

#include "rtxcom3/rtxcom3.h"
static_assert(sizeof(common_file_head) == 128, "the file head is 128 bytes");

// The suite's check value that marks a file as its own (one constant for every writer).
constexpr uint32_t kPhxHeadCheckValue = COMHEAD_CHECK;

// Kind tags of the album program's files.
constexpr const char* kTagCatalog = "PHXCTLG ";
constexpr const char* kTagIndex = "PHXICON ";
constexpr const char* kTagPreferences = "PHXPREF ";
constexpr const char* kTagSlideData = "PHXSLIDE";

void MakeFileHeader(common_file_head* head, const char* kindTag, const char* title);
bool IsOwnFileHeader(const common_file_head* head, const char* kindTag);
// One time stamp of six bytes from the current local time.
void FormatTimeStamp(uint8_t stamp[6]);
// The same from a given local time (the album program's digit packing).
void FormatTimeStampOf(const SYSTEMTIME& local, uint8_t stamp[6]);

// Packed date: year << 16 | month << 8 | day. Packed time: hour << 24 | minute << 16 | second << 8.
void PackSystemTime(const SYSTEMTIME& st, uint32_t& date, uint32_t& time);
void PackFileTime(const FILETIME& ft, uint32_t& date, uint32_t& time);
void PackDosDateTime(uint16_t dosDate, uint16_t dosTime, uint32_t& date, uint32_t& time);
void UnpackToFileTime(uint32_t date, uint32_t time, FILETIME& ft);
void SplitPackedDate(uint32_t date, int& year, int& month, int& day);
void SplitPackedTime(uint32_t time, int& hour, int& minute, int& second);

// The current local time as a file time, and a file time as one 64-bit count of 100 ns.
FILETIME LocalFileTimeNow();
inline unsigned long long FileTimeValue(const FILETIME& ft) {
  return (unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
}
