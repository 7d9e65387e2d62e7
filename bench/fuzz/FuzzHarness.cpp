// Usage: fuzz_readers <reader> <first seed> <count> [time limit ms]
//        fuzz_readers <reader> check      (the fixtures unchanged)
//        fuzz_readers list
// Prints "T <outcome> <count>" lines and "L <ms> <seed>" (the input that took longest of those
// answered), then "NEXT <seed>" where a further run would go on, or "CRASH <seed> <code>" /
// "HANG <seed>" before the process ends on such an input.
#include "bench/fuzz/FuzzHarness.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>

#include "albumbase/PhxException.h"
#include "albumpicture/ImagingError.h"
#include "platform/testing/SuiteTest.h"

namespace fuzz {
namespace {

std::atomic<bool> gOverBound{false};
std::atomic<bool> gBusy{false};
std::atomic<uint64_t> gSeed{0};
std::atomic<uint64_t> gStartTick{0};
uint32_t gLimitMs = 5000;
std::map<std::string, uint64_t> gCounts;
uint64_t gLongestMs = 0;
uint64_t gLongestSeed = 0;
bool gAnswered = false;
CRITICAL_SECTION gPrintLock;

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Prints the counts and the longest answered input; called once, at the end of the process.
void PrintCounts() {
  for (const auto& kv : gCounts) std::printf("T %s %llu\n", kv.first.c_str(), (unsigned long long)kv.second);
  if (gAnswered) std::printf("L %llu %llu\n", (unsigned long long)gLongestMs, (unsigned long long)gLongestSeed);
}

[[noreturn]] void EndOnFault(const char* what, unsigned long code) {
  EnterCriticalSection(&gPrintLock);
  PrintCounts();
  if (code) std::printf("%s %llu 0x%08lx\n", what, (unsigned long long)gSeed.load(), code);
  else std::printf("%s %llu\n", what, (unsigned long long)gSeed.load());
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  std::abort();
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
  EndOnFault("CRASH", info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 1);
}

void OnAbort(int) { EndOnFault("CRASH", 0xABu); }

DWORD WINAPI Watchdog(void*) {
  for (;;) {
    Sleep(50);
    if (gBusy.load() && GetTickCount64() - gStartTick.load() > gLimitMs) EndOnFault("HANG", 0);
  }
}

uint64_t PeakCommit() {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return c.PeakPagefileUsage;
}

Outcome RunOne(const Reader& reader, const std::string& path) {
  try {
    return reader.read(path);
  } catch (const PhxException& e) {
    return Outcome::Refused(e.Id() ? std::to_string(e.Id()) : "text");
  } catch (const ImagingError& e) {
    return Outcome::Refused(e.MessageId() ? std::to_string(e.MessageId()) : "text");
  } catch (const std::bad_alloc&) {
    return Outcome::Refused("bad_alloc");
  } catch (const std::exception& e) {
    if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "exception: %s\n", e.what());
    return Outcome::Refused("exception");
  } catch (...) {
    return Outcome::Refused("unknown");
  }
}

}  // namespace

uint64_t CurrentSeed() { return gSeed.load(); }

bool AllocationWithinBound(uint64_t bytes) {
  if (bytes <= kAllocationBound) return true;
  gOverBound = true;
  return false;
}

const std::string& WorkFolder() {
  static suitetest::TempFolder folder("fuzz");
  static const std::string path = folder.File("");
  return path;
}

Bytes Mutate(const std::vector<Bytes>& fixtures, uint64_t seed) {
  uint64_t state = seed * 0x2545F4914F6CDD1Dull + 1;
  Bytes b = fixtures[SplitMix(state) % fixtures.size()];
  const int steps = 1 + int(SplitMix(state) % 4);
  for (int s = 0; s < steps; ++s) {
    const uint64_t r = SplitMix(state);
    const size_t at = b.empty() ? 0 : size_t(SplitMix(state) % b.size());
    switch (r % 8) {
      case 0:  // one bit
        if (!b.empty()) b[at] ^= uint8_t(1u << (r >> 8) % 8);
        break;
      case 1:  // a few bytes to random values
        for (int i = 0; i < 1 + int((r >> 8) % 8) && !b.empty(); ++i)
          b[size_t(SplitMix(state) % b.size())] = uint8_t(SplitMix(state));
        break;
      case 2: {  // a 32-bit field to a boundary value
        static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF,
                                           0x80000000u, 0xFFFFFFFFu, 0x10000, 0x1000000};
        const uint32_t v = kValues[(r >> 8) % (sizeof kValues / sizeof kValues[0])];
        const size_t p = at & ~size_t(3);
        for (size_t i = 0; i < 4 && p + i < b.size(); ++i) b[p + i] = uint8_t(v >> (8 * i));
        break;
      }
      case 3:  // truncation
        b.resize(at);
        break;
      case 4: {  // inserted random bytes
        const size_t n = 1 + size_t((r >> 8) % 64);
        Bytes ins(n);
        for (auto& c : ins) c = uint8_t(SplitMix(state));
        b.insert(b.begin() + std::ptrdiff_t(at), ins.begin(), ins.end());
        break;
      }
      case 5:    // a repeated chunk
      case 6: {  // (twice as likely: chunk formats are about lengths and counts)
        if (b.empty()) break;
        const size_t n = 1 + size_t((r >> 8) % std::min<size_t>(b.size() - at, 512));
        const Bytes chunk(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        const int times = 1 + int((r >> 20) % 3);
        for (int t = 0; t < times; ++t) b.insert(b.begin() + std::ptrdiff_t(at + n), chunk.begin(), chunk.end());
        break;
      }
      default:  // a removed chunk
        if (!b.empty()) b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + size_t((r >> 8) % 256))));
        break;
    }
  }
  return b;
}

}  // namespace fuzz

