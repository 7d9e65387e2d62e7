// Thin file calls over system file handles. A handle travels as a 32-bit int (kernel
// handles fit and sign-extend); every failure keeps the system's error code for
// wlGeterror, success leaves the kept code alone.
#include <windows.h>

#include "rtxcom3/ComInternal.h"

namespace {

// Shared by all the calls and not reset by a success, so it says something about a call only right
// after that call returned -1.
int32_t gKeptError = 0;
// Writes still allowed before wlwrite starts to fail; a negative value means no limit.
long gWritesLeft = -1;

// Has to run before another system call replaces the thread's last error.
int Fail() {
  gKeptError = (int32_t)GetLastError();
  return -1;
}

// Going through intptr_t extends the sign, so -1 becomes INVALID_HANDLE_VALUE in a 64-bit build
// too.
HANDLE ToHandle(int handle) { return (HANDLE)(intptr_t)handle; }

}  // namespace

// Mode 0 reads and lets others read; mode 1 opens an existing file for writing, unshared; any
// other mode creates the file or empties the one that is there.
extern "C" int wlopen(const char* path, int mode) {
  HANDLE h;
  if (mode == 0) {
    h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  } else if (mode == 1) {
    h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Only a name already taken leads to truncation. After any other error h stays invalid and
      // Fail keeps the code of the first attempt.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    }
  }
  if (h == INVALID_HANDLE_VALUE) return Fail();
  return (int)(intptr_t)h;
}

extern "C" int wlread(int handle, void* buffer, unsigned count) {
  DWORD done = 0;
  if (!ReadFile(ToHandle(handle), buffer, count, &done, nullptr)) return Fail();
  // At the end of the file this is 0, which is a success.
  return (int)done;
}

void wlFailWritesAfter(long n) { gWritesLeft = n; }

extern "C" int wlwrite(int handle, const void* buffer, unsigned count) {
  if (gWritesLeft == 0) {
    SetLastError(ERROR_NOT_READY);
    return Fail();
  }
  // With a limit of 2, two calls pass and the third fails; a call with count 0 uses up one as
  // well.
  if (gWritesLeft > 0) --gWritesLeft;
  // A count of 0 writes nothing but ends the file at the current position, cutting off or
  // extending it.
  if (count == 0) return SetEndOfFile(ToHandle(handle)) ? 0 : Fail();
  DWORD done = 0;
  if (!WriteFile(ToHandle(handle), buffer, count, &done, nullptr)) return Fail();
  return (int)done;
}

extern "C" long wlseek(int handle, long offset, int origin) {
  const DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER move, moved;
  move.QuadPart = offset;
  if (!SetFilePointerEx(ToHandle(handle), move, &moved, method)) return Fail();
  // long has 32 bits on Windows, so 2147483647 is the last position that can be returned.
  if (moved.QuadPart > 0x7FFFFFFF) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return Fail();
  }
  return (long)moved.QuadPart;
}

// The C file API's own close: the caller owns the number, so no owner can hold it here.
extern "C" int wlclose(int handle) { return CloseHandle(ToHandle(handle)) ? 0 : Fail(); }

extern "C" int wldelete(const char* path) { return DeleteFileA(path) ? 0 : Fail(); }

extern "C" int wlmovefile(const char* oldPath, const char* newPath) {
  return MoveFileA(oldPath, newPath) ? 0 : Fail();
}

extern "C" int wlmkdir(const char* path) { return CreateDirectoryA(path, nullptr) ? 0 : Fail(); }

extern "C" int wlGeterror(void) { return gKeptError; }

extern "C" int wlSeterror(int code) {
  gKeptError = code;
  return code;
}
