/*
 * Tests files and folders for existence, visibility and write access, compares paths, checks
 * names, and creates or deletes folders. FileExists and FolderExists treat hidden or system
 * entries as absent, with drive roots exempt. PathExists and EnsureFolder put a drive root to
 * Drives(), so replaced queries steer them too. Failures come back as false, and the date and size
 * getters zero their outputs first.
 */
#include "albumbase/PhxFileSystem.h"

#include <cstring>
#include <string>

#include "albumbase/DriveQueries.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "platform/Scoped.h"

namespace {

constexpr DWORD kHiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsDots(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

DWORD Attributes(const char* path) {
  std::string p = WithoutBackslash(path ? path : "");
  // "C:" alone means the current folder on that drive, so a root gets its backslash back and is
  // asked as "C:\".
  if (IsDriveRoot(path)) p = std::string(path, 2) + "\\";
  return GetFileAttributesA(p.c_str());
}

bool IsPlainFile(DWORD a) {
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it does not count as a
  // plain file either.
  return !(a & (FILE_ATTRIBUTE_DIRECTORY | kHiddenOrSystem));
}

// The file-name table: 0x20-0x7F except " * / : < > ? \ |, 0xA0-0xDF, 0xFD-0xFF.
bool IsAllowedSingleByte(unsigned c) {
  if (c >= 0x20 && c <= 0x7F) return !std::strchr("\"*/:<>?\\|", (int)c);
  return (c >= 0xA0 && c <= 0xDF) || (c >= 0xFD && c <= 0xFF);
}

// DOS dates are local time, hence the conversion first. The outputs are written only when both
// steps succeed, so zeros set by the caller survive a failure.
bool ToDosDateTime(const FILETIME& utc, uint16_t& date, uint16_t& time) {
  FILETIME local;
  WORD d = 0, t = 0;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &d, &t)) return false;
  date = d;
  time = t;
  return true;
}

}  // namespace

// A name without wildcards is asked for by its attributes alone: a search opens and closes
// the folder, and under the emulation layer those two calls cost as much as reading a whole
// album's entries (the catalog asks once per album when it reads them all).
bool FileExists(const char* path) {
  if (!path || !*path) return false;
  if (!std::strpbrk(path, "*?")) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && IsPlainFile(a);
  }
  WIN32_FIND_DATAA fd;
  ScopedFindHandle find(FindFirstFileA(path, &fd));
  if (!find) return false;
  bool found = false;
  // A pattern may match folders or hidden files first; the search goes on until a plain file turns
  // up.
  do {
    if (IsPlainFile(fd.dwFileAttributes)) found = true;
  } while (!found && FindNextFileA(find.Get(), &fd));
  return found;
}

bool FolderExists(const char* path) {
  if (!path || !*path) return false;
  DWORD a = Attributes(path);
  // Windows commonly reports drive roots as hidden and system, so that test is skipped for them;
  // otherwise "C:\" would seem missing.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
         (IsDriveRoot(path) || !(a & kHiddenOrSystem));
}

bool PathExists(const char* path) {
  if (!path || !*path) return false;
  if (IsDriveRoot(path)) {
    char root[4] = {path[0], ':', '\\', 0};
    // Fixed, network and RAM drives count as present by type alone. Removable and CD drives may be
    // empty, so their volume must be readable; its label and serial are not used.
    switch (Drives().DriveType(root)) {
      case DRIVE_FIXED:
      case DRIVE_REMOTE:
      case DRIVE_RAMDISK:
        return true;
      case DRIVE_REMOVABLE:
      case DRIVE_CDROM: {
        std::string label;
        uint32_t serial;
        DWORD error;
        return Drives().Volume(root, label, serial, error);
      }
      default:
        return false;
    }
  }
  std::string p = WithoutBackslash(path);
  if (FolderExists(p.c_str())) return true;
  // A share such as "\\srv\pics" that fails the folder test still counts when a listing of
  // "\\srv\pics\*.*" can be opened. The temporary handle closes the search at the end of the
  // statement.
  if (p.size() > 2 && p[0] == '\\' && p[1] == '\\') {
    WIN32_FIND_DATAA fd;
    return ScopedFindHandle(FindFirstFileA((p + "\\*.*").c_str(), &fd)).IsValid();
  }
  return false;
}

bool IsHiddenOrSystemFile(const char* path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & kHiddenOrSystem);
}

bool IsHiddenOrSystemFolder(const char* path) {
  if (IsDriveRoot(path)) return false;
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && (a & kHiddenOrSystem);
}

bool CanWrite(const char* path) {
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY)) return false;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
  // A folder is judged by its attribute alone, but a file is really opened for writing, which also
  // reveals missing rights or another program's lock. OPEN_EXISTING keeps the test from creating
  // anything.
  return ScopedHandle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr))
      .IsValid();
}

