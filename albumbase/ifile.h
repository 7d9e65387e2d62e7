// ifile: the album program's buffered input stream over a system file handle.
// Records are built from raw bytes, 32-bit little-endian integers and strings stored as a
// 32-bit length and that many bytes. Every failure throws PhxException with a message of
// the program: 12008 access denied, 12007 no such file or path, 12001 anything else
// (including reading past the end and a length or count larger than the file can hold).
//
// The 1024-byte buffer makes the record code's many small reads cheap; when it cannot be
// allocated the stream works through an 8-byte reserve inside the object. A reader that
// walks a large file block by block, skipping most of each block, lends the stream a
// larger buffer of its own: a skip that lands inside the buffered bytes costs no system
// call, and under the emulation layer the calls, not the bytes, are what a walk pays for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ifile {
 public:
  static constexpr int kBufferSize = 1024;
  static constexpr int kReserveSize = 8;

  explicit ifile(const char* path);
  // Reads through the caller's buffer of bufferSize bytes, which must outlive the stream
  // and is not freed by it; without one (null, or under 1024 bytes) as above.
  ifile(const char* path, char* buffer, int32_t bufferSize);
  // Reads `size` bytes already in memory (a mapped file's view, for one), which must
  // outlive the stream: no file is opened and no system call made. Reading past them fails
  // with 12001, as at the end of a file.
  struct InMemory {};
  ifile(InMemory, const char* bytes, int32_t size);
  ~ifile();
  ifile(const ifile&) = delete;
  ifile& operator=(const ifile&) = delete;

  // origin 0: from the start, 1: from the logical read position, other: from the end.
  int64_t Seek(int64_t offset, int origin);
  int64_t Tell() { return Seek(0, 1); }
  // The usual cases, bytes already in the buffer, are taken inline: records hold many
  // small fields, and reading a large catalog reads them for every entry.
  void Read(void* destination, size_t n) {
    if (n <= static_cast<size_t>(left_)) {
      std::memcpy(destination, readPos_, n);
      readPos_ += n;
      left_ -= static_cast<int32_t>(n);
      return;
    }
    ReadRefilling(destination, n);
  }
  int32_t ReadInt() { return static_cast<int32_t>(ReadUInt()); }
  uint32_t ReadUInt() {
    unsigned char b[4];
    Read(b, 4);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  }
  // Clears s, then reads a length and that many bytes; s is cleared again on failure.
  void ReadString(std::string& s);
  // The same into a fixed buffer of `capacity` bytes (with terminator); longer fails 12001.
  void ReadString(char* out, size_t capacity);
  // A 32-bit count of records of at least minBytesEach bytes each; a negative count or one
  // that the rest of the file cannot hold fails 12001 before anything is allocated.
  int32_t ReadCount(uint32_t minBytesEach);
  // Bytes between the logical read position and the end of the file.
  int64_t Remaining();

  bool UsesReserve() const { return buffer_ == reserve_; }
  // The open file's attributes (the system's FILE_ATTRIBUTE_ bits), or all bits set when
  // they cannot be had; asks the handle, not the path.
  uint32_t Attributes() const;

 private:
  void Open(const char* path);
  void Refill();
  void ReadRefilling(void* destination, size_t n);

  void* handle_ = reinterpret_cast<void*>(-1);  // the system file handle
  char reserve_[kReserveSize];
  char* buffer_ = reserve_;
  int32_t bufferSize_ = kReserveSize;
  char* readPos_ = reserve_;
  int32_t left_ = 0;
  // The file's length at opening, so that bounding a length by the rest of the file costs
  // no system call, and the file offset just past the buffered bytes: every read is made at
  // that offset, so the handle's own position is never asked or moved.
  int64_t size_ = -1;
  int64_t filePos_ = 0;
  int64_t handlePos_ = 0;
  bool ownsBuffer_ = false;
  bool inMemory_ = false;
};

// Makes the streams' buffer allocation fail (so they use their reserve), for tests.
void SetStreamBufferAllocationFails(bool fails);
// The 1024-byte buffer or none (the streams then use their reserve).
char* AllocateStreamBuffer();
