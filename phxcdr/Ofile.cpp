/*
 * Bytes are gathered in a buffer and stored through writeFile when it is full or on flush and
 * close; failures come out as a thrown error. The order is open, write, then close, which reports
 * a late failure.
 */
#include "phxcdr/Ofile.h"

#include <cstring>

ofile::WriteFn ofile::writeFile = ::WriteFile;

int ofile::Translate(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return 5;
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return 28;
    default: return 14;
  }
}

void ofile::open(const char* path) {
  // Reopening first stores and closes the former file.
  close();
  file_ = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) throw error{Translate(::GetLastError())};
}

void ofile::write(const void* data, size_t size) {
  auto bytes = static_cast<const char*>(data);
  while (size) {
    // A full buffer is stored only when more bytes come: of 1500 bytes, 1024 are stored and 476
    // stay.
    if (used_ == sizeof buffer_) flush();
    const size_t n = size < sizeof buffer_ - used_ ? size : sizeof buffer_ - used_;
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
    bytes += n;
    size -= n;
  }
}

void ofile::write(const char* text) { write(text, std::strlen(text)); }

void ofile::flush() {
  if (!used_) return;
  if (file_ == INVALID_HANDLE_VALUE) throw error{14};
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(used_);
  // Emptied before the write, so bytes that failed are dropped and not tried again.
  used_ = 0;
  if (!writeFile(file_, buffer_, size, &written, nullptr)) throw error{Translate(::GetLastError())};
  if (written < size) throw error{28};
}

void ofile::close() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  HANDLE file = file_;
  try {
    flush();
  } catch (...) {
    ::CloseHandle(file);
    file_ = INVALID_HANDLE_VALUE;
    throw;
  }
  ::CloseHandle(file);
  file_ = INVALID_HANDLE_VALUE;
}
