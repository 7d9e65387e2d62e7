// The filters on a 4000 x 3000 full-colour picture (36 MB a plane). Each operation is
// reported beside BM_Memcpy, a copy of the same 36 MB in the same process. BM_Run* split
// one negative as the run driver makes it: the undo snapshot of the whole plane, the
// filter, the blend outside an 8-bit selection mask and the commit into the undo chain.
// BM_PluginInvert64 runs the test plug-in's invert through the plug-in host in 64-row
// rectangles.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/filters/BenchPlane.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/FilterFactory.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/raster/PixelEngines.h"
#include "rtx/filters/effects/SimpleFilters.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/PluginFolders.h"
#include "rtx/filters/plugins/PhotoshopHost.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/cells/CellFilters.h"
#include "rtx/filters/cells/WindRelief.h"
#include "rtx/filters/tones/GammaFilter.h"
#include "rtx/filters/tones/LevelFilter.h"
#include "rtx/filters/tones/ToneFilters.h"

namespace {

using namespace filterbench;

// The kernel is n x n ones, so its weights sum to n * n, the figure passed right after n: 9 for n
// = 3, 25 for n = 5. Kernel and plane are ready before the loop, which leaves only the convolution
// in the time. The source is the untouched backup, so each pass does the same work.
void Convolve(benchmark::State& state, int n) {
  Plane& p = ThePlane();
  std::vector<int32_t> kernel((size_t)n * n, 1);
  for (auto _ : state) ConvolvePicture(nullptr, &p.picture, 0, nullptr, p.backup.data(), kernel.data(), n, n * n, 0);
}
void BM_Convolve3(benchmark::State& state) { Convolve(state, 3); }
void BM_Convolve5(benchmark::State& state) { Convolve(state, 5); }
BENCHMARK(BM_Convolve3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolve5)->Unit(benchmark::kMillisecond);

void ConvolvePreview(benchmark::State& state, int n) {
  Plane& p = ThePlane();
  std::vector<int32_t> kernel((size_t)n * n, 1);
  // Both headers are copies of the shared picture with only the pixel pointer changed: out points
  // at a buffer of this function, source at the backup. Redirecting p.picture itself would leave
  // the later benchmarks a pointer into a vector that is freed on return.
  Colorpctldef out = p.picture;
  std::vector<uint8_t> preview(kPlane);
  out.pixels = preview.data();
  Colorpctldef source = p.picture;
  source.pixels = p.backup.data();
  for (auto _ : state)
    ConvolvePreviewRect(nullptr, &source, 0, nullptr, nullptr, &out, kernel.data(), n, n * n, 0, 0, 16);
}
void BM_ConvolvePreview15(benchmark::State& state) { ConvolvePreview(state, 15); }
void BM_ConvolvePreview31(benchmark::State& state) { ConvolvePreview(state, 31); }
// One pass per figure, because the kernel grows with the square of its side: 15 x 15 is 225
// weights, 31 x 31 is 961, over four times as many.
BENCHMARK(BM_ConvolvePreview15)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvolvePreview31)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BlendOutsideMask(benchmark::State& state) {
  Plane& p = ThePlane();
  p.WithMask();
  for (auto _ : state) BlendOutsideMask(-1, &p.picture, p.backup.data());
  // The plane is one static object shared by the benchmarks in this program, so the mask bits and
  // the pointer that WithMask set are taken off again. Left on, they would make the filters that
  // run afterwards work on a masked picture.
  p.picture.flags &= ~(0x1000u | 0x200u);
  p.picture.mask = nullptr;
}
BENCHMARK(BM_BlendOutsideMask)->Unit(benchmark::kMillisecond);

// Looks the filter up by its menu id, makes it and applies it. Making and destroying the object
// happen inside the loop and so count in the figure, unlike in ApplyEach, where one object serves
// all passes. The built-in filters are registered before the first lookup.
void RunFilter(benchmark::State& state, int32_t id) {
  RegisterBuiltInFilters();
  Plane& p = ThePlane();
  for (auto _ : state) {
    std::unique_ptr<FilterClass> f(CreateFilter(FilterIndexOfMenuItem(id, -1), &p.picture, p.palette, p.backup.data()));
    // Matches the 256 entries of Plane::palette, the array handed to CreateFilter.
    f->paletteCount = 256;
    benchmark::DoNotOptimize(ApplyFilter(f.get(), nullptr));
  }
}
void BM_Invert(benchmark::State& state) { RunFilter(state, kFilterInvert); }
void BM_Monotone(benchmark::State& state) { RunFilter(state, kFilterMonotone); }
void BM_FindEdges(benchmark::State& state) { RunFilter(state, kFilterFindEdges); }
void BM_Median(benchmark::State& state) { RunFilter(state, kFilterMedian); }
void BM_Fragment(benchmark::State& state) { RunFilter(state, kFilterFragment); }
void BM_FlipHorz(benchmark::State& state) { RunFilter(state, kFilterFlipHorz); }
void BM_FlipVert(benchmark::State& state) { RunFilter(state, kFilterFlipVert); }
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monotone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipHorz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipVert)->Unit(benchmark::kMillisecond);

