// The 3-D text filter applied to a 4000 x 3000 picture as the filter driver applies it
// after OK: "abcde" at the first-run settings, rebuilt in the picture's rendering context,
// the mask pass, the shaded pass and the merge. Beside it the text tools' composing of a
// full line of 149 characters at size 72 with antialias factor 5, shadow and border (the
// characters measured and placed, every glyph rendered, the image and its mask composed).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/Sjis.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DSheet.h"
#include "rtx/files/TextObject.h"
#include "rtx/text/tools/TextLayout.h"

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

// The line of the text benchmark (149 characters; run-bench.sh gives ImageMagick the same).
const char kLine[] =
    "Composing a full line of text: 149 characters in the IPA Gothic face at size 72, "
    "antialiased, with shadow and border. テキストの合成と影と縁取り。日本語の文字を一行に並べて測る。!";

void BM_TextComposeLine149(benchmark::State& state) {
  ResetSettingsToFactory();
  std::memset(ProgramSettings + kJapaneseFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kJapaneseFaceOffset, "IPAGothic", 10);
  std::memset(ProgramSettings + kWesternFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kWesternFaceOffset, "IPAGothic", 10);
  TextSize.Set(72);
  TextStyleFlags.Set(kTextShadow | kTextBorder);
  TextShadowDx.Set(4);
  TextShadowDy.Set(4);
  TextOptions.Set(kTextOptAntialias);
  AntiAliasQuality.Set(1);  // factor 5
  vdatadef picture{};
  picture.bits = 24;
  picture.width = 8000;
  picture.height = 400;
  std::vector<TextCharCell> cells(160);
  int32_t count = 0;
  for (auto _ : state) {
    LineLetterImage engine;
    engine.LoadSettings(&picture);
    engine.LoadSpacing();
    count = 0;
    for (size_t i = 0; kLine[i] && count < 149; ++i) {
      const uint8_t lead = uint8_t(kLine[i]);
      const uint8_t trail = sjis::IsLeadByte(lead) && kLine[i + 1] ? uint8_t(kLine[++i]) : 0;
      if (engine.AddCell(cells.data(), count, lead, trail)) ++count;
    }
    engine.LayOutLine(cells.data(), count);
    Colorpctldef image{};
    POINT at{0, 0};
    if (!engine.ComposeTextImage(cells.data(), count, POINT{0, 100}, &image, &at)) state.SkipWithError("not composed");
    benchmark::DoNotOptimize(image.pixels);
    FreeComposedText(&image);
  }
  state.counters["chars"] = count;
  ResetSettingsToFactory();
}
BENCHMARK(BM_TextComposeLine149)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyPlane(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * 3 * kH, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMillisecond);

}  // namespace
