// The pictures of every kind a user meets, for the end-to-end tests that register or open
// them: PNG files of every colour type, depth and transparency, interlaced or not, and
// four-colour (CMYK and YCCK) JPEG files. They come from the folder that
// SUITE_PICTURE_FOLDER names (with-picture-kinds.sh makes it with ImageMagick just before
// the test), or else from the format plug-ins' fixtures in the source tree, made by
// ImageMagick too.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"

namespace suitetest {

// Copies the pictures into `folder` (made when missing); their file names, sorted.
inline std::vector<std::string> CopyPictureKinds(const std::string& folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* made = std::getenv("SUITE_PICTURE_FOLDER");
  std::vector<std::string> sources;
  if (made && *made) {
    sources = {std::string(made) + "\\*.png", std::string(made) + "\\*.jpg"};
  } else {
    sources = {SourcePath("plugins\\pngxtd\\testdata\\*.png"), SourcePath("plugins\\jpegxtd\\testdata\\*.jpg")};
  }
  std::vector<std::string> names;
  for (const std::string& pattern : sources) {
    const std::string dir = pattern.substr(0, pattern.rfind('\\') + 1);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (CopyFileA((dir + found.cFileName).c_str(), (folder + "\\" + found.cFileName).c_str(), FALSE))
        names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace suitetest