// The document the run works on: current, with its undo buffers.
struct Document {
  vdatadef picture{};
  Document() {
    UndoCount.Set(4);
    picture.bits = 24;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rowBytes = kRowBytes;
    picture.pixelBytes = (uint32_t)kPlane;
    // The document has pixels of its own, filled from the plane's backup, so the run never writes
    // into the shared plane. The size is 12,000 bytes a row times 3,000 rows, 36,000,000, equal to
    // the kPlane bytes copied next.
    picture.pixels = static_cast<unsigned char*>(AllocZeroed(picture.pixelBytes));
    std::memcpy(picture.pixels, ThePlane().backup.data(), kPlane);
    // This passes the address of a member, so the Document must stay in place while it is the
    // current picture. RunStage keeps it as a function static for that reason.
    SetCurrentPicture(&picture);
    EnsureUndoBuffers(kWidth, kHeight, 24);
  }
};

// One stage of the run, the others done untimed around it.
void RunStage(benchmark::State& state, int stage) {
  // Made on the first call and shared by the four stages. Its pixels are not reloaded between
  // passes, so each pass filters what the one before it left.
  static Document document;
  RegisterBuiltInFilters();
  Plane& p = ThePlane();
  p.WithMask();
  // The copy is taken after WithMask, so it carries the mask pointer and flags along; only the
  // pixels are switched to the document's.
  Colorpctldef target = p.picture;
  target.pixels = document.picture.pixels;
  for (auto _ : state) {
    // The clock is running at the top of a pass. For stage 2 it stops over the snapshot, starts
    // again, stops over Apply, starts again, runs through BlendOutsideMask and stops over the
    // commit. Each pause has a resume under the same condition, so the clock is running when the
    // pass ends, as the library expects. A new step needs the same pairing.
    if (stage != 0) state.PauseTiming();
    BeginUndoStep(2816 + 10);
    SaveAreaForUndo(1, nullptr);
    if (stage != 0) state.ResumeTiming();
    if (stage == 0) state.PauseTiming();
    // The filter gets the live save buffer as its backup, and the blend below is given the same
    // one. Both therefore depend on SaveAreaForUndo having run earlier in this pass.
    std::unique_ptr<FilterClass> f(CreateFilter(10, &target, p.palette, LiveSaveBuffer()));
    if (stage == 0) state.ResumeTiming();
    if (stage != 1) state.PauseTiming();
    f->Apply(nullptr);
    if (stage != 1) state.ResumeTiming();
    if (stage != 2) state.PauseTiming();
    BlendOutsideMask(-1, &target, LiveSaveBuffer());
    if (stage != 2) state.ResumeTiming();
    if (stage != 3) state.PauseTiming();
    PushPixelUndoStep();
    if (stage != 3) state.ResumeTiming();
  }
  p.picture.flags &= ~(0x1000u | 0x200u);
  p.picture.mask = nullptr;
}
void BM_RunSnapshot(benchmark::State& state) { RunStage(state, 0); }
void BM_RunApply(benchmark::State& state) { RunStage(state, 1); }
void BM_RunBlend(benchmark::State& state) { RunStage(state, 2); }
void BM_RunCommit(benchmark::State& state) { RunStage(state, 3); }
BENCHMARK(BM_RunSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunApply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCommit)->Unit(benchmark::kMillisecond);

