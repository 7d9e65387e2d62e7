// The structure walk of an AVI file before Video for Windows reads it. The platform's AVIFile
// trusts the sizes and counts it reads: a chunk that reaches past its parent or the file, a
// header shorter than its record, an index entry naming a stream that does not exist or a
// frame the stream's buffer cannot hold make it read or write past its blocks, and a size
// near 4 GB makes its chunk search seek backwards for ever. The walk reads the file's chunk
// headers, its header list and its indexes itself and accepts only a file in which every
// one of those agrees with the others.
#pragma once

#include <cstdint>
#include <string>

namespace riff {

// Why a file was refused (for tests and traces): empty when the file may be handed on.
struct WalkResult {
  bool sound = false;
  std::string fault;
};

// Walks the AVI file at `path`. A file that cannot be opened or read counts as refused.
WalkResult WalkAviFile(const char* path);

}  // namespace riff
