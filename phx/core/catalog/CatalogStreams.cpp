/*
 * Reads catalog and index files whole into memory where their size allows, and holds the checks
 * and small helpers that reading and writing them share. Offsets are checked on the way in by
 * ReadOffset and on the way out by StoredOffset, both of which throw instead of returning a bad
 * value.
 */
#include "phx/core/catalog/CatalogStreams.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "phx/core/catalog/CatalogRecords.h"
#include "albumbase/PhxSjis.h"

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"
#include "platform/Scoped.h"

namespace {
// A larger file takes a block of its own for the read, and a very large one is walked
// through the stream's window instead.
constexpr size_t kKeptBufferSize = 8 * 1024 * 1024;
// Sizes up to this limit also fit the DWORD that ReadFile takes and the signed 32-bit size_.
constexpr uint64_t kWholeReadLimit = 256 * 1024 * 1024;
}  // namespace

WholeFileBytes::WholeFileBytes(const std::string& path, Buffer buffer) {
  ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The basic record and the size: the full record also asks for the volume, which
  // costs far more than the read.
  FILE_BASIC_INFO info;
  LARGE_INTEGER length;
  if (!file || !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof info) ||
      !GetFileSizeEx(file.Get(), &length))
    return;
  // Set before the size and attribute checks, so an empty file counts as opened although Bytes()
  // stays null.
  opened_ = true;
  attributes_ = info.FileAttributes;
  const uint64_t size = static_cast<uint64_t>(length.QuadPart);
  if (size == 0 || size > kWholeReadLimit || !IsPlainFileAttributes(attributes_)) return;
  char* bytes = BufferFor(static_cast<size_t>(size), buffer);
  DWORD got = 0;
  if (!bytes || !ReadFile(file.Get(), bytes, static_cast<DWORD>(size), &got, nullptr)) return;
  bytes_ = bytes;
  size_ = static_cast<int32_t>(got);  // a file shortened meanwhile is read as it now is
}

WholeFileBytes::~WholeFileBytes() = default;

void WholeFileBytes::Close() {
  // Frees only an own block; a thread buffer stays for the next read. Bytes() is null afterwards
  // in both cases.
  own_.reset();
  bytes_ = nullptr;
}

char* WholeFileBytes::BufferFor(size_t size, Buffer buffer) {
  thread_local std::unique_ptr<char[]> kept;
  thread_local size_t keptSize = 0;
  if (buffer == kOwnBuffer || size > kKeptBufferSize) {
    own_.reset(new (std::nothrow) char[size]);
    return own_.get();
  }
  if (keptSize < size) {
    // Doubling saves reallocations as files get larger: a request for 3 MB keeps 6 MB, one for 5
    // MB keeps the 8 MB cap. The cap is never below size, because larger requests went to an own
    // block above.
    const size_t grown = std::min(kKeptBufferSize, 2 * size);
    kept.reset(new (std::nothrow) char[grown]);
    // After a failed allocation the old buffer is gone too, so the size drops to 0 and the next
    // call allocates again.
    keptSize = kept ? grown : 0;
  }
  return kept.get();
}

void ThrowReadError() { ThrowMessage(kMsgReadFailed); }

int64_t FileLength(ifile& file) { return file.Tell() + file.Remaining(); }

int64_t ReadOffset(ifile& file, int64_t fileLength, size_t minBytes) {
  const int64_t offset = file.ReadInt();
  // With a length of 1000 and minBytes of 128, offset 872 passes and 873 fails.
  if (offset < 0 || offset > fileLength || fileLength - offset < static_cast<int64_t>(minBytes))
    ThrowReadError();
  return offset;
}

int32_t StoredOffset(int64_t position) {
  if (position < 0 || position > INT32_MAX) ThrowMessage(kMsgWriteFailed);
  return static_cast<int32_t>(position);
}

namespace {
CatalogWriteProbe gProbe = nullptr;
}

void SetCatalogWriteProbe(CatalogWriteProbe probe) { gProbe = probe; }

void ProbeCatalogWrite(int recordIndex) {
  if (gProbe) gProbe(recordIndex);
}

void CopyRecordName(char (&out)[256], const char* name) {
  std::memset(out, 0, sizeof out);
  if (!name) return;
  size_t len = std::strlen(name);
  // If a two-byte character would straddle the limit, it is dropped whole; the zero fill above
  // supplies the terminator.
  if (len > 255) len = sjis::CharStart(name, 255);
  std::memcpy(out, name, len);
}

std::string FreeAsideName(const std::string& path) {
  std::string name = path + ".OLD";
  for (int n = 2; GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES && n < 1000; ++n)
    name = path + ".OLD" + std::to_string(n);
  return name;
}
