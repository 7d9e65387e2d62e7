// EntryWorkers: makes the entries of a folder's picture files on worker threads, while the
// window thread takes them in the folder's order and appends them to the album.
//
// Only files whose converter reads concurrently are made on the workers; the others are
// made by Take on the calling thread, as before. The entries, the album's list and the
// index file written from it are therefore the same whatever the number of threads. The
// workers run at most a window of entries ahead of the one taken, so a large folder holds
// a few thumbnails in memory, not all of them.
#pragma once
#include <windows.h>

#include <exception>
#include <memory>
#include <vector>

#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/Scoped.h"

class PhxCategory;

class EntryWorkers {
 public:
  EntryWorkers(PhxCategory& album, const std::vector<FoundFile>& files);
  // Stops the workers and frees every entry not taken.
  ~EntryWorkers();
  EntryWorkers(const EntryWorkers&) = delete;
  EntryWorkers& operator=(const EntryWorkers&) = delete;

  // The entry of files[i], not yet in the album; throws what making it threw. Taken in
  // order, each once.
  std::unique_ptr<PhxItemInfo> Take(size_t i);

  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  struct Slot {
    bool concurrent = false;
    bool done = false;
    std::unique_ptr<PhxItemInfo> item;
    std::exception_ptr failure;
  };
  static DWORD WINAPI WorkerMain(void* self);
  void Work();
  void Make(Slot& slot, const FoundFile& file);

  PhxCategory& album_;
  const std::vector<FoundFile>& files_;
  std::vector<Slot> slots_;
  std::vector<ScopedHandle> threads_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  size_t next_ = 0;   // the next slot a worker looks at
  size_t taken_ = 0;  // slots before this one are taken
  size_t window_ = 0;
  bool stop_ = false;
};

// The most worker threads registration uses (0: as many as the machine has processors,
// at most 8); 1 makes every entry on the calling thread. For tests and benchmarks.
void SetEntryWorkerLimit(int threads);
