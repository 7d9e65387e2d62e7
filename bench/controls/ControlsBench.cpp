// One Progress::Step with its message pump, as a long operation calls it per item: the
// status bar shown in its progress mode, 100,000 steps of one operation.
#include <benchmark/benchmark.h>

#include "framework/StatusWindow.h"
#include "phx/controls/Progress.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

void BM_ProgressStep(benchmark::State& state) {
  TApplication app("bench");
  auto* frame = new TFrameWindow(nullptr, "bench");
  frame->Attr.Style |= WS_VISIBLE;
  frame->Attr.W = 700;
  frame->Attr.H = 200;
  new StatusWindow(frame, 150);
  app.SetMainWindow(frame);
  frame->Create();
  constexpr int kSteps = 100000;
  for (auto _ : state) {
    Progress progress(" 登録中：bench ", kSteps);
    for (int i = 1; i <= kSteps; ++i) Progress::Step(i, kSteps);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProgressStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
