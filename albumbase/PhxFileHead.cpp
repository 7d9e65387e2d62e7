#include "albumbase/PhxFileHead.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kProductWord[6] = {'P', 'H', 'X', ' ', ' ', ' '};

// One value as decimal text; its first two characters' low four bits go to the upper and
// lower half of the byte (a one-digit value leaves the lower half 0). No reader of the
// suite interprets these bytes; they only have to be stable.
uint8_t PackDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  uint8_t b = (uint8_t)((text[0] & 0x0F) << 4);
  if (text[1]) b |= (uint8_t)(text[1] & 0x0F);
  return b;
}

// Copies at most n bytes of text into a zero-filled field.
void CopyPadded(unsigned char* field, const char* text, size_t n) {
  if (!text) return;
  size_t len = std::strlen(text);
  std::memcpy(field, text, len < n ? len : n);
}

}  // namespace

void FormatTimeStampOf(const SYSTEMTIME& t, uint8_t stamp[6]) {
  stamp[0] = PackDigits(t.wYear - 1900);
  stamp[1] = PackDigits(t.wMonth - 1);
  stamp[2] = PackDigits(t.wDay);
  stamp[3] = PackDigits(t.wHour);
  stamp[4] = PackDigits(t.wMinute);
  stamp[5] = PackDigits(t.wSecond);
}

void FormatTimeStamp(uint8_t stamp[6]) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FormatTimeStampOf(now, stamp);
}

// The head is filled by byte offsets, so that any declaration of the 128-byte layout serves.
enum HeadOffset : size_t {
  kAtKind = 0, kAtProduct = 8, kAtVersion = 18, kAtVersion2 = 20, kAtStamp1 = 44,
  kAtStamp2 = 54, kAtCheck = 60, kAtTitle = 64
};

void MakeFileHeader(common_file_head* head, const char* kindTag, const char* title) {
  unsigned char* b = reinterpret_cast<unsigned char*>(head);
  std::memset(b, 0, 128);
  CopyPadded(b + kAtKind, kindTag, 8);
  std::memcpy(b + kAtProduct, kProductWord, sizeof kProductWord);
  b[kAtVersion] = 1;  // 16-bit 1, little-endian
  b[kAtVersion2] = 1;
  FormatTimeStamp(b + kAtStamp2);
  std::memcpy(b + kAtStamp1, b + kAtStamp2, 6);  // both stamps carry the same moment
  for (int i = 0; i < 4; ++i) b[kAtCheck + i] = (unsigned char)(kPhxHeadCheckValue >> (8 * i));
  CopyPadded(b + kAtTitle, title, 60);  // the last 4 bytes stay 0
}

bool IsOwnFileHeader(const common_file_head* head, const char* kindTag) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(head);
  unsigned char tag[8] = {};
  CopyPadded(tag, kindTag, sizeof tag);
  uint32_t check = 0;
  for (int i = 0; i < 4; ++i) check |= (uint32_t)b[kAtCheck + i] << (8 * i);
  return check == kPhxHeadCheckValue && std::memcmp(b + kAtKind, tag, 8) == 0 &&
         std::memcmp(b + kAtProduct, kProductWord, 6) == 0;
}

void PackSystemTime(const SYSTEMTIME& st, uint32_t& date, uint32_t& time) {
  date = (uint32_t)st.wYear << 16 | (uint32_t)st.wMonth << 8 | st.wDay;
  time = (uint32_t)st.wHour << 24 | (uint32_t)st.wMinute << 16 | (uint32_t)st.wSecond << 8;
}

void PackFileTime(const FILETIME& ft, uint32_t& date, uint32_t& time) {
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) {
    date = time = 0;
    return;
  }
  PackSystemTime(st, date, time);
}

void PackDosDateTime(uint16_t dosDate, uint16_t dosTime, uint32_t& date, uint32_t& time) {
  FILETIME ft;
  if (!DosDateTimeToFileTime(dosDate, dosTime, &ft)) {
    date = time = 0;
    return;
  }
  PackFileTime(ft, date, time);
}

void UnpackToFileTime(uint32_t date, uint32_t time, FILETIME& ft) {
  SYSTEMTIME st = {};
  st.wYear = (WORD)(date >> 16);
  st.wMonth = (WORD)(date >> 8 & 0xFF);
  st.wDay = (WORD)(date & 0xFF);
  st.wHour = (WORD)(time >> 24);
  st.wMinute = (WORD)(time >> 16 & 0xFF);
  st.wSecond = (WORD)(time >> 8 & 0xFF);
  if (!SystemTimeToFileTime(&st, &ft)) ft = FILETIME{};
}

void SplitPackedDate(uint32_t date, int& year, int& month, int& day) {
  year = (int)(date >> 16);
  month = (int)(date >> 8 & 0xFF);
  day = (int)(date & 0xFF);
}

void SplitPackedTime(uint32_t time, int& hour, int& minute, int& second) {
  hour = (int)(time >> 24);
  minute = (int)(time >> 16 & 0xFF);
  second = (int)(time >> 8 & 0xFF);
}

FILETIME LocalFileTimeNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) ft = FILETIME{};
  return ft;
}
