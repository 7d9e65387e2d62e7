/*
 * Checks the thumbnail byte packing in both directions against fixed byte sequences, and the guard
 * on stored file offsets. The packing tests go through two small helpers that turn the buffer
 * calls into vector results, so a whole plane or packet series is compared at once. Damaged
 * packets go only through the unpacker, with an output size chosen to show where it stops.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/PackedBytes.h"
#include "albumbase/PhxException.h"

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  PackBytes(in.data(), in.size(), out);
  return out;
}

// The buffer is filled with 0xEE and then cut to the returned count, so a byte that was counted
// but never written shows up in the comparison.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed, size_t outSize) {
  std::vector<uint8_t> out(outSize, 0xEE);
  out.resize(UnpackBytes(packed.data(), packed.size(), out.data(), out.size()));
  return out;
}

}  // namespace

TEST(PackedBytes, RunsAndLiteralsPackAsStored) {
  struct Case {
    const char* what;
    std::vector<uint8_t> plane;
    std::vector<uint8_t> packed;
  };
  // 130 is two more than a chunk holds: 1 - 128 = -127 is stored as 0x81, and the remaining two
  // give 1 - 2 = -1, stored as 0xFF.
  std::vector<uint8_t> run130(130, 7);
  std::vector<Case> cases = {
      {"130 equal bytes: repeat 128, repeat 2", run130, {0x81, 7, 0xFF, 7}},
      {"run not at chunk start stays literal", {1, 2, 2, 2}, {3, 1, 2, 2, 2}},
      {"run of two", {9, 9}, {0xFF, 9}},
      {"single byte", {5}, {0, 5}},
      {"run then literal tail", {4, 4, 4, 1, 2}, {0xFE, 4, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pack(c.plane), c.packed) << c.what;
    EXPECT_EQ(Unpack(c.packed, c.plane.size()), c.plane) << c.what;
  }
}

TEST(PackedBytes, LiteralChunksAreAtMost128Bytes) {
  std::vector<uint8_t> plane(300);
  // The values wrap from 255 to 0, so no two neighbours are equal and every chunk is literal.
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i);
  auto packed = Pack(plane);
  // 300 bytes split into 128 + 128 + 44, each chunk behind one count byte. The counts therefore
  // lie at 0, 129 and 258, and the last is 44 - 1 = 43.
  ASSERT_EQ(packed.size(), 303u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 127);
  EXPECT_EQ(packed[258], 43);
  EXPECT_EQ(Unpack(packed, plane.size()), plane);
  EXPECT_EQ(LeadingRunLength(plane.data(), 0), 0u);
  EXPECT_EQ(LeadingRunLength(std::vector<uint8_t>(5, 1).data(), 3), 3u);
}

TEST(PackedBytes, DamagedDataNeverWritesPastThePlane) {
  // A literal longer than the data left is cut; a repeat without its value ends; -128 is
  // no operation; output never passes the plane.
  EXPECT_EQ(Unpack({5, 1, 2}, 10), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(Unpack({0x80, 0xFE}, 10), (std::vector<uint8_t>{}));
  // 0x81 asks for 128 copies, but only the four that fit are written.
  EXPECT_EQ(Unpack({0x81, 3}, 4), (std::vector<uint8_t>{3, 3, 3, 3}));
  EXPECT_EQ(Unpack({127, 1, 2, 3, 4, 5, 6}, 3), (std::vector<uint8_t>{1, 2, 3}));
}

// The catalog's files store 32-bit offsets: a position past them fails the write (12002)
// rather than going into the table cut to 32 bits.
TEST(StoredOffsets, PositionsPastThirtyTwoBitsFailTheWrite) {
  struct Case {
    int64_t position;
    unsigned failure;
  };
  // INT32_MAX is the last position accepted. 2^32 + 136 matters because cut to 32 bits it would be
  // 136, which looks like a valid offset.
  const Case cases[] = {{0, 0}, {132, 0}, {INT32_MAX, 0}, {int64_t{INT32_MAX} + 1, 12002},
                        {int64_t{1} << 32, 12002}, {(int64_t{1} << 32) + 136, 12002}, {-1, 12002}};
  for (const Case& c : cases) {
    unsigned failure = 0;
    int32_t stored = -1;
    try {
      stored = StoredOffset(c.position);
    } catch (const PhxException& e) {
      failure = e.Id();
    }
    EXPECT_EQ(failure, c.failure) << c.position;
    if (!c.failure) EXPECT_EQ(stored, c.position);
  }
}
