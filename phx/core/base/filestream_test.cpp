/*
 * Exercises the binary file streams through real files: byte layout, positions, error numbers and
 * limits on stored lengths. Many cases run again with the stream's reserve buffer, and some with
 * bytes already in memory, because all three ways must give identical results. IdOf turns a thrown
 * exception into its message number, with 0 when nothing was thrown.
 * SetStreamBufferAllocationFails is a switch shared by the streams, so each test turns it off
 * again.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "phx/core/base/PhxExceptionTesting.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The bytes come as a string with an explicit size, so content may hold zero bytes.
std::string Make(const suitetest::TempFolder& dir, const char* name, const std::string& bytes) {
  std::string p = dir.File(name);
  suitetest::WriteAll(p, bytes.data(), bytes.size());
  return p;
}

// Turns the reserve on for a scope and off at its end, also when a failed assertion or an
// exception leaves the test early.
class ReserveBuffer {
 public:
  explicit ReserveBuffer(bool on) { SetStreamBufferAllocationFails(on); }
  ~ReserveBuffer() { SetStreamBufferAllocationFails(false); }
};

}  // namespace

TEST(FileStreams, ByteFormsOfIntegersAndStrings) {
  suitetest::TempFolder dir("表");
  std::string path = dir.File("能.dat");
  {
    ofile out(path.c_str());
    out.WriteInt(0x12345678);
    out.WriteInt(-2);
    out.WriteString(std::string("ソ"));
    out.WriteString("");
    out.WriteText("ab");
    out.WriteText(nullptr);
    out.Flush();
  }
  // Integers are stored low byte first, -2 as FE FF FF FF. WriteString puts a four-byte length
  // before the text, while WriteText writes the bare characters and nothing at all for null.
  const unsigned char expected[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,
                                    0x83, 0x5C, 0, 0, 0, 0, 'a', 'b'};
  EXPECT_EQ(suitetest::ReadAll(path),
            std::vector<unsigned char>(expected, expected + sizeof expected));
  ifile in(path.c_str());
  EXPECT_EQ(in.ReadInt(), 0x12345678);
  EXPECT_EQ(in.ReadInt(), -2);
  std::string s = "x";
  in.ReadString(s);
  EXPECT_EQ(s, "ソ");
  in.ReadString(s);
  EXPECT_EQ(s, "");
  // Two integers take 8 bytes, "ソ" 4 + 2 and the empty string 4, which gives 18.
  EXPECT_EQ(in.Tell(), 18);  // an empty string consumed its 4 bytes
}

TEST(FileStreams, ReadingPastTheEndThrows12001) {
  suitetest::TempFolder dir;
  std::string empty = Make(dir, "empty", "");
  std::string five = Make(dir, "five", "12345");
  {
    ifile in(empty.c_str());
    char c;
    EXPECT_EQ(IdOf([&] { in.Read(&c, 1); }), 12001u);
  }
  ifile in(five.c_str());
  // The sixth byte stays zero and ends the text for the comparison below.
  char buf[6] = {};
  EXPECT_EQ(IdOf([&] { in.Read(buf, 5); }), 0u);
  EXPECT_STREQ(buf, "12345");
  // The five bytes are used up, so a single further byte is already too many.
  EXPECT_EQ(IdOf([&] { in.Read(buf, 1); }), 12001u);
}

TEST(FileStreams, TellCountsWhatWasReadNotWhatWasBuffered) {
  suitetest::TempFolder dir;
  std::string path = Make(dir, "big", std::string(3000, 'x'));
  ifile in(path.c_str());
  char b[3];
  in.Read(b, 3);
  EXPECT_EQ(in.Remaining(), 2997);
  std::string across(1500, 0);
  in.Read(&across[0], across.size());  // refills the buffer on the way
  // 3000 - 3 - 1500 = 1497, whatever amount the stream has fetched ahead.
  EXPECT_EQ(in.Remaining(), 1497);
  EXPECT_EQ(in.Seek(3, 0), 3);
  EXPECT_EQ(in.Remaining(), 2997);
  EXPECT_EQ(in.Tell(), 3);
  // Origins are 0 for the start, 1 for the current position and 2 for the end: 3000 - 10 = 2990,
  // then 2990 + 5 = 2995.
  EXPECT_EQ(in.Seek(-10, 2), 2990);
  EXPECT_EQ(in.Seek(5, 1), 2995);
  EXPECT_EQ(in.Remaining(), 5);
}

TEST(FileStreams, OpenFailuresMapToMessages) {
  suitetest::TempFolder dir;
  std::string missing = dir.File("none.dat");
  std::string noFolder = dir.File("no\\such.dat");
  // A missing file and a missing folder both give 12007, for reading as well as for writing.
  EXPECT_EQ(IdOf([&] { ifile in(missing.c_str()); }), 12007u);
  EXPECT_EQ(IdOf([&] { ofile out(noFolder.c_str()); }), 12007u);
  // A file that may not be written (here: held open by a reader that shares no writing).
  std::string readOnly = Make(dir, "ro.dat", "data");
  // The handle must stay open across the next check, as it is what blocks the writer.
  HANDLE reader = CreateFileA(readOnly.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(IdOf([&] { ofile out(readOnly.c_str()); }), 12002u);
  CloseHandle(reader);
  // A file held open without read sharing cannot be read: access denied.
  std::string locked = Make(dir, "locked.dat", "data");
  // A share mode of 0 refuses every other opening of the file while this handle lives.
  HANDLE h = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(IdOf([&] { ifile in(locked.c_str()); }), 12008u);
  CloseHandle(h);
}

TEST(FileStreams, MessagesCarryTheProgramTexts) {
  suitetest::TempFolder dir;
  std::string missing = dir.File("none.dat");
  try {
    ifile in(missing.c_str());
    FAIL();
  } catch (const PhxException& e) {
    EXPECT_STREQ(e.what(), "該当するファイルがありません。");
  }
}

TEST(FileStreams, EveryStreamMessageHasItsText) {
  struct Case { unsigned id; const char* text; };
  const Case cases[] = {
      {12001, "データを正しく読み込めませんでした。"},
      {12002, "データを正しく書き込めませんでした。"},
      {12003, "ディスクの空き領域が足りません。"},
      {12007, "該当するファイルがありません。"},
      {12008, "読み込みが禁止されています。"},
  };
  for (const Case& c : cases) EXPECT_STREQ(PhxException(c.id).what(), c.text) << c.id;
}

TEST(FileStreams, OfileDoesNotFlushInItsDestructor) {
  suitetest::TempFolder dir;
  std::string path = dir.File("ten.dat");
  {
    ofile out(path.c_str());
    out.Write("0123456789", 10);
  }
  // The file was created, but its ten bytes were still in the buffer. Whoever writes must call
  // Flush, or the tail of the data is lost without an error.
  EXPECT_TRUE(suitetest::ReadAll(path).empty());
}

TEST(FileStreams, ReserveBufferGivesTheSameBytes) {
  suitetest::TempFolder dir;
  std::string content;
  // Steps of 7 run through all 256 byte values, so zero bytes and high bytes are covered as well.
  for (int i = 0; i < 2500; ++i) content += (char)(i * 7);
  std::string a = dir.File("a.dat"), b = dir.File("b.dat");
  for (int round = 0; round < 2; ++round) {
    // Declared before the stream, so the switch outlives it: the stream is destroyed first.
    ReserveBuffer reserve(round == 1);
    ofile out((round ? b : a).c_str());
    EXPECT_EQ(out.UsesReserve(), round == 1);
    // Pieces of three bytes do not divide 2500 evenly, so the last write is a single byte.
    for (size_t i = 0; i < content.size(); i += 3) out.Write(content.data() + i, std::min<size_t>(3, content.size() - i));
    out.Flush();
  }
  EXPECT_EQ(suitetest::ReadAll(a), suitetest::ReadAll(b));
  ReserveBuffer reserve(true);
  ifile in(b.c_str());
  EXPECT_TRUE(in.UsesReserve());
  std::string back(content.size(), 0);
  for (size_t i = 0; i < back.size(); i += 5) in.Read(&back[i], std::min<size_t>(5, back.size() - i));
  EXPECT_EQ(back, content);
  EXPECT_EQ(in.Tell(), (int64_t)content.size());
}

TEST(FileStreams, LengthsAndCountsAreBoundedByTheFile) {
  suitetest::TempFolder dir;
  // A string length of 2 GB in a 10-byte file: refused before anything is allocated.
  std::string path = Make(dir, "len", std::string("\x00\x00\x00\x80" "abcdef", 10));
  {
    ifile in(path.c_str());
    std::string s = "keep";
    EXPECT_EQ(IdOf([&] { in.ReadString(s); }), 12001u);
    // The old text is cleared on failure, so a caller cannot go on with a stale value.
    EXPECT_EQ(s, "");
    EXPECT_EQ(in.Tell(), 4);  // refused on the length alone: nothing of the body was read
  }
  {
    // The overload for a fixed buffer keeps the same rule and leaves an empty, terminated string.
    ifile in(path.c_str());
    char out[260];
    EXPECT_EQ(IdOf([&] { in.ReadString(out, sizeof out); }), 12001u);
    EXPECT_STREQ(out, "");
  }
  // A length that just fits reads; one more byte fails.
  std::string ok = Make(dir, "ok", std::string("\x03\x00\x00\x00" "abc", 7));
  // Length 4 with only three bytes behind it: the smallest excess.
  std::string over = Make(dir, "over", std::string("\x04\x00\x00\x00" "abc", 7));
  {
    ifile in(ok.c_str());
    std::string s;
    EXPECT_EQ(IdOf([&] { in.ReadString(s); }), 0u);
    EXPECT_EQ(s, "abc");
  }
  {
    ifile in(over.c_str());
    std::string s;
    EXPECT_EQ(IdOf([&] { in.ReadString(s); }), 12001u);
  }
  // Counts: negative or larger than the rest can hold.
  std::string counts = Make(dir, "cnt", std::string("\x02\x00\x00\x00" "12345678", 12));
  {
    ifile in(counts.c_str());
    // Two items of 4 bytes fill the remaining 8 exactly.
    EXPECT_EQ(in.ReadCount(4), 2);
  }
  {
    ifile in(counts.c_str());
    // Two items of 5 bytes need 10, and only 8 remain.
    EXPECT_EQ(IdOf([&] { in.ReadCount(5); }), 12001u);
  }
  std::string negative = Make(dir, "neg", std::string("\xFF\xFF\xFF\xFF", 4));
  ifile in(negative.c_str());
  // With an item size of 0 any count would fit by size, so this passes only if the negative count
  // itself is refused.
  EXPECT_EQ(IdOf([&] { in.ReadCount(0); }), 12001u);
}

// Seeks inside the buffered bytes and outside them read the same bytes of the file.
TEST(FileStreams, SeeksInsideAndOutsideTheBufferReadTheFile) {
  suitetest::TempFolder dir;
  std::string content;
  // A period of 23 is no divisor of usual buffer sizes, so data taken from a wrong block would
  // differ from the expected text.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>('A' + i % 23);
  std::string path = Make(dir, "seek", content);
  // 0: the stream's buffer, 1: its reserve, 2: the bytes already in memory.
  for (int reserve : {0, 1, 2}) {
    SetStreamBufferAllocationFails(reserve == 1);
    // The two constructors are chosen at run time, which the optional allows without copying a
    // stream.
    std::optional<ifile> stream;
    if (reserve == 2)
      stream.emplace(ifile::InMemory{}, content.data(), static_cast<int32_t>(content.size()));
    else
      stream.emplace(path.c_str());
    ifile& in = *stream;
    SetStreamBufferAllocationFails(false);
    const struct {
      int64_t offset;
      int origin;
      int64_t at;
    } steps[] = {{10, 0, 10}, {2, 0, 2}, {1020, 0, 1020}, {-5, 1, 1022}, {3, 1, 1032},
                 {0, 1, 1039}, {-1, 2, 4999}, {4000, 0, 4000}, {3990, 0, 3990}, {0, 0, 0}};
    for (const auto& s : steps) {
      EXPECT_EQ(in.Seek(s.offset, s.origin), s.at) << s.offset << " " << reserve;
      EXPECT_EQ(in.Tell(), s.at);
      // At 4999 just one byte is left, so the read is cut to what the file holds.
      const size_t n = std::min<size_t>(7, content.size() - s.at);
      std::string got(n, 0);
      in.Read(&got[0], n);
      EXPECT_EQ(got, content.substr(s.at, n)) << s.offset << " " << reserve;
      EXPECT_EQ(in.Remaining(), static_cast<int64_t>(content.size() - s.at - n));
    }
  }
}

// Strings held whole in the buffer, crossing its end, and longer than it read back the
// same through the stream's buffer, its reserve and bytes already in memory.
TEST(FileStreams, StringsInsideAndAcrossTheBufferReadBack) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("strings.dat");
  std::vector<std::string> texts;
  // Short and long strings are mixed so that both length fields and bodies fall at varied places
  // relative to the buffer's end.
  for (size_t length : {0, 3, 15, 16, 1000, 30, 2500, 1, 1019, 17}) {
    std::string t;
    // Every second byte is 0x83, a Shift-JIS lead byte, and the others depend on the length, so
    // neighbouring strings differ.
    for (size_t i = 0; i < length; ++i) t += static_cast<char>(i % 2 ? 0x83 : 'a' + length % 26);
    texts.push_back(t);
  }
  {
    ofile out(path.c_str());
    for (const std::string& t : texts) out.WriteString(t);
    out.Flush();
  }
  const auto bytes = suitetest::ReadAll(path);
  // 0: the stream's buffer, 1: its reserve, 2: the bytes already in memory.
  for (int kind : {0, 1, 2}) {
    SetStreamBufferAllocationFails(kind == 1);
    std::optional<ifile> stream;
    if (kind == 2)
      stream.emplace(ifile::InMemory{}, reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    else
      stream.emplace(path.c_str());
    SetStreamBufferAllocationFails(false);
    int64_t at = 0;
    // The first stored string is empty, so this text must be cleared, not left standing.
    std::string s = "left over";
    for (const std::string& t : texts) {
      stream->ReadString(s);
      // Each string moves the position by its four-byte length plus its body.
      at += 4 + static_cast<int64_t>(t.size());
      EXPECT_EQ(s, t) << t.size() << " " << kind;
      EXPECT_EQ(stream->Tell(), at) << t.size() << " " << kind;
    }
    // All strings are read and no length field is left, so the next read fails and empties the
    // text.
    EXPECT_EQ(IdOf([&] { stream->ReadString(s); }), 12001u) << kind;
    EXPECT_EQ(s, "") << kind;
  }
}

// Past the end the position is kept; reading there fails with the read message.
TEST(FileStreams, SeekPastTheEndKeepsThePositionAndReadingFails) {
  suitetest::TempFolder dir;
  const std::string content(3000, 'e');
  std::string path = Make(dir, "end", content);
  for (bool inMemory : {false, true}) {
    std::optional<ifile> stream;
    if (inMemory)
      stream.emplace(ifile::InMemory{}, content.data(), static_cast<int32_t>(content.size()));
    else
      stream.emplace(path.c_str());
    ifile& in = *stream;
    EXPECT_EQ(in.Seek(6000, 0), 6000);
    EXPECT_EQ(in.Tell(), 6000);
    // 3000 - 6000: the remainder may be negative, so code that uses it as a size must check the
    // sign first.
    EXPECT_EQ(in.Remaining(), -3000);
    char c;
    EXPECT_EQ(IdOf([&] { in.Read(&c, 1); }), 12001u) << inMemory;
    EXPECT_EQ(in.Seek(-2, 2), 2998);
    // 2998 leaves two bytes, while an integer needs four.
    EXPECT_EQ(IdOf([&] { in.ReadInt(); }), 12001u) << "two bytes short " << inMemory;
    // Unlike a place past the end, one before the start is refused at the seek itself.
    EXPECT_EQ(IdOf([&] { in.Seek(-1, 0); }), 12001u);
    EXPECT_EQ(in.Seek(100, 0), 100) << "back inside after leaving " << inMemory;
    // Four letters 'e' are four bytes of 0x65, which shows that reading works again after the
    // failures.
    EXPECT_EQ(in.ReadInt(), 0x65656565);
  }
}
