// Layer undo on a 4000 x 3000 full-colour document of five layers (the background and four
// document-sized layers with alpha): 20 steps of one kind in a row, kept together in the
// undo chain, with what they hold beside the document's own size.
//
// Counters: document_MB, the document's planes (layers, background, composite plane);
// steps_MB, what the 20 steps hold by their own count; heap_MB, the same measured by the
// heap (memory in use after the steps less what the document's planes gained); peak_MB,
// the most memory in use on the way beyond the document before and after; per_step_KB and
// per_step_pct, one step's share, the latter in percent of the document; undo_redo_ms, the
// 20 steps undone and redone again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int kSteps = 20;

RDataIdArray& Ids() {
  static RDataIdArray ids;
  return ids;
}

// The document, made current with its layer list and an undo chain of 20 steps.
struct Document {
  vdatadef picture{};
  VDefLayerList* list = nullptr;
  Document() {
    Ids();
    SetMenuMode(2);
    UndoCount.Set(kSteps);
    picture.bits = 24;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rowBytes = PlaneRowBytes(kWidth, 24);
    picture.pixelBytes = picture.rowBytes * (uint32_t)kHeight;
    picture.pixels = static_cast<unsigned char*>(AllocZeroed(picture.pixelBytes));
    for (uint32_t i = 0; i < picture.pixelBytes; ++i) picture.pixels[i] = (unsigned char)((i * 2654435761u) >> 24);
    picture.background = 0xFFFFFF;
    picture.xDpi = picture.yDpi = 300;
    SetCurrentPicture(&picture);
    EnsureUndoBuffers(kWidth, kHeight, 24);
    list = new VDefLayerList(&picture);
    for (int i = 0; i < 4; ++i) {
      Colorpctldef image{};
      MakeLayerImage(&image, kWidth, kHeight, 24, false, true);
      ClearImage(&image, 0x203040u * (uint32_t)(i + 1));
      std::memset(image.mask, 60 * i + 40, (size_t)image.maskRowBytes * kHeight);
      list->SetCurrent(list->NewLayerFromPicture(0, 0, &image, false));
    }
    list->Composite(nullptr, false);
  }
  ~Document() {
    ClearUndoChain();
    delete list;
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
    FreeBlock(picture.pixels);
  }
  int64_t Bytes() const {
    int64_t n = (int64_t)picture.pixelBytes + (picture.composite ? picture.pixelBytes : 0);
    for (int32_t i = 1; i < list->Count(); ++i) {
      const Colorpctldef& c = list->At(i)->picture;
      n += (int64_t)(c.rowBytes + (c.mask ? c.maskRowBytes : 0)) * c.height;
    }
    return n;
  }
};

// 20 steps of one kind (step(i) runs the i-th), timed together; the memory they hold.
void Steps(benchmark::State& state, const std::function<bool(Document&, int)>& step) {
  Document d;
  const double mb = 1024.0 * 1024.0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearUndoChain();
    const int64_t heapBefore = BytesInUse(), documentBefore = d.Bytes();
    ResetPeakBytesInUse();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i)
      if (!step(d, i)) state.SkipWithError("a step did not run");
    state.PauseTiming();
    const int64_t grown = d.Bytes() - documentBefore;
    const double held = (double)UndoChainBytes();
    state.counters["document_MB"] = (double)d.Bytes() / mb;
    state.counters["steps_MB"] = held / mb;
    state.counters["heap_MB"] = (double)(BytesInUse() - heapBefore - grown) / mb;
    state.counters["peak_MB"] = (double)(PeakBytesInUse() - heapBefore - std::max<int64_t>(0, grown)) / mb;
    state.counters["per_step_KB"] = held / kSteps / 1024.0;
    state.counters["per_step_pct"] = 100.0 * held / kSteps / (double)d.Bytes();
    // Every step undone and redone again (timed apart from the steps themselves).
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) Undo();
    for (int i = 0; i < kSteps; ++i) Redo();
    state.counters["undo_redo_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
}

void BM_RenameSteps(benchmark::State& state) {
  Steps(state, [](Document& d, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "ﾚｲﾔｰ名%d", i);
    return d.list->RenameLayer(d.list->Current(), name);
  });
}
BENCHMARK(BM_RenameSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// The top layer down and up again, in turn.
void BM_ReorderSteps(benchmark::State& state) {
  Steps(state, [](Document& d, int i) { return RunLayerCommand(d.list, i % 2 ? CM_RTX_LAYER_UP : CM_RTX_LAYER_DOWN); });
}
BENCHMARK(BM_ReorderSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VisibilitySteps(benchmark::State& state) {
  Steps(state, [](Document& d, int i) { return d.list->ShowLayer(d.list->At(1 + i % 4), i / 4 % 2 != 0); });
}
BENCHMARK(BM_VisibilitySteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// A new layer and its deletion, in turn: an add keeps only its id, a delete the layer.
void BM_AddDeleteSteps(benchmark::State& state) {
  Steps(state, [](Document& d, int i) { return RunLayerCommand(d.list, i % 2 ? CM_RTX_LAYER_DELETE : CM_RTX_LAYER_NEW); });
}
BENCHMARK(BM_AddDeleteSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 40 x 40 dab on the background layer, moving across the picture.
void BM_PixelSteps(benchmark::State& state) {
  Steps(state, [](Document& d, int i) {
    if (i == 0) d.list->SetCurrent(d.list->Background());
    BeginUndoStep(1);
    const EdRect dab{100 + 150 * i, 139 + 150 * i, 100 + 100 * i, 139 + 100 * i};
    SaveAreaForUndo(0, &dab);
    for (int32_t y = dab.top; y <= dab.bottom; ++y)
      std::memset(d.picture.pixels + (size_t)y * d.picture.rowBytes + (size_t)dab.left * 3, 0, 40 * 3);
    PushPixelUndoStep();
    BeginUndoStep(-1);
    return true;
  });
}
BENCHMARK(BM_PixelSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
