/*
 * Runs both streams over real files and checks the bytes moved, the handle's position afterwards
 * and the way failures surface. The fixture writes 1500 counting bytes to a temporary file, so a
 * value read back shows its offset modulo 256. Inner blocks and try blocks end the streams early,
 * because part of what is tested happens in their destructors.
 */
#include "rtx/core/base/Streams.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/testing/FailingAllocation.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// The count wraps after 255, so the byte at offset 300 is 44.
std::vector<unsigned char> Counting(size_t n) {
  std::vector<unsigned char> v(n);
  std::iota(v.begin(), v.end(), static_cast<unsigned char>(0));
  return v;
}

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.File("流れ.bin");
    ASSERT_TRUE(suitetest::WriteAll(path_, data_.data(), data_.size()));
  }
  suitetest::TempFolder folder_{"表"};
  std::string path_;
  std::vector<unsigned char> data_ = Counting(1500);
};

TEST_F(Streams, ReadAheadIsGivenBackWhenTheStreamEnds) {
  const int h = wlopen(path_.c_str(), 0);
  ASSERT_NE(h, -1);
  ASSERT_EQ(wlseek(h, 5, 0), 5);
  {
    rtx::ifile in(h);
    unsigned char got[10];
    in.Read(got, 10);
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[9], 14);
    EXPECT_EQ(in.Position(), 15);
  }
  EXPECT_EQ(wlseek(h, 0, 1), 15);  // not 5 + 512
  wlclose(h);
}

TEST_F(Streams, ReadsAcrossRefillsAndThrowsAtTheEnd) {
  const int h = wlopen(path_.c_str(), 0);
  ASSERT_NE(h, -1);
  {
    rtx::ifile in(h);
    std::vector<unsigned char> got(1400);
    // Takes three fills: 512, 512 and the last 476 bytes, of which 100 stay unread.
    in.Read(got.data(), 1400);
    EXPECT_EQ(got, std::vector<unsigned char>(data_.begin(), data_.begin() + 1400));
    unsigned char tail[200];
    // Those 100 bytes are delivered first; the next fill gets nothing and throws.
    EXPECT_THROW(in.Read(tail, 200), rtx::ifile::failure);
    EXPECT_TRUE(in.Failed());
  }  // a failed stream does not seek back
  wlclose(h);
}

TEST_F(Streams, EightByteSpareWhenNoBufferCanBeHad) {
  const int h = wlopen(path_.c_str(), 0);
  ASSERT_NE(h, -1);
  // Only the stream's own buffer request may fail; the vector below needs memory again.
  suitetest::FailAllocationAfter(0);
  {
    rtx::ifile in(h);
    suitetest::StopFailingAllocations();
    std::vector<unsigned char> got(20);
    in.Read(got.data(), 20);
    EXPECT_EQ(got, std::vector<unsigned char>(data_.begin(), data_.begin() + 20));
  }
  suitetest::StopFailingAllocations();
  // Three fills of 8 read 24 bytes, and the destructor steps back to 20.
  EXPECT_EQ(wlseek(h, 0, 1), 20);
  wlclose(h);
}

TEST_F(Streams, WritesEverythingThroughTheBuffer) {
  const std::string out = folder_.File("出力.bin");
  const int h = wlopen(out.c_str(), 2);
  ASSERT_NE(h, -1);
  {
    rtx::ofile o(h);
    o.Write(data_.data(), 700);
    // Joins the 188 bytes left over from the first call; the final 476 go out in the destructor.
    o.Write(data_.data() + 700, 800);
  }
  wlclose(h);
  EXPECT_EQ(suitetest::ReadAll(out), data_);
}

TEST_F(Streams, ReadOnlyHandleFailsWithTheSystemError) {
  const int h = wlopen(path_.c_str(), 0);  // read only: writes fail with an error
  ASSERT_NE(h, -1);
  bool thrown = false;
  try {
    rtx::ofile o(h);
    // The failed flush sets failed_, so the destructor does not try again while the exception
    // unwinds.
    o.Write(data_.data(), 600);  // the first flush fails
  } catch (const rtx::ofile::failure& f) {
    thrown = true;
    EXPECT_NE(f.code, 0);
    EXPECT_NE(f.code, 112);  // the write said why: not taken for a full disk
  }
  EXPECT_TRUE(thrown);
  wlclose(h);
}

TEST_F(Streams, FinalFlushFailureIsPassedOnByTheDestructor) {
  const int h = wlopen(path_.c_str(), 0);
  ASSERT_NE(h, -1);
  bool thrown = false;
  try {
    rtx::ofile o(h);
    o.Write(data_.data(), 10);  // stays in the buffer
  } catch (const rtx::ofile::failure&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  wlclose(h);
}

// A stream that ends while another exception passes must not throw a second one (which
// would end the program): the first exception goes on.
TEST_F(Streams, DestructorsStayQuietWhileAnotherExceptionPasses) {
  const int h = wlopen(path_.c_str(), 0);
  ASSERT_NE(h, -1);
  bool caught = false;
  try {
    rtx::ofile o(h);
    o.Write(data_.data(), 10);  // its final flush will fail
    throw 5;
  } catch (int) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  wlclose(h);
}

}  // namespace
