// File status and times of the document face. GetStatus gives the full path of the name
// even when no such file exists, so that a caller can name the missing file in its
// message.
#pragma once
#include <windows.h>

#include <ctime>

#include "platform/classlib/docview/CString.h"

class CTime {
 public:
  CTime() : time_(0) {}
  explicit CTime(time_t t) : time_(t) {}
  time_t GetTime() const { return time_; }
  // strftime text of the local time ("%Y/%m/%d %H:%M:%S").
  CString Format(const char* format) const;
  bool operator==(const CTime& o) const { return time_ == o.time_; }

 private:
  time_t time_;
};

struct CFileStatus {
  CTime m_ctime;
  CTime m_mtime;
  CTime m_atime;
  LONGLONG m_size = 0;
  BYTE m_attribute = 0;
  char m_szFullName[MAX_PATH] = {};
};

class CFile {
 public:
  // True when the file or folder exists; status.m_szFullName is filled in every case.
  static BOOL GetStatus(const char* fileName, CFileStatus& status);
};
