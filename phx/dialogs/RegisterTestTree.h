// The registration tests' fixture tree: a folder with three subfolders of camera photos
// (3, 2 and 1), a BMP, a hidden picture, a text file and a parts library.
#pragma once
#include <windows.h>

#include <string>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/SuiteTest.h"

namespace regtest {

inline uint32_t Grey(int, int) { return 0x808080u; }

// A folder with three subfolders of camera photos, a BMP, a hidden picture, a text file and
// a parts library.
struct FixtureTree {
  explicit FixtureTree(std::string folder) : root(std::move(folder)) {
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string jpeg = suitetest::SourcePath("phx/imaging/testdata/camera6.jpg");
    const struct { const char* name; int photos; } subs[] = {{"一月", 3}, {"二月", 2}, {"表三月", 1}};
    for (const auto& s : subs) {
      const std::string sub = root + "\\" + s.name;
      CreateDirectoryA(sub.c_str(), nullptr);
      for (int i = 0; i < s.photos; ++i) {
        const std::string name = sub + "\\IMG_000" + std::to_string(i + 1) + ".JPG";
        CopyFileA(jpeg.c_str(), name.c_str(), FALSE);
      }
    }
    catalogtest::WriteBmp24(root + "\\景色.bmp", 8, 6, Grey);
    catalogtest::WriteBmp24(root + "\\隠し.bmp", 8, 6, Grey);
    SetFileAttributesA((root + "\\隠し.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
    suitetest::WriteAll(root + "\\メモ.txt", "memo", 4);
    parts = root + "\\部品ソ.DLB";
    CreatePartsLibraryFile(parts.c_str(), "部品");
  }
  std::string root;
  std::string parts;
};

}  // namespace regtest
