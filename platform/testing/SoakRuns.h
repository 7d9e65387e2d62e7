// What the soak tests share: the steps of a run made from a seed, the environment that
// chooses the runs (SOAK_RUNS seeds from SOAK_FIRST_SEED, or SOAK_SEED's first SOAK_STEPS;
// SOAK_PICK=3,7,9 keeps only those steps, SOAK_NO_SHRINK=1 reports a failure as it came,
// SOAK_TRACE=1 prints every step as it runs), the search for the shortest failing prefix of
// a failed run, and the lines bench/soak/run-soak.sh reads ("soak seed N", "SOAK FAILURE",
// "SOAK FAULT").
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace soak {

// A fixed generator of our own: the same steps from a seed on every library.
struct Random {
  uint64_t s;
  // The seed is mixed first: seeds one apart must not give the same numbers one apart (a
  // run of seed n + 1 would be the run of seed n less its first numbers).
  explicit Random(uint32_t seed) : s(Mix(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)) {}
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Next() {
    s += 0x9E3779B97F4A7C15ull;
    return (uint32_t)(Mix(s) >> 16);
  }
  // An operation by the weights (how often each comes, of their sum).
  int Pick(const int* weights, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i) total += weights[i];
    int pick = (int)(Next() % (uint32_t)total);
    int op = 0;
    while (pick >= weights[op]) pick -= weights[op++];
    return op;
  }
};

inline bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

// On unless the variable is "0".
inline bool EnvOnUnlessOff(const char* name) {
  const char* v = std::getenv(name);
  return !v || !*v || std::strcmp(v, "0") != 0;
}

inline uint32_t EnvNumber(const char* name, uint32_t otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? (uint32_t)std::strtoul(v, nullptr, 10) : otherwise;
}

// Everything the step posted carried out (twice round, for what the first round posted).
inline void Pump() {
  MSG msg;
  for (int i = 0; i < 2; ++i)
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
}

// Whether the script runs the soak (else the test command's fixed seeds do).
inline bool ScriptRunAsked() { return std::getenv("SOAK_RUNS") || std::getenv("SOAK_SEED"); }

// A line on the error output as it happens (a fault ends the process before the report).
inline void Trace(const std::string& line) {
  static const bool on = EnvOn("SOAK_TRACE");
  if (!on) return;
  std::fprintf(stderr, "  %s\n", line.c_str());
  std::fflush(stderr);
}

// A fault ends the process at once with a line the script reads (no debugger is started).
// The line names the fault's address; with SOAK_TRACE the frames under it follow, as
// module offsets (addr2line -e the module's file -f offset+the module's image base).
inline LONG WINAPI ReportFault(EXCEPTION_POINTERS* e) {
  std::printf("SOAK FAULT %08lx at %p\n", (unsigned long)e->ExceptionRecord->ExceptionCode,
              e->ExceptionRecord->ExceptionAddress);
  if (EnvOn("SOAK_TRACE")) {
    CONTEXT c = *e->ContextRecord;
    for (int frame = 0; frame < 24 && c.Rip; ++frame) {
      HMODULE module = nullptr;
      char name[MAX_PATH] = "?";
      if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             (LPCSTR)c.Rip, &module))
        GetModuleFileNameA(module, name, sizeof name);
      std::printf("  frame %d: %p %s+%#llx\n", frame, (void*)c.Rip, name,
                  (unsigned long long)(c.Rip - (DWORD64)module));
      DWORD64 base = 0;
      RUNTIME_FUNCTION* f = RtlLookupFunctionEntry(c.Rip, &base, nullptr);
      if (!f) {
        c.Rip = *(DWORD64*)c.Rsp;
        c.Rsp += 8;
        continue;
      }
      void* data = nullptr;
      DWORD64 frameAt = 0;
      RtlVirtualUnwind(0, base, c.Rip, f, &c, &data, &frameAt, nullptr);
    }
  }
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Runs the steps; false with the failed step's number (from 1) and what broke.
template <class Step>
using RunSteps = std::function<bool(const std::vector<Step>&, int* failedAt, std::string* what)>;

// One seed's run. On a failure the shortest prefix of its steps that still fails is found
// and the report names the seed, what broke, the prefix and its steps (described by
// describe) and the messages the program showed. Empty when the run held. The invariants
// are checked after every step, so no prefix shorter than the one ending at the failed step
// fails on them; shorter ones can still fail the checks of a run's end.
template <class Step>
std::string RunSeed(uint32_t seed, std::vector<Step> steps, const RunSteps<Step>& run,
                    const std::function<std::string(const Step&)>& describe,
                    const std::vector<std::string>& messages) {
  if (const char* pick = std::getenv("SOAK_PICK"); pick && *pick) {
    std::vector<Step> picked;
    for (const char* p = pick; *p;) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p) break;
      if (n >= 1 && n <= (long)steps.size()) picked.push_back(steps[(size_t)n - 1]);
      for (p = end; *p == ',' || *p == ' ';) ++p;
    }
    steps = picked;
  }
  int failedAt = 0;
  std::string what;
  if (run(steps, &failedAt, &what)) return "";
  int shortest = failedAt;
  std::string shortestWhat = what;
  for (int n = 1; n < failedAt && !EnvOn("SOAK_NO_SHRINK"); ++n) {
    int at = 0;
    std::string w;
    if (!run(std::vector<Step>(steps.begin(), steps.begin() + n), &at, &w)) {
      shortest = n;
      shortestWhat = w;
      break;
    }
  }
  std::string report = "seed " + std::to_string(seed) + " failed at step " + std::to_string(failedAt) + ": " +
                       what + "\nshortest failing prefix: " + std::to_string(shortest) + " steps (" + shortestWhat +
                       ")\n";
  for (int i = 0; i < shortest && i < (int)steps.size(); ++i)
    report += "  " + std::to_string(i + 1) + ". " + describe(steps[(size_t)i]) + "\n";
  for (const std::string& m : messages) report += "  message: " + m + "\n";
  return report;
}

// The script's run: the seeds the environment names, each by runSeed (its report, empty
// when it held); prints what the script reads and answers the number of failed runs.
inline int ScriptRun(int defaultSteps, const std::function<std::string(uint32_t seed, int steps)>& runSeed) {
  const int steps = (int)EnvNumber("SOAK_STEPS", (uint32_t)defaultSteps);
  uint32_t first = EnvNumber("SOAK_FIRST_SEED", 1), runs = EnvNumber("SOAK_RUNS", 1);
  if (std::getenv("SOAK_SEED")) first = EnvNumber("SOAK_SEED", 1), runs = 1;
  int failed = 0;
  for (uint32_t seed = first; seed < first + runs; ++seed) {
    // The seed under way, in case the process itself ends.
    std::printf("soak seed %u\n", seed);
    std::fflush(stdout);
    const std::string failure = runSeed(seed, steps);
    if (failure.empty()) continue;
    ++failed;
    std::printf("SOAK FAILURE %s", failure.c_str());
    std::fflush(stdout);
  }
  std::printf("soak: %u runs of %d steps from seed %u, %d failed\n", runs, steps, first, failed);
  return failed;
}

}  // namespace soak
