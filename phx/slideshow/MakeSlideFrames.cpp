// Writes the slide frame library the program ships: a few frames in the program's own
// drawn art, each one row of 4 + 4n squares (corners, then n pieces of each edge), named
// with n as the last digit. Run by the build: MakeSlideFrames <library path>.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"

namespace {

struct Style {
  const char* name;
  int p;
  int n;
  int red, green, blue;  // the middle of the moulding
  double grain;          // strength of the lines along the edge
  bool lace;             // holes through the inner half
};

const Style kStyles[] = {
    {"Wood_4", 32, 4, 150, 96, 52, 22.0, false},
    {"Gold_2", 24, 2, 212, 172, 60, 6.0, false},
    {"Stone_3", 16, 3, 150, 150, 146, 12.0, false},
    {"Lace_1", 32, 1, 246, 244, 236, 0.0, true},
};

int Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// Depth from the outer edge (0 outside .. 1 at the picture) and the position along the edge.
void Coordinates(int square, int n, int p, int x, int y, double& depth, double& along) {
  const int kind = square < 4 ? square : 4 + (square - 4) / n;
  const double last = p - 1;
  switch (kind) {
    case 0: depth = std::min(x, y) / last, along = x + y; break;
    case 1: depth = std::min(last - x, double(y)) / last, along = x + y; break;
    case 2: depth = std::min(last - x, last - y) / last, along = x + y; break;
    case 3: depth = std::min(double(x), last - y) / last, along = x + y; break;
    case 4: depth = y / last, along = x + (square - 4) % n * p; break;
    case 5: depth = (last - x) / last, along = y + (square - 4) % n * p; break;
    case 6: depth = (last - y) / last, along = x + (square - 4) % n * p; break;
    default: depth = x / last, along = y + (square - 4) % n * p; break;
  }
}

bool Write(const char* path, const Style& s) {
  ImageRecord r{};
  r.bits = 24;
  r.width = (4 + 4 * s.n) * s.p;
  r.height = s.p;
  if (s.lace) r.flags = kImageHasMask;
  AllocImage(r);
  if (s.lace) std::memset(r.mask, 0, size_t(r.maskRowBytes) * r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const int square = x / s.p;
      double depth, along;
      Coordinates(square, s.n, s.p, x % s.p, y, depth, along);
      // A rounded moulding: light towards the outside, a dark line at the picture.
      double shade = 1.0 + 0.35 * std::cos(depth * 3.14159) - (depth > 0.85 ? 0.45 : 0.0);
      shade += s.grain / 255.0 * std::sin(along * 0.21 + depth * 9.0 + std::sin(along * 0.05) * 2.0);
      uint8_t* px = r.pixels + size_t(y) * r.rowBytes + size_t(x) * 3;
      px[0] = uint8_t(Clamp(s.blue * shade));
      px[1] = uint8_t(Clamp(s.green * shade));
      px[2] = uint8_t(Clamp(s.red * shade));
      if (s.lace) {
        // Round holes through the inner half; the outer band is solid.
        const double cx = std::fmod(along, 8.0) - 4.0, cy = depth * s.p - 20.0;
        const bool hole = depth > 0.45 && cx * cx + cy * cy < 9.0;
        if (!hole) r.mask[size_t(y) * r.maskRowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  const int added = AddPictureToPartsFile(path, s.name, r);
  FreeImage(r);
  return added >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeSlideFrames <library>\n");
    return 2;
  }
  char path[MAX_PATH];
  if (!GetFullPathNameA(argv[1], MAX_PATH, path, nullptr)) return 1;
  DeleteFileA(path);
  if (!CreatePartsLibraryFile(path, "スライド用縁")) {
    std::fprintf(stderr, "cannot make %s\n", path);
    return 1;
  }
  for (const Style& s : kStyles)
    if (!Write(path, s)) {
      std::fprintf(stderr, "cannot add %s\n", s.name);
      return 1;
    }
  return 0;
}
