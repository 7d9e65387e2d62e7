// Buffered binary streams over RTXCOM3 file handles, for the retouch program's own files.
// The caller opens the handle (wlopen) and closes it afterwards; a stream never closes it.
// Failures throw the stream's failure object, carrying RTXCOM3's last error at that moment.
// Both streams fall back to an 8-byte buffer when the 512-byte one cannot be had.
#pragma once

#include <cstdint>

// In the program's own namespace: the album program has streams of the same names with other
// byte forms, and a library may link both.
namespace rtx {

class ifile {
 public:
  struct failure {
    int32_t code;
  };

  // Takes the handle's current position as the logical position.
  explicit ifile(int handle);
  // Seeks the handle back to the logical position (bytes read ahead but not handed out
  // count as unread), unless a read failed.
  virtual ~ifile() noexcept(false);
  ifile(const ifile&) = delete;
  ifile& operator=(const ifile&) = delete;

  // Hands out n bytes; reading past the end throws failure.
  void Read(void* buffer, uint32_t n);
  void Fill();
  int32_t Position() const { return position_; }
  bool Failed() const { return failed_; }

 private:
  int handle_;
  unsigned char spare_[8];
  unsigned char* buffer_;
  uint32_t size_;
  unsigned char* read_;
  uint32_t left_ = 0;
  int32_t position_;
  bool failed_ = false;
};

class ofile {
 public:
  struct failure {
    int32_t code;
  };

  explicit ofile(int handle);
  // Flushes what is buffered unless a write failed; a failing flush is passed on.
  virtual ~ofile() noexcept(false);
  ofile(const ofile&) = delete;
  ofile& operator=(const ofile&) = delete;

  void Write(const void* data, uint32_t n);
  // A short write is a full disk (error 112) unless the write reported its own error.
  void Flush();
  bool Failed() const { return failed_; }

 private:
  int handle_;
  unsigned char spare_[8];
  unsigned char* buffer_;
  uint32_t size_;
  unsigned char* write_;
  uint32_t room_;
  bool failed_ = false;
};

}  // namespace rtx
