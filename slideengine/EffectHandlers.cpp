// The effect tables. A slot no family fills holds the empty pixel routine (the work bits stay
// the old picture) and no screen routine.
#include <string>

#include "slidefiles/SlideTiming.h"
#include "slideengine/EffectFamilies.h"

namespace {

int EmptyPixelEffect(int, const BITMAPINFO*, const uint8_t*, uint8_t*) { return 0; }

struct EffectTable {
  EffectSlot slots[kEffectSlots];
  EffectTable() {
    // Defaults go in before the families run, since each fill overwrites slots; where two write
    // the same slot, the later one in the list wins.
    for (EffectSlot& slot : slots) slot = {EmptyPixelEffect, nullptr};
    for (auto fill : {FillWipeEffects, FillTriangleWipeEffects, FillSlideEffects, FillFourWaySlideEffects,
                      FillBandSlideEffects, FillScrollEffects, FillStretchEffects, FillShapeWipeEffects,
                      FillAngularWipeEffects, FillShutterEffects, FillPixelChangeEffects})
      fill(slots);
  }
};

const EffectSlot& Slot(unsigned n) {
  // Built once, on the first lookup, and constant afterwards.
  static const EffectTable table;
  // Numbers past the end wrap round: with a count of 127, effect 130 uses slot 3.
  return table.slots[n % unsigned(EffectCount())];
}

}  // namespace

PixelEffectProc PixelEffectHandler(unsigned n) {
  PixelEffectProc pixel = Slot(n).pixel;
  return pixel ? pixel : EmptyPixelEffect;
}

// May be null, so the caller must test it before calling.
ScreenEffectProc ScreenEffectHandler(unsigned n) { return Slot(n).screen; }

bool LoadEffectName(std::string& text, int n, HINSTANCE module) {
  text.clear();
  // Unlike the handler lookups, a number out of range is refused here, leaving text empty.
  if (n < 0 || n >= EffectCount()) return false;
  char buffer[256];
  const int length = LoadStringA(module ? module : GetModuleHandleA(nullptr), UINT(11300 + n), buffer, sizeof buffer);
  if (length <= 0) return false;
  text.assign(buffer, size_t(length));
  return true;
}
