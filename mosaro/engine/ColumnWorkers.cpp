// Worker threads for the pieces of one step: a round counter wakes them, an atomic word of
// round and index hands out the pieces, and the caller waits until the last piece is done.
#include "mosaro/engine/ColumnWorkers.h"

#include <algorithm>

ColumnWorkers::ColumnWorkers(int threads) {
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  threads_ = std::clamp(threads, 1, 16);
}

ColumnWorkers::~ColumnWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ColumnWorkers::Start() {
  for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

void ColumnWorkers::Take(uint64_t round, const std::function<void(int)>& job, int count) {
  for (;;) {
    uint64_t at = next_.load();
    int piece;
    do {
      piece = static_cast<int>(at & 0xFFFFFFFFu);
      if ((at >> 32) != round || piece >= count) return;
    } while (!next_.compare_exchange_weak(at, at + 1));
    job(piece);
    if (done_.fetch_add(1) + 1 == count) {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.notify_all();
    }
  }
}

void ColumnWorkers::Run(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  if (count == 1 || threads_ == 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  if (workers_.empty()) Start();
  uint64_t round;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    round = ++round_ & 0xFFFFFFFFu;
    job_ = &job;
    count_ = count;
    done_.store(0);
    next_.store(round << 32);
  }
  wake_.notify_all();
  Take(round, job, count);
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_.load() == count; });
  next_.store(0);  // no late worker takes a piece of this round now
  job_ = nullptr;
}

void ColumnWorkers::Work() {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* job;
    int count;
    uint64_t round;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      round = round_ & 0xFFFFFFFFu;
      job = job_;
      count = count_;
    }
    if (job) Take(round, *job, count);
  }
}
