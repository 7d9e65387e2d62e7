// Writes the two libraries of album-pane art the program ships, in the program's own drawn
// art: the pane wallpapers ("frame\PaneWall.DLB", tiles repeated behind the thumbnails)
// and the picture frames ("frame\PictFrame.DLB", 180 x 180 like a framed cell: a moulding
// around a mat on which the thumbnail and its name are drawn, the rounded outer corners
// transparent through the mask). The text colour of a frame follows its mat (the pixel the
// library samples): the dark mat of the third frame gets white names.
// Run by the build: MakePaneArt <wallpaper library> <frame library>.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"

namespace {

int Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// A 24-bit picture of w x h pixels, its memory allocated.
ImageRecord NewPicture(int w, int h, uint32_t flags = 0) {
  ImageRecord r{};
  r.bits = 24;
  r.width = w;
  r.height = h;
  r.flags = flags;
  AllocImage(r);
  return r;
}

void Put(ImageRecord& r, int x, int y, double red, double green, double blue) {
  uint8_t* px = r.pixels + size_t(y) * r.rowBytes + size_t(x) * 3;
  px[0] = uint8_t(Clamp(blue));
  px[1] = uint8_t(Clamp(green));
  px[2] = uint8_t(Clamp(red));
}

// ---- wallpapers: tiles that repeat without a seam --------------------------------------

struct Wallpaper {
  const char* name;
  int red, green, blue;
  double fibre;  // strength of the paper's fibres
  double waves;  // strength of the wood's rings
  double stars;  // density of points of light
};

const Wallpaper kWallpapers[] = {
    {"和紙", 238, 232, 214, 10.0, 0.0, 0.0},
    {"木目", 176, 128, 82, 0.0, 18.0, 0.0},
    {"若草", 196, 224, 170, 6.0, 0.0, 0.0},
    {"夜空", 22, 28, 62, 0.0, 0.0, 0.012},
};

constexpr int kTile = 64;
constexpr double kTwoPi = 6.283185307179586;

bool WriteWallpaper(const char* path, const Wallpaper& w) {
  ImageRecord r = NewPicture(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      // Whole periods across the tile, so that neighbouring tiles meet.
      const double u = x * kTwoPi / kTile, v = y * kTwoPi / kTile;
      double shade = 1.0;
      shade += w.fibre / 255.0 * (std::sin(3 * u + 2 * std::sin(v)) + std::sin(5 * v + std::sin(2 * u)));
      shade += w.waves / 255.0 * std::sin(4 * v + 1.5 * std::sin(u) + 0.8 * std::sin(3 * u + v));
      double red = w.red * shade, green = w.green * shade, blue = w.blue * shade;
      if (w.stars > 0) {
        const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
        if ((hash % 1000) < unsigned(w.stars * 1000)) red = green = blue = 230;
      }
      Put(r, x, y, red, green, blue);
    }
  const int added = AddPictureToPartsFile(path, w.name, r);
  FreeImage(r);
  return added >= 0;
}

// ---- picture frames ---------------------------------------------------------------------

struct Frame {
  const char* name;
  int red, green, blue;            // the moulding's middle
  int matRed, matGreen, matBlue;   // the mat inside it
  int band;                        // the moulding's width
  double grain;
};

const Frame kFrames[] = {
    {"木の額", 150, 96, 52, 246, 240, 222, 16, 20.0},
    {"金の額", 214, 174, 62, 255, 255, 255, 12, 6.0},
    {"黒の額", 40, 40, 44, 0, 0, 0, 14, 4.0},
};

constexpr int kFrameSize = 180;
constexpr int kCornerRadius = 8;

bool WriteFrame(const char* path, const Frame& f) {
  ImageRecord r = NewPicture(kFrameSize, kFrameSize, kImageHasMask | kImageMask8);
  const int last = kFrameSize - 1;
  for (int y = 0; y < kFrameSize; ++y)
    for (int x = 0; x < kFrameSize; ++x) {
      // Outside the rounded corners: transparent, white beneath the mask.
      const int cx = x < kCornerRadius ? kCornerRadius - x : x > last - kCornerRadius ? x - (last - kCornerRadius) : 0;
      const int cy = y < kCornerRadius ? kCornerRadius - y : y > last - kCornerRadius ? y - (last - kCornerRadius) : 0;
      const bool outside = cx * cx + cy * cy > kCornerRadius * kCornerRadius;
      uint8_t& mask = r.mask[size_t(y) * r.maskRowBytes + x];
      if (outside) {
        Put(r, x, y, 255, 255, 255);
        mask = 0;
        continue;
      }
      mask = 255;
      const int edge = std::min(std::min(x, y), std::min(last - x, last - y));
      if (edge >= f.band) {
        Put(r, x, y, f.matRed, f.matGreen, f.matBlue);
        continue;
      }
      // A rounded moulding, light towards the outside, with a dark line at the mat.
      const double depth = double(edge) / f.band;
      const double along = (x == edge || last - x == edge) ? y : x;
      double shade = 1.0 + 0.35 * std::cos(depth * 3.14159) - (depth > 0.8 ? 0.4 : 0.0);
      shade += f.grain / 255.0 * std::sin(along * 0.23 + depth * 7.0 + std::sin(along * 0.05) * 2.0);
      Put(r, x, y, f.red * shade, f.green * shade, f.blue * shade);
    }
  const int added = AddPictureToPartsFile(path, f.name, r);
  FreeImage(r);
  return added >= 0;
}

// A new library with its pictures; false (told) on the first failure.
template <class Item, size_t N, class Writer>
bool MakeLibrary(const char* given, const char* title, const Item (&items)[N], Writer write) {
  char path[MAX_PATH];
  if (!GetFullPathNameA(given, MAX_PATH, path, nullptr)) return false;
  DeleteFileA(path);
  if (!CreatePartsLibraryFile(path, title)) {
    std::fprintf(stderr, "cannot make %s\n", path);
    return false;
  }
  for (const Item& item : items)
    if (!write(path, item)) {
      std::fprintf(stderr, "cannot add a picture to %s\n", path);
      return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: MakePaneArt <wallpaper library> <frame library>\n");
    return 2;
  }
  if (!MakeLibrary(argv[1], "壁紙", kWallpapers, WriteWallpaper)) return 1;
  if (!MakeLibrary(argv[2], "枠飾り", kFrames, WriteFrame)) return 1;
  return 0;
}
