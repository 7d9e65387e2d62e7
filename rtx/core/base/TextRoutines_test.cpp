/*
 * Checks the text routines on characters whose second byte is a backslash, on real files in a
 * temporary folder and on measured text. The width tests compute their limits from the same font
 * and drawing context the routine measures with, so they do not depend on fixed pixel numbers.
 */
#include "rtx/core/base/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Scoped.h"
#include "platform/testing/SuiteTest.h"

namespace {

// The first character takes two bytes, so the text is three bytes long and the second step starts
// at offset 2.
TEST(TextRoutines, CharacterSteps) {
  const char* text = "表a";
  EXPECT_EQ(StrLen(text), 3);
  EXPECT_EQ(CharByteCount(text), 2);
  EXPECT_EQ(CharByteCount(text + 2), 1);
  EXPECT_EQ(NextChar(text), text + 2);
  // CopyChar adds no NUL; the zeros set here end the copied text.
  char out[3] = {0, 0, 0};
  EXPECT_TRUE(CopyChar(out, text));
  EXPECT_EQ(std::string(out), "表");
  EXPECT_FALSE(CopyChar(out, "ab"));
  // A single-byte copy leaves out[1] as it was, so only the first byte is compared.
  EXPECT_EQ(out[0], 'a');
}

// The routine edits its argument in place, hence the copy of each literal into a buffer.
TEST(TextRoutines, RemoveTrailingBackslashTable) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\写真\\", "C:\\写真"},
      {"C:\\表", "C:\\表"},          // 95 5C: the trail byte is no separator
      {"C:\\ソ\\\\", "C:\\ソ\\"},    // only one is cut
      {"", ""},
      {"\\", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    strcpy(buffer, c.path);
    RemoveTrailingBackslash(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.path;
  }
}

TEST(TextRoutines, ResolveFileNameGivesTheStoredName) {
  suitetest::TempFolder folder("表ソ");
  const std::string stored = folder.File("Photo表.QRP");
  ASSERT_TRUE(suitetest::WriteAll(stored, "x", 1));
  char resolved[MAX_PATH];
  // Only the case of the ASCII letters differs from the stored name, so the result shows whether
  // the name came from the file system.
  const std::string typed = folder.Path() + "\\PHOTO表.qrp";
  ASSERT_TRUE(ResolveFileName(typed.c_str(), resolved));
  EXPECT_EQ(std::string(resolved), folder.Path() + "\\Photo表.QRP");

  // Nothing is found under this name, which counts as success and leaves the full path as typed.
  const std::string missing = folder.Path() + "\\none.qrp";
  ASSERT_TRUE(ResolveFileName(missing.c_str(), resolved));
  EXPECT_EQ(std::string(resolved), missing);

  ASSERT_TRUE(ResolveFileName(folder.Path().c_str(), resolved));  // a folder stays as typed
  EXPECT_EQ(std::string(resolved), folder.Path());

  // 303 characters exceed MAX_PATH, so the full path cannot be delivered.
  const std::string tooLong = "C:\\" + std::string(300, 'a');
  EXPECT_FALSE(ResolveFileName(tooLong.c_str(), resolved));
}

// Gives each test a memory drawing context with a Japanese font selected, so two-byte characters
// are measured as such.
class Ellipsis : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_.Reset(CreateCompatibleDC(nullptr));
    font_.Reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                            "ＭＳ ゴシック"));
    select_ = new ScopedSelectObject(dc_.Get(), font_.Get());
  }
  // Ends the selection while dc_ and font_ still exist; they are destroyed later, with the
  // fixture.
  void TearDown() override { delete select_; }
  int Width(const std::string& s) {
    SIZE size{};
    GetTextExtentPoint32A(dc_.Get(), s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  ScopedCreateDC dc_;
  ScopedGdiObject<HFONT> font_;
  ScopedSelectObject* select_ = nullptr;
};

TEST_F(Ellipsis, FitsUnchangedOrCutsBetweenCharacters) {
  const std::string text = "表示ソフトウェア";
  char out[64];
  FitTextWithEllipsis(dc_.Get(), text.c_str(), out, sizeof out, Width(text));
  EXPECT_EQ(std::string(out), text);

  // The limit is exactly the width of three characters and the dots, so this also checks that an
  // equal width still fits.
  const int limit = Width("表示ソ...");
  FitTextWithEllipsis(dc_.Get(), text.c_str(), out, sizeof out, limit);
  EXPECT_EQ(std::string(out), "表示ソ...");

  // One pixel is too narrow even for the dots, which are given all the same.
  FitTextWithEllipsis(dc_.Get(), text.c_str(), out, sizeof out, 1);
  EXPECT_EQ(std::string(out), "...");

  // Every width gives whole characters followed by "...", never wider than asked unless
  // only "..." is left.
  for (int w = 0; w < Width(text); ++w) {
    FitTextWithEllipsis(dc_.Get(), text.c_str(), out, sizeof out, w);
    const std::string got = out;
    ASSERT_GE(got.size(), 3u);
    ASSERT_EQ(got.substr(got.size() - 3), "...");
    const std::string kept = got.substr(0, got.size() - 3);
    ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << w;
    ASSERT_EQ(kept.size() % 2, 0u) << w;  // all characters are double-byte
    if (!kept.empty()) {
      ASSERT_LE(Width(got), w);
    }
  }

  // The text needs 16 bytes and a NUL. Three characters fill 6 of the 8 bytes and a fourth would
  // leave no room for the NUL; no dots are added because the width was sufficient.
  char small[8];  // a text that fits the width but not the buffer: cut between characters
  FitTextWithEllipsis(dc_.Get(), text.c_str(), small, sizeof small, 10000 - 1);
  EXPECT_EQ(std::string(small), "表示ソ");
}

}  // namespace
