#include "phx/core/catalog/EntryWorkers.h"

#include <algorithm>
#include <exception>

#include "albumbase/PhxPath.h"
#include "albumconverters/XTDList.h"
#include "phx/core/base/FindFile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "platform/Scoped.h"

namespace {

constexpr int kMostThreads = 8;
constexpr size_t kAheadPerThread = 4;
// Decoding a camera photo takes a few megabytes of stack-free heap; the stack holds the
// codec's frames only.
constexpr SIZE_T kWorkerStack = 1024 * 1024;

int gWorkerLimit = 0;
// The window thread's, set by EntriesAhead; a folder being filled from it keeps it alive.
std::shared_ptr<EntryPool> gAhead;

int ThreadsToUse() {
  if (gWorkerLimit) return gWorkerLimit;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::min(kMostThreads, std::max<int>(1, static_cast<int>(info.dwNumberOfProcessors)));
}

bool SameFiles(const std::vector<FoundFile>& a, const std::vector<FoundFile>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].size != b[i].size || a[i].date != b[i].date || a[i].time != b[i].time)
      return false;
  return true;
}

}  // namespace

void SetEntryWorkerLimit(int threads) { gWorkerLimit = std::max(0, threads); }

std::vector<FoundFile> ListFolderPictures(XTDList& formats, const std::string& folder) {
  const std::string pattern = JoinWithBackslash(folder.c_str(), "*.*");
  std::vector<FoundFile> found;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles); f.Next();) {
    if (f.IsFolder() || !IsSafeEntryName(f.Name()) || !formats.CanRead(f.Path())) continue;
    found.push_back(FoundFileOf(f.Name(), f.LastWriteTime(), f.Size()));
  }
  return found;
}

struct Slot {
  bool concurrent = false;
  bool claimed = false;   // a worker makes it, or Take does
  bool byWorker = false;  // counted in the pool's ahead_ until taken
  bool taken = false;
  bool done = false;
  std::unique_ptr<PhxItemInfo> item;
  std::exception_ptr failure;
};

// One folder's files and entries. It lives as long as its pool, so that a worker still
// making an entry of a folder passed over has somewhere to put it.
struct FolderWork {
  enum State { kUnlisted, kListing, kListed };
  std::string folder;
  State state = kUnlisted;
  bool dropped = false;  // no album takes its entries: those made are freed
  std::vector<FoundFile> files;
  std::vector<Slot> slots;
  size_t next = 0;  // the next slot a worker looks at
};

// Worker threads over a list of folders, making the entries of each in order, at most a
// window of entries ahead of those taken.
class EntryPool {
 public:
  // The registration's pool: the folders to come, listed by the workers as they reach
  // them, from the settings of the first folder adopted on.
  EntryPool(const std::vector<std::string>& folders, int threads);
  // A folder's own pool, as many threads as it has files made concurrently (none below 2).
  EntryPool(const EntryMaking& making, const std::vector<FoundFile>& files);
  ~EntryPool();

  // The registration's work on the folder of `making`, listed as `files`, or none (the
  // folder was not announced, or its settings or files are not those it was made from).
  FolderWork* Adopt(const EntryMaking& making, const std::vector<FoundFile>& files);
  FolderWork* Only() { return folders_.front().get(); }
  std::unique_ptr<PhxItemInfo> Take(FolderWork& work, size_t i);
  // The album is done with the folder: what it did not take is freed.
  void Release(FolderWork& work);
  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  void Start(int threads);
  static DWORD WINAPI WorkerMain(void* self);
  void Work();
  void SetFiles(FolderWork& work, std::vector<FoundFile> files);
  void Drop(FolderWork& work);
  EntryMaking MakingFor(const FolderWork& work) const;
  static void Make(Slot& slot, const EntryMaking& making, const FoundFile& file);

  XTDList* formats_ = nullptr;
  uint32_t albumFlags_ = 0;
  bool settled_ = false;  // formats_ and albumFlags_ known
  std::vector<std::unique_ptr<FolderWork>> folders_;
  size_t front_ = 0;  // folders before this one are passed
  std::vector<ScopedHandle> threads_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  size_t window_ = 0;
  size_t ahead_ = 0;  // slots claimed by workers and not yet taken
  bool stop_ = false;
};

EntryPool::EntryPool(const std::vector<std::string>& folders, int threads) {
  for (const std::string& folder : folders) {
    folders_.push_back(std::make_unique<FolderWork>());
    folders_.back()->folder = folder;
  }
  Start(threads);
}

