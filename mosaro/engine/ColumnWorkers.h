// Worker threads that share out independent pieces of one step (the block columns of one
// photo's pass over an output strip, the rows of a photo's contrast map). Run returns only
// when every piece is done, so what follows the step (progress polling, cancel, messages)
// stays on the calling thread. The threads start on the first step that has more than one
// piece and end with the object.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ColumnWorkers {
 public:
  // threads: how many run a step, the caller's own included; 0 takes the processor count.
  explicit ColumnWorkers(int threads = 0);
  ~ColumnWorkers();
  ColumnWorkers(const ColumnWorkers&) = delete;
  ColumnWorkers& operator=(const ColumnWorkers&) = delete;

  // Calls job(i) once for each i in 0 .. count − 1, on this thread and the workers, in no
  // particular order; the pieces must touch disjoint data.
  void Run(int count, const std::function<void(int)>& job);
  int Threads() const { return threads_; }

 private:
  void Start();
  void Work();
  // Takes pieces of the given round until none are left; false once the round is over.
  void Take(uint64_t round, const std::function<void(int)>& job, int count);

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  uint64_t round_ = 0;
  // The round in the high half and the next piece in the low one, so that a worker woken
  // late takes nothing of a later round; the caller waits for the pieces, not the workers.
  std::atomic<uint64_t> next_{0};
  std::atomic<int> done_{0};
  bool stop_ = false;
};
