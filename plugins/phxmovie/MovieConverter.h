// One run of the outside movie converter "PHXMOVIE.EXE": the shared block "phxmovieObject" is
// made, the converter beside this plug-in is started with the movie path and waited for, and
// the frame it left in the block is checked before anything reads it.
//
// Ownership: a ConverterRun owns the block and its read view until it ends, and holds the
// runs' mutex meanwhile (the block's name is one for all programs).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/MovieFrame.h"
#include "common/XtdImage.h"
#include "platform/Scoped.h"

namespace phxmovie {

constexpr uint32_t kBlockSize = 0x400000;
constexpr char kBlockName[] = "phxmovieObject";
// Held by a run from before the block is made until its frame has been read: one block
// serves every program, so two runs at once would share it.
constexpr char kRunMutexName[] = "phxmovieObjectRun";
constexpr char kConverterName[] = "PHXMOVIE.EXE";
// A converter that has not ended by then is stopped: one frame takes far less, and the host's
// window waits meanwhile.
constexpr DWORD kConverterWaitMs = 10000;

// The converter's full path: the folder of `module` (this plug-in) and kConverterName.
std::string ConverterPath(HMODULE module);

class ConverterRun {
 public:
  ConverterRun() = default;
  ~ConverterRun();
  ConverterRun(const ConverterRun&) = delete;
  ConverterRun& operator=(const ConverterRun&) = delete;

  // Runs the converter for `moviePath`; false (error 1) when the block cannot be made, the
  // converter cannot be started, does not end in time, reports failure, or leaves a frame
  // that does not describe itself within the block.
  bool Run(HMODULE module, const char* moviePath);

  // The frame's header and (clamped) colour entries, and its pixels.
  const xtd::FrameFormat& Format() const { return format_; }
  const BITMAPINFOHEADER& StoredHeader() const { return stored_; }
  const uint8_t* Pixels() const { return pixels_; }

 private:
  void Close();

  ScopedHandle lock_;
  bool locked_ = false;
  ScopedHandle mapping_;
  ScopedMappedView view_;
  BITMAPINFOHEADER stored_ = {};
  xtd::FrameFormat format_ = {};
  const uint8_t* pixels_ = nullptr;
};

// Whether a header written by the converter describes a frame that lies within a block of
// `blockSize` bytes from offset 4 (header, colour entries, rows).
bool FrameFitsBlock(const BITMAPINFOHEADER& header, uint32_t blockSize);

}  // namespace phxmovie
