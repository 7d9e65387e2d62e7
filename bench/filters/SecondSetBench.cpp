// The colour and tone filters, the channel filters, the scroll and the emboss on a 4000 x 3000 full-colour
// picture (36 MB a plane), each Apply reported beside BM_Memcpy, a copy of the same 36 MB in
// the same process. run-second-bench.sh prints them with ImageMagick's nearest operations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/filters/BenchPlane.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/second/AutoBrightness.h"
#include "rtx/filters/second/ChannelConvert.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/Emboss.h"
#include "rtx/filters/second/Scroll.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/filters/second/ColorVariation.h"
#include "rtx/filters/second/CrossStreaks.h"
#include "rtx/filters/second/EdgeDecoration.h"
#include "rtx/filters/second/OneColorAdjust.h"
#include "rtx/filters/second/Ripple.h"
#include "rtx/filters/second/SimilarColorAdjust.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/Woodcut.h"
#include "rtx/filters/noise/WetGlass.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/filters/second/Displacement.h"
#include "rtx/filters/second/Texturize.h"
#include "rtx/filters/second/Kaleido.h"

namespace {

using namespace filterbench;

// The lambda sets up the filter that Run times. Only the first two values are non-zero here and
// only the last two in BM_PhotoAdjustHueSaturation, so each pair of adjustments is timed without
// the other.
void BM_PhotoAdjustBrightnessContrast(benchmark::State& state) {
  Run<ColorAdjust>(state, [](ColorAdjust& f) { f.values = ColorAdjustValues{10, 20, 0, 0}; });
}
void BM_PhotoAdjustHueSaturation(benchmark::State& state) {
  Run<ColorAdjust>(state, [](ColorAdjust& f) { f.values = ColorAdjustValues{0, 0, -20, 30}; });
}
void BM_AutoBrightness(benchmark::State& state) {
  // Built before Run and kept in scope until Run has returned, so the thread choice taken from the
  // state covers the whole measurement.
  BenchThreads threads(state);
  Run<AutoBrightness>(state, [](AutoBrightness& f) { f.RunDialog(nullptr); });
}
void BM_WhiteBalance(benchmark::State& state) {
  BenchThreads threads(state);
  // The point's three bytes are 0x32, 0x64 and 0xC8, that is 50, 100 and 200: unequal, so it is a
  // coloured point and not a grey one.
  Run<WhiteBalance>(state, [](WhiteBalance& f) { f.SetWhitePoint(0x3264C8); });
}
void BM_Scroll(benchmark::State& state) {
  Run<Scroll>(state, [](Scroll& f) {
    // Both offsets are non-zero, so the picture moves along both axes in one Apply.
    f.dx = 100;
    f.dy = 50;
  });
}
void BM_Emboss5(benchmark::State& state) {
  BenchThreads threads(state);
  Run<DecoBoko>(state, [](DecoBoko& f) {
    f.size = 5;
    f.direction = 0;
    f.centre = 9;
  });
}
void BM_ChannelOffGreen(benchmark::State& state) {
  BenchThreads threads(state);
  // 5 is binary 101: bits 0 and 2 are set and bit 1 is clear.
  Run<ChanelOff>(state, [](ChanelOff& f) { f.channels = 5; });
}
void BM_ChannelConvertHsl(benchmark::State& state) {
  BenchThreads threads(state);
  Run<TransHSV>(state, [](TransHSV& f) { f.transform = 7; });
}
void BM_ToneCurve(benchmark::State& state) {
  BenchThreads threads(state);
  Run<ToneCurve>(state, [](ToneCurve& f) {
    // Index 768 is 3 * 256, the start of the fourth 256-entry table. It becomes an inverting curve
    // (0 gives 255, 255 gives 0), while entries 0 to 767 stay as the filter made them.
    for (int v = 0; v < 256; ++v) f.tables[768 + v] = (uint8_t)(255 - v);
  });
}
void BM_Variations(benchmark::State& state) {
  BenchThreads threads(state);
  Run<ColorVariation>(state, [](ColorVariation& f) { f.AddStep(3, 1); });
}
void BM_SingleColour(benchmark::State& state) {
  BenchThreads threads(state);
  Run<OneColorAdjust>(state, [](OneColorAdjust& f) { f.RedEye(); });
}
void BM_SimilarColours(benchmark::State& state) {
  Run<SimilarColorAdjust>(state, [](SimilarColorAdjust& f) { f.SetValue(1, 0, -50); });
}
void BM_WoodcutOrdered(benchmark::State& state) {
  // Differs from BM_WoodcutDiffusion in the second setting alone (2 here, 4 there), so the two
  // times compare the methods on otherwise equal settings.
  Run<DizaConvert>(state, [](DizaConvert& f) { f.settings = WoodcutSettings{0, 2, 128}; });
}
void BM_WoodcutDiffusion(benchmark::State& state) {
  Run<DizaConvert>(state, [](DizaConvert& f) { f.settings = WoodcutSettings{0, 4, 128}; });
}
void BM_Ripple(benchmark::State& state) {
  Run<Wave>(state, [](Wave& f) {
    f.amplitude = 30;
    f.wavelength = 10;
  });
}
void BM_EdgeDecoration(benchmark::State& state) {
  Run<EdgeDecrateter>(state, [](EdgeDecrateter& f) {
    f.width = 40;
    f.balance = 60;
  });
}
void BM_WetGlassStrong(benchmark::State& state) {
  BenchThreads threads(state);
  Run<Wetglass>(state, [](Wetglass& f) { f.strength = 2; });
}
// Arg(1) is the run on one thread and Arg(0) the run on the machine's threads. Only functions that
// build a BenchThreads are registered with this pair; the plain registrations belong to functions
// without one.
BENCHMARK(BM_WetGlassStrong)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_Cross(benchmark::State& state) {
  // The empty braces give the settings their default values, whatever the filter held before.
  Run<Cross>(state, [](Cross& f) { f.settings = CrossSettings{}; });
}
BENCHMARK(BM_Cross)->Unit(benchmark::kMillisecond);
// A 64 x 64 grey pattern of pseudo-random levels: displaced both ways at the move factor 10,
// and as a texture at strength 50 and scale 150 (the bilinear relief).
Colorpctldef GreyPattern() {
  Colorpctldef p{};
  p.bits = 8;
  p.width = p.height = 64;
  // Needs bits, width and height set first, with the rest zeroed by the braces above; the loop
  // below relies on the planeSize and pixels it fills in.
  AllocPictureBits(&p);
  // The product wraps at 32 bits and its top byte is the level: i = 0 gives 0, i = 1 gives 0x9E
  // (158), i = 2 gives 0x3C (60). The levels depend on i alone, so each run gets the same pattern.
  for (uint32_t i = 0; i < p.planeSize; ++i) p.pixels[i] = (uint8_t)((i * 2654435761u) >> 24);
  return p;
}
void BM_Displacement(benchmark::State& state) {
  Run<ReplaceFilter>(state, [](ReplaceFilter& f) {
    Colorpctldef pattern = GreyPattern();
    f.SetPattern(&pattern);
    f.directions = 3;
  });
}
BENCHMARK(BM_Displacement)->Unit(benchmark::kMillisecond);
void BM_Texturize(benchmark::State& state) {
  Run<Texturize>(state, [](Texturize& f) {
    Colorpctldef texture = GreyPattern();
    f.SetTexture(&texture);
    f.strength = 50;
    f.scale = 150;
  });
}
BENCHMARK(BM_Texturize)->Unit(benchmark::kMillisecond);
// The kaleidoscope over the whole plane from its default region (the middle third), as
// plain copies (p1) and mirrored both ways (pmm).
void BM_Kaleidoscope(benchmark::State& state) {
  Run<Kaleido>(state, [&](Kaleido& f) {
    // The kind comes from the benchmark's argument, which is why this lambda captures by
    // reference. It must be set before the region is created, because CreateKaleidoRegion takes
    // it.
    f.kind = (int32_t)state.range(0);
    // The region is given the filter's own regionPoints, so the object is needed just long enough
    // to place the default points and is deleted before Apply runs. It also takes f.target, so the
    // setup relies on Run having filled that in.
    KSPolygon* region = CreateKaleidoRegion(f.kind, &f, f.target, f.regionPoints);
    region->SetDefault();
    delete region;
  });
}
// The argument here is the kind, not a thread count: 0 for the plain copies, 2 for the mirrored
// ones.
BENCHMARK(BM_Kaleidoscope)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneCurve)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variations)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleColour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilarColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodcutOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodcutDiffusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ripple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDecoration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelOffGreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelConvertHsl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoAdjustBrightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoAdjustHueSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoBrightness)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhiteBalance)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emboss5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