// The plug-in found by a scan of filterplugins\\bench beside the benchmark, its settings in
// a folder of the temporary folder.
PSFilterProc* BenchPlugin() {
  // The scan runs once, on the first call, and its result is kept for the rest of the program,
  // even if it is null.
  static PSFilterProc* proc = [] {
    char temp[MAX_PATH] = {}, here[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string home = std::string(temp) + "filterbench";
    CreateDirectoryA(home.c_str(), nullptr);
    SetProgramFolderFromPath((home + "\\RTX.EXE").c_str());
    // The plug-in folder is built from the current directory, not from the program's own path, so
    // the benchmark has to be started in the directory that holds filterplugins.
    GetCurrentDirectoryA(MAX_PATH, here);
    SetFilterPluginFolder(1, (std::string(here) + "\\filterplugins\\bench").c_str());
    PluginFolderEnable.Set(1);
    // The folder and the enable setting are in place before the scan restarts. The loop then calls
    // the scan step, sleeping 1 ms between calls, until it reports nothing left, and only then is
    // the first plug-in asked for.
    RestartPluginScan();
    while (ScanPluginFoldersStep()) Sleep(1);
    return ThePSFilterManager()->GetProc(0);
  }();
  return proc;
}

void BM_PluginInvert64(benchmark::State& state) {
  Plane& p = ThePlane();
  PSFilterProc* proc = BenchPlugin();
  // Covers both a scan that found no plug-in and one whose entry is null, and reports the
  // benchmark as skipped with a message instead of running it.
  if (!proc || !proc->entry) {
    state.SkipWithError("the bench plug-in is not there");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunPluginProc(proc, &p.picture, p.backup.data(), nullptr, nullptr));
}
BENCHMARK(BM_PluginInvert64)->Unit(benchmark::kMillisecond);

// The filters with dialogs, each applied as the run applies it after OK (backup to plane).
template <typename F>
void ApplyEach(benchmark::State& state, F& filter) {
  // The callers construct their filters with a null backup, so it is set here before the first
  // Apply. Whatever a filter needs beforehand, such as a kernel or coefficients, the caller does
  // first, which keeps it out of the time.
  Plane& p = ThePlane();
  filter.backup = p.backup.data();
  for (auto _ : state) benchmark::DoNotOptimize(filter.Apply(nullptr));
}
void BM_Gamma130(benchmark::State& state) {
  // Holds the thread setting for this benchmark only; its destructor puts it back to 0 on return.
  // Arg(1) and Arg(0) below give two figures, one for the calling thread alone and one for the
  // automatic count.
  BenchThreads threads(state);
  GammaTransForm f(&ThePlane().picture, ThePlane().palette, nullptr);
  f.LoadCoefficients();
  ApplyEach(state, f);
}
BENCHMARK(BM_Gamma130)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_AutoLevels(benchmark::State& state) {
  BenchThreads threads(state);
  AutoLevelConvert f(&ThePlane().picture, ThePlane().palette, nullptr);
  // Run once with a null argument, ahead of the timed loop.
  f.RunDialog(nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_AutoLevels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_Posterize16(benchmark::State& state) {
  BenchThreads threads(state);
  Posterize f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_Posterize16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_BlackWhite(benchmark::State& state) {
  BenchThreads threads(state);
  ReverseBlackWhite f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_BlackWhite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// radius, then threads as BenchThreads
void BM_Gaussian(benchmark::State& state) {
  // The thread count is the second argument here, because the first is the radius: Args({40, 0})
  // is radius 40 with the automatic count.
  BenchThreads threads(state, 1);
  Gaussian f(&ThePlane().picture, ThePlane().palette, nullptr);
  // The radius is set before BuildKernel, so that the kernel is built for this radius and not for
  // the one the constructor left.
  f.radius = (int32_t)state.range(0);
  f.BuildKernel();
  ApplyEach(state, f);
}
BENCHMARK(BM_Gaussian)->Args({40, 1})->Args({40, 0})->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);
void BM_SharpenWeak(benchmark::State& state) {
  BenchThreads threads(state);
  Sharpen f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_SharpenWeak)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_SharpenDetail10(benchmark::State& state) {
  BenchThreads threads(state);
  UnfocusSharpDetail f(&ThePlane().picture, ThePlane().palette, nullptr, true);
  f.strength = 10;
  ApplyEach(state, f);
}
BENCHMARK(BM_SharpenDetail10)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
void BM_Mosaic10(benchmark::State& state) {
  Mosaic f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_Mosaic10)->Unit(benchmark::kMillisecond);
void BM_MinMax1(benchmark::State& state) {
  // The argument goes to the filter's constructor and is not a thread count as in the benchmarks
  // above, so Arg(0) and Arg(1) time two settings of the filter.
  MinMax f((int32_t)state.range(0), &ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_MinMax1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_OilPaint(benchmark::State& state) {
  OilPaint f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_OilPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_Relief(benchmark::State& state) {
  Relief f(&ThePlane().picture, ThePlane().palette, nullptr);
  ApplyEach(state, f);
}
BENCHMARK(BM_Relief)->Unit(benchmark::kMillisecond);

}  // namespace
