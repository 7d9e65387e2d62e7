// What the benchmarks that read photos through the format plug-ins share: the folder of the
// benchmark program (the plug-ins lie beside it), the plug-in list of that folder, and a
// 4000 x 3000 test photo (smooth gradients with a fine texture, as a photo compresses)
// written once as a JPEG into TMP beside the program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "platform/Sjis.h"

namespace benchphotos {

inline std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, sjis::LastIndexOf(path, '\\'));
}

inline XTDList& PluginList() {
  static XTDList list([] {
    XTDListSetup s;
    s.programFolder = ProgramFolder();
    return s;
  }());
  return list;
}

// TMP\<name> beside the program, made on first use from `seed` at JPEG quality 90.
inline std::string TestPhoto(const char* name, uint32_t seed) {
  const std::string p = ProgramFolder() + "\\TMP\\" + name;
  if (GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES) return p;
  ImageRecord r;
  ClearImage(r);
  r.width = 4000;
  r.height = 3000;
  r.bits = 24;
  AllocImage(r);
  for (int y = 0; y < r.height; ++y) {
    uint8_t* row = r.pixels + size_t(y) * r.rowBytes;
    for (int x = 0; x < r.width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) & 31) - 16;
      auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[x * 3] = clamp(x * 255 / 4000 + noise);
      row[x * 3 + 1] = clamp(y * 255 / 3000 + noise);
      row[x * 3 + 2] = clamp(128 + ((x / 50 + y / 50) % 2) * 60 + noise);
    }
  }
  uint32_t quality = 90;
  WriteImageFileEx(PluginList(), p.c_str(), nullptr, r, &quality, 0, nullptr, nullptr);
  FreeImage(r);
  return p;
}

// The bytes of a file, empty when it cannot be read.
inline std::vector<unsigned char> FileBytes(const std::string& path) {
  std::vector<unsigned char> b;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) b.insert(b.end(), block, block + n);
    std::fclose(f);
  }
  return b;
}

}  // namespace benchphotos
