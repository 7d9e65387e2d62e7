/*
 * Deletes a file only when its local last-write time lies before a threshold: the earlier of one
 * hour ago and the noted first use. A folder is scanned without descending into subfolders;
 * another path is treated as one file.
 */
#include "phx/core/base/PhxTempFile.h"

#include <string>

#include "phx/core/base/FindFile.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "platform/Scoped.h"

namespace {

// The largest value doubles as "no time": an unset reference never lowers the threshold, and a
// file whose time cannot be converted is never older than it.
constexpr ULONGLONG kNotSet = ~0ull;
constexpr ULONGLONG kOneHour = 36000000000ull;  // 100-ns units
ULONGLONG gReference = kNotSet;

ULONGLONG Value(const FILETIME& ft) { return FileTimeValue(ft); }
ULONGLONG LocalNow() { return FileTimeValue(LocalFileTimeNow()); }

// Last-write times are kept in UTC; the threshold is local time.
ULONGLONG LocalValue(const FILETIME& utc) {
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utc, &local)) return kNotSet;
  return Value(local);
}

}  // namespace

void PhxTempFile::MarkFirstUse() {
  if (gReference == kNotSet) gReference = LocalNow();
}

void PhxTempFile::CleanUp(const char* path, const FILETIME* now) {
  if (!path || !*path) return;
  ULONGLONG current = now ? Value(*now) : LocalNow();
  ULONGLONG threshold = current - kOneHour;
  // With first use at 10:00 and now 15:00, the limit drops from 14:00 to 10:00.
  if (gReference < threshold) threshold = gReference;

  if (IsDriveRoot(path) || FolderExists(path)) {
    char folder[kPathSize];
    CopyPath(folder, path);
    AddBackslash(folder);
    std::string pattern = std::string(folder) + "*.*";
    for (FindFile f(pattern.c_str(), FindFile::kWritableAndFolders); f.Next();) {
      if (f.IsFolder()) continue;
      if (LocalValue(f.LastWriteTime()) < threshold) DeleteFileA(f.Path());
    }
    return;
  }
  WIN32_FIND_DATAA fd;
  // The handle is closed here, before the delete; only fd is needed.
  if (!ScopedFindHandle(FindFirstFileA(path, &fd))) return;
  constexpr DWORD kLeftAlone = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
  if (!(fd.dwFileAttributes & kLeftAlone) && LocalValue(fd.ftLastWriteTime) < threshold)
    DeleteFileA(path);
}
