// ofile: the album program's buffered output stream over a run-time library file handle;
// the writing counterpart of ifile with the same byte forms. The destructor does NOT
// write what is still buffered: every writer calls Flush before the stream ends, and
// writers that must keep the old file on failure go through BackupFile:
//   BackupFile guard(path); ofile out(path); ...write...; out.Flush(); guard.Commit();
// Failures throw PhxException: 12002 access denied or other write errors, 12007 no such
// path, 12003 disk full (also a short write without an error code).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ofile {
 public:
  static constexpr int kBufferSize = 1024;
  static constexpr int kReserveSize = 8;

  explicit ofile(const char* path);
  // A stream into memory: the bytes written, at the places sought, end up in `bytes`
  // (which it clears first); only a seek before the start fails.
  struct InMemory {};
  ofile(InMemory, std::string& bytes);
  ~ofile();
  ofile(const ofile&) = delete;
  ofile& operator=(const ofile&) = delete;

  void Flush();
  int64_t Seek(int64_t offset, int origin);
  int64_t Tell() { return Seek(0, 1); }
  void Write(const void* data, size_t n);
  void WriteInt(int32_t value) { WriteUInt((uint32_t)value); }
  void WriteUInt(uint32_t value);
  // The bytes of a zero-terminated text without its terminator; nothing for none.
  void WriteText(const char* text);
  void WriteString(const std::string& s);
  void WriteString(const char* s);

  bool UsesReserve() const { return buffer_ == reserve_; }

 private:
  int32_t handle_ = -1;
  std::string* memory_ = nullptr;
  size_t memoryPos_ = 0;
  char reserve_[kReserveSize];
  char* buffer_ = reserve_;
  int32_t bufferSize_ = kReserveSize;
  char* writePos_ = reserve_;
  int32_t room_ = kReserveSize;
};
