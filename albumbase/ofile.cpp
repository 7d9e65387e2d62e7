/*
 * Gathers small writes in a buffer and passes them on in blocks, to a run-time library file handle
 * or to a caller's string. The integer, text and string writers all go through Write, which calls
 * Flush whenever the buffer is full. Seek flushes first, so pending bytes land at the position
 * they were written for.
 */
#include "albumbase/ofile.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"

namespace {

[[noreturn]] void ThrowWriteError(int error) {
  switch (error) {
    case ENOENT: ThrowMessage(kMsgNoSuchFile);
    case ENOSPC: ThrowMessage(kMsgDiskFull);
    default: ThrowMessage(kMsgWriteFailed);  // access denied and everything else
  }
}

}  // namespace

ofile::ofile(const char* path) {
  errno = 0;
  handle_ = path ? _open(path, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE)
                 : -1;
  // Thrown before a buffer is allocated: the destructor does not run for a constructor that
  // throws, and there is nothing to release yet.
  if (handle_ < 0) ThrowWriteError(path ? errno : ENOENT);
  if (char* b = AllocateStreamBuffer()) {
    buffer_ = b;
    bufferSize_ = kBufferSize;
  }
  writePos_ = buffer_;
  room_ = bufferSize_;
}

ofile::ofile(InMemory, std::string& bytes) : memory_(&bytes) {
  bytes.clear();
  if (char* b = AllocateStreamBuffer()) {
    buffer_ = b;
    bufferSize_ = kBufferSize;
  }
  writePos_ = buffer_;
  room_ = bufferSize_;
}

ofile::~ofile() {
  if (buffer_ != reserve_) delete[] buffer_;
  if (handle_ >= 0) _close(handle_);
}

void ofile::Flush() {
  int pending = bufferSize_ - room_;
  if (pending == 0) return;
  if (memory_) {
    // At position 8 of a 10-byte string, 4 pending bytes grow it to 12 and replace bytes 8 to 11.
    if (memory_->size() < memoryPos_ + pending) memory_->resize(memoryPos_ + pending);
    memory_->replace(memoryPos_, pending, buffer_, pending);
    memoryPos_ += pending;
    writePos_ = buffer_;
    room_ = bufferSize_;
    return;
  }
  errno = 0;
  int n = _write(handle_, buffer_, pending);
  if (n < 0) ThrowWriteError(errno);
  if (n < pending) ThrowWriteError(errno ? errno : ENOSPC);
  writePos_ = buffer_;
  room_ = bufferSize_;
}

int64_t ofile::Seek(int64_t offset, int origin) {
  // Origin 1 relies on this: after the flush the underlying position counts the buffered bytes
  // too, so even Tell writes them out.
  Flush();
  if (memory_) {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? (int64_t)memoryPos_ : (int64_t)memory_->size();
    const int64_t pos = base + offset;
    if (pos < 0) ThrowWriteError(EINVAL);
    memoryPos_ = (size_t)pos;
    // Going past the end fills the gap with zero bytes at once, without waiting for a write.
    if (memory_->size() < memoryPos_) memory_->resize(memoryPos_);
    return pos;
  }
  int how = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  errno = 0;
  int64_t pos = _lseeki64(handle_, offset, how);
  if (pos < 0) ThrowWriteError(errno);
  return pos;
}

void ofile::Write(const void* data, size_t n) {
  const char* in = static_cast<const char*>(data);
  while (n > 0) {
    if (room_ == 0) Flush();
    // With the 8-byte reserve empty, 20 bytes go as 8, 8 and 4, which leaves room_ at 4.
    size_t chunk = n < (size_t)room_ ? n : (size_t)room_;
    std::memcpy(writePos_, in, chunk);
    writePos_ += chunk;
    room_ -= (int32_t)chunk;
    in += chunk;
    n -= chunk;
  }
  if (room_ == 0) Flush();
}

void ofile::WriteUInt(uint32_t value) {
  unsigned char b[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                        (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
  Write(b, 4);
}

void ofile::WriteText(const char* text) {
  if (text && *text) Write(text, std::strlen(text));
}

void ofile::WriteString(const std::string& s) {
  WriteUInt((uint32_t)s.size());
  Write(s.data(), s.size());
}

void ofile::WriteString(const char* s) {
  size_t n = s ? std::strlen(s) : 0;
  WriteUInt((uint32_t)n);
  // For a null text n is 0, and Write does not touch the pointer.
  Write(s, n);
}
