// The benchmark programs' entry: the library's own, except that a benchmark that throws
// (a window that cannot be made without a display, a file that cannot be read) ends the
// program with its message and a failure status instead of terminating it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark stopped: %s\n", e.what());
    status = 1;
  } catch (...) {
    std::fprintf(stderr, "benchmark stopped: an unknown exception\n");
    status = 1;
  }
  benchmark::Shutdown();
  return status;
}
