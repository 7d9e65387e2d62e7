// Writes a BMP, GIF or PNG file for every conversion the three writers make, each with the
// pixels it must show as a PAM file beside it, into the folder named on the command line.
// A check on the host (check_samples.sh) then has ImageMagick decode every written file
// and compares. Lossless conversions must show the source picture; the others (dithering,
// median cut) show what the plug-in's own reader decodes, which the unit tests check
// against the conversion rules and the reading fixtures against ImageMagick.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BmpReader.h"
#include "BmpWriter.h"
#include "GifReader.h"
#include "GifWriter.h"
#include "PngCodec.h"
#include "common/testing/XtdTesting.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::OwnedImage;
using xtdtest::Rgba;

int gFailures = 0;

std::unique_ptr<OwnedImage> Source(int colourType, int bits, int colours) {
  const int w = 21, h = 11;
  auto p = std::make_unique<OwnedImage>(w, h, colourType, bits, colours);
  for (int i = 0; i < 256; ++i) {
    if (colourType == xtd::kGrey) {
      const uint8_t v = (uint8_t)(bits == 4 ? i * 17 : i);
      p->SetEntry(i, v, v, v);
    } else {
      p->SetEntry(i, (uint8_t)(i * 37 + 3), (uint8_t)(i * 91 + 5), (uint8_t)(255 - i * 13));
    }
  }
  if (colourType == xtd::kMono) {
    p->SetEntry(0, 0, 0, 0);
    p->SetEntry(1, 255, 255, 255);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bits == 24) {
        p->SetColour(x, y, (uint8_t)(x * 12), (uint8_t)(y * 23), (uint8_t)((x * y * 5) ^ 0x55));
      } else {
        const int n = bits == 1 ? 2 : (colours > 0 ? colours : 256);
        p->SetIndex(x, y, (uint8_t)((x * 3 + y * 7 + (x * y) % 5) % n));
      }
    }
  return p;
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!suitetest::WriteAll(path, bytes.data(), bytes.size())) {
    std::printf("cannot write %s\n", path.c_str());
    ++gFailures;
  }
}

// The PNG writer keeps every picture as it is: 1-bit and 8-bit palette pictures as palette
// files of their depth, grey as grey, 24-bit as RGB. The name carries the depth and colour
// type of the file's header, which check_samples.sh reads.
void Png(const std::string& folder) {
  struct Kind {
    const char* name;
    int colourType, bits, colours;
    const char* header;  // bit depth and colour type
  };
  const Kind kinds[] = {{"mono", xtd::kMono, 1, 2, "d1t3"},
                        {"pal12", xtd::kIndexed, 8, 12, "d8t3"},
                        {"pal256", xtd::kIndexed, 8, 256, "d8t3"},
                        {"grey", xtd::kGrey, 8, 256, "d8t0"},
                        {"full", xtd::kFullColour, 24, 1 << 24, "d8t2"}};
  for (const Kind& k : kinds) {
    auto p = Source(k.colourType, k.bits, k.colours);
    const std::string path = folder + "\\png_" + k.name + "_" + k.header + ".png";
    xtd::XtdError error;
    if (!png::WritePng(path.c_str(), p->image, nullptr, error)) {
      std::printf("%s: not written (%d)\n", path.c_str(), (int)error);
      ++gFailures;
      continue;
    }
    Save(path + ".pam", xtdtest::ToPam(xtdtest::ToRgba(p->image)));
  }
}

bool ReadBack(const std::string& path, bool isGif, Rgba& out) {
  xtd::XtdImage image;
  uint8_t palette[1024] = {};
  image.palette = palette;
  xtdtest::MemorySink sink;
  xtd::XtdError error;
  uint32_t options = 0;
  const bool ok = isGif ? gif::ReadGif(path.c_str(), image, sink, &options, nullptr, nullptr, error)
                        : bmp::ReadBmp(path.c_str(), image, sink, &options, nullptr, error);
  if (ok) out = xtdtest::ToRgba(image);
  return ok;
}

void Finish(const std::string& path, bool isGif, bool lossless, const Rgba& source) {
  Rgba decoded;
  if (!ReadBack(path, isGif, decoded)) {
    std::printf("%s: cannot be read back\n", path.c_str());
    ++gFailures;
    return;
  }
  if (lossless) {
    const std::string difference = xtdtest::Difference(source, decoded);
    if (!difference.empty()) {
      std::printf("%s: %s\n", path.c_str(), difference.c_str());
      ++gFailures;
    }
  }
  Save(path + ".pam", xtdtest::ToPam(lossless ? source : decoded));
}

