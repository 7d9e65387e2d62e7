// A PRINT Image Matching reader for the tests: whatever the photo, a 64 x 48 picture whose
// top half is green and bottom half blue, in the reader's form (the bottom row first, the
// bytes of a pixel red, green, blue), so that a test sees rows and bytes put right.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

struct PimRecord {
  int32_t width, height, rowBytes;
  uint8_t* rows;
};

extern "C" {

__declspec(dllexport) PimRecord* __cdecl ReadPimData(const char* path, int) {
  if (!path || !*path) return nullptr;
  auto* r = static_cast<PimRecord*>(std::malloc(sizeof(PimRecord)));
  r->width = 64;
  r->height = 48;
  r->rowBytes = 64 * 3;
  r->rows = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(r->rowBytes) * 48));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = r->rows + y * r->rowBytes + x * 3;
      const bool top = y >= 24;  // the rows run from the bottom
      p[0] = 0;
      p[1] = top ? 200 : 0;
      p[2] = top ? 0 : 200;
    }
  return r;
}

__declspec(dllexport) void __cdecl DisposePimData(PimRecord* r) {
  if (!r) return;
  std::free(r->rows);
  std::free(r);
}

}  // extern "C"
