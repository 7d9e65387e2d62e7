// The two file objects of the plug-ins, built on the common library's plain file calls
// (wlopen ... wlclose, compiled into the plug-in from that library's source): a buffered
// reader that knows the file's size (every count and offset read from a file is checked
// against it) and a saver that writes a temporary file beside the target and puts it in
// the target's place only when the whole file was written, so that a failed save leaves
// an existing file as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xtd {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const char* path);
  void Close();
  uint64_t Size() const { return size_; }
  uint64_t Position() const { return bufferStart_ + cursor_; }
  uint64_t Remaining() const { return size_ - Position(); }
  bool Seek(uint64_t position);
  // Reads exactly `count` bytes; false (and nothing promised about `out`) when the file
  // ends first or the system call fails.
  bool Read(void* out, size_t count);
  // The next byte, or -1 at the end of the file.
  int Byte();
  bool Skip(uint64_t count) { return count <= Remaining() && Seek(Position() + count); }

 private:
  bool Fill();

  int handle_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;
  size_t cursor_ = 0;
  size_t filled_ = 0;
};

class SafeSave {
 public:
  SafeSave() = default;
  ~SafeSave();  // abandons an uncommitted temporary file
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  // Creates the temporary file in the target's folder.
  bool Begin(const char* target);
  bool Write(const void* data, size_t count);
  // Flushes and moves the write position (for headers filled in at the end).
  bool Seek(uint64_t position);
  uint64_t Position() const { return position_; }
  // True when the last failed write found the disk full.
  bool DiskFull() const { return diskFull_; }
  // Closes the temporary file and replaces the target with it.
  bool Commit();
  void Abandon();

 private:
  bool Flush();

  int handle_ = -1;
  std::string target_;
  std::string temp_;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;
  bool diskFull_ = false;
};

}  // namespace xtd