// C++ blocks of the harness's own code and libraries pass the same bound.
void* operator new(size_t n) {
  if (!fuzz::AllocationWithinBound(n)) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  using namespace fuzz;
  if (argc >= 2 && std::string(argv[1]) == "list") {
    for (const Reader& r : Readers())
      if (!r.selfTest) std::printf("%s\n", r.name);
    return 0;
  }
  if (argc < 3 || (argc < 4 && std::string(argv[2]) != "check")) {
    std::fprintf(stderr, "usage: fuzz_readers <reader> <first seed> <count> [limit ms]\n");
    return 2;
  }
  const Reader* reader = nullptr;
  for (const Reader& r : Readers())
    if (r.name == std::string(argv[1])) reader = &r;
  if (!reader) {
    std::fprintf(stderr, "no reader %s\n", argv[1]);
    return 2;
  }
  // "check": every fixture as it is, each outcome printed (the harness's own sanity check).
  if (std::string(argv[2]) == "check") {
    std::vector<Bytes> fixtures;
    const std::string path = reader->prepare(fixtures);
    for (size_t i = 0; i < fixtures.size(); ++i) {
      suitetest::WriteAll(path, fixtures[i].data(), fixtures[i].size());
      const Outcome o = RunOne(*reader, path);
      std::printf("fixture %u: %s%s\n", unsigned(i), o.read ? "read" : "refused ", o.code.c_str());
    }
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
  }
  const uint64_t first = std::strtoull(argv[2], nullptr, 10);
  const uint64_t count = std::strtoull(argv[3], nullptr, 10);
  if (argc >= 5) gLimitMs = uint32_t(std::strtoul(argv[4], nullptr, 10));
  InitializeCriticalSection(&gPrintLock);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandled);
  std::signal(SIGABRT, OnAbort);
  // The platform's own libraries may run on another C runtime than this program: a failed
  // assertion in one of them aborts through that runtime's signal table, which the line
  // above does not reach.
  using SignalFunction = void (*(*)(int, void (*)(int)))(int);
  for (const char* runtime : {"ucrtbase.dll", "msvcrt.dll"}) {
    if (HMODULE module = LoadLibraryA(runtime)) {
      if (auto platformSignal = reinterpret_cast<SignalFunction>(GetProcAddress(module, "signal")))
        platformSignal(SIGABRT, OnAbort);
    }
  }

  std::vector<Bytes> fixtures;
  const std::string path = reader->prepare(fixtures);
  if (fixtures.empty()) {
    std::fprintf(stderr, "no fixtures for %s\n", reader->name);
    return 2;
  }
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
  const uint64_t basePeak = PeakCommit();
  for (uint64_t seed = first; seed < first + count; ++seed) {
    const Bytes input = Mutate(fixtures, seed);
    suitetest::WriteAll(path, input.data(), input.size());
    gOverBound = false;
    gSeed = seed;
    gStartTick = GetTickCount64();
    gBusy = true;
    const uint64_t peakBefore = PeakCommit();
    const Outcome o = RunOne(*reader, path);
    gBusy = false;
    const uint64_t took = GetTickCount64() - gStartTick.load();
    const uint64_t peakAfter = PeakCommit();
    if (std::getenv("FUZZ_VERBOSE"))
      std::fprintf(stderr, "seed %llu: %u bytes, %s%s\n", (unsigned long long)seed, unsigned(input.size()),
                   o.read ? "read" : "refused ", o.code.c_str());
    // Many small blocks add up too: the process's peak commit rising past the bound.
    const bool grew = peakAfter > peakBefore && peakAfter - basePeak > kAllocationBound;
    if (!gAnswered || took > gLongestMs) {
      gLongestMs = took;
      gLongestSeed = seed;
      gAnswered = true;
    }
    if (gOverBound || grew) ++gCounts["allocated-beyond-bound"];
    else if (o.read) ++gCounts["read"];
    else ++gCounts["refused:" + o.code];
  }
  EnterCriticalSection(&gPrintLock);
  PrintCounts();
  std::printf("NEXT %llu\n", (unsigned long long)(first + count));
  std::fflush(stdout);
  // The readers' own state (open catalogs, loaded plug-ins) is not torn down: the process
  // ends here.
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
