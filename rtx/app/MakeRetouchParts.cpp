// Writes the two parts libraries the retouch program ships for 写真型抜き and 枠付け, in the
// program's own parts-library format, of its own drawn art:
//   MakeRetouchParts shapes <path>  - the cut-out shapes: black figures on white (where a
//                                      shape is white the photo is cut away);
//   MakeRetouchParts frames <path>  - the frames: a coloured band around a pure white window
//                                      the photo shows through.
// Run by the build into the program folder ("BUHIN\RTXSHAPE.DLB" and
// "PRINT\FRAME\フレーム（シンプル1）.DLB").
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtxcom3/LibraryAccess.h"
#include "rtxcom3/rtxcom3.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void* Allocate(uint32_t size) { return std::calloc(1, size ? size : 1); }
void Release(void* block) { std::free(block); }
void NoRange(int32_t, int32_t) {}
void NoPosition(int32_t) {}

// A 24-bit picture whose pixel (x, y), y from the top, gets colour(x, y) (0x00RRGGBB).
bool AddPicture(LibraryAccess* library, const char* name, int w, int h,
                const std::function<uint32_t(int, int)>& colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> bytes((size_t)row * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      unsigned char* p = &bytes[(size_t)y * row + (size_t)x * 3];
      p[0] = (unsigned char)c, p[1] = (unsigned char)(c >> 8), p[2] = (unsigned char)(c >> 16);
    }
  Colorpctldef image{};
  image.bits = 24;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  image.rowBytes = row;
  image.planeSize = (uint32_t)bytes.size();
  image.pixels = bytes.data();
  int number = -1;
  return library->AddImage(name, &image, library->palette, &number);
}

// The cut-out shapes, 160 x 120: inside a figure black, outside white.
bool MakeShapes(LibraryAccess* library) {
  constexpr int w = 160, h = 120;
  const auto figure = [&](const char* name, const std::function<bool(double, double)>& inside) {
    return AddPicture(library, name, w, h, [&](int x, int y) {
      // -1..1 across the shorter side, centred.
      const double u = (x + 0.5 - w / 2.0) / (h / 2.0), v = (y + 0.5 - h / 2.0) / (h / 2.0);
      return inside(u, v) ? 0x000000u : 0xFFFFFFu;
    });
  };
  const bool oval = figure("だ円", [](double u, double v) { return u * u / 1.6 + v * v < 0.85; });
  const bool heart = figure("ハート", [](double u, double v) {
    const double x = u * 1.15, y = -v * 1.15 + 0.25;  // upwards, a little lifted
    const double a = x * x + y * y - 0.6;
    return a * a * a - x * x * y * y * y < 0;
  });
  const bool star = figure("星", [](double u, double v) {
    const double r = std::sqrt(u * u + v * v), t = std::atan2(v, u) + kPi / 2;
    const double k = std::fmod(t + 10 * kPi, 2 * kPi / 5) / (2 * kPi / 5);  // 0..1 across one point
    const double edge = 0.42 + 0.5 * std::fabs(1 - 2 * k);
    return r < edge;
  });
  const bool rounded = figure("角丸", [](double u, double v) {
    const double ax = std::fabs(u) - 0.95, ay = std::fabs(v) - 0.6;
    if (ax <= 0 || ay <= 0) return std::fabs(u) < 1.25 && std::fabs(v) < 0.9;
    return ax * ax + ay * ay < 0.3 * 0.3;
  });
  return oval && heart && star && rounded;
}

// The frames, 300 x 200: a band of the colour, lit a little across, around a white window.
bool MakeFrames(LibraryAccess* library) {
  constexpr int w = 300, h = 200;
  struct Style {
    const char* name;
    uint32_t colour;
    int band;
    bool oval;
  };
  const Style styles[] = {
      {"シンプル 黒", 0x303030u, 16, false},
      {"シンプル 木目", 0x9C6A3Au, 24, false},
      {"シンプル だ円", 0x5A8CC8u, 0, true},
  };
  for (const Style& s : styles) {
    const bool added = AddPicture(library, s.name, w, h, [&](int x, int y) {
      bool window;
      if (s.oval) {
        const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 14), dy = (y + 0.5 - h / 2.0) / (h / 2.0 - 14);
        window = dx * dx + dy * dy < 1.0;
      } else {
        window = x >= s.band && x < w - s.band && y >= s.band && y < h - s.band;
      }
      if (window) return 0xFFFFFFu;
      const double shade = 0.85 + 0.15 * std::sin((x + y) * 0.08);
      const auto part = [&](int shift) { return (uint32_t)std::fmin(250.0, ((s.colour >> shift) & 0xFF) * shade); };
      return part(16) << 16 | part(8) << 8 | part(0);
    });
    if (!added) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "shapes") != 0 && std::strcmp(argv[1], "frames") != 0)) {
    std::fprintf(stderr, "usage: MakeRetouchParts shapes|frames <library>\n");
    return 2;
  }
  const INITDEF_FC host{Allocate, Release, NoRange, NoPosition};
  InitComdll(&host);
  char path[MAX_PATH];
  if (!GetFullPathNameA(argv[2], MAX_PATH, path, nullptr)) return 1;
  const bool shapes = std::strcmp(argv[1], "shapes") == 0;
  // Written under a name of its own first: a failed run leaves no half library behind.
  const std::string written = std::string(path) + ".making.DLB";
  DeleteFileA(path);
  DeleteFileA(written.c_str());
  if (CreateQuorLibraryFile(written.c_str(), shapes ? "写真型抜きの形" : "フレーム（シンプル1）", 0) != 1) {
    std::fprintf(stderr, "cannot make %s\n", path);
    return 1;
  }
  std::unique_ptr<LibraryAccess> library(OpenPartsLibrary(written.c_str(), 1));
  const bool made = library && (shapes ? MakeShapes(library.get()) : MakeFrames(library.get()));
  library.reset();
  if (!made || !MoveFileA(written.c_str(), path)) {
    DeleteFileA(written.c_str());
    std::fprintf(stderr, "cannot fill %s\n", path);
    return 1;
  }
  return 0;
}
