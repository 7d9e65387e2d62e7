/*
 * Holds the one installed reporter and passes progress on to it, doing nothing while there is
 * none.
 */
#include "rtx/raster/RasterProgress.h"

namespace {

// Constant-initialised, so a reporter installed while other files' statics start is kept.
RasterProgress* gReporter = nullptr;

}  // namespace

void SetRasterProgress(RasterProgress* reporter) { gReporter = reporter; }

RasterProgress* CurrentRasterProgress() { return gReporter; }

// The reporter is picked once here, so Move and the destructor reach the one that was opened, even
// if another is installed meanwhile.
RasterProgressScope::RasterProgressScope(bool shown, const char* text, int32_t start, int32_t end)
    : reporter_(shown ? gReporter : nullptr) {
  if (reporter_) reporter_->Open(text, start, end);
}

RasterProgressScope::~RasterProgressScope() {
  if (reporter_) reporter_->Close();
}

void RasterProgressScope::Move(int32_t position) {
  if (reporter_) reporter_->Move(position);
}

int PhasedRasterProgress(int32_t position, int32_t) {
  if (gReporter) gReporter->MovePhased(position);
  return 0;
}
