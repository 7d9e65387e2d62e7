/*
 * Buffers file reads and replaces saved files through a temporary file. The reader's buffer
 * mirrors the file from bufferStart_ for filled_ bytes, and the system's file pointer stands at
 * the end of that stretch; Seek, Fill and Read all rely on this. The saver collects bytes until
 * Flush writes them out. A save runs from Begin through Write and Seek to Commit, and Abandon
 * removes a temporary file that was not moved into place.
 */
#include "XtdFile.h"

#include "rtxcom3/rtxcom3.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace xtd {
namespace {
constexpr size_t kBufferSize = 64 * 1024;

// The library's calls carry a kernel handle as a 32-bit int (handles fit and sign-extend).
HANDLE H(int handle) { return (HANDLE)(intptr_t)handle; }
}  // namespace

// --- FileReader ---------------------------------------------------------------------

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const char* path) {
  Close();
  if (!path) return false;
  handle_ = wlopen(path, 0);
  if (handle_ == -1) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(handle_), &size)) {
    Close();
    return false;
  }
  size_ = (uint64_t)size.QuadPart;
  buffer_.resize(kBufferSize);
  bufferStart_ = 0;
  cursor_ = filled_ = 0;
  return true;
}

void FileReader::Close() {
  if (handle_ != -1) wlclose(handle_);
  handle_ = -1;
  size_ = 0;
}

bool FileReader::Seek(uint64_t position) {
  if (handle_ == -1 || position > size_) return false;
  // A target inside the buffered stretch only moves the cursor. The stretch's end is allowed too:
  // with bytes 0 to 65535 buffered, position 65536 leaves the buffer used up and the next read
  // continues from the file pointer.
  if (position >= bufferStart_ && position <= bufferStart_ + filled_) {
    cursor_ = (size_t)(position - bufferStart_);
    return true;
  }
  // The library's seek reaches 2 GB; no file a plug-in reads comes near it.
  if (position > 0x7FFFFFFF || wlseek(handle_, (long)position, 0) < 0) return false;
  bufferStart_ = position;
  cursor_ = filled_ = 0;
  return true;
}

// Called only when the buffer is used up, since it steps bufferStart_ over all the old bytes. At
// the end of the file the buffer is left empty and Position still holds.
bool FileReader::Fill() {
  bufferStart_ += filled_;
  cursor_ = filled_ = 0;
  int32_t got = wlread(handle_, buffer_.data(), (int32_t)buffer_.size());
  if (got <= 0) return false;
  filled_ = (size_t)got;
  return true;
}

bool FileReader::Read(void* out, size_t count) {
  if (handle_ == -1) return false;
  uint8_t* dst = static_cast<uint8_t*>(out);
  while (count > 0) {
    if (cursor_ == filled_) {
      // Large reads bypass the buffer.
      if (count >= buffer_.size()) {
        int32_t got = wlread(handle_, dst, (int32_t)std::min<size_t>(count, 1u << 30));
        if (got <= 0) return false;
        // The start moves past the used-up buffer and the bytes read directly, so that Position
        // stays right: from 0 with 65536 buffered, a direct read of 100000 gives 165536.
        bufferStart_ += filled_ + (size_t)got;
        cursor_ = filled_ = 0;
        dst += got;
        count -= (size_t)got;
        continue;
      }
      if (!Fill()) return false;
    }
    size_t n = std::min(count, filled_ - cursor_);
    std::memcpy(dst, buffer_.data() + cursor_, n);
    cursor_ += n;
    dst += n;
    count -= n;
  }
  return true;
}

int FileReader::Byte() {
  if (cursor_ == filled_ && (handle_ == -1 || !Fill())) return -1;
  // Bytes come back as 0 to 255, so 0xFF can't be confused with the -1 for the end.
  return buffer_[cursor_++];
}

// --- SafeSave -----------------------------------------------------------------------

SafeSave::~SafeSave() { Abandon(); }

bool SafeSave::Begin(const char* target) {
  Abandon();
  if (!target || !*target) return false;
  // The folder part comes from the system, which splits the path lead-byte aware.
  char full[MAX_PATH];
  char* filePart = nullptr;
  DWORD n = GetFullPathNameA(target, sizeof full, full, &filePart);
  if (n == 0 || n >= sizeof full || !filePart) return false;
  std::string folder(full, (size_t)(filePart - full));
  char temp[MAX_PATH];
  // This call also creates the file, so it must be deleted if it can't be opened. It lies in the
  // target's folder because the move in Commit doesn't allow copying to another volume.
  if (!GetTempFileNameA(folder.c_str(), "xtd", 0, temp)) return false;
  handle_ = wlopen(temp, 2);
  if (handle_ == -1) {
    DeleteFileA(temp);
    return false;
  }
  target_ = full;
  temp_ = temp;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  position_ = 0;
  diskFull_ = false;
  return true;
}

bool SafeSave::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    int32_t chunk = (int32_t)std::min<size_t>(buffer_.size() - done, 1u << 20);
    int32_t wrote = wlwrite(handle_, buffer_.data() + done, chunk);
    if (wrote <= 0) {
      // The error code is read at once, before another system call can replace it. A write that
      // takes no bytes counts as a full disk whatever the code says.
      DWORD err = GetLastError();
      diskFull_ = wrote == 0 || err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL;
      buffer_.clear();
      return false;
    }
    done += (size_t)wrote;
  }
  buffer_.clear();
  return true;
}

bool SafeSave::Write(const void* data, size_t count) {
  if (handle_ == -1) return false;
  const uint8_t* src = static_cast<const uint8_t*>(data);
  position_ += count;
  // With 60000 bytes held, another 10000 would pass 65536, so the held bytes go out first and the
  // new ones are kept. A block of 65536 or more is written out immediately.
  if (buffer_.size() + count > kBufferSize) {
    if (!Flush()) return false;
    if (count >= kBufferSize) {
      buffer_.assign(src, src + count);
      return Flush();
    }
  }
  buffer_.insert(buffer_.end(), src, src + count);
  return true;
}

bool SafeSave::Seek(uint64_t position) {
  // The held bytes belong at the old position and must be written before the file pointer moves.
  if (handle_ == -1 || !Flush()) return false;
  if (position > 0x7FFFFFFF || wlseek(handle_, (long)position, 0) < 0) return false;
  position_ = position;
  return true;
}

bool SafeSave::Commit() {
  if (handle_ == -1) return false;
  bool ok = Flush();
  // The file is closed first because an open file can block its own renaming.
  wlclose(handle_);
  handle_ = -1;
  if (ok && MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // With the name cleared, the destructor's Abandon has nothing left to delete.
    temp_.clear();
    return true;
  }
  Abandon();
  return false;
}

// Can be called repeatedly: the handle and the name are reset, so a second call finds nothing to
// close or delete.
void SafeSave::Abandon() {
  if (handle_ != -1) wlclose(handle_);
  handle_ = -1;
  if (!temp_.empty()) DeleteFileA(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

}  // namespace xtd
