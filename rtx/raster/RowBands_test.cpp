#include "rtx/raster/RowBands.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace {

struct ForcedThreads {
  explicit ForcedThreads(int32_t n) { SetRowBandThreads(n); }
  ~ForcedThreads() { SetRowBandThreads(0); }
};

struct Report {
  int32_t done, total;
  DWORD thread;
};
std::vector<Report> gReports;
int32_t gStopAt = -1;
int Record(int32_t done, int32_t total) {
  gReports.push_back(Report{done, total, ::GetCurrentThreadId()});
  return (int32_t)gReports.size() == gStopAt;
}

// Every row is worked exactly once, whatever the threads; with several the rows are shared
// out; the calling thread alone reports, from (0, rows) up to (rows, rows) and never back.
TEST(RowBands, EveryRowOnceProgressFromTheCallingThreadOnly) {
  struct Case {
    int32_t threads, rows;
  } const cases[] = {{1, 1}, {1, 37}, {3, 1}, {3, 7}, {4, 1000}, {8, 3000}, {0, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", rows " + std::to_string(c.rows));
    ForcedThreads forced(c.threads);
    std::vector<std::atomic<int>> counts(c.rows);
    std::vector<DWORD> workers(c.rows);
    gReports.clear();
    gStopAt = -1;
    const DWORD caller = ::GetCurrentThreadId();
    std::atomic<bool> workerSeen{false};
    int32_t waited = 0;  // ms, the calling thread's alone
    ASSERT_EQ(1, RunRowBands(c.rows, 12000, Record, [&](int32_t top, int32_t bottom) {
                for (int32_t y = top; y < bottom; ++y) {
                  ++counts[y];
                  workers[y] = ::GetCurrentThreadId();
                }
                if (::GetCurrentThreadId() != caller) workerSeen = true;
                // On a busy machine the workers wake late: the calling thread leaves them
                // their share (5 s at most in all) rather than take every band itself.
                if (c.rows >= 1000 && ::GetCurrentThreadId() == caller)
                  while (!workerSeen && waited < 5000) ::Sleep(1), ++waited;
              }));
    for (int32_t y = 0; y < c.rows; ++y) ASSERT_EQ(1, counts[y].load()) << "row " << y;
    ASSERT_FALSE(gReports.empty());
    EXPECT_EQ(0, gReports.front().done);
    EXPECT_EQ(c.rows, gReports.back().done);
    for (size_t i = 0; i < gReports.size(); ++i) {
      EXPECT_EQ(c.rows, gReports[i].total);
      EXPECT_EQ(::GetCurrentThreadId(), gReports[i].thread);
      if (i) EXPECT_LE(gReports[i - 1].done, gReports[i].done);
    }
    int32_t others = 0;
    for (DWORD t : workers) others += t != ::GetCurrentThreadId();
    if (c.threads == 1) {
      EXPECT_EQ(c.rows + 1, (int32_t)gReports.size()) << "one thread reports every row";
    }
    if (c.threads == 1 || c.rows < 2) {
      EXPECT_EQ(0, others);
    }
    if (c.rows >= 1000 && c.threads > 1) {
      EXPECT_GT(others, 0) << "the workers took no rows";
    }
  }
}

// A stop ends the call with 0 before every row is worked, and no worker touches a row after
// the call has returned.
TEST(RowBands, AStopEndsTheCallAndEveryWorkerWithIt) {
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ForcedThreads forced(threads);
    std::atomic<int32_t> worked{0};
    gReports.clear();
    gStopAt = 3;
    EXPECT_EQ(0, RunRowBands(2000, 12000, Record, [&](int32_t top, int32_t bottom) {
                ::Sleep(1);
                worked += bottom - top;
              }));
    const int32_t atReturn = worked;
    ::Sleep(50);
    EXPECT_EQ(atReturn, worked.load());
    EXPECT_LT(atReturn, 2000);
    EXPECT_EQ(3u, gReports.size());
    // A band that throws (a row buffer it could not have) ends the run the same way.
    gReports.clear();
    gStopAt = -1;
    std::atomic<int32_t> after{0};
    EXPECT_EQ(0, RunRowBands(2000, 12000, Record, [&](int32_t top, int32_t) {
                if (top >= 100) throw std::bad_alloc();
                ++after;
              }));
    EXPECT_LT(after.load(), 2000);
    gReports.clear();
    gStopAt = 1;
    EXPECT_EQ(0, RunRowBands(10, 12000, Record, [&](int32_t, int32_t) { ADD_FAILURE() << "worked after a stop"; }));
  }
  gStopAt = -1;
}

}  // namespace
