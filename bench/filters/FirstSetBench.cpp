// The first set's filters that move, scatter or average pixels on a 4000 x 3000 full-colour
// picture (36 MB a plane), each Apply reported beside BM_Memcpy, a copy of the same 36 MB in
// the same process. run-first-bench.sh prints them with ImageMagick's nearest operations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/filters/BenchPlane.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/blurs/Unfocus.h"
#include "rtx/filters/cells/Contour.h"
#include "rtx/filters/custom/CustomMatrix.h"
#include "rtx/filters/deform/Distortion.h"
#include "rtx/filters/deform/PathBlurs.h"
#include "rtx/filters/deform/Spiral.h"
#include "rtx/filters/deform/TilesOverlap.h"
#include "rtx/filters/noise/NoiseFilters.h"
#include "rtx/filters/tones/Sepia.h"

namespace {

using namespace filterbench;

#define FILTER_BENCH(name, type, setup) \
  void BM_##name(benchmark::State& state) { Run<type>(state, [](type& f) { setup; }); } \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond);
// A filter whose rows are shared among threads: on one thread, then on the machine's.
#define THREADED_FILTER_BENCH(name, type, setup) \
  void BM_##name(benchmark::State& state) { \
    BenchThreads threads(state); \
    Run<type>(state, [](type& f) { setup; }); \
  } \
  BENCHMARK(BM_##name)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

THREADED_FILTER_BENCH(Custom5x5, Custom, for (int i = 0; i < 25; ++i) f.kernel[i] = 1; f.divisor = 25)
FILTER_BENCH(Noise32, AddNoise, f.amount = 32)
FILTER_BENCH(Diffusion2, Diffused, f.strength = 2)
FILTER_BENCH(Lens10, Lens, f.strength = 10)
FILTER_BENCH(Ripple3, Ripple, f.amplitude = 3)
FILTER_BENCH(Polar, PolarCoordinates, (void)f)
FILTER_BENCH(Wind15, EffectWind, f.length = 15; f.threshold = 128)
FILTER_BENCH(Sepia, Sepia, (void)f)
FILTER_BENCH(RadialBlur20, SpBlur, f.kind = 0; f.distance = 20)
FILTER_BENCH(RotationBlur20, SpBlur, f.kind = 1; f.distance = 20)
FILTER_BENCH(MoveBlur20, SpBlur, f.kind = 2; f.distance = 20)
FILTER_BENCH(CrossBlur10, CrossBlur, f.radius = 10)
THREADED_FILTER_BENCH(Unfocus7, Unfocus, f.size = 7)
FILTER_BENCH(Spiral180, Spiral, f.angle = 180)
FILTER_BENCH(Contour, TraceContour, f.level = 128; f.condition = 1)
FILTER_BENCH(Tiles, Tiles, f.shift = 1)
FILTER_BENCH(Overlap, Overlap, f.horizontal = 50; f.vertical = 50)

}  // namespace
