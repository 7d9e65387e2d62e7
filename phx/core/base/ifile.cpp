#include "phx/core/base/ifile.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "phx/core/base/PhxException.h"
#include "phx/core/base/PhxStrings.h"

namespace {

bool gBufferAllocationFails = false;

[[noreturn]] void ThrowReadError(int error) {
  switch (error) {
    case EACCES: ThrowMessage(kMsgReadDenied);
    case ENOENT: ThrowMessage(kMsgNoSuchFile);
    default: ThrowMessage(kMsgReadFailed);
  }
}

}  // namespace

void SetStreamBufferAllocationFails(bool fails) { gBufferAllocationFails = fails; }

char* AllocateStreamBuffer() {
  if (gBufferAllocationFails) return nullptr;
  return new (std::nothrow) char[ifile::kBufferSize];
}

void ifile::Open(const char* path) {
  errno = 0;
  handle_ = path ? _open(path, _O_RDONLY | _O_BINARY) : -1;
  if (handle_ < 0) ThrowReadError(path ? errno : ENOENT);
  // One call for the length, where the run-time library's length takes three seeks.
  LARGE_INTEGER size;
  const HANDLE os = reinterpret_cast<HANDLE>(_get_osfhandle(handle_));
  size_ = os != INVALID_HANDLE_VALUE && GetFileSizeEx(os, &size) ? size.QuadPart : _filelengthi64(handle_);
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

uint32_t ifile::Attributes() const {
  // The basic record only: the full one also asks for the volume, which costs far more.
  FILE_BASIC_INFO info;
  const HANDLE os = reinterpret_cast<HANDLE>(_get_osfhandle(handle_));
  if (os == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(os, FileBasicInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

ifile::~ifile() {
  if (ownsBuffer_) delete[] buffer_;
  if (handle_ >= 0) _close(handle_);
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
    errno = 0;
    target = _lseeki64(handle_, offset, SEEK_END);
    if (target < 0) ThrowReadError(errno);
    handlePos_ = target;
  }
  if (target < 0) ThrowReadError(EINVAL);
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
  errno = 0;
  if (handlePos_ != filePos_) {
    if (_lseeki64(handle_, filePos_, SEEK_SET) < 0) ThrowReadError(errno);
    handlePos_ = filePos_;
  }
  int n = _read(handle_, buffer_, bufferSize_);
  if (n <= 0) ThrowReadError(n < 0 ? errno : 0);  // end of file: 12001
  readPos_ = buffer_;
  left_ = n;
  filePos_ += n;
  handlePos_ = filePos_;
}

void ifile::Read(void* destination, size_t n) {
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

uint32_t ifile::ReadUInt() {
  unsigned char b[4];
  Read(b, 4);
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

int32_t ifile::ReadInt() { return (int32_t)ReadUInt(); }

int64_t ifile::Remaining() {
  if (size_ >= 0) return size_ - (filePos_ - left_);
  errno = 0;
  int64_t size = _filelengthi64(handle_);
  if (size < 0) ThrowReadError(errno);
  return size - (filePos_ - left_);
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