bool SamePath(const char* a, const char* b) {
  if (!a || !b) return false;
  std::string x = WithoutBackslash(a), y = WithoutBackslash(b);
  // Equal text is enough, even for paths that do not exist. Otherwise the short forms decide, so a
  // long name matches its "PROGRA~1" form, which needs both paths to exist.
  if (sjis::EqualsNoCase(x.c_str(), y.c_str())) return true;
  char sx[kPathSize] = {}, sy[kPathSize] = {};
  DWORD nx = GetShortPathNameA(x.c_str(), sx, sizeof sx);
  DWORD ny = GetShortPathNameA(y.c_str(), sy, sizeof sy);
  // The call returns 0 on failure and the needed size when the buffer is too small; in both cases
  // the paths count as different.
  if (nx == 0 || ny == 0 || nx >= sizeof sx || ny >= sizeof sy) return false;
  return sjis::EqualsNoCase(sx, sy);
}

bool IsBadFileNameChar(unsigned code) { return code > 255 || !IsAllowedSingleByte(code); }

bool HasBadFileNameChar(const char* name) {
  if (!name) return true;
  if (name[0] == '.') return true;
  // Goes by whole characters, as the second byte of a double-byte character can be 0x5C and would
  // be refused as a backslash. A lead byte at the very end has no partner and falls to the
  // single-byte table.
  for (const char* p = name; *p; p = sjis::Next(p)) {
    unsigned char c = (unsigned char)*p;
    if (sjis::IsLeadByte(c) && p[1]) continue;  // a double-byte character is always allowed
    if (!IsAllowedSingleByte(c)) return true;
  }
  return false;
}

bool EnsureFolder(const char* path) {
  if (!path || !*path) return false;
  if (IsDriveRoot(path)) {
    // Keeps Windows from asking for a disk while an empty drive is tried; the old mode returns
    // when the function ends.
    QuietDriveErrors quiet;
    char root[4] = {path[0], ':', '\\', 0};
    UINT type = Drives().DriveType(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return false;
    std::string label;
    uint32_t serial;
    DWORD error;
    return Drives().Volume(root, label, serial, error);
  }
  std::string p = WithoutBackslash(path);
  // Asked directly and not through FolderExists, so a hidden folder also counts as there; creating
  // it again would fail.
  DWORD a = GetFileAttributesA(p.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return true;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  // Creates the last level only, so the parent must exist. A file of the same name makes it fail.
  return CreateDirectoryA(p.c_str(), &sa) != 0;
}

// Empties the folder depth first and goes on after a failure, so as much as possible is deleted.
// The folder itself goes only when all its entries did, and a drive root is emptied but not
// removed.
bool DeleteFolderTree(const char* path) {
  if (!path || !*path) return false;
  std::string folder = WithoutBackslash(path);
  bool all = true;
  WIN32_FIND_DATAA fd;
  ScopedFindHandle find(FindFirstFileA((folder + "\\*.*").c_str(), &fd));
  if (find) {
    do {
      if (IsDots(fd.cFileName)) continue;
      std::string entry = folder + "\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!DeleteFolderTree(entry.c_str())) all = false;
      } else {
        // DeleteFileA refuses read-only files, so that one attribute is cleared and the others are
        // kept.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          SetFileAttributesA(entry.c_str(), fd.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        if (!DeleteFileA(entry.c_str())) all = false;
      }
    } while (FindNextFileA(find.Get(), &fd));
    find.Reset();  // the folder is removed below, and a search open on it would keep it
  }
  if (!all || IsDriveRoot(path)) return all;
  return RemoveDirectoryA(folder.c_str()) != 0;
}

bool GetFolderDateTime(const char* path, uint16_t& date, uint16_t& time) {
  date = time = 0;
  WIN32_FIND_DATAA fd;
  // Without a wildcard the search returns the folder's own entry, whose last write time is used.
  if (!ScopedFindHandle(FindFirstFileA(WithoutBackslash(path).c_str(), &fd))) return false;
  return ToDosDateTime(fd.ftLastWriteTime, date, time);
}

bool GetFileDateTimeSize(const char* path, uint16_t& date, uint16_t& time, uint32_t& size) {
  date = time = 0;
  size = 0;
  WIN32_FIND_DATAA fd;
  ScopedFindHandle find(FindFirstFileA(path, &fd));
  if (!find) return false;
  bool found = false;
  do {
    // The loop stops with fd still holding the plain file it found, which is read below.
    found = IsPlainFile(fd.dwFileAttributes);
  } while (!found && FindNextFileA(find.Get(), &fd));
  // The size is set only after the date has converted, so on failure all three outputs remain 0.
  if (!found || !ToDosDateTime(fd.ftLastWriteTime, date, time)) return false;
  size = fd.nFileSizeLow;
  return true;
}

// For attributes the caller already has, so the disk is not asked again.
bool IsPlainFileAttributes(uint32_t attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && IsPlainFile(attributes);
}
