// The harness of the mutation run: mutated inputs made from a seed, one reader called per
// input, and what became of each input counted.
//
// Each input is made from its seed alone (a fixture chosen by the seed, then one to four
// flips, truncations, insertions or repeated chunks), so any input can be made again from
// the seed the run printed. A watchdog thread ends the process when one input takes longer
// than the time limit, and an unhandled fault ends it too; both print the seed and the
// counts so far, and tools/fuzz.sh starts the harness again from the next seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// What a reader says about one input: read, or refused with the reader's own code.
struct Outcome {
  bool read = true;
  std::string code;  // the refusal code (a message id, an error code, ...)
  static Outcome Read() { return Outcome(); }
  static Outcome Refused(std::string c) {
    Outcome o;
    o.read = false;
    o.code = std::move(c);
    return o;
  }
  static Outcome Refused(long long c) { return Refused(std::to_string(c)); }
};

struct Reader {
  const char* name;
  // Builds the fixtures (written by the program's own writers or taken from the source
  // tree) and returns the path each mutated input is written to.
  std::string (*prepare)(std::vector<Bytes>& fixtures);
  // Reads the input at path. Exceptions the reader throws are refusals of their own.
  Outcome (*read)(const std::string& path);
  // The harness's own checks (a reader that faults or stops on purpose): not listed.
  bool selfTest = false;
};

const std::vector<Reader>& Readers();

// The mutated input of one seed.
Bytes Mutate(const std::vector<Bytes>& fixtures, uint64_t seed);

// Blocks bigger than this, asked of the allocators the harness sees, count as allocating
// beyond the bound (and are refused, so the reader's own failure path runs).
constexpr uint64_t kAllocationBound = 256ull << 20;
// Called by a reader's allocation callbacks; false when the request passes the bound.
bool AllocationWithinBound(uint64_t bytes);

// The seed of the input being read.
uint64_t CurrentSeed();

// A scratch folder of the harness (removed again at the end).
const std::string& WorkFolder();

}  // namespace fuzz
