// ofile: a small output file with a 1024-byte buffer, for the writers' list files. Opening
// creates or truncates the file for binary writing; a failed write throws ofile::error with
// the system's error number (access denied 5, not found 2 and disk full 28 are passed on,
// any other failure becomes 14), and a write that stores fewer bytes than asked throws 28.
#pragma once
#include <windows.h>

#include <cstddef>

class ofile {
 public:
  struct error {
    int number;
  };
  // The system call that stores the bytes; tests replace it to play a full disk.
  using WriteFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  static WriteFn writeFile;

  ofile() = default;
  // Closes without writing what is still buffered: a writer that wants its bytes calls
  // close, and an unwinding one must not throw again.
  ~ofile() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  ofile(const ofile&) = delete;
  ofile& operator=(const ofile&) = delete;

  void open(const char* path);
  void write(const void* data, size_t size);
  void write(const char* text);
  void flush();
  // Writes what is buffered and closes; a failed flush still closes the file.
  void close();

 private:
  static int Translate(DWORD code);
  HANDLE file_ = INVALID_HANDLE_VALUE;
  char buffer_[1024];
  size_t used_ = 0;
};
