#include "phx/core/catalog/EntryWorkers.h"

#include <algorithm>

#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumconverters/XTDList.h"

namespace {

constexpr int kMostThreads = 8;
constexpr size_t kAheadPerThread = 4;
// Decoding a camera photo takes a few megabytes of stack-free heap; the stack holds the
// codec's frames only.
constexpr SIZE_T kWorkerStack = 1024 * 1024;

int gWorkerLimit = 0;

int MachineThreads() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::max<int>(1, static_cast<int>(info.dwNumberOfProcessors));
}

}  // namespace

void SetEntryWorkerLimit(int threads) { gWorkerLimit = std::max(0, threads); }

EntryWorkers::EntryWorkers(PhxCategory& album, const std::vector<FoundFile>& files)
    : album_(album), files_(files), slots_(files.size()) {
  XTDList* formats = album.Catalog()->Formats();
  size_t concurrent = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = JoinWithBackslash(album.PathText().c_str(), files[i].name.c_str());
    slots_[i].concurrent = formats && formats->ReadsConcurrently(path.c_str());
    concurrent += slots_[i].concurrent;
  }
  int threads = gWorkerLimit ? gWorkerLimit : std::min(kMostThreads, MachineThreads());
  threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), concurrent));
  if (threads < 2) return;  // one thread: everything is made by Take
  window_ = kAheadPerThread * static_cast<size_t>(threads);
  for (int i = 0; i < threads; ++i) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, kWorkerStack, &EntryWorkers::WorkerMain, this,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (!thread) break;  // fewer workers; Take makes what none took
    threads_.emplace_back(thread);
  }
}

EntryWorkers::~EntryWorkers() {
  AcquireSRWLockExclusive(&lock_);
  stop_ = true;
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
  // Every worker has ended before its handle goes with the list.
  for (const ScopedHandle& thread : threads_) WaitForSingleObject(thread.Get(), INFINITE);
  threads_.clear();
}

DWORD WINAPI EntryWorkers::WorkerMain(void* self) {
  static_cast<EntryWorkers*>(self)->Work();
  return 0;
}

void EntryWorkers::Make(Slot& slot, const FoundFile& file) {
  try {
    slot.item.reset(new PhxItemInfo(&album_, file, PhxItemInfo::Detached{}));
  } catch (...) {
    slot.failure = std::current_exception();
  }
}

void EntryWorkers::Work() {
  AcquireSRWLockExclusive(&lock_);
  for (;;) {
    while (!stop_ && next_ < slots_.size() && !slots_[next_].concurrent) ++next_;
    if (stop_ || next_ >= slots_.size()) break;
    if (next_ >= taken_ + window_) {
      SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      continue;
    }
    const size_t i = next_++;
    ReleaseSRWLockExclusive(&lock_);
    Slot made;
    Make(made, files_[i]);
    AcquireSRWLockExclusive(&lock_);
    slots_[i].item = std::move(made.item);
    slots_[i].failure = made.failure;
    slots_[i].done = true;
    WakeAllConditionVariable(&changed_);
  }
  ReleaseSRWLockExclusive(&lock_);
}

std::unique_ptr<PhxItemInfo> EntryWorkers::Take(size_t i) {
  Slot& slot = slots_[i];
  bool madeHere = false;
  AcquireSRWLockExclusive(&lock_);
  if (threads_.empty() || !slot.concurrent || (i >= next_ && !slot.done)) {
    // Not a worker's, or no worker has reached it: made here, and passed over by them.
    madeHere = true;
    if (i >= next_) next_ = i + 1;
  }
  while (!madeHere && !slot.done) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  taken_ = i + 1;
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
  if (madeHere) Make(slot, files_[i]);
  if (slot.failure) {
    std::exception_ptr failure = slot.failure;
    slot.failure = nullptr;
    std::rethrow_exception(failure);
  }
  return std::move(slot.item);
}
