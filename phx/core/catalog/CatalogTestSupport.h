// Shared helpers of the catalog's tests: a catalog in a scratch folder, the program
// folder's format plug-ins, pictures written through them, and byte access to files.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxExceptionTesting.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/SuiteTest.h"

namespace catalogtest {

using ::IdOf;

// A scratch folder with a "DOC" folder for the catalog file and the index files.
class CatalogPlace {
 public:
  explicit CatalogPlace(const char* tag = "表ソ") : dir_(tag) {
    CreateDirectoryA(dir_.File("DOC").c_str(), nullptr);
    folders_.indexFolder = dir_.File("DOC") + "\\";
    folders_.catalogPath = folders_.indexFolder + "PHX.QAK";
  }
  const CatalogFolders& Folders() const { return folders_; }
  CatalogFolders& Folders() { return folders_; }
  const suitetest::TempFolder& Dir() const { return dir_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Folder(const std::string& name) const {
    const std::string path = dir_.File(name);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }

 private:
  suitetest::TempFolder dir_;
  CatalogFolders folders_;
};

// The format plug-ins of the program folder (the suite's "*.XTD").
inline std::unique_ptr<XTDList> ProgramFormats() {
  XTDListSetup setup;
  setup.programFolder = suitetest::ProgramFolder();
  return std::make_unique<XTDList>(setup);
}

inline std::vector<unsigned char> Bytes(const std::string& path) { return suitetest::ReadAll(path); }

inline void Put(std::vector<unsigned char>& bytes, size_t at, int32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}

inline int32_t Get(const std::vector<unsigned char>& bytes, size_t at) {
  int32_t v = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

inline void Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  suitetest::WriteAll(path, bytes.data(), bytes.size());
}

// A 24-bit picture of w x h whose pixel (x, y) is colour(x, y) = 0xRRGGBB.
template <class F>
void MakePicture24(ImageRecord& pic, int w, int h, F colour) {
  ClearImage(pic);
  pic.bits = 24;
  pic.width = w;
  pic.height = h;
  pic.rowBytes = RowBytes(static_cast<uint32_t>(w), 24);
  pic.pixelBytes = pic.rowBytes * h;
  AllocImage(pic);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = pic.pixels + static_cast<size_t>(y) * pic.rowBytes;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      row[3 * x] = c & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = (c >> 16) & 0xFF;
    }
  }
}

// A 24-bit BMP whose pixel (x, y) is colour(x, y) = 0xRRGGBB.
template <class F>
void WriteBmp24(const std::string& path, int w, int h, F colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> b(54 + static_cast<size_t>(row) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, static_cast<int32_t>(b.size()));
  Put(b, 10, 54);
  Put(b, 14, 40);
  Put(b, 18, w);
  Put(b, 22, h);
  b[26] = 1;
  b[28] = 24;
  Put(b, 34, row * h);
  Put(b, 38, 2835);
  Put(b, 42, 2835);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      unsigned char* p = b.data() + 54 + static_cast<size_t>(h - 1 - y) * row + 3 * x;
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  Save(path, b);
}

// The file's last-write time ten minutes on: the folder monitoring takes it as changed.
inline void TouchLater(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  FILETIME t;
  GetFileTime(f, nullptr, nullptr, &t);
  ULARGE_INTEGER u{{t.dwLowDateTime, t.dwHighDateTime}};
  u.QuadPart += 600ull * 10000000ull;
  t.dwLowDateTime = u.LowPart;
  t.dwHighDateTime = u.HighPart;
  SetFileTime(f, nullptr, nullptr, &t);
  CloseHandle(f);
}

}  // namespace catalogtest
