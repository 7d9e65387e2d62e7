// The engine's progress goes to the reporter the user interface installs, and nowhere when
// none is installed: resampling moves it through its passes, a mask's ring method opens,
// moves and closes it.
#include "rtx/raster/RasterProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtx/raster/Resample.h"
#include "rtx/raster/TestPlane.h"
#include "rtx/raster/Transparency.h"

namespace {

struct Recorder final : RasterProgress {
  std::vector<std::string> calls;
  void Open(const char* text, int32_t start, int32_t end) override {
    calls.push_back(std::string("open ") + text + " " + std::to_string(start) + " " + std::to_string(end));
  }
  void Move(int32_t position) override { calls.push_back("move " + std::to_string(position)); }
  void MovePhased(int32_t position) override { calls.push_back("pass " + std::to_string(position)); }
  void Close() override { calls.push_back("close"); }
};

// Installs a recorder for one test and takes it away again.
struct Installed {
  Recorder recorder;
  Installed() { SetRasterProgress(&recorder); }
  ~Installed() { SetRasterProgress(nullptr); }
};

TEST(RasterProgress, ResamplingMovesThePassesOnlyWhenAsked) {
  raster_test::Plane source(2, 2, 24), target(4, 3, 24);
  {
    Installed progress;
    ResampleImage(&source.d, &target.d, kSampleBilinear, 0, nullptr);
    EXPECT_TRUE(progress.recorder.calls.empty());
    ResampleImage(&source.d, &target.d, kSampleBilinear | kResampleProgress, 0, nullptr);
    // One pass from 0 to the target's rows, then two empty passes that close the run.
    EXPECT_EQ(progress.recorder.calls,
              (std::vector<std::string>{"pass 0", "pass 1", "pass 2", "pass 3", "pass 0", "pass 0"}));
  }
  // Without a reporter the work still runs.
  ResampleImage(&source.d, &target.d, kSampleBilinear | kResampleProgress, 0, nullptr);
  EXPECT_EQ(nullptr, CurrentRasterProgress());
}

TEST(RasterProgress, RingMethodOpensMovesAndCloses) {
  const int w = 12, h = 10, rowBytes = 12;
  std::vector<uint8_t> source(size_t(rowBytes) * h, 255), target(source.size());
  TransparencySettings settings{kTransHollow, 0, 0, 0, 1, 3, 70, 0};
  Installed progress;
  ASSERT_TRUE(RunTransparencyMethod(settings, source.data(), target.data(), w, h, rowBytes, 255, 0, false));
  EXPECT_TRUE(progress.recorder.calls.empty());
  ASSERT_TRUE(RunTransparencyMethod(settings, source.data(), target.data(), w, h, rowBytes, 255, 0, true));
  EXPECT_EQ(progress.recorder.calls,
            (std::vector<std::string>{"open 処理中... 0 3", "move 0", "move 1", "move 2", "close"}));
}

}  // namespace
