/*
 * Reads a file's times, size and attributes by name, without opening it, and formats times as
 * local text.
 */
#include "platform/classlib/docview/CFile.h"

#include <cstring>

CString CTime::Format(const char* format) const {
  time_t t = time_;
  struct tm local = {};
  if (localtime_s(&local, &t) != 0) return CString();
  char text[256];
  // strftime gives 0 when the text does not fit, and the buffer's contents are then not to be
  // used.
  size_t n = std::strftime(text, sizeof text, format, &local);
  return CString(text, (int)n);
}

namespace {
time_t FileTimeToTime(const FILETIME& ft) {
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  // Zero would wrap round in the unsigned subtraction below.
  if (v.QuadPart == 0) return 0;
  // FILETIME counts 100 ns steps from 1601, time_t seconds from 1970: 116444736010000000 gives 1.
  return (time_t)((v.QuadPart - 116444736000000000ULL) / 10000000ULL);
}
}  // namespace

BOOL CFile::GetStatus(const char* fileName, CFileStatus& status) {
  status = CFileStatus();
  char* namePart = nullptr;
  DWORD n = ::GetFullPathNameA(fileName, MAX_PATH, status.m_szFullName, &namePart);
  // For a path too long, n is the size needed and the buffer is not usable, so the name is kept as
  // given.
  if (n == 0 || n >= MAX_PATH) {
    std::strncpy(status.m_szFullName, fileName ? fileName : "", MAX_PATH - 1);
    status.m_szFullName[MAX_PATH - 1] = 0;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(status.m_szFullName, GetFileExInfoStandard, &data)) return FALSE;
  status.m_ctime = CTime(FileTimeToTime(data.ftCreationTime));
  status.m_mtime = CTime(FileTimeToTime(data.ftLastWriteTime));
  status.m_atime = CTime(FileTimeToTime(data.ftLastAccessTime));
  status.m_size = ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  // Only the low eight attribute bits are kept, among them read-only, hidden, directory and
  // archive.
  status.m_attribute = (BYTE)data.dwFileAttributes;
  return TRUE;
}
