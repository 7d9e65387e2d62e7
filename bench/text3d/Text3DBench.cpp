// The 3-D text filter applied to a 4000 x 3000 picture as the filter driver applies it
// after OK: "abcde" at the first-run settings, rebuilt in the picture's rendering context,
// the mask pass, the shaded pass and the merge.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DSheet.h"

namespace {

constexpr uint32_t kW = 4000, kH = 3000;

int32_t QuietSheet(Text3D* worker, HWND) {
  FillText3DContext(worker);
  worker->context->viewWidth = 64;
  worker->context->viewHeight = 48;
  if (!worker->entry.init(worker->context)) return 0;
  worker->entry.updatePose(worker->context);
  return 1;
}

void BM_Text3DApply(benchmark::State& state) {
  ResetSettingsToFactory();
  SetText3DSheetRunner(QuietSheet);
  Colorpctldef p{};
  p.bits = 24;
  p.width = kW;
  p.height = kH;
  p.rowBytes = (kW * 3 + 3) & ~3u;
  p.planeSize = p.rowBytes * kH;
  p.pixels = static_cast<uint8_t*>(AllocZeroed(p.planeSize));
  for (auto _ : state) {
    Text3D worker(&p, nullptr, nullptr);
    worker.wholeDocument = 1;
    if (worker.RunDialog(nullptr) != 1 || worker.Apply(nullptr) != 1) state.SkipWithError("no render");
  }
  FreeBlock(p.pixels);
  SetText3DSheetRunner(nullptr);
}
BENCHMARK(BM_Text3DApply)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyPlane(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * 3 * kH, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMillisecond);

}  // namespace
