// The byte packing of thumbnail pixel planes in album index files: a series of packets, each
// opened by a signed count byte n: 0..127 copies the next n + 1 bytes, -127..-1 repeats the
// next byte 1 - n times, -128 does nothing. The packer works on chunks of up to 128 bytes and
// only starts a repeat packet when the chunk begins with a run, so its output is the exact
// byte sequence stored by every album index file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Number of equal bytes at the start of data, at most count (0 for an empty range).
size_t LeadingRunLength(const uint8_t* data, size_t count);

// Appends the packed form of data to out; returns the number of bytes appended.
size_t PackBytes(const uint8_t* data, size_t count, std::vector<uint8_t>& out);

// Unpacks packed bytes into out, never writing past outSize bytes. A literal count larger
// than the packed bytes left is cut to them; a repeat packet without its value byte ends the
// data. Returns the number of bytes written to out.
size_t UnpackBytes(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize);