EntryPool::EntryPool(const EntryMaking& making, const std::vector<FoundFile>& files)
    : formats_(making.formats), albumFlags_(making.albumFlags), settled_(true) {
  folders_.push_back(std::make_unique<FolderWork>());
  folders_.back()->folder = making.folder;
  SetFiles(*folders_.back(), files);
  size_t concurrent = 0;
  for (const Slot& slot : folders_.back()->slots) concurrent += slot.concurrent;
  Start(static_cast<int>(std::min<size_t>(static_cast<size_t>(ThreadsToUse()), concurrent)));
}

void EntryPool::Start(int threads) {
  if (threads < 2) return;  // one thread: everything is made by Take
  window_ = kAheadPerThread * static_cast<size_t>(threads);
  for (int i = 0; i < threads; ++i) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, kWorkerStack, &EntryPool::WorkerMain, this,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (!thread) break;  // fewer workers; Take makes what none took
    threads_.emplace_back(thread);
  }
}

EntryPool::~EntryPool() {
  AcquireSRWLockExclusive(&lock_);
  stop_ = true;
  WakeAllConditionVariable(&changed_);
  ReleaseSRWLockExclusive(&lock_);
  // Every worker has ended before its handle goes with the list.
  for (const ScopedHandle& thread : threads_) WaitForSingleObject(thread.Get(), INFINITE);
  threads_.clear();
}

DWORD WINAPI EntryPool::WorkerMain(void* self) {
  static_cast<EntryPool*>(self)->Work();
  return 0;
}

EntryMaking EntryPool::MakingFor(const FolderWork& work) const {
  EntryMaking making;
  making.formats = formats_;
  making.folder = work.folder;
  making.albumFlags = albumFlags_;
  return making;
}

void EntryPool::Make(Slot& slot, const EntryMaking& making, const FoundFile& file) {
  try {
    slot.item.reset(new PhxItemInfo(making, file));
  } catch (...) {
    slot.failure = std::current_exception();
  }
}

// Under the lock (or before any worker runs).
void EntryPool::SetFiles(FolderWork& work, std::vector<FoundFile> files) {
  work.files = std::move(files);
  work.slots = std::vector<Slot>(work.files.size());
  for (size_t i = 0; i < work.files.size(); ++i) {
    const std::string path = JoinWithBackslash(work.folder.c_str(), work.files[i].name.c_str());
    work.slots[i].concurrent = formats_ && formats_->ReadsConcurrently(path.c_str());
  }
  work.state = FolderWork::kListed;
}

// Under the lock. A slot a worker still makes is freed by that worker when it ends.
void EntryPool::Drop(FolderWork& work) {
  if (work.dropped) return;
  work.dropped = true;
  for (Slot& slot : work.slots) {
    if (slot.byWorker && !slot.taken) --ahead_;
    slot.taken = true;  // nothing is taken from it any more
    slot.item.reset();
    slot.failure = nullptr;
  }
  work.next = work.slots.size();
  WakeAllConditionVariable(&changed_);
}

void EntryPool::Work() {
  AcquireSRWLockExclusive(&lock_);
  while (!stop_) {
    FolderWork* work = nullptr;
    bool listed = false;
    if (settled_ && ahead_ < window_) {
      for (size_t f = front_; f < folders_.size() && !work && !listed; ++f) {
        FolderWork& w = *folders_[f];
        if (w.dropped) continue;
        if (w.state == FolderWork::kListing) break;  // the folders are made in order
        if (w.state == FolderWork::kUnlisted) {
          // Listed outside the lock, as the album will list it; the window thread waits
          // for the listing before it compares its own.
          w.state = FolderWork::kListing;
          ReleaseSRWLockExclusive(&lock_);
          std::vector<FoundFile> files;
          try {
            if (formats_) files = ListFolderPictures(*formats_, w.folder);
          } catch (...) {
            files.clear();
          }
          AcquireSRWLockExclusive(&lock_);
          SetFiles(w, std::move(files));
          WakeAllConditionVariable(&changed_);
          listed = true;
          continue;
        }
        while (w.next < w.slots.size() && !w.slots[w.next].concurrent) ++w.next;
        if (w.next < w.slots.size()) work = &w;
      }
    }
    if (listed) continue;
    if (!work) {
      SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      continue;
    }
    const size_t i = work->next++;
    work->slots[i].claimed = work->slots[i].byWorker = true;
    ++ahead_;
    const EntryMaking making = MakingFor(*work);
    ReleaseSRWLockExclusive(&lock_);
    Slot made;
    Make(made, making, work->files[i]);
    AcquireSRWLockExclusive(&lock_);
    Slot& slot = work->slots[i];
    if (!work->dropped) {
      slot.item = std::move(made.item);
      slot.failure = made.failure;
    }
    slot.done = true;
    WakeAllConditionVariable(&changed_);
  }
  ReleaseSRWLockExclusive(&lock_);
}

