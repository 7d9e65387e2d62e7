#include "albumbase/ifile.h"

#include <windows.h>

#include <errno.h>

#include <cstring>
#include <new>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"

namespace {

bool gBufferAllocationFails = false;

[[noreturn]] void ThrowReadError(int error) {
  switch (error) {
    case EACCES: ThrowMessage(kMsgReadDenied);
    case ENOENT: ThrowMessage(kMsgNoSuchFile);
    default: ThrowMessage(kMsgReadFailed);
  }
}

// The run-time library's errno for a system error, as its own open and read give it.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_NETWORK_ACCESS_DENIED: case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: case ERROR_DRIVE_LOCKED:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

void SetStreamBufferAllocationFails(bool fails) { gBufferAllocationFails = fails; }

char* AllocateStreamBuffer() {
  if (gBufferAllocationFails) return nullptr;
  return new (std::nothrow) char[ifile::kBufferSize];
}

// The system's own calls, not the run-time library's: its open costs a file-type query
// and its bookkeeping on top, and a catalog opens every album's file in turn. The sharing
// is the library's default (others may read and write).
void ifile::Open(const char* path) {
  if (!path) ThrowReadError(ENOENT);
  const HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowReadError(ErrnoOf(::GetLastError()));
  handle_ = file;
  LARGE_INTEGER size;
  size_ = ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

ifile::ifile(const char* path) : ifile(path, nullptr, 0) {}

ifile::ifile(const char* path, char* buffer, int32_t bufferSize) {
  Open(path);
  if (buffer && bufferSize >= kBufferSize) {
    buffer_ = buffer;
    bufferSize_ = bufferSize;
  } else if (char* b = AllocateStreamBuffer()) {
    buffer_ = b;
    bufferSize_ = kBufferSize;
    ownsBuffer_ = true;
  }
  readPos_ = buffer_;
}

ifile::ifile(InMemory, const char* bytes, int32_t size) {
  buffer_ = readPos_ = const_cast<char*>(bytes);
  bufferSize_ = left_ = size < 0 ? 0 : size;
  size_ = filePos_ = handlePos_ = left_;
  inMemory_ = true;
}

uint32_t ifile::Attributes() const {
  // The basic record only: the full one also asks for the volume, which costs far more.
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(handle_, FileBasicInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

ifile::~ifile() {
  if (ownsBuffer_) delete[] buffer_;
  // The header keeps <windows.h> out of the readers that include it, so no owner type there.
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

// A target inside the bytes the buffer holds moves the read position only, and one outside
// it is only noted: the next refill reads there, in one positioned read. The record readers
// seek to each record and past each thumbnail, and under the emulation layer every system
// call costs more than a record's worth of copying, so a seek costs none.
int64_t ifile::Seek(int64_t offset, int origin) {
  const int64_t held = (readPos_ - buffer_) + left_;  // bytes in the buffer, all from the file
  const int64_t windowStart = filePos_ - held;
  int64_t target = -1;
  if (origin == 0) {
    target = offset;
  } else if (origin == 1) {
    target = filePos_ - left_ + offset;
  } else if (size_ >= 0) {
    target = size_ + offset;
  } else {
    LARGE_INTEGER move, at;
    move.QuadPart = offset;
    if (!::SetFilePointerEx(handle_, move, &at, FILE_END)) ThrowReadError(ErrnoOf(::GetLastError()));
    target = at.QuadPart;
    handlePos_ = target;
  }
  if (target < 0) ThrowReadError(EINVAL);
  if (inMemory_) {
    // Every byte is held; a target past them is kept as the position, and reading there
    // fails as at the end of a file.
    const int64_t at = target < size_ ? target : size_;
    readPos_ = buffer_ + at;
    left_ = static_cast<int32_t>(size_ - at);
    filePos_ = target + left_;
    return target;
  }
  if (target >= windowStart && target <= filePos_) {
    readPos_ = buffer_ + (target - windowStart);
    left_ = static_cast<int32_t>(filePos_ - target);
    return target;
  }
  left_ = 0;
  readPos_ = buffer_;
  filePos_ = target;
  return target;
}

void ifile::Refill() {
  if (inMemory_) ThrowReadError(0);
  if (handlePos_ != filePos_) {
    LARGE_INTEGER move;
    move.QuadPart = filePos_;
    if (!::SetFilePointerEx(handle_, move, nullptr, FILE_BEGIN)) ThrowReadError(ErrnoOf(::GetLastError()));
    handlePos_ = filePos_;
  }
  DWORD n = 0;
  if (!::ReadFile(handle_, buffer_, static_cast<DWORD>(bufferSize_), &n, nullptr))
    ThrowReadError(ErrnoOf(::GetLastError()));
  if (n == 0) ThrowReadError(0);  // end of file: 12001
  readPos_ = buffer_;
  left_ = static_cast<int32_t>(n);
  filePos_ += n;
  handlePos_ = filePos_;
}

void ifile::ReadRefilling(void* destination, size_t n) {
  char* out = static_cast<char*>(destination);
  while (n > 0) {
    if (left_ == 0) Refill();
    size_t chunk = n < (size_t)left_ ? n : (size_t)left_;
    std::memcpy(out, readPos_, chunk);
    out += chunk;
    readPos_ += chunk;
    left_ -= (int32_t)chunk;
    n -= chunk;
  }
}

int64_t ifile::Remaining() {
  if (size_ >= 0) return size_ - (filePos_ - left_);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle_, &size)) ThrowReadError(ErrnoOf(::GetLastError()));
  return size.QuadPart - (filePos_ - left_);
}

int32_t ifile::ReadCount(uint32_t minBytesEach) {
  int32_t count = ReadInt();
  if (count < 0 || (int64_t)count * minBytesEach > Remaining()) ThrowMessage(kMsgReadFailed);
  return count;
}

void ifile::ReadString(std::string& s) {
  s.clear();
  try {
    uint32_t length = ReadUInt();
    if ((int64_t)length > Remaining()) ThrowMessage(kMsgReadFailed);
    if (length <= static_cast<uint32_t>(left_)) {
      // Held in the buffer (always so for a file read whole): copied once, not first
      // cleared to its length and then copied.
      s.assign(readPos_, length);
      readPos_ += length;
      left_ -= static_cast<int32_t>(length);
      return;
    }
    s.resize(length);
    if (length) Read(&s[0], length);
  } catch (...) {
    s.clear();
    throw;
  }
}

void ifile::ReadString(char* out, size_t capacity) {
  if (capacity) out[0] = 0;
  uint32_t length = ReadUInt();
  if ((uint64_t)length >= capacity || (int64_t)length > Remaining()) ThrowMessage(kMsgReadFailed);
  try {
    Read(out, length);
  } catch (...) {
    out[0] = 0;
    throw;
  }
  out[length] = 0;
}