void Bmp(const std::string& folder) {
  struct Kind {
    const char* name;
    int colourType, bits, colours;
  };
  const Kind kinds[] = {{"mono", xtd::kMono, 1, 2}, {"pal16", xtd::kIndexed, 4, 16},
                        {"pal12", xtd::kIndexed, 8, 12}, {"pal200", xtd::kIndexed, 8, 200},
                        {"full", xtd::kFullColour, 24, 1 << 24}};
  for (const Kind& k : kinds) {
    auto p = Source(k.colourType, k.bits, k.colours);
    const Rgba source = xtdtest::ToRgba(p->image);
    // The write command: depth from the picture, compression from the word.
    for (uint32_t compression = 1; compression <= 2; ++compression) {
      const std::string path = folder + "\\bmp_" + k.name + "_auto_c" + std::to_string(compression) + ".bmp";
      xtd::XtdError error;
      if (!bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWrite(p->image, compression << 4), nullptr, error)) {
        std::printf("%s: error %d\n", path.c_str(), error);
        ++gFailures;
        continue;
      }
      Finish(path, false, true, source);
    }
    // Write with options: every depth, with and without compression.
    for (uint32_t depth = 1; depth <= 4; ++depth) {
      for (uint32_t compression = 1; compression <= 2; ++compression) {
        const std::string path = folder + "\\bmp_" + k.name + "_d" + std::to_string(depth) + "_c" +
                                  std::to_string(compression) + ".bmp";
        xtd::XtdError error;
        if (!bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWriteWithOptions(depth | compression << 4), nullptr,
                           error)) {
          std::printf("%s: error %d\n", path.c_str(), error);
          ++gFailures;
          continue;
        }
        const bool lossless = !((k.bits == 24 && depth != 1) || (k.bits != 1 && depth == 4) ||
                                (k.bits == 8 && k.colours > 16 && depth == 3));
        Finish(path, false, lossless, source);
      }
    }
  }
}

void Gif(const std::string& folder) {
  struct Kind {
    const char* name;
    int colourType, bits, colours;
  };
  const Kind kinds[] = {{"mono", xtd::kMono, 1, 2},          {"grey", xtd::kGrey, 8, 256},
                        {"grey4", xtd::kGrey, 4, 16},        {"pal16", xtd::kIndexed, 4, 16},
                        {"pal12", xtd::kIndexed, 8, 12},     {"pal200", xtd::kIndexed, 8, 200},
                        {"full", xtd::kFullColour, 24, 1 << 24}};
  for (const Kind& k : kinds) {
    for (uint32_t word : {0x00u, 0x01u, 0x02u, 0x04u, 0x05u, 0x08u, 0x0Au, 0x0Du}) {
      auto p = Source(k.colourType, k.bits, k.colours);
      p->image.key = k.colourType == xtd::kFullColour ? (uint32_t)(60 | (23 << 8) | (0x55u << 16)) : 1;
      const gif::GifWriteChoice choice = gif::ChoiceFromWord(word, &p->image);
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_w%02X", word);
      const std::string path = folder + "\\gif_" + k.name + suffix + ".gif";
      bool whole = false;
      uint8_t index = 0;
      xtd::XtdError error;
      if (!gif::WriteGif(path.c_str(), p->image, choice, nullptr, whole, index, error)) {
        std::printf("%s: error %d\n", path.c_str(), error);
        ++gFailures;
        continue;
      }
      Rgba source = xtdtest::ToRgba(p->image);
      const bool lossy = k.colourType == xtd::kFullColour ||
                         (k.colourType == xtd::kGrey && k.bits == 8 && choice.codeSize == 4);
      if (choice.transparent) {
        // The key's pixels are transparent.
        for (int y = 0; y < p->image.height; ++y)
          for (int x = 0; x < p->image.width; ++x) {
            bool isKey;
            if (k.colourType == xtd::kFullColour) {
              const uint8_t* s = p->image.Row(y) + 3 * x;
              isKey = (uint32_t)(s[2] | (s[1] << 8) | (s[0] << 16)) == p->image.key;
            } else {
              isKey = xtdtest::IndexAt(p->image, x, y) == p->image.key;
            }
            if (isKey) source.data[((size_t)y * p->image.width + x) * 4 + 3] = 0;
          }
      }
      Finish(path, true, !lossy, source);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: xtd_write_samples FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  CreateDirectoryA(folder.c_str(), nullptr);
  Bmp(folder);
  Gif(folder);
  Png(folder);
  std::printf("%d failures\n", gFailures);
  return gFailures ? 1 : 0;
}