FolderWork* EntryPool::Adopt(const EntryMaking& making, const std::vector<FoundFile>& files) {
  AcquireSRWLockExclusive(&lock_);
  FolderWork* found = nullptr;
  for (size_t f = front_; f < folders_.size() && !found; ++f)
    if (!folders_[f]->dropped && folders_[f]->folder == making.folder) {
      // Folders before it were passed over (already registered, or not folders).
      for (size_t g = front_; g < f; ++g) Drop(*folders_[g]);
      front_ = f;
      found = folders_[f].get();
    }
  if (found && !settled_) {
    formats_ = making.formats;
    albumFlags_ = making.albumFlags;
    settled_ = true;
    WakeAllConditionVariable(&changed_);
  }
  if (found && !making.SameAs(MakingFor(*found))) {
    Drop(*found);
    found = nullptr;
  }
  while (found && found->state == FolderWork::kListing) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  if (found && found->state == FolderWork::kUnlisted) {
    SetFiles(*found, files);
    WakeAllConditionVariable(&changed_);
  } else if (found && !SameFiles(found->files, files)) {
    // The folder changed since the workers listed it: made again from what the album lists.
    Drop(*found);
    found = nullptr;
  }
  ReleaseSRWLockExclusive(&lock_);
  return found;
}

std::unique_ptr<PhxItemInfo> EntryPool::Take(FolderWork& work, size_t i) {
  Slot& slot = work.slots[i];
  bool madeHere = false;
  AcquireSRWLockExclusive(&lock_);
  if (threads_.empty() || !slot.concurrent || !slot.claimed) {
    // Not a worker's, or no worker has reached it: made here, and passed over by them.
    madeHere = true;
    slot.claimed = true;
    if (i >= work.next) work.next = i + 1;
  } else {
    while (!slot.done) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    --ahead_;
  }
  slot.taken = true;
  WakeAllConditionVariable(&changed_);
  const EntryMaking making = MakingFor(work);
  ReleaseSRWLockExclusive(&lock_);
  if (madeHere) Make(slot, making, work.files[i]);
  if (slot.failure) {
    std::exception_ptr failure = slot.failure;
    slot.failure = nullptr;
    std::rethrow_exception(failure);
  }
  return std::move(slot.item);
}

void EntryPool::Release(FolderWork& work) {
  AcquireSRWLockExclusive(&lock_);
  Drop(work);
  ReleaseSRWLockExclusive(&lock_);
}

// ---- EntryWorkers ---------------------------------------------------------------------------

EntryWorkers::EntryWorkers(PhxCategory& album, const std::vector<FoundFile>& files) {
  const EntryMaking making = EntryMaking::Of(album);
  if (gAhead) work_ = gAhead->Adopt(making, files);
  if (work_) {
    pool_ = gAhead;
    return;
  }
  pool_ = std::make_shared<EntryPool>(making, files);
  work_ = pool_->Only();
  own_ = true;
}

// A pool of its own ends here: its workers end first, then its folder goes with it.
EntryWorkers::~EntryWorkers() {
  if (!own_) pool_->Release(*work_);
}

std::unique_ptr<PhxItemInfo> EntryWorkers::Take(size_t i) { return pool_->Take(*work_, i); }

int EntryWorkers::Threads() const { return pool_->Threads(); }

// ---- EntriesAhead ---------------------------------------------------------------------------

EntriesAhead::EntriesAhead(const std::vector<std::string>& folders) {
  const int threads = ThreadsToUse();
  if (gAhead || threads < 2 || folders.empty()) return;
  gAhead = std::make_shared<EntryPool>(folders, threads);
  mine_ = true;
}

EntriesAhead::~EntriesAhead() {
  if (mine_) gAhead.reset();
}

bool EntriesAhead::Active() { return gAhead != nullptr; }
