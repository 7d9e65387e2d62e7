/*
 * Serves reads and writes on an open file handle from a small buffer owned by the stream, so short
 * requests seldom reach wlread or wlwrite. A reader refills once its buffer is used up and counts
 * the bytes it has handed out, which tells its destructor where to put the handle back. A writer
 * flushes each time its buffer fills and once more when it is destroyed.
 */
#include "rtx/core/base/Streams.h"

#include <cstring>
#include <exception>
#include <new>

#include "rtxcom3/rtxcom3.h"

namespace {

constexpr uint32_t kBufferBytes = 512;
constexpr int kDiskFull = 112;

unsigned char* TakeBuffer(unsigned char* spare, uint32_t* size) {
  if (auto* b = new (std::nothrow) unsigned char[kBufferBytes]) {
    *size = kBufferBytes;
    return b;
  }
  *size = 8;
  return spare;
}

}  // namespace

namespace rtx {

ifile::ifile(int handle) : handle_(handle) {
  const long at = wlseek(handle, 0, 1);
  if (at == -1) throw failure{wlGeterror()};
  position_ = static_cast<int32_t>(at);
  buffer_ = TakeBuffer(spare_, &size_);
  read_ = buffer_;
}

// A destructor that runs while another exception unwinds must not throw a second one:
// then the seek failure is dropped and the first exception goes on.
ifile::~ifile() noexcept(false) {
  // Freed before the seek, so that a throw below leaks nothing.
  if (buffer_ != spare_) delete[] buffer_;
  if (failed_) return;
  if (wlseek(handle_, position_, 0) == -1 && std::uncaught_exceptions() == 0)
    throw failure{wlGeterror()};
}

void ifile::Fill() {
  const int got = wlread(handle_, buffer_, size_);
  // The end of the file, a count of 0, fails just as an error does.
  if (got <= 0) {
    failed_ = true;
    throw failure{wlGeterror()};
  }
  read_ = buffer_;
  left_ = static_cast<uint32_t>(got);
}

void ifile::Read(void* buffer, uint32_t n) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (n) {
    if (!left_) Fill();
    // With 4 bytes left, a request for 10 copies 4, refills, then copies 6.
    const uint32_t take = n < left_ ? n : left_;
    std::memcpy(out, read_, take);
    out += take;
    read_ += take;
    left_ -= take;
    n -= take;
    position_ += static_cast<int32_t>(take);
  }
}

ofile::ofile(int handle) : handle_(handle) {
  buffer_ = TakeBuffer(spare_, &size_);
  write_ = buffer_;
  room_ = size_;
}

ofile::~ofile() noexcept(false) {
  int32_t code = 0;
  bool flushFailed = false;
  if (!failed_) {
    try {
      Flush();
    } catch (const failure& f) {
      code = f.code;
      flushFailed = true;
    }
  }
  if (buffer_ != spare_) delete[] buffer_;
  if (flushFailed && std::uncaught_exceptions() == 0) throw failure{code};
}

void ofile::Write(const void* data, uint32_t n) {
  const auto* in = static_cast<const unsigned char*>(data);
  while (n) {
    const uint32_t take = n < room_ ? n : room_;
    std::memcpy(write_, in, take);
    write_ += take;
    room_ -= take;
    in += take;
    n -= take;
    // Flushing at once keeps room_ above zero for the next pass; otherwise take would be 0 and the
    // loop would not end.
    if (!room_) Flush();
  }
}

void ofile::Flush() {
  const uint32_t count = static_cast<uint32_t>(write_ - buffer_);
  if (!count) return;
  const int written = wlwrite(handle_, buffer_, count);
  if (written != static_cast<int>(count)) {
    if (written != -1) wlSeterror(kDiskFull);
    failed_ = true;
    throw failure{wlGeterror()};
  }
  write_ = buffer_;
  room_ = size_;
}

}  // namespace rtx
