#include "rtx/raster/RowBands.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/Scoped.h"

namespace {

// More threads than this fight over the memory bus rather than share the arithmetic.
constexpr int32_t kMostThreads = 8;
// Below this many bytes a thread costs more to start than it saves.
constexpr int64_t kBytesPerThread = 2 * 1024 * 1024;
// Bands per thread: small enough that threads finish together and progress moves on.
constexpr int32_t kBandsPerThread = 16;

std::atomic<int32_t> gForcedThreads{0};

int32_t MachineThreads() {
  static const int32_t count = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return std::max<int32_t>(1, (int32_t)info.dwNumberOfProcessors);
  }();
  return count;
}

struct Bands {
  const RowBandWork* work;
  int32_t rows, bandRows;
  std::atomic<int32_t> next{0}, done{0};
  std::atomic<bool> stop{false}, failed{false};

  // Works one band; false when none is left or the run was stopped. A band that fails (no
  // memory for a row of its own) ends the run as a stop would: nothing may leave a worker.
  bool TakeOne() {
    if (stop.load(std::memory_order_relaxed)) return false;
    const int32_t top = next.fetch_add(bandRows, std::memory_order_relaxed);
    if (top >= rows) return false;
    const int32_t bottom = std::min(rows, top + bandRows);
    try {
      (*work)(top, bottom);
    } catch (...) {
      failed = true;
      stop = true;
      return false;
    }
    done.fetch_add(bottom - top, std::memory_order_release);
    return true;
  }
};

// The workers wait between calls, started once for the process: starting and ending a
// thread takes the loader lock and several round trips to the system's server, which on a
// busy machine cost more than a table filter's whole work. They sleep on a condition
// variable, which wakes them without the server. A call hands them its bands and, before
// it returns, waits until none is still on one of them.
class BandWorkers {
 public:
  // Lends the workers to one call; false when another call has them (it then works alone).
  bool Start(Bands* bands, int32_t helpers) {
    ::AcquireSRWLockExclusive(&lock_);
    const bool free = !job_;
    if (free) {
      while ((int32_t)threads_.size() < helpers) {
        HANDLE h = ::CreateThread(nullptr, 0, &BandWorkers::Main, this, 0, nullptr);
        if (!h) break;  // fewer workers: the calling thread takes their bands
        threads_.emplace_back(h);
      }
      job_ = bands;
      helpers_ = helpers;
      ++generation_;
      ::WakeAllConditionVariable(&wake_);
    }
    ::ReleaseSRWLockExclusive(&lock_);
    return free;
  }
  // Takes the bands back: no worker starts on them after this, and none is still on one.
  void Finish() {
    ::AcquireSRWLockExclusive(&lock_);
    job_ = nullptr;
    while (busy_) ::SleepConditionVariableSRW(&idle_, &lock_, INFINITE, 0);
    ::ReleaseSRWLockExclusive(&lock_);
  }

 private:
  static DWORD WINAPI Main(void* param) {
    BandWorkers* self = static_cast<BandWorkers*>(param);
    ::AcquireSRWLockExclusive(&self->lock_);
    const int32_t index = self->started_++;
    uint64_t seen = 0;
    for (;;) {
      while (self->generation_ == seen) ::SleepConditionVariableSRW(&self->wake_, &self->lock_, INFINITE, 0);
      seen = self->generation_;
      Bands* bands = self->job_;
      if (!bands || index >= self->helpers_) continue;
      ++self->busy_;
      ::ReleaseSRWLockExclusive(&self->lock_);
      while (bands->TakeOne()) {
      }
      ::AcquireSRWLockExclusive(&self->lock_);
      if (--self->busy_ == 0) ::WakeAllConditionVariable(&self->idle_);
    }
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT, idle_ = CONDITION_VARIABLE_INIT;
  std::vector<ScopedHandle> threads_;
  Bands* job_ = nullptr;
  int32_t helpers_ = 0, busy_ = 0, started_ = 0;
  uint64_t generation_ = 0;
};

BandWorkers& Workers() {
  // Never destroyed: the workers sleep on it until the process ends.
  static BandWorkers* workers = new BandWorkers;
  return *workers;
}

}  // namespace

void SetRowBandThreads(int32_t threads) { gForcedThreads = std::max<int32_t>(0, threads); }

int32_t RunRowBands(int32_t rows, int64_t rowBytes, FilterProgress progress, const RowBandWork& work) {
  if (ReportFilterProgress(progress, 0, rows)) return 0;
  if (rows <= 0) return 1;
  int32_t threads = gForcedThreads;
  if (!threads) {
    const int64_t bytes = (int64_t)rows * std::max<int64_t>(rowBytes, 1);
    threads = (int32_t)std::min<int64_t>(std::min(kMostThreads, MachineThreads()), bytes / kBytesPerThread);
  }
  threads = std::max(1, std::min(threads, rows));
  Bands bands;
  bands.work = &work;
  bands.rows = rows;
  // One thread keeps the row-by-row progress the filters always gave.
  bands.bandRows = threads == 1 ? 1 : std::max(1, (rows + threads * kBandsPerThread - 1) / (threads * kBandsPerThread));
  const bool helped = threads > 1 && Workers().Start(&bands, threads - 1);
  int32_t reported = 0;
  while (bands.TakeOne()) {
    reported = bands.done.load(std::memory_order_acquire);
    if (ReportFilterProgress(progress, reported, rows)) {
      bands.stop = true;
      break;
    }
  }
  // Every worker stops after the band in hand; nothing of this call runs past its return.
  if (helped) Workers().Finish();
  if (bands.stop || bands.failed) return 0;
  // The workers' last bands, done after the calling thread's: the display reaches the end.
  if (reported < rows && ReportFilterProgress(progress, rows, rows)) return 0;
  return 1;
}
