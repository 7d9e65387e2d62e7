#include "MovieConverter.h"

#include <cstring>

namespace phxmovie {

std::string ConverterPath(HMODULE module) { return xtd::ProgramBeside(module, kConverterName); }

bool FrameFitsBlock(const BITMAPINFOHEADER& h, uint32_t blockSize) {
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return false;
  const WORD bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (h.biCompression == BI_BITFIELDS ? (bits != 16 && bits != 32) : h.biCompression != BI_RGB) return false;
  if (h.biClrUsed > 256) return false;
  const uint64_t height = (uint64_t)(h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight);
  const uint64_t bytes = 4 + (uint64_t)sizeof h + xtd::TableBytes(h) +
                         (uint64_t)xtd::FrameStride(h.biWidth, h.biBitCount) * height;
  return bytes <= blockSize;
}

ConverterRun::~ConverterRun() { Close(); }

void ConverterRun::Close() {
  view_.Reset();
  pixels_ = nullptr;
  mapping_.Reset();
  if (locked_) ReleaseMutex(lock_.Get());
  locked_ = false;
}

bool ConverterRun::Run(HMODULE module, const char* moviePath) {
  Close();
  if (!moviePath) return false;
  // Another program's run ends within the converter's time and the reading of its frame;
  // a run whose program ended without letting go leaves the mutex abandoned, and free.
  if (!lock_) lock_.Reset(CreateMutexA(nullptr, FALSE, kRunMutexName));
  if (!lock_) return false;
  const DWORD waited = WaitForSingleObject(lock_.Get(), 2 * kConverterWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;
  locked_ = true;
  mapping_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, kBlockName));
  if (!mapping_) return false;
  {
    ScopedMappedView write(MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, 4));
    if (!write) return Close(), false;
    const uint32_t size = kBlockSize;
    std::memcpy(write.Get(), &size, 4);
  }

  // The converter beside this plug-in, never one found on the search path, with the movie
  // path quoted so that blanks in it do not split it into several arguments.
  const std::string program = ConverterPath(module);
  if (program.empty()) return Close(), false;
  std::string line = std::string("\"") + program + "\" \"" + moviePath + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return Close(), false;
  ScopedHandle processHandle(process.hProcess), thread(process.hThread);
  DWORD exitCode = 1;
  if (WaitForSingleObject(processHandle.Get(), kConverterWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(processHandle.Get(), 1);
    WaitForSingleObject(processHandle.Get(), 5000);
    return Close(), false;
  }
  if (!GetExitCodeProcess(processHandle.Get(), &exitCode) || exitCode != 0) return Close(), false;

  view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!view_) return Close(), false;
  const uint8_t* view = static_cast<const uint8_t*>(view_.Get());
  // The header comes from another program: it must describe a frame inside the block
  // before its colours and rows are read.
  std::memcpy(&stored_, view + 4, sizeof stored_);
  if (!FrameFitsBlock(stored_, kBlockSize)) return Close(), false;
  std::memset(&format_, 0, sizeof format_);
  format_.header = stored_;
  const uint32_t table = xtd::TableBytes(stored_);
  std::memcpy(format_.colours, view + 4 + sizeof stored_, table);
  if (stored_.biCompression != BI_BITFIELDS) format_.header.biClrUsed = table / 4;
  pixels_ = view + 4 + sizeof stored_ + table;
  return true;
}

}  // namespace phxmovie
