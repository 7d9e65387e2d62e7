// Writes the frame library the printouts ship in "PRINT\FRAME": a few frames in the
// program's own drawn art, each a landscape picture whose pure white is the window the
// photo shows through. Run by the build: MakePrintFrames <library path>.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"

namespace {

constexpr int kWidth = 300, kHeight = 200;

struct Style {
  const char* name;
  int red, green, blue;
  int border;   // width of the band, pixels
  bool oval;    // an oval window instead of a rectangle
  int corner;   // radius of rounded window corners
};

const Style kStyles[] = {
    {"金色の縁", 214, 170, 56, 40, false, 0},
    {"空色のだ円", 120, 180, 230, 0, true, 0},
    {"桜色の角丸", 236, 150, 170, 28, false, 36},
};

bool InWindow(const Style& s, int x, int y) {
  if (s.oval) {
    const double dx = (x + 0.5 - kWidth / 2.0) / (kWidth / 2.0 - 12), dy = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0 - 12);
    return dx * dx + dy * dy < 1.0;
  }
  const int l = s.border, t = s.border, r = kWidth - s.border, b = kHeight - s.border;
  if (x < l || x >= r || y < t || y >= b) return false;
  if (s.corner <= 0) return true;
  // Rounded corners: outside the quarter circles the band goes on.
  const int cx = x < l + s.corner ? l + s.corner : x >= r - s.corner ? r - s.corner - 1 : x;
  const int cy = y < t + s.corner ? t + s.corner : y >= b - s.corner ? b - s.corner - 1 : y;
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= double(s.corner) * s.corner;
}

bool Write(const char* path, const Style& s) {
  ImageRecord r{};
  r.bits = 24;
  r.width = kWidth;
  r.height = kHeight;
  AllocImage(r);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      uint8_t* px = r.pixels + size_t(y) * r.rowBytes + size_t(x) * 3;
      if (InWindow(s, x, y)) {
        px[0] = px[1] = px[2] = 255;
        continue;
      }
      // A little light across the band, never pure white.
      const double shade = 0.85 + 0.15 * std::sin((x + y) * 0.08);
      px[0] = uint8_t(std::min(250.0, s.blue * shade));
      px[1] = uint8_t(std::min(250.0, s.green * shade));
      px[2] = uint8_t(std::min(250.0, s.red * shade));
    }
  const int added = AddPictureToPartsFile(path, s.name, r);
  FreeImage(r);
  return added >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakePrintFrames <library>\n");
    return 2;
  }
  char path[MAX_PATH];
  if (!GetFullPathNameA(argv[1], MAX_PATH, path, nullptr)) return 1;
  DeleteFileA(path);
  if (!CreatePartsLibraryFile(path, "印刷用の枠")) {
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
