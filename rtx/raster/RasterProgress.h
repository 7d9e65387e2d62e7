// How the raster engine reports the progress of long work without knowing any window. The
// user interface installs one reporter (the program's progress indicator installs itself);
// with none installed the work runs without showing anything. The engine calls the
// reporter on the thread that runs the work.
#pragma once
#include <cstdint>

class RasterProgress {
 public:
  virtual ~RasterProgress() = default;
  // Shows text with the range start ... end, at start.
  virtual void Open(const char* text, int32_t start, int32_t end) = 0;
  // Moves to a position of the range.
  virtual void Move(int32_t position) = 0;
  // Work in passes that each count from 0: a 0 begins a new pass on top of the last one.
  virtual void MovePhased(int32_t position) = 0;
  virtual void Close() = 0;
};

// The reporter in use; none (nullptr) shows nothing.
void SetRasterProgress(RasterProgress* reporter);
RasterProgress* CurrentRasterProgress();

// Opens the reporter's indicator when shown is set, and closes it at the end of the scope.
class RasterProgressScope {
 public:
  RasterProgressScope(bool shown, const char* text, int32_t start, int32_t end);
  ~RasterProgressScope();
  RasterProgressScope(const RasterProgressScope&) = delete;
  RasterProgressScope& operator=(const RasterProgressScope&) = delete;
  // Moves to a position (nothing when not shown).
  void Move(int32_t position);

 private:
  RasterProgress* reporter_;
};

// A pass position for work that takes a callback of (done, total): moves the reporter
// through its passes; cannot be stopped (always 0).
int PhasedRasterProgress(int32_t position, int32_t ignored);
