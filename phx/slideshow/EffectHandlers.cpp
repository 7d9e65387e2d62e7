// The effect tables. Every slot holds the empty pixel routine (the work bits stay the old
// picture) and no screen routine until its effect is written.
#include <string>

#include "phx/slideoutput/SlideTiming.h"
#include "phx/slideshow/EffectThread.h"

namespace {

constexpr int kTableSize = 132;

int EmptyPixelEffect(int, const BITMAPINFO*, const uint8_t*, uint8_t*) { return 0; }

}  // namespace

PixelEffectProc PixelEffectHandler(unsigned n) {
  (void)kTableSize;
  (void)(n % unsigned(EffectCount()));
  return EmptyPixelEffect;
}

ScreenEffectProc ScreenEffectHandler(unsigned n) {
  (void)(n % unsigned(EffectCount()));
  return nullptr;
}

bool LoadEffectName(std::string& text, int n, HINSTANCE module) {
  text.clear();
  if (n < 0 || n >= EffectCount()) return false;
  char buffer[256];
  const int length = LoadStringA(module ? module : GetModuleHandleA(nullptr), UINT(11300 + n), buffer, sizeof buffer);
  if (length <= 0) return false;
  text.assign(buffer, size_t(length));
  return true;
}
