#include "phx/core/catalog/CatalogStreams.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/base/PhxSjis.h"

#include "phx/core/base/PhxException.h"
#include "phx/core/base/PhxStrings.h"
#include "phx/core/base/ifile.h"

void ThrowReadError() { ThrowMessage(kMsgReadFailed); }

int64_t FileLength(ifile& file) { return file.Tell() + file.Remaining(); }

int64_t ReadOffset(ifile& file, int64_t fileLength, size_t minBytes) {
  const int64_t offset = file.ReadInt();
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
  if (len > 255) len = sjis::CharStart(name, 255);
  std::memcpy(out, name, len);
}

std::string FreeAsideName(const std::string& path) {
  std::string name = path + ".OLD";
  for (int n = 2; GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES && n < 1000; ++n)
    name = path + ".OLD" + std::to_string(n);
  return name;
}
