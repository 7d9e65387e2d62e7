// The library's palette builder exports: one builder for the whole process, on the
// run-time heap (it never leaves the library). Colours come in as blue, green, red.
#include <new>

#include "rtxcom3/ComInternal.h"
#include "rtxcom3/PaletteBuilder.h"

namespace {

PaletteBuilder* gRect = nullptr;

}  // namespace

extern "C" int CreateColorRect(void) {
  if (gRect) return 0;
  gRect = new (std::nothrow) PaletteBuilder;
  if (!gRect) return 0;
  gRect->Init();
  return 1;
}

extern "C" void DeleteColorRect(void) {
  delete gRect;
  gRect = nullptr;
}

extern "C" void SetColorList(const unsigned char* bgr) {
  if (gRect && bgr) gRect->AddColor(bgr[2], bgr[1], bgr[0]);
}

extern "C" void BuildPalette(unsigned char* rgb, int n) {
  if (gRect && rgb) gRect->MakePalette(rgb, n);
}

extern "C" int ColorToIndex(const unsigned char* bgr) {
  return gRect && bgr ? gRect->Lookup(bgr[2], bgr[1], bgr[0]) : 0;
}
