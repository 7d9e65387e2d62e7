// Writes the album program's start-up picture, "PHX.TBL" beside PHX.EXE: a bitmap file
// (24 bits, bottom-up rows) of 400 x 240 pixels in the program's own drawn art, a stack of
// photos on an evening sky with the program's name in block letters.
// Run by the build: MakeSplash <picture path>.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 400, kHeight = 240;
constexpr int kRowBytes = (kWidth * 3 + 3) & ~3;

struct Canvas {
  std::vector<unsigned char> bgr = std::vector<unsigned char>(size_t(kRowBytes) * kHeight);
  // (x, y) from the top left; rows are stored bottom-up.
  void Put(int x, int y, int red, int green, int blue) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    unsigned char* px = &bgr[size_t(kHeight - 1 - y) * kRowBytes + size_t(x) * 3];
    px[0] = (unsigned char)blue, px[1] = (unsigned char)green, px[2] = (unsigned char)red;
  }
};

// A photo turned by `angle` around its centre: a white border around a small landscape.
void Photo(Canvas& c, double cx, double cy, double angle, int hue) {
  const double w = 120, h = 90, s = std::sin(angle), k = std::cos(angle);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double u = (x - cx) * k + (y - cy) * s, v = -(x - cx) * s + (y - cy) * k;
      if (std::fabs(u) > w / 2 || std::fabs(v) > h / 2) continue;
      if (std::fabs(u) > w / 2 - 6 || std::fabs(v) > h / 2 - 6) {
        c.Put(x, y, 250, 250, 246);
        continue;
      }
      // Sky above a hill line, the hill in the photo's own colour.
      const double hill = 8 * std::sin(u * 0.08 + hue) + 6;
      if (v < hill)
        c.Put(x, y, 120 + hue * 20, 170 + hue * 10, 230);
      else
        c.Put(x, y, 60 + hue * 50, 140 - hue * 20, 50 + hue * 15);
    }
}

// The block letters P, H and X, each 5 x 7 cells.
void Name(Canvas& c, int left, int top, int cell) {
  const char* letters[3][7] = {
      {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
      {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
      {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
  };
  for (int l = 0; l < 3; ++l)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (letters[l][row][col] != '#') continue;
        for (int y = 0; y < cell; ++y)
          for (int x = 0; x < cell; ++x) {
            const int px = left + (l * 6 + col) * cell + x, py = top + row * cell + y;
            c.Put(px + 2, py + 2, 30, 20, 40);  // the shadow first
            c.Put(px, py, 255, 244, 214);
          }
      }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeSplash <picture>\n");
    return 2;
  }
  Canvas c;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double t = double(y) / kHeight;
      c.Put(x, y, int(40 + 180 * t), int(50 + 70 * t), int(110 - 40 * t));
    }
  Photo(c, 120, 130, -0.18, 0);
  Photo(c, 150, 120, 0.05, 1);
  Photo(c, 175, 135, 0.22, 2);
  Name(c, 250, 90, 7);

  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = kWidth;
  info.biHeight = kHeight;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = DWORD(c.bgr.size());
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                       std::fwrite(c.bgr.data(), c.bgr.size(), 1, out) == 1;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
